// The binding when the VISA library named by LUMETRA_VISA_LIBRARY does not
// exist, and how the setting takes part in finding the library. A process of
// its own: the binding is process-wide.
#include "TraceCapture.h"
#include "SimVisaLibrary.h"
#include "VisaDevice.h"

#include <QSettings>
#include <QtTest>

// Drives VisaDevice in a process where the library cannot be loaded, and checks which object
// learns of the failure, what later calls return and trace, and when the binding is tried afresh.
// The slots share the environment and one trace capture. Their objects live on the stack, so the
// binding is given up at the end of a block or slot and the next object starts over.
class TestVisaBindingMissing : public QObject
{
    Q_OBJECT

private slots:
    void failureTextGoesToFirstObjectOnly();
    void unboundObjectsFailWithTheirTexts();
    void bindingIsRetriedOnceAllObjectsAreGone();
    void settingNamesLibraryWhenEnvironmentDoesNot();

private:
    static QString failureText()
    {
        return "The VISA library cannot be loaded. Please see https://www.valdmark.com/vkvisa for details.";
    }
    TraceCapture m_cTrace;
};

void TestVisaBindingMissing::failureTextGoesToFirstObjectOnly()
{
    m_cTrace.clear();
    VisaDevice cFirst;
    VisaDevice cSecond;
    QCOMPARE(cFirst.getLastErrText(), failureText());
    // Reading the text empties it, so a second read from the same object gives an empty string.
    QCOMPARE(cFirst.getLastErrText(), QString());
    QCOMPARE(cSecond.getLastErrText(), QString());
    QCOMPARE(m_cTrace.errors(), QStringList());
    QCOMPARE(m_cTrace.warnings(), QStringList());
}

void TestVisaBindingMissing::unboundObjectsFailWithTheirTexts()
{
    VisaDevice cFirst;
    VisaDevice cDevice;
    // Cleared after both objects exist, so that just the calls below count.
    m_cTrace.clear();
    QVERIFY(!cDevice.open("USB0::0x1D7E::0x0138::100937::INSTR", false));
    QVERIFY(!cDevice.canOpen("USB0::0x1D7E::0x0138::100937::INSTR"));
    QList<VisaDevice*> cFound;
    QVERIFY(!cDevice.scanLocalInstr(cFound, VisaDevice::RC_USBTMC));
    QVERIFY(!cDevice.setTimeout(1000));
    QCOMPARE(cDevice.timeout(), 0);
    cDevice.traceViError(VI_ERROR_TMO);
    // One line from each of the six calls since clear(): open, canOpen, scanLocalInstr,
    // setTimeout, timeout and traceViError.
    QCOMPARE(m_cTrace.errors(), QVector<QString>(6, "VISA Library is not loaded.").toList());

    m_cTrace.clear();
    QCOMPARE(cDevice.readSTB(), (unsigned short)0);
    QCOMPARE(m_cTrace.errors(), QStringList("Cannot resolve viReadSTB() function."));
    m_cTrace.clear();
    QVERIFY(cDevice.close());
    QCOMPARE(m_cTrace.all(), QStringList());
    QVERIFY(!VisaDevice::s_cVisaFileInfo.m_bValid);
}

void TestVisaBindingMissing::bindingIsRetriedOnceAllObjectsAreGone()
{
    {
        VisaDevice cFirst;
        QCOMPARE(cFirst.getLastErrText(), failureText());
        VisaDevice cRegistered(true);
        QCOMPARE(cRegistered.getLastErrText(), QString());
    }
    // Only registered: no binding is tried.
    {
        VisaDevice cRegistered(true);
        QCOMPARE(cRegistered.getLastErrText(), QString());
    }
    // Both blocks have ended and no object is left. Were the failed attempt remembered, this
    // object's text would be empty, like that of a second object.
    VisaDevice cAgain;
    QCOMPARE(cAgain.getLastErrText(), failureText());
}

void TestVisaBindingMissing::settingNamesLibraryWhenEnvironmentDoesNot()
{
    const QByteArray cMissing = qgetenv("LUMETRA_VISA_LIBRARY");
    // The setting names a library that loads while the environment still names one that does not,
    // so the error text tells which of the two was used.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Valdmark/Lumetra", "settings")
        .setValue("VISA/library", simVisaLibrary(LUMETRA_SIMVISA_LIBRARY));
    {
        // The environment names a library: that one is the only one tried.
        VisaDevice cDevice;
        QCOMPARE(cDevice.getLastErrText(), failureText());
    }
    // The object above has to be gone first, or the next one would share its failed binding.
    qunsetenv("LUMETRA_VISA_LIBRARY");
    {
        VisaDevice cDevice;
        QCOMPARE(cDevice.getLastErrText(), QString());
        QVERIFY(!cDevice.canOpen("USB0::0x1D7E::0x0138::100937::INSTR")); // bound, nothing there
    }
    qputenv("LUMETRA_VISA_LIBRARY", cMissing);
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Valdmark/Lumetra", "settings").remove("VISA/library");
}

QTEST_GUILESS_MAIN(TestVisaBindingMissing)
#include "tst_visabinding_missing.moc"
