#pragma once

#include "CPointerPlot.h"
#include "ComplexSample.h"

#include <QList>
#include <QVector>

class QMenu;

// I/Q samples in the I/Q plane, both axes from -1 to +1 of full scale: up to
// 500 samples as dots, from 501 on as a 51 x 51 density grid on a
// logarithmic colour scale over four decades. GUI thread only.
class CWidgetConstellation : public CPointerPlot
{
    Q_OBJECT

public:
    static constexpr int s_iCells = 51;
    // Above this many samples the plot shows densities instead of dots.
    static constexpr int s_iMaxDots = 500;

    explicit CWidgetConstellation(QWidget *pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CWidgetConstellation() override;

    void setMaxVoltage(double dVoltage);
    void setData(QVector<complex> const &cPoints);
    void setData(QList<complex> const &cPoints);
    void addData(complex const &cPoint);

    void computeDensityPlot();
    // The colour of a normalised density, clamped to 0.0001..1.
    QColor getColor(double dDensity) const;
    double scaleX(double dValue, int iWidth) const;
    double InvscaleX(int iX) const;
    double scaleY(double dValue, int iHeight) const;
    double InvscaleY(double dY) const;

    void PaintToObj(QPainter &cPainter, QRect &cRect);

public slots:
    void clear(bool bUpdate);
    void clear();
    void col_rainbow();
    void col_blackwhite();
    void col_blue();
    void col_noise();

protected:
    void paintEvent(QPaintEvent *pEvent) override;
    void contextMenuEvent(QContextMenuEvent *pEvent) override;

    void paintEvent_Int(QPaintEvent *pEvent, QPainter &cPainter, QRect *pRect);
    // The reading's three lines for a pointer position over the plot area.
    QString readingText(const QPoint &cPos, const QRect &cPlot) const;

    QVector<complex> m_cPoints;
    bool m_bRecompute;
    double m_pdDensity[s_iCells][s_iCells]; // [I cell][Q cell], 0..1
    qint64 m_lPointCount;
    double m_dIFullScale;
    double m_dQFullScale;
    QMenu *m_pMenu;
    int m_iColorMap;
    double m_dMaxVoltage;

private:
    void selectColorMap(int iMap);
    void paintReading(QPainter &cPainter, const QRect &cPlot) const;
};
