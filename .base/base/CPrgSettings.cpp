/*
 * Moves the preference record to and from one group of a QSettings store. read() supplies a
 * default for each missing key and bounds some of the numbers, while write() stores the fields as
 * they stand. The two methods must use the same key names, or a preference would silently return
 * to its default.
 */
#include "CPrgSettings.h"

#include <QSettings>

CPrgSettings CPrgSettings::s_cPrgSettings;

namespace {

// The bools are stored as the integers 0 and 1.
bool readFlag(const QSettings& cSettings, const char* pszKey)
{
    // A missing key or text that is no number reads as 0, so the flag is off; any other integer
    // turns it on.
    return cSettings.value(QLatin1String(pszKey), 0).toInt() != 0;
}

void writeFlag(QSettings& cSettings, const char* pszKey, bool bValue)
{
    cSettings.setValue(QLatin1String(pszKey), bValue ? 1 : 0);
}

} // namespace

void CPrgSettings::read(QSettings& cSettings)
{
    // Has to be paired with endGroup(), or the caller's later keys would land inside this group.
    cSettings.beginGroup(QStringLiteral("SpecialFn"));
    iSensorTimo = cSettings.value(QStringLiteral("set.sensor.timo"), 15000).toInt();
    bEnableSensorTimo = readFlag(cSettings, "enable.sensor.timo");
    iMeasTimo = cSettings.value(QStringLiteral("set.meas.timo"), 10000).toInt();
    bEnableMeasTimo = readFlag(cSettings, "enable.meas.timo");
    bDisableTraceTransparency = readFlag(cSettings, "disable.trace.transparency");
    iTracePoints = cSettings.value(QStringLiteral("set.trace.points"), 500).toInt();
    bEnableTracePoints = readFlag(cSettings, "enable.trace.points");
    // Bounded whether or not its flag is set: 50 becomes 100 and 5000 becomes 2000.
    iTracePoints = qBound(100, iTracePoints, 2000);
    iTraceURate = cSettings.value(QStringLiteral("set.trace.urate"), 100).toInt();
    bEnableTraceURate = readFlag(cSettings, "enable.trace.urate");
    // Here 0 is a permitted value, so only negative numbers are raised.
    iTraceURate = qBound(0, iTraceURate, 1000);
    sOptions = cSettings.value(QStringLiteral("set.options"), QString()).toString();
    bCtcNoInvert = readFlag(cSettings, "enable.ctc.noinvert");
    bCtcCustomSize = readFlag(cSettings, "enable.ctc.customsize");
    // Within the preference dialog's limits, so that an export always has an image.
    iCtcWidth = qBound(320, cSettings.value(QStringLiteral("set.ctc.width"), 800).toInt(), 2048);
    // These defaults apply to a missing key; a stored 0 becomes the lower limit instead, 250 here
    // and 320 for the width.
    iCtcHeight = qBound(250, cSettings.value(QStringLiteral("set.ctc.height"), 600).toInt(), 2000);
    bDisableLcd = readFlag(cSettings, "disable.lcd");
    bDisableAntiAliasing = readFlag(cSettings, "disable.antialiasing");
    sListSep = cSettings.value(QStringLiteral("set.listsep"), QStringLiteral(";")).toString();
    iTracePConv = cSettings.value(QStringLiteral("set.trace.pconv"), 0).toInt();
    cSettings.endGroup();
}

// Nothing is bounded on the way out: 50 trace points are stored as 50 and become 100 when read()
// loads them. A new field needs a line here and one in read().
void CPrgSettings::write(QSettings& cSettings) const
{
    cSettings.beginGroup(QStringLiteral("SpecialFn"));
    cSettings.setValue(QStringLiteral("set.sensor.timo"), iSensorTimo);
    writeFlag(cSettings, "enable.sensor.timo", bEnableSensorTimo);
    cSettings.setValue(QStringLiteral("set.meas.timo"), iMeasTimo);
    writeFlag(cSettings, "enable.meas.timo", bEnableMeasTimo);
    writeFlag(cSettings, "disable.trace.transparency", bDisableTraceTransparency);
    cSettings.setValue(QStringLiteral("set.trace.points"), iTracePoints);
    writeFlag(cSettings, "enable.trace.points", bEnableTracePoints);
    cSettings.setValue(QStringLiteral("set.trace.urate"), iTraceURate);
    writeFlag(cSettings, "enable.trace.urate", bEnableTraceURate);
    cSettings.setValue(QStringLiteral("set.options"), sOptions);
    writeFlag(cSettings, "enable.ctc.noinvert", bCtcNoInvert);
    writeFlag(cSettings, "enable.ctc.customsize", bCtcCustomSize);
    cSettings.setValue(QStringLiteral("set.ctc.width"), iCtcWidth);
    // The order of the keys doesn't matter, since read() looks each one up by name.
    cSettings.setValue(QStringLiteral("set.trace.pconv"), iTracePConv);
    cSettings.setValue(QStringLiteral("set.ctc.height"), iCtcHeight);
    writeFlag(cSettings, "disable.lcd", bDisableLcd);
    writeFlag(cSettings, "disable.antialiasing", bDisableAntiAliasing);
    cSettings.setValue(QStringLiteral("set.listsep"), sListSep);
    cSettings.endGroup();
}
