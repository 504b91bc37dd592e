// A start of a source of the data logger that fails, made to fail by a fault
// of the simulated bus: what the message log says, the window stopped, and
// the log that ends with its source or, started after it, writes the time
// without values as old data.
#include "LoggedSource.h"

class TestDataLogFailedStart : public CLoggedSourceTest
{
    Q_OBJECT

private slots:
    void failedStart_data();
    void failedStart();
};

void TestDataLogFailedStart::failedStart_data()
{
    QTest::addColumn<QString>("sFault");   // keys of channel 4's sensor
    QTest::addColumn<QString>("sCleared"); // the keys that take it back
    QTest::addColumn<QString>("sNamed");   // what the message log says
    const QString sInfo = QStringLiteral("info=\"Type:ZRM-Z85\\nSerial:100004\\nSW Build:%1\\nMinPower:1e-10\\n"
                                         "MaxPower:0.1\\nMinFreq:1e6\\nMaxFreq:18e9\\n\"");
    QTest::newRow("silent sensor") << "silent=1" << "silent=0" << "Error during initialization:";
    QTest::newRow("held by another program") << "in-use=1" << "in-use=0" << "This sensor is currently in use.";
    QTest::newRow("build too old") << sInfo.arg(QLatin1String("1.10")) << sInfo.arg(QLatin1String("1.20"))
                                   << "Firmware version is 01.10 but expecting 01.20 or greater.";
    QTest::newRow("start refused") << "fail-next=INIT:IMM,0x88" << QString() << "Error during power measurement.";
}

// A start of the multi-channel window that fails on channel 4's sensor: the
// message log names the failure and the window stands stopped. A log started
// before ends with it; one started after it runs on and, once the source
// measures again, writes the seconds without a value as old data.
void TestDataLogFailedStart::failedStart()
{
    QFETCH(QString, sFault);
    QFETCH(QString, sCleared);
    QFETCH(QString, sNamed);
    const std::vector<std::string> asNames = plugLegacy();
    MultiDlg cMulti;
    setUpMulti(cMulti);
    CLoggedSource cLogged(cMulti, QStringLiteral("Multi"), s_lstMultiFeeds, s_lstMultiItems);
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    CSimSensors::control("set " + asNames[3] + " " + sFault.toStdString());
    QVERIFY(cLogged.start());
    pass(500);
    m_cLog.take();
    cMulti.start();
    QVERIFY(QTest::qWaitFor([&] { return !cStopped.isEmpty(); }, 60000));
    QVERIFY(!cMulti.isRunning());
    const QStringList lstLog = m_cLog.take();
    QVERIFY2(lstLog.join('\n').contains(sNamed), qPrintable(lstLog.join('\n')));
    QVERIFY(!cLogged.logger().logRunning());

    QVERIFY(cLogged.start());
    pass(1500);
    QVERIFY(cLogged.logger().logRunning());
    if (!sCleared.isEmpty())
        CSimSensors::control("set " + asNames[3] + " " + sCleared.toStdString());
    QVERIFY(started(cMulti, cLogged));
    pass(2500);
    QVERIFY(stopped(cMulti, cLogged));
    for (int i = 0; i < cLogged.runs().size(); ++i) {
        const QString sProblem = cLogged.check(i);
        QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
    }
    QVERIFY(readLog(cLogged.runs().at(0).sFile).lstValues.isEmpty());
    const CLogTable cTable = readLog(cLogged.runs().at(1).sFile);
    QVERIFY(!cTable.lstStatus.isEmpty());
    QCOMPARE(cTable.lstStatus.first(), QStringLiteral("Old Data 1 2 3 4"));
}

QTEST_MAIN(TestDataLogFailedStart)
#include "tst_datalogfailedstart.moc"
