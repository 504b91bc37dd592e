// The multi-channel and over-the-air multi-sensor workers driving several real
// device objects at once: the simulated sensor, legacy sensors on the
// simulated bus and USB-TMC and LAN sensors of the simulated VISA library.
#include "CHeldDevice.h"
#include "CLegacyBus.h"
#include "CMeasMulti.h"
#include "CMeasOTAMulti.h"
#include "CVisaSensorTest.h"

#include <QElapsedTimer>
#include <QSemaphore>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace {

// A default-made Config stands for a channel not in use: the tests pass Config() for a channel
// that is to stay closed.
typedef CDeviceZrmZ::ContConfig Config;

// These names must agree with what devices() and otaDevices() set up: the LAN name with the host
// name given for E_LAN2, the others with the serial numbers counted up from 300001. Sessions and
// commands are looked up by these names, so a mismatch would have a test look at the wrong sensor.
const char* const s_pszLan2 = "TCPIP0::127.0.0.6::inst0::INSTR";
const char* const s_pszOta1 = "USB0::0x1D7E::0x0195::300001::INSTR";
const char* const s_pszOta2 = "USB0::0x1D7E::0x0195::300002::INSTR";
const char* const s_pszOta3 = "USB0::0x1D7E::0x0195::300003::INSTR";

// The kinds of sensor a channel can hold.
enum EKind { E_SIM, E_LEGACY, E_USB, E_LAN, E_LAN2 };

Config inUse(double dOffset = 0.0)
{
    Config cConfig;
    cConfig.bEnabled = true;
    cConfig.dOffset = dOffset;
    // Tests recognise a configuration by its aperture in the command log, where 1e-5 reads
    // "SENS:POW:AVG:APER 1e-05". An edited configuration therefore uses 2e-5, 3e-5 or 4e-5, so
    // that its command can't be confused with that of the first setup.
    cConfig.dAperture = 1e-5;
    cConfig.bAvgAuto = false;
    cConfig.lAvgCount = 1;
    return cConfig;
}

// The USB sensor, whose first "ABORT" (the identify step of the run's first
// pass) waits until the test lets it go on.
class CPausingDevice : public CDeviceVisa
{
public:
    CPausingDevice()
    {
        // Same type and serial number as an E_USB device of devices(), so its commands appear
        // under s_pszUsb.
        SetSensorType(QStringLiteral("ZRM18S"));
        SetSensorSerial(QStringLiteral("100937"));
    }
    bool device_send_command(const QString& sCommand, const QString& sParams) override
    {
        // The exchange returns the old value, so the first "ABORT" finds false and waits while
        // later ones find true and pass. The name is compared first, so other commands before it
        // don't use up the pause.
        if (sCommand == QLatin1String("ABORT") && !m_bPaused.exchange(true)) {
            // Announced before the wait begins, so that a test that has acquired m_cInPass knows
            // the pass is under way. The test must then release m_cGoOn, or this thread stays here
            // and the worker can't be joined.
            m_cInPass.release();
            m_cGoOn.acquire();
        }
        return CDeviceVisa::device_send_command(sCommand, sParams);
    }

    // Both semaphores start at zero, so each side blocks until the other has released.
    QSemaphore m_cInPass;
    QSemaphore m_cGoOn;

private:
    std::atomic<bool> m_bPaused{false};
};

Config otaInUse()
{
    Config cConfig = inUse();
    // Has to lie within the 23.5e9 to 44e9 that init() sets as the frequency range of the
    // over-the-air sensors. In the command log it reads 2.8e+10.
    cConfig.dFreq = 28e9;
    return cConfig;
}

// Waits until a worker has filled CMeasMulti's queue; false only when it
// added no record for 20 s before, so that a slow machine only takes longer.
bool multiQueueFills()
{
    // Works only while nobody takes records, since a getData() in between would raise the free
    // count again. The predicate stores the count it reads: if it falls from 1000 to 997, the next
    // round waits for less than 997 with a fresh 20 s.
    int iFree = CMeasMulti::freeSpace.available();
    while (iFree > 0) {
        const int iBefore = iFree;
        if (!QTest::qWaitFor([&] { return (iFree = CMeasMulti::freeSpace.available()) < iBefore; }, 20000))
            return false;
    }
    return true;
}

} // namespace

// Each test builds its worker as a local object on devices that m_cOwned keeps until cleanup(), so
// the worker is gone before its devices. The record queue's semaphores belong to the worker class
// and not to one worker, so a test has to leave the queue empty for the next one. Most tests
// follow one path: set up, start, collect() records, stopAndJoin(), then check the commands and
// sessions of the simulated sensors.
class TestMeasMulti : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and for a data-driven
    // one around each row.
    void init();
    void cleanup();

    void recordsCarryTheirChannel();
    void startWithoutSetupConnectsNothing();
    void wrongLengthChangesNothing();
    void connectFailures_data();
    void connectFailures();
    void refusedSetupPrefixesTheUntakenText();
    void identifyRequestReplacesASettingsRequest();
    void settingsRequestKeepsAPendingEndOfTheMarks();
    void identifyReportsOnlyAMark();
    void requestDuringAPassIsServedByTheNext_data();
    void requestDuringAPassIsServedByTheNext();
    void failingSensorMidRun_data();
    void failingSensorMidRun();
    void earlierRecordsAreDropped();
    void noChannelInUseSignalsEveryPass();

    void queueOrderAndCount();
    void fullQueueBlocksTheProducer();
    void stopWithAFullQueueEndsTheRun();
    // Destroyed while it measures, without a stop first: each class of the
    // worker ends the run before its part goes, so the run never calls into a
    // part destroyed, the sensor is closed again and the records left free
    // their slots (which cleanup checks).
    void destroyedWhileMeasuring();

    void overTheAirRecordsKeepTheAntennaOrder();
    void overTheAirLegacySensorEndsTheFirstPass();

private:
    // A device per channel of the given kinds; USB-TMC and LAN sensors at
    // their own levels, the legacy sensor at 2 mW.
    QVector<CDeviceVisa*> devices(const QVector<EKind>& cKinds)
    {
        // The position in the returned list is the channel number, so the order of cKinds decides
        // which sensor a channel drives.
        QVector<CDeviceVisa*> cDevices;
        for (EKind eKind : cKinds) {
            // The list handed out holds plain pointers and m_cOwned the ownership. The devices sit
            // on the heap, so the pointers stay valid when m_cOwned grows.
            m_cOwned.emplace_back(new CDeviceVisa);
            CDeviceVisa* pDevice = m_cOwned.back().get();
            switch (eKind) {
            case E_SIM:
                break;
            case E_LEGACY:
                // m_sLegacy keeps the name of the sensor plugged last, which unplug() and the
                // command checks need. A test with two legacy channels would lose track of the
                // first.
                m_sLegacy = m_cBus.plug("ZRM-Z81", "810001", "level=2e-3");
                pDevice->SetSensorType(QStringLiteral("ZRM-Z81"));
                pDevice->SetSensorSerial(QStringLiteral("810001"));
                break;
            case E_USB:
                pDevice->SetSensorType(QStringLiteral("ZRM18S"));
                pDevice->SetSensorSerial(QStringLiteral("100937"));
                break;
            case E_LAN:
            case E_LAN2:
                pDevice->SetSensorType(QStringLiteral("ZRM18SN"));
                pDevice->setHostName(eKind == E_LAN ? QStringLiteral("127.0.0.5") : QStringLiteral("127.0.0.6"));
                break;
            }
            cDevices << pDevice;
        }
        return cDevices;
    }
    QVector<CDeviceVisa*> otaDevices(int iCount)
    {
        QVector<CDeviceVisa*> cDevices;
        for (int i = 0; i < iCount; ++i) {
            m_cOwned.emplace_back(new CDeviceVisa);
            m_cOwned.back()->SetSensorType(QStringLiteral("ZRMM3"));
            // Channel 0 gets 300001, channel 1 gets 300002 and so on. init() defines three such
            // sensors, so iCount may be at most 3.
            m_cOwned.back()->SetSensorSerial(QStringLiteral("30000%1").arg(i + 1));
            cDevices << m_cOwned.back().get();
        }
        return cDevices;
    }
    // The count comes back as text, and "0" means that no session to the sensor is open any more.
    QString sessions(const char* pszResource) { return m_cSim.stateValue(QLatin1String(pszResource), "sessions"); }
    // Starts cWorker on its one channel in use and, once it has measured, holds
    // it between two passes on a standing program clock; false when it did not.
    bool measuringThenHeld(CMeasMulti& cWorker)
    {
        // The order matters: the worker first runs on the normal clock until it has delivered two
        // records, which puts its first passes behind it. The clock is stopped after that, and the
        // wait returns once the worker sleeps on it. A caller sets the clock back with
        // setManual(false) before it stops the worker.
        cWorker.SetupMulti({inUse()}, CFqxSettings(), false);
        cWorker.start();
        // With one channel listed, collect() returns as soon as two records are there, so any
        // other size means that the worker ended or stalled.
        if (collect(cWorker, {0}, 2).size() != 2)
            return false;
        CClock::setManual(true);
        return CClock::waitForSleepers(1, 5000);
    }
    // The held worker makes one pass: the commands to the USB sensor until it is held again.
    QStringList onePass()
    {
        // One millisecond ends the worker's sleep, and the wait for the next sleep shows that the
        // pass is complete, so the commands read afterwards belong to that pass. Requests made
        // before the call are thus served together in it.
        CClock::advanceMs(1);
        // The text turns up in the failure message of the calling test, which tells a pass that
        // never finished from one that sent nothing.
        if (!CClock::waitForSleepers(1, 5000))
            return {QStringLiteral("(no pass)")};
        return commands(s_pszUsb);
    }

    // Takes records until each listed channel has iEach or the worker ends;
    // gives up only when no record came for 20 s, so that a slow machine only
    // takes longer.
    template <typename TWorker>
    QVector<typename TWorker::MultiMeasData> collect(TWorker& cWorker, const QVector<int>& cChannels, int iEach)
    {
        QVector<typename TWorker::MultiMeasData> cRecords;
        QMap<int, int> cCounts;
        QElapsedTimer cTimer;
        cTimer.start();
        // A channel without a record counts as 0 here. A fast channel may deliver more than iEach
        // while a slow one catches up, and those records are kept, so the result can be longer
        // than the number of channels times iEach.
        const auto complete = [&] {
            for (int iChannel : cChannels) {
                if (cCounts.value(iChannel) < iEach)
                    return false;
            }
            return true;
        };
        while (!complete() && cTimer.elapsed() < 20000) {
            typename TWorker::MultiMeasData cData;
            double dTime = 0.0;
            int iCount = 0;
            if (cWorker.getData(cData, dTime, iCount)) {
                cRecords << cData;
                ++cCounts[cData.iChannel];
                // Restarting the timer makes the 20 s a limit on the gap between records and not
                // on the whole collection.
                cTimer.restart();
            } else if (cWorker.isFinished()) {
                // Asked once getData() has found nothing, so records still queued by a worker that
                // has ended are taken first. The caller sees the early end by the number of
                // records it gets.
                break;
            } else {
                QThread::usleep(200);
            }
        }
        return cRecords;
    }
    template <typename TWorker>
    void stopAndJoin(TWorker& cWorker)
    {
        // The queue is cleared after the join, when the worker can add nothing more; cleared
        // earlier, it could fill again and cleanup() would find slots missing. A failing QVERIFY
        // leaves this helper but not the test that called it.
        cWorker.stop();
        QVERIFY(cWorker.wait(10000));
        cWorker.clearBuffer();
    }

    CLegacyBus m_cBus;
    std::string m_sLegacy;
    std::vector<std::unique_ptr<CDeviceVisa>> m_cOwned;
};

void TestMeasMulti::init()
{
    CVisaSensorTest::init();
    CSimSensors::control("clock reset");
    // The last sensor has no ota.levels because its readings aren't looked at: it serves in the
    // test whose run ends before anything is measured.
    control(QStringLiteral("define\n"
                           "[%1]\nmodel = sensor\nidn = VALDMARK,ZRM18SN,1424.0006K02/101011,16.01.00\n"
                           "[%2]\nmodel = sensor\nidn = VALDMARK,ZRMM3,1426.0001K02/300001,16.01.00\n"
                           "ota.levels = 1e-5,2e-5,3e-5\n"
                           "[%3]\nmodel = sensor\nidn = VALDMARK,ZRMM3,1426.0001K02/300002,16.01.00\n"
                           "ota.levels = 4e-5,5e-5,6e-5\n"
                           "[%4]\nmodel = sensor\nidn = VALDMARK,ZRMM3,1426.0001K02/300003,16.01.00\n")
                .arg(QLatin1String(s_pszLan2), QLatin1String(s_pszOta1), QLatin1String(s_pszOta2),
                     QLatin1String(s_pszOta3)));
    for (const char* pszOta : {s_pszOta1, s_pszOta2, s_pszOta3}) {
        set(pszOta, "frequency.min = 23.5e9");
        set(pszOta, "frequency.max = 44e9");
    }
    set(s_pszUsb, "cav.level = 5e-5");
    set(s_pszLan, "cav.level = 3e-4");
    m_sLegacy.clear();
}

void TestMeasMulti::cleanup()
{
    // The devices go before the bus and the simulated library are cleaned up, since they may still
    // refer to them.
    m_cOwned.clear();
    m_cBus.cleanup();
    CMeasMulti::freeSpace.acquire(0);
    // Each queue has 1000 slots, so a test that leaves three records behind shows 997 here and
    // fails itself, and not some later test that shares the queue.
    QCOMPARE(CMeasMulti::freeSpace.available(), 1000);
    QCOMPARE(CMeasOTAMulti::freeSpace.available(), 1000);
    CVisaSensorTest::cleanup();
}

void TestMeasMulti::recordsCarryTheirChannel()
{
    // Channel 2 is left out of use in the middle, so that a worker which counted just the channels
    // in use would number the records of channels 3 and 4 wrongly.
    QVector<CDeviceVisa*> cDevices = devices({E_SIM, E_LEGACY, E_LAN2, E_USB, E_LAN});
    CMeasMulti cWorker(nullptr, cDevices);
    QVector<Config> cConfig = {inUse(), inUse(1.5), Config(), inUse(-2), inUse(3)};
    cWorker.SetupMulti(cConfig, CFqxSettings(), false);
    cWorker.start();
    const auto cRecords = collect(cWorker, {0, 1, 3, 4}, 4);
    stopAndJoin(cWorker);
    QMap<int, QVector<double>> cLevels;
    double dLastTime = -1.0;
    for (const CMeasMulti::MultiMeasData& cData : cRecords) {
        cLevels[cData.iChannel] << cData.dAvg;
        QCOMPARE(cData.dOffset, cConfig[cData.iChannel].dOffset);
        QVERIFY(cData.dMinLevel > 0.0 && cData.dMinLevel < 1e-6);
        // Checked across the channels in the order taken from the queue, so the times may repeat
        // but must not go back.
        QVERIFY(cData.dTime >= dLastTime);
        dLastTime = cData.dTime;
    }
    QCOMPARE(cLevels.keys(), QList<int>({0, 1, 3, 4}));
    // Each sensor applies its channel's offset.
    const QMap<int, double> cExpected = {
        {1, 2e-3 * std::pow(10.0, 0.15)}, {3, 5e-5 * std::pow(10.0, -0.2)}, {4, 3e-4 * std::pow(10.0, 0.3)}};
    // The offsets are in dB. Channel 1 expects 2 mW raised by 1.5 dB, about 2.83e-3; channel 3
    // expects 5e-5 lowered by 2 dB, about 3.15e-5; channel 4 expects 3e-4 raised by 3 dB, about
    // 5.99e-4. The 20 % tolerance is narrow enough that a level without its offset fails on each
    // of them.
    for (auto it = cExpected.cbegin(); it != cExpected.cend(); ++it) {
        double dSum = 0.0;
        for (double dValue : cLevels[it.key()])
            dSum += dValue;
        const double dMean = dSum / cLevels[it.key()].size();
        QVERIFY2(std::fabs(dMean - it.value()) < 0.2 * it.value(),
                 qPrintable(QStringLiteral("channel %1: %2").arg(it.key()).arg(dMean)));
    }
    // The channel not in use was never opened; every other one is closed again.
    QCOMPARE(commands(s_pszLan2), QStringList());
    QCOMPARE(sessions(s_pszUsb), QString("0"));
    QCOMPARE(sessions(s_pszLan), QString("0"));
    QVERIFY(!cDevices[1]->CheckConnected());
}

void TestMeasMulti::startWithoutSetupConnectsNothing()
{
    QVector<CDeviceVisa*> cDevices = devices({E_LEGACY, E_USB});
    CMeasMulti cWorker(nullptr, cDevices);
    QSignalSpy cErrors(&cWorker, &CMeasMulti::meas_error);
    cWorker.start();
    // There is no stop() before the wait, so the run has to end by itself.
    QVERIFY(cWorker.wait(10000));
    QCOMPARE(cErrors.count(), 1);
    QString sError;
    cWorker.getError(sError);
    QCOMPARE(sError, QStringLiteral("Invalid length of measurement config data."));
    // Taking the text also clears it: the second call gives an empty string.
    cWorker.getError(sError);
    QCOMPARE(sError, QString());
    QCOMPARE(commands(s_pszUsb), QStringList());
    QCOMPARE(m_cBus.sensors().commands(m_sLegacy), QStringList());
}

void TestMeasMulti::wrongLengthChangesNothing()
{
    QVector<CDeviceVisa*> cDevices = devices({E_USB});
    CMeasMulti cWorker(nullptr, cDevices);
    // Too long before the start: still no configuration.
    cWorker.SetupMulti({inUse(), inUse()}, CFqxSettings(), false);
    cWorker.start();
    QVERIFY(cWorker.wait(10000));
    QString sError;
    cWorker.getError(sError);
    QCOMPARE(sError, QStringLiteral("Invalid length of measurement config data."));
    // Running: a request of the wrong length sets no flag, so nothing is configured again.
    cWorker.SetupMulti({inUse()}, CFqxSettings(), false);
    cWorker.resetStop();
    cWorker.start();
    QCOMPARE(collect(cWorker, {0}, 2).size(), 2);
    // Drops the commands of the setup, among them the aperture of inUse(), so that the list read
    // below holds just what was sent afterwards.
    commands(s_pszUsb);
    cWorker.SetupMulti({}, CFqxSettings(), false);
    // One list is too short and sent as a settings request, the other too long and sent as an
    // identify request. If taken, the first kind would show up as the aperture command and the
    // second as "ABORT ".
    cWorker.SetupMulti({inUse(), Config()}, CFqxSettings(), true);
    QCOMPARE(collect(cWorker, {0}, 3).size(), 3);
    const QStringList cCommands = commands(s_pszUsb);
    QVERIFY2(!cCommands.contains("SENS:POW:AVG:APER 1e-05") && !cCommands.contains("ABORT "),
             qPrintable(cCommands.join('|')));
    stopAndJoin(cWorker);
}

void TestMeasMulti::connectFailures_data()
{
    // Each row gives the number of meas_error signals, the text getError() then returns and
    // whether any command reached the third sensor. The signal can come without a text, as the
    // firmware row shows.
    QTest::addColumn<QString>("sFault");
    QTest::addColumn<int>("iErrors");
    QTest::addColumn<QString>("sError");
    QTest::addColumn<bool>("bThirdOpened");
    QTest::newRow("refused") << "open" << 2 << "Error during initialization:" << false;
    QTest::newRow("firmware too old") << "firmware" << 1 << QString() << true;
    // Held by another application: the device has warned, the worker reports nothing.
    QTest::newRow("in use") << "held" << 0 << QString() << false;
}

void TestMeasMulti::connectFailures()
{
    QFETCH(QString, sFault);
    QFETCH(int, iErrors);
    QFETCH(QString, sError);
    QFETCH(bool, bThirdOpened);
    // Channels 0 and 1 connect; channel 2 fails.
    QVector<CDeviceVisa*> cDevices = devices({E_USB, E_LAN, E_LAN2});
    if (sFault == "open") {
        set(s_pszLan2, "fail viOpen = VI_ERROR_RSRC_NFOUND");
    } else if (sFault == "held") {
        // The held device takes the place of channel 2 in the list. The LAN device made for it
        // stays in m_cOwned unopened, which is why this row expects no command at s_pszLan2.
        m_cOwned.emplace_back(new CHeldDevice);
        cDevices[2] = m_cOwned.back().get();
    } else {
        set(s_pszLan2, "info = SW Build:02.10.19");
    }
    CMeasMulti cWorker(nullptr, cDevices);
    cWorker.SetupMulti({inUse(), inUse(), inUse()}, CFqxSettings(), false);
    QSignalSpy cErrors(&cWorker, &CMeasMulti::meas_error);
    cWorker.start();
    QVERIFY(cWorker.wait(10000));
    QCOMPARE(cErrors.count(), iErrors);
    QString sText;
    cWorker.getError(sText);
    QCOMPARE(sText, sError);
    QVERIFY(!cDevices[2]->CheckConnected());
    // The two channels that had connected must be closed again although the failure was on another
    // one.
    QCOMPARE(sessions(s_pszUsb), QString("0"));
    QCOMPARE(sessions(s_pszLan), QString("0"));
    QCOMPARE(sessions(s_pszLan2), QString("0"));
    QCOMPARE(!commands(s_pszLan2).isEmpty(), bThirdOpened);
    // Nothing was measured.
    CMeasMulti::MultiMeasData cData;
    double dTime = 0.0;
    int iCount = 0;
    QVERIFY(!cWorker.getData(cData, dTime, iCount));
    QVERIFY(!commands(s_pszUsb).contains("INIT:IMM"));
}

void TestMeasMulti::refusedSetupPrefixesTheUntakenText()
{
    QVector<CDeviceVisa*> cDevices = devices({E_USB, E_LAN});
    CMeasMulti cWorker(nullptr, cDevices);
    cWorker.start();
    QVERIFY(cWorker.wait(10000)); // leaves "Invalid length..." untaken
    Config cBad = inUse();
    // 1e12 Hz is beyond the range of the sensor on channel 0, so its configuration is refused
    // after both sensors have connected.
    cBad.dFreq = 1e12;
    cWorker.SetupMulti({cBad, inUse()}, CFqxSettings(), false);
    // The spies are created after the first run, so they count the signals of the second one
    // alone.
    QSignalSpy cErrors(&cWorker, &CMeasMulti::meas_error);
    QSignalSpy cApplied(&cWorker, &CMeasMulti::settings_applied);
    cWorker.resetStop();
    cWorker.start();
    QVERIFY(cWorker.wait(10000));
    QCOMPARE(cErrors.count(), 1);
    QCOMPARE(cApplied.count(), 0);
    QString sText;
    cWorker.getError(sText);
    // The new text goes in front of the one still waiting, so a single getError() returns both,
    // the latest first.
    QCOMPARE(sText, QStringLiteral("Channel #0 Configuration Error\nInvalid length of measurement config data."));
    QVERIFY(m_cLog.take().contains(QStringLiteral("Frequency out of range (1e+12 Hz).")));
    // Channel 1 was never configured and both are closed.
    QVERIFY(!commands(s_pszLan).contains("SENS:FUNC \"POW:AVG\""));
    QCOMPARE(sessions(s_pszUsb), QString("0"));
    QCOMPARE(sessions(s_pszLan), QString("0"));
}

void TestMeasMulti::identifyRequestReplacesASettingsRequest()
{
    QVector<CDeviceVisa*> cDevices = devices({E_USB});
    CMeasMulti cWorker(nullptr, cDevices);
    // Both requests land while the worker sleeps between two passes.
    QVERIFY(measuringThenHeld(cWorker));
    commands(s_pszUsb);
    Config cMarked = inUse();
    cMarked.dAperture = 2e-5;
    cMarked.bIdentify = true;
    cWorker.SetupMulti({cMarked}, CFqxSettings(), false);
    // The last argument makes this an identify request. It carries the same configuration as the
    // settings request before it, so what is sent shows which of the two was served.
    cWorker.SetupMulti({cMarked}, CFqxSettings(), true);
    const QStringList cCommands = onePass();
    // The identify step begins with "ABORT", which the log may show with a trailing space when the
    // parameters are empty.
    QVERIFY2(cCommands.value(0) == "ABORT" || cCommands.value(0) == "ABORT ", qPrintable(cCommands.join('|')));
    QVERIFY2(cCommands.filter("SYST:LED").size() >= 1, qPrintable(cCommands.join('|')));
    QVERIFY2(!cCommands.contains("SENS:POW:AVG:APER 2e-05"), qPrintable(cCommands.join('|')));
    CClock::setManual(false);
    stopAndJoin(cWorker);
}

// A settings request replaces a pending mark, but not a pending end of the
// marks, nor a pending mark while a sensor shows one: the sensor then gets
// both its plain state and the new settings.
void TestMeasMulti::settingsRequestKeepsAPendingEndOfTheMarks()
{
    QVector<CDeviceVisa*> cDevices = devices({E_USB});
    CMeasMulti cWorker(nullptr, cDevices);
    QVERIFY(measuringThenHeld(cWorker));
    Config cMarked = inUse();
    cMarked.bIdentify = true;
    cWorker.SetupMulti({cMarked}, CFqxSettings(), true);
    // From here on the sensor shows its mark, which is what makes the next request an end of the
    // marks.
    QVERIFY(!onePass().filter(QStringLiteral("SYST:LED:COL #H02")).isEmpty());
    Config cEdited = inUse();
    cEdited.dAperture = 2e-5;
    // The end and then an edit land while the worker sleeps between two passes.
    cWorker.SetupMulti({inUse()}, CFqxSettings(), true);
    cWorker.SetupMulti({cEdited}, CFqxSettings(), false);
    // One pass has to serve both requests: the plain state from the first and the aperture from
    // the second.
    QStringList cCommands = onePass();
    QVERIFY2(!cCommands.filter(QStringLiteral("SYST:LED:COL #H00")).isEmpty(), qPrintable(cCommands.join('|')));
    QVERIFY2(cCommands.contains("SENS:POW:AVG:APER 2e-05"), qPrintable(cCommands.join('|')));
    // A mark and then an edit: the edit alone is served.
    cEdited.dAperture = 3e-5;
    // No sensor shows a mark at this point, so the pending one can be dropped without leaving an
    // LED to reset.
    cWorker.SetupMulti({cMarked}, CFqxSettings(), true);
    cWorker.SetupMulti({cEdited}, CFqxSettings(), false);
    cCommands = onePass();
    QVERIFY2(cCommands.filter(QStringLiteral("SYST:LED")).isEmpty(), qPrintable(cCommands.join('|')));
    QVERIFY2(cCommands.contains("SENS:POW:AVG:APER 3e-05"), qPrintable(cCommands.join('|')));
    // With the sensor marked, the end, a new mark and an edit: the new mark
    // carried the end, so the edit keeps it and the sensor shows its plain state.
    cWorker.SetupMulti({cMarked}, CFqxSettings(), true);
    QVERIFY(!onePass().filter(QStringLiteral("SYST:LED:COL #H02")).isEmpty());
    cEdited.dAperture = 4e-5;
    // Three requests before a single pass: the middle one replaces the first but must not lose its
    // task of ending the mark already shown.
    cWorker.SetupMulti({inUse()}, CFqxSettings(), true);
    cWorker.SetupMulti({cMarked}, CFqxSettings(), true);
    cWorker.SetupMulti({cEdited}, CFqxSettings(), false);
    cCommands = onePass();
    QVERIFY2(!cCommands.filter(QStringLiteral("SYST:LED:COL #H00")).isEmpty(), qPrintable(cCommands.join('|')));
    QVERIFY2(cCommands.filter(QStringLiteral("SYST:LED:COL #H02")).isEmpty(), qPrintable(cCommands.join('|')));
    QVERIFY2(cCommands.contains("SENS:POW:AVG:APER 4e-05"), qPrintable(cCommands.join('|')));
    CClock::setManual(false);
    stopAndJoin(cWorker);
}

// identify_marked comes for an identify pass that marked a sensor, not for
// the run's first pass nor for one that clears the marks.
void TestMeasMulti::identifyReportsOnlyAMark()
{
    QVector<CDeviceVisa*> cDevices = devices({E_USB});
    CMeasMulti cWorker(nullptr, cDevices);
    // Created before the worker starts, so that a signal from the first pass would be counted too.
    QSignalSpy cMarked(&cWorker, &CMeasMulti::identify_marked);
    QVERIFY(measuringThenHeld(cWorker));
    QCOMPARE(cMarked.count(), 0);
    Config cConfig = inUse();
    cConfig.bIdentify = true;
    cWorker.SetupMulti({cConfig}, CFqxSettings(), true);
    const QStringList cMarking = onePass();
    QCOMPARE(cMarked.count(), 1);
    QVERIFY(!cMarking.filter(QStringLiteral("SYST:LED:COL #H02")).isEmpty());
    cConfig.bIdentify = false;
    cWorker.SetupMulti({cConfig}, CFqxSettings(), true);
    const QStringList cClearing = onePass();
    // Still 1, because the second identify pass cleared the mark and so reports nothing.
    QCOMPARE(cMarked.count(), 1);
    QVERIFY(cClearing.filter(QStringLiteral("SYST:LED:COL #H02")).isEmpty());
    CClock::setManual(false);
    stopAndJoin(cWorker);
}

void TestMeasMulti::requestDuringAPassIsServedByTheNext_data()
{
    QTest::addColumn<bool>("bIdentOnly");
    QTest::addColumn<QString>("sServed");
    QTest::newRow("identify") << true << "SYST:LED:COL #H02";
    QTest::newRow("settings") << false << "SENS:POW:AVG:APER 2e-05";
}

// A request that comes while a pass serves the one before is not cleared with
// it: the run's first pass is held in its identify step while it arrives.
void TestMeasMulti::requestDuringAPassIsServedByTheNext()
{
    QFETCH(bool, bIdentOnly);
    QFETCH(QString, sServed);
    // The plain pointer is kept to reach the two semaphores; m_cOwned takes over the object.
    auto* pDevice = new CPausingDevice;
    m_cOwned.emplace_back(pDevice);
    QVector<CDeviceVisa*> cDevices = {pDevice};
    CMeasMulti cWorker(nullptr, cDevices);
    cWorker.SetupMulti({inUse()}, CFqxSettings(), false);
    commands(s_pszUsb);
    cWorker.start();
    // Once this succeeds the worker stands inside its first pass, so the request below is certain
    // to arrive during a pass.
    QVERIFY(pDevice->m_cInPass.tryAcquire(1, 20000));
    Config cAsked = inUse();
    cAsked.dAperture = 2e-5;
    cAsked.bIdentify = bIdentOnly;
    cWorker.SetupMulti({cAsked}, CFqxSettings(), bIdentOnly);
    pDevice->m_cGoOn.release();
    // Each record takes a pass of its own: by the third after the hold, the
    // pass after the held one has served the request.
    QCOMPARE(collect(cWorker, {0}, 3).size(), 3);
    const QStringList cSent = commands(s_pszUsb);
    QVERIFY2(!cSent.filter(sServed).isEmpty(), qPrintable(cSent.join('|')));
    stopAndJoin(cWorker);
}

void TestMeasMulti::failingSensorMidRun_data()
{
    QTest::addColumn<bool>("bLegacy");
    QTest::newRow("legacy sensor unplugged") << true;
    QTest::newRow("VISA sensor vanishing") << false;
}

void TestMeasMulti::failingSensorMidRun()
{
    QFETCH(bool, bLegacy);
    QVector<CDeviceVisa*> cDevices = devices({bLegacy ? E_LEGACY : E_LAN2, E_USB, E_LAN});
    CMeasMulti cWorker(nullptr, cDevices);
    cWorker.SetupMulti({inUse(), inUse(), inUse()}, CFqxSettings(), false);
    QSignalSpy cErrors(&cWorker, &CMeasMulti::meas_error);
    cWorker.start();
    // One record is enough to show that the run was under way before the sensor is taken away.
    QCOMPARE(collect(cWorker, {0, 1, 2}, 2).isEmpty(), false);
    if (bLegacy)
        m_cBus.unplug(m_sLegacy);
    else
        set(s_pszLan2, "present = no");
    // The loss of one sensor ends the whole run without a stop(), and the two healthy sensors are
    // closed with it.
    QVERIFY(cWorker.wait(10000));
    QVERIFY(cErrors.count() >= 1);
    QVERIFY(!cDevices[0]->CheckConnected());
    QCOMPARE(sessions(s_pszUsb), QString("0"));
    QCOMPARE(sessions(s_pszLan), QString("0"));
    // Gives back the slots of records still queued when the run ended, which cleanup() counts.
    cWorker.clearBuffer();
}

void TestMeasMulti::earlierRecordsAreDropped()
{
    QVector<CDeviceVisa*> cDevices = devices({E_USB});
    CMeasMulti cWorker(nullptr, cDevices);
    CMeasMulti::MultiMeasData cOld;
    // The worker has one sensor, on channel 0, so a record with channel 7 can only be the old one.
    cOld.iChannel = 7;
    QVERIFY(cWorker.addData(cOld));
    cWorker.SetupMulti({inUse()}, CFqxSettings(), false);
    // The first sleep of the run comes after it emptied the queue.
    CClock::setManual(true);
    cWorker.start();
    QVERIFY(CClock::waitForSleepers(1, 5000));
    CClock::setManual(false);
    const auto cRecords = collect(cWorker, {0}, 3);
    stopAndJoin(cWorker);
    QCOMPARE(cRecords.size(), 3);
    for (const auto& cData : cRecords)
        QCOMPARE(cData.iChannel, 0);
}

void TestMeasMulti::noChannelInUseSignalsEveryPass()
{
    QVector<CDeviceVisa*> cDevices = devices({E_USB, E_LEGACY});
    CMeasMulti cWorker(nullptr, cDevices);
    cWorker.SetupMulti({Config(), Config()}, CFqxSettings(), false);
    QSignalSpy cAvailable(&cWorker, &CMeasMulti::data_available);
    cWorker.start();
    QTRY_VERIFY(cWorker.isRunning());
    QThread::msleep(50);
    stopAndJoin(cWorker);
    // The signal comes even though no record does, so whoever waits for it still hears from a run
    // without channels.
    QVERIFY(cAvailable.count() >= 3);
    QCOMPARE(commands(s_pszUsb), QStringList());
    QCOMPARE(m_cBus.sensors().commands(m_sLegacy), QStringList());
}

void TestMeasMulti::queueOrderAndCount()
{
    // The queue works without devices and without a running worker, so the test thread is both
    // producer and consumer here.
    QVector<CDeviceVisa*> cDevices;
    CMeasMulti cWorker(nullptr, cDevices);
    CMeasMulti::MultiMeasData cData;
    // These values can't come from the queue, so finding them again shows that a getData() without
    // a record leaves its arguments alone.
    cData.iChannel = -5;
    double dTime = -1.0;
    int iCount = -1;
    QVERIFY(!cWorker.getData(cData, dTime, iCount));
    QCOMPARE(cData.iChannel, -5);
    QCOMPARE(dTime, -1.0);
    QCOMPARE(iCount, -1);
    for (int i = 0; i < 3; ++i) {
        CMeasMulti::MultiMeasData cRecord;
        cRecord.iChannel = i;
        cRecord.dTime = 0.5 * i;
        QVERIFY(cWorker.addData(cRecord));
    }
    QVERIFY(cWorker.getData(cData, dTime, iCount));
    QCOMPARE(cData.iChannel, 0);
    // The count includes the record being taken: 3 for the first of three, then 2 for the second.
    QCOMPARE(iCount, 3);
    QVERIFY(cWorker.getData(cData, dTime, iCount));
    QCOMPARE(cData.iChannel, 1);
    QCOMPARE(dTime, 0.5);
    QCOMPARE(iCount, 2);
    cWorker.clearBuffer();
    QVERIFY(!cWorker.getData(cData, dTime, iCount));
}

void TestMeasMulti::fullQueueBlocksTheProducer()
{
    QVector<CDeviceVisa*> cDevices;
    CMeasOTAMulti cWorker(nullptr, cDevices);
    CMeasOTAMulti::MultiMeasData cRecord;
    // Fills the queue to its last slot. One more from this thread would block the test for good,
    // so the next record comes from a thread of its own.
    for (int i = 0; i < 1000; ++i) {
        cRecord.iChannel = i;
        cWorker.addData(cRecord);
    }
    // The other class's queue is not affected.
    QCOMPARE(CMeasMulti::freeSpace.available(), 1000);
    std::atomic<bool> bAdded{false};
    std::thread cProducer([&] {
        CMeasOTAMulti::MultiMeasData cLast;
        cLast.iChannel = 1000;
        cWorker.addData(cLast);
        bAdded = true;
    });
    QThread::msleep(50);
    QVERIFY(!bAdded);
    double dTime = 0.0;
    int iCount = 0;
    QVERIFY(cWorker.getData(cRecord, dTime, iCount));
    // All 1000 records were still queued when this one was taken, as the producer could add its
    // own only after a slot came free.
    QCOMPARE(iCount, 1000);
    cProducer.join();
    QVERIFY(bAdded);
    QVERIFY(cWorker.getData(cRecord, dTime, iCount));
    QCOMPARE(cRecord.iChannel, 1);
    // After the first take 999 were left and the producer added one, which makes 1000 again.
    // Channel 1 follows channel 0, so the waiting record went to the end.
    QCOMPARE(iCount, 1000);
    cWorker.clearBuffer();
}

void TestMeasMulti::stopWithAFullQueueEndsTheRun()
{
    set(s_pszUsb, "cav.meastime = 0");
    QVector<CDeviceVisa*> cDevices = devices({E_USB});
    CMeasMulti cWorker(nullptr, cDevices);
    cWorker.SetupMulti({inUse()}, CFqxSettings(), false);
    cWorker.start();
    QVERIFY(multiQueueFills());
    // No thread takes records now, so the worker can go on only if stop() wakes it from its wait
    // for a free slot.
    QVERIFY(!cWorker.wait(50)); // blocked on the full queue
    cWorker.stop();
    QVERIFY(cWorker.wait(5000));
    // The blocked record was not added and none of the queued ones was lost.
    QCOMPARE(CMeasMulti::usedSpace.available(), 1000);
    QCOMPARE(sessions(s_pszUsb), QString("0"));
    cWorker.clearBuffer();
}

void TestMeasMulti::destroyedWhileMeasuring()
{
    {
        // The inner block destroys the worker at its end, while the devices live on in m_cOwned.
        // The sessions can then be checked after the destructor has returned.
        QVector<CDeviceVisa*> cDevices = devices({E_USB});
        CMeasMulti cWorker(nullptr, cDevices);
        cWorker.SetupMulti({inUse()}, CFqxSettings(), false);
        cWorker.start();
        QVERIFY(!collect(cWorker, {0}, 1).isEmpty());
    }
    QCOMPARE(sessions(s_pszUsb), QString("0"));
    {
        QVector<CDeviceVisa*> cDevices = otaDevices(1);
        CMeasOTAMulti cWorker(nullptr, cDevices);
        cWorker.SetupMulti({otaInUse()});
        cWorker.start();
        QVERIFY(!collect(cWorker, {0}, 1).isEmpty());
    }
    QCOMPARE(sessions(s_pszOta1), QString("0"));
}

void TestMeasMulti::overTheAirRecordsKeepTheAntennaOrder()
{
    QVector<CDeviceVisa*> cDevices = otaDevices(2);
    CMeasOTAMulti cWorker(nullptr, cDevices);
    cWorker.SetupMulti({otaInUse(), otaInUse()});
    cWorker.start();
    const auto cRecords = collect(cWorker, {0, 1}, 2);
    stopAndJoin(cWorker);
    // Rows are channels and columns antennas, with the values init() gives as ota.levels. For
    // channel 0 the 20 % bands run from 0.8e-5 to 1.2e-5, 1.6e-5 to 2.4e-5 and 2.4e-5 to 3.6e-5,
    // so exchanged antennas fail there.
    const double adLevels[2][3] = {{1e-5, 2e-5, 3e-5}, {4e-5, 5e-5, 6e-5}};
    int aiSeen[2] = {0, 0};
    for (const CMeasOTAMulti::MultiMeasData& cData : cRecords) {
        QVERIFY(cData.iChannel == 0 || cData.iChannel == 1);
        const double* pdLevel = adLevels[cData.iChannel];
        ++aiSeen[cData.iChannel];
        QVERIFY2(std::fabs(cData.dAvg1 - pdLevel[0]) < 0.2 * pdLevel[0], qPrintable(QString::number(cData.dAvg1)));
        QVERIFY2(std::fabs(cData.dAvg2 - pdLevel[1]) < 0.2 * pdLevel[1], qPrintable(QString::number(cData.dAvg2)));
        QVERIFY2(std::fabs(cData.dAvg3 - pdLevel[2]) < 0.2 * pdLevel[2], qPrintable(QString::number(cData.dAvg3)));
    }
    QVERIFY2(aiSeen[0] >= 2 && aiSeen[1] >= 2, qPrintable(m_cLog.take().join('|')));
    QCOMPARE(sessions(s_pszOta1), QString("0"));
    QCOMPARE(sessions(s_pszOta2), QString("0"));
}

void TestMeasMulti::overTheAirLegacySensorEndsTheFirstPass()
{
    QVector<CDeviceVisa*> cDevices = otaDevices(3);
    m_sLegacy = m_cBus.plug("ZRM-Z81", "810001");
    // The device in the middle is turned into a legacy one, which leaves a good channel on either
    // side to show how far the run gets.
    cDevices[1]->SetSensorType(QStringLiteral("ZRM-Z81"));
    cDevices[1]->SetSensorSerial(QStringLiteral("810001"));
    CMeasOTAMulti cWorker(nullptr, cDevices);
    cWorker.SetupMulti({otaInUse(), otaInUse(), otaInUse()});
    QSignalSpy cErrors(&cWorker, &CMeasOTAMulti::meas_error);
    cWorker.start();
    QVERIFY(cWorker.wait(10000));
    // Taken once and kept, since the log serves both as the failure message and for the check
    // further down.
    const QStringList cLog = m_cLog.take();
    QVERIFY2(cErrors.count() == 1, qPrintable(cLog.join('|')));
    QString sText;
    cWorker.getError(sText);
    // Nothing follows the line break because no earlier text was waiting to be appended.
    QCOMPARE(sText, QStringLiteral("Channel #1 Configuration Error\n"));
    QVERIFY(cLog.contains(QStringLiteral("OTA-single mode not supported in legacy mode.")));
    QVERIFY(commands(s_pszOta1).contains("SENS:FREQ 2.8e+10"));
    const QStringList cThird = commands(s_pszOta3);
    // The third sensor was opened and asked for its identity but got no frequency: all channels
    // connect first and are then configured in order, which ends at channel 1.
    QVERIFY(cThird.contains("*IDN?"));
    QVERIFY(!cThird.contains("SENS:FREQ 2.8e+10"));
    QCOMPARE(sessions(s_pszOta1), QString("0"));
    QCOMPARE(sessions(s_pszOta3), QString("0"));
    QVERIFY(!cDevices[1]->CheckConnected());
}

// Runs the tests with a QCoreApplication, so no display is needed. The generated file has to be
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestMeasMulti)
#include "tst_measmulti.moc"
