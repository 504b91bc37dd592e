/*
 * Shows line numbers beside a plain-text editor and tints the line that holds the cursor. The
 * editor keeps a strip free through its left viewport margin and lays a child widget over it; the
 * widget's paint event comes back to the editor, which knows the text blocks. Changes of the block
 * count adjust the strip's width, and update requests scroll or repaint it. Colours are fetched
 * again at each paint or highlight.
 */
#include "CodeEditor.h"

#include "CColorRepository.h"

#include <QPainter>
#include <QTextBlock>

#include <cmath>

namespace {

// Margin pixels besides the digits, and those right of them.
constexpr int s_iMarginPadding = 10;
constexpr int s_iNumberRightGap = 5;
// How much darker (or lighter) the current line is than the window background.
constexpr int s_iTintStep = 15;
constexpr int s_iDarkLimit = 127;

QColor windowBackground()
{
    return CColorRepository().GetColor(CColorRepository::AppBackgroundWindow, true);
}

} // namespace

CodeEditor::CodeEditor(QWidget* pParent)
    : QPlainTextEdit(pParent)
    , lineNumberArea(new LineNumberArea(this))
{
    connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeEditor::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEditor::updateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::highlightCurrentLine);
    // The slots run only on later signals, so the first margin and the first tint are set here.
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
    highlightCurrentLine();
}

int CodeEditor::lineNumberAreaWidth()
{
    lineNumberArea->setFont(font());
    // An offset that leaves no positive line number counts as one line.
    const int iLines = qMax(1, lineNumberOffset + qMax(1, blockCount()));
    // 99 lines give 2 digits and 100 give 3; the minimum of 1 above keeps the logarithm defined.
    const int iDigits = int(std::log10(double(iLines))) + 1;
    return s_iMarginPadding + iDigits * fontMetrics().horizontalAdvance(QLatin1Char('9'));
}

void CodeEditor::updateLineNumberAreaWidth(int /*iBlockCount*/)
{
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

void CodeEditor::highlightCurrentLine()
{
    QList<QTextEdit::ExtraSelection> cSelections;
    if (!isReadOnly()) {
        const QColor cBase = windowBackground();
        // The step goes away from the nearer end of the 0 to 255 range, so the result stays valid:
        // 255 becomes 240 and 30 becomes 45.
        const int iValue = cBase.value() > s_iDarkLimit ? cBase.value() - s_iTintStep : cBase.value() + s_iTintStep;
        QTextEdit::ExtraSelection cSelection;
        cSelection.format.setBackground(QColor::fromHsv(cBase.hsvHue(), cBase.hsvSaturation(), iValue, 255));
        cSelection.format.setProperty(QTextFormat::FullWidthSelection, true);
        cSelection.cursor = textCursor();
        // Without this, a selection over several lines would tint them all.
        cSelection.cursor.clearSelection();
        cSelections.append(cSelection);
    }
    setExtraSelections(cSelections);
}

void CodeEditor::updateLineNumberArea(const QRect& cRect, int iDy)
{
    // A vertical scroll moves the numbers by the same pixels; otherwise only the changed strip is
    // repainted.
    if (iDy != 0)
        lineNumberArea->scroll(0, iDy);
    else
        lineNumberArea->update(0, cRect.y(), lineNumberArea->width(), cRect.height());
    if (cRect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void CodeEditor::resizeEvent(QResizeEvent* pEvent)
{
    QPlainTextEdit::resizeEvent(pEvent);
    const QRect cContents = contentsRect();
    // No layout manages the margin widget, so it is placed by hand after each resize.
    lineNumberArea->setGeometry(QRect(cContents.left(), cContents.top(), lineNumberAreaWidth(), cContents.height()));
}

void CodeEditor::lineNumberAreaPaintEvent(QPaintEvent* pEvent)
{
    QPainter cPainter(lineNumberArea);
    cPainter.fillRect(pEvent->rect(), windowBackground());
    cPainter.setPen(CColorRepository().GetColor(CColorRepository::AppText, true));
    const int iWidth = lineNumberAreaWidth() - s_iNumberRightGap;
    const int iLineHeight = fontMetrics().height();

    QTextBlock cBlock = firstVisibleBlock();
    int iNumber = cBlock.blockNumber();
    int iTop = int(blockBoundingGeometry(cBlock).translated(contentOffset()).top());
    int iBottom = iTop + int(blockBoundingRect(cBlock).height());
    while (cBlock.isValid() && iTop <= pEvent->rect().bottom()) {
        // Hidden blocks are not drawn but still counted. Block numbers start at 0, so with an
        // offset of 10 the first line shows 11.
        if (cBlock.isVisible() && iBottom >= pEvent->rect().top())
            cPainter.drawText(0, iTop, iWidth, iLineHeight, Qt::AlignRight,
                              QString::number(lineNumberOffset + iNumber + 1));
        cBlock = cBlock.next();
        iTop = iBottom;
        iBottom = iTop + int(blockBoundingRect(cBlock).height());
        ++iNumber;
    }
}
