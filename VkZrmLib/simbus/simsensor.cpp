/*
 * Plays the device end of a USB connection in memory. Packets from send() or an endless stream
 * meet the host's one pending read in pumpLocked(), which copies the bytes and turns the read into
 * a completion. In the other direction, write() parses the host's bytes into commands and runs
 * their handlers, which usually answer through send(). One mutex guards the changing state; the
 * Locked methods expect it held and only collect postings, and their callers hand these to the
 * event loops after letting it go.
 */
#include "simsensor.h"

#include "simpackets.h"
#include "zrmprotocol.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace zrmlib {
namespace sim {

namespace {

// String descriptor indices of the simulated device.
constexpr uint8_t kStringManufacturer = 1;
constexpr uint8_t kStringProduct = 2;
constexpr uint8_t kStringSerial = 3;

// Packs both bytes into one map key, so the same request number can have an IN and an OUT handler:
// type 0xC0 with request 0x05 gives 0xC005, type 0x40 gives 0x4005.
uint16_t vendorKey(uint8_t iRequestType, uint8_t iRequest)
{
    return uint16_t((iRequestType << 8) | iRequest);
}

// Copies the reply into the data stage, cut to what the host asked for.
UsbStatus reply(const usb_control_req& cRequest, const void* pReply, size_t iSize, uint32_t& iDone)
{
    // An 18-byte reply to a request with wLength 8 delivers 8 bytes and still counts as a success.
    // With wLength 0 the data pointer is not touched, so it may be null.
    iDone = uint32_t(std::min<size_t>(iSize, cRequest.wLength));
    if (iDone)
        memcpy(cRequest.pData, pReply, iDone);
    return UsbStatus::Success;
}

// The first byte counts the two header bytes and two bytes per character, so the seven characters
// of "ZRM-Z11" give 16. Each character becomes one little-endian 16-bit unit with a zero high
// byte.
std::vector<uint8_t> stringDescriptor(const std::string& sText)
{
    std::vector<uint8_t> aBytes{uint8_t(2 + 2 * sText.size()), USB_DESC_STRING};
    for (char c : sText) {
        aBytes.push_back(uint8_t(c));
        aBytes.push_back(0);
    }
    return aBytes;
}

} // namespace

// m_bReady reads from m_cConfig, not from the moved parameter, and relies on m_cConfig being
// declared first in the class.
SimSensor::SimSensor(SimSensorConfig cConfig) : m_cConfig(std::move(cConfig)), m_bReady(m_cConfig.bReady)
{
    m_cCommands.setFallback([](SimSensor& cSensor, const SimCommand&) { cSensor.send(receipt(0, 0)); });
    addDefaultVendorHandlers();
}

void SimSensor::addDefaultVendorHandlers()
{
    const uint8_t iIn = USB_DIR_IN | USB_TYPE_VENDOR;
    const uint8_t iOut = USB_DIR_OUT | USB_TYPE_VENDOR;
    setVendorHandler(iIn, ZRM_REQ_INFO, [this](const usb_control_req& cRequest, uint8_t*, uint32_t& iDone) {
        if (cRequest.wIndex == ZRM_INFO_FIRMWARE) {
            char szInfo[ZRM_FIRMWARE_INFO_SIZE] = {};
            // copy() adds no terminator. A short text is followed by the zeros of the array, a
            // longer one is cut at the field's size and then has none.
            m_cConfig.sFirmwareInfo.copy(szInfo, sizeof(szInfo));
            return reply(cRequest, szInfo, sizeof(szInfo), iDone);
        }
        if (cRequest.wIndex == ZRM_INFO_READY) {
            // Taking the lock here works only because interfaceRequest() calls handlers after
            // releasing it.
            std::lock_guard<std::mutex> cLock(m_cMutex);
            const uint8_t iReady = m_bReady ? 1 : 0;
            return reply(cRequest, &iReady, 1, iDone);
        }
        return UsbStatus::Stalled;
    });
    // Accepts the request without acting on it; the request still shows up in controlRequests(),
    // which is how a test sees that it was made.
    const SimVendorHandler fAccept = [](const usb_control_req&, uint8_t*, uint32_t& iDone) {
        iDone = 0;
        return UsbStatus::Success;
    };
    for (uint8_t iRequest : {ZRM_REQ_BOOT_LOADER_REPLY, ZRM_REQ_CLEAR, ZRM_REQ_SESSION_OPEN, ZRM_REQ_SESSION_CLOSE,
                             ZRM_REQ_SENSOR_SWITCH})
        setVendorHandler(iOut, iRequest, fAccept);
}

bool SimSensor::attached() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_bAttached;
}

void SimSensor::send(const Packet& cPacket)
{
    sendTransfer(cPacket.m_aBytes, Packet::SIZE);
}

// Each packet takes the lock on its own, so packets sent by another thread can land between two of
// these.
void SimSensor::send(const std::vector<Packet>& cPackets)
{
    for (const Packet& cPacket : cPackets)
        send(cPacket);
}

void SimSensor::sendTransfer(const void* pData, size_t iSize)
{
    const uint8_t* pBytes = static_cast<const uint8_t*>(pData);
    Postings cOut;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        // Queued even when no read is pending; it then waits for the next readAsync(). Anything
        // beyond one packet's size is cut off, and an empty transfer completes a read with 0
        // bytes.
        m_cToHost.emplace_back(pBytes, pBytes + std::min<size_t>(iSize, Packet::SIZE));
        pumpLocked(cOut);
    }
    post(cOut);
}

bool SimSensor::waitIdle()
{
    std::unique_lock<std::mutex> cLock(m_cMutex);
    for (;;) {
        // Remembering the count restarts the ten seconds with every completion that runs: 30
        // completions one second apart are waited out in full. Call this from a thread other than
        // the loop's, which has to run those completions.
        const uint64_t iDone = m_iCompletionsDone;
        if (!m_cIdle.wait_for(cLock, std::chrono::seconds(10),
                              [&] { return m_iInFlight == 0 || m_iCompletionsDone != iDone; }))
            return false;
        if (m_iInFlight == 0)
            return true;
    }
}

bool SimSensor::readPending() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_cRead.has_value();
}

void SimSensor::setCommandHandler(const std::string& sHeader, SimCommandHandler fHandler)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_cCommands.set(sHeader, std::move(fHandler));
}

void SimSensor::setFallbackCommandHandler(SimCommandHandler fHandler)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_cCommands.setFallback(std::move(fHandler));
}

void SimSensor::setVendorHandler(uint8_t iRequestType, uint8_t iRequest, SimVendorHandler fHandler)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // Replaces an earlier handler for the same key, including the defaults set by the constructor.
    m_cVendorHandlers[vendorKey(iRequestType, iRequest)] = std::move(fHandler);
}

std::vector<SimCommand> SimSensor::commands() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_cReceived;
}

std::string SimSensor::receivedBytes() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_sReceivedBytes;
}

std::vector<SimControlRecord> SimSensor::controlRequests() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_cControlRecords;
}

void SimSensor::clearRecords()
{
    // Only the logs are emptied. The command parser, the write budget and the stream counter keep
    // their state.
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_cReceived.clear();
    m_sReceivedBytes.clear();
    m_cControlRecords.clear();
}

void SimSensor::setWriteBudget(std::optional<size_t> iBytes)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_iWriteBudget = iBytes;
}

void SimSensor::setReadsRefused(bool bRefused)
{
    // Affects reads started from now on; one already pending stays and can still complete.
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_bReadsRefused = bRefused;
}

void SimSensor::setStream(Stream eStream)
{
    Postings cOut;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        m_eStream = eStream;
        // A read may already be pending on an empty queue; without this pump it would wait for the
        // next send(), as nothing else would start the stream.
        pumpLocked(cOut);
    }
    post(cOut);
}

uint64_t SimSensor::streamed() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_iStreamed;
}

Packet SimSensor::nextStreamPacketLocked()
{
    // The counter is not reset when the stream is switched, so a new stream continues the
    // numbering. Text packet 6553 has position 65530 and packet 6554 wraps to 4; a binary packet
    // repeats the low byte of its index.
    const uint64_t iIndex = m_iStreamed++;
    if (m_eStream == Stream::Binary)
        return binary(std::vector<uint8_t>(Packet::BINARY_CAPACITY, uint8_t(iIndex))).front();
    // The positions run on in 16 bits; below the text's length they append all the same.
    return textPart(12, 1, uint16_t(iIndex * Packet::TEXT_LENGTH), "0123456789");
}

void SimSensor::setInterfaceBusy(bool bBusy)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_bInterfaceBusy = bBusy;
}

void SimSensor::setReady(bool bReady)
{
    // Changes the answer to the readiness request only; config() keeps the value the sensor was
    // created with.
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_bReady = bReady;
}

bool SimSensor::interfaceBusy() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // A sensor that has left the bus counts as busy too.
    return m_bInterfaceBusy || !m_bAttached;
}

void SimSensor::setHeldElsewhere(bool bHeld)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_bHeldElsewhere = bHeld;
}

bool SimSensor::heldElsewhere() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_bHeldElsewhere;
}

UsbStatus SimSensor::deviceRequest(usb_control_req& cRequest, uint32_t* pDone)
{
    uint32_t iDone = 0;
    UsbStatus eStatus = UsbStatus::Stalled;
    // The lock is held just for this check. The rest reads only m_cConfig, which is const.
    if (!attached()) {
        eStatus = UsbStatus::NoDevice;
    } else if (cRequest.bmRequestType == (USB_DIR_IN | USB_TYPE_STANDARD) &&
               cRequest.bRequest == USB_REQ_GET_DESCRIPTOR) {
        // wValue carries the descriptor type in its high byte and the index in its low byte:
        // 0x0302 asks for string 2, the product name.
        const uint8_t iKind = uint8_t(cRequest.wValue >> 8);
        const uint8_t iIndex = uint8_t(cRequest.wValue);
        if (iKind == USB_DESC_DEVICE) {
            const UsbDeviceDescriptor cDevice{18, USB_DESC_DEVICE, 0x0110, 0, 0, 0, 64,
                                              m_cConfig.iVendorId, m_cConfig.iProductId, m_cConfig.iRelease,
                                              kStringManufacturer, kStringProduct, kStringSerial,
                                              m_cConfig.iConfigurations};
            eStatus = reply(cRequest, &cDevice, sizeof(cDevice), iDone);
        } else if (iKind == USB_DESC_STRING) {
            // Indexed by string descriptor number. The null entry is not dereferenced, because
            // index 0 asks for the language list and is answered separately.
            const std::string* apStrings[] = {nullptr, &m_cConfig.sManufacturer, &m_cConfig.sProduct,
                                              &m_cConfig.sSerial};
            std::vector<uint8_t> aReply;
            if (iIndex == 0)
                aReply = {4, USB_DESC_STRING, 0x09, 0x04}; // US English
            else if (iIndex <= kStringSerial)
                aReply = stringDescriptor(*apStrings[iIndex]);
            // An index above 3 leaves the reply empty and the request stalled. An empty configured
            // string still yields its two header bytes and succeeds.
            if (!aReply.empty())
                eStatus = reply(cRequest, aReply.data(), aReply.size(), iDone);
        }
    }
    if (pDone)
        *pDone = iDone;
    return eStatus;
}

UsbStatus SimSensor::interfaceRequest(usb_control_req& cRequest, uint32_t* pDone)
{
    SimVendorHandler fHandler;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        if (!m_bAttached)
            return UsbStatus::NoDevice;
        // Recorded before the handler is looked up, so refused requests appear in the log as well.
        m_cControlRecords.push_back(SimControlRecord{cRequest.bmRequestType, cRequest.bRequest, cRequest.wValue,
                                                     cRequest.wIndex, cRequest.wLength});
        const auto it = m_cVendorHandlers.find(vendorKey(cRequest.bmRequestType, cRequest.bRequest));
        if (it != m_cVendorHandlers.end())
            fHandler = it->second;
    }
    uint32_t iDone = 0;
    // Runs on a copy and without the lock, so a handler may call send() or even replace itself.
    const UsbStatus eStatus =
        fHandler ? fHandler(cRequest, static_cast<uint8_t*>(cRequest.pData), iDone) : UsbStatus::Stalled;
    if (pDone)
        *pDone = iDone;
    return eStatus;
}

UsbStatus SimSensor::readAsync(uint8_t iPipe, void* pBuffer, uint32_t iSize, const std::shared_ptr<EventLoop>& pLoop,
                               UsbReadCompletion fDone)
{
    Postings cOut;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        if (!m_bAttached)
            return UsbStatus::NoDevice;
        if (m_bReadsRefused)
            return UsbStatus::Error;
        // There is one read slot for the whole sensor, so a second read is refused whichever pipe
        // it names. When a read is refused, fDone is never called.
        if (m_cRead)
            return UsbStatus::Busy;
        // The buffer must stay valid until the completion runs, since a later send() on another
        // thread may fill it.
        m_cRead = PendingRead{iPipe, static_cast<uint8_t*>(pBuffer), iSize, pLoop, std::move(fDone)};
        pumpLocked(cOut);
    }
    post(cOut);
    return UsbStatus::Success;
}

UsbStatus SimSensor::write(const void* pData, uint32_t iSize, uint32_t* pDone)
{
    const uint8_t* pBytes = static_cast<const uint8_t*>(pData);
    std::vector<SimCommand> cCommands;
    std::vector<SimCommandHandler> cHandlers;
    UsbStatus eStatus = UsbStatus::Success;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        if (!m_bAttached) {
            *pDone = 0;
            return UsbStatus::NoDevice;
        }
        uint32_t iAccepted = iSize;
        // With a budget of 100, a first write of 64 bytes passes and leaves 36. A second one of 64
        // gets 36 through and fails, and from then on non-empty writes fail with 0 bytes accepted.
        if (m_iWriteBudget) {
            if (*m_iWriteBudget < iSize) {
                iAccepted = uint32_t(*m_iWriteBudget);
                eStatus = UsbStatus::Error;
            }
            *m_iWriteBudget -= iAccepted;
        }
        *pDone = iAccepted;
        m_sReceivedBytes.append(reinterpret_cast<const char*>(pBytes), iAccepted);
        // Only accepted bytes reach the parser, so a command cut off by the budget is not
        // completed by the bytes that were lost.
        cCommands = m_cParser.feed(pBytes, iAccepted);
        for (const SimCommand& cCommand : cCommands) {
            m_cReceived.push_back(cCommand);
            // Looked up under the lock and kept at the same index as its command, so the calls
            // below need no access to the table.
            cHandlers.push_back(m_cCommands.find(cCommand.sHeader));
        }
    }
    // Handlers answer through send(), which takes the lock itself.
    for (size_t i = 0; i < cCommands.size(); ++i)
        if (cHandlers[i])
            cHandlers[i](*this, cCommands[i]);
    return eStatus;
}

void SimSensor::abort(uint8_t iPipe)
{
    Postings cOut;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        // A read on another pipe is left alone. Queued transfers stay and go to the next read.
        if (m_cRead && m_cRead->iPipe == iPipe)
            completeReadLocked(UsbStatus::Aborted, 0, cOut);
    }
    post(cOut);
}

bool SimSensor::addRemovalNotification(const std::shared_ptr<EventLoop>& pLoop, std::function<void()> fRemoved)
{
    // Checking and adding under one lock means detach() either finds the notification and posts
    // it, or has already run and the caller gets false.
    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (!m_bAttached)
        return false;
    m_cRemovalNotifications.push_back(Posting{pLoop, std::move(fRemoved)});
    return true;
}

void SimSensor::detach()
{
    Postings cOut;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        // A second call ends here, so the read and the notifications are not posted twice. The
        // pending read's completion is posted ahead of the removal notifications.
        if (!m_bAttached)
            return;
        m_bAttached = false;
        if (m_cRead)
            completeReadLocked(UsbStatus::NoDevice, 0, cOut);
        cOut.insert(cOut.end(), std::make_move_iterator(m_cRemovalNotifications.begin()),
                    std::make_move_iterator(m_cRemovalNotifications.end()));
        m_cRemovalNotifications.clear();
    }
    post(cOut);
}

void SimSensor::pumpLocked(Postings& cOut)
{
    if (!m_cRead || !m_bAttached)
        return;
    // A stream packet is made only when a read is waiting and the queue is empty. This lets sent
    // packets go first and keeps the endless stream from piling up.
    if (m_cToHost.empty() && m_eStream != Stream::Off) {
        const Packet cPacket = nextStreamPacketLocked();
        m_cToHost.emplace_back(cPacket.m_aBytes, cPacket.m_aBytes + Packet::SIZE);
    }
    if (m_cToHost.empty())
        return;
    const std::vector<uint8_t> aTransfer = std::move(m_cToHost.front());
    m_cToHost.pop_front();
    // One transfer answers one read. If a 16-byte transfer meets a read of 10 bytes, 10 are
    // delivered and the other 6 are dropped.
    const uint32_t iBytes = uint32_t(std::min<size_t>(aTransfer.size(), m_cRead->iSize));
    if (iBytes)
        memcpy(m_cRead->pBuffer, aTransfer.data(), iBytes);
    completeReadLocked(UsbStatus::Success, iBytes, cOut);
}

void SimSensor::completeReadLocked(UsbStatus eStatus, uint32_t iBytes, Postings& cOut)
{
    // The guard counts the completion until the loop has run it or dropped it.
    class InFlight
    {
    public:
        explicit InFlight(std::shared_ptr<SimSensor> pSensor) : m_pSensor(std::move(pSensor)) {}
        InFlight(const InFlight&) = delete;
        InFlight& operator=(const InFlight&) = delete;
        ~InFlight() { m_pSensor->completionDone(); }

    private:
        std::shared_ptr<SimSensor> m_pSensor;
    };
    // Counted under the same lock that takes the read away, so waitIdle() cannot see the sensor
    // idle before the completion has run.
    ++m_iInFlight;
    // The task must be copyable and the guard is not, so copies share it and the count drops once,
    // with the last copy. The guard also keeps the sensor alive until then; this needs a sensor
    // owned by a shared_ptr.
    auto pGuard = std::make_shared<InFlight>(shared_from_this());
    UsbReadCompletion fDone = std::move(m_cRead->fDone);
    cOut.push_back(Posting{m_cRead->pLoop, [fDone, eStatus, iBytes, pGuard] { fDone(eStatus, iBytes); }});
    // Frees the slot before the completion runs, so that fDone can start the next read at once.
    m_cRead.reset();
}

void SimSensor::completionDone()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    --m_iInFlight;
    ++m_iCompletionsDone;
    m_cIdle.notify_all();
}

// Call without holding m_cMutex: a task that is destroyed instead of run releases its guard, and
// completionDone() then takes that mutex.
void SimSensor::post(Postings& cPostings)
{
    for (Posting& cPosting : cPostings)
        cPosting.pLoop->post(std::move(cPosting.fTask));
    cPostings.clear();
}

} // namespace sim
} // namespace zrmlib
