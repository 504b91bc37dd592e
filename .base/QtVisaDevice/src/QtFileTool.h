#pragma once

#include <QFileInfoList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "CFileInfo.h"

class QFile;
class QFileInfo;
class QIODevice;

// File utility of the instrument access layer: lists and measures folder trees,
// removes a tree, copies a file with progress and a user break, and writes and
// reads ustar archives. Failures go to the message log; the operations return
// false after logging them.
//
// Folder walks skip hidden entries, symbolic links and special files, and visit
// entries by name without regard to case.
class QtFileTool : public QObject
{
    Q_OBJECT

public:
    QtFileTool();

    // Loaded modules of the process; this platform has no such list.
    static QStringList getModules(int iSelector);
    // Version information of a module file; not readable on this platform, so
    // the record is marked invalid (its texts are left as they are).
    static bool readVersionInfo(const QString& sPath, CFileInfo& cInfo);

    // Stays empty: the operations report their failures to the message log.
    QString getErrorText() const { return m_sErrorText; }

    // Appends every file of the tree to pszList, depth first (a folder's
    // sub-folders before its own files), and sets lSize to their total size.
    static bool createFileList(QStringList& pszList, qint64& lSize, const QString& sPath);
    // Bytes in all files of the tree; 0 for a missing folder.
    static qint64 totalDirSize(const QString& sPath);
    // Removes the tree; symbolic links are removed as links, never followed.
    // True when the folder is gone (or never existed).
    static bool removeDir(const QString& sPath);

    // Copies one file; sDestination may name a file or an existing folder.
    // Emits ProgressUpdate and lets the event loop run during long copies, so
    // that cancel() stops it; a stopped copy leaves no destination file.
    bool copyFile(const QString& sSource, const QString& sDestination);

    // Packs the tree below sSource into the archive sArchive; sExclusions holds
    // file-name suffixes (everything after the first dot) separated by ";".
    bool createTar(const QString& sSource, const QString& sArchive, const QString& sExclusions);
    // Unpacks sArchive into sTarget, creating sTarget when it is missing.
    bool extractTar(const QString& sTarget, const QString& sArchive);
    // The same from an archive open for reading (a file or a buffer in memory).
    bool extractTar(const QString& sTarget, QIODevice& cArchive);

    // Steps of the two archive operations. addToTar adds the files and then
    // the sub-folders of sFolder, names relative to sBase (sFolder when empty);
    // lCount runs over the data bytes written, against lTotal for progress.
    bool addToTar(QFile& cArchive, const QString& sFolder, quint64 lTotal, quint64& lCount,
                  QString sBase, const QStringList& pszExclusions);
    // Writes one entry: its header and, for a file, its data blocks.
    bool appendToArchive(QFileInfo& cEntry, QFile& cArchive, quint64 lTotal, quint64& lCount,
                         const QString& sBase);
    // Reads entries from the open archive until the first zero block.
    bool readFromTar(QIODevice& cArchive, const QString& sTarget, quint64 lArchiveSize);

public slots:
    void cancel() { m_bCancel = true; }

signals:
    void ProgressUpdate(int iPercentage, int remaining = -1);

private:
    // The two listings of a folder that every walk uses.
    static QFileInfoList subFolders(const QString& sPath);
    static QFileInfoList files(const QString& sPath);
    // Whole percent of lDone in lTotal, 0 for an empty total, at most 100.
    static int percent(quint64 lDone, quint64 lTotal);

    QString m_sErrorText;
    bool m_bCancel = false;
};
