// The statistics window end to end through the main window with its real row,
// on the simulated sensor that the first scan offers.
#include "CMainWindowFixture.h"
#include "CVisaSensorTest.h"

#include <QtTest>

using namespace MainWindowFixture;

class TestMainWindowStatistics : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void simulatedSensorOfTheFirstScan()
    {
        std::unique_ptr<MainDlg> pMain = newMainWindowWith({"StatisticsDlg"});
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QCOMPARE(selection(m), QString("ZRM-Z00, 000000"));
        QVERIFY(measureWith(m, "Statistics", "Statistics:Pav:W"));
        QVERIFY(m.isRunFlagSet());
        QVERIFY(lastFeed("Statistics:Pav:W") > 0.0);
        QVERIFY(stopWith(m, "Statistics"));
        QVERIFY(!windowNamed(m, "Statistics")->isRunning());
    }
};

QTEST_MAIN(TestMainWindowStatistics)
#include "tst_mainwindow_statistics.moc"
