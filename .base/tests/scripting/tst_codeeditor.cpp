// The script editor and its highlighter, offscreen: margin width and numbers,
// the current-line tint, and the formats the rules leave at given places.
#include "CColorRepository.h"
#include "CHighlighter.h"
#include "CScreenshot.h"
#include "CodeEditor.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

namespace {

// The script font; a fixed-pitch face stands in where "Courier" is missing.
QFont scriptFont()
{
    QFont cFont(QStringLiteral("Courier"), 12);
    cFont.setStyleHint(QFont::TypeWriter);
    cFont.setFixedPitch(true);
    return cFont;
}

// Numbered script lines with no line break after the last one, so the editor's block count equals
// iCount.
QString lines(int iCount)
{
    QStringList cLines;
    for (int i = 1; i <= iCount; ++i)
        cLines << QStringLiteral("lma.print(%1);").arg(i);
    return cLines.join(QLatin1Char('\n'));
}

QColor colour(CColorRepository::ColorId eId)
{
    return CColorRepository().GetColor(eId, true);
}

// The format at a position of a block as words: "bold", "italic" and the
// colour role of the foreground; "plain" for none of them.
QString describe(const QTextDocument& cDocument, int iBlock, int iOffset)
{
    // A syntax highlighter leaves its formats in the block's layout and not in the document's own
    // character formats, so they are read from there.
    QTextCharFormat cFormat;
    for (const QTextLayout::FormatRange& cRange : cDocument.findBlockByNumber(iBlock).layout()->formats()) {
        // A range covers start up to but not including start + length. When several cover the
        // position, the last one counts.
        if (iOffset >= cRange.start && iOffset < cRange.start + cRange.length)
            cFormat = cRange.format;
    }
    QStringList cWords;
    // 75 is QFont::Bold on the weight scale of Qt 5.
    if (cFormat.fontWeight() == 75)
        cWords << QStringLiteral("bold");
    if (cFormat.fontItalic())
        cWords << QStringLiteral("italic");
    if (cFormat.hasProperty(QTextFormat::ForegroundBrush)) {
        const QColor cForeground = cFormat.foreground().color();
        // A role is written as its enum number, as in "italic 10". A foreground that matches none
        // of these five adds no word, so the result can still be "plain".
        for (CColorRepository::ColorId eId : { CColorRepository::PrimaryMarker, CColorRepository::SecondaryMarker,
                                               CColorRepository::AverageTrace, CColorRepository::RandomTrace,
                                               CColorRepository::AppTextDisabled }) {
            if (cForeground == colour(eId))
                cWords << QString::number(int(eId));
        }
    }
    return cWords.isEmpty() ? QStringLiteral("plain") : cWords.join(QLatin1Char(' '));
}

} // namespace

class TestCodeEditor : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void marginWidthFollowsTheLineCount_data();
    void marginWidthFollowsTheLineCount();
    void offsetWithoutPositiveLinesCountsAsOne();
    void numbersFollowScrolling();
    void currentLineTint_data();
    void currentLineTint();
    void readOnlyHasNoTint();
    void highlighting_data();
    void highlighting();
    void screenshot();
};

void TestCodeEditor::cleanup()
{
    // The colour set is static and outlives the editors, so a row that switched it must not tint
    // the tests after it.
    CColorRepository::setColorSet(CColorRepository::SetStandard);
}

void TestCodeEditor::marginWidthFollowsTheLineCount_data()
{
    QTest::addColumn<QList<int>>("cCounts");
    QTest::addColumn<QList<int>>("cDigits");
    // Crosses 9 to 10 and 99 to 100 in both directions on one editor, so the margin has to shrink
    // as well as grow.
    QTest::newRow("up and back") << QList<int>({ 1, 9, 10, 99, 100, 99, 10, 9, 1 })
                                 << QList<int>({ 1, 1, 2, 2, 3, 2, 2, 1, 1 });
}

void TestCodeEditor::marginWidthFollowsTheLineCount()
{
    QFETCH(QList<int>, cCounts);
    QFETCH(QList<int>, cDigits);
    CodeEditor cEditor;
    cEditor.setFont(scriptFont());
    // The new font does not change the block count, so the margin is brought up to date by hand
    // before the viewport position is measured.
    cEditor.updateLineNumberAreaWidth(0);
    // The expected margin is 10 pixels plus one '9' per digit, so 100 lines need 10 + 3 * iDigit.
    const int iDigit = QFontMetrics(cEditor.font()).horizontalAdvance(QLatin1Char('9'));
    // The viewport starts right of the margin, beside the frame.
    const int iFrame = cEditor.viewport()->x() - (10 + iDigit);
    for (int i = 0; i < cCounts.size(); ++i) {
        cEditor.setPlainText(lines(cCounts.at(i)));
        QCOMPARE(cEditor.blockCount(), cCounts.at(i));
        QCOMPARE(cEditor.lineNumberAreaWidth(), 10 + cDigits.at(i) * iDigit);
        // The block count signal has moved the text already.
        QCOMPARE(cEditor.viewport()->x(), iFrame + 10 + cDigits.at(i) * iDigit);
    }
    // An empty document still has one block, hence one digit.
    cEditor.clear();
    QCOMPARE(cEditor.lineNumberAreaWidth(), 10 + iDigit);
}

void TestCodeEditor::offsetWithoutPositiveLinesCountsAsOne()
{
    CodeEditor cEditor;
    const int iDigit = QFontMetrics(cEditor.font()).horizontalAdvance(QLatin1Char('9'));
    cEditor.setPlainText(lines(3));
    // With three lines the last number would be 0 for -3 and -47 for -50; both must leave room for
    // one digit.
    for (int iOffset : { -3, -50 }) {
        cEditor.setLineNumberOffset(iOffset);
        QCOMPARE(cEditor.lineNumberAreaWidth(), 10 + iDigit);
    }
    // 97 + 3 = 100, the first offset for three lines that needs a third digit.
    cEditor.setLineNumberOffset(97);
    QCOMPARE(cEditor.lineNumberAreaWidth(), 10 + 3 * iDigit);
}

void TestCodeEditor::numbersFollowScrolling()
{
    CodeEditor cEditor;
    cEditor.setFont(scriptFont());
    cEditor.resize(300, 200);
    cEditor.setPlainText(lines(60));
    cEditor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cEditor));
    const int iMargin = cEditor.lineNumberAreaWidth();
    // Without the frame, so the strip grabbed below starts at the margin's own corner.
    const QRect cContents = cEditor.contentsRect();
    auto margin = [&] {
        return cEditor.grab(QRect(cContents.left(), cContents.top(), iMargin, cContents.height())).toImage();
    };
    // The row of the fourth line in the margin, as the text shows it.
    auto fourthRow = [&] {
        // Block numbers count from 0, so 3 is the fourth line. The cursor rectangle counts from
        // the top of the viewport, which here serves as the top of the margin strip too.
        QTextCursor cCursor(cEditor.document()->findBlockByNumber(3));
        const QRect cLine = cEditor.cursorRect(cCursor);
        return QRect(0, cLine.top(), iMargin, cLine.height());
    };
    const QImage cBefore = margin();
    const QRect cRowBefore = fourthRow();
    // QPlainTextEdit scrolls vertically by lines, so the fourth line moves up two rows and is
    // still in view.
    cEditor.verticalScrollBar()->setValue(2);
    QApplication::processEvents();
    const QImage cAfter = margin();
    const QRect cRowAfter = fourthRow();
    // The first two checks make sure that something moved; otherwise the comparison of the two
    // rows would also hold for a margin and text that both stood still.
    QVERIFY(cRowAfter.top() < cRowBefore.top());
    QVERIFY(cBefore != cAfter);
    QCOMPARE(cAfter.copy(cRowAfter), cBefore.copy(cRowBefore));
    // Not a blank strip: the row holds the number.
    const QImage cRow = cBefore.copy(cRowBefore);
    // An empty string is the result expected for a good picture; any other text shows up in the
    // failure.
    QCOMPARE(saveScreenshot(cRow, QStringLiteral("script_editor_number")), QString());
}

void TestCodeEditor::currentLineTint_data()
{
    QTest::addColumn<int>("iSet");
    QTest::addColumn<int>("iStep");
    // The tint differs from the background by 15 steps of HSV value, down on a light background
    // and up on a dark one.
    QTest::newRow("light background, darker tint") << int(CColorRepository::SetStandard) << -15;
    QTest::newRow("dark background, lighter tint") << int(CColorRepository::SetDark) << 15;
}

void TestCodeEditor::currentLineTint()
{
    QFETCH(int, iSet);
    QFETCH(int, iStep);
    CColorRepository::setColorSet(CColorRepository::ColorSet(iSet));
    const QColor cBase = colour(CColorRepository::AppBackgroundWindow);
    // Guards the test data: a negative step belongs to a light background, so a changed palette
    // fails here and not in the tint check.
    QVERIFY((cBase.value() > 127) == (iStep < 0));
    CodeEditor cEditor;
    cEditor.setPlainText(lines(3));
    QTextCursor cCursor = cEditor.textCursor();
    cCursor.setPosition(cEditor.document()->findBlockByNumber(1).position() + 2);
    // Selects three characters so that the test can tell the tint's own cursor, which must have no
    // selection, from the editor's.
    cCursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 3);
    cEditor.setTextCursor(cCursor);
    const QList<QTextEdit::ExtraSelection> cSelections = cEditor.extraSelections();
    QCOMPARE(cSelections.size(), 1);
    const QColor cTint = cSelections.first().format.background().color();
    QCOMPARE(cTint.value(), cBase.value() + iStep);
    QCOMPARE(cTint.hsvHue(), cBase.hsvHue());
    QCOMPARE(cTint.alpha(), 255);
    QVERIFY(cSelections.first().format.property(QTextFormat::FullWidthSelection).toBool());
    QVERIFY(!cSelections.first().cursor.hasSelection());
    // Block 1 is the second line, where the cursor was put.
    QCOMPARE(cSelections.first().cursor.blockNumber(), 1);
}

void TestCodeEditor::readOnlyHasNoTint()
{
    CodeEditor cEditor;
    cEditor.setPlainText(lines(3));
    QCOMPARE(cEditor.extraSelections().size(), 1);
    cEditor.setReadOnly(true);
    // Moving the cursor makes the editor work out the tint again, so the check follows a move and
    // not setReadOnly alone.
    cEditor.moveCursor(QTextCursor::End);
    QVERIFY(cEditor.extraSelections().isEmpty());
    cEditor.setReadOnly(false);
    // Becoming writable does not bring the tint back by itself; the next cursor move does.
    QVERIFY(cEditor.extraSelections().isEmpty());
    cEditor.moveCursor(QTextCursor::Start);
    QCOMPARE(cEditor.extraSelections().size(), 1);
}

void TestCodeEditor::highlighting_data()
{
    // Block and offset count from 0, and the format is written in the words of describe().
    QTest::addColumn<QString>("sText");
    QTest::addColumn<int>("iBlock");
    QTest::addColumn<int>("iOffset");
    QTest::addColumn<QString>("sFormat");
    QTest::newRow("if(") << "if(x) y();" << 0 << 0 << "italic 10";
    QTest::newRow("while(") << "while(a)" << 0 << 4 << "italic 10";
    // The blank before the parenthesis decides: "while(" is formatted as a call, "while (" as a
    // keyword.
    QTest::newRow("keyword before a blank") << "while (a)" << 0 << 0 << "bold";
    QTest::newRow("QString(") << "QString(s)" << 0 << 1 << "bold 9";
    QTest::newRow("Var") << "Var x" << 0 << 0 << "plain";
    QTest::newRow("Array") << "Array x" << 0 << 0 << "bold";
    // The digit belongs to a name here and must not be taken for a value.
    QTest::newRow("x1") << "x1 = 2" << 0 << 1 << "plain";
    QTest::newRow("value after x1") << "x1 = 2" << 0 << 5 << "13";
    QTest::newRow("1.5, first digits") << "1.5" << 0 << 0 << "13";
    QTest::newRow("1.5, second digits") << "1.5" << 0 << 2 << "13";
    // The digits on each side are formatted as separate numbers, which leaves the point between
    // them plain.
    QTest::newRow("1.5, point") << "1.5" << 0 << 1 << "plain";
    QTest::newRow("true") << "a = true;" << 0 << 4 << "13";
    QTest::newRow("keyword in single quotes") << "lma.print('if');" << 0 << 11 << "11";
    // Offset 11 is the "i" of if. Only single quotes make a quotation, so between double quotes
    // the keyword rule still applies.
    QTest::newRow("keyword in double quotes") << "lma.print(\"if\");" << 0 << 11 << "bold";
    QTest::newRow("unpaired quote") << "it's if" << 0 << 2 << "plain";
    QTest::newRow("keyword after an unpaired quote") << "it's if" << 0 << 5 << "bold";
    QTest::newRow("quotation before //") << "'a//b'" << 0 << 1 << "11";
    // The comment format starts at the two slashes even inside quotes and replaces the quotation's
    // from there on, while the "a" before them keeps 11.
    QTest::newRow("// inside quotes") << "'a//b'" << 0 << 4 << "31";
    QTest::newRow("quote inside a comment") << "x; // 'if'" << 0 << 8 << "31";
    // Block comments have no format of their own, so the keywords inside them stay bold on both
    // lines.
    QTest::newRow("block comment, first line") << "/* if\nvar x */" << 0 << 3 << "bold";
    QTest::newRow("block comment, second line") << "/* if\nvar x */" << 1 << 0 << "bold";
}

void TestCodeEditor::highlighting()
{
    QFETCH(QString, sText);
    QFETCH(int, iBlock);
    QFETCH(int, iOffset);
    QFETCH(QString, sFormat);
    CodeEditor cEditor;
    // Attached before the text is set, so that setPlainText formats the blocks at once. A
    // highlighter attached to existing text waits for the event loop, and describe() would find no
    // formats yet.
    CHighlighter cHighlighter(cEditor.document());
    cEditor.setPlainText(sText);
    QCOMPARE(describe(*cEditor.document(), iBlock, iOffset), sFormat);
}

void TestCodeEditor::screenshot()
{
    CodeEditor cEditor;
    cEditor.setFont(scriptFont());
    // Keeps each script line on one row of the picture, however wide it is.
    cEditor.setLineWrapMode(QPlainTextEdit::NoWrap);
    new CHighlighter(cEditor.document());
    // Brings a comment, keywords, calls, numbers and quotations together, so one picture shows the
    // formats side by side.
    cEditor.setPlainText(QStringLiteral(
        "// Reads the power of the selected sensor ten times\n"
        "lma.defineDevice(0, 'sensor');\n"
        "for (var i = 0; i < 10; ++i) {\n"
        "    var p = lma.scpi(0, 'READ?');\n"
        "    lma.sendScalarToNumericField(lma.toDbm(p), 'power', 'dBm');\n"
        "    if (i == 5) lma.print('half way');\n"
        "    lma.sleep(100);\n"
        "}\n"));
    cEditor.resize(560, 240);
    cEditor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cEditor));
    QCOMPARE(saveScreenshot(cEditor, QStringLiteral("script_editor")), QString());
}

QTEST_MAIN(TestCodeEditor)
#include "tst_codeeditor.moc"
