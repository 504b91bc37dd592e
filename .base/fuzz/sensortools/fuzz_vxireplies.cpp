// Feeds arbitrary bytes to the reply checks of the LAN instrument search: as a UDP
// GETPORT reply, as a TCP byte stream cut into chunks for the record reader, and the
// record it yields to every VXI-11 reply check and the read-data extraction.
//
// Input: the first byte chooses the chunk size, the rest is the reply.

#include "VxiRpc.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t iSize)
{
    if (iSize == 0)
        return 0;
    const int iChunk = 1 + pData[0];
    const QByteArray cBytes(reinterpret_cast<const char*>(pData + 1), int(iSize - 1));

    quint32 uPort = 0;
    VxiRpc::udpReplyPort(cBytes, 1001, uPort);

    VxiRpc::CRecordReader cReader;
    for (int i = 0; i < cBytes.size(); i += iChunk)
        cReader.feed(cBytes.mid(i, iChunk));
    const QByteArray cReply = cReader.state() == VxiRpc::CRecordReader::State::Complete ? cReader.message() : cBytes;
    if (cReply.size() > VxiRpc::s_iMaxReplyBytes + 4)
        __builtin_trap();

    quint32 uLid = 0;
    QString sText;
    VxiRpc::createLinkReply(cReply, 1001, uLid);
    VxiRpc::deviceWriteReply(cReply, 1001);
    VxiRpc::deviceReadReply(cReply, 1001, sText);
    VxiRpc::destroyLinkReply(cReply, 1001);
    if (VxiRpc::readData(cReply).size() > cReply.size())
        __builtin_trap();
    return 0;
}
