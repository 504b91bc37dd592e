/*
 * Paints a log chart of several traces at chosen sizes and compares the result with expected
 * texts, boxes, pixels and geometry. A test sets up a CLogRecorder, may feed it values, and then
 * paints it in one of two ways: into an image whose pixels it reads, or onto a CRecordingDevice
 * that keeps the texts with their positions. The layout figures, such as stripTop and m_iPlotLeft,
 * are read after that paint, because the helpers use them to assign a text to its strip. Tables in
 * the _data slots hold the limits at which the chart changes its behaviour, often as pairs of rows
 * one step apart.
 */
#include "CFontRepository.h"
#include "CLayoutCheck.h"
#include "CScreenshot.h"
#include "LogProbe.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Looks at one pixel column, with both y0 and y1 included. Just exact matches count, alpha too, so
// a pixel in which the colour was blended with its background adds nothing.
int countColour(const QImage &cImage, const QColor &cColor, int x, int y0, int y1)
{
    int iCount = 0;
    for (int y = y0; y <= y1; ++y)
        iCount += cImage.pixel(x, y) == cColor.rgba() ? 1 : 0;
    return iCount;
}

// One value every iStepMs from 0 on; the last value only completes the point before it.
void feed(CWidgetLog &cLog, int iTrace, int iValues, long lStepMs, double dValue)
{
    // Times start at 0: five values at a step of 20 ms lie at 0, 20, 40, 60 and 80 ms. A failed
    // QVERIFY leaves this helper but not the calling test, which goes on and is reported as
    // failed.
    for (int n = 0; n < iValues; ++n)
        QVERIFY(cLog.AddDataPoint(dValue, n * lStepMs, iTrace));
}

// What the texts written left of the strips cover, by strip; texts of no
// strip go into the last list.
QList<QList<QRect>> levelLabels(const CLogRecorder &cLog, const CRecordingDevice &cDevice, int iStrips)
{
    // The device records where a text starts but not how large it is, so the rectangles are
    // measured here. They are right just as long as this font, without kerning, is the one the
    // scale labels are painted in.
    QFont cFont = CFontRepository::GetExactFont(12);
    cFont.setKerning(false);
    // Pixel sizes depend on the resolution of the device, so the metrics are taken for the one
    // that was painted on. The cast merely lets a const device be passed.
    const QFontMetrics cMetrics(cFont, const_cast<CRecordingDevice *>(&cDevice));
    QList<QList<QRect>> cStrips;
    // Runs to iStrips inclusive, which gives one list more than there are strips; the extra one
    // collects the texts that fit nowhere.
    for (int k = 0; k <= iStrips; ++k)
        cStrips << QList<QRect>();
    for (const CRecordingDevice::CText &t : cDevice.texts()) {
        // Keeps what starts left of the plot and has its baseline above the lowest 124 px. On a
        // device 500 high, baselines down to 376 count.
        if (t.cPos.x() >= cLog.m_iPlotLeft || t.cPos.y() > cDevice.height() - 124)
            continue;
        // A text is positioned by its baseline, so its top edge lies one ascent higher.
        const QRect cText(int(t.cPos.x()), int(t.cPos.y()) - cMetrics.ascent(), cMetrics.horizontalAdvance(t.sText),
                          cMetrics.height());
        int k = 0;
        // A strip owns a text only if it holds its full height. Without a match k stops at
        // iStrips, which is the index of the extra list.
        while (k < iStrips && !(cText.top() >= cLog.stripTop(k) && cText.bottom() <= cLog.stripTop(k) + cLog.m_iStripHeight))
            ++k;
        cStrips[k] << cText;
    }
    return cStrips;
}

// Walks the whole point memory of a trace, not just the part in view, so the result is the number
// of points that the fed values completed.
int validPoints(const CWidgetLog &cLog, int iTrace)
{
    int iCount = 0;
    for (int k = 0; k < CWidgetLog::c_iPoints; ++k)
        iCount += cLog.pointValid(iTrace, k) ? 1 : 0;
    return iCount;
}

} // namespace

// The slots are independent of each other, since each one creates its own charts. Qt Test runs a
// slot that has a _data partner once for every row of its table.
class TestLogPaint : public QObject
{
    Q_OBJECT

private slots:
    void messages_data();
    void messages();
    void afterClear();
    void valuesThatAreNoLevel();
    void levelLabelsApart_data();
    void levelLabelsApart();
    void stripTextsAtTheSmallestHeight_data();
    void stripTextsAtTheSmallestHeight();
    void dotsUpToNinetyNinePoints_data();
    void dotsUpToNinetyNinePoints();
    void oneColumnEnvelope();
    void timeLabels_data();
    void timeLabels();
    void totals_data();
    void totals();
    void lineBoxes();
    void overviewBarShowsView();
    void columnsFollowEachPaintedSize();
    void screenshot();
    void screenshotBeforeAnyValue();
};

// Neighbouring rows pin the limits. A side of 100 px is refused as too small, while 101 x 101
// passes that check and fails on the height left for strips. By the names of the last two rows,
// 134 px of the height are not available to strips: 333 leaves 199 and is refused for eight
// traces, 334 leaves 200, or 25 px per strip, and is painted.
void TestLogPaint::messages_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("traces");
    QTest::addColumn<bool>("zeroDivision");
    QTest::addColumn<QString>("message");
    QTest::newRow("100 high") << 800 << 100 << 1 << false << " WINDOW IS TOO SMALL ";
    QTest::newRow("100 wide") << 100 << 400 << 1 << false << " WINDOW IS TOO SMALL ";
    QTest::newRow("101 x 101") << 101 << 101 << 1 << false << " INVALID WINDOW HEIGHT ";
    QTest::newRow("time per division 0") << 800 << 400 << 1 << true << " TIME/DIV IS INVALID ";
    QTest::newRow("no trace") << 800 << 400 << 0 << false << " NO FEEDS SELECTED ";
    QTest::newRow("eight in 199 px") << 800 << 333 << 8 << false << " INVALID WINDOW HEIGHT ";
    QTest::newRow("eight in 200 px") << 800 << 334 << 8 << false << "";
}

void TestLogPaint::messages()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, traces);
    QFETCH(bool, zeroDivision);
    QFETCH(QString, message);
    CLogRecorder cLog;
    // The index -1 addresses all traces. A new chart has its first trace switched on, so without
    // this call the row with no trace would still paint a strip.
    QVERIFY(cLog.SetTraceEnable(false, -1));
    for (int i = 0; i < traces; ++i)
        QVERIFY(cLog.SetTraceEnable(true, i));
    // Written straight to the member, so that the row does not depend on what SetTDiv makes of a
    // zero.
    if (zeroDivision)
        cLog.m_dTDiv = 0.0;
    cLog.paint(width, height);
    // Message and chart exclude each other: with a message there is exactly one centre text and no
    // legend, without one there is a legend for each enabled trace.
    QCOMPARE(cLog.cCenter, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(cLog.cLegends.size(), message.isEmpty() ? traces : 0);
}

void TestLogPaint::afterClear()
{
    CLogRecorder cLog;
    // Together with the first trace, which is on from the start, indices 1 and 4 give three
    // strips. They stand in index order and are named from one, hence Trace 1, 2 and 5.
    QVERIFY(cLog.SetTraceEnable(true, 1));
    QVERIFY(cLog.SetTraceEnable(true, 4));
    // Gives the middle strip extremes and a fitted scale before Clear, so that the dashes expected
    // below show that the old values were dropped.
    feed(cLog, 1, 5, 20, -12.0);
    cLog.Clear(false);
    CRecordingDevice cDevice(800, 500);
    cLog.paintRecorded(cDevice);
    // No value, no extremes: not a maximum and minimum of 0.
    QCOMPARE(cDevice.textsWith(QStringLiteral("MAX")), (QStringList{"MAX ---", "MAX ---", "MAX ---"}));
    QCOMPARE(cDevice.textsWith(QStringLiteral("MIN")), (QStringList{"MIN ---", "MIN ---", "MIN ---"}));
    QCOMPARE(cDevice.textsWith(QStringLiteral("Waiting for data...")).size(), 3);
    QCOMPARE(cDevice.textsWith(QStringLiteral("Auto Lev., Envel.")).size(), 3);
    // Every strip keeps its scale labels left of the plot, at least its two
    // ends (trace 2 kept the scale levelled to its values, of two lines).
    const QList<QList<QRect>> cLabels = levelLabels(cLog, cDevice, 3);
    for (int k = 0; k < 3; ++k)
        QVERIFY2(cLabels[k].size() >= (k == 1 ? 2 : 3), qPrintable(QStringLiteral("strip %1: %2 labels").arg(k).arg(cLabels[k].size())));
    QCOMPARE(cLog.cLegends,
             (QList<QStringList>{{"Trace 1  /dBm"}, {"Trace 2  /dBm"}, {"Trace 5  /dBm"}}));

    // The first value gives its own trace extremes; the others still have none.
    QVERIFY(cLog.AddDataPoint(-12.5, 0, 1));
    // A second device keeps the texts of this paint apart from those recorded before.
    CRecordingDevice cAfter(800, 500);
    cLog.paintRecorded(cAfter);
    // One value is maximum and minimum at once. It went to index 1, so it has to turn up in the
    // second strip and leave its neighbours unchanged.
    QCOMPARE(cAfter.textsWith(QStringLiteral("MAX")), (QStringList{"MAX ---", "MAX -12.50", "MAX ---"}));
    QCOMPARE(cAfter.textsWith(QStringLiteral("MIN")), (QStringList{"MIN ---", "MIN -12.50", "MIN ---"}));
}

void TestLogPaint::valuesThatAreNoLevel()
{
    // NaN and infinities are taken and drawn as nothing: the extremes and the
    // scale come from the levels around them.
    CLogRecorder cLog;
    QVERIFY(cLog.SetTraceEnable(true, 0));
    QVERIFY(cLog.AddDataPoint(qQNaN(), 0, 0));
    CRecordingDevice cNone(800, 400);
    cLog.paintRecorded(cNone);
    // A trace that has received just a NaN reads the same as one without any value.
    QCOMPARE(cNone.textsWith(QStringLiteral("MAX")), QStringList{"MAX ---"});
    // Only -10 and -20 may count here. Had an infinity been taken as a level, it would show up as
    // an extreme and leave the scale without usable ends. The last -20 completes the point of the
    // NaN before it.
    const double dLevels[] = {-10.0, qInf(), -20.0, -qInf(), qQNaN(), -20.0};
    long lTime = 1000;
    for (double d : dLevels) {
        QVERIFY(cLog.AddDataPoint(d, lTime, 0));
        lTime += 1000;
    }
    CRecordingDevice cDevice(800, 400);
    cLog.paintRecorded(cDevice);
    QCOMPARE(cDevice.textsWith(QStringLiteral("MAX")), QStringList{"MAX -10.00"});
    QCOMPARE(cDevice.textsWith(QStringLiteral("MIN")), QStringList{"MIN -20.00"});
    const QList<QList<QRect>> cLabels = levelLabels(cLog, cDevice, 1);
    // Two labels are the two ends of a scale, so this fails if the odd values kept the scale from
    // being drawn.
    QVERIFY2(cLabels[0].size() >= 2, qPrintable(QString::number(cLabels[0].size())));
}

// Where all labels fit, their number is the range divided by the division, plus one: from -80 to
// 20 in steps of 10 that is 100 / 10 + 1 = 11. The crowded rows have the same range in less height
// and use 0 to ask for the two ends at least.
void TestLogPaint::levelLabelsApart_data()
{
    QTest::addColumn<int>("traces");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("yMin");
    QTest::addColumn<double>("yMax");
    QTest::addColumn<double>("division");
    QTest::addColumn<int>("labels"); // per strip when every one has room; 0: some are left out
    QTest::newRow("two, -20 to 20 dB") << 2 << 500 << "dB" << -20.0 << 20.0 << 10.0 << 5;
    QTest::newRow("two, -80 to 20 dBm") << 2 << 620 << "dBm" << -80.0 << 20.0 << 10.0 << 11;
    QTest::newRow("three, linear") << 3 << 620 << "W" << 0.0 << 0.002 << 0.0005 << 5;
    QTest::newRow("two, crowded") << 2 << 400 << "dBm" << -80.0 << 20.0 << 10.0 << 0;
    QTest::newRow("eight, crowded") << 8 << 620 << "dBm" << -80.0 << 20.0 << 10.0 << 0;
}

void TestLogPaint::levelLabelsApart()
{
    QFETCH(int, traces);
    QFETCH(int, height);
    QFETCH(QString, unit);
    QFETCH(double, yMin);
    QFETCH(double, yMax);
    QFETCH(double, division);
    QFETCH(int, labels);
    CLogRecorder cLog;
    QVERIFY(cLog.SetTraceEnable(false, -1));
    for (int i = 0; i < traces; ++i) {
        QVERIFY(cLog.SetTraceEnable(true, i));
        cLog.SetYUnit(unit, i);
        cLog.SetYMax(yMax, i);
        cLog.SetYMin(yMin, i);
        cLog.SetYDiv(division, i);
    }
    CRecordingDevice cDevice(800, height);
    cLog.paintRecorded(cDevice);
    // A centre message would mean that no strips were painted, and the layout figures used next
    // would say nothing.
    QVERIFY(cLog.cCenter.isEmpty());
    const QList<QList<QRect>> cStrips = levelLabels(cLog, cDevice, traces);
    // Labels of all strips are compared in one list, so that the lowest label of one strip is also
    // checked against the top label of the next.
    QList<QRect> cAll;
    for (int k = 0; k < traces; ++k) {
        const QString sWhere = QStringLiteral("strip %1: %2 labels").arg(k).arg(cStrips[k].size());
        // Both ends of the scale are labelled, and so is every line where there is room.
        QVERIFY2(labels > 0 ? cStrips[k].size() == labels : cStrips[k].size() >= 2, qPrintable(sWhere));
        cAll << cStrips[k];
    }
    QCOMPARE(cStrips[traces].size(), 0); // none reaches beyond its strip
    QCOMPARE(LayoutCheck::touching(cAll), QString());
}

// The rows combine the number of strips with texts of different length, because a strip holds
// either extremes with long numbers or the waiting note. NaN stands for a trace that is not fed.
void TestLogPaint::stripTextsAtTheSmallestHeight_data()
{
    QTest::addColumn<int>("traces");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("value"); // NaN: none since Clear
    QTest::newRow("one, waiting") << 1 << "dBm" << qQNaN();
    QTest::newRow("two, -150 dBm") << 2 << "dBm" << -150.0;
    QTest::newRow("three, waiting") << 3 << "dBm" << qQNaN();
    QTest::newRow("four, 1e6 W") << 4 << "W" << 1e6;
    QTest::newRow("four, waiting") << 4 << "W" << qQNaN();
    QTest::newRow("eight, -150 dBm") << 8 << "dBm" << -150.0;
    QTest::newRow("eight, waiting") << 8 << "dBm" << qQNaN();
}

// At the smallest height its layout allows, and at every width from the
// smallest that it paints (an export's), the chart writes each text of a
// strip (title, extremes, legend, level labels, waiting note) within that
// strip and over no other text, and no time label over another. From the
// smallest width it asks for (the window's narrowest) on, MAX, MIN, the whole
// legend and the waiting note are all there.
void TestLogPaint::stripTextsAtTheSmallestHeight()
{
    QFETCH(int, traces);
    QFETCH(QString, unit);
    QFETCH(double, value);
    CLogRecorder cLog;
    QVERIFY(cLog.SetTraceEnable(false, -1));
    for (int i = 0; i < traces; ++i) {
        QVERIFY(cLog.SetTraceEnable(true, i));
        cLog.SetYUnit(unit, i);
        cLog.SetTraceName(QStringLiteral("Ch %1 Ant 1").arg(i + 1), i);
        // Compared with isnan because NaN is unequal to everything, itself included. A fed trace
        // gets values at 0, 1 and 2 s, which complete two points.
        if (!std::isnan(value))
            feed(cLog, i, 3, 1000, value);
    }
    // Asked for after traces, units and names are set, so that the hint can take them into
    // account. Its height is used for every paint below, its width marks where no text may be
    // missing any more.
    const QSize cSmallest = cLog.minimumSizeHint();
    QFont cScale = CFontRepository::GetExactFont(12);
    QFont cLabel = CFontRepository::GetExactFont(14);
    cScale.setKerning(false);
    cLabel.setKerning(false);
    // Starts at 101 because a width of 100 yields a message instead of a chart. Going pixel by
    // pixel finds collisions that show up at a few widths only.
    for (int iWidth = 101; iWidth <= 800; ++iWidth) {
        CRecordingDevice cDevice(iWidth, cSmallest.height());
        cLog.paintRecorded(cDevice);
        const QFontMetrics cScaleMetrics(cScale, &cDevice);
        const QFontMetrics cLabelMetrics(cLabel, &cDevice);
        const QString sAt = QStringLiteral("at %1 x %2: ").arg(iWidth).arg(cDevice.height());
        QList<QRect> cTexts;
        QMap<int, QList<QRect>> cTimeLabels; // by row; the two rows are staggered
        for (const CRecordingDevice::CText &t : cDevice.texts()) {
            // Decides which font a text is measured in: scale labels left of the plot and
            // everything below the strips use the 12 px one, texts inside the plot the 14 px one.
            const bool bScale = t.cPos.x() < cLog.m_iPlotLeft || t.cPos.y() > cDevice.height() - 124;
            const QFontMetrics &m = bScale ? cScaleMetrics : cLabelMetrics;
            const QRect cText(int(t.cPos.x()), int(t.cPos.y()) - m.ascent(), m.horizontalAdvance(t.sText), m.height());
            if (t.cPos.y() > cDevice.height() - 124) {
                // Time labels have their baselines between 124 and 88 px above the lower edge.
                // Texts further down belong to no strip and are left out of the comparison.
                if (t.cPos.y() < cDevice.height() - 88)
                    cTimeLabels[int(t.cPos.y())] << cText;
                continue;
            }
            int k = 0;
            // The same containment rule as in levelLabels, but applied to texts inside the plot as
            // well. Reaching k == traces means that the text crosses a strip border.
            while (k < traces && !(cText.top() >= cLog.stripTop(k) && cText.bottom() <= cLog.stripTop(k) + cLog.m_iStripHeight))
                ++k;
            QVERIFY2(k < traces, qPrintable(sAt + QStringLiteral("\"%1\" at %2,%3 leaves its strip (pitch %4)")
                                                      .arg(t.sText).arg(cText.x()).arg(cText.y()).arg(cLog.m_iStripPitch)));
            cTexts << cText;
        }
        QCOMPARE(LayoutCheck::touching(cTexts), QString());
        // Each row is checked by itself, since labels of the two staggered rows may share the same
        // x range. qAsConst keeps the loop from detaching the map.
        for (const QList<QRect> &cRow : qAsConst(cTimeLabels))
            QVERIFY2(LayoutCheck::touching(cRow).isEmpty(), qPrintable(sAt + LayoutCheck::touching(cRow)));
        // Without this, a chart that wrote no time labels would pass the check above.
        QVERIFY2(!cTimeLabels.isEmpty(), qPrintable(sAt));
        // Below the hinted width the chart may leave texts out, so there only the placement of
        // those it does write is checked.
        if (iWidth < cSmallest.width())
            continue;
        QVERIFY2(cDevice.textsWith(QStringLiteral("MAX")).size() == traces, qPrintable(sAt));
        QVERIFY2(cDevice.textsWith(QStringLiteral("MIN")).size() == traces, qPrintable(sAt));
        // Searches for the end of the legend, as in "Ch 1 Ant 1  /dBm", so a legend that was cut
        // short would not be counted.
        QVERIFY2(cDevice.textsWith(QStringLiteral("Ant 1  /") + unit).size() == traces, qPrintable(sAt));
        QVERIFY2(cDevice.textsWith(QStringLiteral("Waiting for data")).size() == (std::isnan(value) ? traces : 0),
                 qPrintable(sAt));
    }
    // The row name becomes part of a file name, so its spaces are replaced: "eight, waiting" turns
    // into "eight,_waiting". saveScreenshot returns an error text, which is empty on success.
    const QString sTag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
    cLog.resize(800, cSmallest.height());
    QCOMPARE(saveScreenshot(cLog, QStringLiteral("log-chart-smallest-%1").arg(sTag)), QString());
    cLog.resize(cSmallest);
    QCOMPARE(saveScreenshot(cLog, QStringLiteral("log-chart-narrowest-%1").arg(sTag)), QString());
}

void TestLogPaint::dotsUpToNinetyNinePoints_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("dots");
    QTest::newRow("99 points") << 99 << true;
    QTest::newRow("100 points") << 100 << false;
}

void TestLogPaint::dotsUpToNinetyNinePoints()
{
    QFETCH(int, points);
    QFETCH(bool, dots);
    CLogRecorder cLog;
    cLog.m_bStatistics[0] = false;
    // The extra value is needed to complete the last point: values at 0 to 99 s make 99 points.
    // All levels are equal, so the connecting line is flat and crosses a column in a single row.
    feed(cLog, 0, points + 1, 1000, -31.5); // one point per second, in distinct columns
    QCOMPARE(validPoints(cLog, 0), points);
    const QImage cImage = cLog.paint(800, 400);
    const QColor cTrace = cLog.colour(CColorRepository::AverageTrace);
    const int T = cLog.stripTop(0);
    int iColumns = 0;
    const QVector<CWidgetLog::Column> &cColumns = cLog.columns(0);
    for (int c = 0; c < cColumns.size(); ++c) {
        if (cColumns[c].iCount == 0)
            continue;
        // Counted before the division lines are skipped, so that the total at the end still covers
        // every point and shows that no two of them fell into one column.
        ++iColumns;
        const int x = cLog.m_iPlotLeft + c;
        // With a plot width of 730 this leaves out columns 0, 73, 146 and so on.
        if ((x - cLog.m_iPlotLeft) % (cLog.m_iPlotWidth / 10) == 0)
            continue; // a division line is painted over the dot there
        // A dot gives at least five pixels of the pure trace colour in its column, a bare line no
        // more than one. Two to four pixels fail in either case, so the two styles cannot be
        // confused.
        const int iPixels = countColour(cImage, cTrace, x, T + 40, T + cLog.m_iStripHeight - 1);
        QVERIFY2(dots ? iPixels >= 5 : iPixels <= 1, qPrintable(QStringLiteral("column %1: %2").arg(c).arg(iPixels)));
    }
    QCOMPARE(iColumns, points);
}

void TestLogPaint::oneColumnEnvelope()
{
    CLogRecorder cLog;
    // Six points from 1 s on, all in the third column (0.41 s per column); the
    // newest-time line is in the fourth.
    for (long t = 1000; t <= 1100; t += 20)
        QVERIFY(cLog.AddDataPoint(t % 40 == 0 ? -40.0 : -20.0, t, 0));
    const QImage cImage = cLog.paint(800, 400);
    const QVector<QPoint> &cLower = cLog.lowerEnvelope(0);
    const QVector<QPoint> &cUpper = cLog.upperEnvelope(0);
    QCOMPARE(cLower.size(), 1);
    QCOMPARE(cUpper.size(), 1);
    const int T = cLog.stripTop(0);
    const int H = cLog.m_iStripHeight;
    // The view of 300 s spread over 730 columns puts 1.0 s at 2.43 and 1.1 s at 2.68, both in
    // column index 2.
    const int x = cLog.m_iPlotLeft + 2;
    QCOMPARE(cLower[0], QPoint(x, T + cLog.scaleY(-40.0, H, 0)));
    QCOMPARE(cUpper[0], QPoint(x, T + cLog.scaleY(-20.0, H, 0)));
    // The two-point polygon shows as a short vertical line in the first column.
    const int yInside = T + cLog.scaleY(-33.5, H, 0);
    const int yOutside = T + cLog.scaleY(-40.5, H, 0);
    QVERIFY(cImage.pixel(x, yInside) != cImage.pixel(x, yOutside));
    // Eight columns further right, at the same height, the background must be untouched, so the
    // envelope has not spread beyond its column.
    QCOMPARE(cImage.pixel(x + 8, yInside), cLog.colour(CColorRepository::PanelBackground).rgba());
}

// The last label is ten divisions, for instance 10 x 60.1 s = 601 s, written as 10:01. The rows
// cover the change from decimals to whole seconds, then to minutes and finally to hours.
void TestLogPaint::timeLabels_data()
{
    QTest::addColumn<double>("division");
    QTest::addColumn<QString>("last");
    QTest::newRow("60 s") << 6.0 << "60.000 s";
    QTest::newRow("30 s") << 3.0 << "30.000 s";
    QTest::newRow("120 s") << 12.0 << "120 s";
    QTest::newRow("600 s") << 60.0 << "10:00";
    QTest::newRow("601 s") << 60.1 << "10:01";
    QTest::newRow("3600 s") << 360.0 << "01:00:00";
}

void TestLogPaint::timeLabels()
{
    QFETCH(double, division);
    QFETCH(QString, last);
    CLogRecorder cLog;
    cLog.SetTDiv(division, false);
    CRecordingDevice cDevice(800, 400);
    cLog.paintRecorded(cDevice);
    // The labels of u = 0 ... 10 lie in two staggered rows below the strips.
    QStringList cLabels;
    QList<double> cBaselines;
    for (const CRecordingDevice::CText &t : cDevice.texts()) {
        // At a height of 400 this keeps baselines between 280 and 312, the band that holds the two
        // rows of time labels.
        if (t.cPos.y() > 400 - 120 && t.cPos.y() < 400 - 88) {
            cLabels << t.sText.trimmed();
            cBaselines << t.cPos.y();
        }
    }
    QCOMPARE(cLabels.size(), 11);
    QCOMPARE(cLabels.last(), last);
    // The texts are recorded from left to right, so odd labels must lie in the lower row and even
    // ones share the baseline of the first.
    QVERIFY(cBaselines[1] > cBaselines[0]);
    QCOMPARE(cBaselines[2], cBaselines[0]);
}

// A total of up to 600 s is given in seconds and a longer one in hours, minutes and seconds, so
// 601 s reads 00:10:01.
void TestLogPaint::totals_data()
{
    QTest::addColumn<double>("recording");
    QTest::addColumn<QString>("total");
    QTest::newRow("600 s") << 600.0 << "Total|  600 s";
    QTest::newRow("601 s") << 601.0 << "Total|  00:10:01";
    QTest::newRow("10 h") << 36000.0 << "Total|  10:00:00";
}

void TestLogPaint::totals()
{
    QFETCH(double, recording);
    QFETCH(QString, total);
    CLogRecorder cLog;
    QVERIFY(cLog.SetRecordingTime(recording));
    cLog.SetHeadLine(QStringLiteral("Log|A"));
    cLog.SetStartTime(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 2)));
    cLog.paint(800, 400);
    QCOMPARE(cLog.cBoxes.size(), 1);
    // The resolution is the recording time divided by 20000: 600 s give 0.03 s and 36000 s give
    // 1.8 s. The start is shown without its year.
    QCOMPARE(cLog.cBoxes[0], (QStringList{"Log|A", "Start|07.03 09:05:02", total,
                                       "Res|" + CWidgetBase::TimeToString(recording / 20000.0)}));
}

void TestLogPaint::lineBoxes()
{
    CLogRecorder cLog;
    QVERIFY(cLog.SetTraceEnable(true, 2));
    cLog.SetYUnit(QStringLiteral("1"), 2);
    cLog.SetTraceName(QStringLiteral("Ratio"), 2);
    cLog.SetYMin(0.0, 2);
    cLog.SetYMax(1.0, 2);
    QVERIFY(cLog.SetRecordingTime(3600.0));
    cLog.SetTDiv(360.0, false);
    cLog.SetStartTime(QDateTime(QDate(2026, 3, 7), QTime(9, 0, 0)));
    // Declared before the settings object, so it is destroyed after it and the folder still exists
    // when the settings are written out.
    QTemporaryDir cDir;
    QSettings cSettings(cDir.filePath(QStringLiteral("log.ini")), QSettings::IniFormat);
    // The line positions reach the chart through readSettings. The two values are times in seconds
    // after the start, and with both flags set two time lines and two level lines are drawn.
    cSettings.setValue(QStringLiteral("LogView/logv.val.csrv1"), 30.5);
    cSettings.setValue(QStringLiteral("LogView/logv.val.csrv2"), 3000.0);
    cSettings.setValue(QStringLiteral("LogView/logv.val.csrhen"), 1);
    cSettings.setValue(QStringLiteral("LogView/logv.val.csrven"), 1);
    cLog.readSettings(&cSettings);
    cLog.paint(1400, 400);
    QCOMPARE(cLog.iVertLineCalls, 2);
    // Five boxes follow: the one with the headline, one for each time line, and one with the level
    // lines of each trace.
    QCOMPARE(cLog.iHorLineCalls, 2);
    QCOMPARE(cLog.cBoxes.size(), 5);
    // The absolute time is the start plus 30.5 s, shown without the fraction as 09:00:30. The last
    // row stays empty, because the difference is given in the box of the second line.
    QCOMPARE(cLog.cBoxes[1], (QStringList{"Time Line|1", "Abs|  07.03 09:00:30",
                                          "Rel|  " + CWidgetBase::TimeToString(30.5), ""}));
    // More than 600 s in hours, minutes and seconds.
    QCOMPARE(cLog.cBoxes[2], (QStringList{"Time Line|2", "Abs|  07.03 09:50:00", "Rel|  00:50:00",
                                          QStringLiteral("  \u0394|   0:49:29")}));
    // The difference is 10 - (-70) = 80. It is formatted with the second argument true, unlike the
    // two levels themselves.
    QCOMPARE(cLog.cBoxes[3],
             (QStringList{"Hor Lines|Trace 1", "  1|  " + cLog.LevelToString(10.0, false, 3, true),
                          "  2|  " + cLog.LevelToString(-70.0, false, 3, true),
                          QStringLiteral("  \u0394|  ") + cLog.LevelToString(80.0, true, 3, true)}));
    // A unit "1" shows plain numbers without a unit.
    QCOMPARE(cLog.cBoxes[4],
             (QStringList{"Hor Lines|Ratio", "  1|  " + CWidgetBase::ValueToString(1.0, QString(), 3, true),
                          "  2|  " + CWidgetBase::ValueToString(0.0, QString(), 3, true),
                          QStringLiteral("  \u0394|  ") + CWidgetBase::ValueToString(1.0, QString(), 3, true)}));
}

void TestLogPaint::overviewBarShowsView()
{
    CLogRecorder cLog;
    cLog.SetTStart(60.0, false);
    cLog.SetTDiv(6.0, false); // 60 ... 120 s of 300 s
    const QImage cImage = cLog.paint(800, 400);
    const int B = 400 - 88;
    const int W = cLog.m_iPlotRight - cLog.m_iPlotLeft;
    // Multiplying before dividing matters in whole numbers, since 60 / 300 alone would be 0. The
    // view covers the second fifth of the bar.
    const int a = cLog.m_iPlotLeft + 60 * W / 300;
    const int b = cLog.m_iPlotLeft + 120 * W / 300;
    const QRgb uMarked = cLog.colour(CColorRepository::MarkedBackground).rgba();
    const QRgb uPanel = cLog.colour(CColorRepository::PanelBackground).rgba();
    // The samples lie 2 to 3 px to either side of the two edges, so that a rounding of one pixel
    // does not decide the result.
    QCOMPARE(cImage.pixel(a + 2, B + 4), uMarked);
    QCOMPARE(cImage.pixel(b - 3, B + 4), uMarked);
    QCOMPARE(cImage.pixel(a - 3, B + 4), uPanel);
    QCOMPARE(cImage.pixel(b + 2, B + 4), uPanel);
}

void TestLogPaint::columnsFollowEachPaintedSize()
{
    CLogRecorder cSmall;
    CLogRecorder cLarge;
    for (CLogRecorder *pLog : {&cSmall, &cLarge})
        feed(*pLog, 0, 10, 500, -20.0);
    cSmall.resize(600, 300);
    cLarge.resize(800, 300);
    // Renders the widget into an image of its own size, so the painted size is whatever resize set
    // before.
    const auto render = [](QWidget &cWidget) {
        QImage cImage(cWidget.size(), QImage::Format_ARGB32);
        cWidget.render(&cImage);
    };
    render(cSmall);
    render(cLarge);
    // The plot is 70 px narrower than the painted width and has one column per pixel: 600 gives
    // 530, 800 gives 730.
    QCOMPARE(cSmall.columns(0).size(), 530);
    // Grown to the size the other chart painted last: its own memory sees the change.
    cSmall.resize(800, 300);
    render(cSmall);
    QCOMPARE(cSmall.columns(0).size(), 730);
    // Printouts of two sizes in a row.
    cSmall.paint(500, 300);
    QCOMPARE(cSmall.columns(0).size(), 430);
    cSmall.paint(900, 300);
    QCOMPARE(cSmall.columns(0).size(), 830);
}

void TestLogPaint::screenshot()
{
    CLogRecorder cLog;
    cLog.resize(900, 620);
    cLog.SetHeadLine(QStringLiteral("Data Log|3 feeds"));
    cLog.SetStartTime(QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0)));
    QVERIFY(cLog.SetTraceEnable(true, 1));
    QVERIFY(cLog.SetTraceEnable(true, 2));
    cLog.SetTraceName(QStringLiteral("Forward"), 0);
    cLog.SetTraceName(QStringLiteral("Reflected"), 1);
    cLog.SetTraceName(QStringLiteral("Return loss"), 2);
    cLog.SetYUnit(QStringLiteral("dB"), 2);
    // Feeds 200 s at ten values per second. A slow swing with a fast ripple gives the curves an
    // envelope, and the third trace imitates the difference of the other two, around -10 - (-32) =
    // 22.
    for (long t = 0; t < 200000; t += 100) {
        const double s = t / 1000.0;
        cLog.AddDataPoint(-10.0 + 3.0 * std::sin(s / 15.0) + 0.8 * std::sin(s * 7.3), t, 0);
        cLog.AddDataPoint(-32.0 + 2.0 * std::cos(s / 9.0) + 0.5 * std::sin(s * 3.1), t, 1);
        cLog.AddDataPoint(22.0 - 2.0 * std::cos(s / 9.0) + 0.3 * std::sin(s * 5.7), t, 2);
    }
    cLog.m_bHorLines = cLog.m_bTimeLines = true;
    cLog.SetTStart(0.0, false);
    cLog.cm_tline_to_view();
    // Comes before the click because xOf, stripTop and the strip height are taken from this
    // layout. It has the same size as the widget that is saved later.
    cLog.paint(900, 620);
    // An anchor in the second strip.
    const int x = cLog.xOf(150.0);
    const int y = cLog.stripTop(1) + cLog.m_iStripHeight / 3;
    // Press and release at the same point make a click without a drag, which sets the anchor of
    // the trace at index 1.
    QVERIFY(cLog.press(x, y));
    QVERIFY(cLog.release(x, y));
    QVERIFY(cLog.m_bAnchor[1]);
    QCOMPARE(saveScreenshot(cLog, QStringLiteral("log-chart")), QString());
    // Read after the screenshot, whose paint has to draw the new anchor as one arrow pointing both
    // ways.
    QCOMPARE(cLog.cArrows.size(), 1);
    QCOMPARE(cLog.cArrows[0].iType, int(CWidgetBase::ArrowUpDown));
}

void TestLogPaint::screenshotBeforeAnyValue()
{
    // Two channels on -20 to 20 dB as a log shows them before its first value.
    CLogRecorder cLog;
    cLog.resize(900, 500);
    cLog.SetHeadLine(QStringLiteral("Data Log|2 feeds"));
    cLog.SetStartTime(QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0)));
    for (int i = 0; i < 2; ++i) {
        QVERIFY(cLog.SetTraceEnable(true, i));
        cLog.SetYUnit(QStringLiteral("dB"), i);
        cLog.SetYMax(20.0, i);
        cLog.SetYMin(-20.0, i);
        cLog.SetYDiv(10.0, i);
    }
    // Ten divisions of 30 s show 300 s, although there is no value to draw yet.
    cLog.SetTDiv(30.0, false);
    QCOMPARE(saveScreenshot(cLog, QStringLiteral("log-chart-waiting")), QString());
}

QTEST_MAIN(TestLogPaint)
#include "tst_logpaint.moc"
