// The bar-chart window offscreen: its chart and fields, the bars taken from
// the channels in use, the automatic level axis at each update, peak hold
// and its reset, the settings group and its picture with live values.
#include "CClock.h"
#include "CColorRepository.h"
#include "CScreenshot.h"
#include "CWidgetTimeslot.h"
#include "PanelFixture.h"
#include "QHeadLine.h"
#include "QtNumericEdit.h"

#include <QCheckBox>
#include <QTemporaryDir>

#include <cmath>

using namespace PanelFixture;

namespace {

// Reads the chart's protected state through member pointers.
struct CChartState : CWidgetTimeslot
{
    // Naming a protected base member through the derived class is allowed, and the resulting
    // pointer has the type of a member of CWidgetTimeslot. It can therefore be applied to the
    // dialog's own chart without a cast and without a CChartState object.
    static double yMax(const CWidgetTimeslot& c) { return c.*(&CChartState::dYMax); }
    static double yMin(const CWidgetTimeslot& c) { return c.*(&CChartState::dYMin); }
    static double yDiv(const CWidgetTimeslot& c) { return c.*(&CChartState::dYDiv); }
    static bool peaksShown(const CWidgetTimeslot& c) { return c.*(&CChartState::bPeakEn); }
    static bool labels(const CWidgetTimeslot& c) { return c.*(&CChartState::bLabelsEn); }
    static bool trigger(const CWidgetTimeslot& c) { return c.*(&CChartState::bTrigSymEn); }
    // Returned by value, so a list kept by a test stays as it was when the chart later takes a new
    // record.
    static QList<double> bars(const CWidgetTimeslot& c) { return c.*(&CChartState::cAvgLevels); }
    static QList<double> peaks(const CWidgetTimeslot& c) { return c.*(&CChartState::cPeakLevels); }
};

using S = CChartState;

QtNumericEdit* field(BarChartDlg& cDlg, const char* pszName)
{
    return control<QtNumericEdit>(cDlg, QLatin1String(pszName));
}

// The pixels of the chart's picture in the fill of its average bars.
int barPixels(CWidgetTimeslot& cChart)
{
    // The fill must match exactly: rgb() gives an opaque colour, and pixels read from a
    // Format_RGB32 image are opaque too, so the two QRgb values can be compared directly. Blended
    // edge pixels are not counted.
    const QRgb uFill = CColorRepository().GetColor(CColorRepository::AverageTrace, true).darker(140).rgb();
    const QImage cImage = cChart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < cImage.height(); ++y)
        for (int x = 0; x < cImage.width(); ++x)
            n += cImage.pixel(x, y) == uFill ? 1 : 0;
    return n;
}

// Rounds to two decimals, because lists are compared element by element with == and a level from a
// logarithm is rarely exact. For example 2 mW is 3.0103 dBm, which becomes round(301.03) / 100 =
// 3.01.
QList<double> rounded(const QList<double>& lstValues)
{
    QList<double> lstRounded;
    for (double d : lstValues)
        lstRounded << std::round(d * 100.0) / 100.0;
    return lstRounded;
}

} // namespace

// Qt Test runs the private slots in order of declaration and calls init() and cleanup() round each
// test and each data row. A slot named with _data fills the table for the test of the same name.
class TestBarChartDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { CClock::reset(); }
    void chartAndFields();
    void autoTop_data();
    void autoTop();
    void axisFollowsThePeaks();
    void barsOfTheChannelsInUse_data();
    void barsOfTheChannelsInUse();
    void peakHoldAndReset();
    void noBarsWhileEveryChannelIsOff();
    void settingsDefaultsAndRoundTrip();
    void screenshot();

private:
    // Steps past the repaint interval, then hands the value in.
    static void afterInterval(BarChartDlg& cDlg, const QString& sFeed, double dValue)
    {
        // The clock has to move before the value is handed in, since the chart is updated while a
        // value is being received. With the steps swapped, the value would fall inside the
        // interval and leave the chart as it was.
        CClock::advanceMs(201);
        cDlg.slot_datasink_receive_data(sFeed, dValue, 0.0);
    }

    // Shared by the tests of this object, so each settings file in it needs a name of its own.
    QTemporaryDir m_cDir;
};

void TestBarChartDlg::init()
{
    // With the clock in manual mode the repaint interval passes only when a test advances it,
    // however slowly the test itself runs.
    CClock::reset();
    CClock::setManual(true);
}

void TestBarChartDlg::chartAndFields()
{
    BarChartDlg cDlg;
    const CWidgetTimeslot& cChart = *cDlg.chart();
    QCOMPARE(S::yDiv(cChart), 10.0);
    // The axis starts at 30 to -70, ten divisions of 10. It doesn't yet match the fields checked
    // below, whose Top 0 and Range 70 would give 0 to -70.
    QCOMPARE(S::yMax(cChart), 30.0);
    QCOMPARE(S::yMin(cChart), -70.0);
    QVERIFY(S::peaksShown(cChart) && !S::labels(cChart) && !S::trigger(cChart));
    QVERIFY(control<QHeadLine>(cDlg, "l_headline")->text().isEmpty());
    QtNumericEdit* pTop = field(cDlg, "le_top");
    QCOMPARE(pTop->getMinVal(), -100.0);
    QCOMPARE(pTop->getMaxVal(), 100.0);
    QCOMPARE(pTop->getDoubleValue(), 0.0);
    QCOMPARE(pTop->getSuffix(), QString("dBm"));
    QtNumericEdit* pRange = field(cDlg, "le_range");
    QCOMPARE(pRange->getMinVal(), 10.0);
    QCOMPARE(pRange->getMaxVal(), 200.0);
    QCOMPARE(pRange->getDoubleValue(), 70.0);
    // The box starts unchecked although the chart starts with its peak markers enabled; the two
    // agree only after the box has been used or settings have been read.
    QVERIFY(!control<QCheckBox>(cDlg, "cb_peakhold")->isChecked());
    QCOMPARE(button(cDlg, "pb_resetpk")->toolTip(), QString("Reset peak hold"));
    QCOMPARE(channel(cDlg, 5)->toolTip(), QString());

    // Top and Range set the axis when edited.
    pTop->setVal(10.0);
    // The bottom is Top minus Range: 10 - 50 = -40.
    pRange->setVal(50.0);
    QCOMPARE(S::yMax(cChart), 10.0);
    QCOMPARE(S::yMin(cChart), -40.0);
}

// The peak goes in as watts and the top comes out in dBm, rounded up to the next multiple of 10. 5
// W is 36.99 dBm and gives 40, while 1 mW is exactly 0 dBm and stays at 0. A peak of 0 has no
// logarithm and gives 30.
void TestBarChartDlg::autoTop_data()
{
    QTest::addColumn<double>("dPeak");
    QTest::addColumn<double>("dTop");
    QTest::newRow("no peak") << 0.0 << 30.0;
    QTest::newRow("1 mW") << 0.001 << 0.0;
    QTest::newRow("2 mW") << 0.002 << 10.0;
    QTest::newRow("10 mW") << 0.01 << 10.0;
    QTest::newRow("1 W") << 1.0 << 30.0;
    QTest::newRow("5 W") << 5.0 << 40.0;
    QTest::newRow("-60 dBm held at -30") << 1e-9 << -30.0;
    // 10^-5.5 W is -55 dB relative to 1 W, hence -25 dBm, which rounds up to -20 and not away from
    // zero to -30.
    QTest::newRow("-25 dBm") << std::pow(10.0, -5.5) << -20.0;
}

void TestBarChartDlg::autoTop()
{
    QFETCH(double, dPeak);
    QFETCH(double, dTop);
    QCOMPARE(BarChartDlg::autoTop(dPeak), dTop);
}

void TestBarChartDlg::axisFollowsThePeaks()
{
    BarChartDlg cDlg;
    const CWidgetTimeslot& cChart = *cDlg.chart();
    choose(cDlg, {1});
    cDlg.gui_start();
    // Before the interval the chart keeps its placeholder bars and axis.
    const QList<double> lstPlaceholders = S::bars(cChart);
    // The clock has not moved since the start, so this value is recorded without reaching the
    // chart.
    cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.001, 0.0);
    QCOMPARE(S::bars(cChart), lstPlaceholders);
    QCOMPARE(S::yMax(cChart), 30.0);
    // The headline takes the first part of the feed name at once, without waiting for the
    // interval.
    QCOMPARE(control<QHeadLine>(cDlg, "l_headline")->text(), QString("Continuous"));
    afterInterval(cDlg, "Continuous:Pav:W", 0.001);
    QCOMPARE(rounded(S::bars(cChart)), QList<double>{0.0});
    QCOMPARE(S::yMax(cChart), 0.0);
    // The automatic axis spans 100 dB below its top, whatever the Range field says: a top of 0
    // gives -100, and a top of 10 gives -90.
    QCOMPARE(S::yMin(cChart), -100.0);
    afterInterval(cDlg, "Continuous:Pav:W", 0.002);
    QCOMPARE(rounded(S::bars(cChart)), QList<double>{3.01});
    QCOMPARE(S::yMax(cChart), 10.0);
    QCOMPARE(S::yMin(cChart), -90.0);
    // A record stays the chart's own copy.
    cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.004, 0.0);
    // 4 mW would be 6.02 dBm, but no interval has passed since the last update, so the chart still
    // shows 3.01.
    QCOMPARE(rounded(S::bars(cChart)), QList<double>{3.01});

    // No bars while values of the source arrive: 30 to -70 at each update.
    cDlg.gui_stop();
    // Index 0 is Off. The choice is changed while the panel is stopped and applies from the next
    // start.
    channel(cDlg, 1)->setCurrentIndex(0);
    cDlg.gui_start();
    afterInterval(cDlg, "Continuous:Pav:W", 0.002);
    QCOMPARE(cDlg.bars().iSlots, 0);
    QVERIFY(S::bars(cChart).isEmpty());
    QCOMPARE(S::yMax(cChart), 30.0);
    QCOMPARE(S::yMin(cChart), -70.0);

    // A largest peak of 1 nW holds the top at -30.
    BarChartDlg cLow;
    choose(cLow, {1});
    cLow.gui_start();
    afterInterval(cLow, "Continuous:Pav:W", 1e-9);
    QCOMPARE(S::yMax(*cLow.chart()), -30.0);
    QCOMPARE(S::yMin(*cLow.chart()), -130.0);
    // The limit applies to the axis only; the bar keeps its real level of -60 dBm.
    QCOMPARE(rounded(S::bars(*cLow.chart())), QList<double>{-60.0});
}

void TestBarChartDlg::barsOfTheChannelsInUse_data()
{
    // The position in lstItems is the bar number less one, and the number is the item of its list:
    // 0 Off, 1 Pav, 2 Ppk, 3 Average. Channels that are off leave no gap in lstBars, so {0, 0, 2,
    // 0, 3, 0, 0, 1} gives three bars.
    QTest::addColumn<QList<int>>("lstItems");
    QTest::addColumn<QList<double>>("lstBars");
    // Pav 0.001 W, Ppk 0.01 W and Average 5 (drawn as if in W).
    QTest::newRow("Bar 1") << QList<int>{1} << QList<double>{0.001};
    QTest::newRow("Bar 2 alone") << QList<int>{0, 2} << QList<double>{0.01};
    QTest::newRow("Bars 1 and 2 on one feed") << QList<int>{1, 1} << QList<double>{0.001, 0.001};
    QTest::newRow("Bars 3, 5 and 8") << QList<int>{0, 0, 2, 0, 3, 0, 0, 1} << QList<double>{0.01, 5.0, 0.001};
}

void TestBarChartDlg::barsOfTheChannelsInUse()
{
    QFETCH(QList<int>, lstItems);
    QFETCH(QList<double>, lstBars);
    BarChartDlg cDlg;
    choose(cDlg, lstItems);
    cDlg.gui_start();
    cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.001, 0.0);
    cDlg.slot_datasink_receive_data("Continuous:Ppk:W", 0.01, 0.0);
    cDlg.slot_datasink_receive_data("Continuous:Average:1", 5.0, 0.0);
    // The dialog's own record is complete before the interval has passed. It holds the values as
    // received, in watts, and after a single value per feed the averages and peaks are equal.
    QCOMPARE(cDlg.bars().iSlots, lstBars.size());
    QCOMPARE(cDlg.bars().cAvg, lstBars);
    QCOMPARE(cDlg.bars().cPeak, lstBars);
    afterInterval(cDlg, "Continuous:Ppk:W", 0.01);
    // The chart holds levels in dBm, so only the number of bars is compared here.
    QCOMPARE(S::bars(*cDlg.chart()).size(), lstBars.size());
}

void TestBarChartDlg::peakHoldAndReset()
{
    BarChartDlg cDlg;
    const CWidgetTimeslot& cChart = *cDlg.chart();
    choose(cDlg, {1});
    // Peak hold off: no markers drawn, peaks still collected.
    control<QCheckBox>(cDlg, "cb_peakhold")->click();
    // Two clicks are needed: the box starts unchecked while the chart shows peaks, so only
    // switching on and off again brings the off state to the chart.
    control<QCheckBox>(cDlg, "cb_peakhold")->click();
    QVERIFY(!S::peaksShown(cChart));
    cDlg.gui_start();
    afterInterval(cDlg, "Continuous:Pav:W", 1.0);
    afterInterval(cDlg, "Continuous:Pav:W", 0.001);
    QCOMPARE(cDlg.bars().cPeak, QList<double>{1.0});
    QCOMPARE(rounded(S::peaks(cChart)), QList<double>{30.0});
    // The axis follows the held peak of 1 W, 30 dBm, and not the last value of 1 mW, which alone
    // would give a top of 0.
    QCOMPARE(S::yMax(cChart), 30.0);

    // After a reset the marker moves down to the next value and the axis follows it.
    button(cDlg, "pb_resetpk")->click();
    QCOMPARE(cDlg.bars().cPeak, QList<double>{0.0});
    // The reset clears the dialog's record at once, but the chart keeps its old marker until the
    // next update.
    QCOMPARE(rounded(S::peaks(cChart)), QList<double>{30.0});
    afterInterval(cDlg, "Continuous:Pav:W", 0.001);
    QCOMPARE(rounded(S::peaks(cChart)), QList<double>{0.0});
    QCOMPARE(S::yMax(cChart), 0.0);
    QCOMPARE(S::yMin(cChart), -100.0);
    // Values of 0 W and below never raise a peak.
    afterInterval(cDlg, "Continuous:Pav:W", -1.0);
    QCOMPARE(cDlg.bars().cPeak, QList<double>{0.001});
    // Stop and start keep bars and peaks.
    cDlg.gui_stop();
    cDlg.gui_start();
    // The average does take the negative value; only the peak ignores it.
    QCOMPARE(cDlg.bars().cAvg, QList<double>{-1.0});
    QCOMPARE(cDlg.bars().cPeak, QList<double>{0.001});
}

void TestBarChartDlg::settingsDefaultsAndRoundTrip()
{
    // Fresh settings: autorun off, Top 0, Range 70, peak hold off, all bars Off.
    std::unique_ptr<QSettings> pEmpty = settingsFile(m_cDir.path(), "empty");
    BarChartDlg cFresh;
    // Channels and Top are moved off their defaults first, so the checks below fail if reading an
    // empty group leaves the old state in place.
    choose(cFresh, {1, 2});
    field(cFresh, "le_top")->setVal(20.0);
    cFresh.readSettings(pEmpty.get());
    QCOMPARE(field(cFresh, "le_top")->getDoubleValue(), 0.0);
    QCOMPARE(field(cFresh, "le_range")->getDoubleValue(), 70.0);
    QVERIFY(!control<QCheckBox>(cFresh, "cb_peakhold")->isChecked());
    QVERIFY(!S::peaksShown(*cFresh.chart()));
    QVERIFY(!button(cFresh, "pb_autorun")->isChecked());
    for (int i = 1; i <= BarChartDlg::s_iChannels; ++i)
        QCOMPARE(channel(cFresh, i)->currentIndex(), 0);
    QCOMPARE(S::yMax(*cFresh.chart()), 0.0);
    QCOMPARE(S::yMin(*cFresh.chart()), -70.0);

    // Top 10, Range 50, peak hold on, Bar 3 on Ppk [W].
    std::unique_ptr<QSettings> pFile = settingsFile(m_cDir.path(), "barchart");
    {
        BarChartDlg cDlg;
        choose(cDlg, {0, 0, 2});
        field(cDlg, "le_top")->setVal(10.0);
        field(cDlg, "le_range")->setVal(50.0);
        control<QCheckBox>(cDlg, "cb_peakhold")->setChecked(true);
        cDlg.writeSettings(pFile.get());
    }
    // Writes the pending changes out to the file before the keys are checked.
    pFile->sync();
    pFile->beginGroup("BarChart");
    QCOMPARE(pFile->value("barchart.top.val").toDouble(), 10.0);
    QCOMPARE(pFile->value("barchart.range.val").toDouble(), 50.0);
    QCOMPARE(pFile->value("barchart.state.pkhold").toInt(), 1);
    // A channel is saved by name and unit, not by its position in the list, and a channel that is
    // off is saved as Off:1.
    QCOMPARE(pFile->value("barchart.val.ch3").toString(), QString("Ppk:W"));
    QCOMPARE(pFile->value("barchart.val.ch8").toString(), QString("Off:1"));
    pFile->endGroup();

    BarChartDlg cDlg;
    // The feeds are announced before the settings are read, so that the lists have an entry that
    // the saved Ppk:W can match.
    announce(cDlg);
    cDlg.readSettings(pFile.get());
    QCOMPARE(field(cDlg, "le_top")->getDoubleValue(), 10.0);
    QCOMPARE(field(cDlg, "le_range")->getDoubleValue(), 50.0);
    QVERIFY(S::peaksShown(*cDlg.chart()));
    QCOMPARE(channel(cDlg, 3)->currentText(), QString("Ppk [W]"));
    QCOMPARE(channel(cDlg, 8)->currentIndex(), 0);
    QCOMPARE(S::yMax(*cDlg.chart()), 10.0);
    QCOMPARE(S::yMin(*cDlg.chart()), -40.0);
    // Until data arrives.
    cDlg.gui_start();
    afterInterval(cDlg, "Continuous:Ppk:W", 0.001);
    // The first update replaces the saved axis: 1 mW is 0 dBm, so the top drops from 10 to 0.
    QCOMPARE(S::yMax(*cDlg.chart()), 0.0);

    // A Top outside its field's range is held at the field's limit.
    pFile->setValue("BarChart/barchart.top.val", 500.0);
    cDlg.gui_stop();
    cDlg.readSettings(pFile.get());
    QCOMPARE(S::yMax(*cDlg.chart()), 100.0);
}

void TestBarChartDlg::noBarsWhileEveryChannelIsOff()
{
    BarChartDlg cDlg;
    cDlg.resize(800, 500);
    // Before any value: no bars at all.
    QVERIFY(S::bars(*cDlg.chart()).isEmpty());
    QCOMPARE(barPixels(*cDlg.chart()), 0);
    choose(cDlg, {0, 0, 0, 0, 0, 0, 0, 0});
    cDlg.gui_start();
    afterInterval(cDlg, "Continuous:Pav:W", 0.001);
    afterInterval(cDlg, "Continuous:Ppk:W", 0.002);
    // Values of the source do arrive, but with no channel in use they make no slot, and the axis
    // falls back to the top for a peak of 0.
    QCOMPARE(cDlg.bars().iSlots, 0);
    QVERIFY(S::bars(*cDlg.chart()).isEmpty());
    QCOMPARE(S::yMax(*cDlg.chart()), 30.0);
    QCOMPARE(S::yMin(*cDlg.chart()), -70.0);
    QCOMPARE(barPixels(*cDlg.chart()), 0);
    const QString sError = saveScreenshot(cDlg, "barchart_all_off");
    QVERIFY2(sError.isEmpty(), qPrintable(sError));

    // One bar on: the picture shows it.
    cDlg.gui_stop();
    channel(cDlg, 2)->setCurrentIndex(1);
    cDlg.gui_start();
    afterInterval(cDlg, "Continuous:Pav:W", 0.001);
    // Bar 2 is the only one in use, so it takes the first slot.
    QCOMPARE(S::bars(*cDlg.chart()).size(), 1);
    QVERIFY(barPixels(*cDlg.chart()) > 100);
}

void TestBarChartDlg::screenshot()
{
    BarChartDlg cDlg;
    choose(cDlg, {1, 2, 3, 1});
    control<QCheckBox>(cDlg, "cb_peakhold")->setChecked(true);
    // setChecked() does not emit clicked() as a user's click would, so the handler is called
    // directly to pass the state of the box on to the chart.
    cDlg.gui_pkhold();
    cDlg.resize(800, 500);
    cDlg.gui_start();
    // This larger Ppk comes first so that its peak is held: 0.02 W is 13.01 dBm, while the later
    // 0.008 W is 9.03 dBm, which leaves the marker visibly above its bar.
    cDlg.slot_datasink_receive_data("Continuous:Ppk:W", 0.02, 0.0);
    afterInterval(cDlg, "Continuous:Pav:W", 0.004);
    afterInterval(cDlg, "Continuous:Average:1", 0.0005);
    afterInterval(cDlg, "Continuous:Ppk:W", 0.008);
    const QString sError = saveScreenshot(cDlg, "barchart");
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
}

// The class with Q_OBJECT is defined in this source file, so the moc output is included after it.
QTEST_MAIN(TestBarChartDlg)
#include "tst_barchartdlg.moc"
