#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QMenuBar;
class QPainter;
class QSettings;

// What the statistics window needs of its plot: the operations of the
// statistics plot CWidgetCcdf under their names, so that the window runs on
// that plot (CCcdfPlot) or on any other that draws a distribution.
class CStatisticsPlot : public QWidget
{
    Q_OBJECT

public:
    enum Mode { CCDF = 0, CDF = 1, PDF = 2 };
    // The plot of a new statistics window: CCcdfPlot unless a test sets
    // another before the window is built.
    using Factory = std::function<CStatisticsPlot*(QWidget* pParent)>;
    static Factory& factory();

    explicit CStatisticsPlot(QWidget* pParent) : QWidget(pParent) {}

    virtual void configureMenuBar(QMenuBar* pMenuBar) = 0;
    virtual void setData(const QList<double>& lstProbabilities, const QList<double>& lstLevels, double dAvgW) = 0;
    // i = 0 to 5: the level reading at 10 % down to 0.0001 %; false beyond.
    virtual bool getNumericResult(int i, bool* pbValid, double* pdProb, double* pdValue) = 0;
    virtual void setMode(Mode eMode) = 0;
    virtual void setXMin(double dValue) = 0;
    virtual void setXMax(double dValue) = 0;
    virtual void setXStep(double dValue) = 0;
    virtual void setYMin(double dValue) = 0;
    virtual void setYMax(double dValue) = 0;
    virtual void setYStep(double dValue) = 0;
    virtual void setYLin(bool bLinear) = 0;
    virtual void setYUnit(const QString& sUnit) = 0;
    virtual void enablePkToAvMeas(bool bEnable) = 0;
    virtual void setXRelative(bool bRelative) = 0;
    virtual void setXRelMax(double dValue) = 0;
    virtual void enableAwgnRefCurve(bool bEnable) = 0;
    virtual void captureRefTrace(int iRef) = 0;
    virtual void removeRefTrace(int iRef) = 0;
    virtual void setCenterText(const QString& sText, bool bFlag) = 0;
    virtual void setSimulation(bool bSimulation) = 0;
    virtual void SetHardcopyColors(bool bPrint) = 0;
    virtual void PaintToObj(QPainter& cPainter, QRect& cRect) = 0;
    virtual bool save_data(const QString& sFile, const QString& sSeparator) = 0;
    virtual void writeSettings(QSettings* pSettings) = 0;
    virtual void readSettings(QSettings* pSettings) = 0;
};
