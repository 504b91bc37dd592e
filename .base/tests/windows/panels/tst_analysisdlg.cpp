// The analysis window offscreen: its four histogram panels, the values and
// units they receive, the configure step that empties them, Clear All and
// Default All, and its picture with live values.
#include "CClock.h"
#include "CScreenshot.h"
#include "CWidgetTrend.h"
#include "PanelFixture.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <cmath>

// Reads the widget's members by name, so the tests check what was stored instead of what was
// painted. Renaming one of these members in CWidgetTrend breaks the build here.
struct CWidgetTrendTestAccess {
    static int count(const CWidgetTrend& w) { return int(w.m_cValues.size()); }
    static double value(const CWidgetTrend& w, int i) { return w.m_cValues[i]; }
    static double peak(const CWidgetTrend& w, int i) { return w.m_cPeaks[i]; }
    static int length(const CWidgetTrend& w) { return w.m_iLength; }
    static CWidgetTrend::eDisplayMode mode(const CWidgetTrend& w) { return w.m_eDisplay; }
    static bool peakShown(const CWidgetTrend& w) { return w.m_bPeakShown; }
    static QString unit(const CWidgetTrend& w) { return w.m_sUnit; }
    // Takes the first entry of the display actions for the trend mode, so this check depends on
    // the order of that array.
    static bool trendOffered(const CWidgetTrend& w) { return w.m_apDisplayActions[0]->isVisible(); }
};

using namespace PanelFixture;
using A = CWidgetTrendTestAccess;

namespace {

// Hides nothing of the fixture's shorter list: choose() gets this one explicitly. With OFF as item
// 0, feed i stands at item i + 1 of a channel's box. The four units W, 1, dBm and dB each take a
// different way through the unit and value handling.
const QStringList s_lstFeeds = {"Continuous:Pav:W", "Continuous:Average:1", "Continuous:Pulse Ppk:dBm",
                                "Continuous:Ratio:dB"};

// The counts of values in the four panels.
QList<int> counts(const AnalysisDlg& cDlg)
{
    // One count per panel in channel order, so a single comparison shows both that a value reached
    // its panel and that it reached no other.
    QList<int> lstCounts;
    for (int i = 0; i < AnalysisDlg::s_iChannels; ++i)
        lstCounts << A::count(*cDlg.trend(i));
    return lstCounts;
}

} // namespace

class TestAnalysisDlg : public QObject
{
    Q_OBJECT

private slots:
    // The clock is shared by the whole process, so it is reset on both sides of a test and a
    // changed clock cannot reach the next one.
    void init() { CClock::reset(); }
    void cleanup() { CClock::reset(); }
    void panelsAndLabels();
    void valuesAndUnits_data();
    void valuesAndUnits();
    void configureEmptiesAllPanels();
    void clearAllAndDefaultAll();
    void screenshot();
};

void TestAnalysisDlg::panelsAndLabels()
{
    // The first half looks at a dialog that has heard no announcement yet, so it pins the state
    // the constructor leaves behind.
    AnalysisDlg cDlg;
    for (int i = 0; i < AnalysisDlg::s_iChannels; ++i) {
        const CWidgetTrend& cTrend = *cDlg.trend(i);
        // The names of the controls count from 1 and trend() from 0: trend(0) sits in w_anlys_1.
        QCOMPARE(cTrend.parentWidget(), control<QFrame>(cDlg, QString("w_anlys_%1").arg(i + 1)));
        QCOMPARE(A::mode(cTrend), CWidgetTrend::DISPLAY_HISTOGRAM);
        QCOMPARE(A::length(cTrend), 1000);
        QVERIFY(!A::peakShown(cTrend));
        QVERIFY(!A::trendOffered(cTrend));
        QCOMPARE(control<QLabel>(cDlg, QString("l_ch_%1").arg(i + 1))->text(), QString("CH %1").arg(i + 1));
        QVERIFY(!control<QLabel>(cDlg, QString("l_ch_%1").arg(i + 1))->isEnabled());
        QVERIFY(control<QLabel>(cDlg, QString("l_anlys_%1").arg(i + 1))->text().isEmpty());
    }
    QCOMPARE(control<QLabel>(cDlg, "qheadline_2")->text(), QString("  Analysis"));
    QCOMPARE(control<QPushButton>(cDlg, "pb_clearall")->toolTip(), QString("Clear all analysis windows"));

    // The configure step shows the frames of the channels in use and labels them.
    cDlg.resize(640, 480);
    // Child widgets of a hidden window report isVisible() as false, so the dialog must be shown
    // before the frame of channel 2 can pass.
    cDlg.show();
    // Channel 1 goes to OFF and channel 2 to item 3, "Continuous:Pulse Ppk:dBm". The label then
    // shows the middle part of that name.
    choose(cDlg, {0, 3}, s_lstFeeds);
    QVERIFY(!control<QWidget>(cDlg, "w_ch1")->isVisible());
    QVERIFY(control<QWidget>(cDlg, "w_ch2")->isVisible());
    QCOMPARE(control<QLabel>(cDlg, "l_anlys_2")->text(), QString("Pulse Ppk"));
    QCOMPARE(control<QLabel>(cDlg, "l_ch_2")->text(), QString("2 "));
    QCOMPARE(control<QLabel>(cDlg, "l_anlys_1")->text(), QString("OFF"));
}

void TestAnalysisDlg::valuesAndUnits_data()
{
    // iItem is the entry in the channel's box, dValue the number sent and dTaken the number the
    // panel must hold afterwards.
    QTest::addColumn<int>("iItem");
    QTest::addColumn<double>("dValue");
    QTest::addColumn<double>("dTaken");
    QTest::addColumn<QString>("sUnit");
    // Levels in dBm are stored as watts: 30 dBm is 10^(30/10) = 1000 mW, so 1 W, and 0 dBm is 1
    // mW, so 0.001 W.
    QTest::newRow("dBm 30") << 3 << 30.0 << 1.0 << "dBm";
    QTest::newRow("dBm 0") << 3 << 0.0 << 0.001 << "dBm";
    // A ratio in dB becomes a plain factor without the step from mW to W: 10 dB gives 10 and 3 dB
    // gives about 1.995.
    QTest::newRow("dB 10") << 4 << 10.0 << 10.0 << "dB";
    QTest::newRow("dB 3") << 4 << 3.0 << std::pow(10.0, 0.3) << "dB";
    QTest::newRow("W unchanged") << 1 << 0.25 << 0.25 << "W";
    QTest::newRow("W negative") << 1 << -0.5 << -0.5 << "W";
    QTest::newRow("1 shown without unit") << 2 << 42.0 << 42.0 << "";
}

void TestAnalysisDlg::valuesAndUnits()
{
    QFETCH(int, iItem);
    QFETCH(double, dValue);
    QFETCH(double, dTaken);
    QFETCH(QString, sUnit);
    AnalysisDlg cDlg;
    choose(cDlg, {iItem}, s_lstFeeds);
    cDlg.gui_start();
    QCOMPARE(A::unit(*cDlg.trend(0)), sUnit);
    // Item 0 is OFF, so the feed's index is one less than the item.
    const QString sFeed = s_lstFeeds[iItem - 1];
    cDlg.slot_datasink_receive_data(sFeed, dValue, 0.0);
    QCOMPARE(counts(cDlg), (QList<int>{1, 0, 0, 0}));
    // The tolerance is relative, so small and large values are held to the same accuracy: 1e-9 for
    // 0.001 and 4.2e-5 for 42. A row expecting 0 would demand an exact match.
    QVERIFY2(std::fabs(A::value(*cDlg.trend(0), 0) - dTaken) <= 1e-6 * std::fabs(dTaken),
             qPrintable(QString::number(A::value(*cDlg.trend(0), 0))));
    // The peak is 0.0 in the dBm and dB rows too, where a converted 0 would read 0.001 or 1.
    QCOMPARE(A::peak(*cDlg.trend(0), 0), 0.0);
    // The OFF entry's unit "1" also leaves the other panels without a unit.
    QCOMPARE(A::unit(*cDlg.trend(1)), QString());
}

void TestAnalysisDlg::configureEmptiesAllPanels()
{
    AnalysisDlg cDlg;
    choose(cDlg, {1, 2, 3, 4}, s_lstFeeds);
    cDlg.gui_start();
    for (const QString& sFeed : s_lstFeeds)
        cDlg.slot_datasink_receive_data(sFeed, 1.0, 0.0);
    QCOMPARE(counts(cDlg), (QList<int>{1, 1, 1, 1}));
    // Data survive a stop, not the next start.
    cDlg.gui_stop();
    QCOMPARE(counts(cDlg), (QList<int>{1, 1, 1, 1}));
    cDlg.gui_start();
    QCOMPARE(counts(cDlg), (QList<int>{0, 0, 0, 0}));
    // Filled again so that the next emptying can come from the new channel choice and not from the
    // start before it.
    for (const QString& sFeed : s_lstFeeds)
        cDlg.slot_datasink_receive_data(sFeed, 1.0, 0.0);
    cDlg.gui_stop();
    // Another feed on channel 3 while stopped empties all four.
    channel(cDlg, 3)->setCurrentIndex(1);
    QCOMPARE(counts(cDlg), (QList<int>{0, 0, 0, 0}));
    // Item 1 is the feed in W, so the unit changes from dBm at the choice itself, without another
    // start.
    QCOMPARE(A::unit(*cDlg.trend(2)), QString("W"));
}

void TestAnalysisDlg::clearAllAndDefaultAll()
{
    AnalysisDlg cDlg;
    // Both channels take the same feed, so each value lands in two panels and three values give
    // the counts 3, 3, 0, 0.
    choose(cDlg, {1, 1}, s_lstFeeds);
    cDlg.gui_start();
    for (int i = 0; i < 3; ++i)
        cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.001 * (i + 1), 0.0);

    // Default All: histogram of 1000 again, data and units kept.
    CWidgetTrend& cPanel2 = *cDlg.trend(1);
    // Panel 2 leaves its defaults first, and the mode is checked in between, so the click has
    // something to restore.
    cPanel2.cm_qplot();
    cPanel2.cm_5000();
    QCOMPARE(A::mode(cPanel2), CWidgetTrend::DISPLAY_QQPLOT);
    control<QPushButton>(cDlg, "pb_defaultall")->click();
    QCOMPARE(A::mode(cPanel2), CWidgetTrend::DISPLAY_HISTOGRAM);
    QCOMPARE(A::length(cPanel2), 1000);
    QCOMPARE(counts(cDlg), (QList<int>{3, 3, 0, 0}));
    QCOMPARE(A::unit(cPanel2), QString("W"));
    QVERIFY(!A::trendOffered(cPanel2));

    // Clear All while running: collecting goes on from empty.
    control<QPushButton>(cDlg, "pb_clearall")->click();
    QCOMPARE(counts(cDlg), (QList<int>{0, 0, 0, 0}));
    QVERIFY(cDlg.running());
    cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.5, 0.0);
    QCOMPARE(counts(cDlg), (QList<int>{1, 1, 0, 0}));
    // 0.5 differs from the 0.001 to 0.003 sent before, so finding it at index 0 shows that the old
    // values are gone.
    QCOMPARE(A::value(*cDlg.trend(0), 0), 0.5);
}

void TestAnalysisDlg::screenshot()
{
    AnalysisDlg cDlg;
    cDlg.setDisableLCD(false);
    choose(cDlg, {1, 3, 4, 2}, s_lstFeeds);
    cDlg.resize(800, 600);
    cDlg.gui_start();
    // A spread of levels around 1 mW, -10 dBm and 3 dB, and a count.
    for (int i = 0; i < 600; ++i) {
        // The sum of two sines stays within -2 and 2 and depends on i alone, so each run feeds the
        // same values: 0.6 to 1.4 mW, -12 to -8 dBm, 2 to 4 dB and counts from 80 to 120.
        const double dSpread = std::sin(i * 0.7) + std::sin(i * 1.3);
        cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.001 * (1.0 + 0.2 * dSpread), 0.0);
        cDlg.slot_datasink_receive_data("Continuous:Pulse Ppk:dBm", -10.0 + dSpread, 0.0);
        cDlg.slot_datasink_receive_data("Continuous:Ratio:dB", 3.0 + 0.5 * dSpread, 0.0);
        cDlg.slot_datasink_receive_data("Continuous:Average:1", 100.0 + 10.0 * dSpread, 0.0);
    }
    // An empty text means that the picture was saved; otherwise the text becomes the failure
    // message.
    const QString sError = saveScreenshot(cDlg, "analysis");
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
}

// The dialogs are widgets and need a full QApplication, which this main creates. The moc include
// below it is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAnalysisDlg)
#include "tst_analysisdlg.moc"
