// Both waveform readers on arbitrary bytes, read from memory: the header alone,
// and the whole file into all four streams, which must never hold more than the
// file.
#include "BufferedIO.h"
#include "FuzzMemoryTemp.h"
#include "FuzzQuiet.h"
#include "VkFileIO.h"

#include <QBuffer>

namespace {

void require(bool bHolds)
{
    if (!bHolds)
        __builtin_trap();
}

} // namespace

// The streams' temporary files go to memory.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    useMemoryTempFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t iSize)
{
    silenceLog();
    if (iSize > (1 << 20))
        return 0;
    QByteArray cBytes = QByteArray::fromRawData(reinterpret_cast<const char*>(pData), int(iSize));
    QBuffer cFile(&cBytes);

    VkFileIO::cWvInfo cInfo;
    require(cFile.open(QIODevice::ReadOnly));
    VkFileIO::GetWvFileInfo(cFile, cInfo);
    require(cInfo.cSegments.size() <= int(iSize));
    cFile.close();

    // The streams live across inputs (each one draws a cipher key when it is
    // made) and start empty on a new temporary file for every input.
    static BufferedIO s_acStreams[4];
    BufferedIO& cIq = s_acStreams[0];
    BufferedIO& cMarkers = s_acStreams[1];
    BufferedIO& cTags = s_acStreams[2];
    BufferedIO& cStats = s_acStreams[3];
    for (BufferedIO& cStream : s_acStreams) {
        // A small window: inputs mostly fit, and a larger one costs more to clear than reading.
        cStream.setCacheSize(4 * BufferedIO::s_iBlockSize);
        require(cStream.releaseBuf() && cStream.initBuffer(false, false));
    }
    VkFileIO::cWvInData cData;
    cData.sFileName = QStringLiteral("fuzz.wv");
    cData.pIqStream = &cIq;
    cData.pMarkerStream = &cMarkers;
    cData.pTagStream = &cTags;
    cData.pStatStream = &cStats;
    VkFileIO cReader;
    require(cFile.open(QIODevice::ReadOnly));
    cReader.ReadWvFile(cData, cFile);
    const qint64 lSize = qint64(iSize);
    require(cIq.streamLength() <= 3 + 2 * lSize);
    require(cMarkers.streamLength() <= 2 * lSize);
    require(cTags.streamLength() <= 4 * lSize + 16);
    require(cStats.streamLength() <= 36 * (lSize / 4 + 1));
    require(cData.vSegments.size() <= int(iSize));
    return 0;
}
