/*
 * Keeps a form caption at a minimum width given in em, through a style sheet written again
 * whenever that width is set.
 */
#include "QLeftColLabel.h"

#include "FormLabelSupport.h"

QLeftColLabel::QLeftColLabel(QWidget* pParent)
    : QLabel(pParent, Qt::WindowFlags())
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    applyStyleSheet();
}

void QLeftColLabel::setMinWidthEm(int iMinWidthEm)
{
    if (!isFormLabelSize(iMinWidthEm))
        return;
    m_iMinWidthEm = iMinWidthEm;
    applyStyleSheet();
    update();
}

void QLeftColLabel::paintEvent(QPaintEvent* pEvent)
{
    QLabel::paintEvent(pEvent);
    if (m_bDesignerMode)
        paintDesignerOverlay(this, QColor(20, 20, 240), QString(" [%1em]").arg(m_iMinWidthEm),
                             Qt::AlignLeft | Qt::AlignVCenter);
}

void QLeftColLabel::applyStyleSheet()
{
    // min-width covers the content only and the padding adds to it: by default the label is at
    // least 7em plus 2 * 3 = 6 px wide.
    setStyleSheet(QString("QLeftColLabel { min-width: %1em; min-height: 1em; padding: %2px; }")
                      .arg(m_iMinWidthEm)
                      .arg(m_iPadding));
}
