// The data logger's printout and exports.
#include "CFileDialogs.h"
#include "CPrintDialogs.h"
#include "CReportPage.h"
#include "CWidgetLog.h"
#include "ChartExport.h"
#include "DataLogDlg.h"
#include "Tracer.h"

#include <QFileInfo>
#include <QPrinter>

// Draws everything relative to cPagePixels; the painter must already be active on the printer. The
// chart is rendered afresh at cChartSize rather than taken from the screen.
void DataLogDlg::printReport(QPainter& cPainter, const QRect& cPagePixels, const QSizeF& cPageMm,
                             const QSize& cChartSize)
{
    CReportPage cPage(cPainter, cPagePixels, cPageMm);
    cPage.header(tr("Data Log Printout"), tr("V&K Lumetra"));
    cPage.text(2, CReportPage::Left, QStringLiteral("Settings"));
    cPage.text(2, CReportPage::Right, QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    cPage.text(3, CReportPage::Label, QStringLiteral("Log Time:"));
    const QTime cTime = te_logtime->time();
    cPage.text(3, CReportPage::Value,
               QStringLiteral("%1 days, %2 h, %3 min").arg(sb_days->value()).arg(cTime.hour()).arg(cTime.minute()));
    // The true asks for the inverted colours that copytoclipboard() makes optional, so a printout
    // gets them regardless of that choice.
    cPage.drawChart(6, ChartExport::render(*m_pLog, true, cChartSize).toImage());
    cPage.drawLogo();
}

void DataLogDlg::hardcopy(bool bCustomSize, int iWidth, int iHeight)
{
    const QSize cChartSize = ChartExport::imageSize(bCustomSize, iWidth, iHeight);
    // Checked before the print dialog opens, so the user is not asked to choose a printer for a
    // chart that cannot be rendered.
    if (cChartSize.isEmpty()) {
        Tracer::Error(QStringLiteral("Cannot print the data log: no image of %1 x %2 pixels.")
                          .arg(cChartSize.width())
                          .arg(cChartSize.height()));
        return;
    }
    QPrinter cPrinter(QPrinter::HighResolution);
    cPrinter.setPageOrientation(QPageLayout::Portrait);
    cPrinter.setCreator(QStringLiteral("V&K Lumetra"));
    cPrinter.setResolution(300);
    cPrinter.setColorMode(QPrinter::Color);
    if (!CPrintDialogs::exec(&cPrinter, this))
        return;
    // Declared after the printer and therefore destroyed first: its destructor ends the print job
    // while the printer still exists.
    QPainter cPainter;
    if (!cPainter.begin(&cPrinter)) {
        Tracer::Error(QStringLiteral("Cannot print the data log on '%1'.").arg(cPrinter.printerName()));
        return;
    }
    // The painter's origin is the top left corner of the printable area.
    const QPageLayout cLayout = cPrinter.pageLayout();
    // Only the size of the printable area is kept. At 300 dpi a printable width of 190 mm gives
    // about 2244 pixels; the same area is also passed on in millimetres.
    const QRect cPage(QPoint(0, 0), cLayout.paintRectPixels(cPrinter.resolution()).size());
    printReport(cPainter, cPage, cLayout.paintRect(QPageLayout::Millimeter).size(), cChartSize);
}

void DataLogDlg::savedata(QString sSeparator)
{
    QString sName = CFileDialogs::getSaveFileName(this, tr("Save data as"), tr("data.csv"), tr("Text (*.csv *.txt)"));
    if (sName.isEmpty())
        return;
    // Only a name without a suffix is completed: "run" becomes "run.csv", while "run.txt" stays as
    // it is. The separator comes from the caller and does not depend on the suffix.
    if (QFileInfo(sName).suffix().isEmpty())
        sName += QStringLiteral(".csv");
    if (!m_pLog->save_data(sName, sSeparator))
        Tracer::Error(QStringLiteral("Cannot save the data log to '%1'.").arg(sName));
}

void DataLogDlg::copytoclipboard(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight)
{
    const QSize cSize = ChartExport::imageSize(bCustomSize, iWidth, iHeight);
    const QPixmap cImage = ChartExport::render(*m_pLog, !bNoInvert, cSize);
    // An unusable size shows up here as a null image. Returning before the copy leaves the
    // clipboard's present content in place.
    if (cImage.isNull()) {
        Tracer::Error(QStringLiteral("Cannot copy the data log to the clipboard: no image of %1 x %2 pixels.")
                          .arg(cSize.width())
                          .arg(cSize.height()));
        return;
    }
    ChartExport::copyToClipboard(cImage.toImage());
    emit send_message(QStringLiteral("Graphics copied to clipboard"));
}
