#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// A settings file of the user that the program reads at start and writes
// over at exit ("settings", "colors"). Its bytes as read are kept beside it
// as "<file>.bak" before it is written over, so that what a damaged file
// held is never lost; a file that does not read as a whole is named once,
// with its copy, when it is read. The file is written readable by the user
// alone, since "settings" holds the FTP password. GUI thread only.
class CSettingsFileKeeper
{
    Q_DECLARE_TR_FUNCTIONS(CSettingsFileKeeper)

public:
    // Reads sFile as it is now; sKind begins the message ("Settings file").
    CSettingsFileKeeper(const QString& sFile, const QString& sKind);

    const QString& fileName() const { return m_sFile; }
    QString copyName() const { return m_sFile + QStringLiteral(".bak"); }
    bool isDamaged() const { return m_bDamaged; }

    // Before the file is written: its folder exists, the file as read is
    // kept as the copy, and the file is created readable by the user alone
    // or narrowed to that.
    void prepareWrite();
    // After the write: the file readable by the user alone.
    void finishWrite();

    // The INI text reads as a whole: every line is empty, a comment, a
    // section "[...]" or a key with "=", and no quoted value runs over a
    // line break (one stray '"' makes QSettings read the rest of the file
    // as one value, without an error).
    static bool readsWhole(const QByteArray& baText);

private:
    bool keepCopy(QString& sError) const;
    void narrow() const;

    QString m_sFile;
    QByteArray m_baRead;
    bool m_bRead = false;
    bool m_bDamaged = false;
};
