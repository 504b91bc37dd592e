/*
 * Checks how a chart of level bars per time slot is painted, from its grid, bars and labels to
 * markers, trigger, boxes and overlays. The tests set levels and options on a CTimeslotRecorder,
 * either by feeding watts or by writing its members, and paint it into an image or onto a
 * recording device. Expected positions come partly from the chart's own scaleY, SlotStart and
 * SlotWidth and partly from fixed numbers: margins of 15 px at the sides, 18 px at the top and 20
 * px at the bottom. The bottom margin grows to 90 px when marker boxes are shown, so the same
 * level lies at another y with and without them.
 */
#include "TimeslotProbe.h"
#include "CFontRepository.h"
#include "CLayoutCheck.h"
#include "CScreenshot.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cmath>

namespace {

// Gives n slots the same power. It goes through QVector for the constructor that takes a count and
// a fill value.
QList<double> watts(int n, double dWatt)
{
    return QList<double>(QVector<double>(n, dWatt).toList());
}

// Inverse of the level in dBm, whose reference is one milliwatt: 0 dBm gives 10^-3 = 0.001 W and
// 30 dBm gives 1 W. The tests state levels, whereas feed takes watts.
double fromDbm(double dLevel)
{
    return std::pow(10.0, (dLevel - 30.0) / 10.0);
}

// Converts slot by slot and keeps the order, so the index in the list remains the slot.
QList<double> wattsOf(const QList<double> &cLevels)
{
    QList<double> c;
    for (double d : cLevels)
        c << fromDbm(d);
    return c;
}

// The ys of the lines that run from x1 to x2.
QList<int> rowsOf(const QList<CRecordingDevice::CLine> &cLines, int x1, int x2)
{
    QList<int> c;
    for (const CRecordingDevice::CLine &l : cLines) {
        // The direction counts: a line drawn from x2 to x1 is not found. That lets a test tell
        // ticks drawn inwards from the right edge from those on the left. The ys come back in
        // drawing order.
        if (l.cLine.x1() == x1 && l.cLine.x2() == x2 && l.cLine.y1() == l.cLine.y2())
            c << int(l.cLine.y1());
    }
    return c;
}

// Covers the whole rectangle, as right() and bottom() of a QRect are still inside it. Blended
// pixels do not count, because the colour must match exactly.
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

// Works on its own copy of the colour, so the caller's stays as it is. The alpha runs from 0 to
// 255, which makes 100 roughly 39 percent opaque.
QColor translucent(QColor cColor, int iAlpha)
{
    cColor.setAlpha(iAlpha);
    return cColor;
}

} // namespace

// Every slot builds a new chart, so a marker or option set in one test has no effect on the next.
// Slots with a _data partner run once per table row.
class TestTimeslotPaint : public QObject
{
    Q_OBJECT

private slots:
    void newChartBars();
    void clearHidesBarsAndMarkers();
    void labels_data();
    void labels();
    void averagingLabel_data();
    void averagingLabel();
    void legend();
    void levelGrid_data();
    void levelGrid();
    void opaqueGrid();
    void barEnds();
    void peakBars();
    void markerSymbols();
    void boxes_data();
    void boxes();
    void trigger_data();
    void trigger();
    void dragLineAndOverlays();
    void infoBoxBesideLevelLabels_data();
    void infoBoxBesideLevelLabels();
    void printRectangle();
    void degenerateScales_data();
    void degenerateScales();

    void screenshot();
};

void TestTimeslotPaint::newChartBars()
{
    CTimeslotRecorder cChart;
    const QImage cImage = cChart.paint(530, 300);
    const QColor cFill = cChart.colour(CColorRepository::AverageTrace).darker(140);
    // The probe lies halfway between the levels -55 and -60, just above the lower end of the
    // scale, so it hits a bar even if that bar is short. The argument 18 is the top margin.
    const int yTop = cChart.scaleY(-55.0, 300, 18);
    const int yBottom = cChart.scaleY(-60.0, 300, 18);
    for (int i = 0; i < 8; ++i) {
        const QPoint cCentre(cChart.SlotStart(i, 530, 15) + cChart.SlotWidth(530, 15) / 2, (yTop + yBottom) / 2);
        QCOMPARE(cImage.pixel(cCentre), cFill.rgba());
        // The gap right of each bar is plot background.
        QCOMPARE(cImage.pixel(cChart.SlotEnd(i, 530, 15) + 3, cCentre.y()),
                 cChart.colour(CColorRepository::PanelBackground).rgba());
    }
    // Peak bars are off in a new chart, so their colour must not occur anywhere in the image.
    QCOMPARE(countColour(cImage, cChart.colour(CColorRepository::PeakTrace), cImage.rect()), 0);
    QVERIFY(cChart.cArrows.isEmpty());
    QVERIFY(cChart.cBoxes.isEmpty());
}

void TestTimeslotPaint::clearHidesBarsAndMarkers()
{
    CTimeslotRecorder cChart;
    // Slots are counted from 1 here and 0-based in SlotStart. One marker with a box is enough to
    // raise the bottom margin from 20 to 90.
    cChart.iMarkerSlot[0] = 2;
    cChart.paint();
    QCOMPARE(cChart.bottomMargin(), 90);
    QCOMPARE(cChart.cBoxes.size(), 1);

    cChart.Clear();
    // The marker is still set, but without levels there is nothing for it to show. Its box goes
    // away and the plot gets the space back.
    const QImage cImage = cChart.paint();
    QCOMPARE(cChart.bottomMargin(), 20);
    QVERIFY(cChart.cArrows.isEmpty());
    QVERIFY(cChart.cBoxes.isEmpty());
    const QColor cFill = cChart.colour(CColorRepository::AverageTrace).darker(140);
    QCOMPARE(countColour(cImage, cFill, cImage.rect()), 0);

    // The next record shows them again.
    cChart.feed(watts(3, 1e-3));
    cChart.paint();
    QCOMPARE(cChart.bottomMargin(), 90);
    QCOMPARE(cChart.cBoxes.size(), 1);
}

// The division and averaging labels need more than 300 px, which the rows 300 and 301 pin down.
// The slot width stays visible in narrower charts and disappears only when labels are switched
// off.
void TestTimeslotPaint::labels_data()
{
    QTest::addColumn<int>("iWidth");
    QTest::addColumn<bool>("bLabels");
    QTest::addColumn<bool>("bWideLabels");
    QTest::newRow("300 px") << 300 << true << false;
    QTest::newRow("301 px") << 301 << true << true;
    QTest::newRow("800 px") << 800 << true << true;
    QTest::newRow("200 px") << 200 << true << false;
    QTest::newRow("800 px without labels") << 800 << false << false;
}

void TestTimeslotPaint::labels()
{
    QFETCH(int, iWidth);
    QFETCH(bool, bLabels);
    QFETCH(bool, bWideLabels);
    CTimeslotRecorder cChart;
    cChart.SetLabelsEn(bLabels);
    cChart.SetTimeslotWidth(0.0005);
    cChart.m_bSimulation = true;
    CRecordingDevice cDevice(iWidth, 300);
    cChart.paintRecorded(cDevice);
    // The expected text is built with the chart's own formatter, so the test checks which value is
    // shown and not how numbers are written. Both sides are trimmed.
    const QString sScale = (cChart.LevelToString(10.0, true, 3, true) + QStringLiteral("/div")).trimmed();
    QCOMPARE(cDevice.textsWith(QStringLiteral("/div")), bWideLabels ? QStringList{sScale} : QStringList());
    QCOMPARE(cDevice.textsWith(QStringLiteral("Aver:")),
             bWideLabels ? QStringList{QStringLiteral("Aver: OFF")} : QStringList());
    const QStringList cWidth = cDevice.textsWith(QStringLiteral("Width:"));
    // Depends on the label switch alone and not on the width of the chart, in contrast to the two
    // labels above.
    QCOMPARE(cWidth, bLabels ? QStringList{(QStringLiteral("Width: ") + CWidgetBase::TimeToString(0.0005)).trimmed()}
                             : QStringList());
    // The simulation mark does not depend on the labels.
    const QStringList cSim = cDevice.textsWith(QStringLiteral("SIMULATION"));
    QCOMPARE(cSim.size(), 1);
    for (const CRecordingDevice::CText &t : cDevice.texts()) {
        if (t.sText.contains(QStringLiteral("SIMULATION")))
            QCOMPARE(t.cPen.rgba(), cChart.colour(CColorRepository::CursorLine).rgba());
        if (t.sText.contains(QStringLiteral("Width:"))) {
            QCOMPARE(t.cPen.rgba(), cChart.colour(CColorRepository::Text).rgba());
            // In the band below the plot.
            QVERIFY(t.cPos.x() > 15);
            // With no marker the bottom margin is 20, so the band below a plot 300 px high starts
            // at 280.
            QVERIFY(t.cPos.y() > 280 && t.cPos.y() <= 300);
        }
    }
}

// Counts of 0 and 1 both read as OFF, since averaging begins with two records. The acquisition
// time is appended if it is shown and not 0, even where averaging is off.
void TestTimeslotPaint::averagingLabel_data()
{
    QTest::addColumn<int>("iCount");
    QTest::addColumn<int>("iAcqMs");
    QTest::addColumn<bool>("bAcqShown");
    QTest::addColumn<QString>("sLabel");
    QTest::newRow("count 0") << 0 << 0 << false << "Aver: OFF";
    QTest::newRow("count 1") << 1 << 0 << false << "Aver: OFF";
    QTest::newRow("count 2") << 2 << 0 << false << "Aver: 2";
    QTest::newRow("count 65536") << 65536 << 0 << false << "Aver: 65536";
    QTest::newRow("acquisition time 0 shown") << 2 << 0 << true << "Aver: 2";
    QTest::newRow("acquisition time shown") << 2 << 125 << true << "Aver: 2   [AcqT 125 ms]";
    QTest::newRow("acquisition time hidden") << 2 << 125 << false << "Aver: 2";
    QTest::newRow("acquisition time, averaging off") << 1 << 40 << true << "Aver: OFF   [AcqT 40 ms]";
}

void TestTimeslotPaint::averagingLabel()
{
    QFETCH(int, iCount);
    QFETCH(int, iAcqMs);
    QFETCH(bool, bAcqShown);
    QFETCH(QString, sLabel);
    CTimeslotRecorder cChart;
    cChart.SetAverCnt(iCount);
    cChart.SetInfoMeasTime(iAcqMs, bAcqShown);
    CRecordingDevice cDevice(800, 400);
    cChart.paintRecorded(cDevice);
    // Comparing with a list of one element also makes sure that the label is written just once.
    QCOMPARE(cDevice.textsWith(QStringLiteral("Aver:")), QStringList{sLabel});
}

void TestTimeslotPaint::legend()
{
    CTimeslotRecorder cChart;
    // The legend has to appear even though the other labels are switched off.
    cChart.SetLabelsEn(false);
    cChart.paint();
    QCOMPARE(cChart.cLegends, QList<QStringList>{QStringList{"Av"}});
    cChart.SetPeakEnable(true);
    cChart.paint();
    // One entry after two paints shows that the recorder holds the legend of the latest paint
    // only.
    QCOMPARE(cChart.cLegends, (QList<QStringList>{QStringList{"Av", "Pk"}}));
}

// Minor ticks stand every 2 dB and leave out the majors. From -60 to 20 there are 41 positions,
// less 9 majors, which makes 32. Up to 25 the last position is 24, so 43 positions less 9 make 34.
void TestTimeslotPaint::levelGrid_data()
{
    QTest::addColumn<double>("dMax");
    QTest::addColumn<int>("iMinorTicks");
    QTest::newRow("-60 ... 20 dBm") << 20.0 << 32;
    QTest::newRow("-60 ... 25 dBm") << 25.0 << 34;
}

void TestTimeslotPaint::levelGrid()
{
    QFETCH(double, dMax);
    QFETCH(int, iMinorTicks);
    CTimeslotRecorder cChart;
    cChart.SetYMax(dMax);
    CRecordingDevice cDevice(800, 400);
    cChart.paintRecorded(cDevice);

    // Nine labelled major lines from -60 to 20 dBm, none at 25.
    const QList<double> cMajors{-60.0, -50.0, -40.0, -30.0, -20.0, -10.0, 0.0, 10.0, 20.0};
    QCOMPARE(cChart.cAbsoluteLevels, cMajors);
    const QColor cGrid = translucent(cChart.colour(CColorRepository::GridLines), 100);
    const QList<CRecordingDevice::CLine> cGridLines = cDevice.linesOf(cGrid);
    QList<int> cMajorRows;
    for (double v : cMajors)
        cMajorRows << cChart.scaleY(v, 400, 18);
    // The lines run from the left margin at 15 to 800 - 15 = 785. Since rowsOf keeps the drawing
    // order, this also fixes that the grid is drawn from the lowest level upwards.
    QCOMPARE(rowsOf(cGridLines, 15, 785), cMajorRows);
    int iLabels = 0;
    for (const CRecordingDevice::CText &t : cDevice.texts()) {
        // Level labels are recognised by their x, 2 px inside the plot. Their order must match
        // that of the lines, because the running index picks the row each one is compared with.
        if (t.cPos.x() == 17) {
            QCOMPARE(t.cPen.rgba(), translucent(cChart.colour(CColorRepository::Text), 100).rgba());
            QCOMPARE(int(t.cPos.y()), cMajorRows.at(iLabels) - 2);
            ++iLabels;
        }
    }
    QCOMPARE(iLabels, 9);

    // Minor ticks every 2 dB on both sides, but not on the majors.
    const QList<int> cLeft = rowsOf(cGridLines, 15, 17);
    QCOMPARE(cLeft, rowsOf(cGridLines, 785, 783));
    QCOMPARE(cLeft.size(), iMinorTicks);
    for (int y : cLeft)
        QVERIFY2(!cMajorRows.contains(y), qPrintable(QString::number(y)));
    QCOMPARE(cLeft.first(), cChart.scaleY(-58.0, 400, 18));
    // With a maximum of 20 the last tick is 18, as 20 is a major line. With 25 the ticks go on
    // past that line up to 24.
    QCOMPARE(cLeft.last(), cChart.scaleY(dMax == 25.0 ? 24.0 : 18.0, 400, 18));

    // Side lines in the grid colour.
    int iSides = 0;
    for (const CRecordingDevice::CLine &l : cGridLines) {
        // A side line goes from the plot bottom at 400 - 20 = 380 up to the top margin at 18.
        if (l.cLine.x1() == l.cLine.x2() && l.cLine.y1() == 380 && l.cLine.y2() == 18)
            ++iSides;
    }
    QCOMPARE(iSides, 2);
}

void TestTimeslotPaint::opaqueGrid()
{
    CTimeslotRecorder cChart;
    cChart.m_bNoTransparency = true;
    CRecordingDevice cDevice(800, 400);
    cChart.paintRecorded(cDevice);
    // Just the colour differs from the normal grid: the nine lines stay, but are drawn in the
    // plain grid colour instead of one with alpha 100.
    QCOMPARE(rowsOf(cDevice.linesOf(cChart.colour(CColorRepository::GridLines)), 15, 785).size(), 9);
}

void TestTimeslotPaint::barEnds()
{
    // Slot 1 at Y min: no bar and no symbol, but a box; slot 2 at Y max: a bar
    // up to the plot top and no symbol; slot 3 above the scale: a bar above it.
    CTimeslotRecorder cChart;
    // Written directly as levels in dBm, so that no conversion from watts can shift a value off
    // the exact end of the scale.
    cChart.cAvgLevels = {-60.0, 20.0, 30.0, -30.0};
    cChart.iMarkerSlot[0] = 1;
    cChart.iMarkerSlot[1] = 2;
    cChart.iMarkerSlot[2] = 3;
    CRecordingDevice cDevice(800, 400);
    cChart.paintRecorded(cDevice);
    const QColor cFill = cChart.colour(CColorRepository::AverageTrace).darker(140);
    const QList<CRecordingDevice::CRect> cBars = cDevice.rectsFilled(cFill);
    // Four slots but three bars, because the one at the lower end has no height.
    QCOMPARE(cBars.size(), 3);
    const int iBottom = cChart.scaleY(-60.0, 400, 18);
    // 400 - 90 = 310: the marker boxes take up the larger bottom margin, so the bars end here and
    // not at 380.
    QCOMPARE(iBottom, 310);
    // Index 1 is slot 2, as the first slot has no bar. At the maximum the bar fills the plot from
    // 18 to 310, a height of 292.
    QCOMPARE(cBars.at(0).cRect.toRect(), QRect(cChart.SlotStart(1, 800, 15), 18, cChart.SlotWidth(800, 15), 310 - 18));
    QVERIFY(cBars.at(1).cRect.top() < 18);
    QCOMPARE(cBars.at(1).cRect.bottom(), 310.0);
    QCOMPARE(cBars.at(0).cPen.rgba(), cChart.colour(CColorRepository::AverageTrace).rgba());
    // None of the three markers gets a symbol, neither at the ends of the scale nor above it, but
    // all of them keep their boxes.
    QVERIFY(cChart.cArrows.isEmpty());
    QCOMPARE(cChart.cBoxes.size(), 3);
    QCOMPARE(cChart.cBoxes.at(0).at(0), QStringLiteral("M1|Tsl 1"));
    QCOMPARE(cChart.cBoxes.at(0).at(1), cChart.LevelToString(-60.0, false, 3, false));
}

void TestTimeslotPaint::peakBars()
{
    CTimeslotRecorder cChart;
    // Slot 1 peak above average, slot 2 below, slot 3 equal, slot 4 without a peak.
    cChart.cAvgLevels = {-30.0, -30.0, -30.0, -30.0};
    // One entry shorter than the averages, which leaves slot 4 without a peak level.
    cChart.cPeakLevels = {-20.0, -40.0, -30.0};
    cChart.SetPeakEnable(true);
    for (int k = 0; k < 4; ++k)
        cChart.iMarkerSlot[k] = k + 1;
    CRecordingDevice cDevice(800, 400);
    cChart.paintRecorded(cDevice);
    const QColor cPeakFill = translucent(cChart.colour(CColorRepository::PeakTrace), 150);
    const QList<CRecordingDevice::CRect> cPeaks = cDevice.rectsFilled(cPeakFill);
    // Bars are drawn for slots 1 and 3. A peak below the average gets none, while one equal to it
    // still does, as the second bar's position shows.
    QCOMPARE(cPeaks.size(), 2);
    const int bw = cChart.SlotWidth(800, 15);
    // The peak bar has the width of the average bar and is shifted right by a third of the gap
    // between bars. The gap is the distance of two slot starts less the bar width.
    const int g = (cChart.SlotStart(1, 800, 15) - cChart.SlotStart(0, 800, 15) - bw) / 3;
    QVERIFY(g > 0);
    QCOMPARE(cPeaks.at(0).cRect.toRect(),
             QRect(cChart.SlotStart(0, 800, 15) + g, cChart.scaleY(-20.0, 400, 18), bw,
                   cChart.scaleY(-60.0, 400, 18) - cChart.scaleY(-20.0, 400, 18)));
    QCOMPARE(int(cPeaks.at(1).cRect.left()), cChart.SlotStart(2, 800, 15) + g);
    QCOMPARE(cPeaks.at(0).cPen.rgba(), cChart.colour(CColorRepository::PeakTrace).rgba());

    // Three-row boxes for the slots with a peak level; none for slot 4.
    QCOMPARE(cChart.cBoxes.size(), 3);
    // The last row is peak minus average: -20 - (-30) = 10, formatted as a difference through the
    // second argument.
    QCOMPARE(cChart.cBoxes.at(0), (QStringList{"M1|Tsl 1", "Av   |" + cChart.LevelToString(-30.0, false, 3, false),
                                               "Pk   |" + cChart.LevelToString(-20.0, false, 3, false),
                                               "Pk/Av|" + cChart.LevelToString(10.0, true, 3, false)}));
    // Slot 2 has no peak bar, yet its box gives the ratio, here -40 - (-30) = -10.
    QCOMPARE(cChart.cBoxes.at(1).at(3), "Pk/Av|" + cChart.LevelToString(-10.0, true, 3, false));
    // Boxes start at the left margin and follow every 160 px.
    QCOMPARE(cChart.cBoxX, (QList<int>{15, 175, 335}));
    // Symbols for all four, slot 4 included.
    QCOMPARE(cChart.cArrows.size(), 4);

    // Peak bars hidden: none drawn, one-value boxes for every marker.
    cChart.SetPeakEnable(false);
    // Recorded on a new device so that the peak bars of the first paint are not found again.
    CRecordingDevice cHidden(800, 400);
    cChart.paintRecorded(cHidden);
    QVERIFY(cHidden.rectsFilled(cPeakFill).isEmpty());
    // Without peaks a box needs the average only, so the marker on slot 4 gets one as well.
    QCOMPARE(cChart.cBoxes.size(), 4);
    QCOMPARE(cChart.cBoxes.at(3), (QStringList{"M4|Tsl 4", cChart.LevelToString(-30.0, false, 3, false)}));
}

void TestTimeslotPaint::markerSymbols()
{
    CTimeslotRecorder cChart;
    cChart.cAvgLevels = {-30.0, -10.0, -50.0};
    // The second marker is left unset, so the symbols must take their names from the marker and
    // not from a running count: M1 and M3.
    cChart.iMarkerSlot[0] = 2;
    cChart.iMarkerSlot[2] = 3;
    // Triggering the action makes the third marker the active one, which changes the colour of its
    // number below.
    cChart.pActMarker[2]->trigger();
    CRecordingDevice cDevice(800, 400);
    cChart.paintRecorded(cDevice);
    const QColor cAvg = cChart.colour(CColorRepository::AverageTrace);
    const int bw = cChart.SlotWidth(800, 15);
    QCOMPARE(cChart.cArrows.size(), 2);
    // Indices for SlotStart, one less than the slot numbers given to the markers.
    const int aiSlots[2] = {1, 2};
    const double adLevels[2] = {-10.0, -50.0};
    for (int i = 0; i < 2; ++i) {
        const auto &a = cChart.cArrows.at(i);
        // The symbol points down at the middle of the bar, with its tip at the bar's level.
        QCOMPARE(a.x, cChart.SlotStart(aiSlots[i], 800, 15) + bw / 2);
        QCOMPARE(a.y, cChart.scaleY(adLevels[i], 400, 18));
        QCOMPARE(a.iType, int(CWidgetBase::ArrowDown));
        QCOMPARE(a.cColor.rgba(), cAvg.rgba());
        QVERIFY(!a.bAway);
        QCOMPARE(a.iLength, 0);
        QCOMPARE(a.iHalfWidth, 0);
    }
    // The active marker's number lighter, the others darker, above the symbol;
    // the boxes below the plot carry the numbers too.
    int iNumbers = 0;
    for (const CRecordingDevice::CText &t : cDevice.texts()) {
        // The plot ends at 310 because of the boxes, so this drops their texts and leaves the
        // numbers at the symbols.
        if (t.cPos.y() > 310)
            continue;
        if (t.sText == QLatin1String("M1")) {
            QCOMPARE(t.cPen.rgba(), cAvg.darker(140).rgba());
            QVERIFY(t.cPos.y() < cChart.scaleY(-10.0, 400, 18) - 6);
            ++iNumbers;
        } else if (t.sText == QLatin1String("M3")) {
            QCOMPARE(t.cPen.rgba(), cAvg.lighter(140).rgba());
            ++iNumbers;
        }
    }
    QCOMPARE(iNumbers, 2);
}

// The rows agree with a need of 150 px from each start: the fourth box begins at 495 and fits at
// 645 but not at 644. At 164 px not even the first fits, as 15 + 150 = 165.
void TestTimeslotPaint::boxes_data()
{
    QTest::addColumn<int>("iWidth");
    QTest::addColumn<bool>("bPeak");
    QTest::addColumn<QList<int>>("cX");
    QTest::newRow("645 px") << 645 << false << QList<int>{15, 175, 335, 495};
    QTest::newRow("644 px") << 644 << false << QList<int>{15, 175, 335};
    QTest::newRow("600 px with peaks") << 600 << true << QList<int>{15, 175, 335};
    QTest::newRow("800 px with peaks") << 800 << true << QList<int>{15, 175, 335, 495};
    QTest::newRow("164 px") << 164 << false << QList<int>{};
}

void TestTimeslotPaint::boxes()
{
    QFETCH(int, iWidth);
    QFETCH(bool, bPeak);
    QFETCH(QList<int>, cX);
    CTimeslotRecorder cChart;
    // Peak levels are fed in every row, so whether they show depends on SetPeakEnable alone.
    cChart.feed(watts(8, 1e-3), watts(8, 2e-3));
    cChart.SetPeakEnable(bPeak);
    // The markers run backwards over slots 8 to 5, which shows that the boxes are ordered by
    // marker number and not by slot.
    for (int k = 0; k < 4; ++k)
        cChart.iMarkerSlot[k] = 8 - k;
    cChart.paint(iWidth, 400);
    QCOMPARE(cChart.cBoxX, cX);
    for (int i = 0; i < cX.size(); ++i)
        QCOMPARE(cChart.cBoxes.at(i).at(0), QStringLiteral("M%1|Tsl %2").arg(i + 1).arg(8 - i));
}

// Both ends of the scale still belong to it: there the line is drawn, and a thousandth of a dB
// beyond it is replaced by an arrow at the edge. For 0 dBm the line lies at 18 + 20 / 80 x 362 =
// 108.5, rounded to 109.
void TestTimeslotPaint::trigger_data()
{
    QTest::addColumn<double>("dLevel");
    QTest::addColumn<bool>("bShown");
    QTest::addColumn<int>("iLineY"); // -1 none
    QTest::addColumn<int>("iArrow"); // -1 none
    QTest::addColumn<int>("iArrowY");
    QTest::newRow("0 dBm") << 0.0 << true << 109 << -1 << 0;
    QTest::newRow("Y min") << -60.0 << true << 380 << -1 << 0;
    QTest::newRow("below Y min") << -60.001 << true << -1 << int(CWidgetBase::ArrowDown) << 380;
    QTest::newRow("Y max") << 20.0 << true << 18 << -1 << 0;
    QTest::newRow("above Y max") << 20.001 << true << -1 << int(CWidgetBase::ArrowUp) << 18;
    QTest::newRow("hidden") << 0.0 << false << -1 << -1 << 0;
    QTest::newRow("hidden below Y min") << -70.0 << false << -1 << -1 << 0;
}

void TestTimeslotPaint::trigger()
{
    QFETCH(double, dLevel);
    QFETCH(bool, bShown);
    QFETCH(int, iLineY);
    QFETCH(int, iArrow);
    QFETCH(int, iArrowY);
    CTimeslotRecorder cChart;
    cChart.SetTrigLev(dLevel);
    cChart.SetTrigSymEn(bShown);
    CRecordingDevice cDevice(800, 400);
    cChart.paintRecorded(cDevice);
    const QColor cTrig = cChart.colour(CColorRepository::TriggerSymbol);
    const QList<int> cRows = rowsOf(cDevice.linesOf(cTrig), 15, 785);
    // The line spans the plot exactly. An arrow or a hidden trigger must leave no line in the
    // trigger colour.
    QCOMPARE(cRows, iLineY < 0 ? QList<int>() : QList<int>{iLineY});
    if (iLineY == 380)
        QVERIFY(rowsOf(cDevice.lines(), 15, 785).count(380) == 2); // on the bottom grid line
    int iMarks = 0;
    for (const CRecordingDevice::CText &t : cDevice.texts()) {
        if (t.sText == QLatin1String("T")) {
            QCOMPARE(t.cPen.rgba(), cTrig.rgba());
            // The letter stands in the left margin, beside the line, and appears only together
            // with it.
            QVERIFY(t.cPos.x() < 15);
            ++iMarks;
        }
    }
    QCOMPARE(iMarks, iLineY < 0 ? 0 : 1);
    const QList<CTimeslotRecorder::CArrow> cArrows = cChart.cArrows;
    QCOMPARE(cArrows.size(), iArrow < 0 ? 0 : 1);
    if (iArrow >= 0) {
        const auto &a = cArrows.first();
        QCOMPARE(a.iType, iArrow);
        // The arrow is centred in the left margin of 15 px, at the edge of the scale that the
        // level has passed.
        QCOMPARE(QPoint(a.x, a.y), QPoint(7, iArrowY));
        QCOMPARE(a.cColor.rgba(), cTrig.rgba());
        QVERIFY(a.bAway);
        QCOMPARE(a.iLength, 5);
        QCOMPARE(a.iHalfWidth, 5);
    }
}

void TestTimeslotPaint::dragLineAndOverlays()
{
    CTimeslotRecorder cChart;
    cChart.iMarkerDragX = 120;
    // The first entry has spaces around its separator. The texts expected below have none, so the
    // parts must be trimmed.
    cChart.SetInfoText({QStringLiteral("ATT | 10 dB"), QStringLiteral("FLT|NORM")});
    CRecordingDevice cDevice(800, 400);
    cChart.paintRecorded(cDevice);
    const QList<CRecordingDevice::CLine> cDrag = cDevice.linesOf(cChart.colour(CColorRepository::CursorLine));
    QCOMPARE(cDrag.size(), 1);
    // The line ends 10 px inside the plot, which reaches from 18 to 380.
    QCOMPARE(cDrag.first().cLine, QLineF(120, 28, 120, 370));
    QCOMPARE(cDrag.first().ePen, Qt::DashDotLine);
    QVERIFY(cChart.cCenter.isEmpty());

    // The box stands right of the level labels, its values 50 px right of their names.
    qreal x = 0.0;
    // The left edge of the box depends on the width of the level labels, so it is read from the
    // first name and used for all further positions.
    for (const CRecordingDevice::CText &t : cDevice.texts()) {
        if (t.sText == QLatin1String("ATT"))
            x = t.cPos.x();
    }
    QVERIFY2(x > 17.0 + QFontMetrics(CFontRepository::GetExactFont(14), &cDevice).horizontalAdvance("-60 dBm"),
             qPrintable(QString::number(x)));
    const QStringList cExpected{"ATT", "10 dB", "FLT", "NORM"};
    // Rows are 20 px apart and names and values 50 px, each entry written as name, then value.
    const QList<QPointF> cAt{QPointF(x, 48), QPointF(x + 50, 48), QPointF(x, 68), QPointF(x + 50, 68)};
    QList<QPointF> cFound;
    for (const CRecordingDevice::CText &t : cDevice.texts()) {
        const int i = cExpected.indexOf(t.sText);
        if (i >= 0) {
            QCOMPARE(t.cPos, cAt.at(i));
            QCOMPARE(t.cPen.rgba(), cChart.colour(CColorRepository::AppText).rgba());
            cFound << t.cPos;
        }
    }
    // Also catches a text that is missing, doubled or written in another order, which the loop
    // alone would let pass.
    QCOMPARE(cFound, cAt);
    const QColor cVeil = translucent(cChart.colour(CColorRepository::PanelBackground), 150);
    const QList<CRecordingDevice::CRect> cVeils = cDevice.rectsFilled(cVeil);
    QCOMPARE(cVeils.size(), 1);
    QCOMPARE(cVeils.first().cRect.left(), x);
    // Two rows of 20 px: the translucent background behind the text ends with the last entry.
    QCOMPARE(cVeils.first().cRect.height(), 40.0);

    cChart.SetCenterText(QStringLiteral("Waiting for trigger"));
    cChart.paint();
    QCOMPARE(cChart.cCenter, QStringList{QStringLiteral("Waiting for trigger")});
}

// The scales differ in the width of their labels, from 0 dBm to -100 dBm, since the box must move
// right to make room. The small chart tests the same with less space.
void TestTimeslotPaint::infoBoxBesideLevelLabels_data()
{
    QTest::addColumn<double>("dMax");
    QTest::addColumn<double>("dMin");
    QTest::addColumn<int>("iWidth");
    QTest::addColumn<int>("iHeight");
    QTest::newRow("ACLR scale") << 0.0 << -100.0 << 800 << 400;
    QTest::newRow("ACLR scale, small") << 0.0 << -100.0 << 420 << 260;
    QTest::newRow("default scale") << 20.0 << -60.0 << 800 << 400;
    QTest::newRow("positive levels") << 30.0 << 0.0 << 800 << 300;
}

void TestTimeslotPaint::infoBoxBesideLevelLabels()
{
    QFETCH(double, dMax);
    QFETCH(double, dMin);
    QFETCH(int, iWidth);
    QFETCH(int, iHeight);
    CTimeslotRecorder cChart;
    cChart.SetYMax(dMax);
    cChart.SetYMin(dMin);
    cChart.SetYDiv(10.0);
    const QStringList cInfo{QStringLiteral("ATT|10 dB"), QStringLiteral("FLT|5 MHz, Flat"), QStringLiteral("FT|2.45 GHz")};
    cChart.SetInfoText(cInfo);
    CRecordingDevice cDevice(iWidth, iHeight);
    cChart.paintRecorded(cDevice);
    const QFontMetrics cMetrics(CFontRepository::GetExactFont(14), &cDevice);
    QList<QRect> cLabels;
    QList<QRect> cBox;
    for (const CRecordingDevice::CText &t : cDevice.texts()) {
        // Turns the recorded baseline into the top left corner by going up one ascent, then adds
        // the measured size.
        const QRect cText(t.cPos.toPoint() - QPoint(0, cMetrics.ascent()),
                          QSize(cMetrics.horizontalAdvance(t.sText), cMetrics.height()));
        // Texts are told apart by their content. No part of the info text ends in dBm, so none is
        // mistaken for a level label.
        if (t.sText.endsWith(QLatin1String("dBm")))
            cLabels << cText;
        else if (cInfo.join('|').split('|').contains(t.sText))
            cBox << cText;
    }
    // Three entries with a name and a value each. The count makes sure that the comparison below
    // does not run on an incomplete box.
    QCOMPARE(cBox.size(), 6);
    QVERIFY(cLabels.size() >= 4);
    const QColor cVeil = translucent(cChart.colour(CColorRepository::PanelBackground), 150);
    // The background of the box is included, because it would dim a label even where the texts do
    // not meet.
    for (const CRecordingDevice::CRect &r : cDevice.rectsFilled(cVeil))
        cBox << r.cRect.toAlignedRect();
    for (const QRect &cLabel : cLabels) {
        for (const QRect &cPart : cBox)
            QVERIFY2(!cLabel.intersects(cPart), qPrintable(LayoutCheck::touching({cLabel, cPart})));
    }
    // The box stays within the plot.
    for (const QRect &cPart : cBox)
        QVERIFY(cPart.right() < iWidth - 15);
}

void TestTimeslotPaint::printRectangle()
{
    CTimeslotRecorder cChart;
    cChart.resize(200, 150); // the rectangle, not the widget, gives the layout
    // Nearly every element is switched on for this test, so that one painted at a position that
    // ignores the origin of the rectangle shows up as a difference.
    cChart.feed(wattsOf({-20.0, -35.0, 5.0, -50.0, -10.0}), wattsOf({-12.0, -30.0, 8.0, -45.0, -2.0}));
    cChart.SetPeakEnable(true);
    cChart.iMarkerSlot[0] = 1;
    cChart.iMarkerSlot[1] = 3;
    cChart.iMarkerDragX = 300;
    cChart.SetTrigLev(-25.0);
    cChart.SetInfoText({QStringLiteral("ATT|10 dB")});
    cChart.SetCenterText(QStringLiteral("Measuring"));
    cChart.m_bSimulation = true;

    const QImage cScreen = cChart.paint(700, 400);
    QImage cShifted(900, 500, QImage::Format_ARGB32);
    cShifted.fill(Qt::magenta);
    {
        // The inner block ends the painter before the image is read.
        QPainter cPainter(&cShifted);
        QRect cRect(100, 50, 700, 400);
        cChart.PaintToObj(cPainter, cRect);
    }
    QCOMPARE(cShifted.copy(100, 50, 700, 400), cScreen);
    // Outside the rectangle all pixels must have kept the fill colour: 450000 - 280000 = 170000.
    // Anything painted over the border lowers the count.
    QCOMPARE(countColour(cShifted, Qt::magenta, cShifted.rect()), 900 * 500 - 700 * 400);
}

// The number of major lines is the range divided by the division, plus one: 939 + 60 = 999 steps
// make 1000 lines, which are drawn, and one more drops the grid. A division of 0 is not taken
// over, so the default scale with its nine lines remains.
void TestTimeslotPaint::degenerateScales_data()
{
    QTest::addColumn<double>("dMax");
    QTest::addColumn<double>("dMin");
    QTest::addColumn<double>("dDiv");
    QTest::addColumn<int>("iMajors");
    QTest::newRow("division 0 ignored") << 20.0 << -60.0 << 0.0 << 9;
    QTest::newRow("Y max = Y min") << -60.0 << -60.0 << 10.0 << 0;
    QTest::newRow("Y max below Y min") << -70.0 << -60.0 << 10.0 << 0;
    QTest::newRow("1000 major lines") << 939.0 << -60.0 << 1.0 << 1000;
    QTest::newRow("1001 major lines") << 940.0 << -60.0 << 1.0 << 0;
    QTest::newRow("tiny division") << 20.0 << -60.0 << 1e-12 << 0;
    QTest::newRow("infinite Y max") << qInf() << -60.0 << 10.0 << 0;
}

void TestTimeslotPaint::degenerateScales()
{
    QFETCH(double, dMax);
    QFETCH(double, dMin);
    QFETCH(double, dDiv);
    QFETCH(int, iMajors);
    CTimeslotRecorder cChart;
    cChart.SetYMax(dMax);
    cChart.SetYMin(dMin);
    cChart.SetYDiv(dDiv);
    // Marker, drag line and texts are set so that the checks below have something that could
    // wrongly appear or be missing.
    cChart.iMarkerSlot[0] = 1;
    cChart.iMarkerDragX = 100;
    cChart.SetCenterText(QStringLiteral("Check"));
    cChart.SetInfoText({QStringLiteral("A|1")});
    CRecordingDevice cDevice(800, 400);
    QElapsedTimer cTimer;
    cTimer.start();
    cChart.paintRecorded(cDevice);
    // A loop over every line of a tiny division or an endless range would not finish in reasonable
    // time.
    QVERIFY(cTimer.elapsed() < 10000); // the paint ends at all
    const QColor cGrid = translucent(cChart.colour(CColorRepository::GridLines), 100);
    QCOMPARE(rowsOf(cDevice.linesOf(cGrid), 15, 785).size(), iMajors);
    // Centre message, legend, width label and info box do not depend on the scale, so they are
    // expected in every row.
    QCOMPARE(cChart.cCenter, QStringList{QStringLiteral("Check")});
    QCOMPARE(cChart.cLegends.size(), 1);
    QCOMPARE(cDevice.textsWith(QStringLiteral("Width:")).size(), 1);
    // The search also returns other texts that contain a 1. The inner check asks for the one that
    // is exactly the value of the info entry.
    QVERIFY(cDevice.textsWith(QStringLiteral("1")).contains(QStringLiteral("1")));
    // True for equal and for reversed ends. An infinite maximum is still above the minimum and is
    // left out here.
    if (!(dMax > dMin)) {
        // Only background, texts, legend, centre message and info box.
        QVERIFY(cChart.cArrows.isEmpty());
        QVERIFY(cChart.cBoxes.isEmpty());
        QVERIFY(cDevice.lines().isEmpty());
        QVERIFY(cDevice.rectsFilled(cChart.colour(CColorRepository::AverageTrace).darker(140)).isEmpty());
    }
}

void TestTimeslotPaint::screenshot()
{
    CTimeslotRecorder cChart;
    cChart.resize(800, 400);
    // All peaks lie 3 to 8 dB above their averages, so each of the eight slots shows both bars.
    cChart.feed(wattsOf({-20.0, -35.0, 5.0, -50.0, -10.0, -28.0, -42.0, 12.0}),
                wattsOf({-12.0, -30.0, 8.0, -45.0, -2.0, -20.0, -38.0, 16.0}));
    cChart.SetPeakEnable(true);
    cChart.iMarkerSlot[0] = 3;
    cChart.iMarkerSlot[1] = 6;
    // Makes the second marker active, so that the picture has one number in the lighter and one in
    // the darker colour.
    cChart.pActMarker[1]->trigger();
    cChart.SetTrigLev(-25.0);
    cChart.SetAverCnt(16);
    cChart.SetInfoMeasTime(125, true);
    cChart.SetTimeslotWidth(0.000577);
    cChart.SetInfoText({QStringLiteral("ATT|10 dB"), QStringLiteral("FLT|NORM")});
    const QImage cImage = cChart.paint(800, 400);
    // Saves the painted image and not the widget. The result is an error text, reported by the
    // next line if it is not empty.
    const QString sError = saveScreenshot(cImage, QStringLiteral("timeslot-chart"));
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
}

QTEST_MAIN(TestTimeslotPaint)
#include "tst_timeslotpaint.moc"
