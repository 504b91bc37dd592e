/*
 * Formats the sensor state as translated text lines, always attenuation and filter, with the
 * tracked frequency added only while tracking is on.
 */
#include "FqxInfoLines.h"

#include "CDeviceVisa.h"
#include "CWidgetBase.h"

#include <QCoreApplication>

namespace FqxInfoLines {

QStringList lines(const CFqxMeasData& cState, bool bFilterName)
{
    const auto tr = [](const char* pszText) { return QCoreApplication::translate("FqxInfoLines", pszText); };
    const QString sBandwidth = CWidgetBase::ValueToString(cState.resBandwidth, QStringLiteral("Hz"), 3, true);
    QStringList lstLines;
    // Adding 0.5 before the cut rounds to whole dB for values from zero up: 9.6 becomes 10.1 and
    // shows as 10.
    lstLines << tr("ATT|%1 dB").arg(int(cState.attenuation + 0.5));
    if (bFilterName)
        lstLines << tr("FLT|%1, %2").arg(sBandwidth, CDeviceVisa::GetFQXFilterName(cState.filter));
    else
        lstLines << tr("FLT|%1").arg(sBandwidth);
    if (cState.freqTracking)
        lstLines << tr("FT|%1").arg(CWidgetBase::ValueToString(cState.trackedFrequency, QStringLiteral("Hz"), 6, true));
    return lstLines;
}

} // namespace FqxInfoLines
