/*
 * Fills itself with one CWidgetCcdf and forwards each CStatisticsPlot call to it. No curve, axis
 * or setting is kept here, so the inner widget holds the whole state and there is nothing to keep
 * in step.
 */
#include "CCcdfPlot.h"

#include "CWidgetCcdf.h"

#include <QGridLayout>

// The inner widget is a Qt child of this one and is deleted with it, so no destructor is needed.
CCcdfPlot::CCcdfPlot(QWidget* pParent) : CStatisticsPlot(pParent), m_pCcdf(new CWidgetCcdf(this))
{
    auto* pLayout = new QGridLayout(this);
    // Without this the layout's default margins would leave an empty border around the plot.
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pCcdf, 0, 0);
}

void CCcdfPlot::configureMenuBar(QMenuBar* pMenuBar) { m_pCcdf->configureMenuBar(pMenuBar); }
void CCcdfPlot::setData(const QList<double>& lstProbabilities, const QList<double>& lstLevels, double dAvgW)
{
    m_pCcdf->setData(lstProbabilities, lstLevels, dAvgW);
}
bool CCcdfPlot::getNumericResult(int i, bool* pbValid, double* pdProb, double* pdValue)
{
    // The index picks the probability in steps of ten from 10 % at 0, so i = 2 reads the level at
    // 0.1 %.
    return m_pCcdf->getNumericResult(i, pbValid, pdProb, pdValue);
}
// The cast goes by number: CCDF = 0, CDF = 1 and PDF = 2 must mean the same in both enums. A
// reordering in one of them would still compile, but select another curve.
void CCcdfPlot::setMode(Mode eMode) { m_pCcdf->setMode(CWidgetCcdf::Mode(eMode)); }
void CCcdfPlot::setXMin(double dValue) { m_pCcdf->setXMin(dValue); }
void CCcdfPlot::setXMax(double dValue) { m_pCcdf->setXMax(dValue); }
void CCcdfPlot::setXStep(double dValue) { m_pCcdf->setXStep(dValue); }
void CCcdfPlot::setYMin(double dValue) { m_pCcdf->setYMin(dValue); }
void CCcdfPlot::setYMax(double dValue) { m_pCcdf->setYMax(dValue); }
void CCcdfPlot::setYStep(double dValue) { m_pCcdf->setYStep(dValue); }
void CCcdfPlot::setYLin(bool bLinear) { m_pCcdf->setYLin(bLinear); }
void CCcdfPlot::setYUnit(const QString& sUnit) { m_pCcdf->setYUnit(sUnit); }
void CCcdfPlot::enablePkToAvMeas(bool bEnable) { m_pCcdf->enablePkToAvMeas(bEnable); }
void CCcdfPlot::setXRelative(bool bRelative) { m_pCcdf->setXRelative(bRelative); }
void CCcdfPlot::setXRelMax(double dValue) { m_pCcdf->setXRelMax(dValue); }
void CCcdfPlot::enableAwgnRefCurve(bool bEnable) { m_pCcdf->enableAwgnRefCurve(bEnable); }
void CCcdfPlot::captureRefTrace(int iRef) { m_pCcdf->captureRefTrace(iRef); }
void CCcdfPlot::removeRefTrace(int iRef) { m_pCcdf->removeRefTrace(iRef); }
void CCcdfPlot::setCenterText(const QString& sText, bool bFlag) { m_pCcdf->setCenterText(sText, bFlag); }
void CCcdfPlot::setSimulation(bool bSimulation) { m_pCcdf->setSimulation(bSimulation); }
void CCcdfPlot::SetHardcopyColors(bool bPrint) { m_pCcdf->SetHardcopyColors(bPrint); }
// The rectangle is passed on as a non-const reference, so a change made to it by the inner widget
// reaches the caller.
void CCcdfPlot::PaintToObj(QPainter& cPainter, QRect& cRect) { m_pCcdf->PaintToObj(cPainter, cRect); }
bool CCcdfPlot::save_data(const QString& sFile, const QString& sSeparator)
{
    return m_pCcdf->save_data(sFile, sSeparator);
}
// The keys go into whichever group the caller has open in pSettings; readSettings needs the same
// group to find them again.
void CCcdfPlot::writeSettings(QSettings* pSettings) { m_pCcdf->writeSettings(pSettings); }
void CCcdfPlot::readSettings(QSettings* pSettings) { m_pCcdf->readSettings(pSettings); }
