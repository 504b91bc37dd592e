#pragma once

#include <QLabel>

// An invisible label of zero height that reserves the width of a form's left
// column; in designer mode it is 19 px high so that it can be seen and picked.
class QSpacerLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(int minWidthEm READ minWidthEm WRITE setMinWidthEm)

public:
    explicit QSpacerLabel(QWidget* pParent = nullptr);

    int minWidthEm() const { return m_iMinWidthEm; }
    // 2 to 64; other values are ignored.
    void setMinWidthEm(int iMinWidthEm);
    void setQtDesignerMode(bool bDesignerMode);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void applyStyleSheet();

    bool m_bDesignerMode = false;
    int m_iMinWidthEm = 7;
    const int m_iPadding = 3;
};
