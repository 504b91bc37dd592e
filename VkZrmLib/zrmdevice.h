#pragma once

#include "condition.h"
#include "mutex.h"
#include "refobj.h"
#include "usbdevice.h"
#include "zrmpacket.h"
#include "zrmqueue.h"
#include "zrmresult.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace zrmlib {

class UsbDescriptor;
class ZrmDevListBase;

// One attached legacy sensor. Towards the sensor it sends text commands, binary
// blocks and vendor requests; from the sensor it decodes 16-byte packets into typed
// results, errors, trigger states, command receipts and still-alive signs. Results
// wait in one queue per kind, and an order list remembers which came first.
//
// Every operation takes the device lock itself; a session call holds it from the
// handle lookup on. dispatch() runs on the monitor thread with the owner's list lock
// held, and so does every callback it calls.
class ZrmDevice : public RefObj
{
public:
    // What the device keeps of a sensor's output. A string or binary block that
    // grows past its limit is dropped whole; a full queue drops new results; each
    // reports ZRM_ERR_RESULT_OVERRUN once. Errors beyond their limit are dropped.
    static constexpr size_t MAX_GATHERED_BYTES = 1 << 20;
    static constexpr size_t MAX_QUEUED_VALUES = 4096; // floats, integers, bit fields
    static constexpr size_t MAX_QUEUED_BLOCKS = 64;   // arrays, strings, binary blocks
    static constexpr size_t MAX_QUEUED_ERRORS = 1024;

    ZrmDevice(ZrmDevListBase& cOwner, uint16_t iSlot, std::unique_ptr<UsbDescriptor> pDescriptor);
    ~ZrmDevice() override;

    Mutex& mutex() { return m_cMutex; }
    ZrmDevListBase& owner() { return m_cOwner; }
    uint16_t slot() const { return m_iSlot; }
    long session() const { return long(m_iSlot) + 1; }
    const UsbDescriptor& descriptor() const { return m_cUsb.descriptor(); }
    bool isOpen() const { return m_cUsb.isOpen(); }

    // Each answers a status.
    long Open();
    long Close();
    // The sensor has left the bus: an open sensor is closed, its receipt waits end
    // with ZRM_ERR_DISCONNECTED and the disconnection is reported as an error.
    void Remove();
    long SendCommand(const char* pszCommand, long lTimeoutMs);
    long SendBinaryBlock(const char* pszCommand, const void* pData, long lSize, long lTimeoutMs);
    long WriteDL(const void* pData, long lSize, long lTimeoutMs);
    // 0, or -1 when the transfer fails or the device is not open.
    long SendVendorInRequest(char* pBuffer, long lLength, long lRequest, long lIndex, long lValue);
    long SendVendorOutRequest(long lRequest, long lIndex, long lValue);

    // The oldest result of any kind: its data type, group and parameter.
    long Peek(long* pType, long* pGroup, long* pParam);

    // Taking results: each throws ZrmException with its queue's empty status before
    // it touches anything, and otherwise removes the oldest item of its kind.
    void GetFloatResult(float* pFirst, float* pSecond, float* pThird);
    void GetLongResult(long* pFirst, long* pSecond, long* pThird);
    void GetBitfieldResult(long* pFirst, long* pSecond, long* pThird);
    long GetStringResultSize();
    // Copies the first min(size, length) characters without a terminator; the length.
    long GetStringResult(char* pBuffer, long lSize);
    long GetBinaryResultSize();
    long GetBinaryResult(unsigned char* pBuffer, long lSize);
    long GetFloatArrayResultSize();
    long GetFloatArrayResult(float* pBuffer, long lSize, long* pCopied);
    // Points, each an average, a random and a peak value.
    long GetAuxFloatArrayResultSize();
    long GetAuxFloatArrayResult(float* pAverage, float* pRandom, float* pPeak, long lSize, long* pCopied);

    // The oldest error code, removed; 0 when none.
    long GetError();
    void ClearErrorQueue();
    void ClearAllQueues();
    long QueueSize();
    long GetTriggerState();
    // Logical name, product string and serial number; room for 129, 65 and 65 characters.
    void GetSensorInfo(char* pszName, char* pszType, char* pszSerial);
    long GetDescriptor(zrmz_sensor_info* pInfo);
    long SetAttribute(unsigned long lId, long lValue);
    long GetAttribute(unsigned long lId, long* pValue);
    void UpdateTriggerState(int iState);

    void dispatch(const Packet& cPacket);

private:
    bool needsSessionRequests() const;
    long waitForReceipt(long lTimeoutMs);
    // The status of a transfer that sent fewer bytes than asked.
    long shortTransfer() const;
    // Writes in as many bulk transfers as it takes; the bytes that went out.
    unsigned long zrmsend(const void* pData, unsigned long iSize);
    void zrm_error(long lCode);

    template <class T>
    void queue(ZrmQueue<T>& cQueue, std::unique_ptr<T> pItem);
    template <class T>
    T& oldest(ZrmQueue<T>& cQueue, long lEmptyStatus);
    template <class T>
    long payloadSize(ZrmQueue<T>& cQueue, long lEmptyStatus);
    // Copies the first min(size, count) elements of the oldest payload and removes it; the count.
    template <class T, typename E>
    long takePayload(ZrmQueue<T>& cQueue, long lEmptyStatus, E* pBuffer, long lSize, long* pCopied);
    template <typename T, typename Out>
    void takeTriple(ZrmQueue<ZrmTriple<T>>& cQueue, long lEmptyStatus, Out* pFirst, Out* pSecond, Out* pThird);

    // Packet handlers.
    void onArray(const Packet& cPacket, int iKind);
    void onSingleValue(const Packet& cPacket);
    void onFloats(const Packet& cPacket, int iType);
    void onWords(ZrmQueue<ZrmLong>& cQueue, const Packet& cPacket, int iType);
    void onString(const Packet& cPacket);
    void onBinary(const Packet& cPacket);
    void onReceipt(const Packet& cPacket);
    void onState(const Packet& cPacket);
    bool gatheringArray() const { return m_tCollecting == DATA_FLOATARRAY || m_tCollecting == DATA_AUXFLOATARRAY; }
    void completeArray(const ResultCode& cCode);
    void completeString(const ResultCode& cCode);
    void completeBinary(const ResultCode& cCode);
    // Whether the payload being gathered may grow to iSize bytes; one that would pass
    // MAX_GATHERED_BYTES is emptied and marked dropped, and the overrun reported.
    template <class P>
    bool mayGrow(P& cPayload, bool& bDropped, size_t iSize);

    int m_iTriggerState = -1;
    int m_tCollecting = DATA_NROF;
    ZrmOrderList m_cOrder;
    ZrmQueue<ZrmArray> m_cFloatArrays{m_cOrder, MAX_QUEUED_BLOCKS};
    ZrmQueue<ZrmFloat> m_cFloats{m_cOrder, MAX_QUEUED_VALUES};
    ZrmQueue<ZrmLong> m_cLongs{m_cOrder, MAX_QUEUED_VALUES};
    ZrmQueue<ZrmBitfield> m_cBitfields{m_cOrder, MAX_QUEUED_VALUES};
    ZrmQueue<ZrmAuxArray> m_cAuxArrays{m_cOrder, MAX_QUEUED_BLOCKS};
    ZrmQueue<ZrmString> m_cStrings{m_cOrder, MAX_QUEUED_BLOCKS};
    ZrmQueue<ZrmBinary> m_cBinaries{m_cOrder, MAX_QUEUED_BLOCKS};
    std::deque<long> m_cErrors;
    RefCntPtr<Real> m_pArray;
    RefCntPtr<String> m_pString;
    RefCntPtr<Binary> m_pBinary;
    // The string or binary block being gathered passed its limit: its packets are
    // ignored until it ends, and nothing is queued for it.
    bool m_bStringDropped = false;
    bool m_bBinaryDropped = false;
    UsbDevice m_cUsb;
    ZrmDevListBase& m_cOwner;
    Mutex m_cMutex;
    Condition m_cReceipt{true};
    bool m_bRemoved = false;
    long m_lAttribute = 0;
    uint16_t m_iSlot;
};

} // namespace zrmlib
