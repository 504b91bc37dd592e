/*
 * Holds the width of a form's left column with a style sheet that depends on both the minimum
 * width and the designer mode, so setting either writes it again.
 */
#include "QSpacerLabel.h"

#include "FormLabelSupport.h"

QSpacerLabel::QSpacerLabel(QWidget* pParent)
    : QLabel(pParent, Qt::WindowFlags())
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    applyStyleSheet();
}

void QSpacerLabel::setMinWidthEm(int iMinWidthEm)
{
    if (!isFormLabelSize(iMinWidthEm))
        return;
    m_iMinWidthEm = iMinWidthEm;
    applyStyleSheet();
    update();
}

void QSpacerLabel::setQtDesignerMode(bool bDesignerMode)
{
    m_bDesignerMode = bDesignerMode;
    // The height differs between the modes, so changing the flag alone would leave the label at
    // its old height.
    applyStyleSheet();
}

void QSpacerLabel::paintEvent(QPaintEvent* pEvent)
{
    QLabel::paintEvent(pEvent);
    if (m_bDesignerMode)
        paintDesignerOverlay(this, QColor(20, 20, 240), QString(" [%1em] * 0px").arg(m_iMinWidthEm),
                             Qt::AlignLeft | Qt::AlignVCenter);
}

void QSpacerLabel::applyStyleSheet()
{
    const QString sHeight = m_bDesignerMode ? "19" : "0";
    // Equal minimum and maximum heights fix the height, and arg() fills both places of %2 and of
    // %3.
    setStyleSheet(QString("QSpacerLabel { min-width: %1em; min-height: %3; max-height: %3; padding-right: %2px; "
                          "padding-left: %2px; padding-top: 0px; padding-bottom: 0px; }")
                      .arg(m_iMinWidthEm)
                      .arg(m_iPadding)
                      .arg(sHeight));
}
