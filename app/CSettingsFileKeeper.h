#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

class CUserSettings;

// A settings file of the user that the program reads at start and writes
// over at exit ("settings", "colors"). Its bytes as read are kept beside it
// as "<file>.bak" before it is written over; a damaged file is not, so that
// the copy keeps the last whole bytes. A damaged file is kept at once
// under a name of its own, "<file>.damaged" (or "<file>.damaged-2" and so
// on, the first that is free), which no later exit writes over, and named
// with that copy when it is read; the user removes the copy. The file and
// its copy are written readable by the user alone, since "settings" holds
// the FTP password. GUI thread only.
class CSettingsFileKeeper
{
    Q_DECLARE_TR_FUNCTIONS(CSettingsFileKeeper)

public:
    // Reads sFile as it is now; sKind begins the message ("Settings file").
    CSettingsFileKeeper(const QString& sFile, const QString& sKind);

    const QString& fileName() const { return m_sFile; }
    QString copyName() const { return m_sFile + QStringLiteral(".bak"); }
    bool isDamaged() const { return m_bDamaged; }
    // Where the damaged file is kept; empty while it is not damaged, or
    // could not be kept.
    const QString& damagedCopyName() const { return m_sDamagedCopy; }

    // Writes cSettings (made for writing on fileName()) over the file, unless
    // it is no file the settings library may open (see CUserSettings). Before
    // that its folder is made, a damaged file (as read, or as another program
    // left it since) is kept (tried again when that
    // failed when it was read: the file is not written over until it is) and
    // a file read whole is kept as the copy. False with the reason in sError,
    // the file as it was.
    bool save(CUserSettings& cSettings, QString& sError);
    // The failure, said in the log, to keep the copy at the last save; empty
    // when it was kept or none was due.
    const QString& copyError() const { return m_sCopyError; }

private:
    // Keeps the damaged bytes in a new file, or finds them kept already.
    bool keepDamaged(QString& sError);
    // Keeps them so and names the file and its copy in the log.
    void keepDamagedNow();
    // Takes the file's bytes as they are now when they are damaged and not
    // the ones read.
    void judgeAgain();

    QString m_sFile;
    QString m_sKind;
    QString m_sDamagedCopy;
    QString m_sCopyError;
    QByteArray m_baRead;
    bool m_bRead = false;
    bool m_bDamaged = false;
};
