/*
 * Turns the command line and the stored module switches into the answer whether a window may be
 * built. The option list is scanned once from left to right into a set of upper-case switches and
 * a few values. A window's gate is then checked against both that set and the module switches.
 */
#include "CStartOptions.h"

#include "QArguments.h"

#include <QSettings>

namespace {

// The switches that "--CLASSIC-LM" sets besides itself.
const char* const s_apszNoSwitches[] = {
    "--NO-MULTI", "--NO-TIMESLOT", "--NO-STATISTICS", "--NO-TRACE", "--NO-SCRIPTING", "--NO-MONITOR",
    "--NO-SPLASH", "--NO-DATALOG", "--NO-ANALYSIS", "--NO-GAUGES", "--NO-BARCHART", "--NO-OTA", "--NO-FQX"};

const char* const s_apszOtherSwitches[] = {"--CLASSIC-LM", "--DEBUG", "--WITH-FWUPDATE"};

bool isSwitch(const QString& sUpper)
{
    for (const char* psz : s_apszNoSwitches) {
        if (sUpper == QLatin1String(psz))
            return true;
    }
    for (const char* psz : s_apszOtherSwitches) {
        if (sUpper == QLatin1String(psz))
            return true;
    }
    return false;
}

} // namespace

CModuleSwitches CModuleSwitches::read(QSettings& cSettings)
{
    CModuleSwitches cModules;
    // The group is closed again below, so the caller's settings object returns to the group it had
    // before.
    cSettings.beginGroup(QStringLiteral("Modules"));
    cModules.bOta = cSettings.value(QStringLiteral("OTA"), true).toBool();
    cModules.bTsl = cSettings.value(QStringLiteral("TSL"), true).toBool();
    cModules.bStat = cSettings.value(QStringLiteral("STAT"), true).toBool();
    cModules.bMult = cSettings.value(QStringLiteral("MULT"), true).toBool();
    cModules.bScr = cSettings.value(QStringLiteral("SCR"), true).toBool();
    cSettings.endGroup();
    return cModules;
}

bool CModuleSwitches::isOn(const QString& sKey) const
{
    if (sKey == QLatin1String("OTA"))
        return bOta;
    if (sKey == QLatin1String("TSL"))
        return bTsl;
    if (sKey == QLatin1String("STAT"))
        return bStat;
    if (sKey == QLatin1String("MULT"))
        return bMult;
    if (sKey == QLatin1String("SCR"))
        return bScr;
    return true;
}

// The list is taken by value because a leading firmware file is removed from it before the loop.
// Elements that are neither a known option nor the value of one are dropped silently.
CStartOptions CStartOptions::scan(QStringList lstOptions)
{
    CStartOptions cOptions;
    if (!lstOptions.isEmpty() && lstOptions.first().endsWith(QLatin1String(".zrm"), Qt::CaseInsensitive))
        cOptions.sFirmwareFile = lstOptions.takeFirst();

    for (int i = 0; i < lstOptions.size(); ++i) {
        const QString sUpper = lstOptions.at(i).toUpper();
        if (sUpper == QLatin1String("--PROJECT")) {
            // The value is consumed here, so it is not scanned as an option: "--PROJECT --DEBUG"
            // sets the project to "--DEBUG" and leaves debugging off. As the last element the
            // option has no value and changes nothing.
            if (i + 1 < lstOptions.size())
                cOptions.sProject = lstOptions.at(++i);
        } else if (sUpper == QLatin1String("--SENSOR")) {
            // The splash switch is set even when no sensor name follows.
            cOptions.setSwitches.insert(QStringLiteral("--NO-SPLASH"));
            if (i + 1 < lstOptions.size())
                cOptions.sSensor = QString(lstOptions.at(++i)).remove(QLatin1Char('"'));
        } else if (sUpper == QLatin1String("--CLASSIC-LM")) {
            cOptions.setSwitches.insert(sUpper);
            // Order matters: "--WITH-FWUPDATE --CLASSIC-LM" ends without the update switch, while
            // the reverse order keeps it, since a later element is inserted after this removal.
            cOptions.setSwitches.remove(QStringLiteral("--WITH-FWUPDATE"));
            for (const char* psz : s_apszNoSwitches)
                cOptions.setSwitches.insert(QLatin1String(psz));
        } else if (isSwitch(sUpper)) {
            cOptions.setSwitches.insert(sUpper);
        }
    }
    return cOptions;
}

CStartOptions CStartOptions::fromOptionList()
{
    QStringList lstOptions = QArguments::getArguments();
    if (!lstOptions.isEmpty())
        lstOptions.removeFirst();
    return scan(lstOptions);
}

bool CStartOptions::allows(const CWindowGate& cGate, const CModuleSwitches& cModules) const
{
    // A module that is switched off blocks its window whatever the options say.
    if (cGate.pszModuleKey && !cModules.isOn(QLatin1String(cGate.pszModuleKey)))
        return false;
    if (!cGate.pszOption)
        return true;
    // With bOptionRequired false the window needs the option to be absent, with true to be
    // present. The gate's option must be written in upper case, as the set holds it.
    return has(QLatin1String(cGate.pszOption)) == cGate.bOptionRequired;
}
