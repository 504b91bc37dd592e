#pragma once

#include "CSensorDbCodec.h"
#include "CZrmZDeviceDb.h"

#include <QCoreApplication>
#include <QStringList>

// Finds, rebuilds and reads the enciphered sensor database file.
//
// The file "sensordb.bin" is read from the program folder, or else from its
// copy in the user folder, or else from the installed data folder. It is
// rebuilt from the text database when none exists or when asked to: into the
// program folder, or, when that cannot be written, into the user folder (never
// into the installed data folder); the file just written is then read back.
// Every failure is logged and gives an empty database.
class CSensorDbLoader
{
    Q_DECLARE_TR_FUNCTIONS(CSensorDbLoader)

public:
    // An empty folder stands for one that does not exist.
    CSensorDbLoader(const QString& sProgramFolder, const QString& sUserFolder, const QByteArray& cKey,
                    const QString& sInstalledFolder = QString());

    // A rebuild reads "_sensordb.txt" in the working folder, or the path of
    // the first argument of cArguments (the real command line, program path
    // included) that begins with "--db-file=" in any case. bRebuild: rebuild
    // whether or not a file exists.
    QList<CZrmZDeviceDb::DbEntry> load(const QStringList& cArguments, bool bRebuild) const;

    // "<sFolder>/sensordb.bin"; empty for an empty folder.
    static QString databasePath(QString sFolder);

private:
    // The path of the first "--db-file=" argument; false when there is none.
    static bool dbFileArgument(const QStringList& cArguments, QString& sPath);
    QList<CZrmZDeviceDb::DbEntry> rebuild(const QStringList& cArguments) const;
    QList<CZrmZDeviceDb::DbEntry> read(const QString& sPath) const;
    // sPath names the file in the messages.
    QList<CZrmZDeviceDb::DbEntry> parse(const QByteArray& cData, const QString& sPath) const;
    // False with the reason when the file cannot be written whole.
    static bool write(const QString& sPath, const QByteArray& cData, QString& sReason);

    QString m_sProgramFile;
    QString m_sUserFile;
    QString m_sInstalledFile;
    CSensorDbCodec m_cCodec;
};
