// The firmware update and calibration data operations: the simulated sensor's
// update on the program clock, and legacy sensors on the simulated bus, whose boot
// loader takes the download.
#include "CClock.h"
#include "CLegacyBus.h"
#include "CLegacyFirmware.h"
#include "CLogCapture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The starting values are ones that a finished or refused update does not report, so a poll that
// leaves a field unwritten shows up in the checks.
struct UpdateState
{
    bool bResult = false;
    bool bRunning = true;
    int iProgress = -1;
    QString sInfo;
};

// Asks once, without waiting. A poll is not a pure query: the one that reports the end of a
// simulated update also ends it, and the next returns false.
UpdateState poll(CDeviceZrmZ& cDevice)
{
    UpdateState cState;
    cState.bResult = cDevice.GetFirmwareUpdState(&cState.bRunning, &cState.iProgress, cState.sInfo);
    return cState;
}

// Polls until the update stops running.
UpdateState finish(CDeviceZrmZ& cDevice)
{
    QElapsedTimer cTimer;
    cTimer.start();
    UpdateState cState = poll(cDevice);
    // The limit is 20 s of real time, whatever the program clock does. When it runs out, the state
    // returned still says running, and the callers' checks fail on that.
    while (cState.bRunning && cTimer.elapsed() < 20000) {
        QTest::qWait(5);
        cState = poll(cDevice);
    }
    return cState;
}

} // namespace

class TestDeviceZrmZFirmware : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void simulatedUpdateTakesTenSeconds();
    void simulatedUpdateRefusesASecondStart();
    void pollAndCleanupWithoutAnUpdate();
    void legacyUpdateRunsToTheEnd();
    void abortEndsAsFailed();
    void failedStartLeavesNoUpdateBehind();
    void simulatedSensorForAnyDeviceTakesTheLibrary();

    void calibrationDataWithoutASensor();
    void calibrationDataRoundTrip();
    void refusedCalibrationDataKeepsTheSession();

private:
    // Returns the path of the file it wrote. The name is fixed, so each call replaces the contents
    // written before.
    QString writeFirmware(const QByteArray& cData);

    CLegacyBus m_cBus;
    CLogCapture m_cLog;
    // The directory is removed together with this object, after the last test.
    QTemporaryDir m_cFiles;
};

void TestDeviceZrmZFirmware::initTestCase()
{
    // The library's updater runs twenty times faster.
    CSimSensors::control("clock scale 0.05");
    // A failed check in initTestCase() makes Qt Test skip the test functions, none of which could
    // write a firmware file without the directory.
    QVERIFY(m_cFiles.isValid());
}

void TestDeviceZrmZFirmware::init()
{
    // The waits of the operations (1 s, 5 s) pass a hundred times faster.
    CClock::setScale(0.01);
    m_cLog.take();
}

void TestDeviceZrmZFirmware::cleanup()
{
    // Undoes a manual clock as well as the scale; init() sets the scale again before the next
    // test.
    CClock::reset();
    m_cBus.cleanup();
}

QString TestDeviceZrmZFirmware::writeFirmware(const QByteArray& cData)
{
    const QString sPath = m_cFiles.filePath(QStringLiteral("firmware.zrm"));
    QFile cFile(sPath);
    // The function returns a value and cannot use QVERIFY, so a file that was not written
    // completely ends the program. The file is closed when the function returns, before the caller
    // passes the path on.
    if (!cFile.open(QIODevice::WriteOnly) || cFile.write(cData) != cData.size())
        qFatal("cannot write %s", qPrintable(sPath));
    return sPath;
}

void TestDeviceZrmZFirmware::simulatedUpdateTakesTenSeconds()
{
    // The test moves the clock itself, so the progress is exact: 5000 of 10000 ms give 50 percent.
    CClock::setManual(true);
    CTestDevice cDevice;
    // The file does not exist. The simulated update does not need it as long as the second
    // argument is false.
    QVERIFY(cDevice.StartFirmwareUpdate(QStringLiteral("unused.zrm"), false));
    CClock::advanceMs(5000);
    UpdateState cState = poll(cDevice);
    QVERIFY(cState.bResult);
    QVERIFY(cState.bRunning);
    QCOMPARE(cState.iProgress, 50);
    QCOMPARE(cState.sInfo, QStringLiteral("Simulation..."));
    // Abort and cleanup leave a simulated update running.
    QVERIFY(cDevice.AbortFirmwareUpdate());
    QVERIFY(cDevice.CleanupFirmwareUpdate());
    // 5000 + 5001 = 10001 ms, just past the end of the ten seconds.
    CClock::advanceMs(5001);
    cState = poll(cDevice);
    QVERIFY(cState.bResult);
    QVERIFY(!cState.bRunning);
    QCOMPARE(cState.iProgress, 100);
    QCOMPARE(cState.sInfo, QStringLiteral("Done."));
    // The poll before reported the end and with it finished the update. This one finds none, and a
    // new start is accepted below.
    QVERIFY(!poll(cDevice).bResult);
    QCOMPARE(cDevice.m_sCurrentMethod, QStringLiteral("CDeviceZrmZ::GetFirmwareUpdState()"));
    QVERIFY(cDevice.StartFirmwareUpdate(QStringLiteral("unused.zrm"), false));
}

void TestDeviceZrmZFirmware::simulatedUpdateRefusesASecondStart()
{
    CTestDevice cDevice;
    QVERIFY(cDevice.StartFirmwareUpdate(QStringLiteral("unused.zrm"), false));
    m_cLog.take();
    // Nobody has polled the first update to its end, so it still occupies the object.
    QVERIFY(!cDevice.StartFirmwareUpdate(QStringLiteral("unused.zrm"), false));
    QCOMPARE(m_cLog.take(), QStringList({QStringLiteral("Firmware update already in progress.")}));
    QCOMPARE(cDevice.m_sCurrentMethod, QStringLiteral("CDeviceZrmZ::StartFirmwareUpdate()"));
}

void TestDeviceZrmZFirmware::pollAndCleanupWithoutAnUpdate()
{
    CTestDevice cDevice;
    // A simulated device would accept the abort and the cleanup, so a type is chosen to reach the
    // refusals.
    QVERIFY(cDevice.SetSensorType(QStringLiteral("ZRM-Z11")));
    UpdateState cState;
    cState.sInfo = QStringLiteral("old");
    // Called directly, because poll() starts with an empty text and could not show that the old
    // one is cleared.
    cState.bResult = cDevice.GetFirmwareUpdState(&cState.bRunning, &cState.iProgress, cState.sInfo);
    QVERIFY(!cState.bResult);
    QVERIFY(!cState.bRunning);
    QCOMPARE(cState.iProgress, 0);
    QVERIFY(cState.sInfo.isEmpty());
    QVERIFY(!cDevice.AbortFirmwareUpdate());
    QVERIFY(!cDevice.CleanupFirmwareUpdate());
    QCOMPARE(m_cLog.take(), QStringList({QStringLiteral("Firmware update not started."),
                                         QStringLiteral("Firmware update not started."),
                                         QStringLiteral("Firmware update not started.")}));
    QCOMPARE(cDevice.m_sCurrentMethod, QStringLiteral("CDeviceZrmZ::CleanupFirmwareUpdate()"));
}

void TestDeviceZrmZFirmware::legacyUpdateRunsToTheEnd()
{
    m_cBus.plug("ZRM-Z11", "110001", "bootloader=ok");
    CTestDevice cDevice;
    QVERIFY(cDevice.SetSensorType(QStringLiteral("ZRM-Z11")));
    cDevice.SetSensorSerial(QStringLiteral("110001"));
    // The update starts from the type and serial number alone; the device has not been connected.
    QVERIFY(cDevice.StartFirmwareUpdate(writeFirmware(LegacyFirmware::file(4000)), false));
    m_cLog.take();
    QVERIFY(!cDevice.StartFirmwareUpdate(writeFirmware(LegacyFirmware::file(10)), false));
    QCOMPARE(m_cLog.take(), QStringList({QStringLiteral("Firmware update already in progress.")}));
    const UpdateState cState = finish(cDevice);
    QVERIFY(cState.bResult);
    QVERIFY(!cState.bRunning);
    QCOMPARE(cState.iProgress, 100);
    QCOMPARE(cState.sInfo, QString::fromLatin1(LegacyFirmware::s_pszUnplugText));
    QCOMPARE(cDevice.m_sCurrentCall, QStringLiteral("ZrmUpdateGetInfoText()"));
    // The update stays with the object after it has ended, until it is cleaned up. The second
    // cleanup finds nothing and fails.
    QVERIFY(cDevice.CleanupFirmwareUpdate());
    QVERIFY(!cDevice.CleanupFirmwareUpdate());
    // The sensor that came back answers the driver as before.
    bool bInUse = false;
    QVERIFY(cDevice.device_connect(bInUse));
    QVERIFY(cDevice.device_disconnect());
}

void TestDeviceZrmZFirmware::abortEndsAsFailed()
{
    // Nobody answers for this serial number: the updater searches until it is cancelled.
    CTestDevice cDevice;
    QVERIFY(cDevice.SetSensorType(QStringLiteral("ZRM-Z11")));
    cDevice.SetSensorSerial(QStringLiteral("nobody"));
    QVERIFY(cDevice.StartFirmwareUpdate(writeFirmware(LegacyFirmware::file(100)), false));
    QVERIFY(cDevice.AbortFirmwareUpdate());
    QCOMPARE(cDevice.m_sCurrentCall, QStringLiteral("ZrmUpdateCancel()"));
    // One poll is enough: once the abort has returned, the update is no longer running.
    const UpdateState cState = poll(cDevice);
    QVERIFY(!cState.bResult);
    QVERIFY(!cState.bRunning);
    // A cancelled update also ends at 100 percent, so the progress does not tell success from
    // failure. Only the return value and the text do.
    QCOMPARE(cState.iProgress, 100);
    QCOMPARE(cState.sInfo, QStringLiteral("Cancelled"));
    QVERIFY(cDevice.CleanupFirmwareUpdate());
}

// A start that the library refuses tells why and keeps nothing: the next start,
// for another sensor and file, writes that file into that sensor.
void TestDeviceZrmZFirmware::failedStartLeavesNoUpdateBehind()
{
    const std::string sFirst = m_cBus.plug("ZRM-Z11", "110021", "bootloader=ok");
    const std::string sSecond = m_cBus.plug("ZRM-Z11", "110022", "bootloader=ok");
    CClock::setScale(0.01);
    QTemporaryDir cTemp;
    const QByteArray cOldTemp = qgetenv("TEMP");
    // The directory named here is never created, so the library cannot write its image there and
    // has to refuse the start.
    qputenv("TEMP", QFile::encodeName(cTemp.filePath(QStringLiteral("missing"))));
    CTestDevice cFirst;
    QVERIFY(cFirst.SetSensorType(QStringLiteral("ZRM-Z11")));
    cFirst.SetSensorSerial(QStringLiteral("110021"));
    // The result is kept and checked only after TEMP points to an existing directory again, so a
    // failed check does not leave the bad path behind.
    const bool bStarted = cFirst.StartFirmwareUpdate(writeFirmware(LegacyFirmware::file(3000)), false);
    qputenv("TEMP", QFile::encodeName(cTemp.path()));
    QVERIFY(!bStarted);
    m_cLog.take();
    // Writes the stored failure to the log: the method, the library function and its text. Lines
    // logged during the start were dropped just before.
    cFirst.GetErrMsg();
    QCOMPARE(m_cLog.take(),
             QStringList({QStringLiteral(" Method: CDeviceZrmZ::StartFirmwareUpdate()"),
                          QStringLiteral(" Function: ZrmUpdateOpen()"),
                          QStringLiteral(" Info: Cannot write the firmware image below %1 (No such file or directory)")
                              .arg(cTemp.filePath(QStringLiteral("missing")))}));
    // The refused start left nothing to clean up.
    QVERIFY(!cFirst.CleanupFirmwareUpdate());

    const QString sOther = m_cFiles.filePath(QStringLiteral("other.zrm"));
    const QByteArray cOther = LegacyFirmware::file(1500);
    QFile cFile(sOther);
    QVERIFY(cFile.open(QIODevice::WriteOnly) && cFile.write(cOther) == cOther.size());
    // Closing writes out buffered data, so the update finds the whole file.
    cFile.close();
    CTestDevice cSecond;
    QVERIFY(cSecond.SetSensorType(QStringLiteral("ZRM-Z11")));
    cSecond.SetSensorSerial(QStringLiteral("110022"));
    QVERIFY(cSecond.StartFirmwareUpdate(sOther, false));
    const UpdateState cState = finish(cSecond);
    QVERIFY(cState.bResult);
    QCOMPARE(cState.sInfo, QString::fromLatin1(LegacyFirmware::s_pszUnplugText));
    QVERIFY(cSecond.CleanupFirmwareUpdate());
    qputenv("TEMP", cOldTemp);
    // What each boot loader took: the second file, and nothing.
    QCOMPARE(QString::fromStdString(CSimSensors::control("flashed " + sSecond)).section(QLatin1Char(' '), 0, 0),
             QStringLiteral("1500"));
    // The first sensor took no data at all, neither its own file of 3000 nor the second one.
    QCOMPARE(CSimSensors::control("flashed " + sFirst), std::string());
    // The library wrote its image below this directory and must have removed it again.
    QVERIFY(QDir(cTemp.path()).isEmpty());
}

void TestDeviceZrmZFirmware::simulatedSensorForAnyDeviceTakesTheLibrary()
{
    CTestDevice cDevice;
    QVERIFY(cDevice.IsSimulation());
    // With true as the second argument even a simulated device goes through the library. The abort
    // shows the difference: it ends this update as "Cancelled", while a simulated one would keep
    // running.
    QVERIFY(cDevice.StartFirmwareUpdate(writeFirmware(LegacyFirmware::file(100)), true));
    QVERIFY(poll(cDevice).bRunning);
    QVERIFY(cDevice.AbortFirmwareUpdate());
    QCOMPARE(poll(cDevice).sInfo, QStringLiteral("Cancelled"));
    QVERIFY(cDevice.CleanupFirmwareUpdate());
    QCOMPARE(cDevice.m_sCurrentMethod, QStringLiteral("CDeviceZrmZ::CleanupFirmwareUpdate()"));
}

void TestDeviceZrmZFirmware::calibrationDataWithoutASensor()
{
    CTestDevice cSimulated;
    // Both values are planted: the simulated read succeeds with a length of 0 and leaves the
    // pointer as it was.
    const char* pData = "untouched";
    int nLength = 9;
    QVERIFY(cSimulated.readCalData(&pData, nLength));
    QCOMPARE(nLength, 0);
    QCOMPARE(pData, "untouched");
    QVERIFY(cSimulated.writeCalData(nullptr, 0));

    CTestDevice cLegacy;
    QVERIFY(cLegacy.SetSensorType(QStringLiteral("ZRM-Z11")));
    nLength = 9;
    // A legacy device without a session fails, but the length is still set to 0, so a caller never
    // works with an old one.
    QVERIFY(!cLegacy.readCalData(nullptr, nLength));
    QCOMPARE(nLength, 0);
    QVERIFY(!cLegacy.writeCalData(nullptr, 1));
    QCOMPARE(cLegacy.m_sCurrentMethod, QStringLiteral("CDeviceZrmZ::writeCalData()"));
}

void TestDeviceZrmZFirmware::calibrationDataRoundTrip()
{
    CTestDevice cDevice;
    const std::string sName = m_cBus.plugAndConnect(cDevice, "ZRM-Z11", "110002");
    const char* pData = nullptr;
    int nLength = 0;
    QVERIFY(cDevice.readCalData(&pData, nLength));
    QCOMPARE(nLength, 100);
    QCOMPARE(cDevice.m_sCurrentCall, QStringLiteral("vkzrmz_calib_readData()"));
    // The block belongs to the driver: the caller changes a copy.
    QByteArray cSet(pData, nLength);
    // One changed byte makes the set differ from the one in the sensor, so reading it back proves
    // that the write took effect.
    cSet[0] = char(cSet[0] + 1);
    m_cLog.take();
    QVERIFY(cDevice.writeCalData(cSet.constData(), cSet.size()));
    QCOMPARE(m_cLog.take(), QStringList({QStringLiteral("calling vkzrmz_calib_writeData()...")}));
    // The restarted sensor is no longer connected, and its session was closed once.
    QCOMPARE(cDevice.m_iSession, 0);
    QVERIFY(!cDevice.CheckConnected());

    bool bInUse = false;
    QVERIFY(cDevice.device_connect(bInUse));
    // The pointer from the first read is not used again; the new session supplies its own block.
    QVERIFY(cDevice.readCalData(&pData, nLength));
    QCOMPARE(QByteArray(pData, nLength), cSet);
}

void TestDeviceZrmZFirmware::refusedCalibrationDataKeepsTheSession()
{
    CTestDevice cDevice;
    m_cBus.plugAndConnect(cDevice, "ZRM-Z11", "110003");
    const int iSession = cDevice.m_iSession;
    m_cLog.take();
    // The simulated sensor refuses an empty set.
    QVERIFY(!cDevice.writeCalData("", 0));
    QCOMPARE(m_cLog.take(), QStringList({QStringLiteral("calling vkzrmz_calib_writeData()..."),
                                         QStringLiteral("Calibration data block was not written properly."),
                                         QStringLiteral("Please restore from backup data immediately.")}));
    // Only a successful write gives up the session. After a refusal the device stays connected, so
    // the caller can go on using it.
    QCOMPARE(cDevice.m_iSession, iSession);
    QVERIFY(cDevice.CheckConnected());
}

QTEST_GUILESS_MAIN(TestDeviceZrmZFirmware)
#include "tst_devicezrmzfirmware.moc"
