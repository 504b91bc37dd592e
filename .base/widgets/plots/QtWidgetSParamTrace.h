/*
 * Declares a frequency response plot whose screen and off-screen painting share one routine:
 * paintEvent and PaintToObj both end in paintEvent_Int, which draws the grid, calls plotTraces,
 * then adds cursor lines and plotBoxes on top. Samples stay complex and are turned into dB only
 * when a trace is drawn. Frequencies and values are held as parallel lists per trace, so both must
 * be replaced together.
 */
#pragma once

#include "CWidgetBase.h"
#include "ComplexSample.h"

#include <QList>
#include <QString>
#include <QVector>

class QAction;
class QContextMenuEvent;
class QMenu;
class QMouseEvent;
class QPaintEvent;
class QSettings;

// Up to four complex frequency responses as magnitude in dB over frequency,
// with two level cursors, two frequency cursors and a draggable marker.
// GUI thread only.
class QtWidgetSParamTrace : public CWidgetBase
{
    Q_OBJECT

public:
    static constexpr int s_iTraces = 4;
    static constexpr int s_iMaxPoints = 10000;

    explicit QtWidgetSParamTrace(QWidget *pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~QtWidgetSParamTrace() override;

    void setLevMax(double dMax);
    void setLevMin(double dMin);
    void setLevStep(double dStep);
    void setFMin(double dMin);
    void setFMax(double dMax);
    void setFStep(double dStep);
    void setFrequencyRange(double dMin, double dMax);
    void setTraceName(const QString &sName, int iTrace);
    void setData(const QList<double> &cFrequencies, const QList<complex> &cValues, int iTrace);
    void enableCursor(bool bLevel, bool bFrequency);
    void enableContextMenu(bool bOn);
    void enableInfoBox(bool bOn);
    void setCenterText(QString sText, bool bFlag);

    // The painting code passes the full width with 0 as iLeft here, and the full height with the
    // top margin to scaleY, then adds the origin of its rectangle itself.
    int scaleX(double dFrequency, int iWidth, int iLeft) const;
    double InvscaleX(int iX) const;
    int scaleY(double dLevel, int iHeight, int iTop) const;
    double InvscaleY(int iY) const;
    // The marker level of a trace in dB, from the magnitudes interpolated
    // between the two points around the marker; false outside its points.
    bool markerLevel(int iTrace, double &dLevel) const;

    // Paints into a painter owned by the caller, within cRect instead of the widget's own size.
    void PaintToObj(QPainter &cPainter, QRect &cRect);
    void configureMenuBar(QMenuBar *pMenuBar) override;

signals:
    void mkrPos(double dFrequency);

public slots:
    void clear();
    void writeSettings(QSettings *pSettings);
    void readSettings(QSettings *pSettings);
    void setMkrPos(double dFrequency);

private slots:
    void cm_lines();

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
    void contextMenuEvent(QContextMenuEvent *pEvent) override;
    void paintEvent_Int(QPaintEvent *pEvent, QPainter &cPainter, QRect *pRect);

    bool inPlotArea(int iX, int iY) const;
    void plotTraces(QPainter &cPainter, const QRect &cArea, int iBottom);
    void plotBoxes(QPainter &cPainter, const QRect &cArea, int iBottom);

    QMenu *m_pContextMenu;
    QAction *m_pActLevel;
    QAction *m_pActFrequency;
    double m_dLevMax;
    double m_dLevMin;
    // Grid spacing in dB; zero or less means no level lines.
    double m_dLevStep;
    double m_dFMin;
    double m_dFMax;
    double m_dFStep;
    bool m_bContextMenu;
    int m_iGrabbed; // 0 none, 1 and 2 level, 3 and 4 frequency cursor, 5 marker
    bool m_bCsrLevel;
    bool m_bCsrFrequency;
    double m_dCsrFreq1;
    double m_dCsrFreq2;
    double m_dCsrLevel1;
    double m_dCsrLevel2;
    double m_dMkrFreq;
    QStringList m_cNames;
    // Shows the readout boxes, but only while at least one cursor pair is on.
    bool m_bInfoBox;
    QString m_sCenterText;
    bool m_bCenterFlag;
    // Indexed by trace number up to s_iTraces, so an entry must exist even for a trace without
    // data; an empty list skips that trace.
    QVector<QList<double>> m_cFrequencies;
    // Each list needs at least as many entries as the frequency list of the same trace, because
    // the painting indexes both with one counter.
    QVector<QList<complex>> m_cValues;
};
