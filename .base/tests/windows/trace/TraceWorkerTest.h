#pragma once

// What the tests of the two trace workers share: the three-antenna sensor
// beside the sensors of CVisaSensorTest, trace configurations, the pulse
// trains of the simulated VISA sensor and the workers' signals counted.
#include "CQueuedSignalSpy.h"
#include "CTraceWorker.h"
#include "CVisaSensorTest.h"

class CTraceWorkerTest : public CVisaSensorTest
{
    Q_OBJECT

protected:
    static constexpr const char* s_pszOta = "USB0::0x1D7E::0x0195::100300::INSTR";

    // The signals of one worker, counted in the test's thread.
    struct Spies
    {
        explicit Spies(CTraceWorker& cMeas)
            : cData(&cMeas, &CTraceWorker::data_available), cErrors(&cMeas, &CTraceWorker::meas_error),
              cApplied(&cMeas, &CTraceWorker::settings_applied), cFinished(&cMeas, &QThread::finished),
              cNoTrigger(&cMeas, &CTraceWorker::no_trigger), cTriggerChanged(&cMeas, &CTraceWorker::trigger_changed),
              cAutoSet(&cMeas, &CTraceWorker::autoset_finished), cAutoSetFailed(&cMeas, &CTraceWorker::autoset_failed),
              cZeroBegin(&cMeas, &CTraceWorker::zero_begin)
        {
        }
        CQueuedSignalSpy cData, cErrors, cApplied, cFinished, cNoTrigger, cTriggerChanged, cAutoSet, cAutoSetFailed,
            cZeroBegin;
    };

    static CDeviceZrmZ::TrcConfig config(int iPoints = 500, int iMode = 2)
    {
        CDeviceZrmZ::TrcConfig c;
        c.dFreq = 1e9;
        c.dTraceTime = 1e-3;
        c.dTrigLevel = -20.0;
        c.iTrigSlope = 1;
        c.iTrigMode = iMode;
        c.iAvgCount = 1;
        c.iPoints = iPoints;
        c.dRefLow = 10.0;
        c.dRefDuration = 50.0;
        c.dRefHigh = 90.0;
        return c;
    }
    // The three-antenna configuration of the antennas in ucMask.
    static CDeviceZrmZ::TrcConfig otaConfig(quint8 ucMask = 7)
    {
        CDeviceZrmZ::TrcConfig c = config();
        c.dFreq = 28e9;
        c.bOTA = true;
        c.ucChannelMask = ucMask;
        return c;
    }
    // A pulse train of the sensor: 1 mW, a quarter of each period, a base of 2 uW.
    void pulseTrain(const char* pszResource, const QString& sPeriods)
    {
        set(pszResource, QStringLiteral("trace.signal = pulse"));
        set(pszResource, QStringLiteral("trace.level = 0.001"));
        set(pszResource, QStringLiteral("trace.base = 2e-6"));
        set(pszResource, QStringLiteral("trace.period = ") + sPeriods);
    }
    static bool finished(CTraceWorker& cMeas)
    {
        return QTest::qWaitFor([&]() { return cMeas.isFinished(); }, 20000);
    }
    // The sensor of the device, with the longest measurement time-out.
    static void select(CDeviceVisa& cDevice, const QString& sType, const QString& sSerial)
    {
        cDevice.SetSensorType(sType);
        cDevice.SetSensorSerial(sSerial);
        cDevice.SetDefaultMeasTimeout(120.0);
    }
    static bool connect(CDeviceVisa& cDevice, const QString& sType, const QString& sSerial)
    {
        cDevice.SetDefaultMeasTimeout(120.0);
        return connectTo(cDevice, sType, sSerial);
    }

protected slots:
    void init()
    {
        CVisaSensorTest::init();
        control(QStringLiteral("define\n[%1]\nmodel = sensor\nidn = VALDMARK,ZRMM3,1424.0010K02/100300,16.01.00\n"
                               "frequency.min = 23.5e9\nfrequency.max = 44e9\ntrace.antennas = 3\n")
                    .arg(QLatin1String(s_pszOta)));
        set(s_pszUsb, QStringLiteral("trace.meastime = 0"));
    }
};
