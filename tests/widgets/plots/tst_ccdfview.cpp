// The statistics plot on screen: labels, margins, grid labels, the AWGN
// curve without data, an offset origin, steps that cannot advance, cursor
// grabbing and dragging, pointer shapes, the menus and the screenshot.
#include "CCcdfProbe.h"
#include "CScreenshot.h"
#include "CStyleSheetRepository.h"
#include "PlotRecording.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <cmath>

namespace {

using CRecorded = CRecordedPaint<CCcdfProbe>;

// The CCDF of noise with an average of 1 mW, in percent, at n levels from -30 to 20 dBm: 100 *
// exp(-P) with P in mW, so 99.9 % at -30 dBm and 36.8 % at 0 dBm. n must be at least 2, as the
// spacing divides by n - 1.
QList<double> ccdf(int n)
{
    QList<double> c;
    for (int i = 0; i < n; ++i)
        c << 100.0 * std::exp(-std::pow(10.0, (-30.0 + 50.0 * i / (n - 1)) / 10.0) / 1.0);
    return c;
}

// The same level grid that ccdf() uses. Both need the same n, because setData refuses lists of
// unequal length.
QList<double> levels(int n)
{
    QList<double> c;
    for (int i = 0; i < n; ++i)
        c << -30.0 + 50.0 * i / (n - 1);
    return c;
}

} // namespace

// The tests look at the plot from outside: they record the texts and lines of a paint, or send it
// pointer events and read back the cursor state. Colours tell the recorded lines apart.
class TestCcdfView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void narrowWidget();
    void margins_data();
    void margins();
    void percentLabels();
    void pdfAxisLabels();
    void noDataWithAwgn();
    void noAverageShowsNoLevel_data();
    void noAverageShowsNoLevel();
    void offsetOrigin();
    void stepsThatCannotAdvance();
    void grabAndDrag();
    void pointerShapes();
    void menusShareActions();
    void screenshot();
};

void TestCcdfView::initTestCase()
{
    // Runs once before the other tests. Margins and grab distances are compared in plain pixels,
    // so the result must not depend on the scaling of the screen.
    CStyleSheetRepository::setScreenScalingOverride(1.0);
}

// 300 px is the widest plot that drops the point count and the per-division text; 301 px shows
// both. The labels at the two ends of the X axis stay in either case.
void TestCcdfView::narrowWidget()
{
    for (const int iWidth : {300, 301}) {
        CCcdfProbe cPlot;
        cPlot.resize(iWidth, 300);
        const QStringList cTexts = CRecorded(cPlot).texts();
        QCOMPARE(cTexts.contains(QStringLiteral("0 pnts")), iWidth >= 301);
        QCOMPARE(cTexts.filter(QStringLiteral("/div")).size(), iWidth >= 301 ? 1 : 0);
        // texts() trims what it recorded, so the expected label is trimmed too.
        QVERIFY(cTexts.contains(cPlot.LevelToString(-30.0, false, 3, true).trimmed()));
        QVERIFY(cTexts.contains(cPlot.LevelToString(30.0, false, 3, true).trimmed()));
    }
}

// The table takes 245 px on the right, otherwise 15 px remain. The bottom needs 90 px for the
// boxes or the cursor readout, and 20 px when the table stands alone.
void TestCcdfView::margins_data()
{
    QTest::addColumn<bool>("bTable");
    QTest::addColumn<bool>("bCursors");
    QTest::addColumn<int>("iBottom");
    QTest::addColumn<int>("iRight");
    QTest::newRow("boxes") << false << false << 90 << 15;
    QTest::newRow("table without cursors") << true << false << 20 << 245;
    QTest::newRow("table with cursors") << true << true << 90 << 245;
}

void TestCcdfView::margins()
{
    QFETCH(bool, bTable);
    QFETCH(bool, bCursors);
    QFETCH(int, iBottom);
    QFETCH(int, iRight);
    CCcdfProbe cPlot;
    cPlot.setData(ccdf(50), levels(50), 1e-3);
    cPlot.cm_tableview(bTable);
    // Only the level cursors are switched, which is enough to bring up the "Level" text checked
    // below.
    cPlot.enableCursor(false, bCursors);
    const QStringList cTexts = CRecorded(cPlot).texts();
    QCOMPARE(cPlot.m_iBottomMargin, iBottom);
    QCOMPARE(cPlot.m_iRightMargin, iRight);
    QCOMPARE(cTexts.contains(QStringLiteral("Numeric Results")), bTable);
    QCOMPARE(cTexts.contains(QStringLiteral("Level")), bCursors);
}

// Two significant digits with "%": the top label 100 in exponent form.
void TestCcdfView::percentLabels()
{
    // Lowering the minimum to 0.00001 adds decades at the bottom. With two significant digits,
    // general number formatting turns to exponents from 100 upwards and below 0.0001, so 10 and
    // 0.0001 stay plain while 100 becomes 1e+02.
    CCcdfProbe cPlot;
    cPlot.setYMin(0.00001);
    const QStringList cTexts = CRecorded(cPlot).texts();
    for (const char *psz : {"1e-05 %", "0.0001 %", "0.1 %", "10 %", "1e+02 %"})
        QVERIFY2(cTexts.contains(QLatin1String(psz)), psz);
}

// A linear axis from 0 to 1 in steps of 0.1 has 11 labels, both ends included. The empty unit
// leaves them as bare numbers.
void TestCcdfView::pdfAxisLabels()
{
    CCcdfProbe cPlot;
    cPlot.setMode(CWidgetCcdf::PDF);
    cPlot.setYLin(true);
    cPlot.setYUnit(QString());
    cPlot.setYMin(0.0);
    cPlot.setYMax(1.0);
    cPlot.setYStep(0.1);
    const CRecorded cRec(cPlot);
    const QStringList cTexts = cRec.texts();
    QStringList cExpected;
    for (int i = 0; i <= 10; ++i)
        cExpected << QString::number(i / 10.0);
    for (const QString &s : cExpected)
        QVERIFY2(cTexts.contains(s), qPrintable(s));
    // Grid lines are recorded in this colour with an alpha of 100. The vertical ones share it, so
    // the loop counts just those whose two ends have the same y.
    QColor cGrid = cPlot.m_cColors.GetColor(CColorRepository::GridLines, true);
    cGrid.setAlpha(100);
    int iHorizontal = 0;
    for (const CRecordingDevice::CLine &l : cRec.cDevice.linesOf(cGrid))
        iHorizontal += l.cLine.y1() == l.cLine.y2() ? 1 : 0;
    QCOMPARE(iHorizontal, 11); // no minor lines
}

// The reference curve must not depend on a measurement: it is drawn around the starting average
// while the readouts show dashes.
void TestCcdfView::noDataWithAwgn()
{
    CCcdfProbe cPlot;
    cPlot.enableAwgnRefCurve(true);
    const CRecorded cRec(cPlot);
    const QStringList cTexts = cRec.texts();
    QVERIFY(cTexts.contains(QStringLiteral("0 pnts")));
    QCOMPARE(cTexts.count(QStringLiteral("---")), 2); // Pav and Pk/Av
    QVERIFY(cTexts.contains(QStringLiteral("AWGN")));
    // The curve uses the grid colour without the reduced alpha, which keeps the grid lines out of
    // this list. Its 500 points would make 499 pieces, so a smaller count shows that the part
    // below the axis is left out.
    const QList<CRecordingDevice::CLine> cCurve =
        cRec.cDevice.linesOf(cPlot.m_cColors.GetColor(CColorRepository::GridLines, true));
    QVERIFY(cCurve.size() > 100);
    // The curve for 0 dBm leaves 10 % near 3.6 dBm.
    QVERIFY(cCurve.size() < 499);
}

void TestCcdfView::noAverageShowsNoLevel_data()
{
    QTest::addColumn<int>("iMode");
    QTest::addColumn<bool>("bTable");
    QTest::addColumn<double>("dAvgW");
    QTest::addColumn<QStringList>("cShown");
    QTest::addColumn<int>("iNone");
    // Boxes: Pav and Pk/Av. Table: six readings, Pav, Ppk, Pk/Av of the scan and of all scans.
    const QStringList cGiven{QStringLiteral("0.00 dBm")};
    for (const int iMode : {int(CWidgetCcdf::CCDF), int(CWidgetCcdf::PDF), int(CWidgetCcdf::CDF)}) {
        // Looks the name up by the mode's number, so the list must keep the order of the enum. A
        // changed order would mislabel the rows without failing them.
        const QString sMode = QStringList{"CCDF", "CDF", "PDF"}.at(iMode);
        QTest::newRow(qPrintable(sMode + ", no average")) << iMode << false << 0.0 << QStringList() << 2;
        QTest::newRow(qPrintable(sMode + ", 1 mW")) << iMode << false << 1e-3 << cGiven << 0;
    }
    // The table has more readings that depend on the average than the boxes, hence ten dashes in
    // place of two.
    QTest::newRow("CCDF table, no average") << int(CWidgetCcdf::CCDF) << true << 0.0 << QStringList() << 10;
    QTest::newRow("CCDF table, 1 mW") << int(CWidgetCcdf::CCDF) << true << 1e-3 << cGiven << 0;
}

// An average power the sensor did not give (0 W) shows as no level, never
// as -290 dBm, nor the peak-to-average or readings made relative to it.
void TestCcdfView::noAverageShowsNoLevel()
{
    QFETCH(int, iMode);
    QFETCH(bool, bTable);
    QFETCH(double, dAvgW);
    QFETCH(QStringList, cShown);
    QFETCH(int, iNone);
    CCcdfProbe cPlot;
    cPlot.resize(900, 500);
    cPlot.setMode(CWidgetCcdf::Mode(iMode));
    cPlot.setXMin(-30.0);
    cPlot.setXMax(20.0);
    // The levels cover just the X axis set above, so the curve fills the plot.
    cPlot.setData(ccdf(200), levels(200), dAvgW);
    cPlot.cm_tableview(bTable);
    const QStringList cTexts = CRecorded(cPlot).texts();
    QCOMPARE(cTexts.count(QStringLiteral("---")), iNone);
    for (const QString& sText : cShown)
        QVERIFY2(cTexts.contains(sText), qPrintable(sText + QStringLiteral(" not in ") + cTexts.join('|')));
    // Searches inside each text, so the numbers are found with any sign, decimals or unit.
    QVERIFY2(cTexts.filter(QStringLiteral("290")).isEmpty() && cTexts.filter(QStringLiteral("308")).isEmpty(),
             qPrintable(cTexts.join('|')));
    bool bValid = true;
    double dProbability = 0.0, dLevel = 0.0;
    // The row exists in each mode, so the call succeeds; bValid alone tells whether there is a
    // level. That takes CCDF data and a known average.
    QVERIFY(cPlot.getNumericResult(0, &bValid, &dProbability, &dLevel));
    QCOMPARE(bValid, iMode == CWidgetCcdf::CCDF && dAvgW > 0.0);
}

// The cursors are on so that their lines and readouts are part of the comparison. The offset must
// not leak into the margins: 90 is the bottom margin of a plot without the table.
void TestCcdfView::offsetOrigin()
{
    CCcdfProbe cPlot;
    cPlot.setData(ccdf(50), levels(50), 1e-3);
    cPlot.enableCursor(true, true);
    verifyPaintMoves(cPlot, 100, 50);
    QCOMPARE(cPlot.m_iBottomMargin, 90);
}

// Grid steps that would never end the loops draw no lines on their axis.
void TestCcdfView::stepsThatCannotAdvance()
{
    // An X step of 0 adds nothing. On the logarithmic Y axis the step is a factor, so 1.0 stays on
    // the same value for good.
    CCcdfProbe cPlot;
    cPlot.setXStep(0.0);
    cPlot.setYStep(1.0);
    const CRecorded cRec(cPlot);
    QColor cGrid = cPlot.m_cColors.GetColor(CColorRepository::GridLines, true);
    cGrid.setAlpha(100);
    QVERIFY(cRec.cDevice.linesOf(cGrid).isEmpty());
    cPlot.setYLin(true);
    // On a linear axis a negative step moves away from the maximum. The X step is still 0, so
    // neither axis may draw a line.
    cPlot.setYStep(-1.0);
    QVERIFY(CRecorded(cPlot).cDevice.linesOf(cGrid).isEmpty());
}

// A full drag with both level cursors on one pixel. The first must win the tie, follow the pointer
// alone and be let go on release.
void TestCcdfView::grabAndDrag()
{
    CCcdfProbe cPlot;
    // The recording is thrown away; the paint is there for its effect on cPlot and comes before
    // the scale functions are used to find pixels.
    CRecorded{cPlot};
    cPlot.enableCursor(true, true);
    cPlot.m_dCsrLevel1 = cPlot.m_dCsrLevel2 = 0.0;
    // Starts at the 1 % line and goes 20 px further down, away from the probability cursors at 10
    // % and 0.001 %. One of those within reach could take the grab.
    const int y = cPlot.scaleY(1.0, 0, 0) + 20;
    const QPoint cAt(cPlot.scaleX(0.0, 0, 0), y);
    QTest::mousePress(&cPlot, Qt::LeftButton, Qt::NoModifier, cAt);
    QCOMPARE(cPlot.m_iGrabbed, 3);
    QCOMPARE(cPlot.cursor().shape(), Qt::SplitHCursor);
    // 30 dBm is the right end of the X axis, so the two moves below end 10 px inside and 10 px
    // outside it.
    const int xRight = cPlot.scaleX(30.0, 0, 0);
    moveTo(cPlot, QPoint(xRight - 10, y), Qt::LeftButton);
    const double dInside = cPlot.m_dCsrLevel1;
    QCOMPARE(dInside, cPlot.InvscaleX(xRight - 10));
    moveTo(cPlot, QPoint(xRight + 10, y), Qt::LeftButton);
    // The cursor keeps its last value inside the plot and does not jump to the end of the axis.
    QCOMPARE(cPlot.m_dCsrLevel1, dInside); // past the end: stays
    QCOMPARE(cPlot.m_dCsrLevel2, 0.0);
    QTest::mouseRelease(&cPlot, Qt::LeftButton, Qt::NoModifier, QPoint(xRight + 10, y));
    QCOMPARE(cPlot.m_iGrabbed, 0);

    // Outside the plot area and with another button nothing is grabbed.
    QTest::mousePress(&cPlot, Qt::LeftButton, Qt::NoModifier, QPoint(cPlot.scaleX(0.0, 0, 0), 5));
    QCOMPARE(cPlot.m_iGrabbed, 0);
    // The second level cursor still stands at 0 dBm, so cAt is within reach and the button alone
    // prevents the grab.
    QTest::mousePress(&cPlot, Qt::RightButton, Qt::NoModifier, cAt);
    QCOMPARE(cPlot.m_iGrabbed, 0);
}

// With no button held the shape announces what a press would grab, by the same limit: 4 px counts
// and 5 px does not. The free positions, 0 dBm and 0.5 %, lie well away from the cursors of the
// other direction.
void TestCcdfView::pointerShapes()
{
    CCcdfProbe cPlot;
    CRecorded{cPlot};
    cPlot.enableCursor(true, true);
    const int yCursor = cPlot.scaleY(cPlot.m_dCsrProb1, 0, 0);
    const int xCursor = cPlot.scaleX(cPlot.m_dCsrLevel1, 0, 0);
    const int xFree = cPlot.scaleX(0.0, 0, 0);
    const int yFree = cPlot.scaleY(0.5, 0, 0);
    moveTo(cPlot, QPoint(xFree, yCursor + 4));
    QCOMPARE(cPlot.cursor().shape(), Qt::SplitVCursor);
    moveTo(cPlot, QPoint(xCursor - 4, yFree));
    QCOMPARE(cPlot.cursor().shape(), Qt::SplitHCursor);
    // The pointer comes from a position with the split shape, so this also shows that the arrow is
    // restored.
    moveTo(cPlot, QPoint(xCursor - 5, yFree));
    QCOMPARE(cPlot.cursor().shape(), Qt::ArrowCursor);
}

// The menu bar and the context menu hold the same QAction objects, so a change made through one
// shows in the other. A null menu bar is accepted, and the titles show that it added nothing.
void TestCcdfView::menusShareActions()
{
    CCcdfProbe cPlot;
    QMenuBar cBar;
    cPlot.configureMenuBar(&cBar);
    cPlot.configureMenuBar(nullptr);
    QStringList cTitles;
    for (QAction *pAction : cBar.actions())
        cTitles << pAction->text();
    QCOMPARE(cTitles, (QStringList{"View", "Lines"}));
    QCOMPARE(cBar.actions()[0]->menu()->actions(), QList<QAction *>{cPlot.m_pActTable});
    QCOMPARE(cBar.actions()[1]->menu()->actions(), (QList<QAction *>{cPlot.m_pActProbability, cPlot.m_pActLevel}));

    // Entry 1 of "Lines" is the level cursor; the probability cursor must stay off.
    cBar.actions()[1]->menu()->actions()[1]->trigger();
    QVERIFY(cPlot.m_bCsrLevel && !cPlot.m_bCsrProbability);
    cPlot.m_pActTable->trigger();
    QVERIFY(cPlot.m_bTableView);
    QStringList cContext;
    // Separators have no text, so they are written as "-" to check their places too.
    for (QAction *pAction : cPlot.m_pContextMenu->actions())
        cContext << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    QCOMPARE(cContext, (QStringList{"Lines", "-", "Table View", "-", "Clear"}));
    // Triggered through the menu bar above, seen as checked in the context menu's own "Lines"
    // submenu.
    QVERIFY(cPlot.m_pContextMenu->actions()[0]->menu()->actions()[1]->isChecked());

    QContextMenuEvent cEvent(QContextMenuEvent::Mouse, QPoint(100, 100), cPlot.mapToGlobal(QPoint(100, 100)));
    cPlot.enableContextMenu(false);
    QApplication::sendEvent(&cPlot, &cEvent);
    QVERIFY(!cPlot.m_pContextMenu->isVisible());
    cPlot.enableContextMenu(true);
    // sendEvent returns after the event is handled, so the menu has to open without waiting for a
    // choice, or the test would hang here.
    QApplication::sendEvent(&cPlot, &cEvent);
    QVERIFY(cPlot.m_pContextMenu->isVisible());
    cPlot.m_pContextMenu->hide();
}

// Shows a measured trace, a reference trace, the AWGN curve, the table and both cursor pairs in
// one picture.
void TestCcdfView::screenshot()
{
    CCcdfProbe cPlot;
    cPlot.resize(900, 500);
    cPlot.setXMin(-30.0);
    cPlot.setXMax(20.0);
    cPlot.enableAwgnRefCurve(true);
    QList<double> cReference = ccdf(200);
    // Lifts the reference off the measured curve, 10 % becoming 18 %, and caps it at 100 because
    // it is a probability.
    for (double &d : cReference)
        d = std::min(100.0, d * 1.8);
    cPlot.setData(cReference, levels(200), 0.8e-3);
    // Copies the data the plot holds now, so it must come before the next setData replaces them.
    cPlot.captureRefTrace(1);
    cPlot.setData(ccdf(200), levels(200), 1e-3);
    cPlot.cm_tableview(true);
    cPlot.enableCursor(true, true);
    // An empty string is the result expected from saveScreenshot.
    QCOMPARE(saveScreenshot(paintPlot(cPlot), QStringLiteral("ccdf")), QString());
}

QTEST_MAIN(TestCcdfView)
#include "tst_ccdfview.moc"
