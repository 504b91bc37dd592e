/*
 * Tests a push button that shows HTML as its label, mostly by grabbing the button and finding
 * which columns hold a marker colour. The magenta text background gives the label a solid extent
 * that does not depend on glyph shapes. Each test builds its own button, so the order of the tests
 * does not matter.
 */
#include "QtRichTextPushButton.h"
#include "CScreenshot.h"

#include <QtTest>
#include <QtWidgets>

namespace {

const QString s_sBlock = "<span style=\"background-color:#ff00ff\">XXXX</span>";

QImage render(QWidget* pWidget)
{
    // grab() paints the widget without showing it, and the common format lets two renderings be
    // compared pixel by pixel.
    return pWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Leftmost and rightmost columns holding the colour; -1, -1 when absent.
QPair<int, int> columnsOf(const QImage& cImage, QRgb uColor)
{
    int iLeft = -1;
    int iRight = -1;
    for (int x = 0; x < cImage.width(); ++x) {
        for (int y = 0; y < cImage.height(); ++y) {
            // The mask drops the alpha byte, so only red, green and blue decide.
            if ((cImage.pixel(x, y) & 0xffffff) == (uColor & 0xffffff)) {
                if (iLeft < 0)
                    iLeft = x;
                iRight = x;
                // One hit settles a column. Columns run left to right, so iLeft keeps the first
                // hit and iRight ends on the last.
                break;
            }
        }
    }
    return {iLeft, iRight};
}

QIcon redIcon()
{
    QPixmap cPixmap(16, 16);
    cPixmap.fill(Qt::red);
    return QIcon(cPixmap);
}

} // namespace

class TestRichTextButton : public QObject
{
    Q_OBJECT

private slots:
    void plainTextIsAnOrdinaryPushButton()
    {
        QtRichTextPushButton cRich(nullptr);
        // A real QPushButton of equal size and text is the reference, so the test holds under
        // whichever style is active.
        QPushButton cPlain("Go");
        cRich.resize(120, 32);
        cPlain.resize(120, 32);
        cRich.setText("Go");
        QCOMPARE(cRich.text(), QString("Go"));
        QCOMPARE(cRich.sizeHint(), cPlain.sizeHint());
        QCOMPARE(render(&cRich), render(&cPlain));

        // Back from HTML: plain again, the HTML no longer shown.
        cRich.setHtml(s_sBlock);
        cRich.setText("Go");
        QCOMPARE(cRich.text(), QString("Go"));
        QCOMPARE(render(&cRich), render(&cPlain));
    }

    void htmlLabelHasNoBaseText()
    {
        QtRichTextPushButton cButton(nullptr);
        cButton.setHtml("<b>Connect</b>");
        QCOMPARE(cButton.text(), QString("Connect"));
        // QAbstractButton::text is not virtual, so the cast reaches the text held by the base
        // class. Text left there could be drawn by the style in addition to the HTML.
        QCOMPARE(static_cast<QAbstractButton&>(cButton).text(), QString());
        // The size hint is a button's without text, whatever the HTML.
        cButton.setHtml("<span style=\"font-size:60px\">A much longer label than any button</span>");
        QCOMPARE(cButton.sizeHint(), QPushButton().sizeHint());
        QVERIFY(cButton.getStyleOption().text.isEmpty());
    }

    void styleOptionFollowsTheButton()
    {
        QtRichTextPushButton cButton(nullptr);
        cButton.setIcon(redIcon());
        cButton.setIconSize(QSize(20, 20));
        cButton.setCheckable(true);
        cButton.setChecked(true);
        cButton.setDefault(true);
        QStyleOptionButton cOption = cButton.getStyleOption();
        QVERIFY(cOption.state & QStyle::State_On);
        // Checked is not pressed: the button is on, yet still raised until setDown below.
        QVERIFY(cOption.state & QStyle::State_Raised);
        // Qt reports a default button as auto-default as well, so both flags appear after
        // setDefault alone.
        QCOMPARE(cOption.features, QStyleOptionButton::AutoDefaultButton | QStyleOptionButton::DefaultButton);
        QCOMPARE(cOption.iconSize, QSize(20, 20));
        cButton.setFlat(true);
        cButton.setDown(true);
        // The option is a snapshot and has to be fetched again after the changes.
        cOption = cButton.getStyleOption();
        QVERIFY(cOption.features & QStyleOptionButton::Flat);
        QVERIFY(cOption.state & QStyle::State_Sunken);
        QVERIFY(!(cOption.state & QStyle::State_Raised));
    }

    // Plain text in the palette's window-text colour, elements named green in #00d000.
    void textTakesTheWindowTextColour()
    {
        QtRichTextPushButton cButton(nullptr);
        cButton.resize(220, 60);
        QPalette cPalette = cButton.palette();
        cPalette.setColor(QPalette::WindowText, QColor("#0000ff"));
        cButton.setPalette(cPalette);
        // Strokes of 40 pixel letters are wide enough to hold fully covered pixels; anti-aliased
        // edges would not match the exact colour.
        cButton.setHtml("<span style=\"font-size:40px\">MM</span> <green style=\"font-size:40px\">MM</green>");
        QVERIFY(columnsOf(render(&cButton), 0xff0000ff).first >= 0);
        QVERIFY(columnsOf(render(&cButton), 0xff00d000).first >= 0);
    }

    // Centred on W/2 - 1 without an icon, on W/2 + iconWidth/2 + 2 with one.
    void iconMovesTheLabelRight()
    {
        QtRichTextPushButton cButton(nullptr);
        cButton.resize(240, 40);
        cButton.setHtml(s_sBlock);
        const QPair<int, int> cBare = columnsOf(render(&cButton), 0xffff00ff);
        QVERIFY(cBare.first > 0);
        cButton.setIcon(redIcon());
        cButton.setIconSize(QSize(16, 16));
        const QPair<int, int> cIcon = columnsOf(render(&cButton), 0xffff00ff);
        // On a width of 240 the centre moves from 120 - 1 = 119 to 120 + 8 + 2 = 130, which is 11
        // pixels, the same as 16 / 2 + 3. The label's width cancels out because both renderings
        // use the same HTML.
        QCOMPARE(cIcon.first - cBare.first, 16 / 2 + 3);
        // The icon stands left of the label, never under it.
        const QPair<int, int> cRed = columnsOf(render(&cButton), 0xffff0000);
        QVERIFY(cRed.first >= 0);
        // The icon must end before the label starts, and by no more than 10 pixels, so that the
        // two still read as one group.
        QVERIFY2(cRed.second < cIcon.first && cIcon.first - cRed.second <= 10,
                 qPrintable(QString("icon ends at %1, label starts at %2").arg(cRed.second).arg(cIcon.first)));
    }

    void ownFontIsIgnored()
    {
        QtRichTextPushButton cButton(nullptr);
        cButton.resize(300, 80);
        cButton.setHtml(s_sBlock);
        const QPair<int, int> cDefault = columnsOf(render(&cButton), 0xffff00ff);
        QFont cBig = cButton.font();
        // Text at 40 pixels would widen the block visibly if the button's own font were used.
        cBig.setPixelSize(40);
        cButton.setFont(cBig);
        QCOMPARE(columnsOf(render(&cButton), 0xffff00ff), cDefault);
    }

    void htmlWiderThanTheButtonIsClipped()
    {
        QtRichTextPushButton cButton(nullptr);
        cButton.resize(40, 30);
        cButton.setHtml("<span style=\"background-color:#ff00ff;font-size:30px\">WWWWWWWW</span>");
        const QPair<int, int> cCols = columnsOf(render(&cButton), 0xffff00ff);
        // The block covers columns 0 to 39 of a 40 pixel button: the text is cut at the widget's
        // edges, with no margin left free.
        QCOMPARE(cCols.first, 0);
        QCOMPARE(cCols.second, 39);
    }

    void screenshots()
    {
        QtRichTextPushButton cButton(nullptr);
        cButton.resize(240, 36);
        cButton.setHtml("Sensor <b>PMU-40</b> <green>online</green>");
        // An empty string is the expected result of saving.
        QCOMPARE(saveScreenshot(cButton, "richtextbutton"), QString());
        cButton.setIcon(redIcon());
        QCOMPARE(saveScreenshot(cButton, "richtextbutton_icon"), QString());
    }
};

QTEST_MAIN(TestRichTextButton)
#include "tst_richtextbutton.moc"
