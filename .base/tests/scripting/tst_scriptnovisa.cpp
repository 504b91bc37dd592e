// An instrument defined by a script in a process whose VISA library cannot be
// loaded: the binding is process-wide, hence a process of its own.
#include "CLogCapture.h"
#include "CScriptRun.h"

#include <QtTest>

class TestScriptNoVisa : public QObject
{
    Q_OBJECT

private slots:
    void instrumentNeedsTheLibrary();
};

void TestScriptNoVisa::instrumentNeedsTheLibrary()
{
    CScriptRun cRun;
    QCOMPARE(cRun.output(QStringLiteral("lma.print(lma.defineDevice(1, 'TCPIP0::127.0.0.9::inst0::INSTR'));"
                                        "lma.print(lma.scpi(1, '*IDN?'));")),
             QStringList({ "error: The VISA libraries are not available.", "false",
                           "error: Invalid device ID. Expected positive value or zero.", "" }));
}

QTEST_GUILESS_MAIN(TestScriptNoVisa)
#include "tst_scriptnovisa.moc"
