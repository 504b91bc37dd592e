#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <sys/stat.h>

// Small helpers that build and compare file trees in temporary folders.
namespace TestFiles {

// Deterministic content of iSize bytes; iSeed makes files differ.
inline QByteArray pattern(qint64 iSize, int iSeed = 1)
{
    QByteArray cData(int(iSize), Qt::Uninitialized);
    quint32 iState = 2654435761u * quint32(iSeed + 1);
    for (char& c : cData) {
        iState = iState * 1103515245u + 12345u;
        c = char(iState >> 24);
    }
    return cData;
}

// Writes a file, creating its folders.
inline bool write(const QString& sPath, const QByteArray& cData)
{
    if (!QDir().mkpath(QFileInfo(sPath).absolutePath()))
        return false;
    QFile cFile(sPath);
    return cFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && cFile.write(cData) == cData.size();
}

inline QByteArray read(const QString& sPath)
{
    QFile cFile(sPath);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
}

inline bool makeFifo(const QString& sPath)
{
    return ::mkfifo(QFile::encodeName(sPath).constData(), 0600) == 0;
}

// Everything below sRoot, hidden entries and links included: relative path to
// file content, "<dir>" for a folder, "-> target" for a link, "<special>" else.
inline QMap<QString, QByteArray> snapshot(const QString& sRoot)
{
    QMap<QString, QByteArray> cTree;
    QDirIterator cIt(sRoot, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    const QDir cRoot(sRoot);
    while (cIt.hasNext()) {
        const QString sPath = cIt.next();
        const QFileInfo cInfo = cIt.fileInfo();
        QByteArray cValue;
        if (cInfo.isSymLink())
            cValue = "-> " + QFile::encodeName(cInfo.symLinkTarget());
        else if (cInfo.isDir())
            cValue = "<dir>";
        else if (cInfo.isFile())
            cValue = read(sPath);
        else
            cValue = "<special>";
        cTree.insert(cRoot.relativeFilePath(sPath), cValue);
    }
    return cTree;
}

} // namespace TestFiles
