// Feeds arbitrary 16-byte packet streams to the packet decoder of a legacy sensor,
// taking the decoded results between reads, and checks the typed queues against
// the order list: the oldest result of the list is always at the front of its own
// queue, every result is taken exactly once and an auxiliary array holds whole points.
//
// Input: the first byte is the number of packets per read (0: one read), the
// rest the packets; a short tail is padded with zeros.

#include "FuzzCheck.h"
#include "mutex.h"
#include "usbdescriptor.h"
#include "zrmdevice.h"
#include "zrmdevlistbase.h"
#include "zrmexception.h"
#include "zrmresult.h"
#include "zrmstatus.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace zrmlib;

namespace {

// Takes every queued result, oldest first; aborts when a kind's queue does not
// hold what the order list names or the count does not go down by one per take.
void drain(ZrmDevice& cDevice)
{
    std::vector<float> adBuffer[3];
    std::vector<char> cText;
    std::vector<unsigned char> cBytes;
    for (;;) {
        const long lQueued = cDevice.QueueSize();
        long lType = -1;
        if (cDevice.Peek(&lType, nullptr, nullptr) != ZRM_SUCCESS) {
            check(lQueued == 0);
            return;
        }
        check(lQueued > 0);
        try {
            switch (lType) {
            case DATA_SINGLEVALUE: case DATA_PARAMFLOAT: case DATA_LIMITFLOAT: {
                float d[3];
                cDevice.GetFloatResult(&d[0], &d[1], &d[2]);
                break;
            }
            case DATA_PARAMINTEGER: case DATA_LIMITINTEGER: {
                long l[3];
                cDevice.GetLongResult(&l[0], &l[1], &l[2]);
                break;
            }
            case DATA_PARAMBITFIELD: case DATA_LIMITBITFIELD: case DATA_FEATURE: {
                long l[3];
                cDevice.GetBitfieldResult(&l[0], &l[1], &l[2]);
                break;
            }
            case DATA_STRING: {
                const long lSize = cDevice.GetStringResultSize();
                cText.resize(size_t(lSize) + 1);
                check(cDevice.GetStringResult(cText.data(), lSize) == lSize);
                break;
            }
            case DATA_BINARY: {
                const long lSize = cDevice.GetBinaryResultSize();
                cBytes.resize(size_t(lSize) + 1);
                check(cDevice.GetBinaryResult(cBytes.data(), lSize) == lSize);
                break;
            }
            case DATA_FLOATARRAY: {
                const long lSize = cDevice.GetFloatArrayResultSize();
                adBuffer[0].resize(size_t(lSize) + 1);
                long lCopied = -1;
                check(cDevice.GetFloatArrayResult(adBuffer[0].data(), lSize, &lCopied) == lSize && lCopied == lSize);
                break;
            }
            case DATA_AUXFLOATARRAY: {
                const long lPoints = cDevice.GetAuxFloatArrayResultSize();
                for (std::vector<float>& ad : adBuffer)
                    ad.resize(size_t(lPoints) + 1);
                long lCopied = -1;
                check(cDevice.GetAuxFloatArrayResult(adBuffer[0].data(), adBuffer[1].data(), adBuffer[2].data(),
                                                     lPoints, &lCopied) == lPoints && lCopied == lPoints);
                break;
            }
            default:
                std::abort(); // a result of no known kind
            }
        } catch (const ZrmException&) {
            std::abort(); // the list named a result that its queue does not hold
        }
        check(cDevice.QueueSize() == lQueued - 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t iSize)
{
    if (iSize == 0)
        return 0;
    const size_t iPerRead = pData[0];
    static ZrmDevListBase s_cOwner;
    ZrmDevListBase& cOwner = s_cOwner;
    RefCntPtr<ZrmDevice> pDevice(new ZrmDevice(cOwner, 0, std::make_unique<UsbDescriptor>()));
    size_t iInRead = 0;
    for (size_t iAt = 1; iAt < iSize; iAt += Packet::SIZE) {
        Packet cPacket;
        memcpy(cPacket.m_aBytes, pData + iAt, std::min<size_t>(Packet::SIZE, iSize - iAt));
        {
            // The locks a read completion takes on the monitor thread.
            Synchronize cList(cOwner.listMutex());
            pDevice->dispatch(cPacket);
        }
        if (iPerRead && ++iInRead == iPerRead) {
            drain(*pDevice);
            iInRead = 0;
        }
    }
    drain(*pDevice);
    while (pDevice->GetError() != ZRM_SUCCESS) {
    }
    return 0;
}
