#pragma once

#include "simcommands.h"
#include "usbbackend.h"
#include "eventloop.h"
#include "zrmpacket.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zrmlib {
namespace sim {

struct SimEndpoint
{
    uint8_t iDirection;    // UsbPipeDirection
    uint8_t iTransferType; // UsbTransferType
    uint16_t iMaxPacketSize;
};

struct SimInterfaceConfig
{
    uint8_t iClass = 0xFF;
    uint8_t iSubClass = 0xFF;
    std::vector<SimEndpoint> cEndpoints{{USB_PIPE_OUT, USB_TRANSFER_BULK, 64}, {USB_PIPE_IN, USB_TRANSFER_BULK, 64}};
};

// How a simulated sensor presents itself on the bus.
struct SimSensorConfig
{
    uint16_t iVendorId = 0x1D7E;
    uint16_t iProductId = 0x0003;
    uint16_t iRelease = 0x0100;
    std::string sManufacturer = "Valdmark";
    std::string sProduct = "ZRM-Z11";
    std::string sSerial = "100123";
    uint32_t iLocationId = 0x00010001;
    uint8_t iConfigurations = 1;
    std::vector<SimInterfaceConfig> cInterfaces{SimInterfaceConfig{}};
    // Answer of the readiness request (sensors above product id 225).
    bool bReady = true;
    // Reply of the firmware request; a boot loader answers "Boot ...".
    std::string sFirmwareInfo = "ZRM application";
};

// One control request as the sensor received it on its interface.
struct SimControlRecord
{
    uint8_t bmRequestType;
    uint8_t bRequest;
    uint16_t wValue;
    uint16_t wIndex;
    uint16_t wLength;
};

typedef std::function<UsbStatus(const usb_control_req& cRequest, uint8_t* pData, uint32_t& iDone)> SimVendorHandler;

// A simulated legacy sensor: the device side of its descriptors, vendor requests and
// packet protocol. Every command gets a receipt unless its handler says otherwise;
// packets reach the host in order, one per pending 16-byte read. Tests speak for the
// sensor through send(), give commands their own handlers and read the records.
class SimSensor : public std::enable_shared_from_this<SimSensor>
{
public:
    explicit SimSensor(SimSensorConfig cConfig);

    const SimSensorConfig& config() const { return m_cConfig; }
    bool attached() const;

    // Towards the host. A transfer may be shorter than a packet.
    void send(const Packet& cPacket);
    void send(const std::vector<Packet>& cPackets);
    void sendTransfer(const void* pData, size_t iSize);
    // Blocks until every transfer sent so far that the host reads has been delivered
    // and its completion has run; false when no completion has run for ten seconds,
    // so that a long delivery on a slow machine still ends.
    bool waitIdle();
    bool readPending() const;

    void setCommandHandler(const std::string& sHeader, SimCommandHandler fHandler);
    void setFallbackCommandHandler(SimCommandHandler fHandler);
    // Handles the control requests of that type (direction and kind) and number.
    void setVendorHandler(uint8_t iRequestType, uint8_t iRequest, SimVendorHandler fHandler);

    // What the sensor received.
    std::vector<SimCommand> commands() const;
    std::string receivedBytes() const;
    std::vector<SimControlRecord> controlRequests() const;
    void clearRecords();

    // Faults. The write that passes the byte budget goes out in part and fails, and
    // so does every later one; nullopt ends the fault.
    void setWriteBudget(std::optional<size_t> iBytes);
    void setReadsRefused(bool bRefused);
    void setInterfaceBusy(bool bBusy);
    // Another application has the sensor open: a session cannot start on it.
    void setHeldElsewhere(bool bHeld);
    void setReady(bool bReady);
    // A sensor that never ends its answer: one packet for each read of the host,
    // continuing one information text ('T' packets of group 12, parameter 1) or one
    // binary block, without a receipt, until the stream is switched off. Packets
    // sent with send() go first.
    enum class Stream { Off, Text, Binary };
    void setStream(Stream eStream);
    // The packets streamed since the sensor was plugged.
    uint64_t streamed() const;

private:
    friend class SimUsbDeviceNode;
    friend class SimUsbInterface;
    friend class SimUsbBus;

    struct PendingRead
    {
        uint8_t iPipe;
        uint8_t* pBuffer;
        uint32_t iSize;
        std::shared_ptr<EventLoop> pLoop;
        UsbReadCompletion fDone;
    };
    struct Posting
    {
        std::shared_ptr<EventLoop> pLoop;
        EventLoop::Task fTask;
    };
    typedef std::vector<Posting> Postings;

    // Host side, through the handles.
    UsbStatus deviceRequest(usb_control_req& cRequest, uint32_t* pDone);
    UsbStatus interfaceRequest(usb_control_req& cRequest, uint32_t* pDone);
    UsbStatus readAsync(uint8_t iPipe, void* pBuffer, uint32_t iSize, const std::shared_ptr<EventLoop>& pLoop,
                        UsbReadCompletion fDone);
    UsbStatus write(const void* pData, uint32_t iSize, uint32_t* pDone);
    void abort(uint8_t iPipe);
    bool addRemovalNotification(const std::shared_ptr<EventLoop>& pLoop, std::function<void()> fRemoved);
    bool interfaceBusy() const;
    bool heldElsewhere() const;
    void detach();

    void addDefaultVendorHandlers();
    void pumpLocked(Postings& cOut);
    Packet nextStreamPacketLocked();
    void completeReadLocked(UsbStatus eStatus, uint32_t iBytes, Postings& cOut);
    void completionDone();
    static void post(Postings& cPostings);

    const SimSensorConfig m_cConfig;
    mutable std::mutex m_cMutex;
    std::condition_variable m_cIdle;
    bool m_bAttached = true;
    bool m_bReadsRefused = false;
    bool m_bInterfaceBusy = false;
    bool m_bHeldElsewhere = false;
    bool m_bReady;
    Stream m_eStream = Stream::Off;
    uint64_t m_iStreamed = 0;
    std::optional<size_t> m_iWriteBudget;
    std::deque<std::vector<uint8_t>> m_cToHost;
    std::optional<PendingRead> m_cRead;
    int m_iInFlight = 0;
    uint64_t m_iCompletionsDone = 0;
    std::vector<Posting> m_cRemovalNotifications;
    SimCommandParser m_cParser;
    SimCommandTable m_cCommands;
    std::map<uint16_t, SimVendorHandler> m_cVendorHandlers;
    std::vector<SimCommand> m_cReceived;
    std::string m_sReceivedBytes;
    std::vector<SimControlRecord> m_cControlRecords;
};

} // namespace sim
} // namespace zrmlib
