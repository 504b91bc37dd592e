// The utility, panel and feed functions of "lma", called from scripts.
#include "CLogCapture.h"
#include "CScriptRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The tests run short scripts through a CScriptRun of their own and compare what comes back:
// output() gives the lines as texts, while run() followed by take() gives the full messages with
// type, channel and script line.
class TestScriptUtility : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void conversions_data();
    void conversions();
    void clocks();
    void logFunctionsWriteTheMessageLog();
    void files();
    void panelsAndFeeds();
    void sinkChannels_data();
    void sinkChannels();

private:
    CLogCapture m_cLog;
};

// Empties the captured log before each test and data row, so that messages from earlier runs
// cannot appear in a comparison.
void TestScriptUtility::init()
{
    m_cLog.take();
}

// The results are 10 * log10 of the power, relative to 1 mW or 1 W: 1 W is 1000 mW and thus 30
// dBm. Zero and negative powers have no logarithm and give the fixed value -99.99 instead of an
// infinity or NaN.
void TestScriptUtility::conversions_data()
{
    QTest::addColumn<QString>("sCall");
    QTest::addColumn<double>("dResult");
    QTest::newRow("1 mW in dBm") << "toDbm(0.001)" << 0.0;
    QTest::newRow("1 W in dBm") << "toDbm(1)" << 30.0;
    QTest::newRow("0 W in dBm") << "toDbm(0)" << -99.99;
    QTest::newRow("negative in dBm") << "toDbm(-1)" << -99.99;
    QTest::newRow("1 W in dBW") << "toDbW(1)" << 0.0;
    QTest::newRow("10 W in dBW") << "toDbW(10)" << 10.0;
    QTest::newRow("0 W in dBW") << "toDbW(0)" << -99.99;
    QTest::newRow("negative in dBW") << "toDbW(-1e-3)" << -99.99;
}

void TestScriptUtility::conversions()
{
    QFETCH(QString, sCall);
    QFETCH(double, dResult);
    CScriptRun cRun;
    const QStringList cOutput = cRun.output(QStringLiteral("lma.print(lma.%1);").arg(sCall));
    QCOMPARE(cOutput.size(), 1);
    // The tolerance is absolute because several expected results are 0, where a relative one would
    // divide by zero.
    QVERIFY2(qAbs(cOutput.first().toDouble() - dResult) < 1e-12, qPrintable(cOutput.first()));
}

// userTime() returns the seconds since its previous call, so the first call only starts the clock.
// Sleeps are in milliseconds: 2 and 30 must last at least 0.0019 and 0.029 s, while 0 and 1 must
// stay below 0.0015 s. u1 takes up the time since t30, which leaves only the gap between two calls
// for u2. The total of lma.time() must cover at least the two longer sleeps.
void TestScriptUtility::clocks()
{
    CScriptRun cRun;
    const QStringList cOutput = cRun.output(QStringLiteral(
        "lma.userTime();\n"
        "lma.sleep(0); var t0 = lma.userTime();\n"
        "lma.sleep(1); var t1 = lma.userTime();\n"
        "lma.sleep(2); var t2 = lma.userTime();\n"
        "lma.sleep(30); var t30 = lma.userTime();\n"
        "var u1 = lma.userTime(); var u2 = lma.userTime();\n"
        "lma.print(t0 < 0.0015); lma.print(t1 < 0.0015); lma.print(t2 >= 0.0019); lma.print(t30 >= 0.029);\n"
        "lma.print(u2 < 0.001);\n"
        "lma.print(lma.time() >= t2 + t30);\n"
        "var r = lma.timerResolution(); lma.print(r > 0 && r <= 1e-3);\n"));
    QCOMPARE(cOutput, QStringList({ "true", "true", "true", "true", "true", "true", "true" }));
}

void TestScriptUtility::logFunctionsWriteTheMessageLog()
{
    CScriptRun cRun;
    // The empty list shows that these functions leave the script output alone and write to the
    // message log only.
    QCOMPARE(cRun.output(QStringLiteral("lma.error('e1'); lma.info('i1');")), QStringList());
    QCOMPARE(m_cLog.takeErrors(), QStringList { "e1" });
    QCOMPARE(cRun.output(QStringLiteral("lma.info('i1'); lma.debug('d1');")), QStringList());
    // "i1" is expected once although both scripts log it: the one from the first run must already
    // have left the log with takeErrors().
    QCOMPARE(m_cLog.take(), QStringList({ "i1", "d1" }));
}

void TestScriptUtility::files()
{
    QTemporaryDir cDir;
    QVERIFY(cDir.isValid());
    const QString sFile = cDir.filePath(QStringLiteral("values.csv"));
    // The folder is never created, so opening this file fails for writing as well as for
    // appending.
    const QString sMissing = cDir.filePath(QStringLiteral("no-such-folder/values.csv"));
    CScriptRun cRun;
    // The first append has to create the file, and the write after it has to replace the content.
    // A failed open gives an error line before the printed "false", whereas removing a missing
    // file gives "false" alone. Six prints therefore make eight lines.
    const QStringList cOutput = cRun.output(QStringLiteral(
        "var f = '%1', m = '%2';\n"
        "lma.print(lma.appendToFile(f, 'a'));\n"
        "lma.print(lma.writeToFile(f, '1,2'));\n"
        "lma.print(lma.appendToFile(f, '3,4'));\n"
        "lma.print(lma.writeToFile(m, '1'));\n"
        "lma.print(lma.appendToFile(m, '1'));\n"
        "lma.print(lma.removeFile(m));\n").arg(sFile, sMissing));
    QCOMPARE(cOutput, QStringList({ "true", "true", "true", "error: Cannot open output file.", "false",
                                    "error: Cannot open output file.", "false", "false" }));
    QFile cFile(sFile);
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    // The earlier "a" is gone and each call has ended its text with a newline. The file is read
    // without text translation, so the line ends are compared byte by byte.
    QCOMPARE(cFile.readAll(), QByteArray("1,2\n3,4\n"));
    // Closed before the script removes it, since Windows refuses to delete a file that is still
    // open this way.
    cFile.close();
    // arg() replaces both places of the same marker, so the file is removed twice: the second
    // attempt finds nothing and returns false.
    QCOMPARE(cRun.output(QStringLiteral("lma.print(lma.removeFile('%1')); lma.print(lma.removeFile('%1'));").arg(sFile)),
             QStringList({ "true", "false" }));
    QVERIFY(!QFile::exists(sFile));
}

void TestScriptUtility::panelsAndFeeds()
{
    CScriptRun cRun;
    QVERIFY(cRun.run(QStringLiteral(
        "lma.print(lma.sendScalarToNumericField(3.2, 'power') + lma.sendScalarToNumericField(-1, 'p2', 'dBm'));\n"
        "lma.sendStringToTextField('hello', 'note');\n"
        "lma.sendArrayToTrace('1,2,3', 'trace');\n"
        "lma.sendArrayToBars('4,5', 'bars');\n"
        "lma.sendArrayToTimeSeries('6', 'series');\n"
        "lma.sendArrayToTable('7,8', 'table');\n")));
    QList<CTermData> cMessages = cRun.take();
    // Two numeric values, the printed sum and five panel messages. Both numeric calls are
    // arguments of the print and therefore come before its text.
    QCOMPARE(cMessages.size(), 8);
    QCOMPARE(cMessages.at(0).iType, int(TERM_NUMERIC));
    QCOMPARE(cMessages.at(0).dValue, 3.2);
    QCOMPARE(cMessages.at(0).sChannel, QStringLiteral("power"));
    QCOMPARE(cMessages.at(0).sUnit, QString());
    QCOMPARE(cMessages.at(1).sUnit, QStringLiteral("dBm"));
    QCOMPARE(cMessages.at(1).dValue, -1.0);
    QCOMPARE(cMessages.at(2).sMsg, QStringLiteral("2")); // both true
    const QList<QPair<int, QString>> cPanels = { { TERM_TEXTFIELD, "hello" }, { TERM_TRACE, "1,2,3" },
                                                 { TERM_BARS, "4,5" }, { TERM_TIMESERIES, "6" }, { TERM_TABLE, "7,8" } };
    const QStringList cChannels = { "note", "trace", "bars", "series", "table" };
    for (int i = 0; i < cPanels.size(); ++i) {
        const CTermData& cData = cMessages.at(3 + i);
        QCOMPARE(cData.iType, cPanels.at(i).first);
        QCOMPARE(cData.sData, cPanels.at(i).second);
        QCOMPARE(cData.sChannel, cChannels.at(i));
        QVERIFY(cData.sMsg.isEmpty() && !cData.bError);
        QCOMPARE(cData.iLine, 2 + i);
    }
}

// Tests both sides of each limit: channels 1 to 8 are valid, 0 and 9 are not.
void TestScriptUtility::sinkChannels_data()
{
    QTest::addColumn<int>("iChannel");
    QTest::addColumn<bool>("bSent");
    QTest::newRow("channel 0") << 0 << false;
    QTest::newRow("channel 1") << 1 << true;
    QTest::newRow("channel 8") << 8 << true;
    QTest::newRow("channel 9") << 9 << false;
}

void TestScriptUtility::sinkChannels()
{
    QFETCH(int, iChannel);
    QFETCH(bool, bSent);
    CScriptRun cRun;
    QVERIFY(cRun.run(QStringLiteral("lma.print(lma.sendScalarToSink(1.5, %1));").arg(iChannel)));
    const QList<CTermData> cMessages = cRun.take();
    // Two messages in either case: the sink value or the error, and then the printed result of the
    // call.
    QCOMPARE(cMessages.size(), 2);
    const CTermData& cData = cMessages.first();
    if (bSent) {
        QCOMPARE(cData.iType, int(TERM_SINK));
        QCOMPARE(cData.iChannel, iChannel);
        QCOMPARE(cData.dValue, 1.5);
        QVERIFY(cData.sMsg.isEmpty());
    } else {
        // A rejected channel sends no sink message at all; an error text takes its place and the
        // call returns false.
        QCOMPARE(cData.iType, int(TERM_TEXT));
        QVERIFY(cData.bError);
        QCOMPARE(cData.sMsg, QStringLiteral("Invalid channel number used with SEND command."));
    }
    QCOMPARE(cMessages.last().sMsg, bSent ? QStringLiteral("true") : QStringLiteral("false"));
}

QTEST_GUILESS_MAIN(TestScriptUtility)
#include "tst_scriptutility.moc"
