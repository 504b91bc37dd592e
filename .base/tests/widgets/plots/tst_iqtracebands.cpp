#include "CIQTraceProbe.h"
#include "CScreenshot.h"
#include "RecordingDevice.h"

#include <QtTest>

#include <cmath>

namespace {

using Grid = CWidgetIQTrace::eGrid;

// One band over a device of iWidth x iHeight, as the paint frame lays it out.
YSection band(QPainter &cPainter, int iWidth, int iHeight)
{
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

struct CGridRun
{
    CRecordingDevice cDevice;
    YSection cBand;
    explicit CGridRun(int iWidth, int iHeight) : cDevice(iWidth, iHeight) {}
};

// Draws the grid of one band onto a recording device.
void drawGrid(CIQTraceProbe &cPlot, CGridRun &cRun, Grid eKind)
{
    QPainter cPainter(&cRun.cDevice);
    cRun.cBand = band(cPainter, cRun.cDevice.width(), cRun.cDevice.height());
    cPlot.plotSectionGrid(cRun.cBand, eKind);
    cRun.cBand.pPainter = nullptr;
}

QStringList trimmedTexts(const CRecordingDevice &cDevice)
{
    QStringList c;
    for (const CRecordingDevice::CText &t : cDevice.texts())
        c << t.sText.trimmed();
    return c;
}

int horizontalGridLines(const CRecordingDevice &cDevice, const QColor &cGrid)
{
    int iCount = 0;
    for (const CRecordingDevice::CLine &l : cDevice.linesOf(cGrid))
        iCount += l.cLine.y1() == l.cLine.y2() ? 1 : 0;
    return iCount;
}

QColor gridColour(const CIQTraceProbe &cPlot)
{
    QColor c = cPlot.colour(CColorRepository::GridLines);
    c.setAlpha(100);
    return c;
}

} // namespace

class TestIQTraceBands : public QObject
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
    void cursorConfig_data();
    void cursorConfig();
    void bracketSerifs();
    void laneLevels_data();
    void laneLevels();
    void toggledBitIsABlock();
    void bracketsInChosenLanes();
    void markAtViewStart();
    void screenshot();
};

void TestIQTraceBands::scaleTop_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("top");
    QTest::newRow("I/Q") << int(CWidgetIQTrace::GRID_IQ) << int(CWidgetIQTrace::DSP_IQ) << 10 << 1.0;
    QTest::newRow("markers") << int(CWidgetIQTrace::GRID_MARKERS) << int(CWidgetIQTrace::DSP_IQ) << 10 << 1.0;
    QTest::newRow("log") << int(CWidgetIQTrace::GRID_LOG) << int(CWidgetIQTrace::DSP_LEVEL) << 10 << 1.0;
    QTest::newRow("log, 12 lines") << int(CWidgetIQTrace::GRID_LOG) << int(CWidgetIQTrace::DSP_LEVEL) << 12 << 1.2;
    QTest::newRow("log, 5 lines") << int(CWidgetIQTrace::GRID_LOG) << int(CWidgetIQTrace::DSP_LEVEL) << 5 << 0.5;
    QTest::newRow("log, -1 lines") << int(CWidgetIQTrace::GRID_LOG) << int(CWidgetIQTrace::DSP_LEVEL) << -1 << 0.0;
    QTest::newRow("phase") << int(CWidgetIQTrace::GRID_PHASE) << int(CWidgetIQTrace::DSP_PHASE) << 10 << 1.0;
    QTest::newRow("linear, power") << int(CWidgetIQTrace::GRID_LINEAR) << int(CWidgetIQTrace::DSP_POWER) << 10 << 1.0;
    QTest::newRow("linear, voltage") << int(CWidgetIQTrace::GRID_LINEAR) << int(CWidgetIQTrace::DSP_VOLTAGE_AVG)
                                     << 10 << 1.0;
    QTest::newRow("linear outside its modes") << int(CWidgetIQTrace::GRID_LINEAR) << int(CWidgetIQTrace::DSP_IQ)
                                              << 10 << 0.0;
    QTest::newRow("frequency") << int(CWidgetIQTrace::GRID_FREQ) << int(CWidgetIQTrace::DSP_FREQ) << 10 << 1.0;
    QTest::newRow("series") << int(CWidgetIQTrace::GRID_SERIES) << int(CWidgetIQTrace::DSP_SERIES) << 10 << 1.0;
    QTest::newRow("series outside its mode") << int(CWidgetIQTrace::GRID_SERIES) << int(CWidgetIQTrace::DSP_LEVEL)
                                             << 10 << 0.0;
}

void TestIQTraceBands::scaleTop()
{
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(int, lines);
    QFETCH(double, top);
    CIQTraceProbe cPlot;
    cPlot.m_eDspMode = CWidgetIQTrace::eDspMode(mode);
    cPlot.m_iYLines = lines;
    cPlot.m_sYLabel = QStringLiteral("V");
    CGridRun cRun(600, 300);
    drawGrid(cPlot, cRun, Grid(kind));
    QVERIFY2(std::fabs(cRun.cBand.dYMax - top) < 1e-12, qPrintable(QString::number(cRun.cBand.dYMax, 'g', 17)));
    if (top == 0.0) {
        // No level can be placed: no grid lines, no labels, no value-label box.
        QCOMPARE(horizontalGridLines(cRun.cDevice, gridColour(cPlot)), 0);
        QVERIFY(!trimmedTexts(cRun.cDevice).contains(QStringLiteral("V")));
    }
}

void TestIQTraceBands::labelsOnlyInTallBands()
{
    for (int iHeight : {110, 111}) { // band height 100 and 101 inside the margins
        CIQTraceProbe cPlot;
        CGridRun cRun(600, iHeight);
        drawGrid(cPlot, cRun, CWidgetIQTrace::GRID_IQ);
        QCOMPARE(cRun.cBand.height(), iHeight - 10);
        const QStringList cTexts = trimmedTexts(cRun.cDevice);
        QCOMPARE(cTexts.contains(QStringLiteral("-0.7")), iHeight == 111);
        QCOMPARE(horizontalGridLines(cRun.cDevice, gridColour(cPlot)), 5);
    }
}

void TestIQTraceBands::markerBand_data()
{
    QTest::addColumn<bool>("eightBits");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("8 bits") << true << QStringList{"M8", "M7", "M6", "M5", "M4", "M3", "M2", "M1"};
    QTest::newRow("4 bits") << false << QStringList{"M4", "M3", "M2", "M1"};
}

void TestIQTraceBands::markerBand()
{
    QFETCH(bool, eightBits);
    QFETCH(QStringList, labels);
    CIQTraceProbe cPlot;
    cPlot.m_bMarker8Bits = eightBits;
    cPlot.m_lSamples = 1000;
    CGridRun cRun(600, 300);
    drawGrid(cPlot, cRun, CWidgetIQTrace::GRID_MARKERS);
    QCOMPARE(trimmedTexts(cRun.cDevice), labels); // no division text either
    QCOMPARE(horizontalGridLines(cRun.cDevice, gridColour(cPlot)), 0);
    QCOMPARE(cRun.cDevice.linesOf(gridColour(cPlot)).size(), 11);
    // The lowest label sits above the bottom line moved 5 px down.
    const CRecordingDevice::CText &cFirst = cRun.cDevice.texts().first();
    QVERIFY(cFirst.cPos.y() <= cRun.cBand.scaleY(0.0) + 5);
    QVERIFY(cFirst.cPos.y() > cRun.cBand.scaleY(eightBits ? 0.125 : 0.25) + 5);
}

void TestIQTraceBands::frequencyLabels()
{
    CIQTraceProbe cPlot;
    cPlot.m_eDspMode = CWidgetIQTrace::DSP_FREQ;
    cPlot.m_dFreqRange = 1e6;
    CGridRun cRun(600, 300);
    drawGrid(cPlot, cRun, CWidgetIQTrace::GRID_FREQ);
    QStringList cExpected;
    const auto T = [](double v) { return CWidgetBase::ValueToString(v, QString(), 3, true).trimmed(); };
    for (double v : {1e6, 8e5, 6e5, 4e5, 2e5})
        cExpected << QStringLiteral("-") + CWidgetBase::ValueToString(v, QString(), 3, true).trimmed();
    cExpected << QStringLiteral("0");
    for (double v : {2e5, 4e5, 6e5, 8e5, 1e6})
        cExpected << T(v);
    QStringList cTexts = trimmedTexts(cRun.cDevice);
    cTexts.removeLast(); // the division text
    QCOMPARE(cTexts.size(), 11);
    for (int i = 0; i < 11; ++i)
        QCOMPARE(cTexts[i].remove(QLatin1Char(' ')), QString(cExpected[i]).remove(QLatin1Char(' ')));
    QCOMPARE(cTexts[10], QStringLiteral("1M"));
}

void TestIQTraceBands::divisionText_data()
{
    QTest::addColumn<bool>("useTime");
    QTest::addColumn<QString>("text");
    QTest::newRow("samples") << false << "500/div";
    QTest::newRow("time") << true << CWidgetBase::ValueToString(1e-4, QStringLiteral("s"), 3, true) + "/div";
}

void TestIQTraceBands::divisionText()
{
    QFETCH(bool, useTime);
    QFETCH(QString, text);
    CIQTraceProbe cPlot;
    cPlot.m_lSamples = 5009;
    cPlot.m_bXUseTime = useTime;
    cPlot.m_dAbsStartTime = 0.0;
    cPlot.m_dAbsStopTime = 1e-3;
    CGridRun cRun(600, 300);
    drawGrid(cPlot, cRun, CWidgetIQTrace::GRID_IQ);
    QCOMPARE(cRun.cDevice.texts().last().sText, text);
}

void TestIQTraceBands::gateBeforeViewIsNotCounted()
{
    CIQTraceProbe cPlot;
    cPlot.m_bGatesEnable = true;
    cPlot.m_dSampleRate = 1e6;
    cPlot.m_dAbsStartTime = 1e-3;
    cPlot.m_dAbsStopTime = 2e-3;
    cPlot.m_cGates = {CGate{1, 0.1e-3, 0.5e-3, 0}, CGate{2, 1.2e-3, 1.4e-3, 1}, CGate{3, 1.6e-3, 2.5e-3, 2}};
    cPlot.m_iSelGate = 0;
    CGridRun cRun(600, 300);
    drawGrid(cPlot, cRun, CWidgetIQTrace::GRID_IQ);
    const QColor cBox = cPlot.colour(CColorRepository::PanelBackground);
    int iGates = 0;
    for (const CRecordingDevice::CRect &r : cRun.cDevice.rects()) {
        if (r.cBrush.alpha() != 50)
            continue;
        ++iGates;
        const QColor C = cPlot.colour(CColorRepository::Ref1 + (iGates == 1 ? 1 : 2));
        // The first gate in view is the selected one: its fill has the box's brightness.
        const int iValue = iGates == 1 ? cBox.value() : C.value();
        QCOMPARE(r.cBrush.value(), iValue);
    }
    QCOMPARE(iGates, 2);
}

void TestIQTraceBands::levelLineText()
{
    CIQTraceProbe cPlot;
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
    const int yLow = cRun.cBand.scaleY(0.5);
    for (const CRecordingDevice::CText &t : cRun.cDevice.texts()) {
        if (t.sText == QLatin1String("high"))
            QVERIFY2(t.cPos.y() > yHigh, "below its line near the top");
        if (t.sText == QLatin1String("low"))
            QVERIFY2(t.cPos.y() < yLow, "above its line");
    }
    QCOMPARE(cRun.cDevice.textsWith(QStringLiteral("high")).size(), 1);
    QCOMPARE(cRun.cDevice.linesOf(cPlot.colour(CColorRepository::TriggerSymbol)).size(), 2);
}

void TestIQTraceBands::noPainterLeavesBand()
{
    CIQTraceProbe cPlot;
    YSection cBand;
    cBand.dYMax = 0.7;
    cPlot.plotSectionGrid(cBand, CWidgetIQTrace::GRID_LOG);
    QCOMPARE(cBand.dYMax, 0.7);
}

void TestIQTraceBands::cursorConfig_data()
{
    QTest::addColumn<double>("bracket1");
    QTest::addColumn<double>("bracket2");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<QList<double>>("directions");
    // View 0 ... 10 s.
    QTest::newRow("1 and 3") << 1.0 << 3.0 << 20.0 << QList<double>{1.0, 3.0} << QList<double>{1.0, -1.0};
    QTest::newRow("3 and 1") << 3.0 << 1.0 << 20.0 << QList<double>{3.0, 1.0} << QList<double>{-1.0, 1.0};
    QTest::newRow("equal") << 2.0 << 2.0 << 20.0 << QList<double>{2.0, 2.0} << QList<double>{0.0, 0.0};
    QTest::newRow("1e-15 apart") << 1.0 << 1.0 + 1e-15 << 20.0 << QList<double>{1.0, 1.0 + 1e-15}
                                 << QList<double>{0.0, 0.0};
    QTest::newRow("zoom cursor in view") << 1.0 << 3.0 << 5.0 << QList<double>{5.0, 1.0, 3.0}
                                         << QList<double>{0.0, 1.0, -1.0};
    QTest::newRow("bracket outside") << 1.0 << 12.0 << 20.0 << QList<double>{1.0} << QList<double>{1.0};
}

void TestIQTraceBands::cursorConfig()
{
    QFETCH(double, bracket1);
    QFETCH(double, bracket2);
    QFETCH(double, zoom);
    QFETCH(QList<double>, times);
    QFETCH(QList<double>, directions);
    CIQTraceProbe cPlot;
    cPlot.m_dAbsStartTime = 0.0;
    cPlot.m_dAbsStopTime = 10.0;
    cPlot.m_dBracket1 = bracket1;
    cPlot.m_dBracket2 = bracket2;
    cPlot.m_dZoomCsrTime = zoom;
    QList<double> cTimes, cDirections;
    QList<QColor> cColors;
    cPlot.buildCsrConfig(cTimes, cColors, cDirections, true, true);
    QCOMPARE(cTimes, times);
    QCOMPARE(cDirections, directions);
    QCOMPARE(cColors.size(), times.size());
    QCOMPARE(cColors.last(), cPlot.colour(CColorRepository::PrimaryMarker));
    if (times.size() == 3)
        QCOMPARE(cColors.first(), cPlot.colour(CColorRepository::TriggerSymbol));
    cPlot.buildCsrConfig(cTimes, cColors, cDirections, false, false);
    QVERIFY(cTimes.isEmpty() && cColors.isEmpty() && cDirections.isEmpty());
}

void TestIQTraceBands::bracketSerifs()
{
    CIQTraceProbe cPlot;
    cPlot.m_dAbsStartTime = 0.0;
    cPlot.m_dAbsStopTime = 10e-3;
    cPlot.m_dBracket1 = 1e-3;
    cPlot.m_dBracket2 = 3e-3;
    cPlot.m_bTrcBrackets = true;
    CGridRun cRun(600, 300);
    {
        QPainter cPainter(&cRun.cDevice);
        cRun.cBand = band(cPainter, 600, 300);
        cRun.cBand.dTStop = 10e-3;
        cPlot.plotCursors(cRun.cBand);
    }
    const YSection &s = cRun.cBand;
    const QList<CRecordingDevice::CLine> cLines = cRun.cDevice.linesOf(cPlot.colour(CColorRepository::PrimaryMarker));
    QCOMPARE(cLines.size(), 6);
    const int x1 = s.getXFromTime(1e-3);
    const int x2 = s.getXFromTime(3e-3);
    QCOMPARE(cLines[0].cLine, QLineF(x1, s.scaleY(0.95), x1, s.scaleY(0.05)));
    QCOMPARE(cLines[1].cLine, QLineF(x1, s.scaleY(0.95), x1 + 3, s.scaleY(0.95)));
    QCOMPARE(cLines[2].cLine, QLineF(x1, s.scaleY(0.05), x1 + 3, s.scaleY(0.05)));
    QCOMPARE(cLines[4].cLine, QLineF(x2, s.scaleY(0.95), x2 - 3, s.scaleY(0.95)));
    QCOMPARE(cLines[5].cLine, QLineF(x2, s.scaleY(0.05), x2 - 3, s.scaleY(0.05)));
}

void TestIQTraceBands::laneLevels_data()
{
    QTest::addColumn<bool>("eightBits");
    QTest::addColumn<QList<double>>("levels");
    QTest::newRow("4 lanes") << false << QList<double>{0.81, 0.56, 0.31, 0.06};
    QTest::newRow("8 lanes") << true << QList<double>{0.935, 0.81, 0.685, 0.56, 0.435, 0.31, 0.185, 0.06};
}

void TestIQTraceBands::laneLevels()
{
    QFETCH(bool, eightBits);
    QFETCH(QList<double>, levels);
    CIQTraceProbe cPlot;
    cPlot.m_bMarker8Bits = eightBits;
    cPlot.m_dSampleRate = 1e3;
    CGridRun cRun(600, 300);
    {
        QPainter cPainter(&cRun.cDevice);
        cRun.cBand = band(cPainter, 600, 300);
        cPlot.plotMkrTraces(cRun.cBand);
    }
    QList<int> cRows;
    for (const CRecordingDevice::CLine &l : cRun.cDevice.linesOf(cPlot.colour(CColorRepository::GridLines))) {
        QCOMPARE(l.ePen, Qt::DotLine);
        cRows << int(l.cLine.y1());
    }
    QList<int> cExpected;
    for (double f : levels)
        cExpected << cRun.cBand.scaleY(f);
    QCOMPARE(cRows, cExpected);
}

void TestIQTraceBands::toggledBitIsABlock()
{
    CIQTraceProbe cPlot;
    cPlot.m_dSampleRate = 1e3;
    cPlot.m_lSamples = 3;
    cPlot.m_lAbsStartSample = 1;
    cPlot.m_bLegend = false;
    cPlot.zeroColumns();
    // Bit 0: set throughout column 0, toggling in column 1, clear in column 2.
    const unsigned char pucSet[3] = {1, 1, 0};
    const unsigned char pucClear[3] = {0, 1, 1};
    for (int i = 0; i < 3; ++i) {
        cPlot.m_cColumns[i].iCount = 1;
        cPlot.m_cColumns[i].ucMkrSet = pucSet[i];
        cPlot.m_cColumns[i].ucMkrClear = pucClear[i];
    }
    QImage cImage(600, 300, QImage::Format_ARGB32);
    const QColor cBackground(0, 0, 0);
    cImage.fill(cBackground);
    YSection s;
    {
        QPainter cPainter(&cImage);
        s = band(cPainter, 600, 300);
        s.dTStop = 3e-3;
        cPlot.plotMkrTraces(s);
        s.pPainter = nullptr;
    }
    const int yMid = s.scaleY(0.81 + 0.0625);
    const int xColumn[3] = {s.getXFromTime(0.5e-3), s.getXFromTime(1.5e-3), s.getXFromTime(2.5e-3)};
    QCOMPARE(QColor(cImage.pixel(xColumn[0], yMid)), cBackground);
    QVERIFY(QColor(cImage.pixel(xColumn[1], yMid)) != cBackground);
    QCOMPARE(QColor(cImage.pixel(xColumn[2], yMid)), cBackground);
    // A line at the high level over column 0, at the low level over column 2.
    QVERIFY(QColor(cImage.pixel(xColumn[0], s.scaleY(0.81 + 0.125))) != cBackground);
    QVERIFY(QColor(cImage.pixel(xColumn[2], s.scaleY(0.81 + 0.125) + 2)) == cBackground);
}

void TestIQTraceBands::bracketsInChosenLanes()
{
    CIQTraceProbe cPlot;
    cPlot.m_dSampleRate = 1e3;
    cPlot.m_dAbsStartTime = 0.0;
    cPlot.m_dAbsStopTime = 10e-3;
    cPlot.m_dBracket1 = 1e-3;
    cPlot.m_dBracket2 = 3e-3;
    cPlot.m_bMkrBrackets = true;
    cPlot.m_ucMkrBracketFlags = 0x05;
    CGridRun cRun(600, 300);
    {
        QPainter cPainter(&cRun.cDevice);
        cRun.cBand = band(cPainter, 600, 300);
        cRun.cBand.dTStop = 10e-3;
        cPlot.plotMkrTraces(cRun.cBand);
    }
    QList<int> cTops;
    for (const CRecordingDevice::CLine &l : cRun.cDevice.linesOf(cPlot.colour(CColorRepository::PrimaryMarker))) {
        if (l.cLine.x1() == l.cLine.x2())
            cTops << int(l.cLine.y1());
    }
    // Lanes of bits 0 and 2 for each bracket: fa = l x 0.25 + 0.205.
    const YSection &s = cRun.cBand;
    QCOMPARE(cTops, (QList<int>{s.scaleY(3 * 0.25 + 0.205) - 2, s.scaleY(1 * 0.25 + 0.205) - 2,
                                s.scaleY(3 * 0.25 + 0.205) - 2, s.scaleY(1 * 0.25 + 0.205) - 2}));
}

void TestIQTraceBands::markAtViewStart()
{
    CIQTraceProbe cPlot;
    cPlot.m_bMarksEnable = true;
    cPlot.m_dSampleRate = 1e3;
    cPlot.m_dAbsStartTime = 1e-3;
    cPlot.m_dAbsStopTime = 2e-3;
    cPlot.m_cMarks = {CMark{0, 1e-3, QLatin1Char('T')}, CMark{0, 2.5e-3, QLatin1Char('X')}};
    CGridRun cRun(600, 300);
    int w = 0, h = 0;
    {
        QPainter cPainter(&cRun.cDevice);
        cRun.cBand = band(cPainter, 600, 300);
        w = QFontMetrics(cPainter.font()).horizontalAdvance(QLatin1Char('M'));
        h = QFontMetrics(cPainter.font()).height();
        cPlot.plotCursors(cRun.cBand);
    }
    const QList<CRecordingDevice::CRect> cBoxes = cRun.cDevice.rectsFilled(cPlot.colour(CColorRepository::SecondaryMarker));
    QCOMPARE(cBoxes.size(), 1);
    const YSection &s = cRun.cBand;
    QCOMPARE(cBoxes[0].cRect.toRect(), QRect(s.leftBorder() - w, s.topBorder() - h + s.height() / 2, 2 * w, 2 * h));
    QCOMPARE(cRun.cDevice.textsWith(QStringLiteral("T")).size(), 1);
    QCOMPARE(cRun.cDevice.textsWith(QStringLiteral("X")).size(), 0);
}

void TestIQTraceBands::screenshot()
{
    CIQTraceProbe cPlot;
    cPlot.m_eDspMode = CWidgetIQTrace::DSP_LEVEL;
    cPlot.m_sYLabel = QStringLiteral("Level");
    cPlot.m_lSamples = 10000;
    cPlot.m_bGatesEnable = true;
    cPlot.m_dSampleRate = 1e7;
    cPlot.m_dAbsStartTime = 0.0;
    cPlot.m_dAbsStopTime = 1e-3;
    cPlot.m_cGates = {CGate{1, 0.2e-3, 0.4e-3, 0}};
    cPlot.m_bMagYRel = true;
    cPlot.m_dMagYRelRef = cPlot.m_dYRefLog - 30.0;
    QImage cImage(640, 320, QImage::Format_ARGB32);
    cImage.fill(cPlot.colour(CColorRepository::PanelBackground));
    {
        QPainter cPainter(&cImage);
        YSection cBand = band(cPainter, cImage.width(), cImage.height());
        cPlot.plotSectionGrid(cBand, CWidgetIQTrace::GRID_LOG);
    }
    QCOMPARE(saveScreenshot(cImage, QStringLiteral("iq_trace_grid")), QString());
}

QTEST_MAIN(TestIQTraceBands)
#include "tst_iqtracebands.moc"
