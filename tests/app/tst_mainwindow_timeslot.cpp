// The timeslot window end to end through the main window with its real row:
// the simulated sensor that the first scan offers, picked in the lower panel,
// started with F10 and stopped with F11, a placed marker feeding a sink.
#include "CMainWindowFixture.h"
#include "CVisaSensorTest.h"
#include "CWidgetTimeslot.h"
#include "QMdiSubWindowX.h"
#include "TimeslotDlg.h"

#include <QAction>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace MainWindowFixture;

// Runs one measurement from the first scan to the stop, with the recorded calls of the other
// windows as the evidence. The table row under test is put back to the real one before the main
// window is built, and the marker is set before the start. The results are then read from the
// shared call list of CRecordingWindow.
class TestMainWindowTimeslot : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void simulatedSensorFeedsMarkerOne()
    {
        CClock::reset();
        // Copied before installInTable() changes the table, so that the real row can be put back
        // below; being static, the copy is made on the first call only.
        static const QList<MainDlg::CWindowRow> s_lstRows = MainDlg::windowTable();
        CRecordingWindow::installInTable();
        const int iRow = 7;
        // Ties the fixed index to its class: a reordered table fails here and not later with the
        // wrong window.
        QCOMPARE(QString::fromLatin1(s_lstRows.at(iRow).pszClass), QStringLiteral("TimeslotDlg"));
        MainDlg::windowTable()[iRow] = s_lstRows.at(iRow);
        removeSettingsFiles();
        std::unique_ptr<MainDlg> pMain(newMainWindow());
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(waitForRunFlag(m));
        QCOMPARE(selection(m), QStringLiteral("ZRM-Z00, 000000"));

        auto* pWindow = qobject_cast<TimeslotDlg*>(windowNamed(m, "Timeslot"));
        QVERIFY(pWindow);
        // Marker 1 on the second slot.
        QTemporaryDir cDir;
        QSettings cMarkers(cDir.filePath(QStringLiteral("markers.ini")), QSettings::IniFormat);
        // Only m1 gets a value, so the sink must see Mkr 1 and nothing from Mkr 2.
        cMarkers.setValue(QStringLiteral("TimeslotView/tslv.val.m1"), 2);
        pWindow->chart()->readSettings(&cMarkers);

        const int i = m.windows().indexOf(pWindow);
        m.gui_meas_select(i);
        // Drops what was recorded during start-up, so the headline and data found below came after
        // this point.
        CRecordingWindow::calls().clear();
        QCOMPARE(m.actionMeasStart->shortcut(), QKeySequence(Qt::Key_F10));
        m.actionMeasStart->trigger();
        // Checked without waiting, so the trigger itself must have changed the title by the time
        // it returns.
        QCOMPARE(m.subWindows().at(i)->windowTitle(), QStringLiteral("Timeslot  RUNNING"));
        // Two values are needed, so a measurement that delivers once and stalls fails after 20 s.
        QVERIFY2(QTest::qWaitFor(
                     [] { return CRecordingWindow::callsOf("Data Log: data Timeslot:Mkr 1:W=").size() >= 2; }, 20000),
                 qPrintable(CRecordingWindow::callsOf("Data Log").join('|') + '\n' + logLines(m).join('\n')));
        QVERIFY(CRecordingWindow::callsOf("Data Log: data Timeslot:Mkr 2:W=").isEmpty());
        QVERIFY(CRecordingWindow::calls().contains("Data Log: headline Timeslot"));
        // The run flag is also awaited before the start and after the stop, so it does not tell
        // whether the window measures; isRunning() does.
        QVERIFY(m.isRunFlagSet());

        QCOMPARE(m.actionMeasStop->shortcut(), QKeySequence(Qt::Key_F11));
        m.actionMeasStop->trigger();
        QVERIFY(waitForRunFlag(m));
        QVERIFY(!pWindow->isRunning());
        QCOMPARE(m.subWindows().at(i)->windowTitle(), QStringLiteral("Timeslot"));
    }
};

QTEST_MAIN(TestMainWindowTimeslot)
#include "tst_mainwindow_timeslot.moc"
