/*
 * Paints the spectrum and waterfall view into images and checks them pixel by pixel against
 * positions and colours worked out in the tests. Each test builds its own CSpectrumProbe, sets it
 * up through its setters or sends it mouse and menu events, and then calls paintedImage() to get
 * the result. The expected positions start from a 640 x 400 view, a 6 pixel margin and the height
 * of the view's own chart font. Functions ending in _data supply rows, and Qt Test runs the
 * function of the same name once per row. What the tests share is the screen scaling override,
 * which is set before the first test and cleared after the last.
 */
#include "CScreenshot.h"
#include "CSpectrumProbe.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest>

#include <cmath>

using Samples = QVector<complex>;

namespace {

// Makes a complex tone that turns dBin times in n samples, so it falls on bin dBin of an n point
// transform. iSize may exceed n: tone(256, 10, 512, 0.1) holds 20 full turns. A negative dBin
// turns backwards, giving a negative frequency, and a fractional one falls between two bins.
Samples tone(int n, double dBin, int iSize, double dAmplitude)
{
    Samples c(iSize);
    for (int k = 0; k < iSize; ++k)
        c[k] = complex(dAmplitude * std::cos(2.0 * M_PI * dBin * k / n), dAmplitude * std::sin(2.0 * M_PI * dBin * k / n));
    return c;
}

// Pixels in the area that are neither of the two colours: text, traces.
int otherPixels(const QImage &cImage, const QRect &cArea, QRgb cFirst, QRgb cSecond)
{
    int iCount = 0;
    // QRect::bottom() and right() are the last row and column inside the area, hence <= in both
    // loops.
    for (int y = cArea.top(); y <= cArea.bottom(); ++y) {
        for (int x = cArea.left(); x <= cArea.right(); ++x) {
            // Drops the alpha byte, as below for the two given colours, so that only red, green
            // and blue decide.
            const QRgb c = cImage.pixel(x, y) & 0xffffff;
            if (c != (cFirst & 0xffffff) && c != (cSecond & 0xffffff))
                ++iCount;
        }
    }
    return iCount;
}

} // namespace

class TestSpectrumView : public QObject
{
    Q_OBJECT

private:
    // Expected positions are built from the view's own font, so they hold whichever font the
    // platform supplies.
    int fontHeight(const CSpectrumProbe &cView) const { return QFontMetrics(cView.chartFont()).height(); }

private slots:
    // The tests count in plain pixels (margin 6, size 640 x 400), which needs a scale of 1
    // whatever the screen.
    void initTestCase() { CStyleSheetRepository::setScreenScalingOverride(1.0); }
    void cleanupTestCase() { CStyleSheetRepository::clearScreenScalingOverride(); }

    // The bottom grid row lies on bottom' - 1 and the last column on
    // right - 1, with and without the margins and the legend strip.
    void gridEdges_data()
    {
        QTest::addColumn<bool>("legend");
        QTest::newRow("legend") << true;
        QTest::newRow("no legend") << false;
    }
    void gridEdges()
    {
        QFETCH(bool, legend);
        CSpectrumProbe cView;
        cView.m_bNoTransparency = true;
        cView.setEnableLegend(legend);
        const int iFh = fontHeight(cView);
        // The margins take 6 pixels on each side, and a strip of one font height goes at the top
        // and at the bottom. With a font height of 15 the plot spans rows 21 to 378; without the
        // legend it fills the whole widget.
        const int iLeft = legend ? 6 : 0;
        const int iRight = legend ? 634 : 640;
        const int iTop = legend ? 6 + iFh : 0;
        const int iBottom = legend ? 394 - iFh : 400;
        const QImage cImage = paintedImage(cView);
        const QRgb cGrid = screenColor(CColorRepository::GridLines);
        const QRgb cBackground = screenColor(CColorRepository::PanelBackground);
        QCOMPARE(cImage.pixel(iLeft + 15, iBottom - 1), cGrid);
        // Three pixels below the middle, clear of the horizontal line that ten level divisions put
        // there, so the pixel can only get its colour from the last column.
        QCOMPARE(cImage.pixel(iRight - 1, (iTop + iBottom) / 2 + 3), cGrid);
        QCOMPARE(cImage.pixel(iLeft + 15, iTop), cGrid); // top line at the top level
        if (legend) {
            // The last grid row is iBottom - 1, so this pixel shows that the grid does not run on
            // into the margin.
            QCOMPARE(cImage.pixel(iLeft + 15, iBottom + 1), cBackground);
            QCOMPARE(cImage.pixel(iRight + 1, (iTop + iBottom) / 2 + 3), cBackground);
            // the "Current" chip in the strip above the plot, nothing below it
            QVERIFY(containsColor(cImage, screenColor(CColorRepository::AverageTrace), QRect(0, 6, 640, iFh)));
        } else {
            // No data was added, so the trace colour could only come from the chip.
            QVERIFY(!containsColor(cImage, screenColor(CColorRepository::AverageTrace)));
        }
    }

    // The label's number is range / divisions + 0.5, truncated.
    void divisionLabel_data()
    {
        QTest::addColumn<double>("range");
        QTest::addColumn<QString>("text");
        QTest::newRow("100 dB") << 100.0 << "10 dB/div";
        // 25 / 10 + 0.5 is 3.0, which gives 3, while 100 / 10 + 0.5 is 10.5 and gives 10.
        QTest::newRow("25 dB") << 25.0 << "3 dB/div";
    }
    void divisionLabel()
    {
        QFETCH(double, range);
        QFETCH(QString, text);
        CSpectrumProbe cView;
        cView.setLevRange(range);
        const QImage cImage = paintedImage(cView);

        QFont cFont = cView.chartFont();
        cFont.setWeight(QFont::Normal);
        const QFontMetrics cMetrics(cFont);
        QRect cLabel(QPoint(0, 0), cMetrics.size(Qt::TextSingleLine, text));
        // The label starts 5 pixels right of the plot's left edge and is centred 10 pixels below
        // its top.
        cLabel.moveTo(6 + 5, 6 + fontHeight(cView) + 10 - cLabel.height() / 2);
        // The expected picture begins as a copy of the painted one and only the label is drawn
        // again, so a difference can come only from the label's place, font, colours or text.
        QImage cExpected = cImage;
        QPainter cPainter(&cExpected);
        cPainter.setRenderHint(QPainter::TextAntialiasing, true);
        cPainter.setFont(cFont);
        cPainter.fillRect(cLabel, QColor(screenColor(CColorRepository::PanelBackground)));
        cPainter.setPen(QColor(screenColor(CColorRepository::GridLines)));
        cPainter.drawText(cLabel, Qt::AlignCenter, text);
        // Painting has to end before the image is read for the comparison.
        cPainter.end();
        QCOMPARE(cImage.copy(cLabel.adjusted(-1, -1, 1, 1)), cExpected.copy(cLabel.adjusted(-1, -1, 1, 1)));
    }

    // Labels need two twentieths of the width to exceed "-XXX.XX XXX".
    void frequencyLabels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("labels");
        // Two twentieths are about 120 pixels here, but only about 16 in the narrow row, too few
        // for the text.
        QTest::newRow("wide") << 1200 << true;
        QTest::newRow("narrow") << 160 << false;
    }
    void frequencyLabels()
    {
        QFETCH(int, width);
        QFETCH(bool, labels);
        CSpectrumProbe cView;
        cView.resize(width, 400);
        cView.m_bNoTransparency = true;
        cView.setClockFreq(1e6);
        const int iFh = fontHeight(cView);
        const int iBottom = 394 - iFh;
        const QImage cImage = paintedImage(cView);
        // One font height of rows, ending 5 pixels above the plot's bottom. With a font height of
        // 15 the plot ends before row 379 and the band covers rows 359 to 373.
        const QRect cBand(6, iBottom - iFh - 5, width - 12, iFh);
        const int iText = otherPixels(cImage, cBand, screenColor(CColorRepository::PanelBackground),
                                      screenColor(CColorRepository::GridLines));
        // The view has no data, so no trace crosses the band and any foreign pixel is label text.
        // The test asks only whether there is text, not what it says.
        QCOMPARE(iText > 0, labels);
    }

    // The cursor line colour stands for the border of the message shown while there is nothing to
    // draw. A reference curve alone is enough to remove it in spectrum mode; in the spectrogram it
    // is back after clear() and goes with the first block of data.
    void noData()
    {
        CSpectrumProbe cView;
        const QRgb cBorder = screenColor(CColorRepository::CursorLine);
        QVERIFY(containsColor(paintedImage(cView), cBorder));
        cView.setRefCurve(QVector<double>(256, 0.01), 1);
        QVERIFY(!containsColor(paintedImage(cView), cBorder));
        QVERIFY(containsColor(paintedImage(cView), screenColor(CColorRepository::Ref1)));

        cView.setViewMode(QtWidgetSpectrumEx::SMODE_SPECTROGRAM);
        cView.clear();
        QVERIFY(containsColor(paintedImage(cView), cBorder));
        cView.addData(tone(256, 10, 512, 0.1));
        QVERIFY(!containsColor(paintedImage(cView), cBorder));
    }

    void markedBand_data()
    {
        QTest::addColumn<double>("halfWidth");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("inside the span") << 0.1 << true;
        // The half span is 0.5 by default. A band reaching beyond it is left out altogether, not
        // cut at the edges.
        QTest::newRow("wider than the half span") << 0.6 << false;
        QTest::newRow("zero") << 0.0 << false;
    }
    void markedBand()
    {
        QFETCH(double, halfWidth);
        QFETCH(bool, drawn);
        CSpectrumProbe cView;
        cView.setMarkedFreqRange(halfWidth);
        const QImage cImage = paintedImage(cView);
        QCOMPARE(containsColor(cImage, screenColor(CColorRepository::MarkedBackground)), drawn);
        // The plot is 628 pixels wide, so 0.1 / 0.5 * 314 gives 62.8 and the band runs from 257.2
        // to 382.8. Columns 258 and 380 lie inside, 255 and 385 outside.
        if (drawn) { // 0.1 of the half span 0.5 around the middle: 320 +- 62.8 pixels, between grid lines
            const int y = 6 + fontHeight(cView) + 5;
            QVERIFY(containsColor(cImage, screenColor(CColorRepository::MarkedBackground), QRect(258, y, 1, 1)));
            QVERIFY(containsColor(cImage, screenColor(CColorRepository::MarkedBackground), QRect(380, y, 1, 1)));
            QVERIFY(!containsColor(cImage, screenColor(CColorRepository::MarkedBackground), QRect(255, y, 1, 1)));
            QVERIFY(!containsColor(cImage, screenColor(CColorRepository::MarkedBackground), QRect(385, y, 1, 1)));
        }
    }

    // A user centre moves the whole axis: 0 Hz of the axis 0 .. 0.5 Hz lies
    // on the left edge, and the band marked around it with it.
    void userCentreMovesTheAxis()
    {
        CSpectrumProbe cView;
        cView.setMarkedFreqRange(0.05);
        const int y = 6 + fontHeight(cView) + 50; // between grid lines, below the division label
        const QRgb cBand = screenColor(CColorRepository::MarkedBackground);
        // On the default axis the band is 320 +- 31.4 pixels, about 289 to 351, which includes
        // column 300.
        QVERIFY(containsColor(paintedImage(cView), cBand, QRect(300, y, 1, 1)));
        cView.setUserScaling(true, 0.25, 0.25);
        const QImage cImage = paintedImage(cView);
        // With centre 0.25 and half span 0.25 the visible part of the band is 0 to 0.05 Hz,
        // columns 6 to about 69. Column 300 now stands for about 0.23 Hz and must be free.
        QVERIFY(containsColor(cImage, cBand, QRect(30, y, 1, 1)));
        QVERIFY(!containsColor(cImage, cBand, QRect(300, y, 1, 1)));
    }

    // The box needs both the setting and a held left button. The steps build on each other: a move
    // without a button, a right press, a left press, its release, and last a left press with the
    // setting off.
    void readingWhileLeftButtonHeld()
    {
        CSpectrumProbe cView;
        cView.setShowReading(true);
        const QRgb cBox = screenColor(CColorRepository::AppBackgroundText);
        sendMouse(cView, QEvent::MouseMove, QPoint(200, 150), Qt::NoButton);
        QVERIFY(!containsColor(paintedImage(cView), cBox));
        sendMouse(cView, QEvent::MouseButtonPress, QPoint(200, 150), Qt::RightButton);
        QVERIFY(!containsColor(paintedImage(cView), cBox));
        sendMouse(cView, QEvent::MouseButtonPress, QPoint(200, 150), Qt::LeftButton);
        QVERIFY(containsColor(paintedImage(cView), cBox));
        sendMouse(cView, QEvent::MouseButtonRelease, QPoint(200, 150), Qt::LeftButton);
        QVERIFY(!containsColor(paintedImage(cView), cBox));
        cView.setShowReading(false);
        sendMouse(cView, QEvent::MouseButtonPress, QPoint(200, 150), Qt::LeftButton);
        QVERIFY(!containsColor(paintedImage(cView), cBox));
    }

    // The axis runs from c - h to c + h, with c = 0 without user scaling.
    void readingFrequency_data()
    {
        QTest::addColumn<bool>("user");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("text");
        QTest::newRow("left edge") << false << 0 << "-500 kHz";
        QTest::newRow("middle") << false << 50 << "0  Hz"; // zero has a blank prefix
        QTest::newRow("right edge") << false << 100 << "500 kHz";
        QTest::newRow("user centre, left") << true << 0 << "-100 kHz";
        QTest::newRow("user centre, right") << true << 100 << "300 kHz";
    }
    void readingFrequency()
    {
        QFETCH(bool, user);
        QFETCH(int, x);
        QFETCH(QString, text);
        CSpectrumProbe cView;
        cView.setClockFreq(1e6);
        // The centre and half span are passed in every row, so the rows without user scaling also
        // show that both are ignored then. The half span is half the clock there, 500 kHz.
        cView.setUserScaling(user, 1e5, 2e5);
        // The plot is taken to start at 10 and be 100 wide, so x is the percentage of the axis.
        // With user scaling x = 0 gives 100 - 200 = -100 kHz and x = 100 gives 100 + 200 = 300
        // kHz.
        QCOMPARE(cView.readingText(x + 10, 10, 100).trimmed(), text);
    }

    void contextMenuInSpectrogramOnly()
    {
        CSpectrumProbe cView;
        QMenu *pMenu = cView.findChild<QMenu *>();
        QVERIFY(pMenu);
        QCOMPARE(pMenu->actions().size(), 4);
        QContextMenuEvent cEvent(QContextMenuEvent::Mouse, QPoint(20, 20), QPoint(20, 20));
        QCoreApplication::sendEvent(&cView, &cEvent);
        QVERIFY(!pMenu->isVisible());
        cView.setViewMode(QtWidgetSpectrumEx::SMODE_SPECTROGRAM);
        QCoreApplication::sendEvent(&cView, &cEvent);
        // The menu can only be seen here if it opens without blocking; one run with exec() would
        // hold sendEvent() until it was closed.
        QVERIFY(pMenu->isVisible());
        pMenu->actions().at(1)->trigger(); // Black/White
        QCOMPARE(cView.colorTable().at(0), qRgb(16, 16, 16));
        pMenu->hide();
    }

    // A resize only marks the waterfall for recomputing, and the next paint builds it in the new
    // size. The image is the widget less 12 pixels of margins each way and 30 more in width: 598 x
    // 388 first, then 458 x 288.
    void resizeRebuildsWaterfall()
    {
        CSpectrumProbe cView;
        cView.setViewMode(QtWidgetSpectrumEx::SMODE_SPECTROGRAM);
        cView.addData(tone(256, 10, 512, 0.1));
        paintedImage(cView);
        QCOMPARE(cView.waterfall().size(), QSize(640 - 12 - 30, 400 - 12));
        cView.resize(500, 300);
        QVERIFY(cView.recomputeNeeded());
        paintedImage(cView);
        QCOMPARE(cView.waterfall().size(), QSize(500 - 12 - 30, 300 - 12));

        cView.setViewMode(QtWidgetSpectrumEx::SMODE_SPECTRUM);
        paintedImage(cView);
        cView.resize(600, 300);
        // In spectrum mode there is no waterfall to rebuild, so a resize must not ask for it.
        QVERIFY(!cView.recomputeNeeded());
    }

    // Without a usable axis: background, grid and messages, but no trace.
    void unusableAxis_data()
    {
        QTest::addColumn<double>("clock");
        QTest::addColumn<double>("userHalfSpan");
        QTest::addColumn<int>("width");
        QTest::newRow("zero clock") << 0.0 << 0.0 << 640;
        QTest::newRow("negative clock") << -1.0 << 0.0 << 640;
        QTest::newRow("tiny half span") << 1.0 << 1e-13 << 640;
        QTest::newRow("one pixel wide") << 1.0 << 0.0 << 1;
    }
    void unusableAxis()
    {
        QFETCH(double, clock);
        QFETCH(double, userHalfSpan);
        QFETCH(int, width);
        CSpectrumProbe cView;
        cView.resize(width, 400);
        cView.setClockFreq(clock);
        // User scaling is switched on only in the row that gives a half span; the other rows get
        // their axis from the clock.
        cView.setUserScaling(userHalfSpan > 0.0, 0.0, userHalfSpan);
        cView.setMarkedFreqRange(1e-12 * 2);
        // A band and a flat trace are set in every row, so their absence from the picture comes
        // from the axis and not from missing input.
        cView.setSpectrumData(QVector<double>(256, -50.0));
        // The legend's chip has the colour of the average trace and would be taken for a trace
        // below.
        cView.setEnableLegend(false);
        const QImage cImage = paintedImage(cView);
        QVERIFY(!containsColor(cImage, screenColor(CColorRepository::AverageTrace)));
        QVERIFY(!containsColor(cImage, screenColor(CColorRepository::MarkedBackground)));
        if (width > 1) // a single column is all grid
            QVERIFY(containsColor(cImage, screenColor(CColorRepository::PanelBackground)));
        cView.setViewMode(QtWidgetSpectrumEx::SMODE_SPECTROGRAM);
        cView.addData(tone(256, 10, 512, 1.0));
        paintedImage(cView);
        // Even after a strong tone, every pixel must hold entry 100 of the colour table. An empty
        // waterfall passes without a comparison.
        const QImage &cWaterfall = cView.waterfall();
        for (int y = 0; y < cWaterfall.height(); ++y) {
            for (int x = 0; x < cWaterfall.width(); ++x)
                QCOMPARE(cWaterfall.pixel(x, y), cView.colorTable().at(100));
        }
    }

    void paintToObjShifted()
    {
        CSpectrumProbe cView;
        cView.setClockFreq(1e6);
        cView.addData(tone(256, 20, 2048, 0.5));
        cView.setRefCurve(QVector<double>(256, 0.001), 2);
        const QImage cAtOrigin = paintedImage(cView);
        // The same chart, painted at an offset into a larger image, must match pixel for pixel,
        // which fails if a position is taken from the widget's origin instead of the given
        // rectangle.
        const QImage cShifted = paintedImage(cView, QSize(800, 500), QRect(100, 50, 640, 400));
        QCOMPARE(cShifted.copy(100, 50, 640, 400), cAtOrigin);
        // This point lies outside the rectangle and is still magenta, so the chart did not paint
        // there.
        QCOMPARE(cShifted.pixel(50, 20), qRgb(255, 0, 255));
    }

    void screenshots()
    {
        CSpectrumProbe cView;
        cView.resize(1000, 500); // wide enough for the frequency labels
        cView.setClockFreq(10e6);
        Samples cBlock = tone(256, 30, 8192, 0.5);
        // At 10 MHz a bin is 10 MHz / 256, about 39 kHz. The first tone lies near 1.17 MHz, and
        // this weaker one near -2.75 MHz, between two bins.
        const Samples cSecond = tone(256, -70.5, 8192, 0.05);
        for (int k = 0; k < cBlock.size(); ++k)
            cBlock[k] = cBlock[k] + cSecond[k];
        cView.addData(cBlock);
        QVector<double> cRef(256, 0.002);
        // Index 128 of the 256 values is 0 Hz, so the reference peak sits on the tone of bin 30.
        cRef[128 + 30] = 0.3;
        cView.setRefCurve(cRef, 1);
        cView.setMarkedFreqRange(1e6);
        cView.SetInfoText({"RBW|39 kHz", "Span|10 MHz"});
        // An empty string is the expected answer; any other text shows up in the failure message.
        QCOMPARE(saveScreenshot(paintedImage(cView), "spectrum"), QString());

        CSpectrumProbe cWaterfall;
        cWaterfall.setClockFreq(10e6);
        cWaterfall.setViewMode(QtWidgetSpectrumEx::SMODE_SPECTROGRAM);
        // The tone moves up one bin per block, from -100 to 99, and so draws a slanted line.
        for (int r = 0; r < 200; ++r)
            cWaterfall.addData(tone(256, -100 + r, 512, 0.5));
        QCOMPARE(saveScreenshot(paintedImage(cWaterfall), "waterfall"), QString());
    }
};

// Widgets need the QApplication that this macro creates. The moc file is included because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestSpectrumView)
#include "tst_spectrumview.moc"
