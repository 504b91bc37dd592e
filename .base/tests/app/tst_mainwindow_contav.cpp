// Continuous average end to end through the main window with its real rows:
// a legacy sensor on the simulated USB bus, found by the scan, and a sensor of
// the simulated VISA library, announced by hand; each picked in the lower
// panel, started with F10 and stopped with F11, its feeds reaching a sink.
#include "CLegacyBus.h"
#include "CMainWindowFixture.h"
#include "CVisaSensorTest.h"
#include "CWidgetNumeric.h"

#include <QtTest>

using namespace MainWindowFixture;

struct CWidgetNumericTestAccess {
    static QString value(const CWidgetNumeric& w) { return w.m_sValue; }
};

class TestMainWindowContAv : public CVisaSensorTest
{
    Q_OBJECT

private:
    // Measurements run on real time: their time-outs must outlast a busy machine.
    static std::unique_ptr<MainDlg> start()
    {
        return newRealTimeMainWindowWith({"ContAvDlg"});
    }
    static bool measure(MainDlg& m) { return measureWith(m, "Continuous", "Continuous:Pav:W"); }
    static bool stop(MainDlg& m) { return stopWith(m, "Continuous"); }

    // The readout shows a number at its first refresh.
    static bool showsValue(MainDlg& m)
    {
        const CWidgetNumeric* pReadout = windowNamed(m, "Continuous")->findChild<CWidgetNumeric*>();
        bool bNumber = false;
        const bool bShown = QTest::qWaitFor([&] {
            CWidgetNumericTestAccess::value(*pReadout).toDouble(&bNumber);
            return bNumber;
        }, 20000);
        if (!bShown)
            qWarning("readout %s", qPrintable(CWidgetNumericTestAccess::value(*pReadout)));
        return bShown;
    }

    CLegacyBus m_cBus;

private slots:
    void legacySensorFoundByTheScan()
    {
        m_cBus.plug("ZRM-Z81", "100001");
        std::unique_ptr<MainDlg> pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QCOMPARE(selection(m), QString("ZRM-Z81, 100001"));
        QVERIFY(measure(m));
        QCOMPARE(CRecordingWindow::callsOf("Data Log: init from ").size(), 1);
        QVERIFY(CRecordingWindow::calls().contains("Data Log: headline Continuous"));
        QVERIFY(m.isRunFlagSet());
        QVERIFY(showsValue(m));
        QVERIFY(zeroShowsBlueThenGreen(windowNamed(m, "Continuous")));
        QVERIFY(stop(m));
        QVERIFY(!windowNamed(m, "Continuous")->isRunning());
        m_cBus.cleanup();
    }

    void visaSensorAnnouncedByHand()
    {
        std::unique_ptr<MainDlg> pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        commands(s_pszUsb);
        QVERIFY(pickSensor(m, "ZRM18S", "100937"));
        QVERIFY(measure(m));
        QVERIFY(showsValue(m));
        QVERIFY(stop(m));
        const QStringList lstSent = commands(s_pszUsb);
        QVERIFY2(lstSent.filter("FREQ", Qt::CaseInsensitive).size() > 0, qPrintable(lstSent.join('|')));

        // Exit during a run joins the worker before the window goes.
        QVERIFY(measure(m));
        m.close();
        QVERIFY(!windowNamed(m, "Continuous")->isRunning());
        QVERIFY(!m.isRunFlagSet());
    }
};

QTEST_MAIN(TestMainWindowContAv)
#include "tst_mainwindow_contav.moc"
