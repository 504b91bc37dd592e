#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A settings object (INI format) on a file of the user. The settings library
// opens and reads the whole file as soon as the object is made, so that a
// pipe in its place would hang the program and a device or a huge file would
// be read without end. The file is therefore handed to the library only when
// it is absent or, after its links, a regular file of at most s_iMaxBytes.
// A file refused so is named in the log (once for each file and reason) and
// left as it is: the object then reads and writes an empty store of its own,
// which ends with it, so that the defaults are used and nothing is written
// over the file.
//
// Made for writing, the object never lets the library write the file: the
// library works on a copy of the file's bytes in a folder of its own, and
// save() checks what it wrote there by reading it back and writes it over
// the file through CSafeFile, so that a full disk leaves the old file whole.
class CUserSettings
{
    Q_DECLARE_TR_FUNCTIONS(CUserSettings)

public:
    static constexpr qint64 s_iMaxBytes = 16 * 1024 * 1024;

    enum class EUse { Read, Write };

    explicit CUserSettings(const QString& sFile, EUse eUse = EUse::Read);
    CUserSettings(const CUserSettings&) = delete;
    CUserSettings& operator=(const CUserSettings&) = delete;
    // The settings on userFile(sName).
    static CUserSettings ofUser(const QString& sName) { return CUserSettings(userFile(sName)); }

    // The user's settings file sName ("settings", "colors", "measurements")
    // where the settings library places it, found without opening it.
    static QString userFile(const QString& sName);
    // Why sFile is not handed to the settings library ("a pipe", "a folder",
    // ...); empty when it may be.
    static QString refusal(const QString& sFile);
    // The message of the refusal of sFile, named in the log once; empty
    // when sFile may be opened.
    static QString refuse(const QString& sFile);
    // The file that cSettings stands for: its own, or the refused file of
    // the empty store that stands in for it.
    static QString fileOf(const QSettings& cSettings);

    QSettings& settings() { return *m_pSettings; }
    QSettings* operator->() { return m_pSettings.get(); }
    const QString& fileName() const { return m_sFile; }
    bool isRefused() const { return !m_sRefusal.isEmpty(); }
    const QString& refusalText() const { return m_sRefusal; }

    // Writes what the library holds over the file (made for writing only),
    // unless that is more than s_iMaxBytes; false with the reason in sError,
    // the file as it was. A private file is
    // readable by the user alone (see CSafeFile).
    bool save(QString& sError, bool bPrivate = true);
    // The folder where the user's settings files are kept cannot hold them:
    // the reason with its name, empty when it can.
    static QString folderProblem();

private:
    void stage();

    QString m_sFile;
    QString m_sRefusal;
    QString m_sStageError;
    std::unique_ptr<QTemporaryDir> m_pStandIn;
    std::unique_ptr<QSettings> m_pSettings;
};
