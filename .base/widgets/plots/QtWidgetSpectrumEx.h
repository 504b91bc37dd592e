#pragma once

#include "CPointerPlot.h"
#include "ComplexSample.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QVector>

#include <vector>

class QMenu;

// Spectrum view (a level trace over frequency with up to four reference
// curves) and spectrogram view (a waterfall of the history of spectra). It
// takes ready spectra in dB or blocks of I/Q samples, of which it computes
// averaged magnitude spectra itself. GUI thread only.
class QtWidgetSpectrumEx : public CPointerPlot
{
    Q_OBJECT

public:
    enum eSMODE : int {
        SMODE_SPECTRUM = 0,
        SMODE_SPECTROGRAM = 1
    };

    // Blocks above this many samples are refused.
    static constexpr int s_iMaxBlockLength = 4194304;

    explicit QtWidgetSpectrumEx(QWidget *pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~QtWidgetSpectrumEx() override;

    void setViewMode(QtWidgetSpectrumEx::eSMODE eMode);
    void setClockFreq(double dFreq);
    void setLevRange(double dRange);
    void setMaxLevel(double dLevel);
    void setMarkedFreqRange(double dHalfWidth);
    void SetCenterText(QString const &sText);
    void SetInfoText(QStringList const &pszLines);
    // 50 to 2000; other values change nothing.
    void setBufferLength(int iLength);
    // The centre and half span are taken only when bEnable is true.
    void setUserScaling(bool bEnable, double dCenter, double dHalfSpan);
    void setEnableLegend(bool bEnable);
    void setShowReading(bool bShow);
    // Reference curve 1 to 4 from linear amplitudes; other indexes change nothing.
    void setRefCurve(QVector<double> const &cValues, int iIndex);
    // Clamped to 16..8192 and rounded up to a power of two.
    void setFFTLength(int iLength);
    void addData(QVector<complex> cBlock);
    void setSpectrumData(QVector<double> const &cSpectrum);

    void processNewData(int iWidth, int iHeight);
    void computeSpectrum();
    void updateWaterfallImage(int iWidth, int iHeight);
    void createColorTable();
    // The colour of a level index from -100 (bottom) to 0 (top), clamped.
    QRgb getColor(int iLevel) const;

    void PaintToObj(QPainter &cPainter, QRect &cRect);

public slots:
    void clear();
    void col_rainbow();
    void col_blackwhite();
    void col_green();
    void col_noise();

protected:
    void paintEvent(QPaintEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;
    void contextMenuEvent(QContextMenuEvent *pEvent) override;

    void paintEvent_Int(QPaintEvent *pEvent, QPainter &cPainter, QRect *pRect);
    int scaleX(double dBin, int iWidth, int iOffset) const;
    int scaleY(double dLevel, int iHeight, int iOffset) const;

    // Half span and centre of the frequency axis.
    double halfSpan() const;
    double centerFreq() const;
    // The axis can be drawn: a positive clock, a half span above 1e-12 and
    // at least two pixels of width.
    bool frequencyAxisValid(int iWidth) const;
    // The text of the reading for pointer column iX over a plot from iLeft, iWidth wide.
    QString readingText(int iX, int iLeft, int iWidth) const;

    int m_iFFTLength;
    int m_iBufferLength;
    QString m_sCenterText;
    QStringList m_pszInfoText;
    eSMODE m_eMode;
    bool m_bLegend;
    bool m_bRecompute;
    QList<double> m_cSpectrum;
    QList<double> m_cRefCurves[4];
    QList<QList<double>> m_cHistory; // oldest first
    std::vector<double> m_cWinCoeff;
    QImage m_cWaterfall;
    QVector<QRgb> m_cColorTable; // entry j: level index -j
    int m_iGridDivisions;
    double m_dLevelRange;
    double m_dMaxLevel;
    double m_dClockFreq;
    double m_dMarkedRange;
    bool m_bUserScaling;
    double m_dUserCenter;
    double m_dUserHalfSpan;
    QMenu *m_pMenu;
    int m_iColorMap;
    bool m_bShowReading;

private:
    void clearData();
    void selectColorMap(int iMap);
    void paintSpectrumGrid(QPainter &cPainter, const QRect &cPlot, int iRight, int iBottom) const;
    void paintSpectrogramGrid(QPainter &cPainter, const QRect &cPlot, int iRight, int iBottom) const;
    void paintReading(QPainter &cPainter, const QRect &cPlot) const;
    void paintInfoBox(QPainter &cPainter) const;
    void drawCurve(QPainter &cPainter, const QList<double> &cCurve, const QColor &cColor, const QRect &cPlot,
                   int iZero, double dPixels) const;
};
