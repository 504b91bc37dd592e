/*
 * Checks the constellation plot through a probe widget: where points land, which colours they get,
 * what the pointer reading says and when repaints happen. Most tests set points, paint into an
 * image and look for known colours or pixels; others call the density, scale and colour functions
 * directly. Pixel positions assume a 411 x 411 widget at screen scaling 1.0, which initTestCase
 * fixes for the whole run.
 */
#include "CScreenshot.h"
#include "CSpectrumProbe.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest>

#include <cmath>

using Points = QVector<complex>;

namespace {

// 411 x 411 with margins 5 and 6: a 400 x 400 plot from (5, 5).
const QRect c_cPlot(5, 5, 400, 400);

// Counts the paint events sent to the widget it is installed on as an event filter.
class CPaintCounter : public QObject
{
public:
    int m_iPaints = 0;
    bool eventFilter(QObject *, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            ++m_iPaints;
        // False passes the event on, so the widget still paints while it is being counted.
        return false;
    }
};

} // namespace

class TestConstellation : public QObject
{
    Q_OBJECT

private slots:
    // Text, margins and dots would otherwise follow the screen's scaling and miss the pixel
    // positions below. The override is static, so cleanupTestCase takes it back.
    void initTestCase() { CStyleSheetRepository::setScreenScalingOverride(1.0); }
    void cleanupTestCase() { CStyleSheetRepository::clearScreenScalingOverride(); }

    // The two rows sit on either side of the switch: 500 points are still drawn as dots, 501 as a
    // density map.
    void dotsOrDensity_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("density");
        QTest::newRow("500 points") << 500 << false;
        QTest::newRow("501 points") << 501 << true;
    }
    void dotsOrDensity()
    {
        QFETCH(int, count);
        QFETCH(bool, density);
        CConstellationProbe cPlot;
        // All points share one cell, which is therefore the fullest and gets density 1, the top
        // colour of the map.
        cPlot.setData(Points(count, complex(0.5, 0.5)));
        const QImage cImage = paintedImage(cPlot);
        QCOMPARE(containsColor(cImage, screenColor(CColorRepository::TriggerSymbol)), !density);
        QCOMPARE(containsColor(cImage, qRgb(192, 192, 0)), density); // s4: the fullest cell
        // the dot is centred on (5 + 0.75 * 400, 5 + 0.25 * 400), where a diagonal crosses it
        if (!density)
            QVERIFY(containsColor(cImage, screenColor(CColorRepository::TriggerSymbol), QRect(303, 103, 1, 1)));
    }

    // 2 points from setData and 598 from addData make 600, so both ways of adding must feed the
    // same store. All fall into cell (25, 25), which is scaled to 1.
    void pointsAtOrigin()
    {
        CConstellationProbe cPlot;
        cPlot.setData(QList<complex>() << complex() << complex());
        for (int k = 0; k < 598; ++k)
            cPlot.addData(complex(0, 0));
        QCOMPARE(cPlot.pointCount(), 600);
        cPlot.computeDensityPlot();
        double dOthers = 0.0;
        for (int i = 0; i < 51; ++i) {
            for (int j = 0; j < 51; ++j)
                dOthers += (i == 25 && j == 25) ? 0.0 : cPlot.density(i, j);
        }
        QCOMPARE(cPlot.density(25, 25), 1.0);
        QCOMPARE(dOthers, 0.0);
    }

    // Cell 25 is centred on 0, cells 0 and 50 on -1 and +1; halves round up.
    void cells_data()
    {
        // The cell is (value + 1) * 25 rounded: -0.03 gives 24.25 and cell 24, 0.02 gives 25.5 and
        // cell 26. 1.01 would give 50.25 and round to the last cell, yet it must be skipped, so
        // the limit applies to the value and not to the cell. A cell of -1 marks a skipped value.
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("cell");
        QTest::newRow("-1") << -1.0 << 0;
        QTest::newRow("-0.03") << -0.03 << 24;
        QTest::newRow("-0.01") << -0.01 << 25;
        QTest::newRow("+0.02 (half)") << 0.02 << 26;
        QTest::newRow("+1") << 1.0 << 50;
        QTest::newRow("1.01 skipped") << 1.01 << -1;
        QTest::newRow("NaN skipped") << std::nan("") << -1;
    }
    void cells()
    {
        QFETCH(double, value);
        QFETCH(int, cell);
        CConstellationProbe cPlot;
        // The value is tried once on each axis. The third point lies inside, so that a skipped
        // value still leaves something to count.
        cPlot.setData(Points{complex(value, 0.0), complex(0.0, value), complex(0.5, 0.5)});
        cPlot.computeDensityPlot();
        if (cell < 0) {
            QCOMPARE(cPlot.density(38, 38), 1.0); // the one point inside (12.5 rounds up)
            double dSum = 0.0;
            for (int i = 0; i < 51; ++i) {
                for (int j = 0; j < 51; ++j)
                    dSum += cPlot.density(i, j);
            }
            // With the one good point scaled to 1, a sum of 1 shows that the other cells are
            // empty.
            QCOMPARE(dSum, 1.0);
        } else {
            QVERIFY(cPlot.density(cell, 25) > 0.0);
            QVERIFY(cPlot.density(25, cell) > 0.0);
        }
    }

    // 800 points call for the density map, but none is counted, so the largest count is 0. The
    // densities must still come out as 0 and the plot area as plain background.
    void allPointsOutside()
    {
        CConstellationProbe cPlot;
        cPlot.setData(Points(800, complex(1.5, -3.0)));
        cPlot.computeDensityPlot();
        for (int i = 0; i < 51; ++i) {
            for (int j = 0; j < 51; ++j)
                QCOMPARE(cPlot.density(i, j), 0.0);
        }
        const QImage cImage = paintedImage(cPlot);
        QVERIFY(!containsColor(cImage, qRgb(0, 0, 144)));
        QCOMPARE(cImage.pixel(100, 50), screenColor(CColorRepository::PanelBackground));
    }

    void colors_data()
    {
        // Very small densities keep the background colour, and values above 1 get the colour of 1.
        QTest::addColumn<double>("density");
        QTest::addColumn<QRgb>("expected");
        const QRgb cBackground = screenColor(CColorRepository::PanelBackground);
        QTest::newRow("0") << 0.0 << cBackground;
        QTest::newRow("0.0001") << 0.0001 << cBackground;
        QTest::newRow("0.01") << 0.01 << qRgb(192, 0, 0);
        QTest::newRow("0.5") << 0.5 << qRgb(196, 158, 0);
        QTest::newRow("1") << 1.0 << qRgb(192, 192, 0);
        QTest::newRow("5") << 5.0 << qRgb(192, 192, 0);
    }
    void colors()
    {
        QFETCH(double, density);
        QFETCH(QRgb, expected);
        CConstellationProbe cPlot;
        QCOMPARE(cPlot.getColor(density).rgb(), expected);
    }

    void otherMaps()
    {
        CConstellationProbe cPlot;
        QMenu *pMenu = cPlot.findChild<QMenu *>();
        QVERIFY(pMenu);
        // The action is picked by its position, so this index has to follow a change in the menu's
        // order.
        pMenu->actions().at(2)->trigger(); // Blue
        QCOMPARE(cPlot.getColor(0.0).rgb(), qRgb(0, 0, 0));
        QCOMPARE(cPlot.getColor(1.0).rgb(), qRgb(112, 112, 192));
        cPlot.col_blackwhite();
        QCOMPARE(cPlot.getColor(0.001).rgb(), qRgb(160, 160, 160));
    }

    void reading_data()
    {
        // At 2 V full scale, pixel 405 gives I = ((405 - 5) / 400 * 2 - 1) * 2 = 2 V. The power is
        // 10 log10(I² + Q²): 4 gives 6.0 dB, and 8 in the corner gives 9.0 dB. At the origin the
        // logarithm of 0 is avoided and a finite floor is shown.
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QString>("text");
        QTest::newRow("right edge, Q 0") << QPoint(405, 205) << "I 2.000 V\nQ 0.000 V\nP 6.0 dB";
        QTest::newRow("origin") << QPoint(205, 205) << "I 0.000 V\nQ 0.000 V\nP -199.9 dB";
        QTest::newRow("top left") << QPoint(5, 5) << "I -2.000 V\nQ 2.000 V\nP 9.0 dB";
    }
    void reading()
    {
        QFETCH(QPoint, pointer);
        QFETCH(QString, text);
        CConstellationProbe cPlot;
        cPlot.setMaxVoltage(2.0);
        QCOMPARE(cPlot.readingText(pointer, c_cPlot), text);
    }

    void readingWhileLeftButtonHeld()
    {
        CConstellationProbe cPlot;
        const QRgb cBox = screenColor(CColorRepository::AppBackgroundText);
        // The box colour must be absent at first, otherwise finding it later would prove nothing.
        QVERIFY(!containsColor(paintedImage(cPlot), cBox));
        sendMouse(cPlot, QEvent::MouseButtonPress, QPoint(300, 300), Qt::LeftButton);
        QVERIFY(containsColor(paintedImage(cPlot), cBox));
        sendMouse(cPlot, QEvent::MouseButtonRelease, QPoint(300, 300), Qt::LeftButton);
        QVERIFY(!containsColor(paintedImage(cPlot), cBox));
        sendMouse(cPlot, QEvent::MouseButtonPress, QPoint(2, 300), Qt::LeftButton); // in the margin
        QVERIFY(!containsColor(paintedImage(cPlot), cBox));
    }

    // X runs from 5 to 405 for -1 to +1, and Y runs the other way. Pixel 105 is a quarter of the
    // way: 0.25 * 2 - 1 = -0.5 in X and +0.5 in Y.
    void scales()
    {
        CConstellationProbe cPlot;
        QCOMPARE(cPlot.scaleX(-1.0, 411), 5.0);
        QCOMPARE(cPlot.scaleX(1.0, 411), 405.0);
        QCOMPARE(cPlot.scaleY(1.0, 411), 5.0);
        QCOMPARE(cPlot.InvscaleX(105), -0.5);
        QCOMPARE(cPlot.InvscaleY(105.0), 0.5);
        // The margins take all 11 pixels, leaving a plot size of 0 to divide by; the inverse
        // scales answer 0.
        cPlot.resize(11, 11);
        QCOMPARE(cPlot.InvscaleX(105), 0.0);
        QCOMPARE(cPlot.InvscaleY(105.0), 0.0);
    }

    // No plot area: the background alone.
    void emptyPlotArea()
    {
        CConstellationProbe cPlot;
        // 8 pixels are fewer than the 11 the margins need, so the plot width would be negative.
        cPlot.resize(8, 300);
        cPlot.setData(Points(600, complex(0.1, 0.1)));
        const QImage cImage = paintedImage(cPlot);
        const QRgb cBackground = screenColor(CColorRepository::PanelBackground);
        for (int y = 0; y < cImage.height(); ++y) {
            for (int x = 0; x < cImage.width(); ++x)
                QCOMPARE(cImage.pixel(x, y), cBackground);
        }
    }

    void clearWithoutRepaint()
    {
        CConstellationProbe cPlot;
        QVERIFY(QTest::qWaitForWindowExposed(&cPlot));
        cPlot.setData(Points(10, complex(0.2, 0.2)));
        // Delivers the paint that setData asked for before the counter is installed, so that it is
        // not blamed on clear.
        QCoreApplication::processEvents();
        CPaintCounter cCounter;
        cPlot.installEventFilter(&cCounter);
        cPlot.clear(false);
        QCoreApplication::processEvents();
        QCOMPARE(cCounter.m_iPaints, 0);
        QCOMPARE(cPlot.pointCount(), 0);
        QCOMPARE(cPlot.pointsHeld(), 0);
        cPlot.clear();
        // The repaint may arrive later through the event loop, hence the waiting check.
        QTRY_VERIFY(cCounter.m_iPaints > 0);
    }

    void contextMenuInEveryMode()
    {
        CConstellationProbe cPlot;
        QMenu *pMenu = cPlot.findChild<QMenu *>();
        QContextMenuEvent cEvent(QContextMenuEvent::Mouse, QPoint(20, 20), QPoint(20, 20));
        // sendEvent returns only after the handler is done, so the menu must be open without
        // blocking in a loop of its own.
        QCoreApplication::sendEvent(&cPlot, &cEvent);
        QVERIFY(pMenu->isVisible());
        pMenu->hide();
    }

    void paintToObjShifted()
    {
        CConstellationProbe cPlot;
        cPlot.setData(Points(700, complex(0.3, -0.2)));
        const QImage cAtOrigin = paintedImage(cPlot);
        // The target rectangle keeps the size of 411 x 411 and fits the larger image, so the part
        // cut out must match the unshifted picture pixel by pixel.
        const QImage cShifted = paintedImage(cPlot, QSize(600, 500), QRect(100, 50, 411, 411));
        QCOMPARE(cShifted.copy(100, 50, 411, 411), cAtOrigin);
    }

    void screenshots()
    {
        CConstellationProbe cDots;
        Points cSymbols;
        for (int k = 0; k < 400; ++k) {
            // k % 4 gives -0.75, -0.25, 0.25 and 0.75, and k / 4 steps Q through the same levels:
            // a 4 x 4 grid. The sine and cosine scatter is the same in each run, and 400 points
            // stay below the switch to density.
            const double dI = ((k % 4) * 2 - 3) / 4.0;
            const double dQ = (((k / 4) % 4) * 2 - 3) / 4.0;
            cSymbols << complex(dI + 0.02 * std::sin(k * 1.7), dQ + 0.02 * std::cos(k * 2.3));
        }
        cDots.setData(cSymbols);
        QCOMPARE(saveScreenshot(paintedImage(cDots), "constellation_dots"), QString());

        CConstellationProbe cDensity;
        Points cNoise;
        for (int k = 0; k < 20000; ++k) {
            const double dAngle = k * 0.61803 * 2.0 * M_PI;
            // The radius stays between 0.55 and 0.85, which draws a ring; 20000 points select the
            // density map.
            const double dRadius = 0.7 + 0.15 * std::sin(k * 0.37) * std::cos(k * 0.011);
            cNoise << complex(dRadius * std::cos(dAngle), dRadius * std::sin(dAngle));
        }
        cDensity.setData(cNoise);
        QCOMPARE(saveScreenshot(paintedImage(cDensity), "constellation_density"), QString());
    }
};

QTEST_MAIN(TestConstellation)
#include "tst_constellation.moc"
