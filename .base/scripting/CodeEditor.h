#pragma once

#include <QPlainTextEdit>

class LineNumberArea;

// The script editor: a plain-text editor with line numbers in a margin on its
// left and a tint on the line that holds the cursor.
class CodeEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit CodeEditor(QWidget* pParent = nullptr);

    // Margin width in pixels; also hands the editor's font to the margin.
    int lineNumberAreaWidth();
    // Added to every shown line number; shows at the next width computation and paint.
    void setLineNumberOffset(int iOffset) { lineNumberOffset = iOffset; }
    void lineNumberAreaPaintEvent(QPaintEvent* pEvent);

public slots:
    void updateLineNumberAreaWidth(int iBlockCount);
    void highlightCurrentLine();
    void updateLineNumberArea(const QRect& cRect, int iDy);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    LineNumberArea* lineNumberArea;
    int lineNumberOffset = 0;
};

// The margin of a CodeEditor; the editor paints it.
class LineNumberArea : public QWidget
{
public:
    explicit LineNumberArea(CodeEditor* pEditor)
        : QWidget(pEditor)
        , codeEditor(pEditor)
    {
    }

    QSize sizeHint() const override { return QSize(codeEditor ? codeEditor->lineNumberAreaWidth() : 0, 0); }

protected:
    void paintEvent(QPaintEvent* pEvent) override
    {
        if (codeEditor)
            codeEditor->lineNumberAreaPaintEvent(pEvent);
    }

private:
    CodeEditor* codeEditor;
};
