/*
 * Fills a trend widget with pairs of average and peak values and checks its three displays: trend
 * line, histogram and quantile plot. Points are given in linear units and appear on a dB axis, so
 * 1e-3 stands at 0 dBm. The figures for histogram and quantile plot are read after a render call,
 * and so belong to the picture just painted. Colours and scaleY link the two sides: a test asks
 * the widget for the row of a level and looks for the trace or grid colour there. Axis limits,
 * step and length stay in the widget until they are set again, so the order of calls within a test
 * matters.
 */
#include "CColorRepository.h"
#include "CLayoutCheck.h"
#include "CScreenshot.h"
#include "WidgetPicture.h"
#include "CStyleSheetRepository.h"
#include "CWidgetTrend.h"

#include <QAction>
#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

// Opens the widget's stored points and window figures to the tests. Index 0 is the oldest point.
// setWindowMax is the only function that writes; it lets the text tests choose a window maximum
// without adding points or painting.
struct CWidgetTrendTestAccess {
    static int count(const CWidgetTrend &w) { return int(w.m_cValues.size()); }
    static float value(const CWidgetTrend &w, int i) { return w.m_cValues[i]; }
    static float peak(const CWidgetTrend &w, int i) { return w.m_cPeaks[i]; }
    static int length(const CWidgetTrend &w) { return w.m_iLength; }
    static int bin(const CWidgetTrend &w, int i) { return w.m_aiBins[i]; }
    static double winMin(const CWidgetTrend &w) { return w.m_dWinMin; }
    static double winMax(const CWidgetTrend &w) { return w.m_dWinMax; }
    static double mean(const CWidgetTrend &w) { return w.m_dMean; }
    static int sortedCount(const CWidgetTrend &w) { return int(w.m_afSortedWindow.size()); }
    static double offset(const CWidgetTrend &w) { return w.m_dOffset; }
    static void setWindowMax(CWidgetTrend &w, double d) { w.m_dWinMax = d; }
};

namespace {

using A = CWidgetTrendTestAccess;

const double c_dNaN = std::numeric_limits<double>::quiet_NaN();
const double c_dInf = std::numeric_limits<double>::infinity();

// Looks for an exact colour match, so pixels blended by antialiasing do not count. The row must
// lie within the image.
bool rowContains(const QImage &cImage, int y, const QColor &cColor)
{
    for (int x = 0; x < cImage.width(); ++x)
        if (cImage.pixelColor(x, y) == cColor)
            return true;
    return false;
}

bool contains(const QImage &cImage, const QColor &cColor)
{
    for (int y = 0; y < cImage.height(); ++y)
        if (rowContains(cImage, y, cColor))
            return true;
    return false;
}

QColor color(CColorRepository::ColorId eId)
{
    return CColorRepository().GetColor(eId, true);
}

// Collects the texts of all checked actions below the widget, at any depth. They are sorted
// because the order of the child objects does not matter here; a list to compare with must be
// sorted too.
QStringList checkedEntries(const CWidgetTrend &cTrend)
{
    QStringList pszChecked;
    for (const QAction *pAction : cTrend.findChildren<QAction *>())
        if (pAction->isChecked())
            pszChecked << pAction->text();
    pszChecked.sort();
    return pszChecked;
}

// Values around dCentre, spread by up to dSpread, deterministic.
void addPoints(CWidgetTrend &cTrend, int iCount, double dCentre, double dSpread)
{
    for (int i = 0; i < iCount; ++i) {
        // The sine argument starts from 0 on each call, so the first point is exactly dCentre and
        // two calls with the same arguments add the same values. The peak is always twice the
        // average, which puts it about 3 dB higher.
        const double d = dCentre + dSpread * std::sin(i * 1.7);
        cTrend.AddDataPoint(d, 2 * d);
    }
}

} // namespace

class TestWidgetTrend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CStyleSheetRepository::setScreenScalingOverride(1.0); }

    void capDropsOldestValueAndPeak()
    {
        CWidgetTrend cTrend(nullptr);
        // One point more than fits: 0 to 100000 go in, and the 0 drops out. The peaks carry the
        // opposite sign, so the test notices if the two lists are not shortened together. Whole
        // numbers of this size are exact in a float, which allows the direct comparison.
        for (int i = 0; i < CWidgetTrend::c_iMaxPoints + 1; ++i)
            cTrend.AddDataPoint(i, -i);
        QCOMPARE(A::count(cTrend), 100000);
        QCOMPARE(A::value(cTrend, 0), 1.0f);
        QCOMPARE(A::peak(cTrend, 0), -1.0f);
        QCOMPARE(A::value(cTrend, 99999), 100000.0f);
        QCOMPARE(A::peak(cTrend, 99999), -100000.0f);
        cTrend.Clear();
        QCOMPARE(A::count(cTrend), 0);
    }

    void lengthSnaps_data()
    {
        QTest::addColumn<int>("iCount");
        QTest::addColumn<int>("iLength");
        QTest::addColumn<QString>("sChecked");
        // A length between two menu entries goes up to the next one, 251 to 1000 and 5001 to
        // 10000, while an exact match stays. 0 gives the smallest, 250. A length of -1 changes
        // nothing but leaves no length entry checked.
        QTest::newRow("0") << 0 << 250 << "250 points";
        QTest::newRow("250") << 250 << 250 << "250 points";
        QTest::newRow("251") << 251 << 1000 << "1k points";
        QTest::newRow("5000") << 5000 << 5000 << "5k points";
        QTest::newRow("5001") << 5001 << 10000 << "10k points";
        QTest::newRow("-1 keeps the length") << -1 << 5000 << "";
    }

    void lengthSnaps()
    {
        QFETCH(int, iCount);
        QFETCH(int, iLength);
        QFETCH(QString, sChecked);
        CWidgetTrend cTrend(nullptr);
        // Starts from a known length, so that the -1 row has something to keep and its missing
        // check mark shows that the earlier "5k points" was cleared.
        cTrend.setLength(5000);
        cTrend.setLength(iCount);
        QCOMPARE(A::length(cTrend), iLength);
        QStringList pszWanted = {"Trend"};
        if (!sChecked.isEmpty())
            pszWanted << sChecked;
        pszWanted.sort();
        QCOMPARE(checkedEntries(cTrend), pszWanted);
    }

    void analysesTheNewestPoints()
    {
        CWidgetTrend cTrend(nullptr);
        cTrend.resize(400, 200);
        // 200 old points at 0 dBm, then 1000 between -41 and -39 dBm.
        for (int i = 0; i < 200; ++i)
            cTrend.AddDataPoint(1e-3, 1e-3);
        // In dBm 1e-7 is -40, and the spread of 2e-8 reaches from 0.8e-7 to 1.2e-7. With the 200
        // older points the widget now holds 1200, more than the 1000 it analyses.
        addPoints(cTrend, 1000, 1e-7, 2e-8);

        QImage cImage = render(cTrend);
        // No average trace may lie in the 0 dBm row, where the old points would be. The next check
        // makes sure that a trace was painted at all, since an empty picture would pass this one.
        QVERIFY(!rowContains(cImage, cTrend.scaleY(0.0), color(CColorRepository::AverageTrace)));
        QVERIFY(contains(cImage, color(CColorRepository::AverageTrace)));

        cTrend.setMode(CWidgetTrend::DISPLAY_HISTOGRAM);
        render(cTrend);
        // One old point of 1e-3 in the window would lift the maximum far above 1.3e-7. The sum
        // over the bins then shows that each of the 1000 points was counted once and none was lost
        // at the edges.
        QVERIFY(A::winMax(cTrend) < 1.3e-7);
        QVERIFY(A::winMin(cTrend) > 0.7e-7);
        int iBinned = 0;
        for (int i = 0; i < CWidgetTrend::c_iBins; ++i)
            iBinned += A::bin(cTrend, i);
        QCOMPARE(iBinned, 1000);

        cTrend.setMode(CWidgetTrend::DISPLAY_QQPLOT);
        render(cTrend);
        QCOMPARE(A::sortedCount(cTrend), 1000);
        QVERIFY(A::winMax(cTrend) < 1.3e-7);
    }

    void qqPlotNeedsMoreThanFiftyPoints()
    {
        CWidgetTrend cTrend(nullptr);
        cTrend.resize(400, 300);
        cTrend.setMode(CWidgetTrend::DISPLAY_QQPLOT);
        const QImage cWaiting = render(cTrend);
        QVERIFY(contains(cWaiting, color(CColorRepository::AppLcdGrid)));
        // Exactly 50 points must still give the waiting picture, pixel for pixel; the single point
        // added afterwards makes 51 and brings the plot.
        addPoints(cTrend, 50, 1e-3, 1e-4);
        QCOMPARE(render(cTrend), cWaiting);
        addPoints(cTrend, 1, 1e-3, 1e-4);
        const QImage cPlot = render(cTrend);
        QVERIFY(cPlot != cWaiting);
        QVERIFY(contains(cPlot, color(CColorRepository::AverageTrace)));
        QVERIFY(contains(cPlot, color(CColorRepository::PeakTrace)));
    }

    void histogramBarsNeedMoreThanFiftyPoints()
    {
        CWidgetTrend cTrend(nullptr);
        cTrend.resize(400, 200);
        cTrend.setMode(CWidgetTrend::DISPLAY_HISTOGRAM);
        addPoints(cTrend, 30, 1e-3, 1e-4);
        QImage cImage = render(cTrend);
        // The probe lies in the middle of the width, 30 px above the lower edge. With 30 points it
        // is background although grid colour appears elsewhere; with 60 it has the grid colour,
        // now from a bar.
        QVERIFY(cImage.pixelColor(200, 200 - 30) == c_cBackground);
        QVERIFY(contains(cImage, color(CColorRepository::AppLcdGrid)));
        addPoints(cTrend, 30, 1e-3, 1e-4);
        cImage = render(cTrend);
        QCOMPARE(cImage.pixelColor(200, 200 - 30), color(CColorRepository::AppLcdGrid));
        QVERIFY(contains(cImage, color(CColorRepository::PeakTrace)));
    }

    void allPointsEqual()
    {
        CWidgetTrend cTrend(nullptr);
        cTrend.resize(400, 200);
        cTrend.setMode(CWidgetTrend::DISPLAY_HISTOGRAM);
        // With a spread of 0 the window's minimum and maximum are equal, so a bin width taken from
        // them would be zero. All 60 points must then land in bin 0 and not be lost.
        addPoints(cTrend, 60, 1e-3, 0.0);
        const QImage cImage = render(cTrend);
        QCOMPARE(A::bin(cTrend, 0), 60);
        // The mean mark at the left edge, over the deviation marks.
        QCOMPARE(cImage.pixelColor(35, 200 - 25), color(CColorRepository::PeakTrace));

        cTrend.setMode(CWidgetTrend::DISPLAY_QQPLOT);
        // Equal points give no line to plot. The picture must be the same as after Clear, although
        // 60 points would otherwise be enough, so it is taken before the points are removed.
        const QImage cQQ = render(cTrend);
        cTrend.Clear();
        QCOMPARE(cQQ, render(cTrend));
    }

    void offsetTruncatesToTens_data()
    {
        QTest::addColumn<double>("dOffset");
        QTest::addColumn<double>("dStored");
        // The offset is cut towards zero, not rounded down: -15 becomes -10 and not -20, and 9.9
        // becomes 0.
        QTest::newRow("-15") << -15.0 << -10.0;
        QTest::newRow("27") << 27.0 << 20.0;
        QTest::newRow("9.9") << 9.9 << 0.0;
    }

    void offsetTruncatesToTens()
    {
        QFETCH(double, dOffset);
        QFETCH(double, dStored);
        CWidgetTrend cTrend(nullptr);
        cTrend.resize(400, 200);
        cTrend.SetOffset(dOffset);
        QCOMPARE(A::offset(cTrend), dStored);
        // The grid runs from minimum + offset at the bottom to maximum + offset at the top.
        QCOMPARE(cTrend.scaleY(-60 + dStored), 200 - 15);
        QCOMPARE(cTrend.scaleY(20 + dStored), 15);
    }

    // The level labels keep apart and end left of the grid: the continuous-
    // average window's chart puts the twelve grid lines of -80 to 30 dBm into
    // about 110 px. Where all fit, every line keeps its label.
    void levelLabelsNeverTouch_data()
    {
        QTest::addColumn<int>("iHeight");
        QTest::addColumn<double>("dMin");
        QTest::addColumn<double>("dMax");
        QTest::addColumn<double>("dStep");
        QTest::addColumn<QStringList>("lstShown");
        // The labels shown are counted from 0 dB, so zero keeps its label whenever others are
        // thinned out. At a height of 140 the margins of 15 px leave 110 px for eleven steps, 10
        // px each, and every third line is named: -60, -30, 0, 30. With 40 px only every seventh
        // fits, -70 and 0. Shorter numbers are padded to three characters.
        QTest::newRow("twelve lines in 110 px") << 140 << -80.0 << 30.0 << 10.0
                                                << QStringList({"-60", "-30", "  0", " 30"});
        QTest::newRow("twelve lines in 40 px") << 70 << -80.0 << 30.0 << 10.0 << QStringList({"-70", "  0"});
        QTest::newRow("all fit") << 400 << -80.0 << 30.0 << 10.0
                                 << QStringList({"-80", "-70", "-60", "-50", "-40", "-30", "-20", "-10", "  0", " 10",
                                                 " 20", " 30"});
        QTest::newRow("relative, 2 dB lines") << 140 << -10.0 << 10.0 << 2.0 << QStringList({" -6", "  0", "  6"});
        QTest::newRow("relative in 60 px") << 90 << -10.0 << 10.0 << 2.0 << QStringList({" -8", "  0", "  8"});
    }

    void levelLabelsNeverTouch()
    {
        QFETCH(int, iHeight);
        QFETCH(double, dMin);
        QFETCH(double, dMax);
        QFETCH(double, dStep);
        QFETCH(QStringList, lstShown);
        CWidgetTrend cTrend(nullptr);
        cTrend.resize(600, iHeight);
        cTrend.SetMin(dMin);
        cTrend.SetMax(dMax);
        cTrend.SetStep(dStep);
        QList<QRect> lstRects;
        QStringList lstTexts;
        for (const CWidgetTrend::LevelLabel &cLabel : cTrend.levelLabels()) {
            lstRects << cLabel.cRect;
            lstTexts << cLabel.sText;
            QVERIFY2(cLabel.cRect.right() < 35, qPrintable(cLabel.sText));
            // Each rectangle must have the full line height of the font. With flatter ones the
            // check for touching labels below could pass while the texts overlap.
            QCOMPARE(cLabel.cRect.height(), cTrend.fontMetrics().height());
        }
        QCOMPARE(LayoutCheck::touching(lstRects), QString());
        QCOMPARE(lstTexts, lstShown);
        // The painted labels are those: text left of the grid in their rows only.
        const QImage cImage = render(cTrend);
        // Goes through the picture row by row and looks only at columns 0 to 33, left of the grid.
        // Painted pixels in a row outside all label rectangles mean that paintEvent drew something
        // levelLabels did not report.
        for (int y = 0; y < iHeight; ++y) {
            bool bText = false;
            for (int x = 0; x < 34 && !bText; ++x)
                bText = cImage.pixelColor(x, y) != c_cBackground;
            const bool bInLabel = std::any_of(lstRects.begin(), lstRects.end(), [&](const QRect &r) {
                return y >= r.top() && y <= r.bottom();
            });
            if (bText)
                QVERIFY2(bInLabel, qPrintable(QString("text at row %1").arg(y)));
        }
    }

    void relativeTrendDropsThirty()
    {
        for (const bool bRelative : {false, true}) {
            CWidgetTrend cTrend(nullptr);
            cTrend.resize(400, 200);
            cTrend.SetRelative(bRelative);
            addPoints(cTrend, 10, 1e-3, 0.0);
            const QImage cImage = render(cTrend);
            // 1e-3 is 0 dBm, as dBm refers to one milliwatt; in relative mode the bare ratio
            // counts, 10 * log10(1e-3) = -30 dB. The probe is 16 px from the right edge, which ten
            // points are enough to reach.
            const int y = cTrend.scaleY(bRelative ? -30.0 : 0.0);
            QCOMPARE(cImage.pixelColor(400 - 16, y), color(CColorRepository::AverageTrace));
        }
    }

    void meanOfOneMilliwatt()
    {
        CWidgetTrend cTrend(nullptr);
        cTrend.resize(400, 200);
        cTrend.setMode(CWidgetTrend::DISPLAY_HISTOGRAM);
        addPoints(cTrend, 100, 1e-3, 0.0);
        render(cTrend);
        // The same mean gives both texts: absolute against 1 mW it is 0.000 dBm, relative it is
        // -30.000 dB and the unit loses its "m".
        QCOMPARE(cTrend.getOutputString(A::mean(cTrend), false), QStringLiteral("0.000 dBm"));
        QCOMPARE(cTrend.getOutputString(A::mean(cTrend), true), QStringLiteral("-30.000 dB"));
    }

    void outputStrings_data()
    {
        QTest::addColumn<QString>("sUnit");
        QTest::addColumn<double>("dWindowMax");
        QTest::addColumn<double>("dValue");
        QTest::addColumn<bool>("bRelative");
        QTest::addColumn<QString>("sText");
        // 1e-2 is 10 dBm, as it is ten times a milliwatt, and -20 dB as a bare ratio. For the unit
        // "dB" there is no milliwatt reference, so 2.0 reads 3.010.
        QTest::newRow("dBm") << "dBm" << 1.0 << 1e-2 << false << "10.000 dBm";
        QTest::newRow("dBm relative") << "dBm" << 1.0 << 1e-2 << true << "-20.000 dB";
        QTest::newRow("dB") << "dB" << 1.0 << 2.0 << false << "3.010 dB";
        // Values without a finite logarithm give dashes: zero, negative, NaN and infinite. A
        // window maximum of zero or less does the same even when the value itself is fine. Linear
        // units ignore both rules, and a positive number gets a leading blank where the minus sign
        // would stand.
        QTest::newRow("dBm zero") << "dBm" << 1.0 << 0.0 << false << "---";
        QTest::newRow("dBm negative") << "dBm" << 1.0 << -1e-3 << false << "---";
        QTest::newRow("dB negative") << "dB" << 1.0 << -2.0 << false << "---";
        QTest::newRow("dB NaN") << "dB" << 1.0 << c_dNaN << false << "---";
        QTest::newRow("dBm infinite") << "dBm" << 1.0 << c_dInf << false << "---";
        QTest::newRow("window max zero") << "dBm" << 0.0 << 1e-3 << false << "---";
        QTest::newRow("window max negative") << "dB" << -1.0 << 2.0 << true << "---";
        QTest::newRow("linear unit") << "W" << 0.0 << 2.5 << false << " 2.500 W";
        QTest::newRow("linear negative") << "W" << -1.0 << -2.5 << false << "-2.500 W";
    }

    void outputStrings()
    {
        QFETCH(QString, sUnit);
        QFETCH(double, dWindowMax);
        QFETCH(double, dValue);
        QFETCH(bool, bRelative);
        QFETCH(QString, sText);
        CWidgetTrend cTrend(nullptr);
        cTrend.setUnit(sUnit);
        A::setWindowMax(cTrend, dWindowMax);
        QCOMPARE(cTrend.getOutputString(dValue, bRelative), sText);
    }

    void normalQuantiles()
    {
        // Entry k belongs to the upper-tail probability (k + 1) / 40, so the list falls from about
        // 1.96 at k = 0 through 0 at k = 19. The last entry has p = 1, where the quantile is not
        // finite.
        const QList<float> afQuantiles = CWidgetTrend::quantn(40);
        QCOMPARE(afQuantiles.size(), 40);
        for (int k = 0; k + 1 < afQuantiles.size(); ++k)
            QVERIFY2(std::isfinite(afQuantiles[k]), qPrintable(QString::number(k)));
        QVERIFY(!std::isfinite(afQuantiles.last()));
        // Stops one pair early, because the last entry is not finite and a comparison with it
        // would say nothing about the order.
        for (int k = 0; k + 2 < afQuantiles.size(); ++k)
            QVERIFY(afQuantiles[k] > afQuantiles[k + 1]);
        // p = 0.025 and 0.5; the approximation is good to 4.5e-4.
        QVERIFY(std::fabs(afQuantiles[0] - 1.95996) < 5e-4);
        QVERIFY(std::fabs(afQuantiles[19]) < 5e-4);
        // Entries 2 and 36 stand for p = 0.075 and 0.925, which add up to 1, so their quantiles
        // must cancel.
        QVERIFY(std::fabs(afQuantiles[2] + afQuantiles[36]) < 1e-5);
        QVERIFY(CWidgetTrend::quantn(0).isEmpty());
    }

    void degenerateAxis()
    {
        CWidgetTrend cTrend(nullptr);
        cTrend.resize(400, 200);
        addPoints(cTrend, 100, 1e-3, 1e-4);
        QImage cImage = render(cTrend);
        QCOMPARE(cImage.pixelColor(100, cTrend.scaleY(-50.0)), color(CColorRepository::AppLcdGrid));
        // A step of 0 or below never reaches the top of the axis, so drawing the grid must not
        // loop on it. The line at -50 dBm, there with the step of 10, is gone, and for -10 it is
        // enough that render returns.
        cTrend.SetStep(0.0);
        cImage = render(cTrend);
        QCOMPARE(cImage.pixelColor(100, cTrend.scaleY(-50.0)), c_cBackground);
        cTrend.SetStep(-10.0);
        render(cTrend);
        cTrend.SetStep(10.0);
        // Puts the maximum on the minimum of -60. The axis then has no height to scale by, and
        // neither grid nor trace may be painted.
        cTrend.SetMax(-60.0);
        cImage = render(cTrend);
        QVERIFY(!contains(cImage, color(CColorRepository::AppLcdGrid)));
        QVERIFY(!contains(cImage, color(CColorRepository::AverageTrace)));
        // Non-finite values break the line instead of becoming coordinates.
        cTrend.SetMax(20.0);
        // The average is infinite and the peak NaN, and switching the peak trace on makes both
        // lines meet a bad value. The 100 earlier points must still give a visible average trace.
        cTrend.AddDataPoint(c_dInf, c_dNaN);
        cTrend.SetEnPeak(true);
        QVERIFY(contains(render(cTrend), color(CColorRepository::AverageTrace)));
    }

    void screenshots()
    {
        CWidgetTrend cTrend(nullptr);
        cTrend.resize(480, 300);
        cTrend.SetEnPeak(true);
        cTrend.setName("Pav");
        // 800 points are well above the 50 that histogram and quantile plot need, so one filled
        // widget serves all three pictures. The values swing slowly with a faster ripple and stay
        // between 0.85 and 1.15 mW, about -0.7 to 0.6 dBm.
        for (int i = 0; i < 800; ++i) {
            const double d = 1e-3 * (1.0 + 0.1 * std::sin(i * 0.05) + 0.05 * std::sin(i * 1.7));
            cTrend.AddDataPoint(d, 1.5 * d);
        }
        const struct {
            CWidgetTrend::eDisplayMode eMode;
            const char *pszName;
        } c_asDisplays[] = {{CWidgetTrend::DISPLAY_TREND, "widgettrend_trend"},
                            {CWidgetTrend::DISPLAY_HISTOGRAM, "widgettrend_histogram"},
                            {CWidgetTrend::DISPLAY_QQPLOT, "widgettrend_qqplot"}};
        for (const auto &s : c_asDisplays) {
            cTrend.setMode(s.eMode);
            const QString sError = saveScreenshot(cTrend, s.pszName);
            QVERIFY2(sError.isEmpty(), qPrintable(sError));
        }
    }
};

QTEST_MAIN(TestWidgetTrend)
#include "tst_widgettrend.moc"
