/*
 * Checks the fonts that CFontRepository hands out: by role at several screen scalings, by line
 * height, and by a box that a number of characters must fit. Expected sizes come from font metrics
 * and from GetExactFont rather than from fixed pixel sizes, so most checks don't depend on the
 * installed typeface. The role and box tests lean on GetExactFont, which has its own test against
 * the metrics. A scaling override must be set before a font is fetched, and is cleared after each
 * test.
 */
#include "CFontRepository.h"
#include "CStyleSheetRepository.h"

#include <QFontMetrics>
#include <QtTest>

using Fonts = CFontRepository;
using Sheets = CStyleSheetRepository;

namespace {

// Ascent plus descent, without the leading between lines.
int lineHeight(const QFont& cFont)
{
    return QFontMetrics(cFont).height();
}

// The inked width of a row of "M".
int rowWidth(const QFont& cFont, int iCount)
{
    return QFontMetrics(cFont).boundingRect(QString(iCount, QChar('M'))).width();
}

} // namespace

class TestFontRepository : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Sheets::clearScreenScalingOverride(); }

    void rolesAtEveryFactor_data()
    {
        QTest::addColumn<double>("dFactor");
        // These are limits on the line height, not the heights expected: the font may come out
        // lower, but not higher.
        QTest::addColumn<QList<int>>("cHeights"); // roles 0, 1, 2 and the default
        QTest::addColumn<int>("iBasePixels");     // role 3
        // The heights at 1.0 times the factor, rounded down: 22 * 0.75 = 16.5 gives 16, and 15 *
        // 0.75 = 11.25 gives 11.
        QTest::newRow("0.75") << 0.75 << QList<int>{ 16, 11, 10, 9 } << 36;
        QTest::newRow("1.0") << 1.0 << QList<int>{ 22, 15, 14, 12 } << 48;
        QTest::newRow("1.25") << 1.25 << QList<int>{ 27, 18, 17, 15 } << 60;
        QTest::newRow("1.5") << 1.5 << QList<int>{ 33, 22, 21, 18 } << 72;
        QTest::newRow("2.0") << 2.0 << QList<int>{ 44, 30, 28, 24 } << 96;
    }

    void rolesAtEveryFactor()
    {
        QFETCH(double, dFactor);
        QFETCH(QList<int>, cHeights);
        QFETCH(int, iBasePixels);
        Sheets::setScreenScalingOverride(dFactor);
        // Same order as the entries of cHeights, since one index walks both.
        const Fonts::FontId aeRoles[] = { Fonts::FontLarge, Fonts::FontMedium, Fonts::FontSmall, Fonts::FontDefault };
        for (int i = 0; i < 4; ++i) {
            int iLineHeight = -1;
            const QFont cFont = Fonts::GetFont(aeRoles[i], &iLineHeight);
            // The reported height is that of the font actually chosen, not the limit it was chosen
            // for.
            QCOMPARE(iLineHeight, lineHeight(cFont));
            QVERIFY2(iLineHeight <= cHeights[i], qPrintable(QString("role %1: %2 px").arg(aeRoles[i]).arg(iLineHeight)));
            QCOMPARE(cFont.pixelSize(), Fonts::GetExactFont(cHeights[i]).pixelSize());
        }
        int iLineHeight = -1;
        // This role is fixed by pixel size instead of line height, 48 times the factor, so it is
        // checked apart from the others.
        const QFont cBase = Fonts::GetFont(Fonts::FontFitBase, &iLineHeight);
        QCOMPARE(cBase.pixelSize(), iBasePixels);
        QCOMPARE(iLineHeight, lineHeight(cBase));
        QVERIFY(!cBase.kerning());
        QCOMPARE(cBase.styleStrategy(), QFont::PreferDefault);
    }

    void otherRolesAreTheDefault()
    {
        const QFont cDefault = Fonts::GetFont(Fonts::FontDefault);
        QCOMPARE(Fonts::GetFont(Fonts::FontId(7)), cDefault);
        QCOMPARE(Fonts::GetFont(Fonts::FontId(-1)), cDefault);
        QCOMPARE(Fonts::GetFont(Fonts::FontId(1000)), cDefault);
        // The height pointer is optional; null acts as if it were left out.
        QCOMPARE(Fonts::GetFont(Fonts::FontSmall, nullptr), Fonts::GetFont(Fonts::FontSmall));
    }

    void exactFontIsTheLargestThatFits()
    {
        QList<int> cHeights;
        for (int iHeight = 1; iHeight <= 120; ++iHeight)
            cHeights << iHeight;
        // 512 is the largest height accepted; 513 is covered by the range test below.
        cHeights << 255 << 511 << 512;
        for (int iHeight : cHeights) {
            const QFont cFont = Fonts::GetExactFont(iHeight);
            const int iPixels = cFont.pixelSize();
            const QString sCase = QString("height %1: pixel size %2").arg(iHeight).arg(iPixels);
            // The pixel size is capped at 1.1 times the height, rounded: height 20 allows 22,
            // height 1 allows 1.
            QVERIFY2(iPixels >= 1 && iPixels <= int(iHeight * 1.1 + 0.5), qPrintable(sCase));
            // Size 1 is exempt, because there is no smaller one to fall back to if its line is
            // still too high.
            QVERIFY2(lineHeight(cFont) <= iHeight || iPixels == 1, qPrintable(sCase));
            // Below the cap, one pixel more must overflow the height, which proves the font is the
            // largest. At the cap a larger one might still fit, so nothing is asked.
            if (iPixels < int(iHeight * 1.1 + 0.5)) {
                QFont cLarger = cFont;
                cLarger.setPixelSize(iPixels + 1);
                QVERIFY2(lineHeight(cLarger) > iHeight, qPrintable(sCase));
            }
            // Comparing the two conditions checks both directions: antialiasing is preferred from
            // 11 pixels up and not below.
            QCOMPARE(cFont.styleStrategy() == QFont::PreferAntialias, iPixels >= 11);
            QVERIFY(!cFont.kerning());
            QCOMPARE(cFont.styleHint(), QFont::SansSerif);
            QCOMPARE(cFont.style(), QFont::StyleNormal);
        }
        QCOMPARE(Fonts::GetExactFont(1).pixelSize(), 1);
    }

    void exactFontOutsideItsRange()
    {
        // Heights outside 1 to 512 give a default-constructed font rather than the nearest valid
        // size.
        QCOMPARE(Fonts::GetExactFont(0), QFont());
        QCOMPARE(Fonts::GetExactFont(513), QFont());
        QCOMPARE(Fonts::GetExactFont(-20), QFont());
    }

    void matchingFontInATallBoxFitsTheWidth_data()
    {
        QTest::addColumn<int>("iCount");
        QTest::addColumn<int>("iWidth");
        QTest::newRow("1 in 30") << 1 << 30;
        QTest::newRow("8 in 100") << 8 << 100;
        QTest::newRow("15 in 146") << 15 << 146;
        QTest::newRow("20 in 400") << 20 << 400;
    }

    void matchingFontInATallBoxFitsTheWidth()
    {
        QFETCH(int, iCount);
        QFETCH(int, iWidth);
        // A height of 500 leaves the width as the limit. For 8 characters in 100 pixels, a row of
        // 70 to 110 passes.
        const QFont cFont = Fonts::GetMatchingFont(iCount, iWidth, 500);
        const int iRow = rowWidth(cFont, iCount);
        // Sized from the proportions of the large base font, so the fit is close, not exact.
        QVERIFY2(iRow <= iWidth * 1.1 && iRow >= iWidth * 0.7,
                 qPrintable(QString("row of %1 px in a box of %2 px").arg(iRow).arg(iWidth)));
        // A box twice as wide gives a larger font, up to the height.
        QVERIFY(Fonts::GetMatchingFont(iCount, 2 * iWidth, 500).pixelSize() > cFont.pixelSize());
    }

    void matchingFontInAWideBoxTakesTheHeight()
    {
        for (int iHeight : { 9, 16, 40 }) {
            // 500 pixels a character is far more than these heights can use, so the result must
            // equal the font for the height alone.
            const QFont cFont = Fonts::GetMatchingFont(4, 2000, iHeight);
            QCOMPARE(cFont, Fonts::GetExactFont(iHeight));
            QVERIFY(rowWidth(cFont, 4) < 2000);
        }
    }

    void matchingFontInAnImpossibleBox()
    {
        QCOMPARE(Fonts::GetMatchingFont(8, 7, 20), QFont()); // narrower than one pixel a character
        // A count or height of zero or less also gives the default font.
        QCOMPARE(Fonts::GetMatchingFont(0, 100, 20), QFont());
        QCOMPARE(Fonts::GetMatchingFont(-3, 100, 20), QFont());
        QCOMPARE(Fonts::GetMatchingFont(3, 100, 0), QFont());
    }
};

QTEST_MAIN(TestFontRepository)
#include "tst_fontrepository.moc"
