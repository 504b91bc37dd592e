/*
 * Keeps the attached sensors and turns client handles into sensors whose lock is held. Arrivals go
 * through attach, which assigns a slot, and departures through detach, which may hold the slot
 * back until the client closes its handle. The table is indexed by slot, m_cAttached keeps the
 * order of arrival, and m_cFree holds slots for reuse; the list lock guards all three. Methods
 * here nest that lock, so it has to be recursive. Failures below are thrown as ZrmException and
 * become statuses in guarded.
 */
#include "zrmdevlistbase.h"

#include "eventloop.h"
#include "usbdescriptor.h"
#include "zrmresource.h"
#include "zrmtext.h"

#include <algorithm>

namespace zrmlib {

namespace {

// Only space set aside in advance; the table grows beyond it when needed.
constexpr size_t kReservedSlots = 48;
// Slot 65535 is never given out: handle 0 resolves to it.
constexpr uint32_t kSlotLimit = 0xFFFF;
constexpr size_t kPortResourceRoom = 129;

uint16_t slotOf(long lSession)
{
    // Handle 1 gives slot 0. Handle 0 wraps to 65535, which lies outside the table, as the highest
    // slot given out is 65534.
    return uint16_t(lSession - 1);
}

} // namespace

ZrmDevListBase::ZrmDevListBase() : m_pMonitor(std::make_shared<EventLoop>())
{
    m_cTable.reserve(kReservedSlots);
    m_pMonitor->start();
}

ZrmDevListBase::~ZrmDevListBase()
{
    // ZrmDevList has already stopped the loop in its own destructor, so stop has to bear a second
    // call.
    m_pMonitor->stop();
    releaseDevices();
}

void ZrmDevListBase::releaseDevices()
{
    Synchronize cLock(m_cListMutex);
    for (const RefCntPtr<ZrmDevice>& pDevice : m_cAttached)
        if (pDevice->isOpen())
            pDevice->Close();
    m_cTable.clear();
    m_cAttached.clear();
    m_cFree.clear();
    m_cSnapshot.clear();
}

void ZrmDevListBase::setCallback(ZrmCallbackKind eKind, ZrmSessionCallback pCallback, long lContext)
{
    // Function and context change together under the lock, so notify cannot pair an old one with a
    // new one.
    Synchronize cLock(m_cListMutex);
    m_aCallbacks[eKind].pCallback = pCallback;
    m_aCallbacks[eKind].lContext = lContext;
}

bool ZrmDevListBase::hasCallback(ZrmCallbackKind eKind)
{
    Synchronize cLock(m_cListMutex);
    return m_aCallbacks[eKind].pCallback != nullptr;
}

bool ZrmDevListBase::notify(ZrmCallbackKind eKind, long lSession, long lValue)
{
    // The callback runs with the list lock held. A caller that holds only a sensor's lock would
    // break the lock order by coming here.
    Synchronize cLock(m_cListMutex);
    const CallbackSlot cSlot = m_aCallbacks[eKind];
    if (!cSlot.pCallback)
        return false;
    cSlot.pCallback(lSession, lValue, cSlot.lContext);
    return true;
}

long ZrmDevListBase::setDeviceChangedCallback(UsbCallBack::Callback pCallback, long lContext)
{
    return guarded([&] {
        m_cDispatcher.setCallback(pCallback, lContext);
        return ZRM_SUCCESS;
    });
}

void ZrmDevListBase::setArrivalHook(ZrmArrivalHook pHook)
{
    Synchronize cLock(m_cListMutex);
    m_pArrivalHook = pHook;
}

bool ZrmDevListBase::hasArrivalHook()
{
    Synchronize cLock(m_cListMutex);
    return m_pArrivalHook != nullptr;
}

RefCntPtr<ZrmDevice> ZrmDevListBase::getZrmDevice(Synchronize& cLock, long lSession)
{
    Synchronize cListLock(m_cListMutex);
    const uint16_t iSlot = slotOf(lSession);
    // Catches handle 0 as well as slots that were not used yet.
    if (iSlot >= m_cTable.size())
        throw ZrmException(ZRM_ERR_INVALID_SESSION);
    RefCntPtr<ZrmDevice> pDevice = m_cTable[iSlot];
    if (!pDevice) // gone: closed before it left, or still waiting for the client's close
        throw ZrmException(m_cFree.count(iSlot) ? ZRM_ERR_INVALID_SESSION : ZRM_ERR_NOT_INITIALIZED);
    // Taken while the list lock is still held, so the sensor cannot be detached between the lookup
    // and the locking.
    cLock = pDevice->mutex();
    if (!pDevice->isOpen()) {
        // cLock belongs to the caller and would keep the sensor locked beyond this failure.
        cLock.release();
        throw ZrmException(ZRM_ERR_INVALID_SESSION);
    }
    return pDevice;
}

bool ZrmDevListBase::FindResource(const char* pszResource, uint16_t* piSlot)
{
    for (const RefCntPtr<ZrmDevice>& pDevice : m_cAttached) {
        const UsbDescriptor& cDescriptor = pDevice->descriptor();
        if (matchesResource(pszResource, cDescriptor.vendorId(), cDescriptor.productId(), cDescriptor.serialNumber())) {
            *piSlot = pDevice->slot();
            return true;
        }
    }
    return false;
}

// With several matches the earliest arrival is opened. When nothing matches, *plSession keeps its
// old value.
long ZrmDevListBase::OpenSensor(const char* pszResource, long* plSession)
{
    if (!plSession)
        return ZRM_ERR_INVALID_RESOURCE;
    return guarded([&] {
        Synchronize cLock(m_cListMutex);
        uint16_t iSlot = 0;
        if (!FindResource(pszResource, &iSlot))
            return ZRM_ERR_INVALID_RESOURCE;
        // A plain reference is enough, because detach cannot run while the list lock is held.
        ZrmDevice& cDevice = *m_cTable[iSlot];
        const long lStatus = cDevice.Open();
        *plSession = lStatus == ZRM_SUCCESS ? cDevice.session() : 0;
        return lStatus;
    });
}

long ZrmDevListBase::CloseSensor(long lSession)
{
    return guarded([&] {
        Synchronize cListLock(m_cListMutex);
        RefCntPtr<ZrmDevice> pDevice;
        // Declared after pDevice so that it is destroyed first, unlocking the mutex while the
        // sensor still exists.
        Synchronize cLock;
        try {
            pDevice = getZrmDevice(cLock, lSession);
        } catch (const ZrmException& cFailure) {
            // This status marks a sensor unplugged while open. The close then only frees the slot,
            // and a second close of that handle gets ZRM_ERR_INVALID_SESSION until the slot is
            // reused.
            if (cFailure.status() != ZRM_ERR_NOT_INITIALIZED)
                throw;
            m_cFree.insert(slotOf(lSession));
            return ZRM_SUCCESS;
        }
        return pDevice->Close();
    });
}

long ZrmDevListBase::LockDeviceList()
{
    return guarded([&] {
        Synchronize cLock(m_cListMutex);
        // Replaces the earlier snapshot. Indexes stay valid until the next call even if sensors
        // come and go, and no lock remains held on return.
        m_cSnapshot.clear();
        for (const RefCntPtr<ZrmDevice>& pDevice : m_cAttached) {
            const UsbDescriptor& cDescriptor = pDevice->descriptor();
            DeviceInfo cRow;
            copyText(cRow.szName, cDescriptor.logicalName(), sizeof(cRow.szName));
            copyText(cRow.szResource, cDescriptor.resource(), sizeof(cRow.szResource));
            copyText(cRow.szType, cDescriptor.product(), sizeof(cRow.szType));
            copyText(cRow.szSerial, cDescriptor.serialNumber(), sizeof(cRow.szSerial));
            m_cSnapshot.push_back(cRow);
        }
        return ZRM_SUCCESS;
    });
}

long ZrmDevListBase::GetDeviceListLength(long* plCount)
{
    Synchronize cLock(m_cListMutex);
    if (plCount)
        *plCount = long(m_cSnapshot.size());
    return ZRM_SUCCESS;
}

long ZrmDevListBase::GetDeviceInfo(long lIndex, char* pszName, char* pszType, char* pszSerial, long* plConnected)
{
    Synchronize cLock(m_cListMutex);
    if (lIndex < 0 || size_t(lIndex) >= m_cSnapshot.size())
        return ZRM_ERR_INVALID_INDEX;
    const DeviceInfo& cRow = m_cSnapshot[size_t(lIndex)];
    copyText(pszName, cRow.szName, sizeof(cRow.szName));
    copyText(pszType, cRow.szType, sizeof(cRow.szType));
    copyText(pszSerial, cRow.szSerial, sizeof(cRow.szSerial));
    if (plConnected)
        *plConnected = 1;
    return ZRM_SUCCESS;
}

long ZrmDevListBase::GetResourceName(long lIndex, char* pszBuffer, unsigned int iSize)
{
    // The arguments are checked before the index, so a bad buffer is reported even if the index is
    // wrong too.
    if (iSize == 0)
        return ZRM_ERR_PARAMETER3;
    if (!pszBuffer)
        return ZRM_ERR_PARAMETER2;
    Synchronize cLock(m_cListMutex);
    if (lIndex < 0 || size_t(lIndex) >= m_cSnapshot.size())
        return ZRM_ERR_INVALID_INDEX;
    copyText(pszBuffer, m_cSnapshot[size_t(lIndex)].szResource, iSize);
    return ZRM_SUCCESS;
}

long ZrmDevListBase::GetPortResource(long lHub, long lPort, char* pszResource)
{
    Synchronize cLock(m_cListMutex);
    const char* pszFound = "";
    for (const RefCntPtr<ZrmDevice>& pDevice : m_cAttached) {
        const uint32_t iLocation = pDevice->descriptor().locationId();
        // The hub is in the upper 16 bits and the port in the lower: location 0x00020003 is hub 2,
        // port 3. The live list is searched, not the snapshot.
        if (long(iLocation >> 16) == lHub && long(iLocation & 0xFFFF) == lPort) {
            pszFound = pDevice->descriptor().resource();
            break;
        }
    }
    // Copied under the lock, because pszFound may point into the descriptor of a sensor that could
    // leave.
    copyText(pszResource, pszFound, kPortResourceRoom);
    return ZRM_SUCCESS;
}

long ZrmDevListBase::GetRootHubCount()
{
    Synchronize cLock(m_cListMutex);
    // Gives 1 before any sensor has arrived, and does not fall when one leaves.
    return long(m_iHighestHub + 1);
}

long ZrmDevListBase::GetHubPortCount()
{
    Synchronize cLock(m_cListMutex);
    return long(m_iHighestPort + 1);
}

RefCntPtr<ZrmDevice> ZrmDevListBase::attach(std::unique_ptr<UsbDescriptor> pDescriptor)
{
    const bool bReuse = !m_cFree.empty();
    if (!bReuse && m_iNextSlot >= kSlotLimit)
        return RefCntPtr<ZrmDevice>();
    // The set is sorted, so its first element is the smallest free slot.
    const uint16_t iSlot = bReuse ? *m_cFree.begin() : uint16_t(m_iNextSlot);
    if (m_cTable.size() <= iSlot)
        m_cTable.resize(size_t(iSlot) + 1);
    // Built before the slot is taken from m_cFree or m_iNextSlot, so a failing construction uses
    // up no slot.
    RefCntPtr<ZrmDevice> pDevice(new ZrmDevice(*this, iSlot, std::move(pDescriptor)));
    if (bReuse)
        m_cFree.erase(m_cFree.begin());
    else
        ++m_iNextSlot;
    m_cAttached.push_back(pDevice);
    m_cTable[iSlot] = pDevice;

    const UsbDescriptor& cDescriptor = pDevice->descriptor();
    // The sensor is already in the tables here, and the hook runs under the list lock.
    if (m_pArrivalHook)
        m_pArrivalHook(cDescriptor.resource());
    m_iHighestHub = std::max<uint64_t>(m_iHighestHub, cDescriptor.locationId() >> 16);
    m_iHighestPort = std::max<uint64_t>(m_iHighestPort, cDescriptor.locationId() & 0xFFFF);
    return pDevice;
}

bool ZrmDevListBase::detach(const UsbInterface* pInterface)
{
    const auto it = std::find_if(m_cAttached.begin(), m_cAttached.end(), [pInterface](const RefCntPtr<ZrmDevice>& p) {
        return p->descriptor().interface() == pInterface;
    });
    if (it == m_cAttached.end())
        return false;
    // A counted reference of its own keeps the sensor alive after both the table and the list have
    // let go of it.
    const RefCntPtr<ZrmDevice> pDevice = *it;
    {
        Synchronize cLock(pDevice->mutex());
        m_cTable[pDevice->slot()].reset();
        // An open sensor's slot waits for the client's close, so that its handle
        // reports the removal until then.
        if (!pDevice->isOpen())
            m_cFree.insert(pDevice->slot());
        // Has to follow the isOpen test, since it closes the sensor.
        pDevice->Remove();
    }
    // Outside the block above, so the sensor's lock is released by now.
    m_cAttached.erase(it);
    return true;
}

} // namespace zrmlib
