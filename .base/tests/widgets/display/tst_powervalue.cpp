/*
 * Checks how a power value is turned into readout text: number, decimals, prefix and unit. Storing
 * a value picks the prefix and the linear decimals, with some memory of the previous choice, and
 * formatting reads them. The helpers therefore build a configured object and format it in one
 * unit, while the tests of that memory keep one object over a series. Expected texts include their
 * leading blanks, since the padding is part of the result.
 */
#include "CPowerValue.h"

#include <QtTest>

// Readout texts use U+2212 for minus and U+03BC for micro.
static QString readout(const char *pszText)
{
    // Expected texts are typed with a plain - and u and converted here. Both are replaced wherever
    // they occur, so a text in which u is an ordinary letter must not go through this function.
    return QString::fromUtf8(pszText).replace(QLatin1Char('-'), QChar(0x2212)).replace(QLatin1Char('u'), QChar(0x03BC));
}

// The value comes last because storing it fixes the linear decimals from the resolution and the
// low limit in force at that moment.
static CPowerValue freshValue(double dValue, int iResolution = 3, double dLowLimit = 1e-12)
{
    CPowerValue cValue;
    cValue.setResolutionIndex(iResolution);
    cValue.setLowLimit(dLowLimit);
    cValue.setValue(dValue);
    return cValue;
}

// Returns the number and hands out the unit only when asked, so that tests of the digits alone can
// leave the pointer out.
static QString valueText(const CPowerValue &cValue, CPowerValue::E_UNIT eUnit, QString *pUnit = nullptr)
{
    QString sValue;
    QString sUnit;
    cValue.fmtToUnit(eUnit, sValue, sUnit);
    if (pUnit)
        *pUnit = sUnit;
    return sValue;
}

class TestPowerValue : public QObject
{
    Q_OBJECT

private slots:
    void formatsEveryUnit_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unitText");

        struct TRow
        {
            double dValue;
            const char *pszW;
            const char *pszWUnit;
            const char *pszDbm;
            const char *pszDbw;
            const char *pszDbuv;
        };
        // One power in four units. For the values other than 0, dBuV is dBm + 106.99, the voltage
        // across 50 ohms: 0.91 + 106.99 = 107.90. Logarithms use the magnitude, so -12.34 nW reads
        // -49.09 dBm. Zero has none and shows the low limit of 1e-12 W in dBm and dBW, which is
        // -90 and -120.
        const TRow aRows[] = {
            { 1.234e-3, "   1.234", "mW", "   0.91", " -29.09", " 107.90" },
            { 12.34e-3, "  12.34", "mW", "  10.91", " -19.09", " 117.90" },
            { 0.1357, " 135.7", "mW", "  21.33", "  -8.67", " 128.32" },
            { 0.5, "   0.500", " W", "  26.99", "  -3.01", " 133.98" },
            { 2.5, "   2.50", " W", "  33.98", "   3.98", " 140.97" },
            { 45.6e-9, "  45.6", "nW", " -43.41", " -73.41", "  63.58" },
            { -12.34e-9, " -12.340", "nW", " -49.09", " -79.09", "  57.90" },
            { 0.0, "   0.0", "pW", " -90.00", "-120.00", " -23.00" },
            { 250000.0, "   0.250", "MW", "  83.98", "  53.98", " 190.97" },
        };
        for (const TRow &r : aRows) {
            const QByteArray sName = QByteArray::number(r.dValue, 'g', 6);
            QTest::newRow(sName + " W") << r.dValue << int(CPowerValue::UNIT_W) << readout(r.pszW) << readout(r.pszWUnit);
            QTest::newRow(sName + " dBm") << r.dValue << int(CPowerValue::UNIT_DBM) << readout(r.pszDbm) << "dBm";
            QTest::newRow(sName + " dBW") << r.dValue << int(CPowerValue::UNIT_DBW) << readout(r.pszDbw) << "dBW";
            QTest::newRow(sName + " dBuV") << r.dValue << int(CPowerValue::UNIT_DBUV) << readout(r.pszDbuv) << readout("dBuV");
        }
        QTest::newRow("voltage") << 0.1 << int(CPowerValue::UNIT_V) << " 100.0" << "mV";
        // Negative watts keep three decimals here however many digits precede the point, while the
        // same positive value in the next row gets one.
        QTest::newRow("negative three digits") << -123.4e-9 << int(CPowerValue::UNIT_W) << readout("-123.400") << "nW";
        QTest::newRow("positive three digits") << 123.4e-9 << int(CPowerValue::UNIT_W) << readout(" 123.4") << "nW";
        // A relative value is a ratio to 1. Percent shows the deviation, (1.05 - 1) * 100 = 5.0,
        // and dB shows 10 * log10(1.05) = 0.21.
        QTest::newRow("ratio 1.05 %") << 1.05 << int(CPowerValue::UNIT_PCT_REL) << readout("    5.0") << "%";
        QTest::newRow("ratio 1.05 dB") << 1.05 << int(CPowerValue::UNIT_DB_REL) << readout("   0.21") << "dB";
        QTest::newRow("ratio 0.987 %") << 0.987 << int(CPowerValue::UNIT_PCT_REL) << readout("   -1.3") << "%";
        QTest::newRow("ratio 0.987 dB") << 0.987 << int(CPowerValue::UNIT_DB_REL) << readout("  -0.06") << "dB";
        // (12 - 1) * 100 = 1100 % is too large for the percent display, while the same ratio in dB
        // still fits. The row for -9 shows that exactly -1000 % is already over the limit.
        QTest::newRow("ratio 12 %") << 12.0 << int(CPowerValue::UNIT_PCT_REL) << "LIMIT" << "%";
        QTest::newRow("ratio 12 dB") << 12.0 << int(CPowerValue::UNIT_DB_REL) << readout("  10.79") << "dB";
        QTest::newRow("ratio 1 % has no sign") << 1.0 << int(CPowerValue::UNIT_PCT_REL) << "    0.0" << "%";
        // The deviation is -1e-8 %, which prints as zero and must not keep its minus.
        QTest::newRow("ratio just below 1") << 0.9999999999 << int(CPowerValue::UNIT_PCT_REL) << "    0.0" << "%";
        QTest::newRow("ratio -9 reaches -1000 %") << -9.0 << int(CPowerValue::UNIT_PCT_REL) << "LIMIT" << "%";
        QTest::newRow("ratio 0 dB uses the low limit") << 0.0 << int(CPowerValue::UNIT_DB_REL) << readout("-120.00") << "dB";
        // Numbers outside the enumeration reach fmtToUnit through the cast and yield question
        // marks for both texts.
        QTest::newRow("unknown unit") << 1.0 << 7 << "???" << "???";
        QTest::newRow("negative unit") << 1.0 << -1 << "???" << "???";
    }
    void formatsEveryUnit()
    {
        QFETCH(double, value);
        QFETCH(int, unit);
        QString sUnit;
        // This call also fills sUnit, so it has to come before the check of the unit.
        QTEST(valueText(freshValue(value), CPowerValue::E_UNIT(unit), &sUnit), "text");
        QTEST(sUnit, "unitText");
    }

    void resolutionSetsDecimals_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("watts");
        QTest::addColumn<QString>("dbm");
        // The index is held within 1 to 4. In dBm it gives index - 1 decimals; in watts 1 and 2
        // look alike, and each further step adds a decimal.
        QTest::newRow("0 acts as 1") << 0 << "   1.23" << "    1";
        QTest::newRow("1") << 1 << "   1.23" << "    1";
        QTest::newRow("2") << 2 << "   1.23" << "   0.9";
        QTest::newRow("3") << 3 << "   1.234" << "   0.91";
        QTest::newRow("4") << 4 << "   1.2340" << "   0.913";
        QTest::newRow("7 acts as 4") << 7 << "   1.2340" << "   0.913";
    }
    void resolutionSetsDecimals()
    {
        QFETCH(int, index);
        const CPowerValue cValue = freshValue(1.234e-3, index);
        QTEST(valueText(cValue, CPowerValue::UNIT_W), "watts");
        QTEST(valueText(cValue, CPowerValue::UNIT_DBM), "dbm");
    }

    void hysteresisHoldsAcrossValues_data()
    {
        QTest::addColumn<QList<double>>("series");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("units");
        // 1.9 keeps the two decimals of 2.5 because it is above 1.8, and 1.79 gets three. In the
        // same way 0.19 stays in mW because it is above 0.18.
        QTest::newRow("both hystereses")
            << QList<double>{ 2.5e-3, 1.9e-3, 1.79e-3, 0.21e-3, 0.19e-3 }
            << QStringList{ "   2.50", "   1.90", "   1.790", "   0.210", "   0.190" }
            << QStringList{ "mW", "mW", "mW", "mW", "mW" };
        // On the way down 190 uW still reads 0.190 mW. In the next row, on the way up, even 199 uW
        // stays in uW. The band from 0.18 to 0.2 keeps a wavering value from switching its prefix
        // back and forth.
        QTest::newRow("exponent holds down to 0.18")
            << QList<double>{ 250e-6, 190e-6, 179e-6 }
            << QStringList{ "   0.250", "   0.190", " 179.0" }
            << QStringList{ "mW", "mW", readout("uW") };
        QTest::newRow("rising value takes the prefix at 0.2")
            << QList<double>{ 150e-6, 199e-6, 2e-4 }
            << QStringList{ " 150.0", " 199.0", "   0.200" }
            << QStringList{ readout("uW"), readout("uW"), "mW" };
        // The last value shows the other direction: once 1.79 has brought three decimals, 1.85
        // keeps them, though it had two on the way down.
        QTest::newRow("digits hold down to 1.8")
            << QList<double>{ 2.5e-3, 1.85e-3, 1.81e-3, 1.79e-3, 1.85e-3 }
            << QStringList{ "   2.50", "   1.85", "   1.81", "   1.790", "   1.850" }
            << QStringList{ "mW", "mW", "mW", "mW", "mW" };
        QTest::newRow("digits hold down to 18")
            << QList<double>{ 25e-3, 18e-3, 17.9e-3 }
            << QStringList{ "  25.0", "  18.0", "  17.90" }
            << QStringList{ "mW", "mW", "mW" };
        // The values do not go on to G, although getNameForExp knows that prefix, so the number
        // grows to four digits before the point.
        QTest::newRow("megawatts keep growing")
            << QList<double>{ 5e6, 5e7, 5e8, 5e9 }
            << QStringList{ "   5.00", "  50.0", " 500.0", "5000.0" }
            << QStringList{ "MW", "MW", "MW", "MW" };
    }
    void hysteresisHoldsAcrossValues()
    {
        QFETCH(QList<double>, series);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, units);
        // One object serves the whole series, since the memory under test lives in it. Starting
        // from 0 gives every row the same state.
        CPowerValue cValue = freshValue(0.0);
        for (int i = 0; i < series.size(); ++i) {
            cValue.setValue(series[i]);
            QString sUnit;
            QCOMPARE(valueText(cValue, CPowerValue::UNIT_W, &sUnit), texts[i]);
            QCOMPARE(sUnit, units[i]);
        }
    }

    void freshObjectHasNoMemory()
    {
        // The same value gives the same text on a fresh object whatever came before.
        CPowerValue cHeld = freshValue(2.5e-3);
        cHeld.setValue(1.9e-3);
        // 1.9 mW reads 1.90 after 2.5 mW but 1.900 on a new object: the text depends on the values
        // stored before.
        QCOMPARE(valueText(cHeld, CPowerValue::UNIT_W), QString("   1.90"));
        QCOMPARE(valueText(freshValue(1.9e-3), CPowerValue::UNIT_W), QString("   1.900"));
    }

    void lowLimitBoundsTheDisplay_data()
    {
        QTest::addColumn<double>("lowLimit");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unitText");
        // With a limit of 1e-12 W and index 3 the last digit is worth 1e-13 W, or 0.1 pW, so 1.234
        // pW is cut to one decimal.
        QTest::newRow("decimals capped") << 1e-12 << 1.234e-12 << int(CPowerValue::UNIT_W) << "   1.2" << "pW";
        QTest::newRow("printed zero has no sign") << 1e-6 << -1e-10 << int(CPowerValue::UNIT_W) << "   0.0" << readout("uW");
        // Zero has no exponent of its own and takes the prefix of the limit: uW here, pW with the
        // default limit.
        QTest::newRow("zero at the low limit's exponent") << 1e-6 << 0.0 << int(CPowerValue::UNIT_W) << "   0.0" << readout("uW");
        QTest::newRow("femtowatts with a fine limit") << 1e-15 << 3e-15 << int(CPowerValue::UNIT_W) << "   3.0" << "fW";
        QTest::newRow("attowatts below every threshold") << 1e-18 << 1e-17 << int(CPowerValue::UNIT_W) << "  10.0" << "aW";
        // The floor lies 40 dB below the limit, moved by 0.01 towards zero: 1e-12 W is -90 dBm, so
        // the floor is -130 + 0.01 = -129.99. The stored 1e-16 W is -130 dBm, just below it.
        QTest::newRow("dBm floor 1e-12") << 1e-12 << 1e-16 << int(CPowerValue::UNIT_DBM) << readout("-129.99") << "dBm";
        QTest::newRow("dBm floor 1e-10") << 1e-10 << 1e-16 << int(CPowerValue::UNIT_DBM) << readout("-109.99") << "dBm";
        QTest::newRow("dBm floor 1e-9") << 1e-9 << 1e-16 << int(CPowerValue::UNIT_DBM) << readout(" -99.99") << "dBm";
        QTest::newRow("dBm floor 1e-6") << 1e-6 << 1e-16 << int(CPowerValue::UNIT_DBM) << readout(" -69.99") << "dBm";
        // 5 W is 36.99 dBm, and 40 less is -3.01, which rounds to 0 in steps of ten; -10 takes its
        // place and shows as -9.99. With 100 W the floor is 50 - 40 = 10, and towards zero now
        // means down, to 9.99.
        QTest::newRow("floor rounding to 0 becomes -10") << 5.0 << 1e-9 << int(CPowerValue::UNIT_DBM) << readout("  -9.99") << "dBm";
        QTest::newRow("positive floor moves down") << 100.0 << 1e-3 << int(CPowerValue::UNIT_DBM) << "   9.99" << "dBm";
        QTest::newRow("dBW floor") << 1e-12 << 1e-16 << int(CPowerValue::UNIT_DBW) << readout("-159.99") << "dBW";
        // In dBuV the limit of 1e-9 W is 46.99, and 40 less is 6.99, shown as 6.98 after the step
        // of 0.01.
        QTest::newRow("dBuV floor") << 1e-9 << 1e-20 << int(CPowerValue::UNIT_DBUV) << "   6.98" << readout("dBuV");
        QTest::newRow("negative limit uses its magnitude") << -1e-9 << 1e-16 << int(CPowerValue::UNIT_DBM) << readout(" -99.99") << "dBm";
        // The value 0 is replaced by the limit, and a limit of 0 by 1e-18 W, which is -150 dBm. No
        // logarithm of zero is taken.
        QTest::newRow("zero limit counts as 1e-18") << 0.0 << 0.0 << int(CPowerValue::UNIT_DBM) << readout("-150.00") << "dBm";
        QTest::newRow("relative dB has no floor") << 1e-3 << 1e-20 << int(CPowerValue::UNIT_DB_REL) << readout("-200.00") << "dB";
    }
    void lowLimitBoundsTheDisplay()
    {
        QFETCH(double, lowLimit);
        QFETCH(double, value);
        QFETCH(int, unit);
        QString sUnit;
        QTEST(valueText(freshValue(value, 3, lowLimit), CPowerValue::E_UNIT(unit), &sUnit), "text");
        QTEST(sUnit, "unitText");
    }

    void lowLimitExponent_data()
    {
        QTest::addColumn<double>("lowLimit");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("exponent");
        // The power of ten of the last digit shown. Index 3 goes one place below the limit and
        // index 4 two, while 1 and 2 stop at the limit itself. Limits above 1 W follow the same
        // rule: 1000 W has exponent 3, so index 3 gives 2.
        QTest::newRow("1e-12 @3") << 1e-12 << 3 << -13;
        QTest::newRow("1e-10 @3") << 1e-10 << 3 << -11;
        QTest::newRow("1e-9 @3") << 1e-9 << 3 << -10;
        QTest::newRow("1e-6 @3") << 1e-6 << 3 << -7;
        QTest::newRow("1e-15 @3") << 1e-15 << 3 << -16;
        QTest::newRow("1e-12 @4") << 1e-12 << 4 << -14;
        QTest::newRow("1e-12 @2") << 1e-12 << 2 << -12;
        QTest::newRow("1e-12 @1") << 1e-12 << 1 << -12;
        QTest::newRow("10 W @3") << 10.0 << 3 << 0;
        QTest::newRow("1 kW @3") << 1000.0 << 3 << 2;
    }
    void lowLimitExponent()
    {
        QFETCH(double, lowLimit);
        QFETCH(int, index);
        CPowerValue cValue;
        cValue.setLowLimit(lowLimit);
        cValue.setResolutionIndex(index);
        // Despite its name the result is an exponent, not an index. No value is stored before the
        // call; the limit and the index are enough.
        QTEST(cValue.calcResolutionIndex(), "exponent");
    }

    void setLowLimitRestoresTheValue()
    {
        CPowerValue cValue;
        cValue.setResolutionIndex(3);
        cValue.setLowLimit(1e-15);
        cValue.setValue(1.234e-12);
        QCOMPARE(valueText(cValue, CPowerValue::UNIT_W), QString("   1.234"));
        // A new limit takes effect at once on the stored value: its last digit is now 0.1 pW, so
        // 1.234 shrinks to 1.2 without another setValue.
        cValue.setLowLimit(1e-12);
        QCOMPARE(valueText(cValue, CPowerValue::UNIT_W), QString("   1.2"));
    }

    void setResolutionIndexWaitsForTheNextValue()
    {
        CPowerValue cValue = freshValue(1.234e-3);
        // Unlike setLowLimit, this leaves the stored value's linear format alone.
        cValue.setResolutionIndex(4);
        // The linear decimals were chosen by the last store; the log formats read the index.
        QCOMPARE(valueText(cValue, CPowerValue::UNIT_W), QString("   1.234"));
        QCOMPARE(valueText(cValue, CPowerValue::UNIT_DBM), QString("   0.913"));
        // Storing the same number again is enough to choose the decimals anew.
        cValue.setValue(1.234e-3);
        QCOMPARE(valueText(cValue, CPowerValue::UNIT_W), QString("   1.2340"));
    }

    void prefixNames_data()
    {
        QTest::addColumn<int>("exponent");
        QTest::addColumn<QString>("prefix");
        // Without a prefix the name is a blank, not an empty text, which keeps the unit two
        // characters wide, as in " W". Exponents beyond the table, 15 and -21, give a question
        // mark.
        const struct { int iExp; const char *pszPrefix; } aRows[] = {
            { 12, "T" }, { 9, "G" }, { 6, "M" }, { 3, "k" }, { 0, " " }, { -3, "m" }, { -6, "u" },
            { -9, "n" }, { -12, "p" }, { -15, "f" }, { -18, "a" }, { 15, "?" }, { -21, "?" },
        };
        for (const auto &r : aRows)
            QTest::newRow(QByteArray::number(r.iExp)) << r.iExp << readout(r.pszPrefix);
    }
    void prefixNames()
    {
        QFETCH(int, exponent);
        QTEST(CPowerValue::getNameForExp(exponent), "prefix");
    }

    void finishingSteps()
    {
        // The minus is replaced by a blank, not removed, so the text keeps its width.
        QCOMPARE(CPowerValue::fmtStrangeZero("-0.00"), QString(" 0.00"));
        // The sign also goes from a very small number that is not all zeros, while -0.01 in the
        // next line keeps it.
        QCOMPARE(CPowerValue::fmtStrangeZero("  -0.0000009"), QString("   0.0000009"));
        QCOMPARE(CPowerValue::fmtStrangeZero("-0.01"), QString("-0.01"));
        // Text that is not a number passes through unchanged, even if it contains -0.
        QCOMPARE(CPowerValue::fmtStrangeZero("x-0"), QString("x-0"));
        // Swaps the plain minus for U+2212. The inputs to fmtStrangeZero above still carry the
        // plain minus, so that step belongs before this one.
        QCOMPARE(CPowerValue::correctMinus(" -1.5"), readout(" -1.5"));
    }
};

// Formatting text needs neither an application object nor an event loop, so the tests run without
// them.
QTEST_APPLESS_MAIN(TestPowerValue)
#include "tst_powervalue.moc"
