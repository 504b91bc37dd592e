// Extracts arbitrary bytes as a tar archive, read from memory, into a folder and
// checks what landed: nothing outside the target folder, only plain files and
// folders in it, and no more file bytes than the archive holds.

#include "FuzzCheck.h"
#include "FuzzMemoryTemp.h"
#include "FuzzQuiet.h"
#include "QtFileTool.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>

namespace {

QTemporaryDir* s_pWork = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv)
{
    useMemoryTempFolder();
    static QCoreApplication s_cApp(*pArgc, *pArgv);
    s_pWork = new QTemporaryDir;
    check(s_pWork->isValid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t iSize)
{
    silenceLog();
    const QString sRoot = s_pWork->path();
    const QString sTarget = sRoot + "/out";
    QDir(sTarget).removeRecursively();
    QByteArray cBytes = QByteArray::fromRawData(reinterpret_cast<const char*>(pData), int(iSize));
    QBuffer cArchive(&cBytes);
    check(cArchive.open(QIODevice::ReadOnly));
    QtFileTool cTool;
    cTool.extractTar(sTarget, cArchive);

    qint64 lBytes = 0;
    QDirIterator it(sRoot, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString sPath = it.next();
        const QFileInfo cInfo = it.fileInfo();
        if (sPath == sTarget)
            continue;
        check(sPath.startsWith(sTarget + "/"));
        check(!cInfo.isSymLink() && (cInfo.isDir() || cInfo.isFile()));
        if (cInfo.isFile())
            lBytes += cInfo.size();
    }
    check(lBytes <= qint64(iSize));
    return 0;
}
