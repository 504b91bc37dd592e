// Where the sub-windows lie in the MDI area, and the main window's size at
// the first start: a window is never smaller than its content needs; what the
// area cannot show is reached by its scroll bars, and nothing that arranges
// the windows makes the main window larger.
#include "MainDlg.h"

#include "BaseDlg.h"
#include "QMdiSubWindowX.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

bool isArranged(const QMdiSubWindow* pSubWindow)
{
    return pSubWindow->isVisible() && !pSubWindow->isMaximized() && !pSubWindow->isMinimized();
}

// The shift of a scroll bar that brings the span [iFirst, iLast] into
// [0, iLength), its start first where the span is longer.
int shiftIntoView(int iFirst, int iLast, int iLength)
{
    int iShift = 0;
    if (iLast >= iLength)
        iShift = iLast - iLength + 1;
    if (iFirst - iShift < 0)
        iShift = iFirst;
    return iShift;
}

} // namespace

QRect MainDlg::firstPlace(int i)
{
    return QRect(QPoint(5 * i, 5 * i), QSize(550, 500));
}

// A window that opens lies inside the MDI area as it is with the settings
// page shown, made smaller where the area is smaller, down to what its
// content needs; the windows' default places and sizes do not fit every area.
void MainDlg::keepInsideArea(QMdiSubWindow* pSubWindow)
{
    if (pSubWindow->isMaximized() || pSubWindow->isMinimized())
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect cArea = m_pMdiArea->viewport()->rect();
    QRect cWindow = pSubWindow->geometry();
    cWindow.setSize(cWindow.size().boundedTo(cArea.size()).expandedTo(useSize(*pSubWindow)));
    cWindow.moveRight(std::min(cWindow.right(), cArea.right()));
    cWindow.moveBottom(std::min(cWindow.bottom(), cArea.bottom()));
    cWindow.moveLeft(std::max(cWindow.left(), cArea.left()));
    cWindow.moveTop(std::max(cWindow.top(), cArea.top()));
    if (cWindow != pSubWindow->geometry())
        pSubWindow->setGeometry(cWindow);
}

QSize MainDlg::useSize(const QMdiSubWindow& cSubWindow)
{
    // The style sheet decides what the window's texts need.
    cSubWindow.ensurePolished();
    return cSubWindow.sizeHint().expandedTo(cSubWindow.minimumSizeHint()).expandedTo(cSubWindow.minimumSize());
}

// Both arrangements start from the area's origin, so that windows scrolled
// away before are arranged where the area shows them.
void MainDlg::scrollAreaHome()
{
    m_pMdiArea->horizontalScrollBar()->setValue(0);
    m_pMdiArea->verticalScrollBar()->setValue(0);
}

// The cascade keeps each window's place and gives it at least the size its
// content needs; the area scrolls to what it cannot show.
void MainDlg::cascadeWindows()
{
    scrollAreaHome();
    m_pMdiArea->cascadeSubWindows();
    for (QMdiSubWindow* pSubWindow : m_pMdiArea->subWindowList()) {
        if (!isArranged(pSubWindow))
            continue;
        const QRect cWindow(pSubWindow->pos(), pSubWindow->size().expandedTo(useSize(*pSubWindow)));
        if (cWindow != pSubWindow->geometry())
            pSubWindow->setGeometry(cWindow);
    }
}

// Qt's tiling divides the area evenly, whatever the windows need. Where a
// tile is smaller than its window needs, the windows are laid out again in
// Qt's order on a grid of as many columns, each column as wide and each row
// as high as its largest window needs and at least the even share; the area
// scrolls to what it cannot show.
void MainDlg::tileWindows()
{
    scrollAreaHome();
    m_pMdiArea->tileSubWindows();
    QList<QMdiSubWindow*> lstTiles;
    bool bFits = true;
    for (QMdiSubWindow* pSubWindow : m_pMdiArea->subWindowList()) {
        if (!isArranged(pSubWindow))
            continue;
        lstTiles << pSubWindow;
        const QSize cSize = pSubWindow->size();
        bFits = bFits && cSize.expandedTo(useSize(*pSubWindow)) == cSize;
    }
    if (bFits) {
        // The area tiles tiled windows again, to smaller tiles, when it
        // shrinks; a window's geometry changed outside its tiling ends that.
        QMdiSubWindow* pFirst = lstTiles.value(0);
        if (pFirst) {
            const QRect cTile = pFirst->geometry();
            pFirst->setGeometry(cTile.adjusted(0, 0, 0, -1));
            pFirst->setGeometry(cTile);
        }
        return;
    }
    std::stable_sort(lstTiles.begin(), lstTiles.end(), [](const QMdiSubWindow* pA, const QMdiSubWindow* pB) {
        return std::make_pair(pA->y(), pA->x()) < std::make_pair(pB->y(), pB->x());
    });
    const int n = lstTiles.size();
    const int iColumns = std::max(1, int(std::ceil(std::sqrt(double(n)))));
    const int iRows = (n + iColumns - 1) / iColumns;
    const QSize cArea = m_pMdiArea->viewport()->size();
    std::vector<int> aiLeft(iColumns + 1, 0);
    std::vector<int> aiTop(iRows + 1, 0);
    std::vector<int> aiWidth(iColumns, cArea.width() / iColumns);
    std::vector<int> aiHeight(iRows, cArea.height() / iRows);
    for (int k = 0; k < n; ++k) {
        const QSize cNeeded = useSize(*lstTiles.at(k));
        aiWidth[k % iColumns] = std::max(aiWidth[k % iColumns], cNeeded.width());
        aiHeight[k / iColumns] = std::max(aiHeight[k / iColumns], cNeeded.height());
    }
    for (int c = 0; c < iColumns; ++c)
        aiLeft[c + 1] = aiLeft[c] + aiWidth[c];
    for (int r = 0; r < iRows; ++r)
        aiTop[r + 1] = aiTop[r] + aiHeight[r];
    for (int k = 0; k < n; ++k) {
        const int c = k % iColumns;
        const int r = k / iColumns;
        lstTiles.at(k)->setGeometry(aiLeft[c], aiTop[r], aiWidth[c], aiHeight[r]);
    }
}

// The area scrolls so that the window is in view, its top left corner first
// where the area is smaller.
void MainDlg::scrollIntoView(QMdiSubWindow* pSubWindow)
{
    if (!isArranged(pSubWindow))
        return;
    QScrollBar* pH = m_pMdiArea->horizontalScrollBar();
    QScrollBar* pV = m_pMdiArea->verticalScrollBar();
    const int iBar = m_pMdiArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pMdiArea);
    // The view as the area's bars will leave it: the area shows and hides a
    // bar after its range changes, in a posted call.
    for (int iPass = 0; iPass < 3; ++iPass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect cWindow = pSubWindow->geometry();
        const QSize cView = m_pMdiArea->contentsRect().size()
                            - QSize(pV->maximum() > pV->minimum() ? iBar : 0, pH->maximum() > pH->minimum() ? iBar : 0);
        const int iDx = shiftIntoView(cWindow.left(), cWindow.right(), cView.width());
        const int iDy = shiftIntoView(cWindow.top(), cWindow.bottom(), cView.height());
        if (iDx == 0 && iDy == 0)
            return;
        const QPoint cBefore(pH->value(), pV->value());
        pH->setValue(pH->value() + iDx);
        pV->setValue(pV->value() + iDy);
        // What the bars' ranges do not reach yet, the window moves.
        const QPoint cLeft = QPoint(iDx, iDy) - (QPoint(pH->value(), pV->value()) - cBefore);
        if (!cLeft.isNull())
            pSubWindow->move(pSubWindow->pos() - cLeft);
    }
}

QSize MainDlg::defaultSize()
{
    const QSize cSmallest(900, 700);
    const QScreen* pScreen = screen() ? screen() : QGuiApplication::primaryScreen();
    // The area that shows the Continuous and the Trace window whole at their
    // first places, beside the widest settings page.
    QSize cArea;
    for (int i = 0; i < m_lstWindows.size(); ++i) {
        const QString sName = m_lstWindows.at(i)->getMyName();
        if (sName != QLatin1String("Continuous") && sName != QLatin1String("Trace"))
            continue;
        QMdiSubWindowX* pSubWindow = m_lstSubWindows.at(i);
        QRect cPlace = firstPlace(i);
        cPlace.setSize(cPlace.size().expandedTo(useSize(*pSubWindow)));
        cArea = cArea.expandedTo(QSize(cPlace.right() + 1, cPlace.bottom() + 1));
    }
    // The main window's least size around a splitter of that content.
    const int iFrame = 2 * m_pMdiArea->frameWidth();
    const QSize cSplitter(cArea.width() + iFrame + sp_main->handleWidth() + w_stacked->minimumWidth(),
                          cArea.height() + iFrame);
    const QSize cSplitterMinimum = sp_main->minimumSize();
    sp_main->setMinimumSize(cSplitterMinimum.expandedTo(cSplitter));
    const QSize cNeeded = minimumSizeHint();
    sp_main->setMinimumSize(cSplitterMinimum);
    const QSize cSize = cSmallest.expandedTo(cNeeded);
    return pScreen ? cSize.boundedTo(pScreen->availableGeometry().size()) : cSize;
}
