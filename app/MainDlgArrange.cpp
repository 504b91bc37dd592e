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

#include <algorithm>

namespace {

// The least size at which a sub-window shows its window whole.
QSize contentSize(const QMdiSubWindow& cSubWindow)
{
    return cSubWindow.minimumSizeHint().expandedTo(cSubWindow.minimumSize());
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
    cWindow.setSize(cWindow.size().boundedTo(cArea.size()).expandedTo(contentSize(*pSubWindow)));
    cWindow.moveRight(std::min(cWindow.right(), cArea.right()));
    cWindow.moveBottom(std::min(cWindow.bottom(), cArea.bottom()));
    cWindow.moveLeft(std::max(cWindow.left(), cArea.left()));
    cWindow.moveTop(std::max(cWindow.top(), cArea.top()));
    if (cWindow != pSubWindow->geometry())
        pSubWindow->setGeometry(cWindow);
}

// The cascade keeps each window's place and shrinks it to the area's right
// and bottom edges, down to what its content needs.
void MainDlg::shrinkIntoArea()
{
    const QRect cArea = m_pMdiArea->viewport()->rect();
    for (QMdiSubWindow* pSubWindow : m_pMdiArea->subWindowList()) {
        if (!pSubWindow->isVisible() || pSubWindow->isMaximized() || pSubWindow->isMinimized())
            continue;
        QRect cWindow = pSubWindow->geometry();
        cWindow.setRight(std::min(cWindow.right(), cArea.right()));
        cWindow.setBottom(std::min(cWindow.bottom(), cArea.bottom()));
        cWindow.setSize(cWindow.size().expandedTo(contentSize(*pSubWindow)));
        if (cWindow != pSubWindow->geometry())
            pSubWindow->setGeometry(cWindow);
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
        // The style sheet decides what the window's texts need.
        pSubWindow->ensurePolished();
        QRect cPlace = firstPlace(i);
        cPlace.setSize(cPlace.size().expandedTo(contentSize(*pSubWindow)));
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
