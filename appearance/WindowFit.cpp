#include "WindowFit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

// Polishing applies the style sheet, which changes what a form needs; the
// layouts still hold the sizes of before.
void measureAfresh(QWidget& cWindow, QWidget& cForm)
{
    cWindow.ensurePolished();
    for (QWidget* pWidget : cForm.findChildren<QWidget*>())
        pWidget->updateGeometry();
    if (cForm.layout())
        cForm.layout()->invalidate();
}

// What the area needs around its form: its frame and a vertical scroll bar.
int areaFrameWidth(const QScrollArea& cArea)
{
    const int iBar = cArea.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                         ? 0
                         : cArea.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, cArea.verticalScrollBar());
    return 2 * cArea.frameWidth() + iBar;
}

// The scroll area nearest above the widget, up to the form.
const QWidget* enclosingArea(const QWidget& cWidget, const QWidget& cForm)
{
    for (const QWidget* p = cWidget.parentWidget(); p && p != &cForm; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return p;
    }
    return nullptr;
}

// The form's minimum width, widened by what the scroll areas inside it need
// beyond the little they would shrink to.
int formWidthToShow(const QWidget& cForm)
{
    int iInner = 0;
    for (const QScrollArea* pInner : cForm.findChildren<QScrollArea*>()) {
        if (!enclosingArea(*pInner, cForm))
            iInner = std::max(iInner, widthToShow(*pInner) - pInner->minimumSizeHint().width());
    }
    return cForm.minimumSizeHint().width() + iInner;
}

} // namespace

void growToScrollContents(QWidget& cWindow, const QScrollArea& cArea)
{
    QWidget* pForm = cArea.widget();
    if (!pForm)
        return;
    measureAfresh(cWindow, *pForm);
    QSize cForm = pForm->sizeHint();
    if (pForm->hasHeightForWidth())
        cForm.setHeight(pForm->heightForWidth(cForm.width()));
    const int iFrame = 2 * cArea.frameWidth();
    QSize cNeeded = cForm + QSize(iFrame, iFrame);
    if (const QLayout* pLayout = cWindow.layout()) {
        const QMargins cMargins = pLayout->contentsMargins();
        cNeeded += QSize(cMargins.left() + cMargins.right(), cMargins.top() + cMargins.bottom());
    }
    const QScreen* pScreen = cWindow.screen() ? cWindow.screen() : QGuiApplication::primaryScreen();
    if (pScreen)
        cNeeded = cNeeded.boundedTo(pScreen->availableGeometry().size());
    cWindow.resize(cWindow.size().expandedTo(cNeeded));
}

int widthToShow(const QScrollArea& cArea)
{
    QWidget* pForm = cArea.widget();
    if (!pForm)
        return cArea.minimumSizeHint().width();
    measureAfresh(*cArea.window(), *pForm);
    return areaFrameWidth(cArea) + formWidthToShow(*pForm);
}
