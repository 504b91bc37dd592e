/*
 * Gives tests access to the state of the spectrum and constellation plots, and helpers to paint a
 * plot into an image, search it for a colour and send mouse events. The usual path is to feed a
 * probe, call paintedImage() and examine the pixels with containsColor() and screenColor().
 */
#pragma once

#include "CStyleSheetRepository.h"
#include "CWidgetConstellation.h"
#include "QtWidgetSpectrumEx.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

// The plots with their state readable by the tests.
class CSpectrumProbe : public QtWidgetSpectrumEx
{
public:
    CSpectrumProbe() { resize(640, 400); }
    using QtWidgetSpectrumEx::readingText;
    int fftLength() const { return m_iFFTLength; }
    int bufferLength() const { return m_iBufferLength; }
    const QList<QList<double>> &history() const { return m_cHistory; }
    QList<QList<double>> &history() { return m_cHistory; }
    const QList<double> &spectrum() const { return m_cSpectrum; }
    // Curves are numbered from 1 here but stored from 0, so i must be at least 1.
    const QList<double> &refCurve(int i) const { return m_cRefCurves[i - 1]; }
    const std::vector<double> &windowCoefficients() const { return m_cWinCoeff; }
    const QVector<QRgb> &colorTable() const { return m_cColorTable; }
    const QImage &waterfall() const { return m_cWaterfall; }
    bool recomputeNeeded() const { return m_bRecompute; }
    int margin() const { return m_iTopMargin; }
    QFont chartFont() const { return m_cSmallFont; }
};

class CConstellationProbe : public CWidgetConstellation
{
public:
    CConstellationProbe() { resize(411, 411); }
    using CWidgetConstellation::readingText;
    double density(int i, int j) const { return m_pdDensity[i][j]; }
    qint64 pointCount() const { return m_lPointCount; }
    int pointsHeld() const { return m_cPoints.size(); }
};

// The picture that PaintToObj draws into an image of the given size at cRect.
template <typename Plot>
QImage paintedImage(Plot &cPlot, QSize cImageSize, QRect cRect)
{
    QImage cImage(cImageSize, QImage::Format_RGB32);
    // Magenta marks what PaintToObj leaves untouched, so a test can tell unpainted pixels from a
    // painted background.
    cImage.fill(Qt::magenta);
    QPainter cPainter(&cImage);
    cPlot.PaintToObj(cPainter, cRect);
    return cImage;
}

template <typename Plot>
QImage paintedImage(Plot &cPlot)
{
    return paintedImage(cPlot, cPlot.size(), QRect(QPoint(0, 0), cPlot.size()));
}

inline bool containsColor(const QImage &cImage, QRgb cColor, const QRect &cArea = QRect())
{
    // A null rectangle means the whole image. Any other is clipped to it, so an area fully outside
    // scans nothing and yields false.
    const QRect cScan = cArea.isNull() ? cImage.rect() : cArea & cImage.rect();
    for (int y = cScan.top(); y <= cScan.bottom(); ++y) {
        for (int x = cScan.left(); x <= cScan.right(); ++x) {
            // The mask drops the alpha byte, which would otherwise make equal colours differ.
            if ((cImage.pixel(x, y) & 0xffffff) == (cColor & 0xffffff))
                return true;
        }
    }
    return false;
}

inline QRgb screenColor(CColorRepository::ColorId eId)
{
    return CColorRepository().GetColor(eId, true).rgb();
}

inline void sendMouse(QWidget &cWidget, QEvent::Type eType, QPoint cPos, Qt::MouseButton eButton)
{
    // Qt reports the buttons still held after the event, so a release carries none.
    QMouseEvent cEvent(eType, cPos, eButton, eType == QEvent::MouseButtonRelease ? Qt::NoButton : eButton,
                       Qt::NoModifier);
    // Delivery is synchronous: the plot has handled the event when this returns.
    QCoreApplication::sendEvent(&cWidget, &cEvent);
}
