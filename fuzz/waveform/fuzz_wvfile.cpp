// Both waveform readers on an arbitrary file: the header alone, and the whole
// file into all four streams, which must never hold more than the file.
#include "BufferedIO.h"
#include "FuzzQuiet.h"
#include "VkFileIO.h"

#include <QFile>
#include <QTemporaryFile>

#include <memory>

namespace {

void require(bool bHolds)
{
    if (!bHolds)
        __builtin_trap();
}

// One file for every input, rewritten each time.
QString inputFile(const uint8_t* pData, size_t iSize)
{
    static std::unique_ptr<QTemporaryFile> s_pFile;
    if (!s_pFile) {
        s_pFile.reset(new QTemporaryFile);
        s_pFile->open();
    }
    s_pFile->resize(0);
    s_pFile->seek(0);
    s_pFile->write(reinterpret_cast<const char*>(pData), qint64(iSize));
    s_pFile->flush();
    return s_pFile->fileName();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t iSize)
{
    silenceLog();
    if (iSize > (1 << 20))
        return 0;
    const QString sPath = inputFile(pData, iSize);

    VkFileIO::cWvInfo cInfo;
    VkFileIO::GetWvFileInfo(sPath, cInfo);
    require(cInfo.lFileSize == qint64(iSize));
    require(cInfo.cSegments.size() <= int(iSize));

    BufferedIO cIq, cMarkers, cTags, cStats;
    for (BufferedIO* pStream : { &cIq, &cMarkers, &cTags, &cStats }) {
        pStream->setCacheSize(65536);
        pStream->initBuffer(false, false);
    }
    VkFileIO::cWvInData cData;
    cData.sFileName = sPath;
    cData.pIqStream = &cIq;
    cData.pMarkerStream = &cMarkers;
    cData.pTagStream = &cTags;
    cData.pStatStream = &cStats;
    VkFileIO cReader;
    cReader.ReadWvFile(cData);
    const qint64 lSize = qint64(iSize);
    require(cIq.streamLength() <= 3 + 2 * lSize);
    require(cMarkers.streamLength() <= 2 * lSize);
    require(cTags.streamLength() <= 4 * lSize + 16);
    require(cStats.streamLength() <= 36 * (lSize / 4 + 1));
    require(cData.vSegments.size() <= int(iSize));
    return 0;
}
