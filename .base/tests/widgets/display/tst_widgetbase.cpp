/*
 * Tests the base class of the charts, mostly by painting with its drawing helpers into an
 * off-screen image and measuring the pixels. render fills an image with a marker colour, hands a
 * painter to a lambda and returns the picture; paintedRect, isPainted and contains then examine
 * it. One chart serves the whole run, so init puts its mode flags back before each test row, as
 * conversions, colours and transparency depend on them. Screen scaling is pinned to 1.0 because
 * the expected positions are plain pixel numbers.
 */
#include "CFontRepository.h"
#include "CStyleSheetRepository.h"
#include "CWidgetBase.h"

#include <QPainter>
#include <QtTest>

namespace {

// Exposes what derived charts set and read.
class CTestChart : public CWidgetBase
{
public:
    using CWidgetBase::CWidgetBase;
    void setLinear(bool bOn) { m_bLinear = bOn; }
    bool hardcopy() const { return m_bHardcopy; }
    int baseMargin() const { return m_iBaseMargin; }
    // The QRect only carries four numbers: its width and height slots hold the right and bottom
    // margins, so right() and bottom() of the result mean nothing.
    QRect margins() const { return QRect(m_iLeftMargin, m_iTopMargin, m_iRightMargin, m_iBottomMargin); }
    int smallFontHeight() const { return m_iSmallFontHeight; }
    int largeFontHeight() const { return m_iLargeFontHeight; }
    QColor color(CColorRepository::ColorId eId) const { return m_cColors.GetColor(eId, true); }
};

// Close to black but not equal to it, so black text and pens still count as painted.
const QColor c_cBackground(1, 2, 3);

// An image in a colour that no drawing operation uses, painted by one call.
template <typename F>
QImage render(F fnDraw, QSize cSize = QSize(400, 300))
{
    QImage cImage(cSize, QImage::Format_ARGB32);
    cImage.fill(c_cBackground);
    QPainter cPainter(&cImage);
    // A fixed font keeps text widths and heights the same in all tests; the legend and arrow tests
    // build their metrics from this same font.
    cPainter.setFont(CFontRepository::GetExactFont(14));
    fnDraw(cPainter);
    return cImage;
}

QRect paintedRect(const QImage &cImage)
{
    // Starts out null and grows by one pixel at a time, so isNull() on the result means that
    // nothing was painted.
    QRect cRect;
    for (int y = 0; y < cImage.height(); ++y) {
        for (int x = 0; x < cImage.width(); ++x) {
            if (cImage.pixelColor(x, y) != c_cBackground)
                cRect |= QRect(x, y, 1, 1);
        }
    }
    return cRect;
}

// The position must lie inside the image: pixelColor answers an outside one with an invalid
// colour, which would count as painted.
bool isPainted(const QImage &cImage, int x, int y)
{
    return cImage.pixelColor(x, y) != c_cBackground;
}

bool contains(const QImage &cImage, const QColor &cColor)
{
    for (int y = 0; y < cImage.height(); ++y) {
        for (int x = 0; x < cImage.width(); ++x) {
            // Only an exact match counts, so the colour has to appear in a fully covered pixel,
            // not just in a blended edge.
            if (cImage.pixelColor(x, y) == cColor)
                return true;
        }
    }
    return false;
}

// True when both rectangles agree within iSlack pixels on every edge
// (pens and anti-aliasing reach a pixel past the geometry).
bool near(const QRect &cActual, const QRect &cExpected, int iSlack)
{
    return qAbs(cActual.left() - cExpected.left()) <= iSlack && qAbs(cActual.top() - cExpected.top()) <= iSlack
        && qAbs(cActual.right() - cExpected.right()) <= iSlack
        && qAbs(cActual.bottom() - cExpected.bottom()) <= iSlack;
}

// Prints the inclusive corners, the same four edges that near compares.
QString rectText(const QRect &c)
{
    return QString("(%1,%2)-(%3,%4)").arg(c.left()).arg(c.top()).arg(c.right()).arg(c.bottom());
}

} // namespace

class TestWidgetBase : public QObject
{
    Q_OBJECT

    CTestChart *m_pChart = nullptr;
    // Owns the chart through Qt's parent relation, so deleting it deletes the chart as well.
    QWidget *m_pParent = nullptr;

private slots:
    void initTestCase()
    {
        // Scaling and colour set come before the chart, which holds font heights and margins as
        // members from its construction on.
        CStyleSheetRepository::setScreenScalingOverride(1.0);
        CColorRepository::setColorSet(CColorRepository::SetCopper);
        m_pParent = new QWidget;
        m_pParent->resize(320, 240);
        m_pChart = new CTestChart(m_pParent);
    }
    void cleanupTestCase()
    {
        delete m_pParent;
        CStyleSheetRepository::clearScreenScalingOverride();
    }
    void init()
    {
        m_pChart->setLinear(false);
        m_pChart->SetHardcopyColors(false);
        m_pChart->m_bNoTransparency = false;
    }

    void construction()
    {
        int iSmall = 0;
        int iLarge = 0;
        CFontRepository::GetFont(CFontRepository::FontSmall, &iSmall);
        CFontRepository::GetFont(CFontRepository::FontLarge, &iLarge);
        QCOMPARE(m_pChart->smallFontHeight(), iSmall);
        QCOMPARE(m_pChart->largeFontHeight(), iLarge);
        // Integer arithmetic: a small font height of 13 gives a base margin of 39 / 2 = 19 and a
        // bottom margin of 6 x 19 = 114.
        const int iBase = (3 * iSmall) / 2;
        QCOMPARE(m_pChart->baseMargin(), iBase);
        QCOMPARE(m_pChart->margins(), QRect(iBase, iBase, iBase, 6 * iBase));

        // The chart is expected to take over the size of its parent, which was resized before the
        // chart was created.
        QCOMPARE(m_pChart->size(), QSize(320, 240));
        // The parent is never shown, so isVisible would be false here; isHidden looks at the
        // chart's own state.
        QVERIFY(!m_pChart->isHidden());
        QVERIFY(m_pChart->hasMouseTracking());
        QCOMPARE(m_pChart->sizeHint(), QSize(250, 250));
        QCOMPARE(m_pChart->minimumSizeHint(), QSize(250, 250));
        QCOMPARE(m_pChart->sizePolicy(), QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));
        QVERIFY(!m_pChart->IsLinearMode());
        QVERIFY(!m_pChart->m_bSimulation && !m_pChart->m_bNoTransparency && !m_pChart->m_bNoAntiAliasing);
    }

    void hardcopySwitchesTheColours()
    {
        // Recorded before the switch, so that the return to screen colours is compared with what
        // the chart really used.
        const QColor cScreen = m_pChart->color(CColorRepository::TextboxBackground);
        m_pChart->SetHardcopyColors(true);
        QVERIFY(m_pChart->hardcopy());
        QCOMPARE(m_pChart->color(CColorRepository::TextboxBackground), QColor(Qt::white));
        m_pChart->SetHardcopyColors(false);
        QVERIFY(!m_pChart->hardcopy());
        QCOMPARE(m_pChart->color(CColorRepository::TextboxBackground), cScreen);
    }

    void levelToString_data()
    {
        QTest::addColumn<bool>("linear");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("relative");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QString>("text");
        // The number is right-aligned in seven characters and the unit follows, with a blank where
        // a letter is missing: " dBm", " dB ", " mW", " W ".
        QTest::newRow("dBm") << false << -12.3456 << false << 2 << false << " -12.35 dBm";
        QTest::newRow("dB") << false << 3.0 << true << 1 << false << "    3.0 dB ";
        QTest::newRow("dBm trimmed") << false << -12.5 << false << 3 << true << "-12.5 dBm";
        // Zeros are trimmed after the padding, and a bare decimal point goes too: "    3.0"
        // becomes "    3" and keeps its four blanks. In the row above, "-12.500" fills the field
        // and leaves "-12.5".
        QTest::newRow("dB trimmed to integer") << false << 3.0 << true << 1 << true << "    3 dB ";
        // In linear mode the value is in watts and gets an SI prefix by magnitude: 0.0015 becomes
        // 1.500 mW, 1500 becomes 1.5 kW, and the sign plays no part in the choice. Zero has no
        // magnitude and stays plain W.
        QTest::newRow("linear milli") << true << 0.0015 << false << 3 << false << "  1.500 mW";
        QTest::newRow("linear watts") << true << 2.0 << false << 2 << false << "   2.00 W ";
        QTest::newRow("linear ignores relative") << true << 2.0 << true << 2 << false << "   2.00 W ";
        QTest::newRow("linear kilo") << true << 1500.0 << false << 1 << false << "    1.5 kW";
        QTest::newRow("linear pico") << true << -4e-12 << false << 1 << false << "   -4.0 pW";
        QTest::newRow("linear zero") << true << 0.0 << false << 2 << false << "   0.00 W ";
        QTest::newRow("linear trimmed") << true << 0.0015 << false << 3 << true << "  1.5 mW";
    }
    void levelToString()
    {
        QFETCH(bool, linear);
        QFETCH(double, value);
        QFETCH(bool, relative);
        QFETCH(int, decimals);
        QFETCH(bool, trim);
        m_pChart->setLinear(linear);
        // QTEST fetches the expected value from the "text" column itself.
        QTEST(m_pChart->LevelToString(value, relative, decimals, trim), "text");
    }

    void convertsSingleValues()
    {
        // Outside linear mode watts become dBm, 10 x log10(value / 1 mW), so 1 mW is 0.
        QCOMPARE(m_pChart->ConvertToTargetScale(1e-3), 0.0);
        // The sign is dropped before the logarithm: -10 mW gives 10 dBm.
        QCOMPARE(m_pChart->ConvertToTargetScale(-1e-2), 10.0);
        // The formula would give -90 here, but a level this small is already expected to yield the
        // floor of -99.99, just like zero.
        QCOMPARE(m_pChart->ConvertToTargetScale(1e-12), -99.99);
        QCOMPARE(m_pChart->ConvertToTargetScale(0.0), -99.99);
        m_pChart->setLinear(true);
        QCOMPARE(m_pChart->ConvertToTargetScale(0.0), 0.0);
        // In linear mode values pass through unchanged.
        QCOMPARE(m_pChart->ConvertToTargetScale(1e-3), 1e-3);
    }

    void convertsArrays()
    {
        double aIn[] = { 0.0, 1e-3, 0.0, 1e-2 };
        double aOut[] = { 7.0, 7.0, 7.0, 7.0 };
        QVERIFY(m_pChart->ConvertToTargetScale(aOut, aIn, 4));
        QCOMPARE(QList<double>(aOut, aOut + 4), (QList<double>{ 0.0, 0.0, 0.0, 10.0 }));
        // The input array is altered as well: its zeros are replaced, here by 1e-3, and that is
        // why their outputs are 0 dBm and not the floor. Callers that need the raw samples must
        // keep a copy.
        QCOMPARE(QList<double>(aIn, aIn + 4), (QList<double>{ 1e-3, 1e-3, 1e-3, 1e-2 }));

        double aZeros[] = { 0.0, 1e-13 };
        double aUntouched[] = { 7.0, 7.0 };
        // With no usable value among the inputs the call reports false and writes to neither
        // array. A count of 0 gives false too.
        QVERIFY(!m_pChart->ConvertToTargetScale(aUntouched, aZeros, 2));
        QCOMPARE(QList<double>(aUntouched, aUntouched + 2), (QList<double>{ 7.0, 7.0 }));
        QCOMPARE(aZeros[1], 1e-13);
        QVERIFY(!m_pChart->ConvertToTargetScale(aUntouched, aZeros, 0));

        m_pChart->setLinear(true);
        // Linear mode needs no logarithm, so the same tiny values are accepted and copied as they
        // are.
        QVERIFY(m_pChart->ConvertToTargetScale(aUntouched, aZeros, 2));
        QCOMPARE(QList<double>(aUntouched, aUntouched + 2), (QList<double>{ 0.0, 1e-13 }));
    }

    void boxesStopAtTheRightLimit_data()
    {
        QTest::addColumn<bool>("jumbo");
        QTest::addColumn<int>("rightLimit");
        QTest::addColumn<bool>("drawn");
        // The box starts at x = 50 and is 150 wide, so its right edge is at 200. A limit of 200
        // still admits it and 199 does not.
        QTest::newRow("box at the limit") << false << 200 << true;
        QTest::newRow("box one pixel past") << false << 199 << false;
        QTest::newRow("jumbo at the limit") << true << 200 << true;
        QTest::newRow("jumbo one pixel past") << true << 199 << false;
    }
    void boxesStopAtTheRightLimit()
    {
        QFETCH(bool, jumbo);
        QFETCH(int, rightLimit);
        QFETCH(bool, drawn);
        // The drawing calls take the top before the left: 10 is y and 50 is x.
        const QImage cImage = render([&](QPainter &p) {
            if (jumbo)
                m_pChart->drawBoxJumbo(p, 10, 50, "Peak", "-12.34 dBm", rightLimit);
            else
                m_pChart->drawBox(p, 10, 50, "Marker|1", "Level|-3 dBm", "", "Time|2 us", rightLimit);
        });
        const QRect cPainted = paintedRect(cImage);
        // A box that does not fit is left out completely, not clipped.
        QCOMPARE(!cPainted.isNull(), drawn);
        if (drawn) {
            QVERIFY2(near(cPainted, QRect(50, 10, 150, 65), 1), qPrintable(rectText(cPainted)));
            QVERIFY(contains(cImage, m_pChart->color(CColorRepository::TextboxBackground)));
            QVERIFY(contains(cImage, m_pChart->color(CColorRepository::TextboxBackgroundFr)));
        }
    }

    void boxSplitsLinesAndRestoresThePainter()
    {
        QFont cFontAfter;
        // Starts as the opposite of the expected result, so the check below also fails if the
        // lambda never stores the hint.
        bool bAntiAliasedAfter = true;
        const QImage cSplit = render([&](QPainter &p) {
            p.setRenderHint(QPainter::Antialiasing, false);
            const QFont cBefore = p.font();
            // The other three texts stay empty, so whatever is found in the rows examined below
            // comes from this line. The bar splits it into a left and a right part.
            m_pChart->drawBox(p, 10, 50, "", "Left|Right", "", "", 400);
            cFontAfter = p.font();
            bAntiAliasedAfter = p.testRenderHint(QPainter::Antialiasing);
            // A failed QCOMPARE returns from the lambda only, but the test is still marked as
            // failed.
            QCOMPARE(cFontAfter, cBefore);
        });
        QVERIFY(!bAntiAliasedAfter);
        // Text at both ends of the line's rectangle (x 55 to 195), none between.
        const QColor cFill = m_pChart->color(CColorRepository::TextboxBackground);
        // Inside the box the reference is the fill, not the image background: any other colour in
        // rows 27 to 41 counts as text.
        auto hasText = [&](int iFrom, int iTo) {
            for (int x = iFrom; x < iTo; ++x) {
                for (int y = 27; y < 42; ++y) {
                    if (cSplit.pixelColor(x, y) != cFill)
                        return true;
                }
            }
            return false;
        };
        QVERIFY(hasText(55, 70));
        QVERIFY(!hasText(100, 150));
        QVERIFY(hasText(180, 195));
    }

    void hardcopyColoursAndTheScreenFrameOfTableEx()
    {
        m_pChart->SetHardcopyColors(true);
        const QImage cBox = render([&](QPainter &p) { m_pChart->drawBox(p, 10, 50, "", "", "", "", 400); });
        const QImage cTable = render([&](QPainter &p) {
            m_pChart->drawTableEx(p, 10, 50, "Pulse", { "Width" }, { "2 us" }, 200, 120);
        });
        m_pChart->SetHardcopyColors(false);
        const CColorRepository cScreen;
        // (120, 50) lies inside the box, which spans x 50 to 200 and y 10 to 75, and follows the
        // hardcopy colours.
        QCOMPARE(cBox.pixelColor(120, 50), QColor(Qt::white));
        // (150, 110) lies in the lower part of the 200 x 120 table at (50, 10). It keeps the
        // screen colour although the table was drawn in hardcopy mode.
        QCOMPARE(cTable.pixelColor(150, 110), cScreen.GetColor(CColorRepository::TextboxBackground, true));
    }

    void centredMessage()
    {
        const QColor cRed(200, 0, 0);
        const QImage cImage = render([&](QPainter &p) {
            // The area is passed as x1, x2, y1, y2, so its centre is (200, 100).
            m_pChart->drawCenterMessage(p, "Invalid time per division", 100, 300, 50, 150, cRed);
        });
        const QRect cPainted = paintedRect(cImage);
        QVERIFY(!cPainted.isNull());
        QVERIFY2(qAbs(cPainted.center().x() - 200) <= 1 && qAbs(cPainted.center().y() - 100) <= 1,
                 qPrintable(rectText(cPainted)));
        QVERIFY(cPainted.width() > 12 && cPainted.height() > 6);
        // One pixel in from the left edge at half height is the border, drawn in the message
        // colour; the panel background fills the inside.
        QCOMPARE(cImage.pixelColor(cPainted.left() + 1, cPainted.center().y()), cRed);
        QVERIFY(contains(cImage, m_pChart->color(CColorRepository::PanelBackground)));
    }

    void centredMessageNeedsTextAndArea_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("area"); // x1, y1, x2, y2 as left, top, right, bottom
        QTest::newRow("empty text") << "" << QRect(QPoint(100, 50), QPoint(300, 150));
        QTest::newRow("no width") << "Note" << QRect(QPoint(100, 50), QPoint(100, 150));
        // QRect keeps the corners as given, so top() is 150 and bottom() is 50, and the area
        // arrives upside down.
        QTest::newRow("negative height") << "Note" << QRect(QPoint(100, 150), QPoint(300, 50));
    }
    void centredMessageNeedsTextAndArea()
    {
        QFETCH(QString, text);
        QFETCH(QRect, area);
        const QImage cImage = render([&](QPainter &p) {
            m_pChart->drawCenterMessage(p, text, area.left(), area.right(), area.top(), area.bottom(), Qt::red);
        });
        QVERIFY(paintedRect(cImage).isNull());
    }

    void tablesWithListsOfDifferentLengths()
    {
        const QStringList pszThree{ "Rise", "Fall", "Width" };
        const QStringList pszTwo{ "1 us", "2 us" };
        const QImage cTable = render([&](QPainter &p) {
            // Three names against two values: the plain table draws nothing at all when the lists
            // differ in length.
            m_pChart->drawTable(p, 10, 10, "Pulse", pszThree, pszTwo, 200, 150, -1);
        });
        QVERIFY(paintedRect(cTable).isNull());

        // The extended table draws the rows that both lists have.
        const QImage cLonger = render([&](QPainter &p) {
            m_pChart->drawTableEx(p, 10, 10, "Pulse", pszThree, pszTwo, 200, 150);
        });
        const QImage cSame = render([&](QPainter &p) {
            m_pChart->drawTableEx(p, 10, 10, "Pulse", pszThree.mid(0, 2), pszTwo, 200, 150);
        });
        QVERIFY(!paintedRect(cLonger).isNull());
        QCOMPARE(cLonger, cSame);
        // One name against two values leaves a single row. The picture has to change, which rules
        // out that the two above are equal merely because rows are not drawn.
        const QImage cShorterNames = render([&](QPainter &p) {
            m_pChart->drawTableEx(p, 10, 10, "Pulse", pszThree.mid(0, 1), pszTwo, 200, 150);
        });
        QVERIFY(cShorterNames != cSame);
    }

    void tableFitsTheLongestRow()
    {
        const QStringList pszNames{ "  Rise time ", "W" };
        const QStringList pszValues{ " 1.5 us", "2" };
        // -1 asks the table to work out the character count from its rows; a positive number sets
        // it.
        auto draw = [&](int iMaxChars) {
            return render([&](QPainter &p) {
                m_pChart->drawTable(p, 10, 10, "Pulse", pszNames, pszValues, 120, 200, iMaxChars);
            });
        };
        const QImage cFitted = draw(-1);
        QVERIFY(!paintedRect(cFitted).isNull());
        // The longest row counts 9 + 6 = 15 characters with the surrounding blanks removed; with
        // them it would be 12 + 7 = 19.
        QCOMPARE(cFitted, draw(15)); // "Rise time" and "1.5 us"
        // A different count has to change the picture, or the equality above would prove nothing.
        QVERIFY(cFitted != draw(30));
        QVERIFY(near(paintedRect(cFitted), QRect(10, 10, 120, 200), 1));
    }

    void legendWithMoreNamesThanColours()
    {
        const QColor cRed(220, 0, 0);
        const QColor cGreen(0, 160, 0);
        const QColor cBlue(0, 0, 200);
        auto legend = [&](const QList<QString> &pszNames, const QList<QColor> &cColors) {
            return render([&](QPainter &p) { m_pChart->drawLegend(p, pszNames, cColors, 20, 20, 380); });
        };
        const QImage cTwo = legend({ "Avg", "Peak" }, { cRed, cGreen });
        // The third name has no colour and is dropped.
        QCOMPARE(legend({ "Avg", "Peak", "Min" }, { cRed, cGreen }), cTwo);
        // An empty name is skipped together with its colour, so green stays with "Peak" and blue
        // is not used.
        QCOMPARE(legend({ "Avg", "", "Peak" }, { cRed, cBlue, cGreen }), cTwo);

        // The first chip sits at the right edge, the next one left of it.
        const QFontMetrics cMetrics(CFontRepository::GetExactFont(14));
        const int twAvg = cMetrics.horizontalAdvance("AvgM");
        const int twPeak = cMetrics.horizontalAdvance("PeakM");
        // With example widths of 40 and 48, the first chip covers about 340 to 380 and is probed
        // at 356; the second covers about 288 to 336 and is probed at 330. Row 23 lies 2 pixels
        // below the top of the chips.
        QCOMPARE(cTwo.pixelColor(380 - twAvg / 2 - 4, 23), cRed);
        QCOMPARE(cTwo.pixelColor(380 - twAvg - 10, 23), cGreen);
        // Chips of the name's width plus an "M", 4 pixels apart.
        const QRect cExpected(QPoint(380 - twAvg - 4 - twPeak - 1, 21), QPoint(380, 38));
        const QRect cPainted = paintedRect(cTwo);
        QVERIFY2(near(cPainted, cExpected, 1), qPrintable(rectText(cPainted) + " " + rectText(cExpected)));
    }

    void arrowShapes_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("shifted");
        QTest::addColumn<QRect>("extent");
        // At (200, 150) with length 20 and half-width 10.
        QTest::newRow("up") << 0 << false << QRect(QPoint(190, 150), QPoint(210, 170));
        // Unshifted, the arrow's tip is at the given point and the body lies behind it. Shifting
        // moves it by its own length along its direction, so the up arrow goes from y 150 to 170
        // to y 130 to 150 and its base is at the point.
        QTest::newRow("up shifted") << 0 << true << QRect(QPoint(190, 130), QPoint(210, 150));
        QTest::newRow("down") << 1 << false << QRect(QPoint(190, 130), QPoint(210, 150));
        QTest::newRow("down shifted") << 1 << true << QRect(QPoint(190, 150), QPoint(210, 170));
        QTest::newRow("right") << 2 << false << QRect(QPoint(180, 140), QPoint(200, 160));
        QTest::newRow("right shifted") << 2 << true << QRect(QPoint(200, 140), QPoint(220, 160));
        QTest::newRow("left") << 3 << false << QRect(QPoint(200, 140), QPoint(220, 160));
        QTest::newRow("left shifted") << 3 << true << QRect(QPoint(180, 140), QPoint(200, 160));
        // The two-headed shapes are centred on the point and reach 18 pixels each way instead of
        // the full length of 20.
        QTest::newRow("up and down") << 4 << false << QRect(QPoint(190, 132), QPoint(210, 168));
        QTest::newRow("left and right") << 5 << false << QRect(QPoint(182, 140), QPoint(218, 160));
        // The diamond extends the length to each side and the half-width up and down, giving 40 x
        // 20 pixels.
        QTest::newRow("diamond") << 6 << false << QRect(QPoint(180, 140), QPoint(220, 160));
    }
    void arrowShapes()
    {
        QFETCH(int, shape);
        QFETCH(bool, shifted);
        QFETCH(QRect, extent);
        const QImage cImage = render([&](QPainter &p) {
            m_pChart->drawArrow(p, 200, 150, CWidgetBase::ArrowType(shape), QColor(0, 120, 200), shifted, 20, 10,
                                false);
        });
        const QRect cPainted = paintedRect(cImage);
        QVERIFY2(near(cPainted, extent, 1), qPrintable(rectText(cPainted)));
    }

    void arrowFillsAndDefaults()
    {
        const QColor cColor(0, 120, 200);
        auto arrow = [&](int iShape, int iLength, int iHalfWidth, bool bPanelFill) {
            return render([&](QPainter &p) {
                m_pChart->drawArrow(p, 200, 150, CWidgetBase::ArrowType(iShape), cColor, false, iLength,
                                    iHalfWidth, bPanelFill);
            });
        };
        // The shapes are numbered 0 to 6; a number beyond either end draws nothing.
        QVERIFY(paintedRect(arrow(7, 20, 10, false)).isNull());
        QVERIFY(paintedRect(arrow(-1, 20, 10, false)).isNull());

        const int iLine = QFontMetrics(CFontRepository::GetExactFont(14)).height();
        // A zero in either size replaces both by the line height of the painter's font, so the 30
        // in the next check is discarded as well.
        QCOMPARE(arrow(0, 0, 10, false), arrow(0, iLine, iLine, false));
        QCOMPARE(arrow(0, 30, 0, false), arrow(0, iLine, iLine, false));

        // (200, 165) is 15 pixels behind the tip and inside the outline, so it shows the fill: the
        // arrow's own colour, or the panel background when bPanelFill is set.
        QCOMPARE(arrow(0, 20, 10, false).pixelColor(200, 165), cColor);
        QCOMPARE(arrow(0, 20, 10, true).pixelColor(200, 165), m_pChart->color(CColorRepository::PanelBackground));
        // The centre of the diamond is neither the plain colour nor the background, so its fill
        // differs from that of the arrows.
        QColor cDiamond = arrow(6, 20, 10, false).pixelColor(200, 150);
        QVERIFY2(cDiamond != cColor && cDiamond != c_cBackground, qPrintable(cDiamond.name()));
    }

    void vertCursorOutsideThePlot()
    {
        const QColor cColor(0, 200, 100);
        auto cursors = [&](int iX1) {
            return render([&](QPainter &p) {
                m_pChart->drawVertCsrLines(p, iX1, 150, 50, 300, 20, 200, cColor, true);
            });
        };
        // The plot spans x 50 to 300 and y 20 to 200, so a first cursor at 20 is outside. Only the
        // span along the bottom is moved to the plot's edge; the cursor's own line is left out.
        const QImage cImage = cursors(20);
        const QRect cPainted = paintedRect(cImage);
        // One pixel left of the plot is allowed for the pen.
        QVERIFY2(cPainted.left() >= 49, qPrintable(rectText(cPainted)));
        QVERIFY(isPainted(cImage, 60, 199));  // the span from xMin
        QVERIFY(!isPainted(cImage, 50, 100)); // no cursor line at the clamped position
        QCOMPARE(cImage.pixelColor(150, 100), cColor);
        QVERIFY(isPainted(cImage, 40, 199) == false);

        // The cursor inside the plot gets its line and tag.
        const QImage cInside = cursors(80);
        QCOMPARE(cInside.pixelColor(80, 100), cColor);
        // The tag sits at the foot of the line; 3 pixels to the left is off the line but still on
        // the tag.
        QVERIFY(isPainted(cInside, 80 - 3, 195));
    }

    void spanTransparency()
    {
        const QColor cColor(0, 200, 100);
        auto span = [&](bool bOpaque) {
            // The flag has to be set before painting. init clears it again for the next test.
            m_pChart->m_bNoTransparency = bOpaque;
            return render([&](QPainter &p) {
                // Cursors at 0 and 400 lie beyond both sides of the plot, so no cursor line
                // disturbs the span at the probed point.
                m_pChart->drawVertCsrLines(p, 0, 400, 50, 300, 20, 200, cColor, true);
            }).pixelColor(100, 199);
        };
        // Without transparency the span has the exact cursor colour; otherwise it is mixed with
        // the background.
        QCOMPARE(span(true), cColor);
        const QColor cBlended = span(false);
        QVERIFY2(cBlended != cColor && cBlended != c_cBackground, qPrintable(cBlended.name()));
    }

    void horCursorsDrawOnlyTheFirstLabel()
    {
        const QColor cColor(200, 100, 0);
        auto cursors = [&](bool bLabel1, bool bLabel2) {
            return render([&](QPainter &p) {
                m_pChart->drawHorCsrLines(p, 100, 200, 20, 380, 10, 290, cColor, false, bLabel1, bLabel2,
                                          "Ref", "Delta");
            });
        };
        const QImage cBoth = cursors(true, true);
        // When both labels are requested the second is dropped, so the picture equals the one with
        // the first label alone.
        QCOMPARE(cBoth, cursors(true, false));
        // The probes lie 5 pixels above the lines at y = 100 and y = 200, where a label would be.
        // The one at y = 101 shows that nothing reaches below the first line at mid-width.
        QVERIFY(isPainted(cBoth, 200, 95));
        QVERIFY(!isPainted(cBoth, 200, 195));
        QVERIFY(!isPainted(cBoth, 200, 101));
        // The second label does appear when it is the only one requested.
        const QImage cSecond = cursors(false, true);
        QVERIFY(isPainted(cSecond, 200, 195));
        QVERIFY(!isPainted(cSecond, 200, 95));
        // Lines run across the plot; tags sit at the right end.
        QCOMPARE(cBoth.pixelColor(30, 200), cColor);
        // The tag also reaches below its line, here 4 pixels under y = 100 and 5 pixels in from
        // the right edge of the plot.
        QVERIFY(isPainted(cBoth, 375, 104));
    }
};

QTEST_MAIN(TestWidgetBase)
#include "tst_widgetbase.moc"
