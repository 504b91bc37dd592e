#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class QSettings;

// The module switches of group "Modules" in the settings file
// "measurements", each true when missing. The preferences dialog writes
// them; they count from the next start.
struct CModuleSwitches
{
    bool bOta = true;
    bool bTsl = true;
    bool bStat = true;
    bool bMult = true;
    bool bScr = true;

    static CModuleSwitches read(QSettings& cSettings);
    // The switch of a module key ("OTA", "TSL", "STAT", "MULT", "SCR"); true for any other.
    bool isOn(const QString& sKey) const;
};

// When a window of the main window's table may be built: its module key must
// be on (when it has one), and its option must be absent, or present for a
// window that an option asks for.
struct CWindowGate
{
    const char* pszModuleKey = nullptr;
    const char* pszOption = nullptr;
    bool bOptionRequired = false;
};

// What the main window takes from its copy of the option list: a first
// element ending in ".zrm" as firmware file, then every further element
// upper-cased and compared whole with the start options. A value option takes
// the next element as written; a later value replaces an earlier one.
struct CStartOptions
{
    QString sFirmwareFile;
    // The switches set, as upper-case option names ("--DEBUG", "--NO-TRACE", ...).
    QSet<QString> setSwitches;
    QString sProject;
    QString sSensor; // double quotes removed

    // Scans an option copy from which the program path is already removed.
    static CStartOptions scan(QStringList lstOptions);
    // The process-wide option list without its first element, scanned.
    static CStartOptions fromOptionList();

    bool has(const QString& sSwitch) const { return setSwitches.contains(sSwitch); }
    bool allows(const CWindowGate& cGate, const CModuleSwitches& cModules) const;
};
