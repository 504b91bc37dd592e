// The trace window's outputs: the data file, the printout, the clipboard
// image and the image file.
#include "TraceDlg.h"

#include "CFileDialogs.h"
#include "CGraphicsExport.h"
#include "CWindowReport.h"
#include "Tracer.h"

namespace {

constexpr double s_dUs = 1e6;

// One number of the printout: general format, six significant digits.
QString printed(double dValue)
{
    return QString::number(dValue, 'g', 6);
}

} // namespace

void TraceDlg::savedata(QString sListSep)
{
    const QString sFile = CFileDialogs::getSaveFileName(this, QStringLiteral("Save data as"), QStringLiteral("/home/"),
                                                        QStringLiteral("*.csv"));
    if (sFile.isEmpty())
        return;
    const QString sText = tr("Saving trace data...");
    emit send_message(sText);
    Tracer::Info(sText);
    if (!m_pChart->save_data(sFile, sListSep))
        Tracer::Error(tr("Failed."));
}

QImage TraceDlg::graphics(bool bPrintColours, bool bCustomSize, int iWidth, int iHeight)
{
    return CGraphicsExport::plotImage(*m_pChart, bPrintColours,
                                      CGraphicsExport::imageSize(bCustomSize, iWidth, iHeight));
}

void TraceDlg::hardcopy(bool bCustomSize, int iWidth, int iHeight)
{
    CGraphicsExport::print(this, [&]() {
        CDeviceVisa& cDevice = device();
        QString sFirmware;
        cDevice.device_read_info(QStringLiteral("SW Build"), sFirmware);
        const int iSource = cb_trgsrc->currentIndex();
        const QString sSource = iSource == 0   ? QStringLiteral("Internal")
                                : iSource == 1 ? QStringLiteral("External")
                                               : QStringLiteral("External SMB");
        const auto setting = [](const char* pszLabel, const QString& sValue) {
            return CWindowReport::Row(QLatin1String(pszLabel), sValue);
        };
        CWindowReport cPage;
        cPage.sTitle = tr("Trace Printout");
        cPage.sSection = QStringLiteral("Filter");
        cPage.lstRows << CWindowReport::Row(QStringLiteral("Averaging:"), cb_averaging->currentText(),
                                            cDevice.GetSensorType() + QLatin1Char(' ') + cDevice.GetSensorSerial())
                      << CWindowReport::Row(QString(), QString(), QStringLiteral("FW %1").arg(sFirmware))
                      << CWindowReport::Row(QString(), QString(), QString(), QStringLiteral("Trigger"))
                      << setting("Mode:", cb_trgmode->currentText()) << setting("Source:", sSource)
                      << setting("Slope:", tb_trgslope_rise->isChecked() ? QStringLiteral("Rising Edge")
                                                                         : QStringLiteral("Falling Edge"))
                      << setting("Level:", QStringLiteral("%1 dBm").arg(printed(le_triglev->getDoubleValue())))
                      << setting("Hysteresis:", QStringLiteral("%1 dB").arg(printed(le_hystheresis->getDoubleValue())))
                      << setting("Holdoff:", QStringLiteral("%1 us").arg(printed(le_holdoff->getDoubleValue() * s_dUs)))
                      << setting("Dropout:", QStringLiteral("%1 us").arg(printed(le_dropout->getDoubleValue() * s_dUs)));
        cPage.cPlot = graphics(true, bCustomSize, iWidth, iHeight);
        return cPage;
    });
}

void TraceDlg::copytoclipboard(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight)
{
    sendToClipboard(graphics(!bNoInvert, bCustomSize, iWidth, iHeight));
}

void TraceDlg::savetofile(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight)
{
    saveImageFile(graphics(!bNoInvert, bCustomSize, iWidth, iHeight));
}
