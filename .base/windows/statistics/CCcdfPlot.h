/*
 * Lets the statistics window work with CWidgetCcdf through the abstract CStatisticsPlot, without
 * knowing that widget's type. The default factory can create this class only because it overrides
 * every pure virtual of the base, so an operation added there needs its forwarding call here as
 * well.
 */
#pragma once

#include "CStatisticsPlot.h"

// A forward declaration is enough for the pointer member; only the source file needs the full
// type.
class CWidgetCcdf;

// The statistics window's plot in the program: the statistics plot
// CWidgetCcdf filling the widget, each call passed through.
class CCcdfPlot : public CStatisticsPlot
{
    Q_OBJECT

public:
    explicit CCcdfPlot(QWidget* pParent);

    void configureMenuBar(QMenuBar* pMenuBar) override;
    void setData(const QList<double>& lstProbabilities, const QList<double>& lstLevels, double dAvgW) override;
    bool getNumericResult(int i, bool* pbValid, double* pdProb, double* pdValue) override;
    void setMode(Mode eMode) override;
    void setXMin(double dValue) override;
    void setXMax(double dValue) override;
    void setXStep(double dValue) override;
    void setYMin(double dValue) override;
    void setYMax(double dValue) override;
    void setYStep(double dValue) override;
    void setYLin(bool bLinear) override;
    void setYUnit(const QString& sUnit) override;
    void enablePkToAvMeas(bool bEnable) override;
    void setXRelative(bool bRelative) override;
    void setXRelMax(double dValue) override;
    void enableAwgnRefCurve(bool bEnable) override;
    void captureRefTrace(int iRef) override;
    void removeRefTrace(int iRef) override;
    void setCenterText(const QString& sText, bool bFlag) override;
    void setSimulation(bool bSimulation) override;
    void SetHardcopyColors(bool bPrint) override;
    void PaintToObj(QPainter& cPainter, QRect& cRect) override;
    bool save_data(const QString& sFile, const QString& sSeparator) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;

private:
    // Set once in the constructor and not replaced afterwards, so the forwarding calls use it
    // without a null check.
    CWidgetCcdf* m_pCcdf;
};
