#pragma once

#include <QLabel>

// A section headline of a form; its font size comes from its own style sheet.
class QHeadLine : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(int fontSize READ fontSize WRITE setFontSize)

public:
    // Starts at 16 px scaled for the screen.
    explicit QHeadLine(QWidget* pParent = nullptr);

    int fontSize() const { return m_iFontSize; }
    // 2 to 64 px, taken as given (not scaled); other values are ignored.
    void setFontSize(int iFontSize);
    // Marks the headline when shown in a form designer, from the next repaint.
    void setQtDesignerMode(bool bDesignerMode) { m_bDesignerMode = bDesignerMode; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void applyStyleSheet();

    bool m_bDesignerMode = false;
    int m_iFontSize;
};
