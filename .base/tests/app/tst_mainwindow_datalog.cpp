// The data logger end to end through the main window with its real rows: a
// continuous-average run on a sensor of the simulated VISA library, started
// with F10, is logged to a file that a spreadsheet reads; F11 ends the run and
// with it the log.
#include "CMainWindowFixture.h"
#include "CVisaSensorTest.h"
#include "DataLogFixture.h"
#include "LogReader.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace MainWindowFixture;

class TestMainWindowDataLog : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void continuousAverageIsLogged()
    {
        // Measurements run on real time: their time-outs must outlast a busy machine.
        CClock::reset();
        set(s_pszUsb, "cav.meastime = 0");
        std::unique_ptr<MainDlg> pMain = newMainWindowWith({"ContAvDlg", "DataLogDlg"});
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(pickSensor(m, "ZRM18S", "100937"));

        // The logger learnt the feeds of the continuous-average window at start.
        auto* pLogger = qobject_cast<DataLogDlg*>(windowNamed(m, "Data Log"));
        QVERIFY(pLogger);
        QTemporaryDir cDir;
        const QString sFile = cDir.filePath("run.csv");
        pLogger->selectMeasurement("Continuous");
        QCOMPARE(DataLogFixture::channel(*pLogger, 1)->itemText(1), QString("Pav [W]"));
        DataLogFixture::channel(*pLogger, 1)->setCurrentIndex(1);
        DataLogFixture::control<QSpinBox>(*pLogger, "sb_days")->setValue(99);
        DataLogFixture::control<QCheckBox>(*pLogger, "cb_logpower")->setChecked(true);
        DataLogFixture::control<QCheckBox>(*pLogger, "cb_logfile")->setChecked(true);
        DataLogFixture::control<QPlainTextEdit>(*pLogger, "le_filename")->setPlainText(sFile);
        DataLogFixture::control<QtNumericEdit>(*pLogger, "le_timestep")->setVal(0.1);
        QSignalSpy cLogStopped(pLogger, &DataLogDlg::log_stopped);
        pLogger->gui_start();
        QVERIFY(pLogger->logRunning());

        BaseDlg* pSource = windowNamed(m, "Continuous");
        m.gui_meas_select(m.windows().indexOf(pSource));
        m.actionMeasStart->trigger();
        QVERIFY(pSource->isRunning());
        QVERIFY(QTest::qWaitFor([&]() { return QFileInfo(sFile).size() > 2000; }, 30000));
        QVERIFY(pLogger->logRunning());
        QVERIFY(stopWith(m, "Continuous"));
        QVERIFY(QTest::qWaitFor([&]() { return !pLogger->logRunning(); }, 10000));
        QCOMPARE(cLogStopped.size(), 1);

        const CLogTable cTable = readLog(sFile);
        QVERIFY2(cTable.sError.isEmpty(), qPrintable(cTable.sError));
        QVERIFY(cTable.lstValues.size() >= 10);
        int iFresh = 0;
        for (int i = 0; i < cTable.lstValues.size(); ++i) {
            if (cTable.lstStatus[i].isEmpty()) {
                ++iFresh;
                const double dAvg = cTable.lstValues[i].value(3);
                QVERIFY2(dAvg > -120.0 && dAvg < 40.0, qPrintable(QString::number(dAvg)));
            }
        }
        QVERIFY(iFresh > 0);
        QVERIFY(pLogger->chart()->newestTime() > 0.0);
    }
};

QTEST_MAIN(TestMainWindowDataLog)
#include "tst_mainwindow_datalog.moc"
