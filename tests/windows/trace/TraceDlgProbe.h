#pragma once

#include "CMeasTrace.h"
#include "CWidgetTrace.h"
#include "TraceDlg.h"

#include <QMutexLocker>

// Opens the trace chart's state to the tests; the window tests build their
// windows on it through TraceDlg::chartFactory().
class CChartProbe : public CWidgetTrace
{
public:
    using CWidgetTrace::CWidgetTrace;
    using CWidgetTrace::bCsrVEn;
    using CWidgetTrace::bStarted;
    using CWidgetTrace::bTrigWaiting;
    using CWidgetTrace::bViewPulseMeas;
    using CWidgetTrace::dCsrV;
    using CWidgetTrace::dMaxTrgLev;
    using CWidgetTrace::dMinTrgLev;
    using CWidgetTrace::dOffsetdB;
    using CWidgetTrace::dTDiv;
    using CWidgetTrace::dTStart;
    using CWidgetTrace::dTrigLevdBm;
    using CWidgetTrace::dYMax;
    using CWidgetTrace::dYMin;
    using CWidgetTrace::dtTrigWaitStart;
    using CWidgetTrace::hasData;
    using CWidgetTrace::sCenterText;
    using CWidgetTrace::sTraceName;
    using CWidgetTrace::tPulseMeas;

    static CChartProbe* of(TraceDlg& cDlg) { return static_cast<CChartProbe*>(cDlg.chart()); }
    static void install()
    {
        TraceDlg::chartFactory() = [](QWidget* pParent) { return new CChartProbe(pParent); };
    }
};

// The configuration and its lock, reached through member pointers of a
// derived class, which any trace worker accepts.
struct CConfigPeek : CMeasTrace
{
    static CDeviceZrmZ::TrcConfig of(CMeasTrace& cMeas)
    {
        QMutexLocker cLock(&(cMeas.*(&CConfigPeek::m_cMutex)));
        return cMeas.*(&CConfigPeek::m_cConfig);
    }
};
