// The continuous-average window under the start option "--CLASSIC-LM", given
// in the options file: no bar and trend buttons whatever the settings say, and
// a measurement error is neither logged nor shown.
#include "CVisaSensorTest.h"
#include "ContAvDlg.h"
#include "QArguments.h"

#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

// Checks what the option changes in the continuous-average window. initTestCase puts the option
// into the options file in the home directory before a window exists, and each of the other two
// tests builds its own ContAvDlg under it.
class TestContAvDlgClassic : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Truncating drops the options of an earlier run. The option is written in small letters
        // and asked for in capitals below, so the case must not matter.
        QFile cOptions(QDir::home().filePath(".lmaoptions.txt"));
        QVERIFY(cOptions.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cOptions.write("--classic-lm\n");
        cOptions.close();
        // Constructed after close(), when the option is on disk; the static query below then finds
        // it.
        QArguments cArguments;
        QVERIFY(QArguments::contains("--CLASSIC-LM"));
    }

    void barAndTrendStayHidden()
    {
        const QString sFile = QDir::home().filePath("classic.ini");
        {
            // The inner scope ends the writer, whose destructor writes the values out before the
            // window reads the file.
            QSettings cWrite(sFile, QSettings::IniFormat);
            cWrite.setValue("ContAv/cav.state.trend", 1);
            cWrite.setValue("ContAv/cav.state.analog", 1);
        }
        ContAvDlg cDlg;
        QSettings cRead(sFile, QSettings::IniFormat);
        cDlg.readSettings(&cRead);
        cDlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cDlg));
        for (const char* pszButton : {"pb_trendstat", "pb_analog"}) {
            QPushButton* pButton = cDlg.findChild<QPushButton*>(pszButton);
            QVERIFY2(!pButton->isVisible() && !pButton->isChecked(), pszButton);
        }
    }

    void measurementErrorIsNotReported()
    {
        set(s_pszUsb, "cav.meastime = 30");
        ContAvDlg cDlg;
        QSignalSpy cShowLog(&cDlg, &BaseDlg::showLog);
        QSignalSpy cStopped(&cDlg, &BaseDlg::stopped);
        cDlg.setFreqGHz(1e9);
        QVERIFY(cDlg.setSensor("ZRM18S", "100937", QString()));
        // Drops what was logged up to here, so that the check at the end covers the run alone.
        m_cLog.take();
        cDlg.start();
        // The test does not call stop(): the run has to end by itself, and exactly one stopped
        // signal is accepted.
        QVERIFY(QTest::qWaitFor([&]() { return cStopped.size() == 1; }, 20000));
        QCOMPARE(cShowLog.size(), 0);
        QVERIFY(!m_cLog.takeErrors().contains("Timeout in continuous average measurement."));
    }
};

QTEST_MAIN(TestContAvDlgClassic)
#include "tst_contavdlg_classic.moc"
