/*
 * Checks the style sheet strings and the screen scaling of CStyleSheetRepository against literal
 * text and worked numbers. The sheets take their colours from CColorRepository, so a test first
 * sets roles through useColors and then asks for a sheet. Colours, brightness, contrast and the
 * scaling override are reached through static calls and outlive a test, which is why init zeroes
 * brightness and contrast and cleanup drops the override. Sheets are compared character by
 * character, so tabs and runs of spaces count.
 */
#include "CColorRepository.h"
#include "CStyleSheetRepository.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

using Repo = CColorRepository;
using Sheets = CStyleSheetRepository;

namespace {

// Selects the user set and gives the listed roles the listed colours.
void useColors(const QMap<Repo::ColorId, QColor>& cColors)
{
    // The map is initialised while the standard set is selected, and the user set is chosen before
    // the loop writes to it; SetUsrColor is given no set of its own.
    Repo::setColorSet(Repo::SetStandard);
    Repo::initColorMap();
    Repo::setColorSet(Repo::SetUser);
    for (auto it = cColors.cbegin(); it != cColors.cend(); ++it)
        Repo::SetUsrColor(it.key(), it.value());
}

} // namespace

class TestStyleSheetRepository : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Repo::setBrightness(0);
        Repo::setContrast(0.0);
    }

    void cleanup() { Sheets::clearScreenScalingOverride(); }

    void factorFollowsTheScreen()
    {
        const QList<QScreen*> cScreens = QGuiApplication::screens();
        QVERIFY(!cScreens.isEmpty());
        // 96 dots per inch count as a factor of 1.0, so a screen at 120 gives 1.25. The first
        // screen in the list decides.
        QCOMPARE(Sheets::getScreenScalingFactor(), cScreens.first()->logicalDotsPerInch() / 96.0);
    }

    void overrideReplacesTheScreen()
    {
        const double dScreen = Sheets::getScreenScalingFactor();
        Sheets::setScreenScalingOverride(2.5);
        QCOMPARE(Sheets::getScreenScalingFactor(), 2.5);
        QCOMPARE(Sheets::rescale(10), 25);
        Sheets::setScreenScalingOverride(0.75);
        QCOMPARE(Sheets::getScreenScalingFactor(), 0.75);
        Sheets::clearScreenScalingOverride();
        QCOMPARE(Sheets::getScreenScalingFactor(), dScreen);
    }

    void rescale_data()
    {
        QTest::addColumn<int>("iBase");
        QTest::addColumn<QList<int>>("cScaled"); // at 0.75, 1.0, 1.25, 1.5, 2.0
        // A cell is iBase * factor + 0.5 with the fraction cut off: 3 * 0.75 = 2.25 becomes 2.75
        // and gives 2, while 5 * 1.5 = 7.5 becomes 8. For -3 at 1.0 the sum is -2.5, which gives
        // -2, so a negative size changes even at factor 1.
        QTest::newRow("2") << 2 << QList<int>{ 2, 2, 3, 3, 4 };
        QTest::newRow("3") << 3 << QList<int>{ 2, 3, 4, 5, 6 };
        QTest::newRow("4") << 4 << QList<int>{ 3, 4, 5, 6, 8 };
        QTest::newRow("5") << 5 << QList<int>{ 4, 5, 6, 8, 10 };
        QTest::newRow("7") << 7 << QList<int>{ 5, 7, 9, 11, 14 };
        QTest::newRow("9") << 9 << QList<int>{ 7, 9, 11, 14, 18 };
        QTest::newRow("32") << 32 << QList<int>{ 24, 32, 40, 48, 64 };
        QTest::newRow("0") << 0 << QList<int>{ 0, 0, 0, 0, 0 };
        // Truncated toward zero after adding 0.5.
        QTest::newRow("-3") << -3 << QList<int>{ -1, -2, -3, -4, -5 };
    }

    void rescale()
    {
        QFETCH(int, iBase);
        QFETCH(QList<int>, cScaled);
        const double adFactors[] = { 0.75, 1.0, 1.25, 1.5, 2.0 };
        for (int i = 0; i < 5; ++i) {
            Sheets::setScreenScalingOverride(adFactors[i]);
            QCOMPARE(Sheets::rescale(iBase), cScaled[i]);
        }
    }

    void lcdSheet()
    {
        useColors({ { Repo::AppLcdBackground1, QColor("#102030") },
                    { Repo::AppLcdBackground2, QColor("#405060") },
                    { Repo::AppLcdGrid, QColor("#a0b0c0") } });
        // With true the background is the first colour alone, with false a gradient from the first
        // to the second. The selector is copied as given, so the trailing space in the second call
        // leaves two spaces before the brace.
        QCOMPARE(Sheets::createLCDStylesheet("QFrame", true),
                 QString("QFrame {   background-color:\t#102030;  border:\t\t\t2 solid #a0b0c0; "
                         " border-radius:\t\t8px;  } "));
        QCOMPARE(Sheets::createLCDStylesheet("QFrame ", false),
                 QString("QFrame  {   background-color:\tqlineargradient(x1:0, y1:0, x2:1, y2:1, "
                         " stop:\t\t\t\t0.0 #102030,  stop:\t\t\t\t1.0 #405060 );  border:\t\t\t2 solid #a0b0c0; "
                         " border-radius:\t\t8px;  } "));
    }

    void lcdSheetFollowsBrightness()
    {
        useColors({ { Repo::AppLcdBackground1, QColor("#102030") } });
        Repo::setBrightness(50);
        // Brightness 50 matches lighter(150), which raises the HSV value of #102030 from 48 to 72.
        QVERIFY(Sheets::createLCDStylesheet("QFrame", true).contains(QColor("#102030").lighter(150).name()));
    }

    void toolbarSheet()
    {
        const QColor cWindow("#c0c0c0");
        useColors({ { Repo::AppBackgroundWindow, cWindow } });
        QCOMPARE(Sheets::createToolbarStylesheet(),
                 QString("QToolBar {   background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1 , stop: 0.0  %1"
                         ", stop: 1.0  %2);   spacing: 3px;   border: 0px; } ")
                     .arg(cWindow.darker(110).name(), cWindow.darker(125).name()));
    }

    void headerSheet()
    {
        useColors({ { Repo::AppSelection, QColor(Qt::red) } });
        QCOMPARE(Sheets::createHeaderStylesheet(),
                 QString("QLabel {   background:\t\trgba(255,0,0,30);   padding:\t\t0px;   border:\t\t0px; } "));
    }

    void buttonSheet()
    {
        const QColor cWindow("#808080");
        useColors({ { Repo::AppBackgroundWindow, cWindow }, { Repo::AppButtonBase, QColor("#123456") } });
        // Builds the five stops around one base colour. The value 128 of #808080 lies between 30
        // and 220, so the face is the window colour itself; the checked state repeats the stops on
        // a base lightened by 110.
        const auto stops = [](const QColor& c) {
            return QString("      stop:0 %1,       stop:0.1 %2,       stop:0.49 %3, "
                           "      stop:0.5 %4,       stop:1.0 %5")
                .arg(c.lighter(125).name(), c.lighter(120).name(), c.lighter(105).name(), c.name(),
                     c.darker(125).name());
        };
        const QString sGradient = "  background-color:     qlineargradient( spread:pad, x1:0, y1:0, x2:0, y2:1, ";
        QCOMPARE(Sheets::createButtonStylesheet(),
                 "QPushButton {    padding: 2px;   border: 2px solid #123456; " + sGradient + stops(cWindow)
                     + "    );   border-radius: 10px; } QPushButton:checked {   border-style: inset #123456; "
                     + sGradient + stops(cWindow.lighter(110))
                     + "    ); } QPushButton:pressed {   border-style: inset #123456; } ");
    }

    void buttonFaceAvoidsBlackAndWhite_data()
    {
        QTest::addColumn<int>("iValue");
        QTest::addColumn<int>("iFaceValue");
        // Values below 30 are multiplied by 1.2 and values above 220 divided by 1.25, then
        // rounded: 29 gives 34.8 and so 35, 221 gives 176.8 and so 177. The limits 30 and 220
        // themselves stay.
        QTest::newRow("20 is lightened") << 20 << 24;
        QTest::newRow("29 is lightened") << 29 << 35;
        QTest::newRow("30 stays") << 30 << 30;
        QTest::newRow("220 stays") << 220 << 220;
        QTest::newRow("221 is darkened") << 221 << 177;
        QTest::newRow("240 is darkened") << 240 << 192;
    }

    void buttonFaceAvoidsBlackAndWhite()
    {
        QFETCH(int, iValue);
        QFETCH(int, iFaceValue);
        useColors({ { Repo::AppBackgroundWindow, QColor::fromHsv(0, 0, iValue).toRgb() } });
        const QString sSheet = Sheets::createButtonStylesheet();
        const QString sStop = "stop:0.5 ";
        // The stop at 0.5 carries the face colour unshaded. The first hit lies in the normal
        // state, ahead of the checked gradient, and the seven characters after it are the #rrggbb
        // name.
        const int iAt = sSheet.indexOf(sStop);
        QVERIFY(iAt > 0);
        QCOMPARE(QColor(sSheet.mid(iAt + sStop.size(), 7)).value(), iFaceValue);
    }
};

QTEST_MAIN(TestStyleSheetRepository)
#include "tst_stylesheetrepository.moc"
