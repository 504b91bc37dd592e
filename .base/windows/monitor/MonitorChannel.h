#pragma once

#include <QString>
#include <QTime>

// One of the limit monitor's 16 channels: the feed it maps, its display unit
// and limits, the last value and the state found for it. The state flags
// are never reset, so a state carries over from one run to the next.
struct MonitorChannelData
{
    // The feed's channel field, " /" and its unit field; "OFF" when switched off.
    QString sMeasurand = QStringLiteral("OFF");
    QString sName;
    // Display unit of a power feed: 0 watts, 1 dBm, 2 dBW.
    int iPwrUnit = 0;
    bool bWarn = false;
    double dWarnUp = 0.0;
    double dWarnLo = 0.0;
    bool bErr = false;
    double dErrUp = 0.0;
    double dErrLo = 0.0;
    double dValue = 0.0;
    double dTime = 0.0;
    QTime cIncident;
    bool bHighWarn = false;
    bool bLowWarn = false;
    bool bHighErr = false;
    bool bLowErr = false;
    bool bRepHighWarn = false;
    bool bRepLowWarn = false;
    bool bRepHighErr = false;
    bool bRepLowErr = false;

    bool isActive() const { return sMeasurand != QLatin1String("OFF"); }
    bool hasLimits() const { return bWarn || bErr; }
    bool anyViolation() const { return bHighWarn || bLowWarn || bHighErr || bLowErr; }
    // The unit of the measurand after the first "/", simplified; "" for "1";
    // a "W" feed shown in dBm or dBW takes that unit.
    QString unitText() const;

    // Takes a value of a feed with unit sUnit: a "W" value goes into dBm or
    // dBW (by its magnitude, 1e-32 W at least) when the channel shows those.
    void takeValue(double dFeedValue, const QString& sUnit, double dFeedTime);
    // Judges dValue against the enabled limits (strictly; NaN violates
    // nothing) and stores the result as reported: true when it differs from
    // the state reported before.
    bool judge();

    // "HIGH ", "LOW ", both, or "OK"; an error hides the warning flags.
    QString tableStatus() const;
    // The same behind "ERROR " or "WARN "; "OK" without a violation.
    QString eventStatus() const;
    // The lamp of the state.
    QString stateIcon() const;
};

// The event line of a state change: incident time, name (the alias or the
// measurand) cut or padded to 8, status to 12, the value as %g and the unit,
// separated by blanks.
QString monitorEventLine(const MonitorChannelData& cChannel);
