#pragma once

#include "CMeasSpies.h"
#include "CVisaSensorTest.h"

// A device object selecting the simulated frequency-selective sensor.
class CFqxDevice : public CSelectedDevice
{
public:
    CFqxDevice() : CSelectedDevice(QStringLiteral("FQX6"), QStringLiteral("100200")) {}
};

// Base of the worker tests against the simulated frequency-selective sensor,
// whose continuous-average readings come at once.
class CFqxMeasTest : public CVisaSensorTest
{
    Q_OBJECT

protected:
    // Stops the run and waits until the worker's thread has ended.
    static void stopAndJoin(CMeasWorker& cMeas, CMeasSpies& cSpies)
    {
        cMeas.stop();
        QTRY_COMPARE_WITH_TIMEOUT(cSpies.cFinished.count(), 1, 20000);
    }

protected slots:
    void init()
    {
        CVisaSensorTest::init();
        set(s_pszFqx, QStringLiteral("cav.meastime = 0"));
    }
};
