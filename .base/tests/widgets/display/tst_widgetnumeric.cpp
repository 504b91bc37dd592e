/*
 * Checks the single-value and the three-antenna numeric readouts, mostly by calling a setter and
 * comparing the text the widget then holds, or by rendering the widget and comparing images. Two
 * access structs hand the stored texts to the tests, and small helpers find the nixie menu entry
 * and locate an icon by its first opaque pixel. Tests build their own widgets, so the only setting
 * they share is the screen scale that initTestCase fixes once. Order matters within a test:
 * validity and resolution act when a setter runs, so they must be set before it.
 */
#include "CFontRepository.h"
#include "CNixieRow.h"
#include "CScreenshot.h"
#include "WidgetPicture.h"
#include "CStyleSheetRepository.h"
#include "CWidgetNumeric.h"
#include "CWidgetNumeric3Ch.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

// Reads the texts that the setters store, so that the tests can compare strings instead of pixels.
// infoLine() is different: it measures the height of the info font, from which iconPositions
// derives both the size and the row of the icons.
struct CWidgetNumericTestAccess {
    static QString value(const CWidgetNumeric &w) { return w.m_sValue; }
    static QString unit(const CWidgetNumeric &w) { return w.m_sUnit; }
    static QString refLine(const CWidgetNumeric &w) { return w.m_sRefLine; }
    static QString peakLeft(const CWidgetNumeric &w) { return w.m_sPeakLeft; }
    static QString peakRight(const CWidgetNumeric &w) { return w.m_sPeakRight; }
    static QString averaging(const CWidgetNumeric &w) { return w.m_sAveraging; }
    static QString aperture(const CWidgetNumeric &w) { return w.m_sAperture; }
    static QStringList bottomRow(const CWidgetNumeric &w) { return w.bottomRowTexts(); }
    static int infoLine(const CWidgetNumeric &w) { return QFontMetrics(w.m_cInfoFont).height(); }
};

// The value and unit come from shownValue() and shownUnit(), which take the antenna mask into
// account, so a disabled antenna reads as blank here even though its last text is kept. The index
// i runs from 0 to 2.
struct CWidgetNumeric3ChTestAccess {
    static QString value(const CWidgetNumeric3Ch &w, int i) { return w.shownValue(i); }
    static QString unit(const CWidgetNumeric3Ch &w, int i) { return w.shownUnit(i); }
    static QString averaging(const CWidgetNumeric3Ch &w) { return w.m_sAveraging; }
    static QString aperture(const CWidgetNumeric3Ch &w) { return w.m_sAperture; }
};

namespace {

using A = CWidgetNumericTestAccess;
using A3 = CWidgetNumeric3ChTestAccess;

// U+2212 is the typographic minus, not the ASCII hyphen. Expected strings must be built with it,
// because a "-" typed in a literal would never compare equal.
const QString c_sMinus(QChar(0x2212));
// U+03BC is the Greek letter mu. The micro sign U+00B5 looks the same but is another character and
// would fail the comparison.
const QString c_sMicro(QChar(0x03BC));
const double c_dNaN = std::numeric_limits<double>::quiet_NaN();

// The entry is found by its visible text, so a change to that text in the menu makes this return
// null and has to be repeated here.
QAction *nixieAction(CWidgetNumeric &cReadout)
{
    for (QAction *pAction : cReadout.findChildren<QAction *>()) {
        if (pAction->text() == QLatin1String("Nixie :-)"))
            return pAction;
    }
    return nullptr;
}

// The first column of row y that has exactly the colour cColor.
int leftmostOf(const QImage &cImage, int y, const QColor &cColor)
{
    // The comparison is exact, with no tolerance for blending, so the caller has to pass a colour
    // that reaches the image unchanged. The result is -1 if the row does not contain it.
    for (int x = 0; x < cImage.width(); ++x) {
        if (cImage.pixelColor(x, y) == cColor)
            return x;
    }
    return -1;
}

// The first opaque pixel of an icon scaled to iSize, in its middle row.
QPair<int, QColor> firstOpaque(const QString &sPath, int iSize)
{
    // The colour found here is later searched for in the rendered widget, which works only if the
    // widget scales the icon to the same pixels. An icon that fails to load has width 0, so the
    // loop is skipped and -1 comes back.
    const QImage cIcon = QPixmap(sPath).scaledToHeight(iSize, Qt::SmoothTransformation).toImage();
    for (int x = 0; x < cIcon.width(); ++x) {
        const QColor c = cIcon.pixelColor(x, iSize / 2);
        // Only a fully opaque pixel keeps its own colour when drawn. One with a lower alpha would
        // mix with the background, and leftmostOf() could not find it.
        if (c.alpha() == 255)
            return {x, c};
    }
    return {-1, QColor()};
}

} // namespace

class TestWidgetNumeric : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots. The fixed scale of 1.0 keeps pixel figures
    // such as the 440 x 100 size hint and the icon offsets independent of the screen the tests run
    // on.
    void initTestCase() { CStyleSheetRepository::setScreenScalingOverride(1.0); }

    void freshReadout()
    {
        // No setter has run yet, so these are the texts of the constructor: the dashes that also
        // stand for an invalid value, and a unit that is already dBm.
        CWidgetNumeric cReadout(nullptr);
        QCOMPARE(A::value(cReadout), QStringLiteral("- - - "));
        QCOMPARE(A::unit(cReadout), QStringLiteral("dBm"));
        QVERIFY(A::refLine(cReadout).isEmpty());
        QCOMPARE(cReadout.sizeHint(), QSize(440, 100));
        QCOMPARE(cReadout.focusPolicy(), Qt::WheelFocus);
        // "SIMULATION" is shown at start: clearing the flag changes the picture.
        cReadout.resize(440, 100);
        const QImage cWithStatus = render(cReadout);
        cReadout.SetSimulation(false);
        QVERIFY(render(cReadout) != cWithStatus);
    }

    void setters()
    {
        // One call and the texts expected after it. bValid is applied with setValid() just before
        // fnSet runs, because the setters choose between a number and the placeholder by that
        // state.
        struct Row {
            const char *pszName;
            bool bValid;
            std::function<void(CWidgetNumeric &)> fnSet;
            QString sValue, sUnit, sRef, sPeakLeft, sPeakRight, sAveraging, sAperture;
        };
        const QString sDash = QStringLiteral("- - - ");
        const QString x = QStringLiteral("x"); // the field keeps its previous text
        // Levels follow 10*log10(P/Pref): 1e-5 W against 1 mW gives -20.00 dBm, 1e-3 W against 1 W
        // gives -30.00 dBW, and a ratio of 2.0 gives 3.01 dB. Linear ratios appear as a deviation
        // from 1, so 1.05 reads 5.0 %, while peak over average stays a plain quotient: 2.5e-3 /
        // 1e-3 reads 2.50. An average of zero has no quotient and shows dashes.
        const Row c_asRows[] = {
            {"log dBm", true, [](CWidgetNumeric &w) { w.SetLogValue(1e-5, CPowerValue::UNIT_DBM); },
             " " + c_sMinus + "20.00", "dBm", "", x, x, x, x},
            {"log dBW", true, [](CWidgetNumeric &w) { w.SetLogValue(1e-3, CPowerValue::UNIT_DBW); },
             " " + c_sMinus + "30.00", "dBW", "", x, x, x, x},
            {"log invalid dBm", false, [](CWidgetNumeric &w) { w.SetLogValue(1e-3, CPowerValue::UNIT_DBM); },
             sDash, "dBm", "", x, x, x, x},
            {"log invalid dBW", false, [](CWidgetNumeric &w) { w.SetLogValue(1e-3, CPowerValue::UNIT_DBW); },
             sDash, "dBW", "", x, x, x, x},
            {"log invalid dBuV", false, [](CWidgetNumeric &w) { w.SetLogValue(1e-3, CPowerValue::UNIT_DBUV); },
             sDash, "dB" + c_sMicro + "V", "", x, x, x, x},
            {"log invalid W keeps unit", false, [](CWidgetNumeric &w) { w.SetLogValue(1e-3, CPowerValue::UNIT_W); },
             sDash, "start", "", x, x, x, x},
            {"log relative", true,
             [](CWidgetNumeric &w) { w.SetLogValueRel(2.0, 1e-3, CPowerValue::UNIT_DBM); },
             "   3.01", "dB", "Ref    0.00 dBm", x, x, x, x},
            {"log relative invalid", false,
             [](CWidgetNumeric &w) { w.SetLogValueRel(2.0, 1e-3, CPowerValue::UNIT_DBM); },
             sDash, "dB", "", x, x, x, x},
            {"log peak", true, [](CWidgetNumeric &w) { w.SetLogPkValues(1e-5, 2.0, CPowerValue::UNIT_DBM); },
             x, x, x, "Pk  " + c_sMinus + "20.00 dBm", "   3.01 dB Pk/Av", x, x},
            {"log peak relative", true,
             [](CWidgetNumeric &w) { w.SetLogPkValuesRel(1e-3, 2.0, CPowerValue::UNIT_DBM); },
             x, x, x, "Ref    0.00 dBm", "   3.01 dB Pk", x, x},
            {"log peak invalid", false, [](CWidgetNumeric &w) { w.SetLogPkValues(1e-5, 2.0, CPowerValue::UNIT_DBM); },
             x, x, x, "", "", x, x},
            {"watts", true, [](CWidgetNumeric &w) { w.SetWatts(2.5e-3); }, "   2.50", "mW", "", x, x, x, x},
            {"watts invalid", false, [](CWidgetNumeric &w) { w.SetWatts(2.5e-3); }, sDash, "W", "", x, x, x, x},
            {"watts peak", true, [](CWidgetNumeric &w) { w.SetWattsPk(2.5e-3, 1e-3); },
             x, x, x, "Pk    2.50 mW", "  2.50 Pk/Av", x, x},
            {"watts peak over zero average", true, [](CWidgetNumeric &w) { w.SetWattsPk(1e-3, 0.0); },
             x, x, x, "Pk    1.000 mW", "   --- Pk/Av", x, x},
            {"watts relative", true, [](CWidgetNumeric &w) { w.SetWattsRel(1e-3, 1.05); },
             "    5.0", "%", "Ref    1.000 mW", x, x, x, x},
            {"watts relative invalid", false, [](CWidgetNumeric &w) { w.SetWattsRel(1e-3, 1.05); },
             sDash, " ", "", x, x, x, x},
            {"watts peak relative", true, [](CWidgetNumeric &w) { w.SetWattsPkRel(1e-3, 1.05); },
             x, x, x, "Ref    1.000 mW", "    5.0 % Pk", x, x},
            {"voltage", true, [](CWidgetNumeric &w) { w.SetVoltage(0.5); }, "   0.500", " V", "", x, x, x, x},
            {"voltage invalid", false, [](CWidgetNumeric &w) { w.SetVoltage(0.5); }, sDash, "V", "", x, x, x, x},
            {"voltage peak", true, [](CWidgetNumeric &w) { w.SetVoltagePk(1.0, 0.5); },
             x, x, x, "Pk    1.000  V", "  2.00 Pk/Av", x, x},
            {"voltage relative invalid", false, [](CWidgetNumeric &w) { w.SetVoltageRel(0.5, 1.05); },
             sDash, " ", "", x, x, x, x},
            {"averaging 1", true, [](CWidgetNumeric &w) { w.SetAveraging(1); }, x, x, x, x, x, "Av OFF", x},
            {"averaging 16", true, [](CWidgetNumeric &w) { w.SetAveraging(16); }, x, x, x, x, x, "Av 16", x},
            {"averaging invalid", false, [](CWidgetNumeric &w) { w.SetAveraging(16); }, x, x, x, x, x, "", x},
            {"aperture", true, [](CWidgetNumeric &w) { w.SetAperture(0.02); }, x, x, x, x, x, x, "Aper 20 ms"},
            {"aperture invalid", false, [](CWidgetNumeric &w) { w.SetAperture(0.02); }, x, x, x, x, x, x, ""},
        };
        for (const Row &r : c_asRows) {
            // A new widget for each row keeps the texts of one setter from leaking into the next
            // row.
            CWidgetNumeric w(nullptr);
            // Start texts that every setter must either replace or keep.
            w.setValid(true);
            // These calls need the valid state set above, or they would store placeholders. The
            // absolute level comes last and leaves 0.00 dBm with an empty reference line. That
            // differs from what the rows write, for example -20.00, so a setter that did nothing
            // would be noticed.
            w.SetLogValueRel(2.0, 1e-3, CPowerValue::UNIT_DBM);
            w.SetWattsRel(1e-3, 1.05);
            w.SetLogValue(1e-3, CPowerValue::UNIT_DBM);
            w.SetLogPkValues(1e-3, 1.0, CPowerValue::UNIT_DBM);
            w.SetAveraging(4);
            w.SetAperture(1.0);
            // An invalid level empties a reference line left by a relative display.
            if (QByteArray(r.pszName) == "log invalid dBm")
                w.SetLogValueRel(2.0, 1e-3, CPowerValue::UNIT_DBM);
            // The start unit becomes mW here. The row then asks for an invalid level in watts and
            // expects dashes with mW still beside them, which could not be told from a reset to
            // dBm without this call.
            if (QByteArray(r.pszName) == "log invalid W keeps unit")
                w.SetWatts(2.5e-3);
            // The texts are copied before setValid() and the tested setter run. A field marked x
            // must therefore survive both calls, not just the setter.
            const QString sStartValue = A::value(w), sStartUnit = A::unit(w), sStartRef = A::refLine(w);
            const QString sStartLeft = A::peakLeft(w), sStartRight = A::peakRight(w);
            const QString sStartAv = A::averaging(w), sStartAper = A::aperture(w);
            w.setValid(r.bValid);
            r.fnSet(w);
            // Turns a table entry into the text to compare with: the marker x stands for the text
            // copied before the call, and any other entry, the empty string included, is taken
            // literally.
            const auto expect = [&](const QString &sWanted, const QString &sStart) {
                return sWanted == x ? sStart : sWanted;
            };
            const QByteArray sName(r.pszName);
            QVERIFY2(A::value(w) == expect(r.sValue, sStartValue), sName + ": value " + A::value(w).toUtf8());
            // The word "start" is handled apart from expect() and also resolves to the copied
            // unit. It marks the row in which keeping the unit is the very point of the test.
            const QString sUnit = r.sUnit == QLatin1String("start") ? sStartUnit : expect(r.sUnit, sStartUnit);
            QVERIFY2(A::unit(w) == sUnit, sName + ": unit " + A::unit(w).toUtf8());
            QVERIFY2(A::refLine(w) == expect(r.sRef, sStartRef), sName + ": reference " + A::refLine(w).toUtf8());
            QVERIFY2(A::peakLeft(w) == expect(r.sPeakLeft, sStartLeft), sName + ": peak " + A::peakLeft(w).toUtf8());
            QVERIFY2(A::peakRight(w) == expect(r.sPeakRight, sStartRight),
                     sName + ": peak ratio " + A::peakRight(w).toUtf8());
            QVERIFY2(A::averaging(w) == expect(r.sAveraging, sStartAv), sName + ": averaging " + A::averaging(w).toUtf8());
            QVERIFY2(A::aperture(w) == expect(r.sAperture, sStartAper), sName + ": aperture " + A::aperture(w).toUtf8());
        }
    }

    void resolutionAppliesFromNextSetter()
    {
        CWidgetNumeric w(nullptr);
        w.setValid(true);
        w.SetLogValue(1e-5, CPowerValue::UNIT_DBM);
        // Choosing a resolution does not reformat the stored text: -20.00 stays until the next
        // setter call, and the same level then comes out without a decimal point.
        w.slot_res(1);
        QCOMPARE(A::value(w), " " + c_sMinus + "20.00");
        w.SetLogValue(1e-5, CPowerValue::UNIT_DBM);
        QVERIFY2(!A::value(w).contains('.'), qPrintable(A::value(w)));
    }

    void holdDrawnOverSimulation()
    {
        CWidgetNumeric cBoth(nullptr), cHold(nullptr), cSimulation(nullptr);
        for (CWidgetNumeric *p : {&cBoth, &cHold, &cSimulation})
            p->resize(440, 100);
        // cBoth still has the simulation flag that a new readout starts with, while cHold has it
        // cleared. Equal pictures mean that hold hides the simulation text completely, and the
        // last check shows that the two texts do differ.
        cBoth.SetHold(true);
        cHold.SetHold(true);
        cHold.SetSimulation(false);
        QCOMPARE(render(cBoth), render(cHold));
        QVERIFY(render(cBoth) != render(cSimulation));
    }

    void frequencySelectiveBottomRow()
    {
        CWidgetNumeric w(nullptr);
        w.setValid(true);
        w.EnablePeak(true);
        w.SetWattsPk(2.5e-3, 1e-3);
        QCOMPARE(A::bottomRow(w), QStringList({"Pk    2.50 mW", "", "  2.50 Pk/Av"}));

        // Valid frequency-selective data takes over the bottom row although the peak display is
        // still enabled and its texts are still stored. The order is filter with bandwidth,
        // tracked frequency, attenuation; 9.6 dB is rounded to 10.
        CFqxMeasData cData;
        cData.valid = true;
        cData.filter = FQX_FILTER_LTE;
        cData.resBandwidth = 3e6;
        cData.attenuation = 9.6;
        w.SetFqxData(cData);
        QCOMPARE(A::bottomRow(w), QStringList({"LTE  3 MHz", "", "ATT 10 dB"}));
        // The middle text depends on freqTracking, not on the frequency alone: it was empty before
        // the flag was set and reads 1.5 GHz for 1.5e9 Hz afterwards.
        cData.freqTracking = true;
        cData.trackedFrequency = 1.5e9;
        w.SetFqxData(cData);
        QCOMPARE(A::bottomRow(w)[1], QStringLiteral("1.5 GHz"));

        // With default data and the peak display off, neither source may fill the row, but it must
        // still have three entries, since callers index it by position.
        w.SetFqxData(CFqxMeasData());
        w.EnablePeak(false);
        QCOMPARE(A::bottomRow(w), QStringList({"", "", ""}));
    }

    void keyNTogglesNixie()
    {
        CWidgetNumeric w(nullptr);
        w.resize(440, 100);
        w.setValid(true);
        w.SetLogValue(1e-5, CPowerValue::UNIT_DBM);
        QAction *pNixie = nixieAction(w);
        QVERIFY(pNixie);
        QVERIFY(pNixie->isCheckable());
        QVERIFY(!pNixie->isChecked());
        // The digital picture is kept so that the second key press can be held against it.
        // Returning to the same pixels shows that the nixie look leaves nothing behind, and
        // checking the action shows that key and menu share one state.
        const QImage cDigital = render(w);
        QTest::keyClick(&w, Qt::Key_N);
        QVERIFY(pNixie->isChecked());
        QVERIFY(render(w) != cDigital);
        QTest::keyClick(&w, Qt::Key_N);
        QVERIFY(!pNixie->isChecked());
        QCOMPARE(render(w), cDigital);
    }

    void tubeNames_data()
    {
        QTest::addColumn<QString>("sText");
        QTest::addColumn<bool>("bNegative");
        QTest::addColumn<QStringList>("pszTubes");
        // Digits are right-aligned over eight tubes and the decimal point takes a tube of its own:
        // 45.23 needs five, so three blanks lead. The sign is not in the list; it is reported
        // separately through the bool.
        const QStringList c_pszDigits = {"BLANK", "BLANK", "BLANK", "4", "5", "DOT_R", "2", "3"};
        QTest::newRow("negative") << " " + c_sMinus + "45.23" << true << c_pszDigits;
        QTest::newRow("positive") << "  45.23" << false << c_pszDigits;
        QTest::newRow("ascii minus") << "-45.123" << true
                                     << QStringList({"BLANK", "BLANK", "4", "5", "DOT_R", "1", "2", "3"});
        QTest::newRow("placeholder") << "- - - " << false << QStringList({"BLANK", "BLANK", "BLANK", "BLANK", "BLANK", "BLANK", "BLANK", "BLANK"});
        // The letter adds no entry at all, not even a blank, so this list has seven names where
        // the other rows have eight.
        QTest::newRow("no tube for letters") << "1e5" << false
                                             << QStringList({"BLANK", "BLANK", "BLANK", "BLANK", "BLANK", "1", "5"});
    }

    void tubeNames()
    {
        QFETCH(QString, sText);
        QFETCH(bool, bNegative);
        QFETCH(QStringList, pszTubes);
        // The flag starts as the opposite of the expected result. A tubeNames() that forgot to
        // write it would fail in the negative and the positive rows alike.
        bool bRead = !bNegative;
        QCOMPARE(CNixieRow::tubeNames(sText, &bRead), pszTubes);
        QCOMPARE(bRead, bNegative);
    }

    void nixieSignLamp()
    {
        QImage acPictures[2];
        for (int i = 0; i < 2; ++i) {
            CWidgetNumeric w(nullptr);
            w.resize(440, 100);
            w.setValid(true);
            // Both levels show the same digits with opposite signs: 10^-7.523 W is -75.23 dBW or
            // -45.23 dBm, and 10^1.523 W is 15.23 dBW or 45.23 dBm. Whatever differs between the
            // pictures must then come from the sign.
            w.SetLogValue(i == 0 ? std::pow(10.0, -7.523) : std::pow(10.0, 1.523), CPowerValue::UNIT_DBM);
            // Skipping two characters drops the leading space and the sign position, which is a
            // minus in one picture and a space in the other.
            QCOMPARE(A::value(w).mid(2), QStringLiteral("45.23"));
            nixieAction(w)->setChecked(true);
            acPictures[i] = render(w);
            if (i == 0)
                QVERIFY(saveScreenshot(w, "widgetnumeric_nixie").isEmpty());
        }
        const auto cell = nixieCell;
        // Sums the grey values of a cell. A lit lamp has to raise the sum, so the test needs no
        // knowledge of its exact colour or shape.
        const auto brightness = [](const QImage &cImage) {
            qint64 iSum = 0;
            for (int y = 0; y < cImage.height(); ++y)
                for (int x = 0; x < cImage.width(); ++x)
                    iSum += qGray(cImage.pixel(x, y));
            return iSum;
        };
        // Cell 0 is the sign lamp and must be brighter for the negative value. Cells 1 to 8 are
        // the tubes and must match pixel for pixel.
        QVERIFY(brightness(cell(acPictures[0], 0)) > brightness(cell(acPictures[1], 0)));
        for (int k = 1; k <= 8; ++k)
            QVERIFY2(cell(acPictures[0], k) == cell(acPictures[1], k), qPrintable(QString::number(k)));
        // The value fills the tubes as three blanks, 4, 5, point, 2, 3. Cells 1 and 3 are
        // therefore both blank and equal, while cell 4 shows a 4 and differs from its neighbours
        // on either side.
        QCOMPARE(cell(acPictures[0], 1), cell(acPictures[0], 3));
        QVERIFY(cell(acPictures[0], 3) != cell(acPictures[0], 4));
        QVERIFY(cell(acPictures[0], 4) != cell(acPictures[0], 5));
    }

    void iconPositions_data()
    {
        QTest::addColumn<bool>("bAllFlags");
        QTest::newRow("alone") << false;
        QTest::newRow("all four") << true;
    }

    void iconPositions()
    {
        QFETCH(bool, bAllFlags);
        for (const bool bWarning : {false, true}) {
            CWidgetNumeric w(nullptr);
            w.resize(440, 100);
            w.SetSimulation(false);
            // The offset icon is on when it is the icon being measured or when all flags are set.
            // In the "alone" rows exactly one icon is drawn, once the offset and once the warning.
            w.SetOffsetState(!bWarning || bAllFlags);
            w.SetDutyCycleState(bAllFlags);
            w.SetSParamState(bAllFlags);
            w.SetLevelWarning(bWarning);
            QImage cImage = render(w);
            const int h = A::infoLine(w);
            // The icon size follows the height of the info line but stays between 8 and 32 pixels,
            // so the expected positions hold for any font height.
            const int s = qBound(8, h, 32);
            const auto cPixel = firstOpaque(bWarning ? ":/32points/warning1.png" : ":/32points/offset.png", s);
            // Icons start at x = 5 and each takes its size plus 4 pixels. The warning comes fourth
            // when all flags are set: with s = 16 it starts at 5 + 3 * 20 = 65. cPixel.first adds
            // the transparent margin inside the icon itself.
            const int xExpected = (bWarning && bAllFlags ? 5 + 3 * (s + 4) : 5) + cPixel.first;
            // The icon's top lies 7 pixels below the info line. Adding s / 2 gives its middle row,
            // the same row that firstOpaque() sampled.
            const int x = leftmostOf(cImage, h + 7 + s / 2, cPixel.second);
            QVERIFY2(x == xExpected, qPrintable(QString("icon at %1, wanted %2 (size %3)").arg(x).arg(xExpected).arg(s)));
        }
    }

    void tinyReadoutPaints()
    {
        // There is no comparison here: the test passes if painting returns at all. Heights of 1
        // and 2 pixels leave hardly any room once the text lines are subtracted, so the layout
        // must cope with empty or negative space in both looks.
        for (const QSize cSize : {QSize(440, 1), QSize(1, 1), QSize(440, 2)}) {
            for (const bool bNixie : {false, true}) {
                CWidgetNumeric w(nullptr);
                w.resize(cSize);
                w.setValid(true);
                w.SetLogValue(1e-3, CPowerValue::UNIT_DBM);
                w.SetOffsetState(true);
                nixieAction(w)->setChecked(bNixie);
                render(w);
            }
        }
    }

    void screenshots()
    {
        CWidgetNumeric w(nullptr);
        w.resize(440, 120);
        w.setValid(true);
        w.SetLogValue(1e-5, CPowerValue::UNIT_DBM);
        w.EnablePeak(true);
        w.SetLogPkValues(2e-5, 2.0, CPowerValue::UNIT_DBM);
        w.SetAveraging(16);
        w.SetAperture(0.02);
        w.SetOffsetState(true);
        w.SetLevelWarning(true);
        QString sError = saveScreenshot(w, "widgetnumeric_digital");
        QVERIFY2(sError.isEmpty(), qPrintable(sError));

        CWidgetNumeric3Ch w3(nullptr);
        w3.resize(440, 160);
        // The NaN puts a row without a reading between two valid ones, so the picture covers the
        // placeholder as well.
        w3.SetLogValue(1e-5, c_dNaN, 1e-6, CPowerValue::UNIT_DBM);
        w3.SetAveraging(4);
        w3.SetAperture(0.01);
        w3.SetSParamState(true);
        sError = saveScreenshot(w3, "widgetnumeric3ch");
        QVERIFY2(sError.isEmpty(), qPrintable(sError));
    }

    void threeAntennaValues()
    {
        CWidgetNumeric3Ch w(nullptr);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(A3::value(w, i), QStringLiteral("- - - "));
            QCOMPARE(A3::unit(w, i), QStringLiteral(" dBm"));
        }
        // NaN marks a single antenna as having no reading. Its row falls back to the dashes but
        // keeps its unit, and the other two rows are not affected.
        w.SetLogValue(1e-5, c_dNaN, 1e-6, CPowerValue::UNIT_DBM);
        QCOMPARE(A3::value(w, 0), " " + c_sMinus + "20.00");
        QCOMPARE(A3::value(w, 1), QStringLiteral("- - - "));
        QCOMPARE(A3::value(w, 2), " " + c_sMinus + "30.00");
        QCOMPARE(A3::unit(w, 1), QStringLiteral(" dBm"));

        // Bit i of the mask enables antenna i, so 0x05 switches off the middle one. Unlike a
        // missing reading, this blanks the unit too.
        w.SetChEnable(0x05);
        QCOMPARE(A3::value(w, 1), QStringLiteral("- - - "));
        QCOMPARE(A3::unit(w, 1), QStringLiteral(" "));
        QCOMPARE(A3::unit(w, 2), QStringLiteral(" dBm"));
        // The mask acts at paint time: the row comes back with its last text.
        w.SetLogValue(1e-5, 1e-4, 1e-6, CPowerValue::UNIT_DBM);
        w.SetChEnable(0x07);
        QCOMPARE(A3::value(w, 1), " " + c_sMinus + "10.00");
    }

    void threeAntennaHysteresisPerAntenna()
    {
        CWidgetNumeric3Ch w(nullptr);
        w.SetWatts(2.5e-3, 2.5e-3, 1e-3);
        QCOMPARE(A3::value(w, 0), QStringLiteral("   2.50"));
        // The number format depends on the previous value of the same antenna. Falling from 2.5 to
        // 1.9 mW keeps two decimals (1.90), while rising from 1.0 to 1.9 mW keeps three (1.900). A
        // range shared between the antennas could not give both texts in one call.
        w.SetWatts(1.9e-3, 2.5e-3, 1.9e-3);
        QCOMPARE(A3::value(w, 0), QStringLiteral("   1.90"));
        QCOMPARE(A3::unit(w, 0), QStringLiteral(" mW"));
        QCOMPARE(A3::value(w, 1), QStringLiteral("   2.50"));
        QCOMPARE(A3::value(w, 2), QStringLiteral("   1.900"));
    }

    void threeAntennaInfoBeforeValues()
    {
        CWidgetNumeric3Ch w(nullptr);
        // No value has been set at this point. The averaging and aperture texts must not depend on
        // a measurement having arrived first.
        w.SetAveraging(1);
        QCOMPARE(A3::averaging(w), QStringLiteral("Av OFF"));
        w.SetAveraging(16);
        QCOMPARE(A3::averaging(w), QStringLiteral("Av 16"));
        w.SetAperture(0.02);
        QCOMPARE(A3::aperture(w), QStringLiteral("Aper 20 ms"));
    }

    void threeAntennaIgnoresKeys()
    {
        CWidgetNumeric3Ch w(nullptr);
        w.resize(440, 120);
        w.SetLogValue(1e-5, 1e-4, 1e-6, CPowerValue::UNIT_DBM);
        const QImage cBefore = render(w);
        // In the single readout this key switches to the nixie look. Here the picture and the
        // stored value have to stay as they were.
        QTest::keyClick(&w, Qt::Key_N);
        QCOMPARE(render(w), cBefore);
        QCOMPARE(A3::value(w, 0), " " + c_sMinus + "20.00");
        // Only the four resolutions: no look to switch to.
        QMenu *pMenu = w.findChild<QMenu *>();
        QVERIFY(pMenu);
        QCOMPARE(pMenu->actions().size(), 4);
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestWidgetNumeric)
#include "tst_widgetnumeric.moc"
