/*
 * Carries trigger settings both ways: from the panel's edit fields into a trace configuration, and
 * from a configuration with its display preferences onto the chart.
 */
#include "CTraceTriggerPanel.h"

#include "CWidgetTrace.h"
#include "QtNumericEdit.h"

#include <QAbstractButton>
#include <QComboBox>

void CTraceTriggerPanel::toConfig(CDeviceZrmZ::TrcConfig& cConfig) const
{
    cConfig.dTrigLevel = pLevel->getDoubleValue();
    cConfig.dTrigHyst = pHysteresis->getDoubleValue();
    cConfig.dTrigDelay = pDelay->getDoubleValue();
    cConfig.dTrigHoldoff = pHoldoff->getDoubleValue();
    cConfig.dTrigDropout = pDropout->getDoubleValue();
    cConfig.iTrigSlope = pRising->isChecked() ? 1 : 0;
    cConfig.iTrigMaster = pOutput->currentIndex();
}

void showTraceConfig(CWidgetTrace& cChart, const CDeviceZrmZ::TrcConfig& cConfig, const CTracePreferences& cPrefs,
                     double dDiv, double dTrigPos, double dOffset)
{
    cChart.m_bNoTransparency = cPrefs.bDisableTransparency;
    cChart.m_bNoAntiAliasing = cPrefs.bDisableAntiAliasing;
    cChart.SetTStart(-dTrigPos);
    cChart.SetTDiv(dDiv);
    cChart.SetTrigT(0.0);
    cChart.SetTrgOffset(cConfig.dTrigDelay);
    cChart.setOffsetdBm(dOffset);
    // The configured level includes the offset, which the chart has just been given separately, so
    // it is taken out here: -10 dBm with an offset of 20 dB becomes -30.
    cChart.SetTrigLevdBm(cConfig.dTrigLevel - dOffset);
    cChart.SetDropOut(cConfig.dTrigDropout);
}
