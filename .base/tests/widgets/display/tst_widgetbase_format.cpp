/*
 * Checks the static number helpers of the display widgets: rounding to 1-2-5 steps, turning values
 * into text with SI prefixes, and reading such text back. No widget is built and the tests share
 * no state. Most checks are tables: a slot ending in _data fills the rows, and Qt Test then runs
 * the slot of the same name once per row, fetching the columns by name.
 */
#include "CWidgetBase.h"

#include <QtTest>

class TestWidgetBaseFormat : public QObject
{
    Q_OBJECT

private slots:
    // Rounding goes by magnitude, and the steps themselves are not treated alike. Up moves 1 on to
    // 2 but keeps 2 and 5; down keeps 1 but moves 2 to 1 and 5 to 2. A negative x mirrors the
    // positive one, so -3 goes up to -5.
    void rounding125_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("up");
        QTest::addColumn<double>("down");
        QTest::addColumn<double>("nearest");
        QTest::newRow("0.7") << 0.7 << 1.0 << 0.5 << 0.5;
        QTest::newRow("1") << 1.0 << 2.0 << 1.0 << 1.0;
        QTest::newRow("1.5") << 1.5 << 2.0 << 1.0 << 1.0;
        QTest::newRow("2") << 2.0 << 2.0 << 1.0 << 2.0;
        QTest::newRow("3") << 3.0 << 5.0 << 2.0 << 2.0;
        // 3.5 is the middle of 2 and 5, and a tie takes the lower step; 1.5 likewise goes to 1.
        QTest::newRow("3.5 tie goes down") << 3.5 << 5.0 << 2.0 << 2.0;
        QTest::newRow("4") << 4.0 << 5.0 << 2.0 << 5.0;
        QTest::newRow("5") << 5.0 << 5.0 << 2.0 << 5.0;
        QTest::newRow("7") << 7.0 << 10.0 << 5.0 << 5.0;
        QTest::newRow("10") << 10.0 << 20.0 << 10.0 << 10.0;
        QTest::newRow("45") << 45.0 << 50.0 << 20.0 << 50.0;
        QTest::newRow("-3") << -3.0 << -5.0 << -2.0 << -2.0;
        // 1e-5 is itself a step, so rounding down must give it back and not slip to 5e-6, the next
        // step below.
        QTest::newRow("powers of ten stay exact") << 1e-5 << 2e-5 << 1e-5 << 1e-5;
        QTest::newRow("1000") << 1000.0 << 2000.0 << 1000.0 << 1000.0;
        QTest::newRow("0.001") << 0.001 << 0.002 << 0.001 << 0.001;
        // Up and down turn so small a value into 0, while nearest hands it back unchanged.
        // QCOMPARE allows doubles a relative error, so an expected 0 must be met exactly.
        QTest::newRow("1e-13 counts as zero") << 1e-13 << 0.0 << 0.0 << 1e-13;
        QTest::newRow("0") << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void rounding125()
    {
        QFETCH(double, x);
        QFETCH(double, up);
        QFETCH(double, down);
        QFETCH(double, nearest);
        QCOMPARE(CWidgetBase::RoundUp125(x), up);
        QCOMPARE(CWidgetBase::RoundDn125(x), down);
        QCOMPARE(CWidgetBase::RoundToNearest125(x), nearest);
    }

    // The number is padded to at least six characters, and a longer one such as 1500.000 is not
    // cut.
    void valueToString_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QString>("text");
        QTest::newRow("milli") << 0.0015 << "W" << 3 << false << " 1.500 mW";
        // Zeros are trimmed after padding, so the blank in front of 1.500 is still there in front
        // of 1.5.
        QTest::newRow("milli trimmed") << 0.0015 << "W" << 3 << true << " 1.5 mW";
        QTest::newRow("giga") << 2.5e9 << "Hz" << 3 << false << " 2.500 GHz";
        QTest::newRow("large without unit") << 2.5e9 << "" << 3 << false << "2.5e+09";
        QTest::newRow("mega") << -3.2e6 << "Hz" << 1 << false << "  -3.2 MHz";
        QTest::newRow("kilo") << 1500.0 << "V" << 2 << false << "  1.50 kV";
        QTest::newRow("no prefix") << 12.0 << "V" << 2 << false << " 12.00 V";
        QTest::newRow("micro") << 2.5e-6 << "A" << 1 << false << "   2.5 uA";
        QTest::newRow("nano") << 7e-9 << "s" << 0 << false << "     7 ns";
        QTest::newRow("pico") << 3e-12 << "F" << 1 << false << "   3.0 pF";
        // Zero has a fixed text that ignores the decimals, and 1e-13, below the pico range, gets
        // the same one.
        QTest::newRow("zero") << 0.0 << "W" << 2 << false << "  0  W";
        QTest::newRow("below pico") << 1e-13 << "V" << 3 << false << "  0  V";
        // A unit with a small s gets no k or G, although 7e-9 s above does become ns. The check is
        // case-sensitive, so S keeps its k.
        QTest::newRow("units with s get no k") << 1500.0 << "s" << 3 << false << "1500.000 s";
        QTest::newRow("units with s get no G") << 2e9 << "bits" << 0 << false << "2000000000 bits";
        QTest::newRow("capital S is no s") << 2e3 << "S" << 0 << false << "     2 kS";
        // Zeros may be cut only behind a decimal point, or 100 would shrink to 1.
        QTest::newRow("trim keeps integers") << 100.0 << "V" << 0 << true << "   100 V";
        QTest::newRow("trim negative") << -12.5 << "V" << 3 << true << "-12.5 V";
        QTest::newRow("trim to integer") << 2.0 << "V" << 3 << true << " 2 V";
    }
    void valueToString()
    {
        QFETCH(double, value);
        QFETCH(QString, unit);
        QFETCH(int, decimals);
        QFETCH(bool, trim);
        // QTEST fetches the expected column by its name, which is why text has no QFETCH here.
        QTEST(CWidgetBase::ValueToString(value, unit, decimals, trim), "text");
    }

    void otherTexts()
    {
        QCOMPARE(CWidgetBase::TimeToString(2.5e-6), QString(" 2.500 us"));
        // The 3 is not a number of decimals: 12.345 comes out with three digits in total.
        QCOMPARE(CWidgetBase::PercentageToString(12.345, 3), QString("12.3 %"));
        QCOMPARE(CWidgetBase::ValueToTOA(1.5), QString("1.500 000 000 000 s"));
        QCOMPARE(CWidgetBase::ValueToTOA(3.141592653589), QString("3.141 592 653 589 s"));
        // The whole part is 0, which carries no sign as an integer, yet the minus must appear.
        QCOMPARE(CWidgetBase::ValueToTOA(-0.0000025), QString("-0.000 002 500 000 s"));
        QCOMPARE(CWidgetBase::ValueToTOA(12345.0), QString("12345.000 000 000 000 s"));
    }

    void stringToValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("milli") << "1.5m" << true << 0.0015;
        QTest::newRow("giga") << "2G" << true << 2e9;
        QTest::newRow("micro") << "300u" << true << 3e-4;
        QTest::newRow("prefix and unit") << "7mW" << true << 0.007;
        QTest::newRow("tera") << "4t" << true << 4e12;
        QTest::newRow("kilo") << "4K" << true << 4e3;
        QTest::newRow("femto") << "4f" << true << 4e-15;
        QTest::newRow("atto") << "4a" << true << 4e-18;
        QTest::newRow("unit only") << "5V" << true << 5.0;
        // The Greek mu is taken as a unit, so the result is 5 and not 5e-6; the prefix for micro
        // is the letter u.
        QTest::newRow("micro sign is no prefix") << QString("5") + QChar(0x03BC) << true << 5.0;
        QTest::newRow("plain") << "5" << true << 5.0;
        // A prefix letter without digits is no number. The failing rows also expect the output to
        // be set to 0.
        QTest::newRow("one letter") << "m" << false << 0.0;
        QTest::newRow("letters only") << "mW" << false << 0.0;
        QTest::newRow("not a number") << "1x5" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }
    void stringToValue()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // No row expects 42, so a call that leaves its output untouched is noticed, even where it
        // correctly reports failure.
        double dValue = 42.0;
        QTEST(CWidgetBase::StringToValue(text, dValue), "ok");
        // The tolerance is relative, which suits values from 4e-18 to 4e12. For an expected 0 it
        // shrinks to 0, so the match must be exact.
        QVERIFY2(qAbs(dValue - value) <= 1e-12 * qAbs(value), qPrintable(QString::number(dValue, 'g', 17)));
    }
};

// Runs without an application object, so code tested here must not need one.
QTEST_APPLESS_MAIN(TestWidgetBaseFormat)
#include "tst_widgetbase_format.moc"
