/*
 * Runs the session of one sensor: it opens and closes the USB side, writes commands and data
 * blocks, sends vendor requests and hands queued results to the client. A command is written under
 * the sensor's lock and then waits for a receipt, while results wait in one queue per kind until a
 * getter takes the oldest. A getter on an empty queue throws a ZrmException, which
 * ZrmDevListBase::onSession turns into a status. Methods that hold the lock call others that take
 * it again, so the mutex has to be recursive.
 */
#include "zrmdevice.h"

#include "usbdescriptor.h"
#include "zrmdevlistbase.h"
#include "zrmexception.h"
#include "zrmprotocol.h"
#include "zrmstatus.h"
#include "zrmtext.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace zrmlib {

namespace {

// One bulk write at most, so that a byte count always fits the transport's int.
constexpr unsigned long kLargestWrite = 1ul << 30;

// A command text as it goes to the sensor: "\n\r" is appended unless the text
// already ends in a carriage return or its second-to-last character is a line feed.
std::string terminated(const char* pszCommand)
{
    std::string sCommand(pszCommand);
    const size_t iLength = sCommand.size();
    // The length tests keep the unsigned index from wrapping on texts of zero or one character.
    const bool bEndsInReturn = iLength >= 1 && sCommand[iLength - 1] == '\r';
    const bool bLineFeedBeforeLast = iLength >= 2 && sCommand[iLength - 2] == '\n';
    // "ab" becomes "ab\n\r" and an empty text becomes "\n\r", while "ab\r" and "ab\n\r" stay as
    // they are. "ab\n" still gets the ending, because its line feed is last and not second to
    // last.
    if (!bEndsInReturn && !bLineFeedBeforeLast)
        sCommand += "\n\r";
    return sCommand;
}

// The text, " #", the number of digits of the size and the size: an IEEE 488.2
// definite-length block header.
std::string blockHeader(const char* pszCommand, long lSize)
{
    const std::string sSize = std::to_string(lSize);
    // A size of 1234 gives " #41234" and a size of 0 gives " #10". The size must not be negative,
    // which SendBinaryBlock checks first.
    return std::string(pszCommand) + " #" + std::to_string(sSize.size()) + sSize;
}

} // namespace

// Takes over the descriptor but keeps the owner only by reference.
ZrmDevice::ZrmDevice(ZrmDevListBase& cOwner, uint16_t iSlot, std::unique_ptr<UsbDescriptor> pDescriptor)
    : m_pArray(new Real), m_pString(new String), m_pBinary(new Binary), m_cUsb(std::move(pDescriptor)),
      m_cOwner(cOwner), m_iSlot(iSlot)
{
}

ZrmDevice::~ZrmDevice() = default;

// Open and Close both ask this, so that a product which is sent the opening request is also sent
// the closing one.
bool ZrmDevice::needsSessionRequests() const
{
    return descriptor().productId() > ZRM_LAST_PLAIN_PRODUCT_ID;
}

long ZrmDevice::Open()
{
    Synchronize cLock(m_cMutex);
    // Asked before heldElsewhere, so that a second open through this object and a sensor held by
    // someone else get different statuses.
    if (m_cUsb.isOpen())
        return ZRM_ERR_INVALID_RESOURCE;
    if (m_cUsb.heldElsewhere())
        return ZRM_ERR_IN_USE;
    if (!m_cUsb.Open(this))
        return ZRM_ERR_DISCONNECTED;
    // The request travels over the connection, so it can go out only after m_cUsb.Open.
    if (needsSessionRequests())
        SendVendorOutRequest(ZRM_REQ_SESSION_OPEN, 1, 1);
    return ZRM_SUCCESS;
}

long ZrmDevice::Close()
{
    Synchronize cLock(m_cMutex);
    // Has to precede m_cUsb.Close, which takes away the connection the request needs.
    if (needsSessionRequests())
        SendVendorOutRequest(ZRM_REQ_SESSION_CLOSE, 1, 1);
    if (!m_cUsb.Close())
        return ZRM_ERR_INVALID_SESSION;
    m_cReceipt.broadcast(); // a caller waiting for a receipt gives up at once
    return ZRM_SUCCESS;
}

void ZrmDevice::Remove()
{
    Synchronize cLock(m_cMutex);
    // Set before Close wakes the waiters, so that a wait that fails reports a disconnection and
    // not a time-out.
    m_bRemoved = true;
    // The error is raised only when Close succeeds; a sensor that was not open is just marked as
    // removed.
    if (Close() == ZRM_SUCCESS)
        zrm_error(ZRM_ERR_DISCONNECTED);
}

long ZrmDevice::shortTransfer() const
{
    // A transfer cut short because the sensor went is its disconnection.
    return m_bRemoved || m_cUsb.hasLeftBus() ? ZRM_ERR_DISCONNECTED : ZRM_ERR_SHORT_TRANSFER;
}

// Repeats partial writes until everything is out and returns the bytes written; a caller sees a
// failure as a count below iSize. It takes no lock itself: the callers hold it, so that two
// messages cannot mix. A size of 0 writes nothing and returns 0.
unsigned long ZrmDevice::zrmsend(const void* pData, unsigned long iSize)
{
    const uint8_t* pBytes = static_cast<const uint8_t*>(pData);
    unsigned long iSent = 0;
    while (iSent < iSize) {
        // At most 2^30 bytes per turn: 2^30 + 5 bytes take two writes, of 2^30 and of 5, if each
        // is written whole.
        const int iWritten = m_cUsb.Write(pBytes + iSent, uint32_t(std::min(iSize - iSent, kLargestWrite)));
        if (iWritten <= 0) {
            fputs("write error\n", stderr);
            break;
        }
        iSent += static_cast<unsigned long>(iWritten);
    }
    return iSent;
}

long ZrmDevice::waitForReceipt(long lTimeoutMs)
{
    // Zero means that the caller does not want the receipt, so success then says only that the
    // bytes were written.
    if (lTimeoutMs == 0)
        return ZRM_SUCCESS;
    // A negative time-out waits as long as a wait can.
    const unsigned int iMs = (lTimeoutMs < 0 || lTimeoutMs > long(UINT_MAX)) ? UINT_MAX : unsigned(lTimeoutMs);
    Synchronize cLock(m_cMutex);
    if (m_cReceipt.wait(m_cMutex, iMs))
        return ZRM_SUCCESS;
    return m_bRemoved ? ZRM_ERR_DISCONNECTED : ZRM_ERR_TIMEOUT;
}

long ZrmDevice::SendCommand(const char* pszCommand, long lTimeoutMs)
{
    if (!pszCommand)
        return ZRM_ERR_PARAMETER2;
    Synchronize cLock(m_cMutex);
    const std::string sCommand = terminated(pszCommand);
    // Reset before the write, so that a receipt left from an earlier command does not count for
    // this one and a quick answer to this one is not wiped out.
    m_cReceipt.reset();
    if (zrmsend(sCommand.data(), sCommand.size()) < sCommand.size())
        return shortTransfer();
    return waitForReceipt(lTimeoutMs);
}

// Sends the header and then the raw data, with no line ending added. A null pData is accepted only
// with a size of 0, where the header ending in " #10" goes out alone.
long ZrmDevice::SendBinaryBlock(const char* pszCommand, const void* pData, long lSize, long lTimeoutMs)
{
    if (!pszCommand)
        return ZRM_ERR_PARAMETER2;
    if (lSize < 0)
        return ZRM_ERR_PARAMETER4;
    if (!pData && lSize > 0)
        return ZRM_ERR_PARAMETER3;
    // One lock spans both writes, because the data must follow its header with no other command in
    // between.
    Synchronize cLock(m_cMutex);
    const std::string sHeader = blockHeader(pszCommand, lSize);
    m_cReceipt.reset();
    if (zrmsend(sHeader.data(), sHeader.size()) < sHeader.size()) {
        // The position counts data bytes, so a failure in the header is reported at 0.
        fprintf(stderr, "communication error at %lu\n", 0ul);
        return shortTransfer();
    }
    const unsigned long iSent = zrmsend(pData, static_cast<unsigned long>(lSize));
    if (iSent < static_cast<unsigned long>(lSize)) {
        fprintf(stderr, "communication error at %lu\n", iSent);
        return shortTransfer();
    }
    return waitForReceipt(lTimeoutMs);
}

// Writes the bytes as they are: unlike SendBinaryBlock it adds no header and waits for no receipt.
long ZrmDevice::WriteDL(const void* pData, long lSize, long)
{
    if (lSize < 0)
        return ZRM_ERR_PARAMETER2;
    if (!pData && lSize > 0)
        return ZRM_ERR_PARAMETER1;
    Synchronize cLock(m_cMutex);
    const unsigned long iSent = zrmsend(pData, static_cast<unsigned long>(lSize));
    if (iSent < static_cast<unsigned long>(lSize)) {
        fprintf(stderr, "communication error at %lu\n", iSent);
        return shortTransfer();
    }
    return ZRM_SUCCESS;
}

long ZrmDevice::SendVendorInRequest(char* pBuffer, long lLength, long lRequest, long lIndex, long lValue)
{
    // The request's length field has 16 bits, so more than 65535 bytes are refused here and not
    // cut by the cast below.
    if (lLength < 0 || lLength > UINT16_MAX || (!pBuffer && lLength > 0))
        return -1;
    Synchronize cLock(m_cMutex);
    usb_control_req cRequest{0, uint8_t(lRequest), uint16_t(lValue), uint16_t(lIndex), pBuffer, uint16_t(lLength)};
    return m_cUsb.vendor_control_msg_in(cRequest);
}

long ZrmDevice::SendVendorOutRequest(long lRequest, long lIndex, long lValue)
{
    Synchronize cLock(m_cMutex);
    // The request takes the value before the index, the reverse of this method's parameters; keep
    // this in mind when adding calls.
    usb_control_req cRequest{0, uint8_t(lRequest), uint16_t(lValue), uint16_t(lIndex), nullptr, 0};
    return m_cUsb.vendor_control_msg_out(cRequest);
}

long ZrmDevice::SetAttribute(unsigned long lId, long lValue)
{
    Synchronize cLock(m_cMutex);
    switch (lId) {
    case ZRM_ATTR_SENSOR_SWITCH:
        // The value is inverted on the wire: an lValue of 0 sends 1, and any other lValue sends 0.
        SendVendorOutRequest(ZRM_REQ_SENSOR_SWITCH, 1, lValue == 0 ? 1 : 0);
        return ZRM_SUCCESS;
    case ZRM_ATTR_SESSION_VALUE:
        m_lAttribute = lValue;
        return ZRM_SUCCESS;
    default:
        return ZRM_ERR_UNKNOWN_ATTRIBUTE;
    }
}

long ZrmDevice::GetAttribute(unsigned long lId, long* pValue)
{
    Synchronize cLock(m_cMutex);
    // The alias can be read but not set: SetAttribute answers it as an unknown attribute.
    if (lId != ZRM_ATTR_SESSION_VALUE && lId != ZRM_ATTR_SESSION_VALUE_ALIAS)
        return ZRM_ERR_UNKNOWN_ATTRIBUTE;
    // A null pValue is allowed and only tests whether the attribute is known.
    if (pValue)
        *pValue = m_lAttribute;
    return ZRM_SUCCESS;
}

void ZrmDevice::GetSensorInfo(char* pszName, char* pszType, char* pszSerial)
{
    Synchronize cLock(m_cMutex);
    // The sizes are one more than those of GetDeviceInfo, so the client needs room for 129, 65 and
    // 65 characters here.
    copyText(pszName, descriptor().logicalName(), 129);
    copyText(pszType, descriptor().product(), 65);
    copyText(pszSerial, descriptor().serialNumber(), 65);
}

long ZrmDevice::GetDescriptor(zrmz_sensor_info* pInfo)
{
    Synchronize cLock(m_cMutex);
    return m_cUsb.GetDescriptor(pInfo);
}

// Reports the kind and code of the oldest result over all kinds without removing it, so the client
// can choose the matching getter. Null pointers are skipped.
long ZrmDevice::Peek(long* pType, long* pGroup, long* pParam)
{
    Synchronize cLock(m_cMutex);
    const ZrmObj* pOldest = m_cOrder.oldest();
    if (!pOldest)
        return ZRM_ERR_DATA_QUEUE_EMPTY;
    if (pType)
        *pType = pOldest->m_iType;
    if (pGroup)
        *pGroup = pOldest->m_cCode.iGroup;
    if (pParam)
        *pParam = pOldest->m_cCode.iParam;
    return ZRM_SUCCESS;
}

// The reference points into the queue, so the caller must hold the lock and finish reading before
// it pops the item.
template <class T>
T& ZrmDevice::oldest(ZrmQueue<T>& cQueue, long lEmptyStatus)
{
    if (cQueue.empty())
        throw ZrmException(lEmptyStatus);
    return cQueue.front();
}

// Each null pointer drops its value, yet the whole triple is removed. When the queue is empty the
// exception leaves the outputs untouched.
template <typename T, typename Out>
void ZrmDevice::takeTriple(ZrmQueue<ZrmTriple<T>>& cQueue, long lEmptyStatus, Out* pFirst, Out* pSecond, Out* pThird)
{
    Synchronize cLock(m_cMutex);
    const ZrmTriple<T>& cItem = oldest(cQueue, lEmptyStatus);
    Out* apOut[3] = {pFirst, pSecond, pThird};
    for (int i = 0; i < 3; ++i)
        if (apOut[i])
            *apOut[i] = cItem.m_aValues[i];
    // Popped last, since cItem refers to the element that goes away here.
    cQueue.pop();
}

void ZrmDevice::GetFloatResult(float* pFirst, float* pSecond, float* pThird)
{
    takeTriple(m_cFloats, ZRM_ERR_FLOAT_QUEUE_EMPTY, pFirst, pSecond, pThird);
}

void ZrmDevice::GetLongResult(long* pFirst, long* pSecond, long* pThird)
{
    takeTriple(m_cLongs, ZRM_ERR_LONG_QUEUE_EMPTY, pFirst, pSecond, pThird);
}

void ZrmDevice::GetBitfieldResult(long* pFirst, long* pSecond, long* pThird)
{
    takeTriple(m_cBitfields, ZRM_ERR_BITFIELD_QUEUE_EMPTY, pFirst, pSecond, pThird);
}

// Counts elements, not bytes, and leaves the item queued, so that a client can size its buffer
// before taking it.
template <class T>
long ZrmDevice::payloadSize(ZrmQueue<T>& cQueue, long lEmptyStatus)
{
    Synchronize cLock(m_cMutex);
    return long(oldest(cQueue, lEmptyStatus).m_pData->m_cData.size());
}

// Removes the oldest item even if only part of it was copied, and returns its full count. With 100
// elements and an lSize of 40, 40 are copied, *pCopied becomes 40, the result is 100 and the other
// 60 are lost. No terminator is added to a string.
template <class T, typename E>
long ZrmDevice::takePayload(ZrmQueue<T>& cQueue, long lEmptyStatus, E* pBuffer, long lSize, long* pCopied)
{
    Synchronize cLock(m_cMutex);
    const auto& cData = oldest(cQueue, lEmptyStatus).m_pData->m_cData;
    const long lCount = long(cData.size());
    // A null buffer or a negative size copies nothing, which makes such a call a way to discard
    // the item.
    const long lCopied = pBuffer ? std::max(0l, std::min(lSize, lCount)) : 0;
    std::copy_n(cData.begin(), lCopied, pBuffer);
    if (pCopied)
        *pCopied = lCopied;
    cQueue.pop();
    return lCount;
}

long ZrmDevice::GetStringResultSize()
{
    return payloadSize(m_cStrings, ZRM_ERR_STRING_QUEUE_EMPTY);
}

long ZrmDevice::GetStringResult(char* pBuffer, long lSize)
{
    return takePayload(m_cStrings, ZRM_ERR_STRING_QUEUE_EMPTY, pBuffer, lSize, nullptr);
}

long ZrmDevice::GetBinaryResultSize()
{
    return payloadSize(m_cBinaries, ZRM_ERR_BINARY_QUEUE_EMPTY);
}

long ZrmDevice::GetBinaryResult(unsigned char* pBuffer, long lSize)
{
    return takePayload(m_cBinaries, ZRM_ERR_BINARY_QUEUE_EMPTY, pBuffer, lSize, nullptr);
}

long ZrmDevice::GetFloatArrayResultSize()
{
    return payloadSize(m_cFloatArrays, ZRM_ERR_FLOAT_ARRAY_QUEUE_EMPTY);
}

long ZrmDevice::GetFloatArrayResult(float* pBuffer, long lSize, long* pCopied)
{
    return takePayload(m_cFloatArrays, ZRM_ERR_FLOAT_ARRAY_QUEUE_EMPTY, pBuffer, lSize, pCopied);
}

long ZrmDevice::GetAuxFloatArrayResultSize()
{
    // Three floats make one point, so 300 queued floats are reported as 100.
    return payloadSize(m_cAuxArrays, ZRM_ERR_FLOAT_ARRAY_QUEUE_EMPTY) / 3;
}

// Splits the interleaved points into up to three arrays; a null array is skipped. lSize counts
// points, so each array given needs room for that many floats.
long ZrmDevice::GetAuxFloatArrayResult(float* pAverage, float* pRandom, float* pPeak, long lSize, long* pCopied)
{
    Synchronize cLock(m_cMutex);
    const std::vector<float>& adValues = oldest(m_cAuxArrays, ZRM_ERR_FLOAT_ARRAY_QUEUE_EMPTY).m_pData->m_cData;
    const long lPoints = long(adValues.size() / 3);
    const long lCopied = std::max(0l, std::min(lSize, lPoints));
    float* apOut[3] = {pAverage, pRandom, pPeak};
    for (long i = 0; i < lCopied; ++i)
        for (int c = 0; c < 3; ++c)
            if (apOut[c])
                apOut[c][i] = adValues[size_t(3 * i + c)];
    // Unlike in takePayload, null arrays do not lower this count.
    if (pCopied)
        *pCopied = lCopied;
    m_cAuxArrays.pop();
    return lPoints;
}

// Takes the oldest code off the queue, so calling until ZRM_SUCCESS drains it.
long ZrmDevice::GetError()
{
    Synchronize cLock(m_cMutex);
    if (m_cErrors.empty())
        return ZRM_SUCCESS;
    const long lCode = m_cErrors.front();
    m_cErrors.pop_front();
    return lCode;
}

void ZrmDevice::ClearErrorQueue()
{
    Synchronize cLock(m_cMutex);
    m_cErrors.clear();
}

void ZrmDevice::ClearAllQueues()
{
    Synchronize cLock(m_cMutex);
    m_cFloatArrays.clear();
    m_cFloats.clear();
    m_cLongs.clear();
    m_cBitfields.clear();
    m_cAuxArrays.clear();
    m_cStrings.clear();
    m_cBinaries.clear();
    m_cErrors.clear();
}

long ZrmDevice::QueueSize()
{
    Synchronize cLock(m_cMutex);
    // Counts the same list that Peek reads, so queued error codes, which are kept in m_cErrors,
    // are not looked at.
    return m_cOrder.count();
}

long ZrmDevice::GetTriggerState()
{
    Synchronize cLock(m_cMutex);
    return m_iTriggerState;
}

} // namespace zrmlib
