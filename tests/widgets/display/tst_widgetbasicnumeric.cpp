/*
 * Feeds values, wheel turns and key presses to a numeric gauge widget and checks its history, its
 * scale, its label texts and the picture it paints. Every test after the one-time setup builds its
 * own gauges, so no unit, history or range passes from one test to the next. Results come back in
 * three ways: from the widget's own fields, through the access struct, or as an image from render.
 * The pixel tests fix the widget's size and mode before rendering, because their coordinates hold
 * for that size only. Data-driven tests take their rows from the slot with the same name plus
 * _data.
 */
#include "CScreenshot.h"
#include "WidgetPicture.h"
#include "CStyleSheetRepository.h"
#include "CWidgetBasicNumeric.h"

#include <QPainter>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>
#include <limits>

// Static readers for the widget's state and its text functions, so that the tests can check
// figures directly and not only through pixels. Nothing here changes the gauge.
struct CWidgetBasicNumericTestAccess {
    static QList<double> history(const CWidgetBasicNumeric &w) { return w.m_lstHistory; }
    static double minimum(const CWidgetBasicNumeric &w) { return w.m_dHistoryMin; }
    static double maximum(const CWidgetBasicNumeric &w) { return w.m_dHistoryMax; }
    static double smoothed(const CWidgetBasicNumeric &w) { return w.m_dSmoothed; }
    static QString prefix(const CWidgetBasicNumeric &w)
    {
        QString sPrefix;
        double dFactor = 0.0;
        w.scalePrefix(sPrefix, dFactor);
        return sPrefix;
    }
    // Text of scale mark j, where 0 is the bottom and 10 the top of the current scale. The factor
    // comes from scalePrefix, as in prefix(), so label and prefix belong together. On a scale of 0
    // to 1 W with prefix "m", j = 5 is 0.5 W and reads "500".
    static QString label(const CWidgetBasicNumeric &w, int j)
    {
        QString sPrefix;
        double dFactor = 0.0;
        w.scalePrefix(sPrefix, dFactor);
        return w.labelText(w.m_dScaleBottom + j * (w.m_dScaleTop - w.m_dScaleBottom) / 10.0, dFactor);
    }
    static QString bottom(const CWidgetBasicNumeric &w)
    {
        QString sPrefix;
        double dFactor = 0.0;
        w.scalePrefix(sPrefix, dFactor);
        return w.bottomText(sPrefix, dFactor);
    }
};

namespace {

using A = CWidgetBasicNumericTestAccess;

const double c_dNaN = std::numeric_limits<double>::quiet_NaN();

// True as soon as one pixel in the box differs from the background. QRect's right() and bottom()
// are the last column and row inside the box, hence the <= in both loops. The box has to lie
// within the image, since the coordinates go to pixelColor unchecked.
bool painted(const QImage &cImage, const QRect &cBox)
{
    for (int y = cBox.top(); y <= cBox.bottom(); ++y)
        for (int x = cBox.left(); x <= cBox.right(); ++x)
            if (cImage.pixelColor(x, y) != c_cBackground)
                return true;
    return false;
}

// Sends one wheel notch straight to the gauge. Qt counts angle deltas in eighths of a degree, so
// 120 is the usual 15 degree step. sendEvent returns after the event has been handled, so the
// caller can check the scale at once and the event can live on the stack.
void turnWheel(CWidgetBasicNumeric &cGauge, bool bUp, Qt::KeyboardModifiers eModifiers)
{
    QWheelEvent cEvent(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, bUp ? 120 : -120), Qt::NoButton,
                       eModifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&cGauge, &cEvent);
}

} // namespace

class TestWidgetBasicNumeric : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. The fixed factor of 1.0 keeps sizes and pixel positions
    // independent of the screen the tests run on.
    void initTestCase() { CStyleSheetRepository::setScreenScalingOverride(1.0); }

    // A new gauge holds three blanks as its unit, so the first "W" already counts as a change of
    // unit. That change starts the history afresh and sets mean, minimum, maximum and smoothed
    // value to the new value. It also drops a fixed range: the flag is set by hand beforehand to
    // show that it is cleared and that 5.0 gets the automatic scale 0 to 10.
    void firstValueIsAUnitChange()
    {
        CWidgetBasicNumeric cGauge(nullptr);
        QCOMPARE(cGauge.m_sUnit, QStringLiteral("   "));
        cGauge.m_bFixedRange = true;
        cGauge.SetValue(5.0, "W");
        QCOMPARE(A::history(cGauge), QList<double>({5.0}));
        QCOMPARE(cGauge.m_dMean, 5.0);
        QCOMPARE(A::minimum(cGauge), 5.0);
        QCOMPARE(A::maximum(cGauge), 5.0);
        QCOMPARE(A::smoothed(cGauge), 5.0);
        QVERIFY(!cGauge.m_bFixedRange);
        QCOMPARE(cGauge.m_dScaleTop, 10.0);
        QCOMPARE(cGauge.m_dScaleBottom, 0.0);
    }

    void historyKeepsNine()
    {
        CWidgetBasicNumeric cGauge(nullptr);
        // Ten values for nine places: the 1 falls out and 2 to 10 remain, with mean 54 / 9 = 6 and
        // minimum 2.
        for (int i = 1; i <= 10; ++i)
            cGauge.SetValue(i, "W");
        QCOMPARE(A::history(cGauge).size(), 9);
        QCOMPARE(A::history(cGauge).first(), 2.0);
        QCOMPARE(cGauge.m_dMean, 6.0);
        QCOMPARE(A::minimum(cGauge), 2.0);
        // Smoothing with 8/9 of the old value, computed in floating point.
        double dSmoothed = 1.0;
        // The smoothed value is not worked out from the nine kept values. It starts at the first
        // value, 1, and takes in a ninth of each new one, so the dropped 1 still has a share in
        // it.
        for (int i = 2; i <= 10; ++i)
            dSmoothed = dSmoothed * (8.0 / 9.0) + i * (1.0 - 8.0 / 9.0);
        QVERIFY(qFuzzyCompare(A::smoothed(cGauge), dSmoothed));
    }

    void automaticRange_data()
    {
        QTest::addColumn<QString>("sUnit");
        QTest::addColumn<QList<double>>("adValues");
        QTest::addColumn<double>("dTop");
        QTest::addColumn<double>("dBottom");
        // The dB rows show that the scale depends on the order of the values. -40.2 to -40.4 gives
        // -39 to -41, and -39.5 still lies inside, so that scale stays although the spread has
        // grown to 0.9. In the next row -38.9 lies above -39, so a new and wider scale is chosen,
        // -38 to -44.
        QTest::newRow("dBm spread 0.2") << "dBm" << QList<double>({-40.2, -40.4, -40.3}) << -39.0 << -41.0;
        QTest::newRow("dBm kept inside") << "dBm" << QList<double>({-40.2, -40.4, -40.0, -39.5}) << -39.0 << -41.0;
        QTest::newRow("dBm left the scale") << "dBm" << QList<double>({-40.2, -38.9}) << -38.0 << -44.0;
        QTest::newRow("dB spread 4") << "dB" << QList<double>({-2.0, 2.0}) << 10.0 << -10.0;
        QTest::newRow("dB spread 30") << "dB" << QList<double>({-20.0, 10.0}) << 0.0 << -100.0;
        QTest::newRow("watts 0.3 to 0.8") << "W" << QList<double>({0.3, 0.8, 0.5}) << 1.0 << 0.0;
        // Linear units keep zero on the scale. With both signs the scale is symmetric, -5 to 5;
        // with negative values only, zero becomes the top. An all-zero history still gets a span,
        // 0 to 1, and percent stays at 0 to 100 even for a value of 150.
        QTest::newRow("both signs") << "V" << QList<double>({-3.0, 1.0}) << 5.0 << -5.0;
        QTest::newRow("negative") << "V" << QList<double>({-3.0, -1.0}) << 0.0 << -5.0;
        QTest::newRow("zero maximum") << "V" << QList<double>({0.0, 0.0}) << 1.0 << 0.0;
        QTest::newRow("percent") << "%" << QList<double>({150.0}) << 100.0 << 0.0;
    }

    void automaticRange()
    {
        QFETCH(QString, sUnit);
        QFETCH(QList<double>, adValues);
        QFETCH(double, dTop);
        QFETCH(double, dBottom);
        CWidgetBasicNumeric cGauge(nullptr);
        // The values go in one by one, and the scale is read only after the last, so a row tests
        // the whole sequence and not just its final value.
        for (const double d : adValues)
            cGauge.SetValue(d, sUnit);
        QCOMPARE(cGauge.m_dScaleTop, dTop);
        QCOMPARE(cGauge.m_dScaleBottom, dBottom);
    }

    void linearLabels()
    {
        CWidgetBasicNumeric cGauge(nullptr);
        cGauge.SetValue(0.3, "W");
        cGauge.SetValue(0.8, "W");
        QCOMPARE(A::prefix(cGauge), QStringLiteral("m"));
        QCOMPARE(A::label(cGauge, 0), QStringLiteral("0"));
        QCOMPARE(A::label(cGauge, 5), QStringLiteral("500"));
        QCOMPARE(A::label(cGauge, 10), QStringLiteral("1000"));
        QCOMPARE(A::bottom(cGauge), QStringLiteral("mW"));
        // Only the scale top is changed here, not the values. The prefix stays "m", so the top
        // label becomes 5000 and does not turn into "5".
        cGauge.m_dScaleTop = 5.0;
        QCOMPARE(A::label(cGauge, 10), QStringLiteral("5000"));
        cGauge.SetValue(-40.0, "dBm");
        // A spread of 0.25 dB gives the scale -41 to -39, so mark 1 lies at -41 + 0.2 = -40.8. The
        // change from "W" also has to drop the prefix, since dB values are shown unscaled.
        cGauge.SetValue(-40.25, "dBm");
        QCOMPARE(A::prefix(cGauge), QString());
        QCOMPARE(A::label(cGauge, 1), QStringLiteral("-40.8"));
        QCOMPARE(A::bottom(cGauge), QStringLiteral("dBm"));
        // Without a unit the labels are the values themselves: 0.5 reads 0.5, not 500.
        cGauge.SetValue(0.3, "1");
        // The labels 0.5 and 1 need a scale of 0 to 1. They would come out differently if the dBm
        // values around -40 were still in the history after the change of unit.
        cGauge.SetValue(0.8, "1");
        QCOMPARE(A::prefix(cGauge), QString());
        QCOMPARE(A::label(cGauge, 5), QStringLiteral("0.5"));
        QCOMPARE(A::label(cGauge, 10), QStringLiteral("1"));
        cGauge.SetValue(1.2e4, "1");
        QCOMPARE(A::label(cGauge, 10), QStringLiteral("2e+04"));
    }

    void percentPlainWheelKeepsTheRange()
    {
        CWidgetBasicNumeric cGauge(nullptr);
        cGauge.resize(300, 200);
        cGauge.setMode(CWidgetBasicNumeric::MODE_ANALOG);
        cGauge.SetValue(50.0, "%");
        const QImage cAuto = render(cGauge);
        // A plain turn shifts the range for other units, but for percent 0 to 100 stays. The turn
        // still fixes the range, which shows in the flag and in the picture. The turn with Shift
        // below does change the span, from 100 to 200.
        turnWheel(cGauge, true, Qt::NoModifier);
        QCOMPARE(cGauge.m_dScaleTop, 100.0);
        QCOMPARE(cGauge.m_dScaleBottom, 0.0);
        QVERIFY(cGauge.m_bFixedRange);
        // "AUTO" at the top right is gone.
        QVERIFY(painted(cAuto, QRect(200, 10, 90, 20)));
        QVERIFY(!painted(render(cGauge), QRect(200, 10, 90, 20)));
        turnWheel(cGauge, false, Qt::ShiftModifier);
        QCOMPARE(cGauge.m_dScaleTop, 200.0);
    }

    void wheel_data()
    {
        QTest::addColumn<QString>("sUnit");
        QTest::addColumn<double>("dTop");
        QTest::addColumn<double>("dBottom");
        QTest::addColumn<bool>("bUp");
        QTest::addColumn<bool>("bModifier");
        QTest::addColumn<double>("dNewTop");
        QTest::addColumn<double>("dNewBottom");
        // Without a modifier the wheel shifts both ends by the same amount; with one it changes
        // the span, up for narrower and down for wider. For dB the top is held: 0 to -20 becomes 0
        // to -10. Spans of 1 and 100 dB are the limits and stay as they are.
        QTest::newRow("dB shift up") << "dBm" << -39.0 << -41.0 << true << false << -38.0 << -40.0;
        QTest::newRow("dB span 1 stays") << "dBm" << 0.0 << -1.0 << true << true << 0.0 << -1.0;
        QTest::newRow("dB span 100 stays") << "dBm" << 0.0 << -100.0 << false << true << 0.0 << -100.0;
        QTest::newRow("dB span 20 narrows") << "dBm" << 0.0 << -20.0 << true << true << 0.0 << -10.0;
        QTest::newRow("linear shift down") << "W" << 1.0 << 0.0 << false << false << 0.9 << -0.1;
        // A linear scale that starts at zero keeps its zero and only the top moves, 1 to 2. Any
        // other is changed about its middle: 1 to 3 has the centre 2, and half the span gives 1.5
        // to 2.5.
        QTest::newRow("linear span from zero") << "W" << 1.0 << 0.0 << false << true << 2.0 << 0.0;
        QTest::newRow("linear span re-centred") << "V" << 3.0 << 1.0 << true << true << 2.5 << 1.5;
        QTest::newRow("percent capped") << "%" << 1000.0 << 0.0 << false << true << 1000.0 << 0.0;
    }

    void wheel()
    {
        QFETCH(QString, sUnit);
        QFETCH(double, dTop);
        QFETCH(double, dBottom);
        QFETCH(bool, bUp);
        QFETCH(bool, bModifier);
        QFETCH(double, dNewTop);
        QFETCH(double, dNewBottom);
        CWidgetBasicNumeric cGauge(nullptr);
        cGauge.SetValue(0.5, sUnit);
        // The ends are set after SetValue, because the first value of a new unit chooses a scale
        // itself and would overwrite them.
        cGauge.m_dScaleTop = dTop;
        cGauge.m_dScaleBottom = dBottom;
        turnWheel(cGauge, bUp, bModifier ? Qt::ControlModifier : Qt::NoModifier);
        // qFuzzyCompare works relative to the size of its arguments and is of no use when one of
        // them is 0. Adding 1.0 to both sides makes rows with an expected 0.0 comparable.
        QVERIFY2(qFuzzyCompare(1.0 + cGauge.m_dScaleTop, 1.0 + dNewTop), qPrintable(QString::number(cGauge.m_dScaleTop)));
        QVERIFY2(qFuzzyCompare(1.0 + cGauge.m_dScaleBottom, 1.0 + dNewBottom),
                 qPrintable(QString::number(cGauge.m_dScaleBottom)));
        QVERIFY(cGauge.m_bFixedRange);
    }

    void toDefault_data()
    {
        QTest::addColumn<QString>("sUnit");
        QTest::addColumn<double>("dTop");
        QTest::addColumn<double>("dBottom");
        QTest::newRow("dB") << "dBm" << 30.0 << -70.0;
        QTest::newRow("percent") << "%" << 100.0 << 0.0;
        QTest::newRow("watts") << "W" << 1000.0 << 0.0;
    }

    // The default range depends on the unit alone, not on the value 0.5, and counts as fixed.
    // slot_autorange(true) then gives the range free again.
    void toDefault()
    {
        QFETCH(QString, sUnit);
        QFETCH(double, dTop);
        QFETCH(double, dBottom);
        CWidgetBasicNumeric cGauge(nullptr);
        cGauge.SetValue(0.5, sUnit);
        cGauge.slot_todefault();
        QCOMPARE(cGauge.m_dScaleTop, dTop);
        QCOMPARE(cGauge.m_dScaleBottom, dBottom);
        QVERIFY(cGauge.m_bFixedRange);
        cGauge.slot_autorange(true);
        QVERIFY(!cGauge.m_bFixedRange);
    }

    // The unit "1" is normally left out below the scale and appears only while Control is held.
    // The widget remembers the key between events, so the release has to reach it as well, or the
    // "1" would stay.
    void unitOneShowsSpanOnlyWithControl()
    {
        CWidgetBasicNumeric cGauge(nullptr);
        cGauge.SetValue(0.5, "1");
        QCOMPARE(A::bottom(cGauge), QString());
        // As a platform reports Control pressed alone: QKeyEvent adds the key's own modifier.
        QKeyEvent cPress(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
        QApplication::sendEvent(&cGauge, &cPress);
        QCOMPARE(A::bottom(cGauge), QStringLiteral("1"));
        QKeyEvent cRelease(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        QApplication::sendEvent(&cGauge, &cRelease);
        QCOMPARE(A::bottom(cGauge), QString());
    }

    // N and D are each pressed while another mode is active, so a key without effect would fail
    // the check.
    void keysSelectTheDisplay()
    {
        CWidgetBasicNumeric cGauge(nullptr);
        QTest::keyClick(&cGauge, Qt::Key_A);
        QCOMPARE(cGauge.m_eMode, CWidgetBasicNumeric::MODE_ANALOG);
        QTest::keyClick(&cGauge, Qt::Key_N);
        QCOMPARE(cGauge.m_eMode, CWidgetBasicNumeric::MODE_HISTORIC);
        QTest::keyClick(&cGauge, Qt::Key_D);
        QCOMPARE(cGauge.m_eMode, CWidgetBasicNumeric::MODE_DIGITAL);
    }

    void labelSetsByWidth()
    {
        // The two widths lie on either side of the limit for the fuller set of labels: at 250
        // label 1 is left out, at 251 it is painted. The second box is painted at both widths,
        // which shows that the gap at 250 is one missing label and not an empty picture.
        for (const int iWidth : {250, 251}) {
            CWidgetBasicNumeric cGauge(nullptr);
            cGauge.resize(iWidth, 150);
            cGauge.setMode(CWidgetBasicNumeric::MODE_ANALOG);
            cGauge.SetValue(0.99, "W");
            // R 125; label 1 at 26 degrees on radius 70: (63, 120).
            const QImage cImage = render(cGauge);
            QCOMPARE(painted(cImage, QRect(50, 114, 26, 12)), iWidth == 251);
            QVERIFY(painted(cImage, QRect(45, 132, 24, 12)));
        }
    }

    void readoutTexts_data()
    {
        QTest::addColumn<bool>("bValid");
        QTest::addColumn<double>("dValue");
        QTest::addColumn<QString>("sUnit");
        QTest::addColumn<QString>("sNumber");
        QTest::addColumn<QString>("sUnitText");
        QTest::newRow("dB without unit") << true << -45.123 << "dBm" << "-45.123" << "";
        QTest::newRow("linear with prefix") << true << 2.5e-3 << "W" << "2.5" << "mW";
        // Validity is set before the value, and SetValue does not change it: the gauge still
        // answers with dashes and three blanks, although 1.0 W has arrived.
        QTest::newRow("invalid") << false << 1.0 << "W" << "- - - " << "   ";
        // A dimensionless value: a plain number, no prefix that reads as a unit.
        QTest::newRow("1, small") << true << 1.1e-3 << "1" << "0.0011" << "";
        QTest::newRow("1, ratio") << true << 1.9234 << "1" << "1.923" << "";
        QTest::newRow("1, large") << true << 64000.0 << "1" << "6.4e+04" << "";
    }

    void readoutTexts()
    {
        QFETCH(bool, bValid);
        QFETCH(double, dValue);
        QFETCH(QString, sUnit);
        QFETCH(QString, sNumber);
        QFETCH(QString, sUnitText);
        CWidgetBasicNumeric cGauge(nullptr);
        cGauge.setValid(bValid);
        cGauge.SetValue(dValue, sUnit);
        QString sN, sU;
        cGauge.readoutTexts(sN, sU);
        QCOMPARE(sN, sNumber);
        QCOMPARE(sU, sUnitText);
    }

    // Two gauges show the same digits with opposite signs, each with a history of its own. Only
    // cell 0 may differ between the pictures, so the sign has a fixed place and does not move the
    // digits.
    void historicSignTube()
    {
        QImage acPictures[2];
        for (int i = 0; i < 2; ++i) {
            CWidgetBasicNumeric cGauge(nullptr);
            cGauge.resize(440, 100);
            cGauge.setValid(true);
            cGauge.setMode(CWidgetBasicNumeric::MODE_HISTORIC);
            cGauge.SetValue(i == 0 ? -45.123 : 45.123, "dBm");
            acPictures[i] = render(cGauge);
        }
        const auto cell = nixieCell;
        QVERIFY(cell(acPictures[0], 0) != cell(acPictures[1], 0));
        for (int k = 1; k <= 8; ++k)
            QCOMPARE(cell(acPictures[0], k), cell(acPictures[1], k));
        // The digits of 45.123 are all different, so two equal neighbouring cells cannot both show
        // digits of it. The number therefore starts after cell 1 and is not pushed to the left.
        QCOMPARE(cell(acPictures[0], 1), cell(acPictures[0], 2));
        QVERIFY(cell(acPictures[0], 2) != cell(acPictures[0], 3));
    }

    // Marked invalid, the analog display keeps its scale but shows no pointer
    // and no marks: the picture of a gauge that has no value.
    void analogPointerOnlyWhenValid()
    {
        CWidgetBasicNumeric cGauge(nullptr);
        cGauge.resize(400, 200);
        cGauge.setMode(CWidgetBasicNumeric::MODE_ANALOG);
        cGauge.SetValue(0.5, "W");
        // Taken before any setValid call, so this also shows that a new gauge counts as invalid.
        // The comparison after setValid(false) then proves that nothing of the pointer or the
        // marks is left over.
        const QImage cInvalid = render(cGauge);
        cGauge.setValid(true);
        const QImage cValid = render(cGauge);
        QVERIFY(cInvalid != cValid);
        cGauge.setValid(false);
        QCOMPARE(render(cGauge), cInvalid);
        QVERIFY(painted(cInvalid, QRect(0, 0, 400, 200)));
    }

    // The loop compares nothing; it passes if painting comes to an end without a crash or a failed
    // assertion. NaN arrives as the first value, after a finite one, and together with a change of
    // unit. Sizes go down to one pixel, and mode 7 is cast in next to 0, 1 and 2.
    void degenerateInputsPaint()
    {
        for (const int iMode : {0, 1, 2, 7}) {
            for (const QSize cSize : {QSize(300, 1), QSize(1, 1), QSize(300, 2), QSize(300, 150)}) {
                CWidgetBasicNumeric cGauge(nullptr);
                cGauge.resize(cSize);
                cGauge.setValid(true);
                cGauge.setMode(CWidgetBasicNumeric::DISP_MODE(iMode));
                cGauge.SetValue(c_dNaN, "W");
                render(cGauge);
                cGauge.SetValue(1.0, "W");
                cGauge.SetValue(c_dNaN, "W");
                render(cGauge);
                cGauge.SetValue(c_dNaN, "dBm");
                render(cGauge);
            }
        }
        // A NaN in the history leaves the analog display empty.
        CWidgetBasicNumeric cGauge(nullptr);
        cGauge.resize(300, 150);
        cGauge.setMode(CWidgetBasicNumeric::MODE_ANALOG);
        cGauge.SetValue(c_dNaN, "dBm");
        QVERIFY(!painted(render(cGauge), QRect(0, 0, 300, 150)));
    }

    void screenshots()
    {
        const struct {
            CWidgetBasicNumeric::DISP_MODE eMode;
            const char *pszName;
        } c_asModes[] = {{CWidgetBasicNumeric::MODE_DIGITAL, "widgetbasicnumeric_digital"},
                         {CWidgetBasicNumeric::MODE_HISTORIC, "widgetbasicnumeric_historic"},
                         {CWidgetBasicNumeric::MODE_ANALOG, "widgetbasicnumeric_analog"}};
        for (const auto &s : c_asModes) {
            CWidgetBasicNumeric cGauge(nullptr);
            cGauge.resize(400, 200);
            cGauge.setValid(true);
            cGauge.setMode(s.eMode);
            for (const double d : {0.31, 0.42, 0.55, 0.47, 0.6})
                cGauge.SetValue(d, "W");
            // saveScreenshot reports failure as a text, and an empty one means success. The text
            // is passed on so that the test log shows the reason.
            const QString sError = saveScreenshot(cGauge, s.pszName);
            QVERIFY2(sError.isEmpty(), qPrintable(sError));
        }
    }
};

// Supplies main() with the QApplication that widgets need. The moc include after it has to stay,
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestWidgetBasicNumeric)
#include "tst_widgetbasicnumeric.moc"
