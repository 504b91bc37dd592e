// Legacy sensors on the simulated bus: the information text and its items, the
// limits derived from it or from the database, the trigger and statistics
// limits, and the firmware checks.
#include "CLegacyBus.h"
#include "CLogCapture.h"

#include <QtTest>

#include <atomic>

// Checks what a legacy sensor object derives from the text its sensor reports: level and frequency
// limits, single items, the firmware check and the flags for early firmware. Most tests plug a
// simulated sensor with a chosen info setting into the shared bus, connect a device object to it
// and compare the results, often row by row from a _data method. The log capture is shared too, so
// tests that compare log lines empty it after connecting. Known firmware is kept by type and
// serial number outside the device objects, so the tests on it use serial numbers of their own.
class TestDeviceZrmZInfo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void limitsFromTheInformationText_data();
    void limitsFromTheInformationText();
    void limitsIncludeTheLevelOffset();
    void informationItems_data();
    void informationItems();
    void informationOfAnUnconnectedDevice();
    void triggerAndStatisticsLimits();

    void firmwareCheck_data();
    void firmwareCheck();
    void defaultBuildPassesTheCheck_data();
    void defaultBuildPassesTheCheck();
    void firmwareFlagsOfTheZ81_data();
    void firmwareFlagsOfTheZ81();
    void firmwareFlagsClearedForOtherTypes();
    void firmwareKnownFromTheConnection();
    void firmwareKnownToDevicesOnTwoThreads();

private:
    CLegacyBus m_cBus;
    CLogCapture m_cLog;
};

void TestDeviceZrmZInfo::init()
{
    // Drops what was logged before the test, so that a comparison with an exact list of lines sees
    // this test's messages alone.
    m_cLog.take();
}

void TestDeviceZrmZInfo::cleanup()
{
    m_cBus.cleanup();
}

// The text gives powers in watts and the limits are in dBm, 10 * log10(P / 1 mW): 1e-10 W is -70
// dBm and 0.1 W is 20 dBm. Frequencies are in Hz on both sides.
void TestDeviceZrmZInfo::limitsFromTheInformationText_data()
{
    QTest::addColumn<QString>("sInfo");
    QTest::addColumn<double>("dMinLevel");
    QTest::addColumn<double>("dMaxLevel");
    QTest::addColumn<double>("dMinFreq");
    QTest::addColumn<double>("dMaxFreq");
    QTest::newRow("all four") << "MinPower:1e-10\\nMaxPower:0.1\\nMinFreq:1e6\\nMaxFreq:18e9" << -70.0 << 20.0
                              << 1e6 << 18e9;
    // Zero watts has no logarithm, so the lower limit becomes -90 dBm instead of minus infinity.
    // The frequency items are missing here, which leaves 10 MHz to 8 GHz.
    QTest::newRow("zero power") << "MinPower:0\\nMaxPower:1" << -90.0 << 30.0 << 10e6 << 8000e6;
    // A word in place of the number ends at the same -90 dBm as zero power, while blanks around a
    // valid number do no harm: 0.01 W gives 10 dBm.
    QTest::newRow("no number") << "MinPower:low\\nMaxPower: 0.01 " << -90.0 << 10.0 << 10e6 << 8000e6;
    // The first line alone would give 0 dBm; the second, 1e-6 W, replaces it with -30 dBm.
    // MaxPower and MinFreq are absent and fall back one by one, independently of the items that
    // are present.
    QTest::newRow("later lines win, keys in other case") << "minpower:1e-3\\nMINPOWER:1e-6\\nMaxFreq:2e9"
                                                         << -30.0 << 23.0 << 10e6 << 2e9;
    // Database values are dBm already and stay as they are.
    QTest::newRow("only one power item") << "MaxPower:0.001" << -67.0 << 0.0 << 10e6 << 8000e6;
    QTest::newRow("no items") << "Type:ZRM-Z11" << -67.0 << 23.0 << 10e6 << 8000e6;
}

void TestDeviceZrmZInfo::limitsFromTheInformationText()
{
    QFETCH(QString, sInfo);
    QFETCH(double, dMinLevel);
    QFETCH(double, dMaxLevel);
    QFETCH(double, dMinFreq);
    QFETCH(double, dMaxFreq);
    CDeviceZrmZ cDevice;
    m_cBus.plugAndConnect(cDevice, "ZRM-Z11", "111001", "info=\"" + sInfo.toStdString() + "\"");
    QCOMPARE(cDevice.getCacheMinLevel(), dMinLevel);
    QCOMPARE(cDevice.getCacheMaxLevel(), dMaxLevel);
    QCOMPARE(cDevice.getCacheMinFreq(), dMinFreq);
    QCOMPARE(cDevice.getCacheMaxFreq(), dMaxFreq);

    // A null destination leaves both results alone.
    double dMin = 1.5;
    // The start value 1.5 is no limit of any row, so a write to the one valid destination would
    // show.
    cDevice.getPowerRange(&dMin, nullptr);
    QCOMPARE(dMin, 1.5);
}

void TestDeviceZrmZInfo::limitsIncludeTheLevelOffset()
{
    CDeviceZrmZ cDevice;
    m_cBus.plugAndConnect(cDevice, "ZRM-Z11", "111002", "info=MinPower:1e-10\\nMaxPower:0.1");
    QVERIFY(cDevice.device_send_command(QStringLiteral("SENS:CORR:OFFS"), QStringLiteral("3")));
    // The offset was changed after connecting, so the cached limits have to be worked out again
    // before they are compared.
    cDevice.updateLimits();
    // With the offset of 3 dB, -70 becomes -67 and 20 becomes 23. A ZRM-Z11 without power items
    // has the same two limits, so it is the -70 from getPowerRange further down that shows the
    // text was used.
    QCOMPARE(cDevice.getCacheMinLevel(), -67.0);
    QCOMPARE(cDevice.getCacheMaxLevel(), 23.0);
    // The range itself has no offset.
    double dMin = 0.0;
    double dMax = 0.0;
    cDevice.getPowerRange(&dMin, &dMax);
    QCOMPARE(dMin, -70.0);

    // Disconnected: the database values, without the offset.
    QVERIFY(cDevice.device_disconnect());
    cDevice.updateLimits();
    QCOMPARE(cDevice.getCacheMinLevel(), -70.0);
}

// A key matches a line whose key begins with it, in any letter case, and the first such line wins.
// "SW Build" therefore finds "sw build:1.25" and not the later "SW Build Date:2023", which begins
// with the same words.
void TestDeviceZrmZInfo::informationItems_data()
{
    QTest::addColumn<QString>("sKey");
    QTest::addColumn<bool>("bFound");
    QTest::addColumn<QString>("sValue");
    QTest::newRow("exact key") << "SW Build" << true << "1.25";
    QTest::newRow("other letter case") << "sw build" << true << "1.25";
    QTest::newRow("beginning of the key") << "SW" << true << "1.25";
    // The line is split at its first colon; the colons of the time belong to the value.
    QTest::newRow("value with colons") << "Cal. Abs." << true << "2024-01-02 10:11:12";
    // Runs of blanks shrink to one and leading blanks go, so "  ZRM-Z11   rev B" is read as
    // "ZRM-Z11 rev B".
    QTest::newRow("blanks simplified") << "Type" << true << "ZRM-Z11 rev B";
    QTest::newRow("missing") << "Colour" << false << "N/A";
}

void TestDeviceZrmZInfo::informationItems()
{
    QFETCH(QString, sKey);
    QFETCH(bool, bFound);
    QFETCH(QString, sValue);
    CDeviceZrmZ cDevice;
    // The text has an empty line in the middle, which the search must pass over to reach the items
    // behind it.
    m_cBus.plugAndConnect(cDevice, "ZRM-Z11", "111003",
                          "info=\"Type:  ZRM-Z11   rev B\\n\\nsw build:1.25\\nSW Build Date:2023\\n"
                          "Cal. Abs.:2024-01-02 10:11:12\"");
    m_cLog.take();
    // The old content shows that a failed search overwrites the result too, with "N/A".
    QString sRead = QStringLiteral("old");
    QCOMPARE(cDevice.device_read_info(sKey, sRead), bFound);
    QCOMPARE(sRead, sValue);
    if (!bFound)
        QCOMPARE(m_cLog.take(), QStringList({QStringLiteral("CDeviceZrmZ::device_read_info(): Parameter 'Colour' "
                                                            "not found.")}));
    QString sInfo;
    QVERIFY(cDevice.device_read_info(sInfo));
    // The whole text comes back as the sensor sent it, with the double blank that the single item
    // loses.
    QVERIFY(sInfo.startsWith(QStringLiteral("Type:  ZRM-Z11")));
}

// Without a connection the two forms of device_read_info differ: the one for an item sets its
// result to "N/A" and logs a line, the one for the whole text leaves its result as it was.
void TestDeviceZrmZInfo::informationOfAnUnconnectedDevice()
{
    CDeviceZrmZ cDevice;
    QVERIFY(cDevice.SetSensorType(QStringLiteral("ZRM-Z11")));
    m_cLog.take();
    QString sValue = QStringLiteral("old");
    QVERIFY(!cDevice.device_read_info(QStringLiteral("Type"), sValue));
    QCOMPARE(sValue, QStringLiteral("N/A"));
    QCOMPARE(m_cLog.take(), QStringList({QStringLiteral("Extended sensor ID string is empty.")}));
    QString sInfo = QStringLiteral("old");
    QVERIFY(!cDevice.device_read_info(sInfo));
    QCOMPARE(sInfo, QStringLiteral("old"));
    double dValue = 1.0;
    double dMin = 1.0;
    double dMax = 1.0;
    QVERIFY(!cDevice.getTriggerLimit(&dValue, &dMin, &dMax));
    // The three values started at 1.0, and the failing call sets them to zero; one sum covers them
    // together.
    QCOMPARE(dValue + dMin + dMax, 0.0);
    QVERIFY(!cDevice.getStatRefLimit(&dValue, &dMin, &dMax));
    QVERIFY(!cDevice.getTriggerLimit(&dValue, nullptr, &dMax));
}

void TestDeviceZrmZInfo::triggerAndStatisticsLimits()
{
    CDeviceZrmZ cDevice;
    m_cBus.plugAndConnect(cDevice, "ZRM-Z11", "111004");
    double dValue = 0.0;
    double dMin = 0.0;
    double dMax = 0.0;
    // The sensor's trigger level range, 1e-7 W to 0.2 W, at 1e-6 W.
    // The sensor holds the levels in single precision.
    QVERIFY(cDevice.getTriggerLimit(&dValue, &dMin, &dMax));
    // In dBm, 1e-6 W is -30, 1e-7 W is -40 and 0.2 W is 10 * log10(200), about 23.0103. The last
    // tolerance is wider because that expected value is itself rounded to four decimals.
    QVERIFY(qAbs(dValue + 30.0) < 1e-6);
    QVERIFY(qAbs(dMin + 40.0) < 1e-6);
    QVERIFY(qAbs(dMax - 23.0103) < 1e-3);
    QVERIFY(cDevice.getStatRefLimit(&dValue, &dMin, &dMax));
    QCOMPARE(dValue, -30.0);
    QCOMPARE(dMin, -80.0);
    QCOMPARE(dMax, 20.0);
}

// The smallest accepted build depends on the type: 1.20 for the ZRM-Z81 and 4.08 for the ZRM-Z11.
// The rows lie just below, at and above these limits, or give a build that cannot be compared at
// all.
void TestDeviceZrmZInfo::firmwareCheck_data()
{
    QTest::addColumn<QString>("sType");
    QTest::addColumn<QString>("sInfo");
    QTest::addColumn<bool>("bPassed");
    QTest::addColumn<QString>("sFailure");
    QTest::newRow("older") << "ZRM-Z81" << "SW Build:01.10" << false
                           << "Firmware version is 01.10 but expecting 01.20 or greater.";
    // Reading the number stops at the blank, so the date in parentheses does not disturb the
    // comparison of 1.30 with 1.20.
    QTest::newRow("newer, further text") << "ZRM-Z81" << "SW Build:01.30 (2023-05-01)" << true << "";
    QTest::newRow("equal") << "ZRM-Z81" << "SW Build: 1.20" << true << "";
    QTest::newRow("no number") << "ZRM-Z81" << "SW Build:beta-1" << false
                               << "Firmware of device could not be evaluated.";
    QTest::newRow("no build item") << "ZRM-Z81" << "Type:ZRM-Z81" << false
                                   << "Cannot read device information 'SW Build'.";
    // The message pads the major number to two digits, so a reported 4.07 appears as 04.07.
    QTest::newRow("two-digit major") << "ZRM-Z11" << "SW Build:4.07" << false
                                     << "Firmware version is 04.07 but expecting 04.08 or greater.";
}

void TestDeviceZrmZInfo::firmwareCheck()
{
    QFETCH(QString, sType);
    QFETCH(QString, sInfo);
    QFETCH(bool, bPassed);
    QFETCH(QString, sFailure);
    CTestDevice cDevice;
    m_cBus.plugAndConnect(cDevice, sType.toStdString(), "111005", "info=\"" + sInfo.toStdString() + "\"");
    // Connecting may log as well; those lines must not be taken for output of the check.
    m_cLog.take();
    QCOMPARE(cDevice.device_firmwarecheck(), bPassed);
    // The check itself logs nothing; GetErrMsg writes its texts.
    QStringList cLines = m_cLog.take();
    QVERIFY2(cLines.filter(QStringLiteral("Firmware")).isEmpty(), qPrintable(cLines.join(QLatin1Char('|'))));
    cDevice.GetErrMsg();
    cLines = m_cLog.take();
    if (bPassed) {
        QVERIFY(cLines.filter(QStringLiteral(" Info: ")).isEmpty());
        QVERIFY(cLines.filter(QStringLiteral("Firmware check")).isEmpty());
    } else {
        // The three lines come in this order. QStringList::value returns an empty string past the
        // end, so a log that is too short fails the comparison instead of stopping the program.
        QCOMPARE(cLines.value(0), QStringLiteral(" Method: Firmware check"));
        QCOMPARE(cLines.value(1), QStringLiteral(" Function: N/A"));
        QCOMPARE(cLines.value(2), QStringLiteral(" Info: ") + sFailure);
    }
}

void TestDeviceZrmZInfo::defaultBuildPassesTheCheck_data()
{
    QTest::addColumn<QString>("sType");
    for (const char* pszType : {"ZRM-Z11", "ZRM-Z21", "ZRM-Z51", "ZRM-Z81", "ZRM-Z85"})
        QTest::newRow(pszType) << pszType;
}

// A sensor plugged without an information text of its own reports a build
// that its type's firmware check accepts.
void TestDeviceZrmZInfo::defaultBuildPassesTheCheck()
{
    QFETCH(QString, sType);
    CTestDevice cDevice;
    m_cBus.plugAndConnect(cDevice, sType.toStdString(), "111006");
    QVERIFY(cDevice.device_firmwarecheck());
}

// The two flags end at different builds: the delay flag is set at 1.20 and clear from 1.21 on,
// while the pulse time flag is still set at 1.32 and clear at 1.40.
void TestDeviceZrmZInfo::firmwareFlagsOfTheZ81_data()
{
    QTest::addColumn<QString>("sBuild");
    QTest::addColumn<bool>("bDelayBug");
    QTest::addColumn<bool>("bEarly");
    QTest::newRow("1.20") << "1.20" << true << true;
    QTest::newRow("1.21") << "1.21" << false << true;
    QTest::newRow("1.30") << "1.30" << false << true;
    QTest::newRow("1.32") << "1.32" << false << true;
    QTest::newRow("1.40") << "1.40" << false << false;
}

void TestDeviceZrmZInfo::firmwareFlagsOfTheZ81()
{
    QFETCH(QString, sBuild);
    QFETCH(bool, bDelayBug);
    QFETCH(bool, bEarly);
    CTestDevice cDevice;
    m_cBus.plugAndConnect(cDevice, "ZRM-Z81", "111006", "info=\"SW Build:" + sBuild.toStdString() + "\"");
    // No call stands between connecting and this comparison, so the flags must be set by the
    // connection itself.
    QCOMPARE(cDevice.m_bZ81DelayBug, bDelayBug);
    QCOMPARE(cDevice.m_bZ81PulseTimeBug, bEarly);
}

void TestDeviceZrmZInfo::firmwareFlagsClearedForOtherTypes()
{
    CTestDevice cDevice;
    m_cBus.plugAndConnect(cDevice, "ZRM-Z81", "111007", "info=\"SW Build:1.00\"");
    QVERIFY(cDevice.m_bZ81DelayBug && cDevice.m_bZ81PulseTimeBug);
    QVERIFY(cDevice.device_disconnect());
    // The same object now connects to another type with the same build, 1.00. Flags left over from
    // the ZRM-Z81 would show here, since nothing but the type has changed.
    m_cBus.plugAndConnect(cDevice, "ZRM-Z85", "111008", "info=\"SW Build:1.00\"");
    QVERIFY(!cDevice.m_bZ81DelayBug);
    QVERIFY(!cDevice.m_bZ81PulseTimeBug);
    QVERIFY(cDevice.check_z81DelayBug());
}

// The firmware a connection read, by type and serial number: two sensors of
// one type, a re-flashed sensor, and a connection that read no firmware,
// after which the firmware of an earlier one is no longer known.
void TestDeviceZrmZInfo::firmwareKnownFromTheConnection()
{
    // One connection and what must be known after it for serial numbers 113001 (A) and 113002 (B).
    // Both are checked after each step, so a step that disturbs the other sensor's entry fails.
    struct CStep
    {
        const char* pszSerial;
        const char* pszInfo;
        const char* pszKnownA;
        const char* pszKnownB;
    };
    const CStep acSteps[] = {
        {"113001", "info=\"Type:ZRM-Z11\\nSW Build:1.25\"", "1.25", ""},
        {"113002", "info=\"SW Build:2.00\"", "1.25", "2.00"},
        {"113001", "info=\"SW Build:1.30\"", "1.30", "2.00"},
        {"113001", "info=\"Type:ZRM-Z11\"", "", "2.00"},
        {"113002", "info=\"SW Build:\"", "", ""},
    };
    for (const CStep& cStep : acSteps) {
        // A new object for each step: what is known must outlast the device that read it. The
        // sensor is unplugged as well, because later steps plug the same serial number again with
        // another text.
        CDeviceZrmZ cDevice;
        const std::string sName = m_cBus.plugAndConnect(cDevice, "ZRM-Z11", cStep.pszSerial, cStep.pszInfo);
        QVERIFY(cDevice.device_disconnect());
        m_cBus.unplug(sName);
        const QString sWhere = QStringLiteral("%1 %2").arg(cStep.pszSerial, cStep.pszInfo);
        QVERIFY2(CDeviceZrmZ::knownFirmware("ZRM-Z11", "113001") == cStep.pszKnownA, qPrintable(sWhere));
        QVERIFY2(CDeviceZrmZ::knownFirmware("ZRM-Z11", "113002") == cStep.pszKnownB, qPrintable(sWhere));
    }
    QCOMPARE(CDeviceZrmZ::knownFirmware("ZRM-Z21", "113002"), QString());
}

// Two device objects read their sensors at once while a third thread asks.
void TestDeviceZrmZInfo::firmwareKnownToDevicesOnTwoThreads()
{
    CDeviceZrmZ acDevices[2];
    const char* const apszSerials[2] = {"114001", "114002"};
    for (int i = 0; i < 2; ++i)
        m_cBus.plugAndConnect(acDevices[i], "ZRM-Z11", apszSerials[i],
                              "info=\"SW Build:" + std::to_string(i + 3) + ".00\"");
    // Written by this thread and read by the reader thread, hence atomic; with a plain bool the
    // loop would be a data race.
    std::atomic<bool> bDone{false};
    QThread* pReader = QThread::create([&]() {
        while (!bDone)
            CDeviceZrmZ::knownFirmware("ZRM-Z11", "114001");
    });
    pReader->start();
    QThread* apThreads[2];
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs. Each thread works on its own device, so what they share lies behind the device
        // objects.
        apThreads[i] = QThread::create([&acDevices, i]() {
            for (int k = 0; k < 50; ++k)
                acDevices[i].updateLimits();
        });
        apThreads[i]->start();
    }
    for (QThread* pThread : apThreads) {
        QVERIFY(pThread->wait());
        delete pThread;
    }
    // Set after both workers have ended, so that the reader keeps asking during their whole run.
    // Without it the reader's loop would not end and the wait below would block.
    bDone = true;
    QVERIFY(pReader->wait());
    delete pReader;
    // The builds were made from i + 3, so each serial number must still have its own after 50
    // updates on either side.
    QCOMPARE(CDeviceZrmZ::knownFirmware("ZRM-Z11", "114001"), QString("3.00"));
    QCOMPARE(CDeviceZrmZ::knownFirmware("ZRM-Z11", "114002"), QString("4.00"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDeviceZrmZInfo)
#include "tst_devicezrmzinfo.moc"
