/*
 * Shows a headline whose font size lives in a style sheet that is rebuilt on each accepted size
 * change, with an optional designer marking painted over the text.
 */
#include "QHeadLine.h"

#include "CStyleSheetRepository.h"
#include "FormLabelSupport.h"

QHeadLine::QHeadLine(QWidget* pParent)
    : QLabel(pParent, Qt::WindowFlags())
    , m_iFontSize(CStyleSheetRepository::rescale(16))
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    applyStyleSheet();
}

void QHeadLine::setFontSize(int iFontSize)
{
    if (!isFormLabelSize(iFontSize))
        return;
    m_iFontSize = iFontSize;
    applyStyleSheet();
    update();
}

void QHeadLine::paintEvent(QPaintEvent* pEvent)
{
    QLabel::paintEvent(pEvent);
    if (m_bDesignerMode)
        paintDesignerOverlay(this, QColor(20, 200, 50), "[H] ", Qt::AlignRight | Qt::AlignVCenter);
}

void QHeadLine::applyStyleSheet()
{
    // The em follows the font size set beside it, so the minimum height grows with the text.
    setStyleSheet(QString("QHeadLine { font-size: %1px; min-height: 1em; }").arg(m_iFontSize));
}
