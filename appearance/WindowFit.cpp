#include "WindowFit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

void growToScrollContents(QWidget& cWindow, const QScrollArea& cArea)
{
    QWidget* pForm = cArea.widget();
    if (!pForm)
        return;
    // Polishing applies the style sheet, which changes what the form needs;
    // the layouts still hold the sizes of before.
    cWindow.ensurePolished();
    for (QWidget* pWidget : pForm->findChildren<QWidget*>())
        pWidget->updateGeometry();
    if (pForm->layout())
        pForm->layout()->invalidate();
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
