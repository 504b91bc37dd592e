/*
 * Builds the rows of a printed window report and lays them out on a page with an optional plot.
 * The static builders supply ready text, render() draws the page, and plotBox() gives the pixel
 * area for a plot under the same rows. Fill lstRows before calling either, as the plot's position
 * depends on the row count.
 */
#include "CWindowReport.h"

#include "CReportPage.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPainter>

namespace {

constexpr int s_iFirstRow = 3;    // rows before the first setting row
constexpr int s_iRowsBeforePlot = 2;
constexpr double s_dUs = 1e6;

QString printed(double dValue)
{
    return QString::number(dValue, 'g', 6);
}

} // namespace

QList<CWindowReport::Row> CWindowReport::sensorRows(const QString& sLabel, const QString& sValue,
                                                     const Sensor& cSensor)
{
    return {Row(sLabel, sValue, cSensor.sType + QLatin1Char(' ') + cSensor.sSerial),
            Row(QString(), QString(), QStringLiteral("FW %1").arg(cSensor.sFirmware))};
}

QList<CWindowReport::Row> CWindowReport::traceSensorRows(const QString& sAveraging, const Sensor& cSensor)
{
    return sensorRows(QStringLiteral("Averaging:"), sAveraging, cSensor)
           << Row(QString(), QString(), QString(), QStringLiteral("Trigger"));
}

QList<CWindowReport::Row> CWindowReport::triggerRows(double dLevel, double dHysteresis, double dHoldoff,
                                                      double dDropout)
{
    // Times come in seconds and are printed in microseconds with up to six significant digits:
    // 0.000025 gives 25 us.
    return {Row(QStringLiteral("Level:"), QStringLiteral("%1 dBm").arg(printed(dLevel))),
            Row(QStringLiteral("Hysteresis:"), QStringLiteral("%1 dB").arg(printed(dHysteresis))),
            Row(QStringLiteral("Holdoff:"), QStringLiteral("%1 us").arg(printed(dHoldoff * s_dUs))),
            Row(QStringLiteral("Dropout:"), QStringLiteral("%1 us").arg(printed(dDropout * s_dUs)))};
}

// Margins of 20 mm at the sides and 15 mm at top and bottom are converted to pixels, so neither
// side of cPageMm may be zero. A page of 2100 x 2970 px at the origin, 210 x 297 mm, with ten rows
// of 50 px gives w = 1700, t = 150 + 15 * 50 = 900 and b = 2820, hence a 4:3 box 1700 wide and
// 1275 high.
QRect CWindowReport::plotBox(const QRect& cPagePx, const QSizeF& cPageMm, int iRowHeight) const
{
    const double dKx = cPagePx.width() / cPageMm.width();
    const double dKy = cPagePx.height() / cPageMm.height();
    const int iMx = int(20 * dKx);
    const int iMy = int(15 * dKy);
    const int x = cPagePx.left() + iMx;
    const int y = cPagePx.top() + iMy;
    const int w = cPagePx.width() - 2 * iMx;
    const int b = cPagePx.top() + cPagePx.height() - iMy;
    const int t = y + (s_iFirstRow + lstRows.size() + s_iRowsBeforePlot) * iRowHeight;
    // The width sets the height unless the rows leave less room, and then the narrower box is
    // centred. Rows reaching past the bottom margin give an empty box instead of a negative
    // height.
    const int hb = qMax(0, qMin(w * 3 / 4, b - t));
    const int wb = hb * 4 / 3;
    return QRect(x + (w - wb) / 2, t, wb, hb);
}

void CWindowReport::render(QPainter& cPainter, const QRect& cPagePx, const QSizeF& cPageMm) const
{
    CReportPage cPage(cPainter, cPagePx, cPageMm);
    cPage.header(sTitle, QObject::tr("V&K Lumetra"));
    cPage.text(2, CReportPage::Left, sSection);
    cPage.text(2, CReportPage::Right, QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    for (int i = 0; i < lstRows.size(); ++i) {
        const Row& cSetting = lstRows[i];
        cPage.text(s_iFirstRow + i, CReportPage::Left, cSetting.sLeft);
        cPage.text(s_iFirstRow + i, CReportPage::Right, cSetting.sRight);
        cPage.text(s_iFirstRow + i, CReportPage::Label, cSetting.sLabel);
        cPage.text(s_iFirstRow + i, CReportPage::Value, cSetting.sValue);
    }
    if (!cPlot.isNull())
        cPage.drawChart(s_iFirstRow + lstRows.size() + s_iRowsBeforePlot, cPlot);
    cPage.drawLogo();
}
