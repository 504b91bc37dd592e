// A continuous-average run on the simulated VISA sensor logged as the main
// window wires it: the source's feeds reach the logger's sink slots, and the
// end of the run that the main window reports ends the log.
#include "CScreenshot.h"
#include "CVisaSensorTest.h"
#include "ContAvDlg.h"
#include "DataLogFixture.h"
#include "LogReader.h"

#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace DataLogFixture;

// One test joins a source dialog and a logger dialog by signals and takes both through a single
// run. The log is started first and waits for values, then the source is started and the growing
// file shows that they arrive. Only the source is stopped afterwards, so the log has to end
// through the connected signal before the file is read back.
class TestDataLogRun : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void continuousAverageIsLogged();
};

void TestDataLogRun::continuousAverageIsLogged()
{
    // Declared before the dialogs and so destroyed after them, which keeps the directory in place
    // as long as the logger exists.
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath("run.csv");
    ContAvDlg cSource;
    DataLogDlg cLogger;
    connect(&cSource, &ContAvDlg::datasink_configure, &cLogger, &DataLogDlg::slot_datasink_configure);
    connect(&cSource, &ContAvDlg::datasink_init, &cLogger, &DataLogDlg::slot_datasink_init);
    connect(&cSource, &ContAvDlg::datasink_send_data, &cLogger, &DataLogDlg::slot_datasink_receive_data);
    // The main window reports every end of a run to every window.
    connect(&cSource, &BaseDlg::stopped, &cLogger, &DataLogDlg::all_stopped);
    // Has to follow the connects, since a signal emitted before its connection is not delivered
    // later.
    cSource.req_datasink_channels();
    cLogger.selectMeasurement("Continuous");
    QCOMPARE(channel(cLogger, 1)->itemText(1), QString("Pav [W]"));
    channel(cLogger, 1)->setCurrentIndex(1);
    DataLogFixture::control<QSpinBox>(cLogger, "sb_days")->setValue(99);
    DataLogFixture::control<QCheckBox>(cLogger, "cb_logpower")->setChecked(true);
    DataLogFixture::control<QCheckBox>(cLogger, "cb_logfile")->setChecked(true);
    DataLogFixture::control<QPlainTextEdit>(cLogger, "le_filename")->setPlainText(sFile);
    DataLogFixture::control<QtNumericEdit>(cLogger, "le_timestep")->setVal(0.1);
    QSignalSpy cLogStopped(&cLogger, &DataLogDlg::log_stopped);
    cLogger.gui_start();
    QVERIFY(cLogger.logRunning());

    set(s_pszUsb, "cav.meastime = 0");
    cSource.setFreqGHz(1e9);
    QVERIFY(cSource.setSensor("ZRM18S", "100937", QString()));
    cLogger.slot_datasink_setHeadline(cSource.getMyName());
    cSource.start();
    // The wait keeps the event loop running, so timers and queued signals are still handled while
    // the file grows.
    QVERIFY(QTest::qWaitFor([&]() { return QFileInfo(sFile).size() > 2000; }, 30000));
    QVERIFY(cLogger.logRunning());
    cSource.stop();
    cSource.wait_for_stop_and_terminate(10000);
    QVERIFY(QTest::qWaitFor([&]() { return !cLogger.logRunning(); }, 10000));
    QCOMPARE(cLogStopped.size(), 1);
    QCOMPARE(m_cLog.takeErrors(), QStringList());

    const CLogTable cTable = readLog(sFile);
    QVERIFY2(cTable.sError.isEmpty(), qPrintable(cTable.sError));
    QVERIFY(cTable.lstValues.size() >= 10);
    int iFresh = 0;
    for (int i = 0; i < cTable.lstValues.size(); ++i) {
        // Lines with a status text are left out of the range check. A NaN average fails it, as
        // both comparisons are then false.
        if (cTable.lstStatus[i].isEmpty()) {
            ++iFresh;
            const double dAvg = cTable.lstValues[i].value(3);
            QVERIFY2(dAvg > -120.0 && dAvg < 40.0, qPrintable(QString::number(dAvg)));
        }
    }
    // Without this, a log whose lines all carry a status would pass with no average checked.
    QVERIFY(iFresh > 0);
    QVERIFY(cLogger.chart()->newestTime() > 0.0);
}

QTEST_MAIN(TestDataLogRun)
#include "tst_datalogrun.moc"
