#pragma once

#include "CFloatRing.h"

#include <QFrame>
#include <QPoint>
#include <QRect>
#include <QList>
#include <QSizePolicy>
#include <QString>

#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QPainter;

// A growing series of linear values, with an optional series of peaks, shown
// as a trend over the newest points on a dB axis, as a histogram with its
// statistics, or as a normal quantile (Q-Q) plot with a 95 % tolerance band.
// Up to 100000 points are kept; the length setting chooses how many of the
// newest are shown and analysed. Statistics are computed when a paint needs
// them and reused until the points, the length or the display change.
class CWidgetTrend : public QFrame
{
    Q_OBJECT

public:
    enum eDisplayMode : int { DISPLAY_TREND = 0, DISPLAY_HISTOGRAM = 1, DISPLAY_QQPLOT = 2 };

    static const int c_iMaxPoints = 100000;
    static const int c_iBins = 100;

    explicit CWidgetTrend(QWidget *pParent);
    ~CWidgetTrend() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Expanding horizontally, preferred vertically; not applied to the widget itself.
    QSizePolicy sizePolicy() const;

    void AddDataPoint(double dValue, double dPeak);
    void setMode(eDisplayMode eMode);
    // Snaps to 250, 1000, 5000 or 10000; a negative count keeps the length and checks no entry.
    void setLength(int iCount);
    void setName(const QString &sName);
    void setUnit(const QString &sUnit);
    void disableTrend(bool bDisable);
    void SetMin(double dMin) { m_dMin = dMin; }
    void SetMax(double dMax) { m_dMax = dMax; }
    void SetStep(double dStep) { m_dStep = dStep; }
    // Truncated to a multiple of 10 towards zero.
    void SetOffset(double dOffset);
    void SetRelative(bool bOn) { m_bRelative = bOn; }
    void SetEnPeak(bool bOn) { m_bPeakShown = bOn; }

    // The pixel row of a trend value.
    int scaleY(double dValue) const;
    // A level label of the trend display: where its text begins and the room it takes.
    struct LevelLabel
    {
        QPoint cBaseline;
        QRect cRect;
        QString sText;
    };
    // The trend display's level labels from the bottom up: one at every grid
    // line, or where they would touch, at every second, third ... one.
    QList<LevelLabel> levelLabels() const;
    // Normal quantiles for p = (k + 1) / n, from positive to negative; the
    // last entry (p = 1) is not finite.
    static QList<float> quantn(int iCount);
    // A statistic in the chart's unit; "---" where a dB value has no logarithm.
    QString getOutputString(double dValue, bool bRelative) const;

public slots:
    void Clear();
    void cm_250();
    void cm_1000();
    void cm_5000();
    void cm_10000();
    void cm_trend();
    void cm_stat();
    void cm_qplot();

protected:
    void paintEvent(QPaintEvent *pEvent) override;
    void contextMenuEvent(QContextMenuEvent *pEvent) override;

private:
    friend struct CWidgetTrendTestAccess;

    void computeHistogram(int iStart, int iCount);
    void computeQuantiles(int iStart, int iCount);
    // Minimum, maximum and mean of the window; false for fewer than two points.
    bool computeMoments(int iStart, int iCount);
    void setLengthChecked(int iLength);
    void selectLength(int iLength);
    void selectDisplay(eDisplayMode eMode);

    // False where nothing could be drawn for lack of data.
    bool paintQQPlot(QPainter &cPainter, const QRect &cClip, int iCount);
    void paintBand(QPainter &cPainter, int dy);
    void paintHistogram(QPainter &cPainter, int iCount);
    void paintTrend(QPainter &cPainter, int iStart, int iCount);
    void paintSeries(QPainter &cPainter, const CFloatRing &cSeries, int iStart, int iCount, const QColor &cColor);
    // One statistic row: a 100 x 15 box at (x, y), label left, value right.
    struct StatRow
    {
        int x;
        int y;
        QString sLabel;
        QString sValue;
    };
    void paintStatRows(QPainter &cPainter, const QList<StatRow> &lstRows) const;
    QString deviationString() const;

    double m_dOffset;
    double m_dMax;
    double m_dMin;
    double m_dStep;
    CFloatRing m_cValues;
    CFloatRing m_cPeaks;
    int m_iLength;
    std::vector<int> m_aiBins;
    std::vector<float> m_afDataQuantiles;
    std::vector<float> m_afSortedWindow;
    QList<float> m_afBandQuantiles;
    QAction *m_apDisplayActions[3];
    QAction *m_apLengthActions[4];
    QActionGroup *m_pLengthGroup;
    bool m_bPeakShown;
    bool m_bRelative;
    eDisplayMode m_eDisplay;
    bool m_bStatValid;
    double m_dWinMin;
    double m_dWinMax;
    double m_dMean;
    double m_dDeviation;
    double m_dPopDeviation;
    double m_dHistLow;
    double m_dHistHigh;
    double m_dHistScale;
    QString m_sName;
    QString m_sUnit;
    QMenu *m_pMenu;
};
