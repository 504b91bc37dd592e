// The trace window's printout.
#include "TraceDlg.h"

#include "CGraphicsExport.h"
#include "CWindowReport.h"

namespace {

// Microseconds per second: the holdoff and dropout fields deliver seconds, so 0.0005 is printed as
// 500 us.
constexpr double s_dUs = 1e6;

// One number of the printout: general format, six significant digits.
QString printed(double dValue)
{
    // For example, 12.3456789 becomes "12.3457" and 1234567 becomes "1.23457e+06".
    return QString::number(dValue, 'g', 6);
}

} // namespace

// The page is put together inside the function passed to print(). It captures the arguments by
// reference, so it may only run before hardcopy returns.
void TraceDlg::hardcopy(bool bCustomSize, int iWidth, int iHeight)
{
    CGraphicsExport::print(this, [&]() {
        // The source is named by index with fixed texts, so the printout does not depend on the
        // wording in the box. Anything but 0 and 1 is printed as the SMB input.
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
        // The sensor's rows come first, then the trigger settings as the controls show them at the
        // time of printing.
        cPage.lstRows << CWindowReport::traceSensorRows(cb_averaging->currentText(), reportSensor())
                      << setting("Mode:", cb_trgmode->currentText()) << setting("Source:", sSource)
                      << setting("Slope:", tb_trgslope_rise->isChecked() ? QStringLiteral("Rising Edge")
                                                                         : QStringLiteral("Falling Edge"))
                      << setting("Level:", QStringLiteral("%1 dBm").arg(printed(le_triglev->getDoubleValue())))
                      << setting("Hysteresis:", QStringLiteral("%1 dB").arg(printed(le_hystheresis->getDoubleValue())))
                      << setting("Holdoff:", QStringLiteral("%1 us").arg(printed(le_holdoff->getDoubleValue() * s_dUs)))
                      << setting("Dropout:", QStringLiteral("%1 us").arg(printed(le_dropout->getDoubleValue() * s_dUs)));
        // The first argument selects the print colours.
        cPage.cPlot = graphics(true, bCustomSize, iWidth, iHeight);
        return cPage;
    });
}
