// The I/Q plot's paint pass: the trace envelope of every display mode at the
// rows of its scale, dots, single points and the phase mask, the band image
// cache, painting into another rectangle, segment labels, the measuring
// overlay and the screenshots.
#include "CIQTraceProbe.h"
#include "CScreenshot.h"
#include "CStyleSheetRepository.h"
#include "PlotRecording.h"

#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(CWidgetIQTrace::eDspMode)
Q_DECLARE_METATYPE(CWidgetIQTrace::CColumnData)

namespace {

using Mode = CWidgetIQTrace::eDspMode;
using Column = CWidgetIQTrace::CColumnData;

constexpr double c_dPi = 3.14159265358979323846;

Column column()
{
    Column c{};
    c.iCount = 1;
    return c;
}

QImage bandImage(const YSection &cBand)
{
    return cBand.cPixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The first and last row of column x that the band image paints; (-1, -1) for none.
QPair<int, int> paintedRows(const QImage &cImage, int x)
{
    int iFirst = -1, iLast = -1;
    for (int y = 0; y < cImage.height(); ++y) {
        if (qAlpha(cImage.pixel(x, y)) == 0)
            continue;
        if (iFirst < 0)
            iFirst = y;
        iLast = y;
    }
    return {iFirst, iLast};
}

bool hasColour(const QImage &cImage, QRgb uColour, int iTolerance)
{
    for (int y = 0; y < cImage.height(); ++y) {
        for (int x = 0; x < cImage.width(); ++x) {
            const QRgb u = cImage.pixel(x, y);
            if (std::abs(qAlpha(u) - qAlpha(uColour)) <= iTolerance && std::abs(qRed(u) - qRed(uColour)) <= iTolerance
                && std::abs(qGreen(u) - qGreen(uColour)) <= iTolerance
                && std::abs(qBlue(u) - qBlue(uColour)) <= iTolerance)
                return true;
        }
    }
    return false;
}

// The lightened colour of single points, as the image keeps it.
QRgb pointColour(const CIQTraceProbe &cPlot, int iRole)
{
    QColor c = cPlot.colour(iRole);
    c.setAlpha(150);
    return c.lighter(150).rgba();
}

// Samples of one magnitude, turning by a quarter turn per sample.
QList<complex> turningSamples(int n, double dMag)
{
    const complex cTurn[4] = {{dMag, 0.0}, {0.0, dMag}, {-dMag, 0.0}, {0.0, -dMag}};
    QList<complex> c;
    c.reserve(n);
    for (int k = 0; k < n; ++k)
        c << cTurn[k % 4];
    return c;
}

// Every text painted on the device, in order, without spaces: the painter
// may hand a line over in several pieces.
QString allTexts(const CRecordingDevice &cDevice)
{
    QString s;
    for (const CRecordingDevice::CText &t : cDevice.texts())
        s += t.sText;
    return s.remove(QLatin1Char(' '));
}

} // namespace

class TestIQTracePaint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void edgeRows_data();
    void edgeRows();
    void averageLineWidth_data();
    void averageLineWidth();
    void columnsOfSamples_data();
    void columnsOfSamples();
    void dotMode();
    void phaseMask();
    void noScaleNoTrace();
    void firstPaintCountsNewSamples();
    void cacheReuse();
    void paintIntoOtherRectangle();
    void segmentLabels_data();
    void segmentLabels();
    void measuringOverlay_data();
    void measuringOverlay();
    void measuringValueBoxes();
    void screenshots();
};

void TestIQTracePaint::initTestCase()
{
    CStyleSheetRepository::setScreenScalingOverride(1.0);
}

// Columns of one kind; the rows of their upper and lower edge on the scale.
void TestIQTracePaint::edgeRows_data()
{
    QTest::addColumn<Mode>("eMode");
    QTest::addColumn<Column>("cColumn");
    QTest::addColumn<double>("dFreqRange");
    QTest::addColumn<double>("dUpper");
    QTest::addColumn<double>("dLower");

    Column c = column();
    c.dMaxI = 0.5;
    c.dMinI = -0.5;
    QTest::newRow("I") << CWidgetIQTrace::DSP_IQ << c << 0.0 << 0.75 << 0.25;
    c = column();
    c.dMaxPhase = c_dPi / 2;
    c.dMinPhase = -c_dPi / 2;
    QTest::newRow("phase") << CWidgetIQTrace::DSP_PHASE << c << 0.0 << 0.75 << 0.25;
    c = column();
    c.dMaxStep = c_dPi;
    c.dMinStep = c_dPi / 4;
    QTest::newRow("frequency, pi held at the top") << CWidgetIQTrace::DSP_FREQ << c << 250e3 << 1.0 << 0.75;
    c.dMaxStep = c_dPi / 2;
    c.dMinStep = -c_dPi / 2;
    QTest::newRow("frequency, fs/2 without a range") << CWidgetIQTrace::DSP_FREQ << c << 0.0 << 0.75 << 0.25;
    c = column();
    c.dMaxMag = 0.1;
    c.dMinMag = 0.0;
    QTest::newRow("level, 0.1 and 0") << CWidgetIQTrace::DSP_LEVEL << c << 0.0 << 0.8 << 0.0;
    c.dMaxMag = 10.0;
    c.dMinMag = -1.0;
    QTest::newRow("level, above the reference and negative") << CWidgetIQTrace::DSP_LEVEL << c << 0.0 << 1.0 << 0.0;
    c = column();
    c.dAvgMag = 0.1;
    c.dMaxMag = 1.0;
    QTest::newRow("level average") << CWidgetIQTrace::DSP_LEVEL_AVG << c << 0.0 << 0.8 << 0.8;
    c = column();
    c.dMaxMag = 0.5;
    QTest::newRow("power") << CWidgetIQTrace::DSP_POWER << c << 0.0 << 0.25 << 0.0;
    QTest::newRow("voltage") << CWidgetIQTrace::DSP_VOLTAGE << c << 0.0 << 0.5 << 0.0;
    c = column();
    c.dMaxI = 1.5;
    c.dMinI = 0.5;
    QTest::newRow("series on 0 to 2") << CWidgetIQTrace::DSP_SERIES << c << 0.0 << 0.75 << 0.25;
    c = column();
    c.dMaxI = 0.1;
    c.dMaxQ = 0.01;
    c.dMinI = c.dMinQ = 1.0; // not drawn: both outlines take the means
    QTest::newRow("pulse descriptors") << CWidgetIQTrace::DSP_PDW << c << 0.0 << 0.8 << 0.6;
}

void TestIQTracePaint::edgeRows()
{
    QFETCH(Mode, eMode);
    QFETCH(Column, cColumn);
    QFETCH(double, dFreqRange);
    QFETCH(double, dUpper);
    QFETCH(double, dLower);

    CIQTraceProbe cPlot;
    cPlot.setTraceMode(eMode);
    cPlot.setSampleRate(1e6);
    cPlot.setFreqRange(dFreqRange);
    cPlot.setAbsStartSample(1);
    cPlot.setAbsStartTime(0.0);
    cPlot.setAbsStopTime(2e-3);
    cPlot.setColumns(cColumn, 1024, 1024);
    if (eMode == CWidgetIQTrace::DSP_SERIES)
        cPlot.setLinScale(0.0, 2.0);
    paintPlot(cPlot);

    const YSection &cBand = cPlot.bands()[0];
    const QImage cImage = bandImage(cBand);
    const int x = cBand.getXFromTime(0.5e-3);
    const QPair<int, int> cRows = paintedRows(cImage, x);
    QVERIFY2(qAbs(cRows.first - cBand.scaleY(dUpper)) <= 1, qPrintable(QString::number(cRows.first)));
    QVERIFY2(qAbs(cRows.second - cBand.scaleY(dLower)) <= 1, qPrintable(QString::number(cRows.second)));
}

void TestIQTracePaint::averageLineWidth_data()
{
    QTest::addColumn<Mode>("eMode");
    QTest::addColumn<int>("iRows");
    QTest::newRow("level") << CWidgetIQTrace::DSP_LEVEL_AVG << 2;
    QTest::newRow("power") << CWidgetIQTrace::DSP_POWER_AVG << 1;
    QTest::newRow("voltage") << CWidgetIQTrace::DSP_VOLTAGE_AVG << 1;
}

// Upper and lower edge coincide: the polygon is a line of the pen's width.
void TestIQTracePaint::averageLineWidth()
{
    QFETCH(Mode, eMode);
    QFETCH(int, iRows);
    CIQTraceProbe cPlot;
    cPlot.setTraceMode(eMode);
    cPlot.setSampleRate(1e6);
    cPlot.setAbsStartSample(1);
    cPlot.setAbsStopTime(2e-3);
    Column c = column();
    c.dAvgMag = 0.5;
    c.dMinMag = 0.1;
    c.dMaxMag = 0.9;
    cPlot.setColumns(c, 1024, 1024);
    paintPlot(cPlot);
    const YSection &cBand = cPlot.bands()[0];
    const QPair<int, int> cRows = paintedRows(bandImage(cBand), cBand.getXFromTime(0.5e-3));
    QVERIFY(cRows.first >= 0);
    QCOMPARE(cRows.second - cRows.first + 1, iRows);
}

void TestIQTracePaint::columnsOfSamples_data()
{
    QTest::addColumn<int>("iSamples");
    QTest::addColumn<bool>("bPoints");
    QTest::newRow("500: one column each, points") << 500 << true;
    QTest::newRow("2,000,000: 1024 columns") << 2000000 << false;
}

// The trace ends at the last sample's column; single samples get points.
void TestIQTracePaint::columnsOfSamples()
{
    QFETCH(int, iSamples);
    QFETCH(bool, bPoints);
    const double fs = 1e6;
    const double dLast = (iSamples - 1) / fs;
    CIQTraceProbe cPlot;
    cPlot.setTraceMode(CWidgetIQTrace::DSP_LEVEL);
    cPlot.setSampleRate(fs);
    cPlot.setAbsStartSample(1);
    cPlot.setAbsStartTime(0.0);
    cPlot.setAbsStopTime(2.0 * dLast);
    cPlot.setData(turningSamples(iSamples, 0.1));
    paintPlot(cPlot);

    QCOMPARE(cPlot.singlePoints(), bPoints);
    const YSection &cBand = cPlot.bands()[0];
    const QImage cImage = bandImage(cBand);
    int iRight = -1;
    for (int x = 0; x < cImage.width(); ++x) {
        if (paintedRows(cImage, x).first >= 0)
            iRight = x;
    }
    QVERIFY2(qAbs(iRight - cBand.getXFromTime(dLast)) <= 1, qPrintable(QString::number(iRight)));
    QCOMPARE(paintedRows(cImage, cBand.leftBorder()).first >= 0, true);
    QCOMPARE(hasColour(cImage, pointColour(cPlot, CColorRepository::Trace4), 2), bPoints);
    if (bPoints) {
        const QPair<int, int> cRows = paintedRows(cImage, cBand.getXFromTime(100 / fs));
        QCOMPARE(cRows.first, cBand.scaleY(0.8) - 1); // 3-pixel point centred on the upper edge
    }
}

void TestIQTracePaint::dotMode()
{
    CIQTraceProbe cPlot;
    cPlot.setTraceMode(CWidgetIQTrace::DSP_PHASE);
    cPlot.setSampleRate(1e6);
    cPlot.setAbsStartSample(1);
    cPlot.setAbsStopTime(2e-3);
    cPlot.setDotMode(true);
    Column c = column();
    c.dMaxPhase = c_dPi / 2;
    c.dMinPhase = -c_dPi / 2;
    cPlot.setColumns(c, 1024, 1024);
    paintPlot(cPlot);

    const YSection &cBand = cPlot.bands()[0];
    const QImage cImage = bandImage(cBand);
    const int x = cBand.getXFromTime(0.5e-3);
    const int yUpper = cBand.scaleY(0.75);
    QCOMPARE(paintedRows(cImage, x), qMakePair(yUpper - 2, yUpper + 2));
    QCOMPARE(cImage.pixel(x, yUpper), cPlot.colour(CColorRepository::Trace6).rgba());
}

void TestIQTracePaint::phaseMask()
{
    CIQTraceProbe cPlot;
    cPlot.setTraceMode(CWidgetIQTrace::DSP_PHASE);
    cPlot.setSampleRate(1e6);
    cPlot.setAbsStartSample(1);
    cPlot.setAbsStopTime(1023e-6);
    Column c = column();
    c.dMaxPhase = c_dPi;
    c.dMinPhase = -c_dPi;
    cPlot.setColumns(c, 1024, 1024);
    paintPlot(cPlot);

    const YSection &cBand = cPlot.bands()[0];
    const QImage cImage = bandImage(cBand);
    const int yMiddle = cBand.scaleY(0.5);
    const int iWeak = 150 * 192 / 255;
    QVERIFY(qAbs(qAlpha(cImage.pixel(30, yMiddle)) - iWeak) <= 1);
    QCOMPARE(qAlpha(cImage.pixel(60, yMiddle)), 150);
    QCOMPARE(qAlpha(cImage.pixel(cBand.iWidth / 2, yMiddle)), 150);
    const int yBox = cBand.topBorder() + 12;
    QVERIFY(qAbs(qAlpha(cImage.pixel(cBand.rightBorder() - 20, std::max(yBox, cBand.scaleY(1.0)))) - iWeak) <= 1);
    QCOMPARE(qAlpha(cImage.pixel(cBand.rightBorder() - 120, cBand.topBorder() + 12)), 150);
}

// A log grid of no lines has no scale top: frame and divisions, no trace.
void TestIQTracePaint::noScaleNoTrace()
{
    CIQTraceProbe cPlot;
    cPlot.setTraceMode(CWidgetIQTrace::DSP_LEVEL);
    cPlot.setSampleRate(1e6);
    cPlot.setAbsStartSample(1);
    cPlot.setAbsStopTime(1e-3);
    cPlot.setYLines(0);
    cPlot.enZoomCsr(true);
    cPlot.setZoomCsrTime(0.5e-3, false);
    cPlot.setData(turningSamples(1000, 0.5));
    CRecordingDevice cDevice(cPlot.width(), cPlot.height());
    paintInto(cPlot, cDevice);
    QVERIFY(cPlot.bands()[0].cPixmap.isNull());
    QVERIFY(cDevice.linesOf(cPlot.colour(CColorRepository::TriggerSymbol)).isEmpty());
    QVERIFY(!cDevice.linesOf(cPlot.colour(CColorRepository::GridLines)).isEmpty()); // the frame
}

// The division text of the first paint after new data counts them.
void TestIQTracePaint::firstPaintCountsNewSamples()
{
    CIQTraceProbe cPlot;
    cPlot.setTraceMode(CWidgetIQTrace::DSP_LEVEL);
    cPlot.setSampleRate(1e6);
    cPlot.setAbsStopTime(5e-3);
    cPlot.setData(turningSamples(5009, 0.5));
    CRecordingDevice cDevice(cPlot.width(), cPlot.height());
    paintInto(cPlot, cDevice);
    QCOMPARE(cDevice.textsWith(QStringLiteral("/div")), QStringList{QStringLiteral("500/div")});
}

// Screen paints reuse a band's image until its size, the data or what it
// is drawn from change.
void TestIQTracePaint::cacheReuse()
{
    CIQTraceProbe cPlot;
    cPlot.setTraceMode(CWidgetIQTrace::DSP_LEVEL);
    cPlot.setSampleRate(1e6);
    cPlot.setAbsStartSample(1);
    cPlot.setAbsStopTime(1e-3);
    cPlot.enZoomCsr(true);
    cPlot.setData(turningSamples(1000, 0.5));
    QImage cImage(cPlot.size(), QImage::Format_ARGB32);
    const auto paint = [&cPlot, &cImage]() {
        cImage = QImage(cPlot.size(), QImage::Format_ARGB32);
        cPlot.render(&cImage);
        return cPlot.bands()[0].cPixmap.cacheKey();
    };
    const qint64 lFirst = paint();
    QVERIFY(!cPlot.m_bRedraw);
    cPlot.setZoomCsrTime(0.3e-3, false);
    QCOMPARE(paint(), lFirst);
    cPlot.resize(700, 400);
    const qint64 lResized = paint();
    QVERIFY(lResized != lFirst);
    QCOMPARE(paint(), lResized);
    cPlot.setYRefLog(-10.0);
    const qint64 lRescaled = paint();
    QVERIFY(lRescaled != lResized);
    cPlot.setData(turningSamples(1000, 0.25));
    QVERIFY(paint() != lRescaled);
    QEvent cStyle(QEvent::StyleChange);
    QApplication::sendEvent(&cPlot, &cStyle);
    QVERIFY(cPlot.m_bRedraw);
}

// The whole plot lands inside the rectangle, as it would at the origin; the
// useful width of 400 px puts the divisions on whole pixels in both places.
void TestIQTracePaint::paintIntoOtherRectangle()
{
    CIQTraceProbe cPlot;
    cPlot.setTraceMode(CWidgetIQTrace::DSP_IQ);
    cPlot.enMkrArea(true);
    cPlot.enLegend(true);
    cPlot.setSampleRate(1e6);
    cPlot.setAbsStartSample(1);
    cPlot.setAbsStopTime(1e-3);
    cPlot.enZoomCsr(true);
    cPlot.setZoomCsrTime(0.4e-3, false);
    cPlot.setData(turningSamples(1000, 0.8));

    QImage cOrigin(423, 300, QImage::Format_ARGB32);
    cOrigin.fill(Qt::magenta);
    paintInto(cPlot, cOrigin, QRect(0, 0, 423, 300));
    QImage cShifted(600, 400, QImage::Format_ARGB32);
    cShifted.fill(Qt::magenta);
    paintInto(cPlot, cShifted, QRect(100, 50, 423, 300));
    QCOMPARE(cShifted.copy(100, 50, 423, 300), cOrigin);
    QImage cOutside = cShifted;
    {
        QPainter cPainter(&cOutside);
        cPainter.fillRect(QRect(100, 50, 423, 300), Qt::magenta);
    }
    QImage cBlank(600, 400, QImage::Format_ARGB32);
    cBlank.fill(Qt::magenta);
    QCOMPARE(cOutside, cBlank);
    QVERIFY(hasColour(cOrigin, cPlot.colour(CColorRepository::TriggerSymbol).rgba(), 0)); // the zoom cursor
}

void TestIQTracePaint::segmentLabels_data()
{
    QTest::addColumn<Mode>("eMode");
    QTest::addColumn<bool>("bMarkers");
    QTest::addColumn<QList<int>>("cX");
    QTest::addColumn<QStringList>("cLabels"); // "band:label:shift" in drawing order

    QTest::newRow("one band, the second shifted")
        << CWidgetIQTrace::DSP_LEVEL << false << QList<int>{100, 110, 300}
        << QStringList{"0:S 1:0", "0:S 2:20", "0:S 3:0"};
    QTest::newRow("four crowded lines: no labels")
        << CWidgetIQTrace::DSP_LEVEL << false << QList<int>{100, 110, 120, 130} << QStringList{};
    QTest::newRow("two bands: the first left out of band 0")
        << CWidgetIQTrace::DSP_IQ << false << QList<int>{100, 300, 500}
        << QStringList{"0:S 2:0", "0:S 3:0", "1:S 1:0", "1:S 2:0", "1:S 3:0"};
    QTest::newRow("three bands: the ends in band 2 only")
        << CWidgetIQTrace::DSP_IQ << true << QList<int>{100, 300, 500}
        << QStringList{"0:S 2:0", "1:S 2:0", "2:S 1:0", "2:S 3:0"};
}

// Segments at the given pixel columns of a plot 1024 px wide inside its
// margins, so that the positions are exact.
void TestIQTracePaint::segmentLabels()
{
    QFETCH(Mode, eMode);
    QFETCH(bool, bMarkers);
    QFETCH(QList<int>, cX);
    QFETCH(QStringList, cLabels);

    CIQTraceProbe cPlot;
    cPlot.resize(1027, 600);
    cPlot.setTraceMode(eMode);
    cPlot.enMkrArea(bMarkers);
    cPlot.setSampleRate(1.0);
    cPlot.setAbsStartTime(0.0);
    cPlot.setAbsStopTime(1024.0); // one second per pixel of the useful width
    QVector<VkFileIO::CMSEGDef> cSegments;
    for (int x : cX) {
        VkFileIO::CMSEGDef c;
        c.lStart = x - 1; // left border at 1
        cSegments << c;
    }
    cPlot.setSegmentInfo(cSegments);
    cPlot.setSegmentEnabled(true);
    CRecordingDevice cDevice(1027, 600);
    paintInto(cPlot, cDevice, QRect(0, 0, 1027, 600));

    const QColor cMarker = cPlot.colour(CColorRepository::PrimaryMarker);
    QList<int> cLines;
    for (const CRecordingDevice::CLine &l : cDevice.linesOf(cMarker))
        cLines << int(l.cLine.x1());
    QList<int> cExpected;
    for (int i = 0; i < cPlot.bands().size(); ++i)
        cExpected << cX;
    QCOMPARE(cLines, cExpected);

    QStringList cDrawn;
    for (const CRecordingDevice::CText &t : cDevice.texts()) {
        if (!t.sText.startsWith(QLatin1String("S ")))
            continue;
        QCOMPARE(t.cPen, cPlot.colour(CColorRepository::PanelBackground));
        int iBand = 0;
        while (iBand + 1 < cPlot.bands().size() && t.cPos.y() > cPlot.bands()[iBand + 1].topBorder())
            ++iBand;
        const YSection &b = cPlot.bands()[iBand];
        // Without a shift the box starts 3 px below the band's top.
        const int iShift = t.cPos.y() - b.topBorder() > 20 + 3 ? 20 : 0;
        cDrawn << QStringLiteral("%1:%2:%3").arg(iBand).arg(t.sText).arg(iShift);
    }
    QCOMPARE(cDrawn, cLabels);
}

void TestIQTracePaint::measuringOverlay_data()
{
    QTest::addColumn<Mode>("eMode");
    QTest::addColumn<int>("iLength");
    QTest::addColumn<QString>("sLabel");
    QTest::addColumn<bool>("bDrawn");
    QTest::newRow("10 px: nothing") << CWidgetIQTrace::DSP_LEVEL << 10 << QString() << false;
    QTest::newRow("11 px: the delta box") << CWidgetIQTrace::DSP_LEVEL << 11 << QString() << true;
    QTest::newRow("phase in degrees") << CWidgetIQTrace::DSP_PHASE << 60 << QString() << true;
    QTest::newRow("with a label") << CWidgetIQTrace::DSP_IQ << 60 << QStringLiteral("Amp") << true;
}

// A measuring line straight down from a quarter of the band's height.
void TestIQTracePaint::measuringOverlay()
{
    QFETCH(Mode, eMode);
    QFETCH(int, iLength);
    QFETCH(QString, sLabel);
    QFETCH(bool, bDrawn);

    CIQTraceProbe cPlot;
    cPlot.setTraceMode(eMode);
    cPlot.setYLabel(sLabel);
    cPlot.showTimeDelta(false);
    paintPlot(cPlot);
    const YSection &cBand = cPlot.bands()[0];
    const QPoint cStart(200, cBand.topBorder() + cBand.height() / 4);
    cPlot.m_bMeasuring = true;
    cPlot.m_cPressPos = cStart;
    cPlot.m_cMovePos = cStart + QPoint(0, iLength);
    CRecordingDevice cDevice(cPlot.width(), cPlot.height());
    paintInto(cPlot, cDevice);
    const QString sTexts = allTexts(cDevice);
    QCOMPARE(sTexts.count(QChar(0x0394)), bDrawn ? 1 : 0);
    QCOMPARE(cDevice.linesOf(cPlot.colour(CColorRepository::SecondaryMarker)).size(), bDrawn ? 1 : 0);
    if (!bDrawn)
        return;

    const int iGrid = eMode == CWidgetIQTrace::DSP_PHASE ? CWidgetIQTrace::GRID_PHASE
                      : eMode == CWidgetIQTrace::DSP_IQ  ? CWidgetIQTrace::GRID_IQ
                                                         : CWidgetIQTrace::GRID_LOG;
    double dDelta = std::fabs(cPlot.getY(cStart.y() + iLength, iGrid, 0) - cPlot.getY(cStart.y(), iGrid, 0));
    if (eMode == CWidgetIQTrace::DSP_PHASE)
        dDelta *= 180.0 / c_dPi;
    const QString sValue = CWidgetBase::ValueToString(dDelta, cPlot.suffix(), 3, true);
    const QString sPrefix = sLabel.isEmpty() ? QString() : sLabel + QStringLiteral(" = ");
    QString sExpected = QString(QChar(0x0394)) + QStringLiteral(": ") + sPrefix + sValue;
    QVERIFY2(sTexts.contains(sExpected.remove(QLatin1Char(' '))), qPrintable(sTexts));
    if (eMode == CWidgetIQTrace::DSP_PHASE)
        QVERIFY(dDelta > 5.0 && cPlot.suffix() == QString(QChar(0x00B0)));
}

// The boxes at both ends only once the middle lies farther off than the
// delta box is wide or high.
void TestIQTracePaint::measuringValueBoxes()
{
    CIQTraceProbe cPlot;
    cPlot.setTraceMode(CWidgetIQTrace::DSP_LEVEL);
    cPlot.showMouseInfo(true);
    paintPlot(cPlot);
    cPlot.setYLabel(QStringLiteral("Lvl"));
    const QFontMetrics cMetrics(cPlot.chartFont());
    const int iBoxHeight = 2 * cMetrics.boundingRect(QStringLiteral("QQQQ.QQQ QQ")).height();
    const YSection &cBand = cPlot.bands()[0];
    const QPoint cStart(100, cBand.topBorder() + 40);
    for (const bool bFar : {false, true}) {
        cPlot.m_bMeasuring = true;
        cPlot.m_cPressPos = cStart;
        cPlot.m_cMovePos = cStart + QPoint(0, bFar ? 2 * iBoxHeight + 4 : 2 * iBoxHeight - 2);
        CRecordingDevice cDevice(cPlot.width(), cPlot.height());
        paintInto(cPlot, cDevice);
        QCOMPARE(cDevice.textsWith(QStringLiteral("Lvl =")).size(), bFar ? 3 : 1);
    }
}

void TestIQTracePaint::screenshots()
{
    CIQTraceProbe cPlot;
    cPlot.resize(800, 500);
    cPlot.setTraceMode(CWidgetIQTrace::DSP_IQ);
    cPlot.enMkrArea(true);
    cPlot.enLegend(true);
    cPlot.setSampleRate(1e6);
    cPlot.setAbsStartSample(1);
    cPlot.setAbsStopTime(2e-3);
    QList<complex> cSamples;
    QList<unsigned char> cMarkers;
    for (int k = 0; k < 2000; ++k) {
        const double a = 0.6 + 0.3 * std::sin(k * 0.004);
        cSamples << complex(a * std::cos(k * 0.05), a * std::sin(k * 0.05));
        cMarkers << static_cast<unsigned char>(((k / 250) & 1) | ((k / 500) & 1) << 1 | (k % 700 < 30) << 2);
    }
    cPlot.setData(cSamples, cMarkers);
    cPlot.enTrcBrackets(true);
    cPlot.enMkrBrackets(true);
    cPlot.setBracketTime(1, 0.5e-3);
    cPlot.setBracketTime(2, 1.4e-3);
    cPlot.enZoomCsr(true);
    cPlot.setZoomCsrTime(1.0e-3, false);
    QCOMPARE(saveScreenshot(paintPlot(cPlot), QStringLiteral("iq_trace_iq")), QString());

    cPlot.enMkrArea(false);
    cPlot.setTraceMode(CWidgetIQTrace::DSP_LEVEL);
    cPlot.setYRefLog(0.0);
    cPlot.setGatesList({CGate{1, 0.2e-3, 0.6e-3, 0}, CGate{2, 1.2e-3, 1.5e-3, 1}});
    cPlot.setGatesEnable(true);
    cPlot.setHorLine(1, QStringLiteral("Threshold"), -6.0, 0.0, 0.0, CWidgetIQTrace::LINE_LEVEL, 0);
    cPlot.showTiming(true);
    cPlot.setHorLine(2, QStringLiteral("Rise"), -3.0, 0.2e-3, 0.4e-3, CWidgetIQTrace::LINE_TIMING, 1);
    cPlot.enMkrBrackets(false);
    cPlot.enTrcBrackets(false);
    cPlot.showMouseInfo(true);
    cPlot.m_bMeasuring = true;
    cPlot.m_cPressPos = QPoint(250, 120);
    cPlot.m_cMovePos = QPoint(520, 330);
    cPlot.m_dDeltaTime = 0.7e-3;
    QCOMPARE(saveScreenshot(paintPlot(cPlot), QStringLiteral("iq_trace_level")), QString());
}

QTEST_MAIN(TestIQTracePaint)
#include "tst_iqtracepaint.moc"
