/*
 * Paints a one-page report onto a borrowed painter. The constructor converts the page's
 * millimetres to device pixels once and takes the row height from the font it has just set; the
 * drawing methods then place everything by row number from those stored values. The painter must
 * already be active on its device, and it keeps the font, pen and hints set here.
 */
#include "CReportPage.h"

#include "CFontRepository.h"

#include <QFontMetrics>
#include <QPen>

CReportPage::CReportPage(QPainter& cPainter, const QRect& cPagePixels, const QSizeF& cPageMm)
    : m_cPainter(cPainter),
      m_dKx(cPagePixels.width() / cPageMm.width()),
      m_dKy(cPagePixels.height() / cPageMm.height())
{
    m_cPainter.setFont(CFontRepository::GetExactFont(int(3.0 * m_dKy)));
    m_cPainter.setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Qt 5.15 folds high-quality antialiasing into Antialiasing.
    m_cPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Measured for the painter's own device, because the same font has other pixel heights at
    // screen resolution. It must follow setFont(), or the rows would fit the previous font.
    const int iLine = QFontMetrics(m_cPainter.font(), m_cPainter.device()).height();
    m_iRow = 3 * iLine / 2;
    const int iMx = int(20.0 * m_dKx);
    const int iMy = int(15.0 * m_dKy);
    m_iX = cPagePixels.x() + iMx;
    m_iY = cPagePixels.y() + iMy;
    m_iWidth = cPagePixels.width() - 2 * iMx;
    m_iBottom = cPagePixels.y() + cPagePixels.height() - iMy;
}

void CReportPage::header(const QString& sTitle, const QString& sRight)
{
    text(0, Left, sTitle);
    text(0, Right, sRight);
    const int iRule = m_iY + m_iRow;
    m_cPainter.drawLine(m_iX, iRule, m_iX + m_iWidth, iRule);
}

void CReportPage::text(int iRow, Column eColumn, const QString& sText)
{
    int iIndent = 0;
    if (eColumn == Label)
        iIndent = int(5.0 * m_dKx);
    else if (eColumn == Value)
        iIndent = int(25.0 * m_dKx);
    const QRect cRect(m_iX + iIndent, m_iY + iRow * m_iRow, m_iWidth - iIndent, m_iRow);
    const Qt::Alignment eAlign = (eColumn == Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    m_cPainter.drawText(cRect, int(eAlign), sText);
}

QRect CReportPage::chartBox(int iRow) const
{
    const int iTop = m_iY + iRow * m_iRow;
    // With a content width of 4000 and 2400 pixels left, the height is min(3000, 2400) = 2400 and
    // the width 3200, centred with 400 on either side. A row at or below the bottom margin gives
    // an empty box, which drawChart() skips.
    const int iHeight = qMin(m_iWidth * 3 / 4, m_iBottom - iTop);
    const int iWidth = iHeight * 4 / 3;
    return QRect(m_iX + (m_iWidth - iWidth) / 2, iTop, iWidth, iHeight);
}

void CReportPage::drawChart(int iRow, const QImage& cImage)
{
    const QRect cBox = chartBox(iRow);
    if (cBox.isEmpty())
        return;
    const QImage cScaled = cImage.scaled(cBox.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_cPainter.drawImage(cBox, cScaled);
}

void CReportPage::drawLogo()
{
    const QImage cLogo(QStringLiteral(":/new/prefix1/VK_Logo.png"));
    if (cLogo.isNull())
        return;
    const int iSide = int(15.0 * m_dKx);
    const QImage cScaled = cLogo.scaled(iSide, iSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_cPainter.drawImage(QPoint(m_iX + m_iWidth / 2 - iSide / 2, m_iBottom - iSide), cScaled);
}
