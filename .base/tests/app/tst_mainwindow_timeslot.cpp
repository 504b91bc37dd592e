// The timeslot window end to end through the main window with its real row:
// the simulated sensor that the first scan offers, picked in the lower panel,
// started with F10 and stopped with F11, a placed marker feeding a sink.
#include "CMainWindowFixture.h"
#include "CVisaSensorTest.h"
#include "CWidgetTimeslot.h"
#include "TimeslotDlg.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace MainWindowFixture;

class TestMainWindowTimeslot : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void simulatedSensorFeedsMarkerOne()
    {
        std::unique_ptr<MainDlg> pMain = newRealTimeMainWindowWith({"TimeslotDlg"});
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(waitForRunFlag(m));
        QCOMPARE(selection(m), QStringLiteral("ZRM-Z00, 000000"));

        auto* pWindow = qobject_cast<TimeslotDlg*>(windowNamed(m, "Timeslot"));
        QVERIFY(pWindow);
        // Marker 1 on the second slot.
        QTemporaryDir cDir;
        QSettings cMarkers(cDir.filePath(QStringLiteral("markers.ini")), QSettings::IniFormat);
        cMarkers.setValue(QStringLiteral("TimeslotView/tslv.val.m1"), 2);
        pWindow->chart()->readSettings(&cMarkers);

        QVERIFY(measureWith(m, "Timeslot", "Timeslot:Mkr 1:W"));
        QVERIFY(CRecordingWindow::callsOf("Data Log: data Timeslot:Mkr 2:W=").isEmpty());
        QVERIFY(CRecordingWindow::calls().contains("Data Log: headline Timeslot"));
        QVERIFY(m.isRunFlagSet());

        QVERIFY(stopWith(m, "Timeslot"));
        QVERIFY(!pWindow->isRunning());
    }
};

QTEST_MAIN(TestMainWindowTimeslot)
#include "tst_mainwindow_timeslot.moc"
