/*
 * Paints the grid of one plot band without a window and checks what came out: the scale top
 * written into the band, the labels, the grid lines, the gate fills and the level lines. Most
 * tests set the probe's opened settings on a fresh plot, let drawGrid paint onto the recording
 * device inside a CGridRun, and then read back the recorded texts, lines and rectangles together
 * with the band. Settings have to be in place before drawGrid, because the recording is a single
 * pass. The last two tests call plotSectionGrid directly, once with a band that was given no
 * painter and once on an image kept as a screenshot.
 */
#include "CIQTraceProbe.h"
#include "CScreenshot.h"
#include "RecordingDevice.h"

#include <QtTest>

#include <cmath>

// The plot's grid settings opened to the checks.
class CGridProbe : public CIQTraceProbe
{
public:
    using CWidgetIQTrace::m_bGatesEnable;
    using CWidgetIQTrace::m_bMagYRel;
    using CWidgetIQTrace::m_bMarker8Bits;
    using CWidgetIQTrace::m_bXUseTime;
    using CWidgetIQTrace::m_cGates;
    using CWidgetIQTrace::m_cHorLines;
    using CWidgetIQTrace::m_dAbsStartTime;
    using CWidgetIQTrace::m_dAbsStopTime;
    using CWidgetIQTrace::m_dFreqRange;
    using CWidgetIQTrace::m_dMagYRelRef;
    using CWidgetIQTrace::m_dSampleRate;
    using CWidgetIQTrace::m_dYRefLog;
    using CWidgetIQTrace::m_eDspMode;
    using CWidgetIQTrace::m_iSelGate;
    using CWidgetIQTrace::m_iYLines;
    using CWidgetIQTrace::m_lSamples;
    using CWidgetIQTrace::m_sYLabel;
    using CWidgetIQTrace::plotSectionGrid;
};

namespace {

using Grid = CWidgetIQTrace::eGrid;

// One band over a device of iWidth x iHeight, as the paint frame lays it out.
YSection band(QPainter &cPainter, int iWidth, int iHeight)
{
    // The margins take 10 px off the height and 30 px off the width, so a device of 600 x 300
    // leaves 290 px of height for the scale. The time span of 1 ms matches the absolute times that
    // the division and screenshot tests set on the plot.
    YSection c;
    c.dHeight = 1.0;
    c.iHeight = iHeight;
    c.iTopMargin = 5;
    c.iBottomMargin = 5;
    c.iWidth = iWidth;
    c.iLeftMargin = 20;
    c.iRightMargin = 10;
    c.dTStart = 0.0;
    c.dTStop = 1e-3;
    c.pPainter = &cPainter;
    return c;
}

// Keeps the device and the band together after the painter is gone, so that a test can read the
// recorded output and convert levels with the same band's scaleY.
struct CGridRun
{
    CRecordingDevice cDevice;
    YSection cBand;
    explicit CGridRun(int iWidth, int iHeight) : cDevice(iWidth, iHeight) {}
};

// Draws the grid of one band onto a recording device.
void drawGrid(CGridProbe &cPlot, CGridRun &cRun, Grid eKind)
{
    // The painter lives only for this call, so painting has ended by the time a test looks at the
    // recording.
    QPainter cPainter(&cRun.cDevice);
    cRun.cBand = band(cPainter, cRun.cDevice.width(), cRun.cDevice.height());
    cPlot.plotSectionGrid(cRun.cBand, eKind);
    // The band outlives the local painter, so the pointer is cleared to keep it from dangling in
    // cRun.
    cRun.cBand.pPainter = nullptr;
}

// Keeps the recorded order, which the marker and frequency tests rely on, and drops the blanks
// around each text so that padding does not matter in a comparison.
QStringList trimmedTexts(const CRecordingDevice &cDevice)
{
    QStringList c;
    for (const CRecordingDevice::CText &t : cDevice.texts())
        c << t.sText.trimmed();
    return c;
}

// A line counts when both ends share one y. The vertical division lines use the same colour and
// would otherwise be counted too.
int horizontalGridLines(const CRecordingDevice &cDevice, const QColor &cGrid)
{
    int iCount = 0;
    for (const CRecordingDevice::CLine &l : cDevice.linesOf(cGrid))
        iCount += l.cLine.y1() == l.cLine.y2() ? 1 : 0;
    return iCount;
}

QColor gridColour(const CGridProbe &cPlot)
{
    // The grid is drawn with the repository colour at alpha 100. Lines are looked up by colour, so
    // the alpha has to be part of the colour that is searched for.
    QColor c = cPlot.colour(CColorRepository::GridLines);
    c.setAlpha(100);
    return c;
}

} // namespace

// Each test builds its own plot and recording, so no setting carries over from one test or data
// row to the next.
class TestIQTraceGrid : public QObject
{
    Q_OBJECT

private slots:
    void scaleTop_data();
    void scaleTop();
    void labelsOnlyInTallBands();
    void markerBand_data();
    void markerBand();
    void frequencyLabels();
    void divisionText_data();
    void divisionText();
    void gateBeforeViewIsNotCounted();
    void levelLineText();
    void noPainterLeavesBand();
    void screenshot();
};

void TestIQTraceGrid::scaleTop_data()
{
    // The enumerations travel through the table as int, a type that QtTest can store and fetch
    // without registration, and scaleTop casts them back.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("top");
    QTest::newRow("I/Q") << int(CWidgetIQTrace::GRID_IQ) << int(CWidgetIQTrace::DSP_IQ) << 10 << 1.0;
    QTest::newRow("markers") << int(CWidgetIQTrace::GRID_MARKERS) << int(CWidgetIQTrace::DSP_IQ) << 10 << 1.0;
    QTest::newRow("log") << int(CWidgetIQTrace::GRID_LOG) << int(CWidgetIQTrace::DSP_LEVEL) << 10 << 1.0;
    // On the log grid ten lines stand for a full scale of 1.0, so the top is lines / 10: 12 lines
    // give 1.2 and 5 lines give 0.5.
    QTest::newRow("log, 12 lines") << int(CWidgetIQTrace::GRID_LOG) << int(CWidgetIQTrace::DSP_LEVEL) << 12 << 1.2;
    QTest::newRow("log, 5 lines") << int(CWidgetIQTrace::GRID_LOG) << int(CWidgetIQTrace::DSP_LEVEL) << 5 << 0.5;
    // A negative line count must end at 0.0, not at -0.1.
    QTest::newRow("log, -1 lines") << int(CWidgetIQTrace::GRID_LOG) << int(CWidgetIQTrace::DSP_LEVEL) << -1 << 0.0;
    QTest::newRow("phase") << int(CWidgetIQTrace::GRID_PHASE) << int(CWidgetIQTrace::DSP_PHASE) << 10 << 1.0;
    QTest::newRow("linear, power") << int(CWidgetIQTrace::GRID_LINEAR) << int(CWidgetIQTrace::DSP_POWER) << 10 << 1.0;
    QTest::newRow("linear, voltage") << int(CWidgetIQTrace::GRID_LINEAR) << int(CWidgetIQTrace::DSP_VOLTAGE_AVG)
                                     << 10 << 1.0;
    // The linear grid has a scale only in the power and voltage modes. In another mode the top is
    // 0.0, and scaleTop then also expects an empty band.
    QTest::newRow("linear outside its modes") << int(CWidgetIQTrace::GRID_LINEAR) << int(CWidgetIQTrace::DSP_IQ)
                                              << 10 << 0.0;
    QTest::newRow("frequency") << int(CWidgetIQTrace::GRID_FREQ) << int(CWidgetIQTrace::DSP_FREQ) << 10 << 1.0;
    QTest::newRow("series") << int(CWidgetIQTrace::GRID_SERIES) << int(CWidgetIQTrace::DSP_SERIES) << 10 << 1.0;
    QTest::newRow("series outside its mode") << int(CWidgetIQTrace::GRID_SERIES) << int(CWidgetIQTrace::DSP_LEVEL)
                                             << 10 << 0.0;
}

void TestIQTraceGrid::scaleTop()
{
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(int, lines);
    QFETCH(double, top);
    CGridProbe cPlot;
    cPlot.m_eDspMode = CWidgetIQTrace::eDspMode(mode);
    cPlot.m_iYLines = lines;
    // The label gives the later check something to find: with a top of 0.0 the text "V" must be
    // missing from the recording.
    cPlot.m_sYLabel = QStringLiteral("V");
    CGridRun cRun(600, 300);
    drawGrid(cPlot, cRun, Grid(kind));
    // An absolute tolerance serves the rows that expect 0.0 as well, where the relative comparison
    // of QCOMPARE has no margin.
    QVERIFY2(std::fabs(cRun.cBand.dYMax - top) < 1e-12, qPrintable(QString::number(cRun.cBand.dYMax, 'g', 17)));
    if (top == 0.0) {
        // No level can be placed: no grid lines, no labels, no value-label box.
        QCOMPARE(horizontalGridLines(cRun.cDevice, gridColour(cPlot)), 0);
        QVERIFY(!trimmedTexts(cRun.cDevice).contains(QStringLiteral("V")));
    }
}

void TestIQTraceGrid::labelsOnlyInTallBands()
{
    for (int iHeight : {110, 111}) { // band height 100 and 101 inside the margins
        CGridProbe cPlot;
        CGridRun cRun(600, iHeight);
        drawGrid(cPlot, cRun, CWidgetIQTrace::GRID_IQ);
        QCOMPARE(cRun.cBand.height(), iHeight - 10);
        const QStringList cTexts = trimmedTexts(cRun.cDevice);
        // One label stands for all level labels. It is missing at a band height of 100 and present
        // at 101, so the height has to exceed 100.
        QCOMPARE(cTexts.contains(QStringLiteral("-0.7")), iHeight == 111);
        // The horizontal lines do not depend on the height: both bands have five.
        QCOMPARE(horizontalGridLines(cRun.cDevice, gridColour(cPlot)), 5);
    }
}

void TestIQTraceGrid::markerBand_data()
{
    QTest::addColumn<bool>("eightBits");
    QTest::addColumn<QStringList>("labels");
    // The labels are listed in drawing order, which runs from the bottom row up, so the highest
    // marker comes first.
    QTest::newRow("8 bits") << true << QStringList{"M8", "M7", "M6", "M5", "M4", "M3", "M2", "M1"};
    QTest::newRow("4 bits") << false << QStringList{"M4", "M3", "M2", "M1"};
}

void TestIQTraceGrid::markerBand()
{
    QFETCH(bool, eightBits);
    QFETCH(QStringList, labels);
    CGridProbe cPlot;
    cPlot.m_bMarker8Bits = eightBits;
    cPlot.m_lSamples = 1000;
    CGridRun cRun(600, 300);
    drawGrid(cPlot, cRun, CWidgetIQTrace::GRID_MARKERS);
    QCOMPARE(trimmedTexts(cRun.cDevice), labels); // no division text either
    QCOMPARE(horizontalGridLines(cRun.cDevice, gridColour(cPlot)), 0);
    // No line is horizontal, so all 11 are division lines, the borders of ten divisions.
    QCOMPARE(cRun.cDevice.linesOf(gridColour(cPlot)).size(), 11);
    // The lowest label sits above the bottom line moved 5 px down.
    const CRecordingDevice::CText &cFirst = cRun.cDevice.texts().first();
    QVERIFY(cFirst.cPos.y() <= cRun.cBand.scaleY(0.0) + 5);
    // Device y grows downward. With 8 markers a row is 1/8 = 0.125 of the scale, with 4 it is
    // 0.25, so the first label has to lie below the upper edge of the lowest row, shifted by the
    // same 5 px.
    QVERIFY(cFirst.cPos.y() > cRun.cBand.scaleY(eightBits ? 0.125 : 0.25) + 5);
}

void TestIQTraceGrid::frequencyLabels()
{
    CGridProbe cPlot;
    cPlot.m_eDspMode = CWidgetIQTrace::DSP_FREQ;
    cPlot.m_dFreqRange = 1e6;
    CGridRun cRun(600, 300);
    drawGrid(cPlot, cRun, CWidgetIQTrace::GRID_FREQ);
    QStringList cExpected;
    const auto T = [](double v) { return CWidgetBase::ValueToString(v, QString(), 3, true).trimmed(); };
    // The labels run from minus to plus the frequency range in steps of a fifth of it, here 200
    // kHz, which makes five negative values, zero and five positive ones. The minus sign is put in
    // front of the formatted magnitude.
    for (double v : {1e6, 8e5, 6e5, 4e5, 2e5})
        cExpected << QStringLiteral("-") + CWidgetBase::ValueToString(v, QString(), 3, true).trimmed();
    cExpected << QStringLiteral("0");
    for (double v : {2e5, 4e5, 6e5, 8e5, 1e6})
        cExpected << T(v);
    QStringList cTexts = trimmedTexts(cRun.cDevice);
    cTexts.removeLast(); // the division text
    QCOMPARE(cTexts.size(), 11);
    // Blanks are ignored inside the texts too. The removal changes cTexts itself, so the
    // comparison after the loop sees its last entry without blanks, while the expected text is
    // copied first.
    for (int i = 0; i < 11; ++i)
        QCOMPARE(cTexts[i].remove(QLatin1Char(' ')), QString(cExpected[i]).remove(QLatin1Char(' ')));
    QCOMPARE(cTexts[10], QStringLiteral("1M"));
}

void TestIQTraceGrid::divisionText_data()
{
    QTest::addColumn<bool>("useTime");
    QTest::addColumn<QString>("text");
    // 5009 samples over ten divisions are 500.9, and the text shows the whole part.
    QTest::newRow("samples") << false << "500/div";
    // 1 ms over ten divisions is 1e-4 s. The expected text comes from the widgets' own formatter,
    // so the test does not fix its spelling.
    QTest::newRow("time") << true << CWidgetBase::ValueToString(1e-4, QStringLiteral("s"), 3, true) + "/div";
}

void TestIQTraceGrid::divisionText()
{
    QFETCH(bool, useTime);
    QFETCH(QString, text);
    CGridProbe cPlot;
    cPlot.m_lSamples = 5009;
    cPlot.m_bXUseTime = useTime;
    cPlot.m_dAbsStartTime = 0.0;
    cPlot.m_dAbsStopTime = 1e-3;
    CGridRun cRun(600, 300);
    drawGrid(cPlot, cRun, CWidgetIQTrace::GRID_IQ);
    // The division text is drawn last, after the level labels.
    QCOMPARE(cRun.cDevice.texts().last().sText, text);
}

void TestIQTraceGrid::gateBeforeViewIsNotCounted()
{
    CGridProbe cPlot;
    cPlot.m_bGatesEnable = true;
    cPlot.m_dSampleRate = 1e6;
    cPlot.m_dAbsStartTime = 1e-3;
    cPlot.m_dAbsStopTime = 2e-3;
    // The view runs from 1 ms to 2 ms. The first gate ends at 0.5 ms and is out of view, the
    // second lies inside, and the third starts inside and runs past the right end, so two fills
    // are expected.
    cPlot.m_cGates = {CGate{1, 0.1e-3, 0.5e-3, 0}, CGate{2, 1.2e-3, 1.4e-3, 1}, CGate{3, 1.6e-3, 2.5e-3, 2}};
    // The selection counts only the gates in view, so index 0 means the second gate of the list.
    cPlot.m_iSelGate = 0;
    CGridRun cRun(600, 300);
    drawGrid(cPlot, cRun, CWidgetIQTrace::GRID_IQ);
    const QColor cBox = cPlot.colour(CColorRepository::PanelBackground);
    int iGates = 0;
    for (const CRecordingDevice::CRect &r : cRun.cDevice.rects()) {
        // Alpha 50 tells the gate fills from the other recorded rectangles.
        if (r.cBrush.alpha() != 50)
            continue;
        ++iGates;
        const QColor C = cPlot.colour(CColorRepository::Ref1 + (iGates == 1 ? 1 : 2));
        // The first gate in view is the selected one: its fill has the box's brightness.
        const int iValue = iGates == 1 ? cBox.value() : C.value();
        QCOMPARE(r.cBrush.value(), iValue);
    }
    // Without this count the loop would also pass if no gate had been drawn.
    QCOMPARE(iGates, 2);
}

void TestIQTraceGrid::levelLineText()
{
    CGridProbe cPlot;
    cPlot.m_eDspMode = CWidgetIQTrace::DSP_IQ;
    CWidgetIQTrace::CHorLine cHigh;
    cHigh.dLevel = 1.0; // at the scale top, 10 px below the band's top
    cHigh.sText = QStringLiteral("high");
    CWidgetIQTrace::CHorLine cLow;
    cLow.dLevel = 0.0;
    cLow.sText = QStringLiteral("low");
    cPlot.m_cHorLines = {{1, cHigh}, {2, cLow}};
    CGridRun cRun(600, 300);
    drawGrid(cPlot, cRun, CWidgetIQTrace::GRID_IQ);
    const int yHigh = cRun.cBand.scaleY(1.0);
    // The I/Q scale runs from -1 to 1 over the band's 0 to 1, so level 0.0 lies at 0.5 and level
    // 1.0 at 1.0.
    const int yLow = cRun.cBand.scaleY(0.5);
    for (const CRecordingDevice::CText &t : cRun.cDevice.texts()) {
        if (t.sText == QLatin1String("high"))
            QVERIFY2(t.cPos.y() > yHigh, "below its line near the top");
        if (t.sText == QLatin1String("low"))
            QVERIFY2(t.cPos.y() < yLow, "above its line");
    }
    QCOMPARE(cRun.cDevice.textsWith(QStringLiteral("high")).size(), 1);
    // Each entry of m_cHorLines draws one line in this colour.
    QCOMPARE(cRun.cDevice.linesOf(cPlot.colour(CColorRepository::TriggerSymbol)).size(), 2);
}

void TestIQTraceGrid::noPainterLeavesBand()
{
    CGridProbe cPlot;
    YSection cBand;
    // 0.7 is a top that no row of scaleTop produces, so a write to the band would show.
    cBand.dYMax = 0.7;
    cPlot.plotSectionGrid(cBand, CWidgetIQTrace::GRID_LOG);
    QCOMPARE(cBand.dYMax, 0.7);
}

void TestIQTraceGrid::screenshot()
{
    CGridProbe cPlot;
    cPlot.m_eDspMode = CWidgetIQTrace::DSP_LEVEL;
    cPlot.m_sYLabel = QStringLiteral("Level");
    cPlot.m_lSamples = 10000;
    cPlot.m_bGatesEnable = true;
    cPlot.m_dSampleRate = 1e7;
    cPlot.m_dAbsStartTime = 0.0;
    cPlot.m_dAbsStopTime = 1e-3;
    cPlot.m_cGates = {CGate{1, 0.2e-3, 0.4e-3, 0}};
    cPlot.m_bMagYRel = true;
    // Taken from the plot's own reference, so that the distance of 30 holds whatever value the
    // plot starts with.
    cPlot.m_dMagYRelRef = cPlot.m_dYRefLog - 30.0;
    QImage cImage(640, 320, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it needs a background before the grid is painted over
    // it.
    cImage.fill(cPlot.colour(CColorRepository::PanelBackground));
    {
        // The block ends the painter before the image is saved.
        QPainter cPainter(&cImage);
        YSection cBand = band(cPainter, cImage.width(), cImage.height());
        cPlot.plotSectionGrid(cBand, CWidgetIQTrace::GRID_LOG);
    }
    QCOMPARE(saveScreenshot(cImage, QStringLiteral("iq_trace_grid")), QString());
}

QTEST_MAIN(TestIQTraceGrid)
#include "tst_iqtracegrid.moc"
