// The script thread and its message queue against an instrument and a sensor
// of the simulated VISA library: how a run ends (normally, by an error, by a
// stop) and what the queue keeps.
#include "CScriptExtension.h"
#include "CScriptRun.h"
#include "CVisaSensorTest.h"

#include <QElapsedTimer>

namespace {

// init() defines the simulated instrument under this address, defineBoth() opens it from the
// script and openSessions() asks for its state, so all three have to use the same text.
const QString s_sInstrument = QStringLiteral("TCPIP0::127.0.0.9::inst0::INSTR");

} // namespace

// The tests run scripts in the thread of a CScriptRun and compare the queued lines and the logged
// errors mostly as whole lists, so an extra message fails as surely as a missing one.
class TestMeasScripting : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void init();

    void unclosedBraceIsOnlyLogged();
    void uncaughtErrorIsLoggedWithItsLine();
    void stopEndsEveryScript_data();
    void stopEndsEveryScript();
    void secondRunDropsWhatTheFirstLeft();

    void emptyQueueLeavesTheRecord();
    void freshRecordDefaults();
    void messagesCarryCountLineAndTime();
    void fullQueueMakesThePushWait();
    void destroyedThreadGivesBackItsQueue();
    void lmaHasNoObjectMembers();

private:
    // Open sessions of the sensor and the instrument.
    int openSessions()
    {
        // toInt() turns a state value that is missing or no number into 0, which counts as no
        // session.
        return m_cSim.stateValue(QLatin1String(s_pszUsb), QStringLiteral("sessions")).toInt()
            + m_cSim.stateValue(s_sInstrument, QStringLiteral("sessions")).toInt();
    }
    // Waits until the script has opened both devices.
    bool waitForDevices()
    {
        // Polls every 5 ms and gives up after 10 s, so a script that does not open its devices
        // fails the caller's check instead of hanging the test.
        QElapsedTimer cTimer;
        cTimer.start();
        while (openSessions() < 2) {
            if (cTimer.elapsed() > 10000)
                return false;
            QThread::msleep(5);
        }
        return true;
    }
    static QString defineBoth()
    {
        return QStringLiteral("lma.defineDevice(0, 'selected');\nlma.defineDevice(1, '%1');\n").arg(s_sInstrument);
    }
};

void TestMeasScripting::init()
{
    CVisaSensorTest::init();
    control(QStringLiteral("define\n[%1]\nidn = ACME,BOX100,17,1.0\n").arg(s_sInstrument));
}

void TestMeasScripting::unclosedBraceIsOnlyLogged()
{
    CScriptRun cRun;
    cRun.thread().setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString());
    // The text does not parse, so not even the two complete defineDevice lines run: there is no
    // output and, below, no command at either device.
    QCOMPARE(cRun.output(defineBoth() + QStringLiteral("if (true) {\n lma.print('x');\n")), QStringList());
    QCOMPARE(m_cLog.takeErrors(), QStringList { "Cannot evaluate script file." });
    QCOMPARE(commands(s_pszUsb), QStringList());
    QCOMPARE(m_cSim.transcript(s_sInstrument).size(), 0);
}

void TestMeasScripting::uncaughtErrorIsLoggedWithItsLine()
{
    CScriptRun cRun;
    cRun.thread().setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString());
    const QString sScript = defineBoth() + QStringLiteral("var a = 1;\n\n\n\nthrow new Error('broken ' + a);\nlma.print('not reached');\n");
    QCOMPARE(cRun.output(sScript), QStringList({ "Sensor ZRM18S,100937 opened as device 0.",
                                                 "VISA device '" + s_sInstrument + "' opened with ID=1." }));
    QCOMPARE(m_cLog.takeErrors(), QStringList { "Script error in line 7: Error: broken 1" });
    // The script closes nothing itself; the end of the run has to give back both sessions after an
    // error too.
    QCOMPARE(openSessions(), 0);
    // The engine starts the next script without the old exception.
    QCOMPARE(cRun.output(QStringLiteral("lma.print('next');")), QStringList { "next" });
    QCOMPARE(m_cLog.takeErrors(), QStringList());
}

void TestMeasScripting::stopEndsEveryScript_data()
{
    QTest::addColumn<QString>("sLoop");
    QTest::newRow("endless loop") << "while (true) {}";
    QTest::newRow("long sleeps") << "while (true) lma.sleep(100000);";
    // This loop soon fills the queue, so the stop has to reach a thread that waits inside a push.
    QTest::newRow("full queue") << "while (true) lma.print('more');";
    QTest::newRow("sync that never completes") << "lma.sync(1, 1e9);";
    // With the echo off the answers do not fill the queue, and the loop stays in device calls.
    QTest::newRow("device calls") << "lma.setEchoState(false); while (true) lma.scpi(1, '*IDN?');";
}

void TestMeasScripting::stopEndsEveryScript()
{
    QFETCH(QString, sLoop);
    set(s_sInstrument.toLatin1().constData(), QStringLiteral("answer STAT:OPER:COND? = 1"));
    CScriptRun cRun;
    cRun.thread().setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString());
    cRun.start(defineBoth() + sLoop);
    QVERIFY(waitForDevices());
    // The sessions are open before the loop starts; the pause lets the script get from the
    // definitions into the loop of this row.
    QThread::msleep(50);
    QVERIFY(cRun.thread().isRunning());
    cRun.thread().stop();
    QVERIFY(cRun.thread().wait(5000));
    QCOMPARE(openSessions(), 0);
    QCOMPARE(m_cLog.takeErrors(), QStringList());
    // Only the first two lines are compared, because the full queue row leaves its own lines
    // behind them.
    QCOMPARE(cRun.lines().mid(0, 2), QStringList({ "Sensor ZRM18S,100937 opened as device 0.",
                                                   "VISA device '" + s_sInstrument + "' opened with ID=1." }));
}

void TestMeasScripting::secondRunDropsWhatTheFirstLeft()
{
    CScriptRun cRun;
    QVERIFY(cRun.run(QStringLiteral("lma.print('first'); lma.print('first again');")));
    QCOMPARE(cRun.output(QStringLiteral("lma.print('second');")), QStringList { "second" });
}

void TestMeasScripting::emptyQueueLeavesTheRecord()
{
    CScriptRun cRun;
    CTermData cData;
    // The preset values differ from those of a fresh record, so a getData() that returns false but
    // clears or fills something is noticed.
    cData.sMsg = QStringLiteral("kept");
    cData.iLine = 12;
    int iCount = 99;
    QVERIFY(!cRun.thread().getData(cData, iCount));
    QCOMPARE(cData.sMsg, QStringLiteral("kept"));
    QCOMPARE(cData.iLine, 12);
    QCOMPARE(iCount, 99);
}

void TestMeasScripting::freshRecordDefaults()
{
    const CTermData cData;
    QVERIFY(cData.sMsg.isEmpty() && cData.sData.isEmpty() && cData.sUnit.isEmpty() && cData.sChannel.isEmpty());
    QCOMPARE(cData.dValue, 0.0);
    QCOMPARE(cData.iType, int(TERM_TEXT));
    QVERIFY(!cData.bError && !cData.bStatus);
    QCOMPARE(cData.iLine, -1);
    QCOMPARE(cData.iChannel, 0);
    QCOMPARE(cData.dTime, 0.0);
}

void TestMeasScripting::messagesCarryCountLineAndTime()
{
    CScriptRun cRun;
    QVERIFY(cRun.run(QStringLiteral("lma.print('a');\n\nlma.print('b');\nlma.sendScalarToSink(2, 0);")));
    CTermData cData;
    int iCount = 0;
    QList<int> cCounts, cLines;
    double dTime = -1.0;
    while (cRun.thread().getData(cData, iCount)) {
        cCounts << iCount;
        cLines << cData.iLine;
        QVERIFY(cData.dTime >= dTime);
        dTime = cData.dTime;
    }
    // The count includes the message just taken: three are waiting at the first call, one at the
    // last.
    QCOMPARE(cCounts, QList<int>({ 3, 2, 1 }));
    QCOMPARE(cLines, QList<int>({ 1, 3, 4 }));
    // Called from outside a script, the line is unknown.
    CScriptExtension cExtension(nullptr, nullptr, nullptr);
    cExtension.print(QStringLiteral("direct"));
    QVERIFY(cExtension.getData(cData, iCount));
    QCOMPARE(cData.iLine, -1);
}

void TestMeasScripting::fullQueueMakesThePushWait()
{
    CScriptRun cRun;
    // The loop pushes 0 to 2048, one message more than the queue holds, so the thread stops at the
    // last print and does not reach lma.info until a reader makes room.
    cRun.start(QStringLiteral("for (var i = 0; i < 2049; ++i) lma.print(i); lma.info('all printed');"));
    // 2048 messages take a fraction of this; the last push waits.
    QVERIFY(!cRun.thread().wait(1000));
    QVERIFY(!m_cLog.take().contains(QStringLiteral("all printed")));
    CTermData cData;
    int iCount = 0;
    QVERIFY(cRun.thread().getData(cData, iCount));
    QCOMPARE(iCount, 2048);
    QCOMPARE(cData.sMsg, QStringLiteral("0"));
    QVERIFY(cRun.thread().wait(5000));
    QVERIFY(m_cLog.take().contains(QStringLiteral("all printed")));
    const QStringList cRest = cRun.lines();
    // One message was taken above, 2047 stayed, and the delayed one joined them.
    QCOMPARE(cRest.size(), 2048);
    QCOMPARE(cRest.last(), QStringLiteral("2048"));
}

void TestMeasScripting::destroyedThreadGivesBackItsQueue()
{
    {
        CScriptRun cRun;
        QVERIFY(cRun.run(QStringLiteral("for (var i = 0; i < 10; ++i) lma.print(i);")));
    }
    CScriptRun cRun;
    // This run fills the queue to its limit without a reader. If the ten unread messages of the
    // destroyed thread still counted, it would wait at a push and miss the 5 s.
    QVERIFY(cRun.run(QStringLiteral("for (var i = 0; i < 2048; ++i) lma.print(i);"), 5000));
    QCOMPARE(cRun.lines().size(), 2048);
}

void TestMeasScripting::lmaHasNoObjectMembers()
{
    CScriptRun cRun;
    // For a missing member typeof gives "undefined" without raising an error; the last print shows
    // that lma itself can be reached.
    QCOMPARE(cRun.output(QStringLiteral("lma.print(typeof lma.deleteLater); lma.print(typeof lma.objectName);"
                                        "lma.print(typeof lma.destroyed); lma.print(typeof lma.scpi);")),
             QStringList({ "undefined", "undefined", "undefined", "function" }));
    QCOMPARE(m_cLog.takeErrors(), QStringList());
}

QTEST_GUILESS_MAIN(TestMeasScripting)
#include "tst_measscripting.moc"
