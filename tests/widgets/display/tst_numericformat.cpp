/*
 * Checks CNumericFormat in both directions: a double written as text with an SI prefix and a
 * suffix, and an entry read back as a double. Each table row carries a TSettings, from which
 * makeFormat builds a fresh formatter, so rows share no state. The writing tests compare exact
 * strings for an unfocused form, which drops trailing decimal zeros unless the notation is
 * scientific, and a focused form, which keeps them. The round-trip test joins both directions:
 * what was written must read back and be written the same way again.
 */
#include "CNumericFormat.h"

#include <QtTest>

namespace {

// Holds the settings as a plain value, so that a test row can carry them and change just what it
// is about.
struct TSettings
{
    QString sSuffix;
    bool bSIPrefixes = true;
    bool bScientific = false;
    bool bNoSmallPrefixes = false;
    int iDecimals = 3;
};

// Sets each property explicitly, so the expected texts don't depend on the defaults of
// CNumericFormat itself.
CNumericFormat makeFormat(const TSettings &c)
{
    CNumericFormat cFormat;
    cFormat.setSuffix(c.sSuffix);
    cFormat.setSIPrefixes(c.bSIPrefixes);
    cFormat.setScientific(c.bScientific);
    cFormat.setNoSmallPrefixes(c.bNoSmallPrefixes);
    cFormat.setDecimals(c.iDecimals);
    return cFormat;
}

TSettings hz() { TSettings c; c.sSuffix = "Hz"; return c; }
// Passes iDecimals on unchecked; one row uses -1 on purpose.
TSettings suffixed(const char *pszSuffix, int iDecimals)
{
    TSettings c;
    c.sSuffix = pszSuffix;
    c.iDecimals = iDecimals;
    return c;
}
// Switches the prefixes off but keeps the suffix, so 12.5 with "%" is still written with its unit.
TSettings plain(const char *pszSuffix, int iDecimals)
{
    TSettings c = suffixed(pszSuffix, iDecimals);
    c.bSIPrefixes = false;
    return c;
}
// Hz without small prefixes: values below 1 are written in plain Hz, while kilo and above stay in
// use.
TSettings clock(int iDecimals)
{
    TSettings c = suffixed("Hz", iDecimals);
    c.bNoSmallPrefixes = true;
    return c;
}

} // namespace

// The macro specialises a Qt template and so has to stand outside the unnamed namespace. It lets
// addColumn and QFETCH carry a TSettings.
Q_DECLARE_METATYPE(TSettings)

class TestNumericFormat : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before writesValues and runs that once per row. The column names must
    // match the names used in QFETCH and QTEST. In the expected texts a value without a minus
    // starts with a blank in the sign's place.
    void writesValues_data()
    {
        QTest::addColumn<TSettings>("settings");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("unfocused");
        QTest::addColumn<QString>("focused");

        QTest::newRow("0") << hz() << 0.0 << " 0 Hz" << " 0.000 Hz";
        // Too small to count as a value, unlike 2.5e-12 further down, which is still written in
        // pico.
        QTest::newRow("1e-13 is zero") << hz() << 1e-13 << " 0 Hz" << " 0.000 Hz";
        QTest::newRow("-1e-13 has no sign") << hz() << -1e-13 << " 0 Hz" << " 0.000 Hz";
        QTest::newRow("12.5") << hz() << 12.5 << " 12.5 Hz" << " 12.500 Hz";
        QTest::newRow("2000") << hz() << 2000.0 << " 2 kHz" << " 2.000 kHz";
        // The value is scaled first and rounded after: 2345.67 / 1000 = 2.34567, which three
        // decimals turn into 2.346.
        QTest::newRow("2345.67") << hz() << 2345.67 << " 2.346 kHz" << " 2.346 kHz";
        // The prefix is chosen from the unrounded value. 999.9996 is below 1000 and gets none;
        // rounding then gives 1000.000, and the prefix is not chosen again, so the text is not "1
        // kHz".
        QTest::newRow("rounding after the prefix") << hz() << 999.9996 << " 1000 Hz" << " 1000.000 Hz";
        QTest::newRow("5e9") << hz() << 5e9 << " 5 GHz" << " 5.000 GHz";
        // Writing stops at G, so 5e12 / 1e9 = 5000 stays in front of it, although reading accepts
        // a tera prefix.
        QTest::newRow("no prefix above G") << hz() << 5e12 << " 5000 GHz" << " 5000.000 GHz";
        QTest::newRow("-0.0004") << hz() << -0.0004 << "-400 uHz" << "-400.000 uHz";
        QTest::newRow("pico") << hz() << 2.5e-12 << " 2.5 pHz" << " 2.500 pHz";
        QTest::newRow("nano") << hz() << 7e-9 << " 7 nHz" << " 7.000 nHz";
        QTest::newRow("mega") << hz() << 1.25e6 << " 1.25 MHz" << " 1.250 MHz";
        QTest::newRow("volts") << suffixed("V", 3) << -0.5 << "-500 mV" << "-500.000 mV";
        QTest::newRow("prefixes off") << plain("%", 2) << 12.5 << " 12.5 %" << " 12.50 %";
        // Seconds take no prefix for large values, but they do for small ones: 0.0025 s below is
        // written as 2.5 ms.
        QTest::newRow("prefix-free unit") << suffixed("s", 3) << 5000.0 << " 5000 s" << " 5000.000 s";
        QTest::newRow("prefix-free unit, any case") << suffixed("RPM", 0) << 2e6 << " 2000000 RPM" << " 2000000 RPM";
        QTest::newRow("small prefix of a prefix-free unit") << suffixed("s", 3) << 0.0025 << " 2.5 ms" << " 2.500 ms";
        // Metres stop at M, and above its range the prefix is dropped altogether: the text is the
        // full 2500000000 m and not 2500 Mm.
        QTest::newRow("metre gets no G") << suffixed("m", 1) << 2.5e9 << " 2500000000 m" << " 2500000000.0 m";
        QTest::newRow("metre keeps M") << suffixed("m", 1) << 5e6 << " 5 Mm" << " 5.0 Mm";
        QTest::newRow("integer") << plain("", 0) << 42.0 << " 42" << " 42";
        // The value itself is not zero here; its sign goes because two decimals round -0.001 to
        // 0.00.
        QTest::newRow("negative zero loses its sign") << plain("dB", 2) << -0.001 << " 0 dB" << " 0.00 dB";
        // 1500000 / 1e6 = 1.5, and zero decimals make that 2. The prefix stands alone when there
        // is no suffix.
        QTest::newRow("prefix without suffix") << suffixed("", 0) << 1500000.0 << " 2 M" << " 2 M";
        QTest::newRow("negative decimals count as 6") << suffixed("V", -1) << 1.5 << " 1.5 V" << " 1.500000 V";
        // Blanks at the ends go, and a run of blanks inside becomes a single one.
        QTest::newRow("suffix blanks simplified") << suffixed(" dB  m ", 1) << 3.0 << " 3 dB m" << " 3.0 dB m";
        // Zeros are dropped behind a decimal point alone; otherwise 100 would shrink to 1.
        QTest::newRow("trailing zeros of an integer stay") << suffixed("Hz", 0) << 100.0 << " 100 Hz" << " 100 Hz";

        // Scientific notation overrides prefixes and decimals: bSIPrefixes is still true and
        // iDecimals 3, yet the text has no k and six digits after the point. Both forms are alike.
        TSettings cSci = hz();
        cSci.bScientific = true;
        QTest::newRow("scientific") << cSci << 2345.5 << " 2.345500e+03 Hz" << " 2.345500e+03 Hz";
        QTest::newRow("scientific negative") << cSci << -2e-7 << "-2.000000e-07 Hz" << "-2.000000e-07 Hz";
        // Rows added before hold their own copy of cSci, so changing it here leaves them as they
        // were.
        cSci.bSIPrefixes = false;
        QTest::newRow("scientific without prefixes") << cSci << 0.5 << " 5.000000e-01 Hz" << " 5.000000e-01 Hz";

        // Without small prefixes an entry reads "m" as mega: values below 1 are
        // written without a prefix, so that they read back as shown.
        QTest::newRow("no small prefixes, 0.5") << clock(3) << 0.5 << " 0.5 Hz" << " 0.500 Hz";
        // Three decimals leave nothing of 0.0004, which the plain Hz settings would show as 400
        // uHz.
        QTest::newRow("no small prefixes, below the decimals") << clock(3) << 0.0004 << " 0 Hz" << " 0.000 Hz";
        QTest::newRow("no small prefixes, negative") << clock(2) << -0.25 << "-0.25 Hz" << "-0.25 Hz";
        QTest::newRow("no small prefixes, mega") << clock(3) << 2e6 << " 2 MHz" << " 2.000 MHz";
    }
    void writesValues()
    {
        QFETCH(TSettings, settings);
        QFETCH(double, value);
        const CNumericFormat cFormat = makeFormat(settings);
        QTEST(cFormat.fmtValue(value, false), "unfocused");
        QTEST(cFormat.fmtValue(value, true), "focused");
    }

    // The letter case separates m from M: "5 MHz" is 5e6 and "5 mhz" is 0.005. Tera and giga are
    // also taken in lower case.
    void readsEntries_data()
    {
        QTest::addColumn<TSettings>("settings");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("stored"); // 42 when nothing is stored

        TSettings cNoSmall = hz();
        cNoSmall.bNoSmallPrefixes = true;
        TSettings cSci = hz();
        cSci.bScientific = true;

        QTest::newRow("mega") << hz() << "5 MHz" << true << 5e6;
        QTest::newRow("suffix without case, milli") << hz() << "5 mhz" << true << 0.005;
        QTest::newRow("no small prefixes, mhz") << cNoSmall << "5 mhz" << true << 5e6;
        QTest::newRow("no small prefixes, 5m") << cNoSmall << "5m" << true << 5e6;
        // The ignored letter doesn't make the entry fail: the number in front of it is stored
        // unscaled.
        QTest::newRow("no small prefixes ignore u") << cNoSmall << "5u" << true << 5.0;
        QTest::newRow("decimal comma") << hz() << "1,5 k" << true << 1500.0;
        QTest::newRow("exponent") << hz() << "1e3" << true << 1000.0;
        QTest::newRow("blanks everywhere") << hz() << "  -2.5   kHz " << true << -2500.0;
        QTest::newRow("tera") << hz() << "1t" << true << 1e12;
        QTest::newRow("giga") << hz() << "3 g" << true << 3e9;
        QTest::newRow("micro") << hz() << "4u" << true << 4e-6;
        QTest::newRow("nano") << hz() << "4n" << true << 4e-9;
        QTest::newRow("pico") << hz() << "4p" << true << 4e-12;
        QTest::newRow("femto") << hz() << "4f" << true << 4e-15;
        // A failed read can still change the target: this row and the overflow, NAN and -INF rows
        // store 0.0, while the four rows after this one leave it at 42. Callers have to go by the
        // return value.
        QTest::newRow("not a number") << hz() << "12 abc" << false << 0.0;
        QTest::newRow("prefix first") << hz() << "k5" << false << 42.0;
        QTest::newRow("empty") << hz() << "" << false << 42.0;
        QTest::newRow("blanks only") << hz() << "   " << false << 42.0;
        QTest::newRow("suffix only") << hz() << "Hz" << false << 42.0;
        // A unit other than the set suffix is no error; the k is still found and gives 5 * 1000.
        QTest::newRow("suffix not found") << suffixed("dB", 2) << "5 kHz" << true << 5000.0;
        // As in writing, scientific mode knows no prefixes: the k is passed over and 2 is stored.
        QTest::newRow("scientific ignores prefixes") << cSci << "2 k" << true << 2.0;
        QTest::newRow("scientific text") << cSci << " 2.345500e+03 Hz" << true << 2345.5;
        QTest::newRow("overflow") << hz() << "1e999" << false << 0.0;
        QTest::newRow("not a number word") << hz() << "NAN" << false << 0.0;
        QTest::newRow("infinity word") << hz() << "-INF" << false << 0.0;
        // Taking the suffix off "5 mm" leaves "5 m", whose m is then milli: 5 / 1000 = 0.005.
        QTest::newRow("metre suffix taken first") << suffixed("m", 1) << "5 mm" << true << 0.005;
        // Neither the p nor the m of the suffix may count as pico or milli.
        QTest::newRow("prefix-free unit") << suffixed("rpm", 0) << "300 rpm" << true << 300.0;
    }
    void readsEntries()
    {
        QFETCH(TSettings, settings);
        QFETCH(QString, entry);
        // A start value that no row stores, so an untouched target can be told from a stored 0.0.
        double dValue = 42.0;
        QTEST(makeFormat(settings).parseEntry(entry, &dValue), "ok");
        QFETCH(double, stored);
        // QCOMPARE allows doubles a small relative error; the exact bits are the subject of
        // prefixedEntryReadsAsItsLiteral.
        QCOMPARE(dValue, stored);
    }

    // A prefixed entry reads as the very double of its literal: "10 us" is
    // 1e-05 and not 10 * 1e-6, which lies a rounding below the limit it shows.
    void prefixedEntryReadsAsItsLiteral_data()
    {
        QTest::addColumn<TSettings>("settings");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<double>("literal");
        QTest::newRow("10 us") << suffixed("s", 3) << "10 us" << 1e-5;
        QTest::newRow("10.000 us") << suffixed("s", 3) << " 10.000 us" << 10.000e-6;
        QTest::newRow("300 ns") << suffixed("s", 3) << "300 ns" << 300e-9;
        QTest::newRow("-5 ms") << suffixed("s", 3) << "-5 ms" << -5e-3;
        QTest::newRow("0.3 ms") << suffixed("s", 3) << "0.3 ms" << 0.3e-3;
        QTest::newRow("4.7 pW") << suffixed("W", 1) << "4.7 pW" << 4.7e-12;
        QTest::newRow("50 MHz") << hz() << "50 MHz" << 50e6;
        QTest::newRow("5.9 GHz") << hz() << "5.9 GHz" << 5.9e9;
    }
    void prefixedEntryReadsAsItsLiteral()
    {
        QFETCH(TSettings, settings);
        QFETCH(QString, entry);
        QFETCH(double, literal);
        double dValue = 0.0;
        QVERIFY(makeFormat(settings).parseEntry(entry, &dValue));
        // Compares with == on purpose, since a fuzzy comparison would hide the last-bit error this
        // test is about. On failure 17 significant digits are printed, enough to tell any two
        // doubles apart.
        QVERIFY2(dValue == literal, qPrintable(QString::number(dValue, 'g', 17)));
    }

    // With limits, a number out of range is clamped and the read still succeeds: "5 k" is 5000 and
    // becomes 1000, -3 becomes 10.
    void readsWithLimits()
    {
        const CNumericFormat cFormat = makeFormat(hz());
        double dValue = 42.0;
        QVERIFY(cFormat.parseEntry("5 k", 10.0, 1000.0, &dValue));
        QCOMPARE(dValue, 1000.0);
        QVERIFY(cFormat.parseEntry("-3", 10.0, 1000.0, &dValue));
        QCOMPARE(dValue, 10.0);
        QVERIFY(cFormat.parseEntry("500", 10.0, 1000.0, &dValue));
        QCOMPARE(dValue, 500.0);
        // Restores the marker, as dValue is 500 by now; an entry without a number must leave it
        // alone, not clamp it.
        dValue = 42.0;
        QVERIFY(!cFormat.parseEntry("k", 10.0, 1000.0, &dValue));
        QCOMPARE(dValue, 42.0);
    }

    // A shown text reads back as the value rounded to the shown digits, and that
    // value is written as the same text again.
    void shownTextReadsBack_data()
    {
        QTest::addColumn<TSettings>("settings");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("readBack");

        QTest::newRow("frequency") << hz() << 2345.678 << 2346.0;
        // Shown as -12.346 mV, so the digits kept are those of the scaled value, not of the volts.
        QTest::newRow("milli") << suffixed("V", 3) << -0.0123456 << -0.012346;
        QTest::newRow("micro") << suffixed("W", 1) << 4.56e-6 << 4.6e-6;
        QTest::newRow("metre milli") << suffixed("m", 2) << 0.5 << 0.5;
        QTest::newRow("prefix-free") << suffixed("s", 2) << 12345.678 << 12345.68;
        QTest::newRow("clock 0.5 Hz") << clock(3) << 0.5 << 0.5;
        QTest::newRow("clock 0.1234 Hz") << clock(3) << 0.1234 << 0.123;
        // Without small prefixes the three decimals apply to plain Hz, which leaves 0.002 of
        // 0.0015; "1.5 m" would have read back as 1.5 MHz.
        QTest::newRow("clock 0.0015 Hz") << clock(3) << 0.0015 << 0.002;
        QTest::newRow("clock below the decimals") << clock(2) << 0.004 << 0.0;
        // Shown as 123.457 MHz, which keeps nothing below 1 kHz.
        QTest::newRow("clock megahertz") << clock(3) << 123456789.0 << 123457000.0;
        TSettings cInteger = plain("", 0);
        cInteger.bNoSmallPrefixes = true;
        QTest::newRow("integer") << cInteger << 127.6 << 128.0;
    }
    void shownTextReadsBack()
    {
        QFETCH(TSettings, settings);
        QFETCH(double, value);
        QFETCH(double, readBack);
        const CNumericFormat cFormat = makeFormat(settings);
        for (bool bFocus : { false, true }) {
            const QString sShown = cFormat.fmtValue(value, bFocus);
            double dRead = 0.0;
            QVERIFY2(cFormat.parseEntry(sShown, &dRead), qPrintable(sShown));
            QVERIFY2(CNumericFormat::isEqual(dRead, readBack) || qFuzzyCompare(dRead, readBack),
                     qPrintable(QString("%1 read as %2").arg(sShown).arg(dRead, 0, 'g', 17)));
            // Writing the value read must not change the text: 2345.678 shows as 2.346 kHz, reads
            // as 2346 and shows as 2.346 kHz again.
            QCOMPARE(cFormat.fmtValue(dRead, bFocus), sShown);
        }
    }

    // The expected number is the power of ten of the prefix that would be written: 3 for k, -3 for
    // m, 0 for none. It follows the magnitude, so -0.25 V gives -3.
    void prefixExponent_data()
    {
        QTest::addColumn<TSettings>("settings");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("exponent");
        TSettings cSci = hz();
        cSci.bScientific = true;
        QTest::newRow("kilo") << hz() << 2500.0 << 3;
        QTest::newRow("milli") << suffixed("V", 3) << -0.25 << -3;
        QTest::newRow("none") << hz() << 12.0 << 0;
        QTest::newRow("zero") << hz() << 0.0 << 0;
        QTest::newRow("prefix-free") << suffixed("s", 3) << 2500.0 << 0;
        QTest::newRow("prefixes off") << plain("Hz", 3) << 2500.0 << 0;
        QTest::newRow("scientific") << cSci << 2500.0 << 0;
        QTest::newRow("no small prefixes below 1") << clock(3) << 0.5 << 0;
    }
    void prefixExponent()
    {
        QFETCH(TSettings, settings);
        QFETCH(double, value);
        QTEST(makeFormat(settings).prefixExponent(value), "exponent");
    }

    // The tolerance is relative to the operands and lies between one part in 1e13 and one in 1e11.
    // So 0 differs even from 1e-300, and 1e-20 from -1e-20, while 1e15 may be off by 100.
    void equality_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same") << 3.5 << 3.5 << true;
        QTest::newRow("zeros") << 0.0 << 0.0 << true;
        QTest::newRow("zero and tiny") << 0.0 << 1e-300 << false;
        QTest::newRow("one part in 1e13") << 1.0 << 1.0 + 1e-13 << true;
        QTest::newRow("one part in 1e11") << 1.0 << 1.0 + 1e-11 << false;
        QTest::newRow("opposite signs") << 1e-20 << -1e-20 << false;
        QTest::newRow("large") << 1e15 << 1e15 + 100.0 << true;
    }
    void equality()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QTEST(CNumericFormat::isEqual(a, b), "equal");
        // The same expectation with the operands swapped, since equality must not depend on their
        // order.
        QTEST(CNumericFormat::isEqual(b, a), "equal");
    }
};

QTEST_APPLESS_MAIN(TestNumericFormat)
#include "tst_numericformat.moc"
