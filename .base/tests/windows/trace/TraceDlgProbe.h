#pragma once

#include "CMeasTrace.h"
#include "TraceDlg.h"
#include "TraceWindowTest.h"

#include <QMutexLocker>

// The trace window's chart opened to the tests.
class CChartProbe : public CTraceChartProbe
{
public:
    using CTraceChartProbe::CTraceChartProbe;

    static CChartProbe* of(TraceDlg& cDlg) { return static_cast<CChartProbe*>(cDlg.chart()); }
    static void install() { installChartProbe<TraceDlg, CChartProbe>(); }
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
