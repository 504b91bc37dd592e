// The trace window end to end through the main window with its real row:
// the simulated sensor that the first scan offers, started with F10 and
// stopped with F11, a time gate feeding a sink.
#include "CMainWindowFixture.h"
#include "CVisaSensorTest.h"
#include "CWidgetTrace.h"
#include "QMdiSubWindowX.h"
#include "TraceDlg.h"

#include <QAction>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace MainWindowFixture;

class TestMainWindowTrace : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void simulatedSensorFeedsTheGate()
    {
        CClock::reset();
        static const QList<MainDlg::CWindowRow> s_lstRows = MainDlg::windowTable();
        CRecordingWindow::installInTable();
        const int iRow = 5;
        QCOMPARE(QString::fromLatin1(s_lstRows.at(iRow).pszClass), QStringLiteral("TraceDlg"));
        MainDlg::windowTable()[iRow] = s_lstRows.at(iRow);
        removeSettingsFiles();
        std::unique_ptr<MainDlg> pMain(newMainWindow());
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(waitForRunFlag(m));
        QCOMPARE(selection(m), QStringLiteral("ZRM-Z00, 000000"));

        auto* pWindow = qobject_cast<TraceDlg*>(windowNamed(m, "Trace"));
        QVERIFY(pWindow);
        // A time gate around the trigger of the 100 us trace.
        QTemporaryDir cDir;
        QSettings cGate(cDir.filePath(QStringLiteral("gate.ini")), QSettings::IniFormat);
        cGate.setValue(QStringLiteral("TraceView/trcv.val.csrven"), 1);
        cGate.setValue(QStringLiteral("TraceView/trcv.val.csrv1"), -2e-5);
        cGate.setValue(QStringLiteral("TraceView/trcv.val.csrv2"), 2e-5);
        pWindow->chart()->readSettings(&cGate, QString());

        const int i = m.windows().indexOf(pWindow);
        m.gui_meas_select(i);
        CRecordingWindow::calls().clear();
        QCOMPARE(m.actionMeasStart->shortcut(), QKeySequence(Qt::Key_F10));
        m.actionMeasStart->trigger();
        QCOMPARE(m.subWindows().at(i)->windowTitle(), QStringLiteral("Trace  RUNNING"));
        QVERIFY2(QTest::qWaitFor(
                     [] { return CRecordingWindow::callsOf("Data Log: data Trace:Gate Ppk:W=").size() >= 2; }, 20000),
                 qPrintable(CRecordingWindow::callsOf("Data Log").join('|') + '\n' + logLines(m).join('\n')));
        QVERIFY(!CRecordingWindow::callsOf("Data Log: data Trace:Gate Pav:W=").isEmpty());
        QVERIFY(CRecordingWindow::callsOf("Data Log: data Trace:Mkr Ref P:W=").isEmpty());
        QVERIFY(CRecordingWindow::calls().contains("Data Log: headline Trace"));
        QVERIFY(m.isRunFlagSet());

        QCOMPARE(m.actionMeasStop->shortcut(), QKeySequence(Qt::Key_F11));
        m.actionMeasStop->trigger();
        QVERIFY(waitForRunFlag(m));
        QVERIFY(!pWindow->isRunning());
        QCOMPARE(m.subWindows().at(i)->windowTitle(), QStringLiteral("Trace"));
    }
};

QTEST_MAIN(TestMainWindowTrace)
#include "tst_mainwindow_trace.moc"
