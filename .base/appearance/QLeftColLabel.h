#pragma once

#include <QLabel>

// The caption in the left column of a form row: right-aligned, at least
// minWidthEm wide, sized through its own style sheet.
class QLeftColLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(int minWidthEm READ minWidthEm WRITE setMinWidthEm)

public:
    explicit QLeftColLabel(QWidget* pParent = nullptr);

    int minWidthEm() const { return m_iMinWidthEm; }
    // 2 to 64; other values are ignored.
    void setMinWidthEm(int iMinWidthEm);
    // Marks the label and its width when shown in a form designer, from the next repaint.
    void setQtDesignerMode(bool bDesignerMode) { m_bDesignerMode = bDesignerMode; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void applyStyleSheet();

    bool m_bDesignerMode = false;
    int m_iMinWidthEm = 7;
    const int m_iPadding = 3;
};
