// The binding when the VISA library lacks viStatusDesc. A process of its own:
// the binding is process-wide.
#include "TraceCapture.h"
#include "VisaDevice.h"

#include <QtTest>

// Binds to a library that loads but lacks one function, and checks that the first object alone
// gets the text for it. Opening, searching and scanning with the second object then fail with the
// traces of a loaded library, not with those of a missing one.
class TestVisaBindingNoFunction : public QObject
{
    Q_OBJECT

private slots:
    void missingFunctionIsReportedToFirstObject();
};

void TestVisaBindingNoFunction::missingFunctionIsReportedToFirstObject()
{
    TraceCapture cTrace;
    VisaDevice cFirst;
    VisaDevice cSecond;
    QCOMPARE(cFirst.getLastErrText(), QString("Cannot resolve viStatusDesc() in VISA Library."));
    QCOMPARE(cSecond.getLastErrText(), QString());
    QCOMPARE(cTrace.errors(), QStringList());

    // The library is loaded but holds no resource-manager session.
    QVERIFY(!cSecond.open("USB0::0x1D7E::0x0138::100937::INSTR", false));
    QCOMPARE(cTrace.errors(),
             (QStringList{ "viOpen(): Cannot open instrument connection.", "Cannot resolve functions in VISA Library.",
                           "Check resource string or VISA installation." }));
    cTrace.clear();
    QVERIFY(!cSecond.canOpen("USB0::0x1D7E::0x0138::100937::INSTR"));
    // Two searches: the string as given, then with interface number 0 put before INSTR. The status
    // is -1 printed as 32 bits.
    QCOMPARE(cTrace.all(), (QStringList{ "viFindRsrc(USB0::0x1D7E::0x0138::100937::INSTR) - RetCnt=0, Status=0xFFFFFFFF",
                                         "viFindRsrc(USB0::0x1D7E::0x0138::100937::0::INSTR) - RetCnt=0, Status=0xFFFFFFFF" }));
    cTrace.clear();
    QList<VisaDevice*> cFound;
    QVERIFY(!cSecond.scanLocalInstr(cFound, VisaDevice::RC_USBTMC));
    // With nothing found the scan returns false and leaves this line.
    QVERIFY(cTrace.all().contains("No USB-TMC devices found."));
}

QTEST_GUILESS_MAIN(TestVisaBindingNoFunction)
#include "tst_visabinding_nofunction.moc"
