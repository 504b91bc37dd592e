/*
 * Starts a device's firmware update on a worker thread and settles who closes it if the owner
 * leaves early. run() and abandon() take the same mutex, so whichever comes first decides: an
 * answer already given stays the owner's, an abandoned start is cleaned up by the worker.
 */
#include "CFirmwareStart.h"

#include "CDeviceVisa.h"

#include <QCoreApplication>

namespace {

std::mutex s_cOneStart;

} // namespace

CFirmwareStart::CFirmwareStart(std::shared_ptr<CDeviceVisa> pDevice, const QString& sFile, QObject* pParent)
    : QThread(pParent), m_pDevice(std::move(pDevice)), m_sFile(sFile)
{
    setObjectName(QStringLiteral("FirmwareStart"));
    connect(this, &QThread::finished, this, [this] {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        if (m_bAbandoned)
            deleteLater();
    });
}

CFirmwareStart::~CFirmwareStart()
{
    wait();
}

bool CFirmwareStart::isStarted() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_bStarted;
}

bool CFirmwareStart::abandon()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (m_bAnswered)
        return true;
    m_bAbandoned = true;
    // Left with its old parent, the object would be deleted with it, and the destructor would
    // block in wait().
    setParent(QCoreApplication::instance());
    return false;
}

void CFirmwareStart::run()
{
    std::lock_guard<std::mutex> cOneStart(s_cOneStart);
    {
        // One abandoned while it waited for its turn does not begin.
        std::lock_guard<std::mutex> cLock(m_cMutex);
        if (m_bAbandoned)
            return;
    }
    // Called without m_cMutex, so that abandon() need not wait for the device.
    const bool bStarted = m_pDevice->StartFirmwareUpdate(m_sFile, false);
    bool bAbandoned = false;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        m_bAnswered = true;
        m_bStarted = bStarted;
        bAbandoned = m_bAbandoned;
    }
    // Nobody follows an abandoned update: it ends before it reaches the sensor.
    if (bAbandoned && bStarted)
        m_pDevice->CleanupFirmwareUpdate();
}
