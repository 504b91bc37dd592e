/*
 * Paints the wheel from a single angle: updateAngle advances it and schedules a repaint, and
 * paintEvent draws the spokes relative to it.
 */
#include "QtProgressWidget.h"

#include "CColorRepository.h"
#include "ImageFade.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

QtProgressWidget::QtProgressWidget(QWidget* pParent) : QWidget(pParent), m_iAngle(-90) {}

QtProgressWidget::~QtProgressWidget() = default;

void QtProgressWidget::desaturate(QImage& cImage, double dAmount)
{
    fadeImage(cImage, EImageFade::Saturation, dAmount);
}

void QtProgressWidget::setAlpha(QImage& cImage, double dAmount)
{
    fadeImage(cImage, EImageFade::Alpha, dAmount);
}

void QtProgressWidget::updateAngle()
{
    // One spoke pitch, 360 / 12 degrees.
    m_iAngle += 30;
    update();
}

void QtProgressWidget::paintEvent(QPaintEvent* pEvent)
{
    QPainter cPainter(this);
    cPainter.setClipRect(pEvent->rect());
    cPainter.setRenderHint(QPainter::Antialiasing);
    const CColorRepository cColors;
    cPainter.fillRect(rect(), cColors.GetColor(CColorRepository::AppBackgroundWindow, true));
    const int iMin = std::min(width(), height());
    if (iMin < 16)
        return;
    // With the origin in the centre, each spoke is the same horizontal line under another
    // rotation.
    cPainter.translate(width() / 2, height() / 2);
    cPainter.rotate(m_iAngle);
    QColor cSpoke = cColors.GetColor(CColorRepository::AppText, true);
    int iFade = 0;
    for (int i = 0; i < 12; ++i) {
        cSpoke.setAlpha(255 - iFade);
        cPainter.setPen(QPen(cSpoke, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        cPainter.drawLine(iMin / 4, 0, iMin / 2, 0);
        // Steps against the direction of travel, so the fading spokes trail the head.
        cPainter.rotate(-30.0);
        // Alpha falls from 255 in steps of 30 to 45 at the eighth spoke and stays there.
        if (iFade < 200)
            iFade += 30;
    }
}
