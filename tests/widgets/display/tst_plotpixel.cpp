/*
 * Runs PlotPixel's two conversions from double to int, truncated and rounded, over one table of
 * inputs. The cases are non-finite values, values at or past the limit, and small fractions of
 * both signs.
 */
#include "PlotPixel.h"

#include <QtTest>

#include <limits>

class TestPlotPixel : public QObject
{
    Q_OBJECT

private slots:
    // Values past the limit, infinite or NaN land far off the plot; values
    // within it are cut toward zero, or rounded half up.
    void clampedPixels_data()
    {
        QTest::addColumn<double>("dValue");
        QTest::addColumn<int>("iTruncated");
        QTest::addColumn<int>("iRounded");
        const double dInf = std::numeric_limits<double>::infinity();
        const int iLimit = int(PlotPixel::c_dLimit);
        // NaN compares false with everything, so a plain range check doesn't catch it; it is
        // expected on the negative side.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << -iLimit << -iLimit;
        QTest::newRow("+inf") << dInf << iLimit << iLimit;
        QTest::newRow("-inf") << -dInf << -iLimit << -iLimit;
        QTest::newRow("huge") << 1e300 << iLimit << iLimit;
        QTest::newRow("huge negative") << -1e300 << -iLimit << -iLimit;
        QTest::newRow("limit") << PlotPixel::c_dLimit << iLimit << iLimit;
        QTest::newRow("below the negative limit") << -PlotPixel::c_dLimit - 1.0 << -iLimit << -iLimit;
        QTest::newRow("2.5") << 2.5 << 2 << 3;
        QTest::newRow("2.49") << 2.49 << 2 << 2;
        QTest::newRow("-0.4") << -0.4 << 0 << 0;
        // The rounded column fits adding 0.5 and cutting toward zero: -0.6 becomes -0.1 and then
        // 0, -1.6 becomes -1.1 and then -1.
        QTest::newRow("-0.6") << -0.6 << 0 << 0;
        QTest::newRow("-1.6") << -1.6 << -1 << -1;
        QTest::newRow("-2.5") << -2.5 << -2 << -2;
    }
    void clampedPixels()
    {
        QFETCH(double, dValue);
        QTEST(PlotPixel::truncated(dValue), "iTruncated");
        QTEST(PlotPixel::rounded(dValue), "iRounded");
    }
};

QTEST_APPLESS_MAIN(TestPlotPixel)
#include "tst_plotpixel.moc"
