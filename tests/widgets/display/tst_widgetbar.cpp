/*
 * Renders a CWidgetBar into an image and checks single pixels, colours and label rectangles, and
 * reads the resulting scale and hold values through CWidgetBarTestAccess. Each test builds its own
 * bar, sets it up, feeds it with SetData and then calls render. The average hold ages with
 * painting, so the number of render calls matters in the tests that look at it. Pixel positions
 * assume the screen scaling of 1.0 that initTestCase sets.
 */
#include "CColorRepository.h"
#include "CLayoutCheck.h"
#include "CScreenshot.h"
#include "WidgetPicture.h"
#include "CStyleSheetRepository.h"
#include "CWidgetBar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>

// Collects the tests' reads of the bar's internals in one place; const references keep them from
// changing the bar. It stands outside the unnamed namespace so that other files can name it, as a
// friend declaration must.
struct CWidgetBarTestAccess {
    static double shownMin(const CWidgetBar &w) { return w.m_dShownMin; }
    static double shownMax(const CWidgetBar &w) { return w.m_dShownMax; }
    static double majorStep(const CWidgetBar &w) { return w.m_dMajorStep; }
    static double minorStep(const CWidgetBar &w) { return w.m_dMinorStep; }
    static double averageHold(const CWidgetBar &w) { return w.m_dAverageHold; }
    static int averageHoldAge(const CWidgetBar &w) { return w.m_iAverageHoldAge; }
    static QString unit(const CWidgetBar &w) { return w.unitText(); }
};

namespace {

using A = CWidgetBarTestAccess;


// Tells that something was drawn, not what: any colour but the background counts. The point must
// lie inside the image, because outside it pixelColor returns an invalid colour, which would count
// as painted.
bool painted(const QImage &cImage, int x, int y)
{
    return cImage.pixelColor(x, y) != c_cBackground;
}

// Looks for the exact colour, so a pixel blended with its surroundings doesn't match.
bool contains(const QImage &cImage, const QColor &cColor)
{
    for (int y = 0; y < cImage.height(); ++y)
        for (int x = 0; x < cImage.width(); ++x)
            if (cImage.pixelColor(x, y) == cColor)
                return true;
    return false;
}

// Whether a context-menu event opens a menu, and with how many entries.
int menuEntriesOnRightClick(CWidgetBar &cBar)
{
    // Stays -1 when no menu comes up, which differs from a menu with 0 entries.
    int iEntries = -1;
    // Queued before the event is sent, because a menu that runs its own event loop would hold up
    // sendEvent. The timer then fires inside that loop, counts the entries and closes the menu.
    QTimer::singleShot(0, [&iEntries]() {
        if (auto *pMenu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            iEntries = pMenu->actions().size();
            pMenu->close();
        }
    });
    QContextMenuEvent cEvent(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    QApplication::sendEvent(&cBar, &cEvent);
    // If no menu opened, the timer is still pending. It has to run before the return, as its
    // lambda refers to the local iEntries.
    QApplication::processEvents();
    return iEntries;
}

// The power ratio that the centred display shows as dDb.
double ratio(double dDb)
{
    // Turns 10 * log10 around: 3 dB gives about 1.995 and -4 dB about 0.398.
    return std::pow(10.0, dDb / 10.0);
}

} // namespace

class TestWidgetBar : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test; the fixed pixel positions below hold at this
    // scaling.
    void initTestCase() { CStyleSheetRepository::setScreenScalingOverride(1.0); }

    // Starts from the bar's defaults, -60 to 20 dBm. A power of 1e-3 W is 0 dBm, so the pointer
    // belongs at scaleX(0).
    void workedExample()
    {
        CWidgetBar cBar(nullptr);
        cBar.resize(440, 100);
        QCOMPARE(A::unit(cBar), QStringLiteral("dBm"));
        QCOMPARE(A::shownMin(cBar), -60.0);
        QCOMPARE(A::shownMax(cBar), 20.0);
        QCOMPARE(A::majorStep(cBar), 10.0);
        QCOMPARE(A::minorStep(cBar), 2.0);
        cBar.SetData(1e-3, 1e-3);
        const QImage cImage = render(cBar);
        // The scale starts at x 22 and is 396 px wide: 0 lies 60 of 80 dB along it, so 22 + 396 *
        // 60 / 80 = 319.
        QCOMPARE(cBar.scaleX(0.0), 319);
        // The tip at (319, 33); the triangle widens upwards to y 8.
        QVERIFY(painted(cImage, 319, 31));
        QVERIFY(painted(cImage, 319, 12));
        QVERIFY(painted(cImage, 324, 10));
        QVERIFY(!painted(cImage, 330, 12));
        QVERIFY(!painted(cImage, 319, 5));
        // The peak pointer mirrored below the scale.
        QVERIFY(painted(cImage, 319, 88));
        QVERIFY(!painted(cImage, 305, 88));
    }

    void stepSetsTicks()
    {
        CWidgetBar cBar(nullptr);
        cBar.resize(440, 100);
        cBar.SetData(0.0, 0.0);
        QImage cImage = render(cBar);
        // Large ticks reach 10 px into the scale, small ones 5 px.
        QVERIFY(painted(cImage, cBar.scaleX(-50), 33 + 8));
        // -55 is a multiple of neither 10 nor 2, so its column stays empty until the step becomes
        // 5. Testing 8 px down tells large ticks from small ones.
        QVERIFY(!painted(cImage, cBar.scaleX(-55), 33 + 8));
        QVERIFY(painted(cImage, cBar.scaleX(-58), 33 + 3));
        QVERIFY(!painted(cImage, cBar.scaleX(-59), 33 + 3));
        cBar.SetStep(5);
        // The small step is a fifth of the large one: 10 gave 2, and 5 gives 1, which puts a tick
        // at -59.
        QCOMPARE(A::minorStep(cBar), 1.0);
        cImage = render(cBar);
        QVERIFY(painted(cImage, cBar.scaleX(-55), 33 + 8));
        QVERIFY(painted(cImage, cBar.scaleX(-59), 33 + 3));
    }

    // Limits are passed in dBm and shown 30 lower in dBW: 20 becomes -10, and the default minimum
    // of -60 becomes -90. The same 1e-3 W now reads -30.
    void dbwShiftsTheScale()
    {
        CWidgetBar cBar(nullptr);
        cBar.resize(440, 100);
        cBar.setUnitdBW(true);
        cBar.SetMax(20);
        QCOMPARE(A::shownMax(cBar), -10.0);
        QCOMPARE(A::shownMin(cBar), -90.0);
        QCOMPARE(A::unit(cBar), QStringLiteral("dBW"));
        cBar.SetData(1e-3, 1e-3);
        const QImage cImage = render(cBar);
        QVERIFY(painted(cImage, cBar.scaleX(-30), 20));
        QVERIFY(!painted(cImage, cBar.scaleX(-20), 20));
    }

    void centredDisplay()
    {
        CWidgetBar cBar(nullptr);
        cBar.resize(440, 100);
        cBar.SetEnCentered(true);
        QCOMPARE(A::unit(cBar), QStringLiteral("dB"));
        // In the centred display the data are ratios: 1.0 is 0 dB, the middle of the scale.
        cBar.SetData(1.0, 1.0);
        const QImage cImage = render(cBar);
        QCOMPARE(cBar.scaleX(0.0), 22 + 396 / 2);
        QVERIFY(painted(cImage, 220, 20));

        // Each slot sets a range of plus and minus dHalf. The large step is a tenth of the whole
        // span and the small step a fifth of that: for cm_2, 2 dB give 0.2 and 0.04.
        const struct {
            const char *pszSlot;
            double dHalf, dMajor, dMinor;
        } c_asSpans[] = {{"cm_2", 1.0, 0.2, 0.04}, {"cm_1", 0.5, 0.1, 0.02}, {"cm_10", 5.0, 1.0, 0.2}, {"cm_20", 10.0, 2.0, 0.4}};
        for (const auto &s : c_asSpans) {
            // Calls the slot by its name, whatever its access level; the result is false if no
            // such slot exists.
            QVERIFY(QMetaObject::invokeMethod(&cBar, s.pszSlot));
            QCOMPARE(A::shownMax(cBar), s.dHalf);
            QCOMPARE(A::shownMin(cBar), -s.dHalf);
            QCOMPARE(A::majorStep(cBar), s.dMajor);
            QVERIFY(qFuzzyCompare(A::minorStep(cBar), s.dMinor));
        }
        // The span slots do nothing in the absolute display.
        cBar.SetEnCentered(false);
        // Sets the absolute range anew, so that the 20 checked below doesn't depend on what the
        // centred mode left behind.
        cBar.SetMin(-60);
        cBar.SetMax(20);
        QVERIFY(QMetaObject::invokeMethod(&cBar, "cm_1"));
        QCOMPARE(A::shownMax(cBar), 20.0);
    }

    // The held value is the one furthest from 0 dB, with its sign: -4 replaces 3. A smaller value
    // has to wait until the hold expires.
    void holdKeepsLargestMagnitude()
    {
        CWidgetBar cBar(nullptr);
        cBar.resize(440, 100);
        cBar.SetEnCentered(true);
        cBar.SetData(ratio(3.0), ratio(3.0));
        render(cBar);
        cBar.SetData(ratio(-4.0), ratio(-4.0));
        render(cBar);
        QVERIFY(qFuzzyCompare(A::averageHold(cBar), -4.0));
        cBar.SetData(ratio(-1.0), ratio(-1.0));
        // The -4 was taken in the render before. It outlasts 19 further paints, and the 20th,
        // after the loop, lets the current -1 in.
        for (int i = 1; i < 20; ++i) {
            render(cBar);
            QVERIFY2(qFuzzyCompare(A::averageHold(cBar), -4.0), qPrintable(QString::number(i)));
        }
        render(cBar);
        QVERIFY(qFuzzyCompare(A::averageHold(cBar), -1.0));
    }

    // The zone runs from the limit to the top of the scale, 20 by default, so a limit at or above
    // the top leaves nothing to fill.
    void limitZone_data()
    {
        QTest::addColumn<bool>("bEnabled");
        QTest::addColumn<double>("dLimit");
        QTest::addColumn<bool>("bZone");
        QTest::newRow("below the top") << true << 0.0 << true;
        QTest::newRow("switched off") << false << 0.0 << false;
        QTest::newRow("at the top") << true << 20.0 << false;
        QTest::newRow("above the top") << true << 30.0 << false;
    }

    void limitZone()
    {
        QFETCH(bool, bEnabled);
        QFETCH(double, dLimit);
        QFETCH(bool, bZone);
        CWidgetBar cBar(nullptr);
        cBar.resize(440, 100);
        cBar.SetEnLimit(bEnabled);
        cBar.SetLimitMax(dLimit);
        const QImage cImage = render(cBar);
        QCOMPARE(contains(cImage, CColorRepository().GetColor(CColorRepository::CursorLine, true)), bZone);
        if (bZone)
            QCOMPARE(cImage.pixelColor(cBar.scaleX(5), 50), CColorRepository().GetColor(CColorRepository::CursorLine, true));
    }

    // The zone reaches the upper end's number and the unit, and leaves each
    // on the plain background; no label touches another. Sizes and ranges of
    // the continuous-average window's bar.
    void limitZoneLeavesTheLabels_data()
    {
        QTest::addColumn<QSize>("cSize");
        QTest::addColumn<double>("dMin");
        QTest::addColumn<double>("dMax");
        QTest::addColumn<double>("dLimit");
        QTest::newRow("440 x 100, -60 to 20") << QSize(440, 100) << -60.0 << 20.0 << 5.0;
        QTest::newRow("640 x 100, -80 to 30") << QSize(640, 100) << -80.0 << 30.0 << 23.0;
        QTest::newRow("440 x 60, -80 to 30") << QSize(440, 60) << -80.0 << 30.0 << 20.0;
        QTest::newRow("900 x 140, -70 to 30") << QSize(900, 140) << -70.0 << 30.0 << 20.0;
    }

    void limitZoneLeavesTheLabels()
    {
        QFETCH(QSize, cSize);
        QFETCH(double, dMin);
        QFETCH(double, dMax);
        QFETCH(double, dLimit);
        CWidgetBar cBar(nullptr);
        cBar.resize(cSize);
        cBar.SetMin(dMin);
        cBar.SetMax(dMax);
        cBar.SetEnLimit(true);
        cBar.SetLimitMax(dLimit);
        const QImage cImage = render(cBar);
        const QColor cZone = CColorRepository().GetColor(CColorRepository::CursorLine, true);
        const QList<QRect> lstLabels = cBar.labelRects();
        // One number per 10 dB with both ends included, plus the unit: -60 to 20 gives 8 + 2 = 10
        // rectangles.
        QCOMPARE(lstLabels.size(), int(std::round((dMax - dMin) / 10)) + 2);
        QCOMPARE(LayoutCheck::touching(lstLabels), QString());
        for (const QRect &cLabel : lstLabels) {
            // QRect's bottom and right still belong to the rectangle, hence the <= in both loops.
            for (int y = cLabel.top(); y <= cLabel.bottom(); ++y)
                for (int x = cLabel.left(); x <= cLabel.right(); ++x)
                    QVERIFY2(cImage.pixelColor(x, y) != cZone, qPrintable(QString("zone at %1, %2").arg(x).arg(y)));
        }
        // Across the middle of the scale the zone fills all but the labels.
        const int y = cSize.height() / 2;
        for (int x = cBar.scaleX(dLimit); x < cBar.scaleX(dMax); ++x) {
            // Widens each label by 2 px, so pixels right beside a label may have either colour.
            const bool bInLabel = std::any_of(lstLabels.begin(), lstLabels.end(), [&](const QRect &r) {
                return r.adjusted(-2, -2, 2, 2).contains(x, y);
            });
            if (!bInLabel)
                QCOMPARE(cImage.pixelColor(x, y), cZone);
        }
    }

    // In the absolute display the helper's -1 shows that no popup opened at all.
    void menuOnlyWhenCentred()
    {
        CWidgetBar cBar(nullptr);
        cBar.resize(440, 100);
        QCOMPARE(menuEntriesOnRightClick(cBar), -1);
        cBar.SetEnCentered(true);
        QCOMPARE(menuEntriesOnRightClick(cBar), 4);
    }

    void degenerateSteps()
    {
        CWidgetBar cBar(nullptr);
        cBar.resize(440, 100);
        cBar.SetData(1e-3, 1e-3);
        render(cBar);
        // Taken after the first render; the two checks below measure from here whether a paint
        // aged the hold.
        const int iAge = A::averageHoldAge(cBar);
        cBar.SetStep(-10);
        // With a negative step the grid colour is missing from the whole image, and the hold
        // doesn't age either.
        QVERIFY(!contains(render(cBar), CColorRepository().GetColor(CColorRepository::AppLcdGrid, true)));
        QCOMPARE(A::averageHoldAge(cBar), iAge);
        // A positive step too fine to draw: the scale lines without a tick row.
        cBar.SetStep(1e-9);
        const QImage cImage = render(cBar);
        QVERIFY(painted(cImage, 100, 33));
        // Over 80 dB, a step of 1e-9 would mean 8e10 ticks. The row is left out, but the rest of
        // the paint runs and ages the hold by one.
        QVERIFY(!painted(cImage, cBar.scaleX(-50), 33 + 8));
        QCOMPARE(A::averageHoldAge(cBar), iAge + 1);
    }

    // Fails just when saving reports an error; the pictures themselves are not compared with
    // anything.
    void screenshots()
    {
        CWidgetBar cBar(nullptr);
        cBar.resize(440, 100);
        cBar.SetEnLimit(true);
        cBar.SetLimitMax(5);
        // 2e-3 W is about 3 dBm and 1e-2 W is 10 dBm, so the two values lie on either side of the
        // limit of 5.
        cBar.SetData(2e-3, 1e-2);
        QString sError = saveScreenshot(cBar, "widgetbar_absolute");
        QVERIFY2(sError.isEmpty(), qPrintable(sError));
        cBar.SetEnCentered(true);
        // Narrows the range to plus and minus 1 dB, within which 0.3 and 0.7 dB stand well apart.
        QVERIFY(QMetaObject::invokeMethod(&cBar, "cm_2"));
        cBar.SetData(ratio(0.3), ratio(0.7));
        sError = saveScreenshot(cBar, "widgetbar_centred");
        QVERIFY2(sError.isEmpty(), qPrintable(sError));
    }
};

// Unlike the appless variant, this main creates a QApplication, which widgets need.
QTEST_MAIN(TestWidgetBar)
#include "tst_widgetbar.moc"
