// Continuous average end to end through the main window with its real rows:
// a legacy sensor on the simulated USB bus, found by the scan, and a sensor of
// the simulated VISA library, announced by hand; each picked in the lower
// panel, started with F10 and stopped with F11, its feeds reaching a sink.
#include "CLegacyBus.h"
#include "CMainWindowFixture.h"
#include "CVisaSensorTest.h"
#include "QMdiSubWindowX.h"
#include "SensorDlg.h"

#include <QAction>
#include <QMdiArea>
#include <QtTest>

#include <memory>

using namespace MainWindowFixture;

class TestMainWindowContAv : public CVisaSensorTest
{
    Q_OBJECT

private:
    // Recording windows in every row but the sensor, channel assignment and continuous-average rows.
    // Measurements run on real time: their time-outs must outlast a busy machine.
    static std::unique_ptr<MainDlg> start() { return newMainWindowWith({"ContAvDlg"}); }

    // Starts the continuous-average window with F10 and waits for feeds at the data logger.
    static bool measure(MainDlg& m)
    {
        BaseDlg* pWindow = windowNamed(m, "Continuous");
        const int i = m.windows().indexOf(pWindow);
        m.gui_meas_select(i);
        CRecordingWindow::calls().clear();
        if (m.actionMeasStart->shortcut() != QKeySequence(Qt::Key_F10)) {
            qWarning("Start is not on F10");
            return false;
        }
        m.actionMeasStart->trigger();
        if (m.subWindows().at(i)->windowTitle() != "Continuous  RUNNING") {
            qWarning("title %s", qPrintable(m.subWindows().at(i)->windowTitle()));
            return false;
        }
        const bool bFed = QTest::qWaitFor(
            [] { return CRecordingWindow::callsOf("Data Log: data Continuous:Pav:W=").size() >= 2; }, 20000);
        if (!bFed)
            qWarning("no feeds: %s\n%s", qPrintable(CRecordingWindow::callsOf("Data Log").join('|')),
                     qPrintable(logLines(m).join('\n')));
        return bFed;
    }

    static bool stop(MainDlg& m)
    {
        m.actionMeasStop->trigger();
        return waitForRunFlag(m) && m.subWindows().at(indexOf(m, "Continuous"))->windowTitle() == "Continuous";
    }

    static int indexOf(MainDlg& m, const QString& sName) { return m.windows().indexOf(windowNamed(m, sName)); }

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
        m.generalDlg()->SetPrefSensor("ZRM18S", "100937", QString());
        m.sensorDlg()->scan("ZRM18S", "100937", QString());
        QVERIFY(waitForRunFlag(m));
        QCOMPARE(selection(m), QString("ZRM18S, 100937"));
        QVERIFY(measure(m));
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
