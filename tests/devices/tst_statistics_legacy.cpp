// Statistics and timeslot set-ups of legacy sensors on VkZrmLib's simulated bus.
#include "CLegacyBus.h"
#include "CLogCapture.h"
#include "CStatisticsRules.h"

#include <QtTest>

// Configures legacy sensors plugged into the simulated bus and checks which measuring mode the
// device object ends up in. Each test plugs and connects its own CTestDevice, fills a
// configuration, runs the set-up call and compares m_iMeasMode with a constant of
// CStatisticsRules. The captured log supplies the failure text.
class TestStatisticsLegacy : public QObject
{
    Q_OBJECT

private slots:
    // Taken and thrown away, so that a failure message does not quote lines logged before this
    // test.
    void init() { m_cLog.take(); }
    void cleanup() { m_cBus.cleanup(); }

    void setupsConfigureTheSensor();
    void sensorWithoutDropoutTimeIsConfigured();

private:
    CLegacyBus m_cBus;
    CLogCapture m_cLog;
};

void TestStatisticsLegacy::setupsConfigureTheSensor()
{
    CTestDevice cDevice;
    m_cBus.plugAndConnect(cDevice, "ZRM-Z11", "120001");
    CDeviceZrmZ::StatConfig cStat;
    cStat.dFreq = 1e9;
    cStat.dRefLevel = -30.0;
    cStat.dRange = 50.0;
    cStat.lSamples = 24000001;
    QVERIFY2(cDevice.SetupStatistics(cStat), qPrintable(m_cLog.take().join('\n')));
    QCOMPARE(cDevice.m_iMeasMode, CStatisticsRules::s_iModeCcdf);
    // Only the function changes: the default gave the CCDF mode above, and 3 must switch the
    // already configured device to PDF.
    cStat.iFunction = 3;
    QVERIFY2(cDevice.SetupStatistics(cStat), qPrintable(m_cLog.take().join('\n')));
    QCOMPARE(cDevice.m_iMeasMode, CStatisticsRules::s_iModePdf);
}

void TestStatisticsLegacy::sensorWithoutDropoutTimeIsConfigured()
{
    CTestDevice cDevice;
    // The last argument plugs a sensor without TRIG:DTIM; the set-up must still succeed and reach
    // timeslot mode.
    m_cBus.plugAndConnect(cDevice, "ZRM-Z11", "120002", "without=TRIG:DTIM");
    CDeviceZrmZ::TslConfig cTsl;
    cTsl.dFreq = 1e9;
    cTsl.iSlots = 8;
    cTsl.dSlotWidth = 0.01;
    cTsl.iTrigSource = 6;
    QVERIFY2(cDevice.SetupTimeslot(cTsl), qPrintable(m_cLog.take().join('\n')));
    QCOMPARE(cDevice.m_iMeasMode, CStatisticsRules::s_iModeTimeslot);
}

QTEST_GUILESS_MAIN(TestStatisticsLegacy)
#include "tst_statistics_legacy.moc"
