#pragma once

#include "CDeviceZrmZ.h"
#include "CWindowIdentity.h"

class CWidgetTrace;
class QAbstractButton;
class QComboBox;
class QtNumericEdit;

// The trigger fields that the settings panels of both trace windows have, and
// what a new trace configuration shows on their chart.
struct CTraceTriggerPanel
{
    QtNumericEdit* pLevel;
    QtNumericEdit* pHysteresis;
    QtNumericEdit* pDelay;
    QtNumericEdit* pHoldoff;
    QtNumericEdit* pDropout;
    QAbstractButton* pRising;
    QComboBox* pOutput;

    // Level, hysteresis, delay, holdoff, dropout, slope and trigger output.
    void toConfig(CDeviceZrmZ::TrcConfig& cConfig) const;
};

// The chart's rendering preferences, time base (dDiv per division, the
// trigger dTrigPos before the trace start), trigger delay, level and dropout
// and the level offset dOffset for cConfig; the caller repaints it.
void showTraceConfig(CWidgetTrace& cChart, const CDeviceZrmZ::TrcConfig& cConfig, const CTracePreferences& cPrefs,
                     double dDiv, double dTrigPos, double dOffset);
