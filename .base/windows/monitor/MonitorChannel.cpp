/*
 * Converts a feed value to the channel's display unit, compares it with the limits and words the
 * result for the table, the lamp and the event line. takeValue() has to run before judge(), and
 * the limits are compared in the display unit. The texts and the icon read the flags judge() left,
 * so they describe the last judged value.
 */
#include "MonitorChannel.h"

#include <cmath>

QString MonitorChannelData::unitText() const
{
    // Takes the field after the first slash, so "1 / W" gives "W"; "OFF" has no slash and gives an
    // empty unit.
    const QString sUnit = sMeasurand.section(QLatin1Char('/'), 1, 1).simplified();
    if (sUnit == QLatin1String("1"))
        return QString();
    if (sUnit == QLatin1String("W")) {
        if (iPwrUnit == 1)
            return QStringLiteral("dBm");
        if (iPwrUnit == 2)
            return QStringLiteral("dBW");
    }
    return sUnit;
}

void MonitorChannelData::takeValue(double dFeedValue, const QString& sUnit, double dFeedTime)
{
    dValue = dFeedValue;
    if (sUnit == QLatin1String("W")) {
        // The tiny addend keeps the logarithm finite: 0 W becomes -320 dBW or -290 dBm. An
        // ordinary 0.001 W gives -30 dBW, which is 0 dBm.
        if (iPwrUnit == 2)
            dValue = 10.0 * std::log10(std::fabs(dFeedValue) + 1e-32);
        else if (iPwrUnit == 1)
            dValue = 10.0 * std::log10(std::fabs(dFeedValue) + 1e-32) + 30.0;
    }
    dTime = dFeedTime;
}

bool MonitorChannelData::judge()
{
    // A disabled pair of limits clears its flags, so switching limits off can itself count as a
    // change.
    bHighWarn = bWarn && dValue > dWarnUp;
    bLowWarn = bWarn && dValue < dWarnLo;
    bHighErr = bErr && dValue > dErrUp;
    bLowErr = bErr && dValue < dErrLo;
    // Compared before the reported flags are overwritten. With an upper limit of 10, the values
    // 11, 12 and 9 after a good state return true, false and true.
    const bool bChanged = bHighWarn != bRepHighWarn || bLowWarn != bRepLowWarn || bHighErr != bRepHighErr
                          || bLowErr != bRepLowErr;
    bRepHighWarn = bHighWarn;
    bRepLowWarn = bLowWarn;
    bRepHighErr = bHighErr;
    bRepLowErr = bLowErr;
    return bChanged;
}

namespace {

QString highLow(bool bHigh, bool bLow)
{
    return QLatin1String(bHigh ? "HIGH " : "") + QLatin1String(bLow ? "LOW " : "");
}

} // namespace

QString MonitorChannelData::tableStatus() const
{
    if (bHighErr || bLowErr)
        return highLow(bHighErr, bLowErr);
    if (bHighWarn || bLowWarn)
        return highLow(bHighWarn, bLowWarn);
    return QStringLiteral("OK");
}

QString MonitorChannelData::eventStatus() const
{
    if (bHighErr || bLowErr)
        return QStringLiteral("ERROR ") + highLow(bHighErr, bLowErr);
    if (bHighWarn || bLowWarn)
        return QStringLiteral("WARN ") + highLow(bHighWarn, bLowWarn);
    return QStringLiteral("OK");
}

QString MonitorChannelData::stateIcon() const
{
    // Errors are tested first, so a value beyond both kinds of limit shows the red lamp.
    if (bHighErr || bLowErr)
        return QStringLiteral(":/14points/redled.png");
    if (bHighWarn || bLowWarn)
        return QStringLiteral(":/14points/yellowled.png");
    return QStringLiteral(":/14points/greenled.png");
}

QString monitorEventLine(const MonitorChannelData& cChannel)
{
    const QString sName = cChannel.sName.isEmpty() ? cChannel.sMeasurand : cChannel.sName;
    // The true arguments cut longer texts, which keeps the columns aligned: "ERROR HIGH " has 11
    // characters and gets one blank more. cIncident must be set beforehand, as judge() does not
    // touch it.
    return cChannel.cIncident.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ")
           + sName.leftJustified(8, QLatin1Char(' '), true) + QStringLiteral("  ")
           + cChannel.eventStatus().leftJustified(12, QLatin1Char(' '), true) + QStringLiteral("  ")
           + QString::asprintf("%g", cChannel.dValue) + QLatin1Char(' ') + cChannel.unitText();
}
