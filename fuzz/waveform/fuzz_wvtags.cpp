// The tag reader on arbitrary bytes behind a tag name's colon.
//
// Input: one byte choosing the operation and the stop character, then the
// bytes of the tag's rest.
#include "BufferedIO.h"
#include "FuzzMemoryTemp.h"
#include "FuzzQuiet.h"
#include "VkFileIO.h"
#include "WvFormat.h"

#include <QByteArray>
#include <QDataStream>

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
    if (iSize < 1 || iSize > (1 << 20))
        return 0;
    const uint8_t iMode = pData[0];
    const QByteArray cBytes(reinterpret_cast<const char*>(pData + 1), int(iSize - 1));
    QDataStream cStream(cBytes);
    switch (iMode % 5) {
    case 0: {
        const char aStops[] = { '}', '#', ';', ',' };
        QString sContent;
        bool bTagEnd = false;
        int iBytes = -1;
        const bool bOk = VkFileIO::readTagContentUntilChar(cStream, sContent, aStops[(iMode / 5) % 4], bTagEnd, iBytes);
        require(iBytes >= 1 && iBytes <= cBytes.size() + 1);
        require(sContent.size() <= wvformat::s_iTagContentLimit);
        require(!bOk || sContent.size() <= iBytes);
        break;
    }
    case 1:
        VkFileIO::dumpTagContent(cStream);
        break;
    case 2:
    case 3: {
        BufferedIO cTarget;
        cTarget.setCacheSize(4096);
        cTarget.initBuffer(false, false);
        if (iMode % 5 == 2)
            VkFileIO::copyTagContent(cStream, cTarget);
        else
            VkFileIO::skipOrCopyTag(cStream, QStringLiteral("CONTROL LIST WIDTH8-%1").arg(iMode), &cTarget);
        require(cTarget.streamLength() <= cBytes.size());
        break;
    }
    default:
        VkFileIO::skipOrCopyTag(cStream, QStringLiteral("FOO-%1").arg(iMode * 37), nullptr);
        break;
    }
    return 0;
}
