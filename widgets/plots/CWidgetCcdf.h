#pragma once

#include "CWidgetBase.h"

#include <QList>
#include <QString>

#include <array>
#include <cmath>

class QAction;
class QContextMenuEvent;
class QMenu;
class QMouseEvent;
class QPaintEvent;
class QSettings;

// The statistics plot: the distribution of the instantaneous power over
// level as CCDF, CDF or PDF, with an AWGN reference curve, four captured
// reference traces, two pairs of cursors and the numeric results of the
// CCDF. GUI thread only.
class CWidgetCcdf : public CWidgetBase
{
    Q_OBJECT

public:
    enum Mode { CCDF = 0, CDF = 1, PDF = 2 };

    struct TRefTrace
    {
        QList<double> cProbabilities;
        double dAvgPower = 0.0; // dBm at capture
        bool bShown = false;
        double dLevelMin = 0.0;
        double dLevelMax = 0.0;
        int iPoints = 0;
        QString sName;
    };

    static constexpr int s_iMaxPoints = 9096;
    static constexpr int s_iPdfHistory = 33;
    static constexpr int s_iResults = 6;
    static constexpr int s_iAwgnPoints = 500;

    explicit CWidgetCcdf(QWidget *pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CWidgetCcdf() override;

    // Wide enough that the simulation mark stays clear of the level step.
    QSize sizeHint() const override;

    void setMode(CWidgetCcdf::Mode eMode);
    void setYLin(bool bLinear);
    void setYMax(double dMax);
    void setYMin(double dMin);
    void setYUnit(QString sUnit);
    void setYStep(double dStep);
    void setXMin(double dMin);
    void setXMax(double dMax);
    void setXStep(double dStep);
    void setXRelMax(double dMax);
    void setXRef(double dRef);
    void setXRelative(bool bRelative);
    void enablePkToAvMeas(bool bOn);
    void enableAwgnRefCurve(bool bOn);
    void enableCursor(bool bProbability, bool bLevel);
    void enableInfoBox(bool bOn);
    void enableContextMenu(bool bOn);
    void setCenterText(QString sText, bool bFlag);
    void setTraceName(const QString &sName);
    void setRefName(int iTrace, const QString &sName);
    void captureRefTrace(int iTrace);
    void removeRefTrace(int iTrace);
    // An average power in W that the sensor gave: not 0 W (sensors of the
    // new generation report 0 for none) and finite.
    static bool isAverage(double dAvgPower) { return std::isfinite(dAvgPower) && dAvgPower != 0.0; }
    // Probabilities in the Y unit, levels in dBm, the average power in W;
    // without an average (isAverage) nothing that depends on it is shown,
    // exported or read.
    void setData(const QList<double> &cProbabilities, const QList<double> &cLevels, double dAvgPower);
    // Row 0..5: the probability 10 ... 0.0001, the level relative to the
    // average power and whether it was found (never without an average);
    // false for another row or a null pointer.
    bool getNumericResult(int iRow, bool *pbValid, double *pdProbability, double *pdLevel) const;
    // The AWGN reference of the current mode: 500 (level, value) points.
    QList<QPointF> awgnReference() const;

    int scaleX(double dX, int iWidth, int iLeft) const;
    int scaleY(double dY, int iHeight, int iTop) const;
    double InvscaleX(int iX) const;
    double InvscaleY(int iY) const;

    void PaintToObj(QPainter &cPainter, QRect &cRect);
    void configureMenuBar(QMenuBar *pMenuBar) override;
    // The data as text; false when the file cannot be written.
    bool save_data(const QString &sFile, const QString &sSeparator) const;

public slots:
    void clear();
    void writeSettings(QSettings *pSettings);
    void readSettings(QSettings *pSettings);

protected slots:
    void cm_lines();
    void cm_tableview(bool bOn);

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
    void contextMenuEvent(QContextMenuEvent *pEvent) override;
    void paintEvent_Int(QPaintEvent *pEvent, QPainter &cPainter, QRect *pRect);

    void resetData();
    void computeResults();
    void findPeak(const QList<double> &cRaw);
    bool tableMode() const;
    bool hasData() const { return !m_cProbabilities.isEmpty(); }
    // Data whose average power the sensor gave.
    bool hasAverage() const { return hasData() && !m_bNoAverage; }
    // The ends of the level axis as shown: X minimum and maximum, or 0 and
    // the relative maximum.
    double axisLeft() const;
    double axisRight() const;
    // Whether a pixel lies in the plot area between the axes' ends.
    bool inPlotArea(int iX, int iY) const;
    void plotGrid(QPainter &cPainter, const QRect &cArea, int iBottom);
    void plotCurves(QPainter &cPainter, const QRect &cArea);
    void plotTable(QPainter &cPainter, const QRect &cArea);
    void plotBoxes(QPainter &cPainter, const QRect &cArea, int iBottom);

    double m_dYMax;
    double m_dYMin;
    double m_dYStep;
    bool m_bYLin;
    QString m_sYUnit;
    double m_dXMin;
    double m_dXMax;
    double m_dXStep;
    bool m_bXRelative;
    double m_dXRelMax;
    double m_dXRef;
    // The last data came without an average power: the reference level is no level.
    bool m_bNoAverage;
    bool m_bPkToAv;
    bool m_bAwgn;
    Mode m_eMode;
    bool m_bContextMenu;
    bool m_bInfoBox;
    bool m_bTableView;
    bool m_bCsrProbability;
    bool m_bCsrLevel;
    double m_dCsrLevel1;
    double m_dCsrLevel2;
    double m_dCsrProb1;
    double m_dCsrProb2;
    int m_iGrabbed; // 0 none, 1 and 2 probability, 3 and 4 level cursor
    QString m_sTraceName;
    QString m_sCenterText;
    bool m_bCenterFlag;
    QList<double> m_cProbabilities;
    QList<double> m_cLevels;
    QList<TRefTrace> m_cRefTraces;
    QList<QList<double>> m_cPdfHistory;
    QList<double> m_cAvgHistory;
    std::array<double, s_iResults> m_pdResults;
    std::array<bool, s_iResults> m_pbResultValid;
    double m_dPkToAv;
    bool m_bAccumulated;
    double m_dMaxPeak;
    double m_dMeanAvg;
    // A scan since the data reset came without an average power.
    bool m_bMeanNoAverage;
    qint64 m_lScans;
    QMenu *m_pContextMenu;
    QAction *m_pActProbability;
    QAction *m_pActLevel;
    QAction *m_pActTable;
};
