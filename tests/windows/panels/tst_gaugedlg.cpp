// The gauge window offscreen: its four gauges, the values and units they
// show, their repaint on every value, the gauge keys of the settings group
// and its picture with live values.
#include "CClock.h"
#include "CColorRepository.h"
#include "CScreenshot.h"
#include "CWidgetBasicNumeric.h"
#include "PanelFixture.h"

#include <QLabel>
#include <QTemporaryDir>

// Kept outside the unnamed namespace: inside it this would be a different type from the one that a
// friend declaration in CWidgetBasicNumeric can name.
struct CWidgetBasicNumericTestAccess {
    static QList<double> history(const CWidgetBasicNumeric& w) { return w.m_lstHistory; }
};

using namespace PanelFixture;
using A = CWidgetBasicNumericTestAccess;

namespace {

// Each feed reads measurement:name:unit. Under Continuous, item 1 of a channel list is Pav and
// item 2 is Average; the third feed belongs to another measurement, Trace.
const QStringList s_lstFeeds = {"Continuous:Pav:W", "Continuous:Average:1", "Trace:Pulse Ppk:dBm"};

// simplified() drops the padding in front of the number and the space left over when the unit text
// is empty, so "  0.000" becomes "0.000".
QString readout(const CWidgetBasicNumeric& cGauge)
{
    QString sNumber, sUnit;
    cGauge.readoutTexts(sNumber, sUnit);
    return (sNumber + QLatin1Char(' ') + sUnit).simplified();
}

// The pixels of the analog pointer's colour outside the hub round the pivot.
int pointerPixels(CWidgetBasicNumeric& cGauge)
{
    // Colours are matched within 40 steps per component, so that the blended edges of a thin
    // slanted line count too.
    const QColor cPointer = CColorRepository().GetColor(CColorRepository::AverageTrace, true);
    const QImage cImage = cGauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The pivot is taken as the middle of the bottom edge. Pixels up to a Manhattan distance of 60
    // from it are left out, so that the hub does not count as a pointer.
    const QPoint cPivot(cImage.width() / 2, cImage.height());
    int n = 0;
    for (int y = 0; y < cImage.height(); ++y) {
        for (int x = 0; x < cImage.width(); ++x) {
            const QColor c = cImage.pixelColor(x, y);
            const bool bNear = qAbs(c.red() - cPointer.red()) < 40 && qAbs(c.green() - cPointer.green()) < 40
                               && qAbs(c.blue() - cPointer.blue()) < 40;
            n += bNear && (QPoint(x, y) - cPivot).manhattanLength() > 60 ? 1 : 0;
        }
    }
    return n;
}

} // namespace

class TestGaugeDlg : public QObject
{
    Q_OBJECT

private slots:
    // The clock stays in its reset state here; a test that needs manual time switches it on
    // itself, and cleanup() takes that back.
    void init() { CClock::reset(); }
    void cleanup() { CClock::reset(); }
    void gaugesAndLabels();
    void valuesAndUnits_data();
    void valuesAndUnits();
    void everyTakingGaugeRepaintsAtOnce();
    void freshDefaults();
    void gaugeKeysRoundTrip();
    void noValueBeforeTheFirstOfARun();
    void screenshot();

private:
    QTemporaryDir m_cDir;
};

void TestGaugeDlg::gaugesAndLabels()
{
    GaugeDlg cDlg;
    for (int i = 0; i < GaugeDlg::s_iChannels; ++i) {
        // Gauges are counted from 0, while channels and widget names count from 1: gauge(0) sits
        // in w_gauge_1 and shows channel 1.
        const CWidgetBasicNumeric& cGauge = *cDlg.gauge(i);
        QCOMPARE(cGauge.parentWidget(), control<QFrame>(cDlg, QString("w_gauge_%1").arg(i + 1)));
        QCOMPARE(cGauge.m_eMode, CWidgetBasicNumeric::MODE_DIGITAL);
        QCOMPARE(cGauge.m_sUnit, QString());
        // The history starts with one entry of 0.0 rather than empty, so its size alone does not
        // tell whether a value has arrived.
        QCOMPARE(A::history(cGauge), QList<double>{0.0});
        // Both labels start empty.
        QVERIFY(control<QLabel>(cDlg, QString("l_ch_%1").arg(i + 1))->text().isEmpty());
        QVERIFY(control<QLabel>(cDlg, QString("l_anlys_%1").arg(i + 1))->text().isEmpty());
    }
    QCOMPARE(control<QLabel>(cDlg, "qheadline_2")->text(), QString("  Gauges"));
    QCOMPARE(button(cDlg, "pb_start")->toolTip(), QString("Start analysis"));
    choose(cDlg, {0, 1}, s_lstFeeds);
    QCOMPARE(control<QLabel>(cDlg, "l_ch_2")->text(), QString("2 "));
    QCOMPARE(control<QLabel>(cDlg, "l_anlys_2")->text(), QString("Pav"));
}

// Watts are shown as 10 * log10(|W| / 0.001) dBm, so 1 W gives 30, and 0 W, which has no
// logarithm, is shown as -199.99. Values in dBm or with unit 1 pass unchanged. Level readouts have
// three decimals and are padded to at least seven characters; dimensionless ones are plain.
void TestGaugeDlg::valuesAndUnits_data()
{
    QTest::addColumn<QString>("sFeed");
    QTest::addColumn<double>("dValue");
    QTest::addColumn<double>("dShown");
    QTest::addColumn<QString>("sUnit");
    QTest::addColumn<QString>("sReadout");
    QTest::newRow("1 mW") << "Continuous:Pav:W" << 0.001 << 0.0 << "dBm" << "  0.000";
    QTest::newRow("1 W") << "Continuous:Pav:W" << 1.0 << 30.0 << "dBm" << " 30.000";
    QTest::newRow("0 W") << "Continuous:Pav:W" << 0.0 << -199.99 << "dBm" << "-199.990";
    QTest::newRow("-1 mW by its magnitude") << "Continuous:Pav:W" << -0.001 << 0.0 << "dBm" << "  0.000";
    QTest::newRow("dBm passes") << "Trace:Pulse Ppk:dBm" << -12.5 << -12.5 << "dBm" << "-12.500";
    QTest::newRow("1 passes") << "Continuous:Average:1" << 17.0 << 17.0 << "1" << "17";
    // A dimensionless value reads as a plain number, not as "1.1 m1".
    QTest::newRow("1 without prefix") << "Continuous:Average:1" << 0.0011 << 0.0011 << "1" << "0.0011";
}

void TestGaugeDlg::valuesAndUnits()
{
    QFETCH(QString, sFeed);
    QFETCH(double, dValue);
    QFETCH(double, dShown);
    QFETCH(QString, sUnit);
    QFETCH(QString, sReadout);
    GaugeDlg cDlg;
    announce(cDlg, s_lstFeeds);
    // The parts of the feed name are used in order: part 0 selects the source, then parts 1 and 2,
    // name and unit, find the entry in the channel's list. The measurement has to be chosen first,
    // because the rows come from two different ones.
    const QString sMeas = sFeed.section(':', 0, 0);
    source(cDlg)->setCurrentText(sMeas);
    cDlg.selectMeasurement(sMeas);
    channel(cDlg, 1)->setCurrentIndex(
        CSinkFeeds::findItem(channel(cDlg, 1), sFeed.section(':', 1, 1), sFeed.section(':', 2, 2)));
    cDlg.gui_start();
    cDlg.slot_datasink_receive_data(sFeed, dValue, 0.0);
    const CWidgetBasicNumeric& cGauge = *cDlg.gauge(0);
    QCOMPARE(cGauge.m_sUnit, sUnit);
    // The first value replaces the starting 0.0 instead of being added after it.
    QCOMPARE(A::history(cGauge).size(), 1);
    // An absolute tolerance is used because the logarithm leaves rounding errors, and the relative
    // one of QCOMPARE is of no use where 0 is expected.
    QVERIFY2(qAbs(A::history(cGauge).first() - dShown) < 1e-9, qPrintable(QString::number(A::history(cGauge).first())));
    // The second gauge has no channel chosen and keeps its starting entry.
    QCOMPARE(A::history(*cDlg.gauge(1)), QList<double>{0.0});
    QString sNumber, sUnitText;
    cGauge.readoutTexts(sNumber, sUnitText);
    QCOMPARE(sNumber, sReadout);
    // The unit is kept in m_sUnit, but the readout text for it stays empty.
    QVERIFY2(sUnitText.isEmpty(), qPrintable(sUnitText));
}

void TestGaugeDlg::everyTakingGaugeRepaintsAtOnce()
{
    // Time stands still between the start and the value, so a repaint can't be explained by an
    // elapsed interval.
    CClock::setManual(true);
    GaugeDlg cDlg;
    choose(cDlg, {1, 1, 2, 2}, s_lstFeeds);
    cDlg.resize(640, 480);
    cDlg.show();
    // Paint events reach the gauges only once the window is exposed, so counting before this would
    // miss them.
    QVERIFY(QTest::qWaitForWindowExposed(&cDlg));
    cDlg.gui_start();
    CPaintCounter cFirstTwo, cOthers;
    cFirstTwo.watch(cDlg.gauge(0));
    cFirstTwo.watch(cDlg.gauge(1));
    cOthers.watch(cDlg.gauge(2));
    cOthers.watch(cDlg.gauge(3));
    // Discards the paints counted up to here, so that the next counts belong to the value alone.
    cFirstTwo.take();
    cOthers.take();
    // Within the repaint interval: only the two gauges that take the value paint.
    cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.01, 0.0);
    // One paint for each of the two gauges on Pav.
    QCOMPARE(cFirstTwo.take(), 2);
    QCOMPARE(cOthers.take(), 0);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(cDlg.gauge(i)->m_sUnit, QString("dBm"));
        QCOMPARE(A::history(*cDlg.gauge(i)).last(), 10.0);
    }
}

void TestGaugeDlg::freshDefaults()
{
    std::unique_ptr<QSettings> pEmpty = settingsFile(m_cDir.path(), "empty");
    GaugeDlg cDlg;
    // The channels are switched on first, so that their return to index 0 is the work of
    // readSettings().
    choose(cDlg, {1, 1, 1, 1}, s_lstFeeds);
    cDlg.readSettings(pEmpty.get());
    for (int i = 0; i < GaugeDlg::s_iChannels; ++i) {
        const CWidgetBasicNumeric& cGauge = *cDlg.gauge(i);
        QCOMPARE(cGauge.m_eMode, CWidgetBasicNumeric::MODE_DIGITAL);
        // A new gauge has an empty unit; reading a group without keys sets it to dBm.
        QCOMPARE(cGauge.m_sUnit, QString("dBm"));
        QCOMPARE(A::history(cGauge), QList<double>{0.0});
        QCOMPARE(cGauge.m_dMean, 0.0);
        QVERIFY(!cGauge.m_bFixedRange);
        QCOMPARE(cGauge.m_dScaleBottom, -70.0);
        QCOMPARE(cGauge.m_dScaleTop, 30.0);
        QCOMPARE(channel(cDlg, i + 1)->currentIndex(), 0);
    }
}

void TestGaugeDlg::gaugeKeysRoundTrip()
{
    std::unique_ptr<QSettings> pFile = settingsFile(m_cDir.path(), "gauge");
    {
        GaugeDlg cDlg;
        choose(cDlg, {0, 1}, s_lstFeeds);
        cDlg.gui_start();
        cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.01, 0.0);
        // 0.01 W and 0.1 W are 10 and 20 dBm, so the mean saved below is 15.
        cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.1, 0.0);
        CWidgetBasicNumeric& cGauge = *cDlg.gauge(1);
        cGauge.slot_mode_analog();
        // The fixed range is set to values other than the defaults of -70 and 30, so a range that
        // was not saved would show.
        cGauge.m_bFixedRange = true;
        cGauge.m_dScaleBottom = 0.0;
        cGauge.m_dScaleTop = 50.0;
        cDlg.writeSettings(pFile.get());
    }
    pFile->sync();
    pFile->beginGroup("Gauge");
    QCOMPARE(pFile->value("gauge.val.ch2").toString(), QString("Pav:W"));
    // The key numbers differ: gauge.val counts channels from 1, the other keys count gauges from
    // 0. Channel 2 and gauge(1) are the same gauge, saved under val.ch2 and mode.ch1.
    QCOMPARE(pFile->value("gauge.mode.ch1").toInt(), 2);
    QCOMPARE(pFile->value("gauge.unit.ch1").toString(), QString("dBm"));
    QCOMPARE(pFile->value("gauge.afix.ch1").toInt(), 1);
    QCOMPARE(pFile->value("gauge.amin.ch1").toDouble(), 0.0);
    QCOMPARE(pFile->value("gauge.amax.ch1").toDouble(), 50.0);
    QCOMPARE(pFile->value("gauge.aver.ch1").toDouble(), 15.0);
    QCOMPARE(pFile->value("gauge.mode.ch0").toInt(), 0);
    // Four gauges use the numbers 0 to 3, so a key for 4 must not exist.
    QVERIFY(!pFile->contains("gauge.mode.ch4"));
    pFile->endGroup();

    GaugeDlg cDlg;
    announce(cDlg, s_lstFeeds);
    cDlg.readSettings(pFile.get());
    const CWidgetBasicNumeric& cGauge = *cDlg.gauge(1);
    QCOMPARE(channel(cDlg, 2)->currentText(), QString("Pav [W]"));
    QCOMPARE(cGauge.m_eMode, CWidgetBasicNumeric::MODE_ANALOG);
    QVERIFY(cGauge.m_bFixedRange);
    QCOMPARE(cGauge.m_dScaleBottom, 0.0);
    QCOMPARE(cGauge.m_dScaleTop, 50.0);
    // The single values are not saved; the history restarts with the saved mean as its only entry.
    QCOMPARE(A::history(cGauge), QList<double>{15.0});
    QCOMPARE(cDlg.gauge(0)->m_eMode, CWidgetBasicNumeric::MODE_DIGITAL);

    // A display mode that no gauge has reads as digital.
    pFile->setValue("Gauge/gauge.mode.ch1", 7);
    cDlg.readSettings(pFile.get());
    QCOMPARE(cGauge.m_eMode, CWidgetBasicNumeric::MODE_DIGITAL);
}

void TestGaugeDlg::noValueBeforeTheFirstOfARun()
{
    std::unique_ptr<QSettings> pFile = settingsFile(m_cDir.path(), "restart");
    {
        GaugeDlg cDlg;
        // The starting entry of 0.0 in the history is not shown as a value; dashes stand in its
        // place.
        QVERIFY(readout(*cDlg.gauge(0)) == "- - -");
        choose(cDlg, {1, 1}, s_lstFeeds);
        cDlg.gauge(1)->slot_mode_analog();
        cDlg.gui_start();
        cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.01, 0.0);
        QCOMPARE(readout(*cDlg.gauge(0)), QString("10.000"));
        cDlg.writeSettings(pFile.get());
    }
    // After a restart the saved state is back, but no value of this run yet.
    GaugeDlg cDlg;
    cDlg.setDisableLCD(false);
    announce(cDlg, s_lstFeeds);
    cDlg.readSettings(pFile.get());
    cDlg.resize(640, 480);
    cDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cDlg));
    CWidgetBasicNumeric& cDigital = *cDlg.gauge(0);
    CWidgetBasicNumeric& cAnalog = *cDlg.gauge(1);
    // The mean of 10 dBm is restored but must not look like a live value: the digital gauge shows
    // dashes and the analog one draws no pointer.
    QCOMPARE(cDigital.m_dMean, 10.0);
    QCOMPARE(cAnalog.m_eMode, CWidgetBasicNumeric::MODE_ANALOG);
    QCOMPARE(readout(cDigital), QString("- - -"));
    QCOMPARE(pointerPixels(cAnalog), 0);
    const QString sError = saveScreenshot(cDlg, "gauge_restarted");
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
    // Not even once the panel runs: only a value shows.
    cDlg.gui_start();
    QCOMPARE(readout(cDigital), QString("- - -"));
    cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.001, 0.0);
    // 1 mW is exactly 0 dBm, so this also shows that a real zero reads differently from no value.
    QCOMPARE(readout(cDigital), QString("0.000"));
    // Both gauges are on Pav, so the one value also brings the pointer of the analog gauge into
    // view.
    QVERIFY(pointerPixels(cAnalog) > 20);
}

void TestGaugeDlg::screenshot()
{
    GaugeDlg cDlg;
    cDlg.setDisableLCD(false);
    // Gauges 1, 2 and 4 share Pav in digital, analog and historic display, and gauge 3 shows
    // Average.
    choose(cDlg, {1, 1, 2, 1}, s_lstFeeds);
    cDlg.gauge(1)->slot_mode_analog();
    cDlg.gauge(3)->slot_mode_historic();
    cDlg.resize(800, 600);
    cDlg.gui_start();
    for (int i = 0; i < 12; ++i) {
        // The power cycles through 2.0 to 2.8 mW, about 3.01 to 4.47 dBm, so that the historic
        // display has a changing curve to draw.
        cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.002 + 0.0002 * (i % 5), 0.0);
        cDlg.slot_datasink_receive_data("Continuous:Average:1", 64.0 + i, 0.0);
    }
    const QString sError = saveScreenshot(cDlg, "gauge");
    QVERIFY2(sError.isEmpty(), qPrintable(sError));

    // A dimensionless feed, such as a ratio of two channels, in the three displays.
    GaugeDlg cRatio;
    cRatio.setDisableLCD(false);
    choose(cRatio, {2, 2, 2}, s_lstFeeds);
    cRatio.gauge(1)->slot_mode_analog();
    cRatio.gauge(2)->slot_mode_historic();
    cRatio.resize(800, 600);
    cRatio.gui_start();
    for (int i = 0; i < 12; ++i)
        cRatio.slot_datasink_receive_data("Continuous:Average:1", 1.8 + 0.05 * (i % 5), 0.0);
    // The last pass has i = 11, and 11 % 5 = 1 gives 1.8 + 0.05 = 1.85, read without a unit or a
    // prefix.
    QCOMPARE(readout(*cRatio.gauge(0)), QString("1.85"));
    const QString sRatioError = saveScreenshot(cRatio, "gauge_dimensionless");
    QVERIFY2(sRatioError.isEmpty(), qPrintable(sRatioError));
}

QTEST_MAIN(TestGaugeDlg)
#include "tst_gaugedlg.moc"
