/*
 * Paints a one-page report: title line, settings heading with the current date, one row per
 * setting, then the plot and a logo. render() derives the font, the row height and the margins
 * from the page's pixels per millimetre and passes the row height to plotBox(), which works out
 * the same margins again to place the plot below the last row. A change to the margins or to the
 * rows above the settings must therefore reach both methods.
 */
#include "CReportPage.h"

#include "CFontRepository.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QObject>
#include <QPainter>
#include <QPixmap>

namespace {

// The title takes row 0 and the heading row 2; render() and plotBox() both count from this value.
constexpr int s_iFirstRow = 3;    // rows before the first setting row
constexpr int s_iRowsBeforePlot = 2;

} // namespace

QRect CReportPage::plotBox(const QRect& cPagePx, const QSizeF& cPageMm, int iRowHeight) const
{
    const double dKx = cPagePx.width() / cPageMm.width();
    const double dKy = cPagePx.height() / cPageMm.height();
    const int iMx = int(20 * dKx);
    const int iMy = int(15 * dKy);
    const int x = cPagePx.left() + iMx;
    const int y = cPagePx.top() + iMy;
    const int w = cPagePx.width() - 2 * iMx;
    const int b = cPagePx.top() + cPagePx.height() - iMy;
    // With 10 px per mm on a 210 x 297 mm page, five settings and 60 px rows, t is 150 + 10 * 60 =
    // 750.
    const int t = y + (s_iFirstRow + lstRows.size() + s_iRowsBeforePlot) * iRowHeight;
    // The largest 4:3 box that fits the text width and the height left. In that example w is 1700
    // and b - t is 2070, so the box becomes 1700 x 1275. Rows reaching past the bottom margin give
    // height 0, not a negative one.
    const int hb = qMax(0, qMin(w * 3 / 4, b - t));
    const int wb = hb * 4 / 3;
    return QRect(x + (w - wb) / 2, t, wb, hb);
}

void CReportPage::render(QPainter& cPainter, const QRect& cPagePx, const QSizeF& cPageMm) const
{
    const double dKx = cPagePx.width() / cPageMm.width();
    const double dKy = cPagePx.height() / cPageMm.height();
    CFontRepository cFonts;
    cPainter.setFont(cFonts.GetExactFont(int(3 * dKy)));
    cPainter.setPen(QPen(QBrush(Qt::black), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // High-quality antialiasing is part of Antialiasing in Qt 5.15.
    cPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Measured for the painter's own device, as a printer's resolution differs from the screen's.
    const int h = QFontMetrics(cPainter.font(), cPainter.device()).height();
    const int r = 3 * h / 2;
    const int iMx = int(20 * dKx);
    const int iMy = int(15 * dKy);
    const int x = cPagePx.left() + iMx;
    const int y = cPagePx.top() + iMy;
    const int w = cPagePx.width() - 2 * iMx;
    const int b = cPagePx.top() + cPagePx.height() - iMy;
    const auto row = [&](int iRow) { return QRect(x, y + iRow * r, w, r); };
    const int iLeft = Qt::AlignLeft | Qt::AlignVCenter;
    const int iRight = Qt::AlignRight | Qt::AlignVCenter;

    cPainter.drawText(row(0), iLeft, sTitle);
    cPainter.drawText(row(0), iRight, QObject::tr("V&K Lumetra"));
    cPainter.drawLine(x, y + r, x + w, y + r);
    cPainter.drawText(row(2), iLeft, QStringLiteral("Settings"));
    cPainter.drawText(row(2), iRight, QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    const int iLabelX = x + int(5 * dKx);
    const int iValueX = x + int(25 * dKx);
    for (int i = 0; i < lstRows.size(); ++i) {
        const QRect cRow = row(s_iFirstRow + i);
        const Row& cSetting = lstRows[i];
        cPainter.drawText(cRow, iRight, cSetting.sRight);
        cPainter.drawText(QRect(iLabelX, cRow.top(), x + w - iLabelX, r), iLeft, cSetting.sLabel);
        cPainter.drawText(QRect(iValueX, cRow.top(), x + w - iValueX, r), iLeft, cSetting.sValue);
    }

    const QRect cBox = plotBox(cPagePx, cPageMm, r);
    // The box is empty when the rows leave no height; the plot is then left out.
    if (!cPlot.isNull() && !cBox.isEmpty())
        cPainter.drawImage(cBox, cPlot.scaled(cBox.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    // The logo fits a square of 15 mm, centred on the text width and standing on the bottom
    // margin.
    const int s = int(15 * dKx);
    const QPixmap cLogo(QStringLiteral(":/new/prefix1/VK_Logo.png"));
    if (!cLogo.isNull() && s > 0) {
        const QPixmap cScaled = cLogo.scaled(s, s, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        cPainter.drawPixmap(x + w / 2 - s / 2, b - s, cScaled);
    }
}
