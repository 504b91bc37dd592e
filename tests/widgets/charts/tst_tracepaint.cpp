/*
 * Feeds a trace chart synthetic scans, paints it into an image and checks both the pixels and the
 * drawing calls behind them. The recorder subclass notes the arguments of virtual drawing methods
 * and passes them on, so one paint yields a real picture and a list of what was asked for. Most
 * tests follow one path: set switches or data, paint, then compare margins, boxes, arrows or
 * colour counts with values worked out from the 800 by 600 layout. Records describe the latest
 * paint, so they have to be read before the next one. The screenshot tests instead save pictures
 * for a person to look at.
 */
#include "ChartRecorder.h"
#include "RecordingDevice.h"
#include "TraceProbe.h"
#include "CScreenshot.h"

#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using CArrow = CChartRecorder<CTraceAccess>::CArrow;

// One recorded drawTable call. Its members are filled by position from iTop, iLeft, title, names
// and values, so y has to stay ahead of x.
struct CTable
{
    int y, x;
    QString sTitle;
    QStringList cLabels, cValues;
};

// Records the chart's virtual drawing operations, then draws as the base does.
class CTraceRecorder : public CChartRecorder<CTraceAccess>
{
public:
    using CChartRecorder::CChartRecorder;

    // The lists are mutable because the drawing methods that fill them are const overrides.
    // Entries are flat: each drawBoxJumbo call adds two strings, a title and its value.
    mutable QStringList cJumbo; // title, value
    mutable QList<CTable> cTables;
    // Positions are stored in the order they were handed over, not sorted, so lines set in reverse
    // order stay reversed here.
    mutable QList<QList<int>> cVertLines; // x1, x2, left, right, top, bottom
    mutable QList<QList<int>> cHorLines;  // y1, y2, left, right, top, bottom
    mutable QList<bool> cRelativeLevels; // the relative flag of every level text
    mutable QList<double> cLevels;

    // Empties the lists of this class together with those of the base. Tests read at(0) after a
    // second paint, as pulseTableRows does, and would otherwise see the table of the first one.
    void clearRecords() override
    {
        CChartRecorder::clearRecords();
        cJumbo.clear();
        cTables.clear();
        cVertLines.clear();
        cHorLines.clear();
        cRelativeLevels.clear();
        cLevels.clear();
    }

    // The default size sets the numbers used all over the tests: with margins of 15 at the left
    // and right, 18 above and 20 below, the plot is 770 by 562 pixels, so one of its ten divisions
    // is 77 wide and 56.2 high.
    QImage paint(int iWidth = 800, int iHeight = 600) { return CChartRecorder::paint(iWidth, iHeight); }

    // Picks arrows by exact colour, which is how the tests tell trigger, reference marker, delta
    // marker and zoom symbols apart. Two kinds of symbol that share a colour come back in one
    // list, in drawing order.
    QList<CArrow> arrowsOf(const QColor &cColor) const
    {
        QList<CArrow> c;
        for (const CArrow &a : cArrows) {
            if (a.cColor == cColor)
                c << a;
        }
        return c;
    }

    QColor colour(CColorRepository::ColorId eId) const { return m_cColors.GetColor(eId, true); }

    // Records first and then calls the base, as the other overrides do, so that the picture stays
    // complete and pixel checks and record checks can be made on the same paint.
    void drawBoxJumbo(QPainter &p, int iTop, int iLeft, const QString &sTitle, const QString &sValue,
                      int iRight) const override
    {
        cJumbo << sTitle << sValue;
        CChartRecorder::drawBoxJumbo(p, iTop, iLeft, sTitle, sValue, iRight);
    }
    void drawTable(QPainter &p, int iTop, int iLeft, const QString &sTitle, const QStringList &cNames,
                   const QStringList &cValues, int iWidth, int iHeight, int iChars) const override
    {
        cTables << CTable{iTop, iLeft, sTitle, cNames, cValues};
        CChartRecorder::drawTable(p, iTop, iLeft, sTitle, cNames, cValues, iWidth, iHeight, iChars);
    }
    void drawVertCsrLines(QPainter &p, int x1, int x2, int l, int r, int t, int b, const QColor &c,
                          bool bBar) const override
    {
        cVertLines << QList<int>{x1, x2, l, r, t, b};
        CChartRecorder::drawVertCsrLines(p, x1, x2, l, r, t, b, c, bBar);
    }
    void drawHorCsrLines(QPainter &p, int y1, int y2, int l, int r, int t, int b, const QColor &c, bool bBar,
                         bool b1, bool b2, const QString &s1, const QString &s2) const override
    {
        cHorLines << QList<int>{y1, y2, l, r, t, b};
        CChartRecorder::drawHorCsrLines(p, y1, y2, l, r, t, b, c, bBar, b1, b2, s1, s2);
    }
    // Calls made by a test itself are recorded too, since expected texts are often built with this
    // method. A check on cRelativeLevels or cLevels has to come before such a call.
    QString LevelToString(double dValue, bool bRelative, int iDecimals, bool bTrim) const override
    {
        cRelativeLevels << bRelative;
        cLevels << dValue;
        return CChartRecorder::LevelToString(dValue, bRelative, iDecimals, bTrim);
    }
};

// Stands for an edge that was not measured; the pulse table then shows dashes and the plot leaves
// out the marks that depend on it.
const double c_dNaN = std::numeric_limits<double>::quiet_NaN();

// Adds one flat scan of n points on the first trace only. Levels are in watts while the default
// scale is in dBm: 1e-3 W is 0 dBm, 1e-2 W is 10 dBm and 1e-4 W is -10 dBm. The vector lives only
// for the duration of the call.
void feed(CWidgetTrace &cChart, int n, double dWatt)
{
    const std::vector<double> v(n, dWatt);
    cChart.SetTraceData(n, v.data(), nullptr, nullptr);
}

// Counts exact matches including alpha, so a blended edge pixel does not count; tests of thin
// lines switch anti-aliasing off for that reason. QRect's right and bottom are inclusive, hence
// the <= in both loops. The area has to lie inside the image.
int countColour(const QImage &cImage, const QColor &cColor, const QRect &cArea)
{
    int iCount = 0;
    for (int y = cArea.top(); y <= cArea.bottom(); ++y) {
        for (int x = cArea.left(); x <= cArea.right(); ++x) {
            if (cImage.pixel(x, y) == cColor.rgba())
                ++iCount;
        }
    }
    return iCount;
}

using Change = std::function<void(CTraceRecorder &)>;

// A sawtooth of 2000 points, whose steep edges show where each point lands.
void feedSawtooth(CWidgetTrace &cChart, int n = 2000)
{
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = 1e-6 * std::pow(10.0, 4.0 * (i % 170) / 170.0);
    cChart.SetTraceData(n, v.data(), nullptr, nullptr);
}

// Paints through PaintToObj into cTarget of an image that holds it.
QImage paintInto(CTraceRecorder &cChart, QRect cTarget)
{
    QImage cImage(cTarget.right() + 1, cTarget.bottom() + 1, QImage::Format_ARGB32_Premultiplied);
    cImage.fill(Qt::magenta);
    QPainter cPainter(&cImage);
    cChart.PaintToObj(cPainter, cTarget);
    return cImage;
}

} // namespace

// Lets a std::function travel through a QtTest data column. The macro specialises a Qt template
// and so has to stand outside the unnamed namespace, before the first use of the type in
// addColumn.
Q_DECLARE_METATYPE(Change)

class TestTracePaint : public QObject
{
    Q_OBJECT

private slots:
    void layoutMargins_data();
    void layoutMargins();
    void printRectangle();
    void scaleHeader_data();
    void scaleHeader();
    void emptyLegend();
    void zeroTimeBase();

    void normalSegmentColours();
    void opaqueEnvelope();
    void persistentDots();
    void denseDotsScreenshot();
    void movingAverageNeedsThreeScans();
    void onePointScanDrawsNothing();
    void referenceLeavesTheRange();
    void largeEnvelope();
    void linesFollowTheColumns_data();
    void linesFollowTheColumns();

    void levelLabelStep_data();
    void levelLabelStep();
    void zeroLine();
    void triggerMarks();
    void draggedTriggerLevelShowsItsValue();
    void holdOffBar();

    void statusBox_data();
    void statusBox();
    void triggerWaitOverAcquisitionTime();
    void fqxBox_data();
    void fqxBox();
    void gateAndLevelBoxes();
    void linearModeTexts();
    void threeAntennaGate();
    void boxesThatFit();
    void rightSideReadings();

    void pulseTableRows();
    void pulseTableEdges();
    void pulseMarks();
    void modulationDepth_data();
    void modulationDepth();

    void markerSymbols();
    void validDeltaMarkerLeftOfThePlot_data();
    void validDeltaMarkerLeftOfThePlot();
    void markerRows();
    void readingsScroll_data();
    void readingsScroll();
    void zoomIndicatorsAndCentreMessage();

    void screenshots();
};

// The right margin is 15, or 245 when a table stands beside the plot. The bottom margin is 20, or
// 90 when a row of boxes stands below it. Each row switches on one reason for a box, with the
// status box hidden where it would ask for the space by itself.
void TestTracePaint::layoutMargins_data()
{
    QTest::addColumn<bool>("bLabels");
    QTest::addColumn<bool>("bRight");
    QTest::addColumn<bool>("bPulse");
    QTest::addColumn<bool>("bHidden");
    QTest::addColumn<int>("iOther"); // 0 none, 1 markers, 2 level lines, 3 time gate, 4 FQX
    QTest::addColumn<int>("iRight");
    QTest::addColumn<int>("iBottom");
    QTest::newRow("status") << true << false << false << false << 0 << 15 << 90;
    QTest::newRow("labels off") << false << false << false << false << 3 << 15 << 20;
    QTest::newRow("status hidden") << true << false << false << true << 0 << 15 << 20;
    QTest::newRow("markers") << true << false << false << true << 1 << 15 << 90;
    QTest::newRow("level lines") << true << false << false << true << 2 << 15 << 90;
    QTest::newRow("time gate") << true << false << false << true << 3 << 15 << 90;
    QTest::newRow("FQX") << true << false << false << true << 4 << 15 << 90;
    QTest::newRow("FQX without labels") << false << false << false << true << 4 << 15 << 20;
    // The time gate is on, yet the bottom margin stays at 20: its readings move into the table at
    // the right.
    QTest::newRow("right side") << true << true << false << false << 3 << 245 << 20;
    // The pulse table takes the right side while the status box keeps its place below, so both
    // margins grow.
    QTest::newRow("pulse table") << true << false << true << false << 0 << 245 << 90;
}

void TestTracePaint::layoutMargins()
{
    QFETCH(bool, bLabels);
    QFETCH(bool, bRight);
    QFETCH(bool, bPulse);
    QFETCH(bool, bHidden);
    QFETCH(int, iOther);
    QFETCH(int, iRight);
    QFETCH(int, iBottom);
    CTraceRecorder cChart;
    cChart.SetLabelsEn(bLabels);
    cChart.bReadingsRight = bRight;
    cChart.SetViewPulseMeas(bPulse);
    cChart.bReadingsHidden = bHidden;
    cChart.SetMarkerDisplayState(iOther == 1);
    // The first flag switches the level lines, the second the time gate. The paint has to come
    // after all the switches, since the margins read below are those of the painted layout.
    cChart.SetCsrEn(iOther == 2, iOther == 3);
    CFqxMeasData tFqx;
    tFqx.valid = iOther == 4;
    cChart.SetFqxData(tFqx);
    cChart.paint();
    // The QRect is only a container for four margins: left, top, right and bottom stand in x, y,
    // width and height.
    QCOMPARE(cChart.margins(), QRect(15, 18, iRight, iBottom));
    // Without labels the FQX box never lands below the paint rectangle.
    if (!bLabels)
        QVERIFY(cChart.cBoxes.isEmpty());
}

void TestTracePaint::printRectangle()
{
    CTraceRecorder cChart;
    // A widget of 300 by 200 with a target of 800 by 600 makes the two sizes disagree, so a layout
    // that took the widget's own size would give other numbers below.
    cChart.resize(300, 200); // the rectangle, not the widget, gives the layout
    cChart.SetLabelsEn(false);
    cChart.SetCsrEn(false, true);
    cChart.paint(800, 600);
    QCOMPARE(cChart.cVertLines.size(), 1);
    const QList<int> cLine = cChart.cVertLines.at(0);
    // The first two entries are the line positions, the other four the plot's left, right, top and
    // bottom: 800 - 15 = 785 and 600 - 20 = 580.
    QCOMPARE(cLine.mid(2), (QList<int>{15, 785, 18, 580}));
    // The line is 0.3 ms into a span of 1 ms, and 0.3 * 770 = 231.
    QCOMPARE(cLine.at(0), 15 + 231); // -0.2 ms of -0.5 ... 0.5 ms over 770 px
    QCOMPARE(cChart.cLegendRight, QList<int>{785});
}

// The header needs a plot wider than 200 pixels, or wider than 500 in simulation, where another
// text shares the strip above the plot. The rows stand on both sides of each limit.
void TestTracePaint::scaleHeader_data()
{
    QTest::addColumn<int>("iPlotWidth");
    QTest::addColumn<bool>("bSimulation");
    QTest::addColumn<bool>("bHeader");
    QTest::newRow("200 px") << 200 << false << false;
    QTest::newRow("201 px") << 201 << false << true;
    QTest::newRow("500 px in simulation") << 500 << true << false;
    QTest::newRow("501 px in simulation") << 501 << true << true;
}

void TestTracePaint::scaleHeader()
{
    QFETCH(int, iPlotWidth);
    QFETCH(bool, bSimulation);
    QFETCH(bool, bHeader);
    CTraceRecorder cChart;
    cChart.bReadingsHidden = true;
    cChart.m_bSimulation = bSimulation;
    // The left and right margins of 15 are added, so that the plot itself has exactly the width
    // named in the row.
    const QImage cImage = cChart.paint(iPlotWidth + 30, 300);
    // The header is recognised by a level text with the relative flag set; the labels of the level
    // axis are absolute and do not count here.
    QCOMPARE(cChart.cRelativeLevels.contains(true), bHeader);
    // The strip above the plot from x 115 to 214 is searched for the cursor colour, which has to
    // appear there only in simulation.
    const int iSimPixels =
        countColour(cImage, cChart.colour(CColorRepository::CursorLine), QRect(115, 0, 100, 18));
    QCOMPARE(iSimPixels > 0, bSimulation);
}

void TestTracePaint::emptyLegend()
{
    CTraceRecorder cChart;
    const bool abOff[3] = {false, false, false};
    // With all three traces off, a live scan and a reference exist but neither may add a legend
    // entry. The legend is still drawn once, with an empty list, which is why the expected value
    // is a list holding one empty list.
    cChart.SetTraceEnable(abOff);
    feed(cChart, 100, 1e-3);
    cChart.ToRef();
    cChart.m_bNoAntiAliasing = true;
    const QImage cImage = cChart.paint();
    QCOMPARE(cChart.cLegends, QList<QStringList>{QStringList()});
    QCOMPARE(countColour(cImage, cChart.colour(CColorRepository::AverageTrace), QRect(15, 18, 770, 490)), 0);
}

void TestTracePaint::zeroTimeBase()
{
    CTraceRecorder cChart;
    // A time base of zero leaves no time axis to divide by. The paint then has to leave every
    // pixel as it was, yet still lay out the margins and clear the recompute flag.
    cChart.dTDiv = 0.0;
    const QImage cImage = cChart.paint();
    // The image starts out magenta, so finding all 480000 pixels in that colour means that not
    // even a background was drawn.
    QCOMPARE(countColour(cImage, Qt::magenta, cImage.rect()), 800 * 600);
    QVERIFY(!cChart.bRecompute);
    QCOMPARE(cChart.margins(), QRect(15, 18, 15, 90));
}

void TestTracePaint::normalSegmentColours()
{
    CTraceRecorder cChart;
    cChart.SetTrigSymEn(false); // the trigger line lies on 0 dBm
    cChart.SetLabelsEn(false);
    cChart.m_bNoAntiAliasing = true;
    const bool abOn[3] = {true, true, true};
    cChart.SetTraceEnable(abOn);
    // The three arrays differ by a factor of ten, which puts the lines at 0, 10 and -10 dBm, well
    // apart, so a swapped colour cannot pass for the right one.
    const std::vector<double> cAv(100, 1e-3), cPk(100, 1e-2), cRnd(100, 1e-4);
    cChart.SetTraceData(100, cAv.data(), cPk.data(), cRnd.data());
    const QImage cImage = cChart.paint();
    const double adLevels[3] = {0.0, 10.0, -10.0};
    for (int k = 0; k < 3; ++k) {
        const int y = cChart.scaleY(adLevels[k], 600, 18);
        // Relies on the colour ids of the three traces following one another, starting at
        // AverageTrace.
        const QColor cTrace = cChart.colour(CColorRepository::ColorId(CColorRepository::AverageTrace + k));
        // Column 333 is clear of the vertical division lines at 323 and 400. Several tests probe
        // there.
        QVERIFY(countColour(cImage, cTrace, QRect(333, y - 1, 1, 3)) > 0); // a level may round either way
    }
}

// Each row changes what decides a point's column: the number of points, the right margin, the
// width or the left edge of the rectangle. The last two pass an empty change, because the new
// rectangle itself is the change.
void TestTracePaint::linesFollowTheColumns_data()
{
    QTest::addColumn<Change>("fnChange");
    QTest::addColumn<QRect>("cTarget");
    const QRect cSame(0, 0, 800, 400);
    QTest::newRow("point count") << Change([](CTraceRecorder &c) { feedSawtooth(c, 1500); }) << cSame;
    QTest::newRow("pulse table margin") << Change([](CTraceRecorder &c) { c.SetViewPulseMeas(true); }) << cSame;
    QTest::newRow("narrower rectangle") << Change([](CTraceRecorder &) {}) << QRect(0, 0, 700, 400);
    QTest::newRow("moved rectangle") << Change([](CTraceRecorder &) {}) << QRect(37, 11, 800, 400);
}

// A paint after a change of the points' columns draws the lines as a chart
// that never saw the columns before it.
void TestTracePaint::linesFollowTheColumns()
{
    QFETCH(Change, fnChange);
    QFETCH(QRect, cTarget);
    CTraceRecorder cKept;
    CTraceRecorder cFresh;
    // Both charts get the same time base and data; the only difference is that cKept is painted
    // once before the change. Anything it remembers wrongly from that paint shows as a difference
    // in the last comparison.
    for (CTraceRecorder *pChart : {&cKept, &cFresh}) {
        pChart->SetTDiv(1e-4);
        pChart->SetTStart(-5e-4);
        feedSawtooth(*pChart);
    }
    const QImage cBefore = paintInto(cKept, QRect(0, 0, 800, 400));
    fnChange(cKept);
    fnChange(cFresh);
    const QImage cAfter = paintInto(cKept, cTarget);
    // Guards against a change without effect, where the comparison after it would prove nothing.
    // It matters for the first two rows; in the others the images already differ in size.
    QVERIFY(cAfter != cBefore);
    QCOMPARE(cAfter, paintInto(cFresh, cTarget));
}

void TestTracePaint::opaqueEnvelope()
{
    CTraceRecorder cChart;
    cChart.SetTrigSymEn(false); // the trigger line lies on 0 dBm
    cChart.SetLabelsEn(false);
    // Without transparency the filled envelope has exactly the trace colour, so a single pixel can
    // be compared with it.
    cChart.m_bNoTransparency = true;
    cChart.m_bNoAntiAliasing = true;
    cChart.SetViewMode(CWidgetTrace::TRC_ENVELOPE);
    // Scans at 10 dBm and then 0 dBm give the envelope its upper and lower edge. A pixel halfway
    // is on neither line, so its colour can only come from the filling, and five rows below the
    // lower edge nothing may be filled.
    feed(cChart, 100, 1e-2);
    feed(cChart, 100, 1e-3);
    const QImage cImage = cChart.paint();
    const QColor cTrace = cChart.colour(CColorRepository::AverageTrace);
    const int yTop = cChart.scaleY(10.0, 600, 18);
    const int yBottom = cChart.scaleY(0.0, 600, 18);
    QCOMPARE(cImage.pixelColor(333, (yTop + yBottom) / 2), cTrace);
    QVERIFY(countColour(cImage, cTrace, QRect(333, yBottom - 1, 1, 3)) > 0); // the newest scan on it
    QVERIFY(cImage.pixelColor(333, yBottom + 5) != cTrace);
}

void TestTracePaint::persistentDots()
{
    CTraceRecorder cChart;
    cChart.SetLabelsEn(false);
    cChart.m_bNoTransparency = true;
    // Dots are kept for the newest 32 scans. Of the 40 fed here, scans 0 to 7 have to be gone and
    // 8 to 39 visible.
    cChart.SetViewMode(CWidgetTrace::TRC_DOTS);
    // 40 scans of 21 points, scan j at -55 + j dBm.
    for (int j = 0; j < 40; ++j)
        feed(cChart, 21, std::pow(10.0, (-55.0 + j) / 10.0) / 1000.0);
    const QImage cImage = cChart.paint();
    const QColor cTrace = cChart.colour(CColorRepository::AverageTrace);
    // Rows of the horizontal grid lines, 562 / 10 = 56.2 pixels apart counted up from 580 and
    // rounded. Scans on such a row are skipped, because the grid could hide the dot there.
    QSet<int> cGridRows;
    for (int k = 0; k <= 10; ++k)
        cGridRows << int(580 - k * 56.2 + 0.5);
    // Point 5 stands at x 208; its dots lie within 205 ... 209.
    for (int j = 0; j < 40; ++j) {
        // Scan j has its own level of -55 + j dBm and thereby its own row, so each scan can be
        // looked for separately. With 21 points there are 20 gaps of 38.5 pixels, which puts point
        // 5 at 15 + 192.5, rounded to 208.
        const int y = cChart.scaleY(-55.0 + j, 600, 18);
        if (cGridRows.contains(y))
            continue;
        const bool bDrawn = countColour(cImage, cTrace, QRect(205, y, 5, 1)) > 0;
        QVERIFY2(bDrawn == (j >= 8), qPrintable(QString("scan %1").arg(j)));
    }
}

// Ten noisy scans of 4000 points as persistent dots, many to a pixel, for a
// person to compare the dots chart from one version to the next.
void TestTracePaint::denseDotsScreenshot()
{
    CWidgetTrace cChart;
    cChart.resize(800, 600);
    // The low level is 1e-5 W, or -20 dBm; the lower limit leaves wide room under it.
    cChart.setMinLogLevel(-100.0);
    cChart.SetViewMode(CWidgetTrace::TRC_DOTS);
    for (int j = 0; j < 10; ++j) {
        std::vector<double> v(4000);
        // Points 1001 to 1999 form a pulse at 1e-2 W. The sine varies the level by 30 percent, and
        // adding j to its phase shifts it from scan to scan, so that the dots of different scans
        // spread out.
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = (i > 1000 && i < 2000 ? 1e-2 : 1e-5) * (1.0 + 0.3 * std::sin(double(i) * 0.05 + j));
        cChart.SetTraceData(int(v.size()), v.data(), nullptr, nullptr);
    }
    // Checks only the result of saving; no pixel is compared with a stored picture.
    QCOMPARE(saveScreenshot(cChart, "trace-chart-dots"), QString());
}

void TestTracePaint::movingAverageNeedsThreeScans()
{
    CTraceRecorder cChart;
    cChart.SetLabelsEn(false);
    cChart.m_bNoAntiAliasing = true;
    const QColor cTrace = cChart.colour(CColorRepository::AverageTrace);
    for (CWidgetTrace::TraceType eMode : {CWidgetTrace::TRC_AVERAGE, CWidgetTrace::TRC_EXP_AVERAGE}) {
        // ClearAll drops the scans of the mode before, so that the count towards three starts
        // again at zero for the second mode.
        cChart.ClearAll();
        cChart.SetViewMode(eMode);
        feed(cChart, 100, 1e-3);
        feed(cChart, 100, 1e-3);
        // The area starts one pixel inside the plot and stays clear of its frame. Two scans are
        // not enough for either average, so no pixel may have the trace colour.
        QCOMPARE(countColour(cChart.paint(), cTrace, QRect(16, 19, 760, 560)), 0);
        feed(cChart, 100, 1e-3);
        // A flat line across the 760 columns searched gives roughly one pixel for each; the limit
        // of 500 leaves room for columns covered by something else.
        QVERIFY(countColour(cChart.paint(), cTrace, QRect(16, 19, 760, 560)) > 500);
    }
}

void TestTracePaint::onePointScanDrawsNothing()
{
    CTraceRecorder cChart;
    cChart.SetLabelsEn(false);
    cChart.m_bNoAntiAliasing = true;
    cChart.m_bNoTransparency = true;
    const QColor cTrace = cChart.colour(CColorRepository::AverageTrace);
    // The modes 0 to 4 are normal, envelope, dots, moving average and exponential average. Three
    // scans are fed because the averages draw nothing with fewer, which would let the check pass
    // for the wrong reason.
    for (int iMode = 0; iMode <= 4; ++iMode) {
        cChart.ClearAll();
        cChart.SetViewMode(CWidgetTrace::TraceType(iMode));
        // Different levels, so that the envelope has a height.
        for (double dWatt : {1e-3, 1e-2, 1e-4})
            feed(cChart, 1, dWatt);
        QCOMPARE(countColour(cChart.paint(), cTrace, QRect(16, 19, 760, 560)), 0);
        // At the plot's left edge the grid would hide a line or dots: nothing is drawn at all.
        CRecordingDevice cDevice(800, 600);
        QPainter cPainter(&cDevice);
        QRect cRect(0, 0, 800, 600);
        cChart.PaintToObj(cPainter, cRect);
        // Painting is ended before the stored shapes are read.
        cPainter.end();
        // Compares the pen's colour without looking at the shape's position, since no shape in the
        // trace colour is allowed anywhere.
        const auto painted = [&cTrace](const QList<CRecordingDevice::CShape> &cShapes) {
            return std::any_of(cShapes.cbegin(), cShapes.cend(),
                               [&cTrace](const CRecordingDevice::CShape &s) { return s.cPen.rgb() == cTrace.rgb(); });
        };
        QVERIFY2(!painted(cDevice.polygons()) && !painted(cDevice.points()), qPrintable(QString::number(iMode)));
        QVERIFY(cDevice.linesOf(cTrace).isEmpty());
    }
}

void TestTracePaint::referenceLeavesTheRange()
{
    CTraceRecorder cChart;
    cChart.SetLabelsEn(false);
    cChart.m_bNoAntiAliasing = true;
    // A ramp from -50.5 to +49.5 dBm: above the top of 20 dBm from point 71 on,
    // so that the last segment inside ends at 19.5 dBm, 4 rows below the top.
    std::vector<double> cRamp(101);
    // Turns a level in dBm into watts: 10 to the power of a tenth of it gives milliwatts, and
    // dividing by 1000 gives watts. Point 70 is at 19.5 dBm and point 71 at 20.5 dBm, on either
    // side of the top.
    for (int i = 0; i <= 100; ++i)
        cRamp[i] = std::pow(10.0, (-50.5 + i) / 10.0) / 1000.0;
    cChart.SetTraceData(101, cRamp.data(), nullptr, nullptr);
    // ToRef keeps the scan as the reference before ClearAll removes the live one. In the opposite
    // order there would be nothing left to keep.
    cChart.ToRef();
    cChart.ClearAll();
    // The reference is drawn in a darker shade of its trace's colour, so the two can be counted
    // separately.
    const QColor cRef = cChart.colour(CColorRepository::AverageTrace).darker(150);
    QImage cImage = cChart.paint();
    QVERIFY(countColour(cImage, cRef, QRect(15, 30, 771, 550)) > 100);
    // The segment from point 70 to point 71 crosses the top of the range, and the reference leaves
    // it out whole rather than cutting it at the edge. The top four rows therefore stay free of
    // its colour.
    QCOMPARE(countColour(cImage, cRef, QRect(15, 18, 771, 4)), 0);

    cChart.ClearRef();
    cChart.SetTraceData(101, cRamp.data(), nullptr, nullptr);
    cImage = cChart.paint();
    const QColor cTrace = cChart.colour(CColorRepository::AverageTrace);
    // The live trace is treated differently from the reference: the same ramp has to reach the top
    // rows, and nothing of it may show above the plot.
    QVERIFY(countColour(cImage, cTrace, QRect(15, 18, 771, 2)) > 0);
    QCOMPARE(countColour(cImage, cTrace, QRect(0, 0, 600, 18)), 0); // left of the legend
}

void TestTracePaint::largeEnvelope()
{
    CTraceRecorder cChart;
    cChart.SetTrigSymEn(false); // the trigger line lies on 0 dBm
    cChart.SetLabelsEn(false);
    cChart.m_bNoTransparency = true;
    cChart.SetViewMode(CWidgetTrace::TRC_ENVELOPE);
    // Many more points than pixel columns. The probe at column 700 is in the last part of the
    // plot, so a filling that stopped early would be noticed, and 0 dBm is halfway between the
    // edges at 10 and -10 dBm.
    feed(cChart, 10000, 1e-2);
    feed(cChart, 10000, 1e-4);
    const QImage cImage = cChart.paint();
    const int y = cChart.scaleY(0.0, 600, 18);
    QCOMPARE(cImage.pixelColor(700, y), cChart.colour(CColorRepository::AverageTrace));
}

void TestTracePaint::levelLabelStep_data()
{
    QTest::addColumn<int>("iPlotHeight");
    QTest::addColumn<int>("iLabels");
    // Ten divisions on 400 pixels are 40 pixels each, enough for a label at every one. At 30
    // pixels each only every second division is labelled, which leaves 5.
    QTest::newRow("40 px divisions") << 400 << 10;
    QTest::newRow("30 px divisions") << 300 << 5;
}

void TestTracePaint::levelLabelStep()
{
    QFETCH(int, iPlotHeight);
    QFETCH(int, iLabels);
    CTraceRecorder cChart;
    cChart.bReadingsHidden = true;
    // The trigger level is switched off so that its value text cannot be counted among the axis
    // labels.
    cChart.SetTrigSymEn(false);
    // Adds the margins of 18 above and 20 below; the hidden readings keep the lower one from
    // growing to 90.
    cChart.paint(400, iPlotHeight + 38);
    // The scale header's text is relative and so is not part of this count.
    QCOMPARE(cChart.cRelativeLevels.count(false), iLabels + 1); // and the top level
}

void TestTracePaint::zeroLine()
{
    CTraceRecorder cChart;
    cChart.SetLabelsEn(false);
    cChart.m_bNoTransparency = true;
    const QColor cZero = cChart.colour(CColorRepository::GridLines).lighter(180);
    QImage cImage = cChart.paint();
    // In log mode the value 0 is 1 mW, an ordinary level, so it gets no line of its own even
    // though it is in range.
    QVERIFY(countColour(cImage, cZero, QRect(16, 19, 760, 560)) == 0); // 0 dBm in range, log mode
    cChart.SetLinearMode(true);
    // A range from -0.01 to 0.09 W puts 0 W one tenth of the way up: 562 / 10 is about 56 pixels
    // above the lower edge at 580.
    cChart.SetYMax(0.09);
    cChart.SetYMin(-0.01);
    cImage = cChart.paint();
    QCOMPARE(cImage.pixelColor(333, cChart.scaleY(0.0, 600, 18)).rgba(), cZero.rgba());
    QCOMPARE(cChart.scaleY(0.0, 600, 18), 580 - 56);
}

void TestTracePaint::triggerMarks()
{
    // A case sets the chart up, and after the paint its check gets the arrows in the trigger
    // colour. In those checks type 1 marks the trigger time at the top edge, 3 and 0 a time or
    // level beyond the axis, 2 the small triangles and 6 the trigger point.
    struct Case
    {
        const char *pszName;
        std::function<void(CTraceRecorder &)> fnSet;
        std::function<void(const CTraceRecorder &, const QList<CArrow> &)> fnCheck;
    };
    // Looks for one arrow that matches in type, tip position and filling, wherever it stands in
    // the list.
    const auto has = [](const QList<CArrow> &c, int iType, int x, int y, bool bFill) {
        for (const CArrow &a : c) {
            if (a.iType == iType && a.x == x && a.y == y && a.bFill == bFill)
                return true;
        }
        return false;
    };
    const auto count = [](const QList<CArrow> &c, int iType) {
        int n = 0;
        for (const CArrow &a : c)
            n += a.iType == iType;
        return n;
    };
    // The time axis has divisions of 0.1 ms. An offset of a thirtieth of one is about 2.6 pixels
    // and gets no filled arrow of its own; a tenth is 7.7 pixels and does.
    const Case acCases[] = {
        {"offset of 1/30 division", [](CTraceRecorder &c) { c.SetTrgOffset(0.0001 / 30); },
         [&](const CTraceRecorder &, const QList<CArrow> &a) {
             for (const CArrow &x : a)
                 QVERIFY(!x.bFill);
         }},
        {"offset of 1/10 division", [](CTraceRecorder &c) { c.SetTrgOffset(0.0001 / 10); },
         [&](const CTraceRecorder &c, const QList<CArrow> &a) {
             // The filled arrow stands at minus the offset: an offset of 10 microseconds puts it
             // 10 microseconds left of the trigger at zero.
             QVERIFY(has(a, 1, c.scaleX(-0.0001 / 10, 800, 15), 18, true));
         }},
        {"trigger time left of the axis", [](CTraceRecorder &c) { c.SetTrigT(-0.001); },
         [&](const CTraceRecorder &, const QList<CArrow> &a) {
             // The trigger at -1 ms is before the axis start at -0.5 ms, so an arrow at the plot's
             // left edge replaces the mark at the top.
             QVERIFY(has(a, 3, 15, 18, false));
             QCOMPARE(count(a, 1), 0);
         }},
        {"level above the scale", [](CTraceRecorder &c) { c.SetTrigLevdBm(30.0); },
         [&](const CTraceRecorder &, const QList<CArrow> &a) {
             // 30 dBm is above the top of 20 dBm. The arrow is drawn at x 7, inside the left
             // margin of 15, level with the plot's upper edge.
             QVERIFY(has(a, 0, 7, 18, false));
             QCOMPARE(count(a, 6), 0); // no trigger point
             QCOMPARE(count(a, 2), 1); // the small triangle under the trigger time only
         }},
        {"level line", [](CTraceRecorder &) {},
         [&](const CTraceRecorder &c, const QList<CArrow> &a) {
             const int yT = c.scaleY(0.0, 600, 18);
             QVERIFY(has(a, 2, 15, yT, false)); // the tag's triangle, tip on the line
             QVERIFY(has(a, 6, c.scaleX(0.0, 800, 15), yT, false));
         }},
        {"dimmed line", [](CTraceRecorder &c) { c.SetTrgLineDim(true); },
         [&](const CTraceRecorder &, const QList<CArrow> &a) { QCOMPARE(count(a, 6), 0); }},
        {"symbols off", [](CTraceRecorder &c) { c.SetTrigSymEn(false); },
         [&](const CTraceRecorder &, const QList<CArrow> &a) { QVERIFY(a.isEmpty()); }},
    };
    for (const Case &c : acCases) {
        CTraceRecorder cChart;
        cChart.SetLabelsEn(false);
        c.fnSet(cChart);
        cChart.paint();
        c.fnCheck(cChart, cChart.arrowsOf(cChart.colour(CColorRepository::TriggerSymbol)));
        // A failing QVERIFY or QCOMPARE inside a check only returns from that lambda. Asking here
        // stops the test and names the case that failed.
        if (QTest::currentTestFailed())
            QFAIL(c.pszName);
    }
}

void TestTracePaint::draggedTriggerLevelShowsItsValue()
{
    CTraceRecorder cChart;
    cChart.SetLabelsEn(false);
    cChart.m_bNoTransparency = true;
    // Sets the state of a level being dragged directly, with no mouse events.
    cChart.bDragTrigLevel = true;
    const QImage cImage = cChart.paint();
    const QColor cTrig = cChart.colour(CColorRepository::TriggerSymbol);
    // The value box above the level line, right of the tag: its frame is the
    // trigger colour, its inside the panel's with the value written on it.
    const int yT = cChart.scaleY(0.0, 600, 18);
    QRect cFrame;
    // Searches the 30 rows above the level line from column 100 on, which keeps the tag at the
    // left and the line itself out. The union starts with a null rectangle, and each matching
    // pixel extends it until it spans the frame.
    for (int y = yT - 30; y < yT; ++y) {
        for (int x = 100; x < 790; ++x) {
            if (cImage.pixelColor(x, y) == cTrig)
                cFrame |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY2(cFrame.width() > 10 && cFrame.height() > 5, "no value box above the trigger level");
    // Takes off the one-pixel frame. In what is left only the digits may have the trigger colour,
    // so well under half of the area; a box filled with that colour would exceed it.
    const QRect cInside = cFrame.adjusted(1, 1, -1, -1);
    const int iArea = cInside.width() * cInside.height();
    const int iFilled = countColour(cImage, cTrig, cInside);
    QVERIFY2(iFilled < iArea / 2, qPrintable(QStringLiteral("%1 of %2 pixels inside the box in the trigger colour")
                                                 .arg(iFilled)
                                                 .arg(iArea)));
}

void TestTracePaint::holdOffBar()
{
    CTraceRecorder cChart;
    cChart.SetLabelsEn(false);
    cChart.m_bNoTransparency = true;
    cChart.SetTrgLineDim(true);
    // A hold-off of one second is far longer than the axis of 1 ms, so the bar has to run on to
    // the right.
    cChart.SetHoldOff(1.0);
    const QImage cImage = cChart.paint();
    const int yT = cChart.scaleY(0.0, 600, 18);
    // Column 795 is beyond the plot, which ends at 785, so the bar reaches into the right margin.
    QCOMPARE(cImage.pixelColor(795, yT), cChart.colour(CColorRepository::MarkedBackground));
}

// The envelope names the number of scans it holds, all 50 that were fed, whereas the dots stop at
// the 32 they keep.
void TestTracePaint::statusBox_data()
{
    QTest::addColumn<int>("iMode");
    QTest::addColumn<QString>("sView");
    QTest::newRow("normal") << 0 << "View|NORM";
    QTest::newRow("envelope") << 1 << "View|ENV 50";
    QTest::newRow("dots") << 2 << "View|DOTS 32";
    QTest::newRow("moving average") << 3 << "View|MOV AVG";
    QTest::newRow("exponential") << 4 << "View|EXP AVG";
}

void TestTracePaint::statusBox()
{
    QFETCH(int, iMode);
    QFETCH(QString, sView);
    CTraceRecorder cChart;
    cChart.setStarted(true);
    cChart.SetViewMode(CWidgetTrace::TraceType(iMode));
    for (int i = 0; i < 50; ++i)
        feed(cChart, 20, 1e-3);
    cChart.paint();
    QCOMPARE(cChart.cBoxes.size(), 1);
    // Each string is one row, with a bar between label and value. The fourth row stays empty here,
    // as neither an acquisition time nor a trigger wait was set.
    QCOMPARE(cChart.cBoxes.at(0), (QStringList{"Measure|RUN", "Points|20", sView, QString()}));
    QCOMPARE(cChart.cBoxX, QList<int>{15});
}

void TestTracePaint::triggerWaitOverAcquisitionTime()
{
    CTraceRecorder cChart;
    cChart.SetInfoMeasTime(12, true);
    cChart.paint();
    QCOMPARE(cChart.cBoxes.at(0).at(0), QString("Measure|STOP"));
    QCOMPARE(cChart.cBoxes.at(0).at(3), QString("AcqT|12 ms"));
    // A wait that began 2.9 s ago reads as 2 s, so full seconds are shown without rounding up. The
    // waiting text takes the row that held the acquisition time.
    cChart.SetTrigWaiting(true, QDateTime::currentDateTime().addMSecs(-2900));
    // Refreshes the waiting time before the paint, as the text below expects.
    cChart.trigtimeupdate();
    cChart.paint();
    QCOMPARE(cChart.cBoxes.at(0).at(3), QString("Trig?|2 s"));
    // A box does not fit a rectangle narrower than 165 px.
    cChart.paint(164, 300);
    QVERIFY(cChart.cBoxes.isEmpty());
}

// The attenuation comes out as adding 0.5 and cutting off the fraction would give: 20.5 becomes
// 21, and -0.7 becomes -0.2 and then 0. Filter 3 has no name to show, so its value stays empty
// instead of the box failing.
void TestTracePaint::fqxBox_data()
{
    QTest::addColumn<int>("iFilter");
    QTest::addColumn<double>("dAttenuation");
    QTest::addColumn<QString>("sFilter");
    QTest::addColumn<QString>("sAtt");
    QTest::newRow("flat") << 1 << 10.0 << "Filter|Flat " << "Att|10";
    QTest::newRow("filter 3, 20.5 dB") << 3 << 20.5 << "Filter|" << "Att|21";
    QTest::newRow("-0.7 dB") << 2 << -0.7 << "Filter|Norm " << "Att|0";
}

void TestTracePaint::fqxBox()
{
    QFETCH(int, iFilter);
    QFETCH(double, dAttenuation);
    QFETCH(QString, sFilter);
    QFETCH(QString, sAtt);
    CTraceRecorder cChart;
    // Hides the status box, which leaves the FQX box as the only one and so at index 0.
    cChart.bReadingsHidden = true;
    CFqxMeasData tFqx;
    tFqx.valid = true;
    tFqx.filter = FQX_FILTER(iFilter);
    tFqx.resBandwidth = 1.5e6;
    tFqx.attenuation = dAttenuation;
    cChart.SetFqxData(tFqx);
    cChart.paint();
    QCOMPARE(cChart.cBoxes.size(), 1);
    QCOMPARE(cChart.cBoxes.at(0),
             (QStringList{"FQX", sFilter, "BWidth|" + CWidgetBase::ValueToString(1.5e6, "Hz", 3, true), sAtt}));
}

void TestTracePaint::gateAndLevelBoxes()
{
    CTraceRecorder cChart;
    cChart.bReadingsHidden = true;
    cChart.SetCsrEn(true, true);
    cChart.dCsrV[0] = 0.0002; // lines in reverse order
    cChart.dCsrV[1] = -0.0002;
    cChart.dCsrH[0] = -30.0;
    cChart.dCsrH[1] = 10.0;
    // The average is 0 dBm and the peak, at half the power, is 10 * log10(0.5) = -3.01 dBm. The
    // peak is lower on purpose: the difference has to keep its sign as peak minus average.
    const std::vector<double> cAv(1000, 1e-3), cPk(1000, 0.5e-3);
    cChart.SetTraceData(1000, cAv.data(), cPk.data(), nullptr);
    cChart.paint();
    const QString d(QChar(0x0394));
    QCOMPARE(cChart.cBoxes.size(), 3);
    QCOMPARE(cChart.cBoxes.at(0), (QStringList{"Time Gate", "  1|  " + CWidgetBase::TimeToString(0.0002),
                                                "  2|  " + CWidgetBase::TimeToString(-0.0002),
                                                "  " + d + "|  " + CWidgetBase::TimeToString(0.0004)}));
    const QStringList cGated = cChart.cBoxes.at(1);
    QCOMPARE(cGated.at(0), QString("Gated Meas."));
    QCOMPARE(cGated.at(1), "Av|  " + cChart.LevelToString(0.0, false, 2, false));
    QVERIFY2(cGated.at(2).startsWith("Pk|  ") && cGated.at(2).contains("-3.01"), qPrintable(cGated.at(2)));
    QVERIFY2(cGated.at(3).startsWith("  " + d + "|  ") && cGated.at(3).contains("-3.01 dB "),
             qPrintable(cGated.at(3)));
    QCOMPARE(cChart.cBoxes.at(2),
             (QStringList{"Level Lines", "  1|  " + cChart.LevelToString(-30.0, false, 3, true),
                          "  2|  " + cChart.LevelToString(10.0, false, 3, true),
                          "  " + d + "|  " + cChart.LevelToString(40.0, true, 3, true) + "   "}));

    // With the scans gone the gate box stays in place and shows dashes for all three values.
    cChart.ClearAll();
    cChart.paint();
    QCOMPARE(cChart.cBoxes.at(1), (QStringList{"Gated Meas.", "Av|  ---", "Pk|  ---", "  " + d + "|  ---"}));
}

void TestTracePaint::linearModeTexts()
{
    CTraceRecorder cChart;
    cChart.bReadingsHidden = true;
    cChart.SetCsrEn(true, true);
    cChart.SetLinearMode(true);
    // In linear mode the level lines hold watts: 20 mW and 12.35 mW, whose difference is 7.65 mW.
    cChart.dCsrH[0] = 0.02;
    cChart.dCsrH[1] = 0.01235;
    feed(cChart, 1000, 2e-3);
    cChart.paint();
    // Watts with prefixes, and differences in W rather than ratios.
    QCOMPARE(cChart.cBoxes.at(1).at(1), "Av|  " + cChart.LevelToString(2e-3, false, 2, false));
    QVERIFY(cChart.cBoxes.at(1).at(1).endsWith("   2.00 mW"));
    // feed supplies no peak array, and the difference between peak and average is expected to be 0
    // W.
    QCOMPARE(cChart.cBoxes.at(1).at(3), QString("  ") + QChar(0x0394) + "|  " + cChart.LevelToString(0.0, true, 2, false) + "   ");
    QVERIFY(cChart.cBoxes.at(2).at(2).endsWith("  12.35 mW"));
    QVERIFY(cChart.cBoxes.at(2).at(3).contains("7.65 mW"));
}

void TestTracePaint::threeAntennaGate()
{
    CTraceRecorder cChart;
    cChart.bReadingsHidden = true;
    cChart.SetOTAMode(true);
    const QString asNames[3] = {"Antenna 1", "Antenna 2", "Antenna 3"};
    cChart.SetTraceName(asNames);
    cChart.SetCsrEn(false, true);
    cChart.paint();
    // In this mode the box lists the three traces by name instead of average, peak and difference.
    // The names are cut to five letters, so all three rows read alike and only their order tells
    // them apart.
    QCOMPARE(cChart.cBoxes.at(1), (QStringList{"Gated Meas.", "Anten| ---", "Anten| ---", "Anten| ---"}));
    feed(cChart, 1000, 1e-3);
    cChart.paint();
    QCOMPARE(cChart.cBoxes.at(1).at(3), "Anten| " + cChart.LevelToString(0.0, false, 2, false));
}

// More boxes are switched on than there is room for. They stand 160 pixels apart and are 150 wide:
// the fourth covers 495 to 645, while a fifth would need 655 to 805 on a width of 700. Those that
// no longer fit are left out.
void TestTracePaint::boxesThatFit()
{
    CTraceRecorder cChart;
    CFqxMeasData tFqx;
    tFqx.valid = true;
    cChart.SetFqxData(tFqx);
    cChart.SetCsrEn(true, true);
    cChart.SetMarkerDisplayState(true);
    feed(cChart, 100, 1e-3);
    CDlgMarkers::CMarkerSettings t{};
    t.bRefEnabled = true;
    t.bDeltaEnabled[0] = true;
    cChart.MkrSettingsChanged(t);
    cChart.paint(700, 500);
    QCOMPARE(cChart.cBoxX, (QList<int>{15, 175, 335, 495}));
    QCOMPARE(cChart.cBoxes.at(3).at(0), QString("Gated Meas."));
}

void TestTracePaint::rightSideReadings()
{
    CTraceRecorder cChart;
    cChart.bReadingsRight = true;
    cChart.SetCsrEn(true, false);
    // Far beyond the end on purpose: the paint itself limits the position and writes the result
    // back to the member, leaving five strings in view. Eight strings allow at most 8 - 5 = 3.
    cChart.iReadingsScroll = 100;
    cChart.paint();
    QVERIFY(cChart.cBoxes.isEmpty());
    // Status and level lines: eight strings with the empty third status row.
    QCOMPARE(cChart.iReadingsScroll, 3);
    // Back to the start, as the limited position would otherwise cut the first rows from the
    // table.
    cChart.iReadingsScroll = 0;
    cChart.paint();
    QCOMPARE(cChart.cTables.size(), 1);
    const CTable &t = cChart.cTables.at(0);
    QCOMPARE(t.sTitle, QString("Readings"));
    // The plot ends 245 pixels before the right edge and the table begins at 235, which leaves a
    // gap of 10.
    QCOMPARE(t.x, 800 - 235);
    QCOMPARE(t.y, 18);
    const QString d(QChar(0x0394));
    // Seven labels from eight strings: the empty status row gets no line in the table.
    QCOMPARE(t.cLabels, (QStringList{"Measure", "Points", "View", "Level Lines", "1", "2", d}));
    QCOMPARE(t.cValues.mid(0, 3), (QStringList{"STOP", "0", "NORM"}));
}

namespace {

// One pulse from -0.2 to -0.1 ms, repeated every 0.4 ms; 0.1 of 0.4 ms is the duty cycle of 25
// percent. The high, mid and low reference powers are 90, 50 and 10 percent of the peak of 10 mW.
CWidgetTrace::TPulseMeasData pulseData()
{
    CWidgetTrace::TPulseMeasData m{};
    m.bValid = true;
    m.dDutyCycle = 25.0;
    m.dPulseDuration = 0.0001;
    m.dPulsePeriod = 0.0004;
    m.dRiseTime = 1e-5;
    m.dRisingEdge = -0.0002;
    m.dFallTime = 1e-5;
    m.dFallingEdge = -0.0001;
    m.dAvgPower = 1e-3;
    m.dPeakPower = 1e-2;
    m.dHighRefPower = 0.9e-2;
    m.dMidRefPower = 0.5e-2;
    m.dLowRefPower = 0.1e-2;
    return m;
}

} // namespace

void TestTracePaint::pulseTableRows()
{
    CTraceRecorder cChart;
    cChart.SetViewPulseMeas(true);
    CWidgetTrace::TPulseSettings s{};
    s.dHighLevel = 90;
    s.dMidLevel = 50;
    s.dLowLevel = 10;
    cChart.SetPulseSettings(s);
    cChart.SetPulseMeas(pulseData());
    cChart.paint();
    // A valid measurement alone is not enough: until a scan has been fed the table holds a single
    // row saying that there is no data. The label of 13 spaces keeps the column's width.
    QCOMPARE(cChart.cTables.at(0).cLabels, QStringList{QString(13, ' ')});
    QCOMPARE(cChart.cTables.at(0).cValues, QStringList{"   No Data"});
    QCOMPARE(cChart.cTables.at(0).sTitle, QString("Pulse Measurement"));

    feed(cChart, 100, 1e-3);
    cChart.paint();
    // A reference into the recorded list. It may be used only until the next paint, which clears
    // that list.
    const CTable &t = cChart.cTables.at(0);
    QCOMPARE(t.cLabels.size(), 8);
    QCOMPARE(t.cLabels.mid(0, 4), (QStringList{"Algorithm", "High Level", "Mid Level", "Low Level"}));
    QCOMPARE(t.cValues.mid(0, 2), (QStringList{"Histogram", "90 % W"}));
    QCOMPARE(t.cLabels.at(7), QString(12, ' '));
    QCOMPARE(t.x, 800 - 235);

    CWidgetTrace::TPulseMeasData m = pulseData();
    // Equivalent sampling adds a row with its resolution right after the algorithm, so the level
    // rows move down by one and there are 9 labels instead of 8.
    m.bEquivSampling = true;
    m.dEquivSamplingRes = 1e-9;
    cChart.SetPulseMeas(m);
    s.bVoltage = true;
    // An algorithm number without a name has to give a question mark and not an access beyond the
    // names.
    s.iAlgorithm = 7;
    cChart.SetPulseSettings(s);
    cChart.paint();
    const CTable &t2 = cChart.cTables.at(0);
    QCOMPARE(t2.cLabels.size(), 9);
    QCOMPARE(t2.cValues.at(0), QString("?")); // the table stays drawable
    QCOMPARE(t2.cValues.at(1), CWidgetBase::TimeToString(1e-9));
    QCOMPARE(t2.cValues.at(2), QString("90 % V"));
}

void TestTracePaint::pulseTableEdges()
{
    CTraceRecorder cChart;
    cChart.SetViewPulseMeas(true);
    cChart.m_bNoAntiAliasing = true;
    CWidgetTrace::TPulseSettings s{};
    // Only the values switched on here appear after the fixed rows. The rising edge comes along
    // with the rise time, and the peak power is the last value: 1e-2 W, or 10 dBm.
    s.bShowRiseTime = true;
    s.bShowPeakPower = true;
    cChart.SetPulseSettings(s);
    cChart.SetPulseMeas(pulseData());
    feed(cChart, 100, 1e-3);
    cChart.paint();
    QStringList cLabels = cChart.cTables.at(0).cLabels;
    QCOMPARE(cLabels.mid(6, 3), (QStringList{"Rise Time", "Rising Edge", QString(12, ' ')}));
    QCOMPARE(cChart.cTables.at(0).cValues.last(), cChart.LevelToString(10.0, false, 2, false));

    CWidgetTrace::TPulseMeasData m = pulseData();
    m.dRisingEdge = c_dNaN;
    cChart.SetPulseMeas(m);
    // With a trigger offset the table gains a row below the edge for the distance to the physical
    // trigger. It is derived from the edge, so an edge that is not a number turns both rows into
    // dashes.
    cChart.SetTrgOffset(1e-6);
    cChart.paint();
    cLabels = cChart.cTables.at(0).cLabels;
    const QStringList cValues = cChart.cTables.at(0).cValues;
    const int iEdge = cLabels.indexOf("Rising Edge");
    QCOMPARE(cLabels.at(iEdge + 1), QString("  To Phys Trig"));
    QCOMPARE(cValues.at(iEdge), QString("---"));
    QCOMPARE(cValues.at(iEdge + 1), QString("---"));
    // Only the falling-edge diamond is left.
    QCOMPARE(cChart.arrowsOf(cChart.colour(CColorRepository::PrimaryMarker)).size(), 0);
    // The mark one period later depends on the rising edge as well, so it disappears along with
    // the one at that edge.
    const QList<CArrow> cSecondary = cChart.arrowsOf(cChart.colour(CColorRepository::SecondaryMarker));
    QCOMPARE(cSecondary.size(), 1);
    QCOMPARE(cSecondary.at(0).x, cChart.scaleX(-0.0001, 800, 15));
}

void TestTracePaint::pulseMarks()
{
    CTraceRecorder cChart;
    cChart.SetLabelsEn(false);
    cChart.SetViewPulseMeas(true);
    cChart.m_bNoAntiAliasing = true;
    const bool abOff[3] = {false, false, false};
    // The trace lines are switched off so that they cannot cover the marks; the scan is still
    // needed, because the ticks are placed from its samples.
    cChart.SetTraceEnable(abOff);
    // 101 points over -0.5 ... 0.5 ms: a pulse of 10 mW from -0.2 to -0.1 ms.
    std::vector<double> v(101, 1e-4);
    // Samples are 10 microseconds apart, so 30 to 40 are the span from -0.2 to -0.1 ms given in
    // pulseData.
    for (int i = 30; i <= 40; ++i)
        v[i] = 1e-2;
    cChart.SetTraceData(101, v.data(), nullptr, nullptr);
    cChart.SetPulseMeas(pulseData());
    const QImage cImage = cChart.paint();
    const QList<CArrow> cPrimary = cChart.arrowsOf(cChart.colour(CColorRepository::PrimaryMarker));
    const QList<CArrow> cSecondary = cChart.arrowsOf(cChart.colour(CColorRepository::SecondaryMarker));
    const int yMid = cChart.scaleY(cChart.ConvertToTargetScale(0.5e-2), 600, 18);
    QCOMPARE(cPrimary.size(), 1);
    // The primary mark is the next rising edge, one period after the first: -0.2 + 0.4 = 0.2 ms.
    // The two secondary marks belong to the pulse itself.
    QCOMPARE(cPrimary.at(0).x, cChart.scaleX(0.0002, 800, 15));
    QCOMPARE(cPrimary.at(0).y, yMid);
    QCOMPARE(cPrimary.at(0).iType, 6);
    QCOMPARE(cSecondary.size(), 2);
    // The rising edge starts at sample 30, which reaches the high level: the tick stands there.
    const int yHigh = cChart.scaleY(cChart.ConvertToTargetScale(0.9e-2), 600, 18);
    const int x30 = cChart.scaleX(-0.0005 + 30 * 0.001 / 100, 800, 15);
    // The tick reaches at least 8 pixels to the right of the sample's column but not 12, so the
    // two probes fix both its position and its length.
    QCOMPARE(cImage.pixelColor(x30 + 8, yHigh), cChart.colour(CColorRepository::SecondaryMarker));
    QVERIFY(cImage.pixelColor(x30 + 12, yHigh) != cChart.colour(CColorRepository::SecondaryMarker));
}

// The depth is the difference of the two voltages over their sum. 6.02 dB is a voltage ratio of 2
// to 1, so (2 - 1) / (2 + 1) = 33.33 percent. With both lines at 0 W the sum is zero, and a
// negative power has no voltage, so both give dashes.
void TestTracePaint::modulationDepth_data()
{
    QTest::addColumn<bool>("bLinear");
    QTest::addColumn<double>("dLine1");
    QTest::addColumn<double>("dLine2");
    QTest::addColumn<QString>("sDepth");
    QTest::newRow("6.02 dB apart") << false << 0.0 << -6.0206 << "  33.33 %";
    QTest::newRow("equal") << false << -10.0 << -10.0 << "   0.00 %";
    QTest::newRow("both at 0 W") << true << 0.0 << 0.0 << "---";
    QTest::newRow("negative watts") << true << -1e-3 << 1e-3 << "---";
}

void TestTracePaint::modulationDepth()
{
    QFETCH(bool, bLinear);
    QFETCH(double, dLine1);
    QFETCH(double, dLine2);
    QFETCH(QString, sDepth);
    CTraceRecorder cChart;
    cChart.SetLinearMode(bLinear);
    cChart.SetCsrEn(true, false);
    cChart.bModDepth = true;
    cChart.dCsrH[0] = dLine1;
    cChart.dCsrH[1] = dLine2;
    cChart.paint();
    QCOMPARE(cChart.cJumbo, (QStringList{"Modulation Depth", sDepth}));
    QCOMPARE(cChart.cBoxes.size(), 2); // status and level lines before it
    // In right-side mode it joins the readings as a title and one value.
    cChart.bReadingsRight = true;
    cChart.paint();
    QVERIFY(cChart.cJumbo.isEmpty());
    const CTable &t = cChart.cTables.last();
    QCOMPARE(t.cLabels.last(), QString());
    // The large box pads the value with spaces to a fixed width; in the table it stands without
    // them.
    QCOMPARE(t.cValues.last(), sDepth.trimmed());
    QCOMPARE(t.cLabels.at(t.cLabels.size() - 2), QString("Modulation Depth"));
}

void TestTracePaint::markerSymbols()
{
    CTraceRecorder cChart;
    cChart.SetLabelsEn(true);
    cChart.bReadingsHidden = true;
    cChart.SetMarkerDisplayState(true);
    // 1 W is 30 dBm, so every marker on this scan lies above the plot and has to be held at its
    // upper edge.
    feed(cChart, 100, 1.0); // 30 dBm, above the top of 20 dBm
    CDlgMarkers::CMarkerSettings t{};
    t.bRefEnabled = true;
    t.dRefTime = 0.0;
    for (int k : {0, 2}) {
        t.bDeltaEnabled[k] = true;
        t.dDeltaTime[k] = 0.1; // right of the plot, still in no scan: invalid
    }
    t.bDeltaEnabled[1] = true;
    t.dDeltaTime[1] = 0.0001;
    cChart.MkrSettingsChanged(t);
    // Delta markers 1 and 3 valid right of the plot (set directly, as a
    // scan reaching there would leave them).
    cChart.tMarker.bDeltaValid[0] = cChart.tMarker.bDeltaValid[2] = true;
    cChart.tMarker.dDeltaPosTime[0] = cChart.tMarker.dDeltaPosTime[2] = 0.1;
    cChart.tMarker.dDeltaPosLevel[0] = cChart.tMarker.dDeltaPosLevel[2] = 1.0;
    cChart.SetTStart(-0.0005); // the paint recomputes: keep the time base
    QImage cImage = cChart.paint();
    Q_UNUSED(cImage);
    const QList<CArrow> cRef = cChart.arrowsOf(cChart.colour(CColorRepository::PrimaryMarker));
    QCOMPARE(cRef.size(), 1);
    QCOMPARE(cRef.at(0).iType, 1);
    QCOMPARE(cRef.at(0).y, 18); // the tip on the top edge
    QCOMPARE(cRef.at(0).x, cChart.scaleX(0.0, 800, 15));
    const QList<CArrow> cDelta = cChart.arrowsOf(cChart.colour(CColorRepository::SecondaryMarker));
    // Recomputed by the paint: 1 and 3 are invalid again, 2 stands at +0.1 ms.
    QCOMPARE(cDelta.size(), 1);
    QCOMPARE(cDelta.at(0).iType, 0);
    QCOMPARE(cDelta.at(0).x, cChart.scaleX(0.0001, 800, 15));

    // An invalid reference outside the plot shows an arrow at its edge.
    for (double dTime : {-0.001, 0.001}) {
        t = CDlgMarkers::CMarkerSettings{};
        t.bRefEnabled = true;
        t.dRefTime = dTime;
        cChart.MkrSettingsChanged(t);
        cChart.paint();
        const QList<CArrow> cEdge = cChart.arrowsOf(cChart.colour(CColorRepository::PrimaryMarker));
        QCOMPARE(cEdge.size(), 1);
        QCOMPARE(cEdge.at(0).iType, dTime < 0 ? 3 : 2);
        QCOMPARE(cEdge.at(0).x, dTime < 0 ? 15 : 785);
        QCOMPARE(cEdge.at(0).y, 48);
    }
}

void TestTracePaint::validDeltaMarkerLeftOfThePlot_data()
{
    // The first column is the marker's number counted from 1; the arrays in the settings are read
    // at k - 1. The rows follow y = 48 + 10 * (k - 1).
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("y");
    QTest::newRow("marker 1") << 1 << 48;
    QTest::newRow("marker 2") << 2 << 58;
    QTest::newRow("marker 3") << 3 << 68;
    QTest::newRow("marker 4") << 4 << 78;
}

// Half a sample before the scan's start a delta marker is still valid (the
// level is extrapolated) but lies left of the plot: an arrow at the left edge,
// 10 pixels lower for each further marker, and no symbol.
void TestTracePaint::validDeltaMarkerLeftOfThePlot()
{
    QFETCH(int, k);
    QFETCH(int, y);
    CTraceRecorder cChart;
    cChart.SetLabelsEn(true);
    cChart.bReadingsHidden = true;
    cChart.SetMarkerDisplayState(true);
    feed(cChart, 100, 0.001);
    cChart.SetTStart(-0.0005);
    // Ten divisions of 0.1 ms over 100 points make 10 microseconds per sample.
    const double dSample = 10.0 * cChart.dTDiv / 100.0;
    CDlgMarkers::CMarkerSettings t{};
    t.bRefEnabled = true;
    t.dRefTime = cChart.dTStart + 10.0 * dSample;
    t.bDeltaEnabled[k - 1] = true;
    t.eDeltaMode[k - 1] = CDlgMarkers::MRK_FIXED_TIME;
    // The reference is 10 samples after the start, so going back 10.5 samples ends half a sample
    // before it, at -0.505 ms. That is nearly 4 pixels left of the plot's edge at 15.
    t.dDeltaTime[k - 1] = -10.5 * dSample;
    cChart.MkrSettingsChanged(t);
    cChart.paint();
    // These three checks make sure that the marker really is valid and outside. An arrow at the
    // edge is drawn for invalid markers too, so the arrow alone would not show which path was
    // taken.
    QVERIFY(cChart.tMarker.bRefValid);
    QVERIFY(cChart.tMarker.bDeltaValid[k - 1]);
    QVERIFY(cChart.scaleX(cChart.tMarker.dDeltaPosTime[k - 1], 800, 15) < 15);
    const QList<CArrow> cDelta = cChart.arrowsOf(cChart.colour(CColorRepository::SecondaryMarker));
    QCOMPARE(cDelta.size(), 1);
    QCOMPARE(cDelta.at(0).iType, int(CWidgetBase::ArrowLeft));
    QCOMPARE(QPoint(cDelta.at(0).x, cDelta.at(0).y), QPoint(15, y));
    QVERIFY(cDelta.at(0).bAway);
    QCOMPARE(cDelta.at(0).iLength, 5);
    QCOMPARE(cDelta.at(0).iHalfWidth, 5);
}

void TestTracePaint::markerRows()
{
    const QString d(QChar(0x0394));
    struct Case
    {
        const char *pszName;
        bool bLinear;
        std::function<void(CDlgMarkers::CMarkerSettings &)> fnRecord;
        QList<QStringList> cExpected;
    };
    // Each case starts from cleared settings, so what its function does not set is off or zero. A
    // marker box has four strings, some empty. The automatic peak is expected at -0.5 ms, the
    // first of many samples with the same highest level.
    const Case acCases[] = {
        {"reference invalid left of the plot", false,
         [](CDlgMarkers::CMarkerSettings &t) {
             t.bRefEnabled = true;
             t.dRefTime = -0.001;
         },
         {{"Ref. Mkr", "    T| ---", "Av| ---", ""}}},
        {"reference trace out of range", false,
         [](CDlgMarkers::CMarkerSettings &t) {
             t.bRefEnabled = true;
             t.bRefAutoPeak = true;
             t.iRefTrace = 5;
         },
         {{"Ref. Mkr", "    T| " + CWidgetBase::TimeToString(-0.0005) + "    ", " ??  | " + QString("   0.00 dBm"),
           "    |(Auto Pk)"}}},
        {"invalid data and reference", false,
         [](CDlgMarkers::CMarkerSettings &t) {
             t.bDeltaEnabled[0] = true;
             t.bDeltaEnabled[2] = true;
             t.iDeltaRef[2] = 2;
         },
         {{"Mkr 1|to Ref", "  |invalid", "  |data", ""}, {"Mkr 3|to 2", "  |invalid", "  |data", ""}}},
        {"time marker in linear mode against 0 W", true,
         [](CDlgMarkers::CMarkerSettings &t) {
             t.bRefEnabled = true;
             t.dRefTime = -0.0005;
             t.bDeltaEnabled[0] = true;
             t.dDeltaTime[0] = 0.00045;
         },
         {{"Ref. Mkr", "    T| " + CWidgetBase::TimeToString(-0.0005) + "    ", "Av|    0.00 W ", ""},
          {"Mkr 1|to Ref", "  P|    1.000 mW", " " + d + "P|------- %",
           " " + d + "T|  " + CWidgetBase::TimeToString(0.00045)}}},
        {"level marker", false,
         [](CDlgMarkers::CMarkerSettings &t) {
             t.bRefEnabled = true;
             t.dRefTime = 0.0001;
             t.bDeltaEnabled[1] = true;
             t.eDeltaMode[1] = CDlgMarkers::MRK_DELTA_LEVEL_BACK;
             t.dDeltaLevel[1] = 0.0; // backwards the step down at sample 55
         },
         {{"Ref. Mkr", "    T| " + CWidgetBase::TimeToString(0.0001) + "    ", "Av|   -3.01 dBm", ""},
          {"Mkr 2|to Ref", " " + d + "T|  " + CWidgetBase::TimeToString(0.00005), "Av|   -3.010 dBm",
           " " + d + "P|  0 dB"}}},
    };
    for (const Case &c : acCases) {
        CTraceRecorder cChart;
        cChart.bReadingsHidden = true;
        cChart.SetMarkerDisplayState(true);
        cChart.SetLinearMode(c.bLinear);
        // 0 W before -0.1 ms, then 1 mW falling to 0.5 mW at 0 ms and after.
        std::vector<double> v(100, 0.0);
        // Linear mode: samples are 10 microseconds apart from -0.5 ms, so sample 40 is at -0.1 ms
        // and 50 at 0. The reference on sample 0 reads 0 W and the delta marker, 0.45 ms later,
        // falls on sample 45 with 1 mW. A percentage of 0 W does not exist, hence the dashes.
        for (int i = 40; i < 100; ++i)
            v[i] = i < 50 ? 1e-3 : 0.5e-3;
        // Log mode gets a single step instead, from 1 mW down to 0.5 mW at sample 55, which is
        // 0.05 ms. The level marker searches back from the reference at 0.1 ms and stops at that
        // step, 0.05 ms away.
        if (!c.bLinear)
            std::fill(v.begin(), v.end(), 1e-3), std::fill(v.begin() + 55, v.end(), 0.5e-3);
        cChart.SetTraceData(100, v.data(), nullptr, nullptr);
        CDlgMarkers::CMarkerSettings t{};
        c.fnRecord(t);
        cChart.MkrSettingsChanged(t);
        cChart.paint();
        // Compares by hand instead of with QCOMPARE, so that on a mismatch all the boxes are
        // printed before the case is named.
        if (cChart.cBoxes != c.cExpected) {
            for (const QStringList &b : cChart.cBoxes)
                qWarning() << b;
            QFAIL(c.pszName);
        }
    }
}

// Status, level lines and marker box have four strings each. Twelve strings allow a position of at
// most 12 - 5 = 7, so 9 becomes 7. Four strings all fit, so the position returns to 0 and the
// first row is the ordinary one.
void TestTracePaint::readingsScroll_data()
{
    QTest::addColumn<bool>("bMarkers");
    QTest::addColumn<int>("iScroll");
    QTest::addColumn<int>("iStored");
    QTest::addColumn<QString>("sFirst");
    QTest::newRow("9 of 12 strings") << true << 9 << 7 << "...";
    QTest::newRow("3 of 4 strings") << false << 3 << 0 << "Measure";
}

void TestTracePaint::readingsScroll()
{
    QFETCH(bool, bMarkers);
    QFETCH(int, iScroll);
    QFETCH(int, iStored);
    QFETCH(QString, sFirst);
    CTraceRecorder cChart;
    cChart.bReadingsRight = true;
    cChart.SetCsrEn(bMarkers, false);
    cChart.SetMarkerDisplayState(bMarkers);
    feed(cChart, 100, 1e-3);
    CDlgMarkers::CMarkerSettings t{};
    t.bRefEnabled = bMarkers;
    cChart.MkrSettingsChanged(t);
    cChart.iReadingsScroll = iScroll;
    cChart.paint();
    QCOMPARE(cChart.iReadingsScroll, iStored);
    // Once the table is scrolled, dots in the first row show that something lies above it.
    QCOMPARE(cChart.cTables.last().cLabels.first(), sFirst);
    if (bMarkers) // strings 7 ... 11: the level-line delta, then the marker box without its empty row
        QCOMPARE(cChart.cTables.last().cLabels,
                 (QStringList{"...", QString(QChar(0x0394)), "Ref. Mkr", "T", "Av"}));
}

void TestTracePaint::zoomIndicatorsAndCentreMessage()
{
    CTraceRecorder cChart;
    cChart.SetLabelsEn(false);
    cChart.SetTrigSymEn(false);
    const QColor cGrid = cChart.colour(CColorRepository::GridLines);
    // State 2 is a grabbed point: one symbol marks the time and level where it was taken hold of.
    cChart.iMouseState = 2;
    cChart.dGrabTime = 0.0001;
    cChart.dGrabLevel = -20.0;
    cChart.paint();
    QList<CArrow> c = cChart.arrowsOf(cGrid);
    QCOMPARE(c.size(), 1);
    QCOMPARE(c.at(0).iType, 4);
    QCOMPARE(c.at(0).x, cChart.scaleX(0.0001, 800, 15));
    QCOMPARE(c.at(0).y, cChart.scaleY(-20.0, 600, 18));
    QVERIFY(cChart.cCenter.isEmpty());

    // State 4 is a zoom over a span of time, marked by one symbol of another type in the middle of
    // the span.
    cChart.iMouseState = 4;
    cChart.dZoomTime1 = 0.0003; // the span reversed
    cChart.dZoomTime2 = -0.0001;
    cChart.SetCenterText("Waiting");
    cChart.paint();
    c = cChart.arrowsOf(cGrid);
    QCOMPARE(c.size(), 1);
    QCOMPARE(c.at(0).iType, 5);
    const int p1 = cChart.scaleX(0.0003, 800, 15) - 15;
    const int p2 = cChart.scaleX(-0.0001, 800, 15) - 15;
    // Works out the middle from positions relative to the plot's left edge: 616 and 308, so 616 -
    // 308 / 2 = 462, and 15 more gives 477. A span dragged from right to left has to give the same
    // point as the other direction.
    QCOMPARE(c.at(0).x, 15 + p1 + (p2 - p1) / 2);
    // Half of the plot's height of 562. The margin above is not added, so the symbol stands at
    // 281.
    QCOMPARE(c.at(0).y, (600 - 18 - 20) / 2);
    QCOMPARE(cChart.cCenter, QStringList{"Waiting"});
}

void TestTracePaint::screenshots()
{
    for (bool bRight : {false, true}) {
        // Uses the chart without the recorder, as nothing is compared here but the result of
        // saving. Both placements of the readings get a picture, with almost every display element
        // switched on.
        CTraceAccess cChart;
        cChart.resize(1000, 620);
        const bool abOn[3] = {true, true, true};
        cChart.SetTraceEnable(abOn);
        cChart.SetViewMode(CWidgetTrace::TRC_ENVELOPE);
        cChart.SetCsrEn(true, true);
        cChart.dCsrH[0] = 5.0;
        cChart.dCsrH[1] = -25.0;
        cChart.SetMarkerDisplayState(true);
        cChart.SetViewPulseMeas(true);
        cChart.bReadingsRight = bRight;
        cChart.SetTrgOffset(0.00003);
        for (int j = 0; j < 20; ++j) {
            std::vector<double> cAv(500), cPk(500), cRnd(500);
            for (int i = 0; i < 500; ++i) {
                // Samples are 2 microseconds apart, so 150 and 300 are at -0.2 and 0.1 ms. The
                // edges set below match these times, so that the pulse marks stand on the flanks
                // of the trace.
                const bool bOn = i > 150 && i < 300;
                const double dNoise = 1.0 + 0.2 * std::sin(i * 0.37 + j);
                cAv[i] = (bOn ? 1e-2 : 1e-5) * dNoise;
                // The second trace runs 3 dB above the first and the third about 1.5 dB below,
                // close together but still apart on the picture.
                cPk[i] = cAv[i] * 2.0;
                cRnd[i] = cAv[i] * 0.7;
            }
            cChart.SetTraceData(500, cAv.data(), cPk.data(), cRnd.data());
        }
        CWidgetTrace::TPulseSettings s{};
        s.dHighLevel = 90;
        s.dMidLevel = 50;
        s.dLowLevel = 10;
        s.bShowRiseTime = s.bShowFallTime = s.bShowPeakPower = s.bShowDutyCycle = true;
        cChart.SetPulseSettings(s);
        CWidgetTrace::TPulseMeasData m = pulseData();
        m.dRisingEdge = -0.0002;
        m.dFallingEdge = 0.0001;
        cChart.SetPulseMeas(m);
        CDlgMarkers::CMarkerSettings t{};
        // The reference goes to the peak by itself, and the first delta marker searches forward
        // from it for a level 3 dB lower.
        t.bRefEnabled = t.bRefAutoPeak = true;
        t.bDeltaEnabled[0] = true;
        t.eDeltaMode[0] = CDlgMarkers::MRK_DELTA_LEVEL_FWD;
        t.dDeltaLevel[0] = -3.0;
        t.bDeltaEnabled[1] = true;
        t.dDeltaTime[1] = 0.0002;
        cChart.MkrSettingsChanged(t);
        QCOMPARE(saveScreenshot(cChart, bRight ? "trace-chart-right" : "trace-chart"), QString());
    }
}

// Supplies main with an application object, which the widgets need. The class with Q_OBJECT is
// defined in this source file, so its moc output has to be included after it.
QTEST_MAIN(TestTracePaint)
#include "tst_tracepaint.moc"
