#pragma once

#include <QFrame>
#include <QList>
#include <QRect>
#include <QSizePolicy>

class QMenu;

// The horizontal level indicator of the continuous-average window: a dB
// scale with a pointer for the average above it and one for the peak below
// it, a hold pointer beside each that keeps the highest recent reading for
// 20 paints, and an optional zone from a limit to the upper end. Absolute
// levels show in dBm or dBW; the centred display shows a deviation on a span
// of 20, 10, 2 or 1 dB chosen from the context menu. The owner repaints.
class CWidgetBar : public QFrame
{
    Q_OBJECT

public:
    explicit CWidgetBar(QWidget *pParent);
    ~CWidgetBar() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Expanding horizontally, preferred vertically; not applied to the widget itself.
    QSizePolicy sizePolicy() const;

    void SetMin(double dMin);
    void SetMax(double dMax);
    void SetLimitMax(double dLimit);
    void setUnitdBW(bool bOn);
    // Large ticks and labels every dStep dB, small ticks every fifth of it.
    void SetStep(double dStep);
    void SetEnPeak(bool bOn) { m_bPeakEnabled = bOn; }
    void SetEnLimit(bool bOn) { m_bLimitEnabled = bOn; }
    void SetEnCentered(bool bOn);
    void SetOffset(double dOffset) { m_dOffset = dOffset; }
    // Readings in W (the centred display takes power ratios).
    void SetData(double dAverage, double dPeak);
    // The pixel column of a scale value; 0 for a zero or vanishing span.
    int scaleX(double dValue) const;
    // Where the last paint wrote the scale's labels: the numbers from the
    // lower end up, then the unit.
    const QList<QRect> &labelRects() const { return m_lstLabelRects; }

protected:
    void paintEvent(QPaintEvent *pEvent) override;
    void contextMenuEvent(QContextMenuEvent *pEvent) override;

private slots:
    void cm_20();
    void cm_10();
    void cm_2();
    void cm_1();

private:
    friend struct CWidgetBarTestAccess;

    // "dBm", "dBW" or, centred, "dB".
    QString unitText() const;
    void updateShownValues();
    void setSpan(double dHalfSpan, double dMajorStep);
    bool spanVanishes() const;
    // Moves a hold to dReading when it is a new maximum (by magnitude when centred).
    void updateHold(double dReading, double &dHold, int &iAge) const;
    static void ageHold(double dReading, double &dHold, int &iAge);

    QMenu *m_pMenu;
    double m_dOffset;
    double m_dAverage;
    double m_dPeak;
    double m_dAverageHold;
    double m_dPeakHold;
    int m_iAverageHoldAge;
    int m_iPeakHoldAge;
    double m_dMinorStep;
    double m_dMajorStep;
    int m_iMargin;
    double m_dStoredMax;
    double m_dStoredMin;
    double m_dStoredLimit;
    double m_dShownMax;
    double m_dShownMin;
    double m_dShownLimit;
    bool m_bPeakEnabled;
    bool m_bLimitEnabled;
    bool m_bCentered;
    bool m_bDbw;
    QList<QRect> m_lstLabelRects;
};
