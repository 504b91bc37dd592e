/*
 * Tests two tile grids for measured power, one for sensors and one for over-the-air sensors with
 * several antennas. Records go into a grid through SetMeasData, the grid is rendered to an image,
 * and whole images are compared, so a field counts as shown when changing it changes the picture.
 * Layout and texts are also checked directly through static functions, without painting. Pixel
 * comparisons rely on the screen scaling that initTestCase fixes before the first test. Two tests
 * save screenshots and check only that saving succeeds.
 */
#include "CColorRepository.h"
#include "CScreenshot.h"
#include "WidgetPicture.h"
#include "CStyleSheetRepository.h"
#include "CWidgetMulti.h"
#include "CWidgetOTAMulti.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <limits>

// Opens internals of the grid to the tests. The fit counter is static, so it runs on across grids
// and tests and only differences between two readings mean something. powerValue returns a
// reference, so settings made through it act on the grid's own object.
struct CWidgetMultiTestAccess {
    static int fontFits() { return CWidgetMulti::s_iFontFits; }
    static CPowerValue &powerValue(CWidgetMulti &w, int i) { return w.m_lstPowerValues[i]; }
};

namespace {

using Record = CWidgetMulti::tMeasData;
using OtaRecord = CWidgetOTAMulti::COTAMeasData;

const double c_dNaN = std::numeric_limits<double>::quiet_NaN();
// Negative numbers are expected with the Unicode minus sign U+2212, not the ASCII hyphen; the two
// never compare equal.
const QString c_sMinus(QChar(0x2212));

// True if no pixel differs from the background. An image without pixels also counts as blank,
// because the loops never run.
bool blank(const QImage &cImage)
{
    for (int y = 0; y < cImage.height(); ++y)
        for (int x = 0; x < cImage.width(); ++x)
            if (cImage.pixelColor(x, y) != c_cBackground)
                return false;
    return true;
}

// Builds a visible, available sensor record that differs between channels only in name, serial
// number and value. The channel is padded to two digits, so channel 3 gets the serial 100003.
// Tests change single fields afterwards.
Record sensor(int iChannel, double dValue)
{
    Record r;
    r.bShow = true;
    r.bAvailable = true;
    r.dValue = dValue;
    r.dLowLimit = 1e-12;
    r.sName = QString::number(iChannel);
    r.sType = "ZRM-Z11";
    r.sSerial = QString("1000%1").arg(iChannel, 2, 10, QChar('0'));
    r.iAvCount = 16;
    r.dAperture = 0.02;
    r.dFreq = 1e9;
    return r;
}

// Uses a new grid for each picture, so nothing an earlier grid has stored can influence a
// comparison. The list is taken by value, which lets callers pass a brace list while SetMeasData
// still gets a modifiable one.
QImage gridPicture(QVector<Record> lstRecords, QSize cSize = QSize(600, 400))
{
    CWidgetMulti cGrid;
    cGrid.resize(cSize);
    cGrid.SetMeasData(lstRecords);
    return render(cGrid);
}

// The first pixel of an exact colour, scanning rows from the top.
QPoint firstOf(const QImage &cImage, const QColor &cColor)
{
    for (int y = 0; y < cImage.height(); ++y)
        for (int x = 0; x < cImage.width(); ++x)
            if (cImage.pixelColor(x, y) == cColor)
                return QPoint(x, y);
    // Not found. The y of -1 would pass a check such as y < 100, so callers have to test x as
    // well.
    return QPoint(-1, -1);
}

// Samples the lamp image itself, so the tests need no fixed colour value and follow a changed
// resource.
QColor lampCentre(const QString &sPath)
{
    return QImage(sPath).pixelColor(7, 7);
}

// Qt passes a mouse press that a child widget ignores on to its parent, so the counter shows which
// presses a child let through.
class CPressRecorder : public QWidget
{
public:
    int m_iPresses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++m_iPresses; }
};

} // namespace

class TestWidgetMulti : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the other tests. A fixed scale keeps sizes in pixels independent
    // of the screen the tests run on.
    void initTestCase() { CStyleSheetRepository::setScreenScalingOverride(1.0); }

    void nothingShownPaintsNothing()
    {
        Record r = sensor(1, 1e-3);
        r.bShow = false;
        QVERIFY(blank(gridPicture({})));
        QVERIFY(blank(gridPicture({r, r})));
        // The counter-check: without it, a grid that never paints anything would pass.
        QVERIFY(!blank(gridPicture({sensor(1, 1e-3)})));
    }

    // Up to four tiles stand in one column, more in two. The rows of two columns grow in steps of
    // two: 9 tiles would fit into 5 rows but get 6.
    void gridShape_data()
    {
        QTest::addColumn<int>("iShown");
        QTest::addColumn<int>("iColumns");
        QTest::addColumn<int>("iRows");
        const int c_aiRows[][3] = {{1, 1, 1}, {4, 1, 4}, {5, 2, 4}, {8, 2, 4}, {9, 2, 6}, {12, 2, 6},
                                   {13, 2, 8}, {16, 2, 8}, {17, 2, 10}, {19, 2, 10}, {20, 2, 10}};
        for (const auto &r : c_aiRows)
            QTest::addRow("%d", r[0]) << r[0] << r[1] << r[2];
    }

    void gridShape()
    {
        QFETCH(int, iShown);
        QFETCH(int, iColumns);
        QFETCH(int, iRows);
        // A margin of 5 on each side leaves 600 x 400 of the 610 x 410. Two columns share the
        // width less a gap of 20, so each is (600 - 20) / 2 = 290 wide. Heights use integer
        // division: six rows are 400 / 6 = 66 high.
        const CTileGridBase::Layout c = CTileGridBase::layout(QRect(0, 0, 610, 410), iShown);
        QCOMPARE(c.iColumns, iColumns);
        QCOMPARE(c.iRows, iRows);
        QCOMPARE(c.iTileHeight, 400 / iRows);
        QCOMPARE(c.iTileWidth, (600 - 20 * (iColumns - 1)) / iColumns);
    }

    void fillOrder()
    {
        const CTileGridBase::Layout c = CTileGridBase::layout(QRect(10, 20, 610, 410), 5);
        // Tiles fill a column from top to bottom before the next one starts. With five tiles there
        // are four rows of 100, so index 3 ends the left column and index 4 starts the right one
        // at x = 15 + 290 + 20 = 325. Origins include the offset (10, 20) of the rectangle.
        QCOMPARE(c.origin(0), QPoint(15, 25));
        QCOMPARE(c.origin(3), QPoint(15, 25 + 3 * 100));
        QCOMPARE(c.origin(4), QPoint(15 + 290 + 20, 25));

        // The fifth of five records (red lamp) stands at the top of the right column.
        QVector<Record> lstRecords;
        for (int i = 1; i <= 5; ++i)
            lstRecords << sensor(i, 1e-3);
        // The other four records have no zero error, so the first pixel in the red lamp's colour
        // locates the fifth tile.
        lstRecords[4].bZeroError = true;
        const QPoint cLamp = firstOf(gridPicture(lstRecords, QSize(610, 410)), lampCentre(":/14points/redled.png"));
        // The grid starts at (0, 0) here, which puts the right column at x = 5 + 290 + 20 = 315
        // and the end of its first row at y = 105. A lamp that was not found gives x = -1 and
        // fails too.
        QVERIFY2(cLamp.x() > 320 && cLamp.y() < 100, qPrintable(QString("%1,%2").arg(cLamp.x()).arg(cLamp.y())));
    }

    // The 21st record is dropped without a trace: it neither shrinks the other tiles nor changes
    // the layout.
    void moreThanTwentyLayOutTwenty()
    {
        QVector<Record> lstRecords;
        for (int i = 1; i <= 21; ++i)
            lstRecords << sensor(i, 1e-3);
        const QImage c21 = gridPicture(lstRecords);
        lstRecords.removeLast();
        QCOMPARE(c21, gridPicture(lstRecords));
    }

    void hiddenRecordTakesNoPlace()
    {
        Record cHidden = sensor(2, 1e-3);
        cHidden.bShow = false;
        Record cThird = sensor(3, 1e-5);
        // The third record moves up into the free place and keeps its own name, so the picture
        // matches one made without the hidden record.
        QCOMPARE(gridPicture({sensor(1, 1e-3), cHidden, cThird}), gridPicture({sensor(1, 1e-3), cThird}));

        CWidgetMulti cGrid;
        QVector<Record> lstRecords = {sensor(1, 1e-3), sensor(2, 1e-5)};
        cGrid.SetMeasData(lstRecords);
        lstRecords[1].bShow = false;
        // A value sent while the record is hidden must not be taken over. 1 W would read 30 dBm,
        // whereas the earlier 1e-5 W reads -20 dBm, as checked below.
        lstRecords[1].dValue = 1.0;
        cGrid.SetMeasData(lstRecords);
        QString sValue, sUnit;
        // The index counts hidden records too: 1 is the second record, although it has no tile
        // now.
        CPowerValue &cValue = CWidgetMultiTestAccess::powerValue(cGrid, 1);
        cValue.setResolutionIndex(3);
        cValue.fmtToUnit(CPowerValue::UNIT_DBM, sValue, sUnit);
        QCOMPARE(sValue, " " + c_sMinus + "20.00");
    }

    // As the row names show, iGridUnit is 0 for Watt, 1 for dBm and 2 for dBW. PREL marks a ratio:
    // 2.0 becomes 10 * log10(2) = 3.01 dB under both logarithmic units and stays 2.00 without a
    // unit under Watt. Other math units, such as SWR, keep their linear number whatever the grid
    // unit is.
    void tileTexts_data()
    {
        QTest::addColumn<bool>("bMath");
        QTest::addColumn<double>("dValue");
        QTest::addColumn<QString>("sRecordUnit");
        QTest::addColumn<bool>("bZeroing");
        QTest::addColumn<int>("iGridUnit");
        QTest::addColumn<QString>("sValue");
        QTest::addColumn<QString>("sUnit");
        QTest::addColumn<bool>("bUnitDrawn");
        QTest::newRow("sensor dBm") << false << 1e-5 << "" << false << 1 << " " + c_sMinus + "20.00" << "dBm" << true;
        QTest::newRow("sensor Watt") << false << 2.5e-3 << "" << false << 0 << "   2.50" << "mW" << true;
        QTest::newRow("NaN with unit") << false << c_dNaN << "dBm" << false << 1 << "   - - -" << "dBm" << true;
        QTest::newRow("zeroing") << false << 1e-3 << "dBm" << true << 1 << "Zeroing" << "" << false;
        QTest::newRow("math W") << true << 1e-3 << "W" << false << 0 << "   1.000" << "mW" << true;
        QTest::newRow("math PREL dBm") << true << 2.0 << "PREL" << false << 1 << "   3.01" << "dB" << true;
        QTest::newRow("math PREL dBW") << true << 2.0 << "PREL" << false << 2 << "   3.01" << "dB" << true;
        QTest::newRow("math PREL Watt") << true << 2.0 << "PREL" << false << 0 << "  2.00" << "" << true;
        QTest::newRow("math other unit") << true << 1.5 << "SWR" << false << 1 << "  1.50" << "SWR" << true;
    }

    void tileTexts()
    {
        QFETCH(bool, bMath);
        QFETCH(double, dValue);
        QFETCH(QString, sRecordUnit);
        QFETCH(bool, bZeroing);
        QFETCH(int, iGridUnit);
        QFETCH(QString, sValue);
        QFETCH(QString, sUnit);
        QFETCH(bool, bUnitDrawn);
        Record r;
        r.bMath = bMath;
        r.dValue = dValue;
        r.sUnit = sRecordUnit;
        r.bZeroing = bZeroing;
        CPowerValue cValue;
        // Sensor values get a lower limit of 1e-12 W, which is -90 dBm; math results get 0.
        cValue.setLowLimit(bMath ? 0.0 : 1e-12);
        cValue.setValue(dValue);
        QString sText, sUnitText;
        // The return value is separate from the unit text: zeroing and a ratio in Watt both give
        // an empty unit, but only zeroing returns false.
        QCOMPARE(CWidgetMulti::tileTexts(r, cValue, 3, CPowerValue::E_UNIT(iGridUnit), sText, sUnitText), bUnitDrawn);
        QCOMPARE(sText, sValue);
        QCOMPARE(sUnitText, sUnit);
    }

    // The ZRM- prefix is removed only at the start, and the length is checked after that. Ten
    // characters stay; eleven are cut to eight plus three dots. An alias replaces the type, is cut
    // to ten characters without dots, and empties the serial line. It also clears the simulated
    // flag, even for a ZRM-Z00.
    void typeLines_data()
    {
        QTest::addColumn<QString>("sType");
        QTest::addColumn<QString>("sSerial");
        QTest::addColumn<QString>("sAlias");
        QTest::addColumn<QString>("sLine");
        QTest::addColumn<bool>("bSimulated");
        QTest::addColumn<QString>("sSerialLine");
        QTest::newRow("simulated") << "ZRM-Z00" << "000000" << "" << "SIMUL" << true << "";
        QTest::newRow("prefix removed") << "ZRM-Z11" << "100234" << "" << "Z11" << false << "100234";
        QTest::newRow("prefix only at the start") << "XZRM-Z11" << "1" << "" << "XZRM-Z11" << false << "1";
        QTest::newRow("ten characters kept") << "ZRM-ABCDEFGHIJ" << "1" << "" << "ABCDEFGHIJ" << false << "1";
        QTest::newRow("eleven cut") << "ZRM-ABCDEFGHIJK" << "1" << "" << "ABCDEFGH..." << false << "1";
        QTest::newRow("alias") << "ZRM-Z00" << "100234" << "Bench left inlet" << "Bench left" << false << "";
    }

    void typeLines()
    {
        QFETCH(QString, sType);
        QFETCH(QString, sSerial);
        QFETCH(QString, sAlias);
        QFETCH(QString, sLine);
        QFETCH(bool, bSimulated);
        QFETCH(QString, sSerialLine);
        // Starts as the opposite of the expected flag, so the test fails if typeLine does not
        // write it.
        bool bSim = !bSimulated;
        QCOMPARE(CTileGridBase::typeLine(sType, sAlias, &bSim), sLine);
        QCOMPARE(bSim, bSimulated);
        QCOMPARE(CTileGridBase::serialLine(sSerial, sAlias), sSerialLine);
    }

    void infoLines()
    {
        QCOMPARE(CTileGridBase::averagingText(0), QStringLiteral("OFF"));
        QCOMPARE(CTileGridBase::averagingText(1), QStringLiteral("OFF"));
        QCOMPARE(CTileGridBase::averagingText(16), QStringLiteral("16"));
        // Renders one tile with the given values. Equal pictures for different inputs mean that
        // the number itself is not painted.
        const auto picture = [](int iAvCount, double dAperture, double dFreq) {
            Record r = sensor(1, 1e-3);
            r.iAvCount = iAvCount;
            r.dAperture = dAperture;
            r.dFreq = dFreq;
            return gridPicture({r});
        };
        // Any negative averaging count looks the same and differs from 0, which reads OFF just
        // like 1.
        QCOMPARE(picture(-1, 0.02, 1e9), picture(-7, 0.02, 1e9));
        QVERIFY(picture(-1, 0.02, 1e9) != picture(0, 0.02, 1e9));
        QCOMPARE(picture(0, 0.02, 1e9), picture(1, 0.02, 1e9));
        // A negative aperture is treated alike whatever its size, while 0 is a real value and is
        // shown differently.
        QCOMPARE(picture(4, -1.0, 1e9), picture(4, -0.5, 1e9));
        QVERIFY(picture(4, -1.0, 1e9) != picture(4, 0.0, 1e9));
        // For the frequency, 0 itself already counts as not set, as do NaN and negative numbers.
        QCOMPARE(picture(4, 0.02, 0.0), picture(4, 0.02, c_dNaN));
        QCOMPARE(picture(4, 0.02, 0.0), picture(4, 0.02, -5.0));
        QVERIFY(picture(4, 0.02, 0.0) != picture(4, 0.02, 1e9));
    }

    void menuBarUnitMenu()
    {
        CWidgetMulti cGrid;
        QMenuBar cBar;
        // Passing no menu bar must be harmless and must not keep the next call from adding its two
        // menus.
        cGrid.configureMenuBar(nullptr);
        cGrid.configureMenuBar(&cBar);
        QCOMPARE(cBar.actions().size(), 2);
        QCOMPARE(cBar.actions()[0]->text(), QStringLiteral("Resolution"));
        QCOMPARE(cBar.actions()[0]->menu()->actions().size(), 4);
        QMenu *pUnit = cBar.actions()[1]->menu();
        QCOMPARE(cBar.actions()[1]->text(), QStringLiteral("Unit"));
        QCOMPARE(pUnit->actions().size(), 2);
        QCOMPARE(pUnit->actions()[0]->text(), QStringLiteral("Watt"));
        QCOMPARE(pUnit->actions()[1]->text(), QStringLiteral("dBm"));
        QVERIFY(pUnit->actions()[1]->isChecked());

        // dBW has no entry in the menu bar, but the grid owns an action for it, which is found by
        // its text among the grid's children.
        QAction *pDbw = nullptr;
        for (QAction *pAction : cGrid.findChildren<QAction *>())
            if (pAction->text() == QLatin1String("dBW"))
                pDbw = pAction;
        QVERIFY(pDbw);
        pDbw->trigger();
        // With dBW active neither entry matches the unit in use, so no check mark may remain on
        // the old dBm.
        QVERIFY(!pUnit->actions()[0]->isChecked());
        QVERIFY(!pUnit->actions()[1]->isChecked());
        // The menu bar's entries act on the grid.
        QVector<Record> lstRecords = {sensor(1, 2.5e-3)};
        cGrid.resize(600, 200);
        cGrid.SetMeasData(lstRecords);
        const QImage cDbw = render(cGrid);
        // Only the unit changes between the two renderings, so a different picture proves that the
        // menu entry reached the grid.
        pUnit->actions()[0]->trigger();
        QVERIFY(render(cGrid) != cDbw);
    }

    // Painting into a larger image at an offset must give the same pixels as the widget on screen
    // and must leave the strip above the target untouched.
    void paintToObjAtAnOffset()
    {
        QVector<Record> lstRecords;
        for (int i = 1; i <= 6; ++i)
            lstRecords << sensor(i, i * 1e-4);
        CWidgetMulti cGrid;
        cGrid.resize(600, 400);
        cGrid.SetMeasData(lstRecords);
        const QImage cScreen = render(cGrid);
        QImage cExport(700, 500, QImage::Format_ARGB32);
        cExport.fill(c_cBackground);
        {
            // The inner block ends the painter before the image is read below.
            QPainter cPainter(&cExport);
            QRect cTarget(50, 60, 600, 400);
            cGrid.PaintToObj(cPainter, cTarget);
        }
        QCOMPARE(cExport.copy(50, 60, 600, 400), cScreen);
        QVERIFY(blank(cExport.copy(0, 0, 700, 60)));
    }

    // Fitting fonts is done once for a given size and number of tiles. The second rendering adds
    // no fit; a new width adds one, and going from two records to three adds another.
    void fontsFitOncePerSizeAndCount()
    {
        QVector<Record> lstRecords = {sensor(1, 1e-3), sensor(2, 1e-3)};
        CWidgetMulti cGrid;
        cGrid.resize(611, 401);
        cGrid.SetMeasData(lstRecords);
        // The counter already contains fits from earlier tests, so the checks use the difference
        // from this reading.
        const int iBefore = CWidgetMultiTestAccess::fontFits();
        render(cGrid);
        render(cGrid);
        QCOMPARE(CWidgetMultiTestAccess::fontFits(), iBefore + 1);
        cGrid.resize(500, 401);
        render(cGrid);
        QCOMPARE(CWidgetMultiTestAccess::fontFits(), iBefore + 2);
        lstRecords << sensor(3, 1e-3);
        cGrid.SetMeasData(lstRecords);
        render(cGrid);
        QCOMPARE(CWidgetMultiTestAccess::fontFits(), iBefore + 3);
    }

    void multiScreenshot()
    {
        QVector<Record> lstRecords;
        for (int i = 1; i <= 16; ++i) {
            // The powers fall in steps of 2.5 dB, from 10^-3.25 W = -2.5 dBm for the first to 1e-7
            // W = -40 dBm for the last. The flags below overlap on purpose of the modulo: record
            // 12 has an offset and a duty cycle and is also unavailable.
            Record r = sensor(i, std::pow(10.0, -3.0 - i / 4.0));
            r.bOffset = i % 3 == 0;
            r.bDutyCycle = i % 4 == 0;
            r.bSParam = i % 5 == 0;
            r.bAvailable = i % 6 != 0;
            r.bZeroing = i == 7;
            r.bZeroError = i == 8;
            lstRecords << r;
        }
        // This type is displayed as SIMUL, so the picture also contains a simulated sensor.
        lstRecords[0].sType = "ZRM-Z00";
        lstRecords[0].sSerial = "000000";
        lstRecords[1].sAlias = "Amplifier out";
        // Each pair holds the alias, used here for the formula, and the unit. Together with the 16
        // sensors this makes 19 tiles, one below the limit of 20.
        const char *const c_apszMath[][2] = {{"1+2", "W"}, {"1/2", "PREL"}, {"SWR 3,4", "SWR"}};
        for (int m = 0; m < 3; ++m) {
            Record r;
            r.bShow = true;
            r.bMath = true;
            r.bAvailable = true;
            r.sName = QString("M %1").arg(m + 1);
            r.sAlias = c_apszMath[m][0];
            r.sUnit = c_apszMath[m][1];
            r.dValue = m == 0 ? 1.5e-3 : 1.8;
            // Negative values stand for no averaging count and no aperture, as infoLines checks.
            r.iAvCount = -1;
            r.dAperture = -1;
            lstRecords << r;
        }
        CWidgetMulti cGrid;
        cGrid.resize(900, 700);
        cGrid.SetMeasData(lstRecords);
        // saveScreenshot returns an error text, and an empty one means success. The image is not
        // compared with a reference.
        const QString sError = saveScreenshot(cGrid, "widgetmulti_19tiles");
        QVERIFY2(sError.isEmpty(), qPrintable(sError));
    }

    void otaRows()
    {
        OtaRecord r;
        QCOMPARE(r.ucAntMask, quint8(0xFF));
        QCOMPARE(r.iAvCount, 1);
        QCOMPARE(r.dAperture, 0.01);
        QCOMPARE(r.sUnit, QStringLiteral("dBm"));
        r.bShow = true;
        // Bit k of the mask switches on antenna k + 1, so 0x07 selects the first three.
        r.ucAntMask = 0x07;
        r.dAntValue[0] = 1e-5;
        r.dAntValue[1] = 1e-4;
        r.dAntValue[2] = c_dNaN;
        // Captures the record by reference, so the changes made to r further down apply to later
        // calls of row.
        const auto row = [&](int k) {
            CPowerValue cValue;
            cValue.setLowLimit(r.bMath ? 0.0 : 1e-12);
            cValue.setValue(r.dAntValue[k]);
            QString sValue, sUnit, sName;
            CWidgetOTAMulti::rowTexts(r, k, cValue, 3, CPowerValue::UNIT_DBM, sValue, sUnit, sName);
            return QStringList({sValue, sUnit, sName});
        };
        QCOMPARE(row(0), QStringList({" " + c_sMinus + "20.00", " dBm", "Ant 1"}));
        QCOMPARE(row(1), QStringList({" " + c_sMinus + "10.00", " dBm", "Ant 2"}));
        // Unlike a sensor tile, a row without a valid number drops its unit along with the number.
        QCOMPARE(row(2), QStringList({"   - - -", "", "Ant 3"}));

        r.bMath = true;
        // Mask 2 has only bit 1 set, so just the middle row shows the ratio. The others show
        // dashes although their values are valid, and math rows have no antenna name.
        r.ucAntMask = 2;
        r.sUnit = "PREL";
        r.dAntValue[0] = r.dAntValue[1] = r.dAntValue[2] = 2.0;
        QCOMPARE(row(0), QStringList({"   - - -", "", ""}));
        QCOMPARE(row(1), QStringList({"   3.01", " dB", ""}));
        QCOMPARE(row(2), QStringList({"   - - -", "", ""}));

        // Zeroing overrides the rest: value, unit and name are empty in the three rows, whatever
        // the mask says.
        r.bZeroing = true;
        for (int k = 0; k < 3; ++k)
            QCOMPARE(row(k), QStringList({"", "", ""}));
    }

    void otaPicture()
    {
        OtaRecord r;
        r.bShow = true;
        r.bAvailable = true;
        r.sName = "1";
        r.sType = "ZRM-OTA3";
        r.sSerial = "200001";
        r.dAntValue[0] = 1e-5;
        r.dAntValue[1] = 2e-5;
        r.dAntValue[2] = 3e-5;
        const auto picture = [](QVector<OtaRecord> lstRecords) {
            CWidgetOTAMulti cGrid;
            cGrid.resize(600, 300);
            cGrid.SetMeasData(lstRecords);
            return render(cGrid);
        };
        QVERIFY(blank(picture({})));
        const QImage cBase = picture({r});
        QVERIFY(!blank(cBase));
        // Aperture, frequency and host name are not painted in this grid, so changing them must
        // leave the picture as it is.
        OtaRecord cOther = r;
        cOther.dAperture = 5.0;
        cOther.dFreq = 3e9;
        cOther.sHost = "sensor.local";
        QCOMPARE(picture({cOther}), cBase);
        cOther = r;
        cOther.bZeroing = true;
        QVERIFY(picture({cOther}) != cBase);

        OtaRecord cMath;
        cMath.bShow = true;
        cMath.bMath = true;
        cMath.bAvailable = true;
        cMath.ucAntMask = 2;
        cMath.sName = "Math 1";
        cMath.sAlias = "1-2";
        cMath.sUnit = "PREL";
        // Index 1 belongs to bit 1 of the mask set above, so this value lands in the row that is
        // switched on.
        cMath.dAntValue[1] = 1.2;
        OtaRecord cZeroing = r;
        cZeroing.sName = "2";
        cZeroing.bZeroing = true;
        OtaRecord cNaN = r;
        cNaN.sName = "3";
        cNaN.dAntValue[2] = c_dNaN;
        cNaN.bSParam = true;
        cNaN.bOffset = true;
        CWidgetOTAMulti cGrid;
        cGrid.resize(700, 400);
        QVector<OtaRecord> lstRecords = {r, cZeroing, cNaN, cMath};
        cGrid.SetMeasData(lstRecords);
        const QString sError = saveScreenshot(cGrid, "widgetotamulti");
        QVERIFY2(sError.isEmpty(), qPrintable(sError));
    }

    // The two grids stand side by side in one parent. The sensor grid keeps a press to itself,
    // while the over-the-air grid lets it through to the parent.
    void mousePressesReachTheParentOfOverTheAirGridOnly()
    {
        CPressRecorder cParent;
        cParent.resize(400, 300);
        // The parent owns both grids and deletes them when it goes out of scope.
        auto *pMulti = new CWidgetMulti(&cParent);
        pMulti->setGeometry(0, 0, 200, 300);
        auto *pOta = new CWidgetOTAMulti(&cParent);
        pOta->setGeometry(200, 0, 200, 300);
        cParent.show();
        // The position is relative to the clicked grid, so both clicks hit well inside their
        // target.
        QTest::mouseClick(pMulti, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QCOMPARE(cParent.m_iPresses, 0);
        QTest::mouseClick(pOta, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QCOMPARE(cParent.m_iPresses, 1);
    }
};

// Creates the application object that widgets need before they can be built.
QTEST_MAIN(TestWidgetMulti)
#include "tst_widgetmulti.moc"
