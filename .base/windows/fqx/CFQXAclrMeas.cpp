/*
 * Carries ACLR results from the device to the window through a bounded queue. SetupACLR stores the
 * settings under the mutex and marks a reconfiguration; configure empties the queue and sets up
 * the device, and measure queues each good result with its sensor state until getData takes it.
 */
#include "CFQXAclrMeas.h"

#include "Tracer.h"

#include <QMutexLocker>

// All 10000 slots start free and none used, matching the empty queue that the constructor builds
// on these two semaphores.
QSemaphore CFQXAclrMeas::freeSpace(CFQXAclrMeas::s_iQueueSize);
QSemaphore CFQXAclrMeas::usedSpace(0);

CFQXAclrMeas::CFQXAclrMeas(QObject* pParent, CDeviceVisa* pDevice)
    : CMeasWorker(pParent, pDevice), m_cQueue(freeSpace, usedSpace, s_iQueueSize)
{
    m_cFqxSettings.refFrequency = 1e7;
    m_cFqxSettings.resBandwidth = 1e7;
}

CFQXAclrMeas::~CFQXAclrMeas()
{
    stopAndWait();
}

void CFQXAclrMeas::SetupACLR(FqxAclrConfig& cNewConfig, CFqxSettings const* pFqxSettings)
{
    QMutexLocker cLock(&m_cMutex);
    m_cConfig = cNewConfig;
    if (pFqxSettings)
        m_cFqxSettings = *pFqxSettings;
    // These two lines must follow the copy above, which would otherwise overwrite the filter and
    // bandwidth of the new configuration.
    m_cFqxSettings.filter = FQX_FILTER(cNewConfig.filter);
    m_cFqxSettings.resBandwidth = cNewConfig.bandwidth;
    markReconfigure();
}

FqxAclrConfig CFQXAclrMeas::configuration()
{
    QMutexLocker cLock(&m_cMutex);
    return m_cConfig;
}

CFqxSettings CFQXAclrMeas::fqxSettings()
{
    QMutexLocker cLock(&m_cMutex);
    return m_cFqxSettings;
}

bool CFQXAclrMeas::addData(FqxAclrData const& cResult, CFqxMeasData const& cState)
{
    return m_cQueue.add({cResult, cState});
}

bool CFQXAclrMeas::getData(FqxAclrData& cResult, CFqxMeasData& cState, int& iCount)
{
    Result cTaken;
    if (!m_cQueue.take(cTaken, iCount))
        return false;
    cResult = cTaken.cData;
    cState = cTaken.cState;
    return true;
}

void CFQXAclrMeas::clearBuffer()
{
    m_cQueue.clear();
}

bool CFQXAclrMeas::configure()
{
    Tracer::Debug(tr("Configuring FQX ACLR..."));
    clearBuffer();
    return m_pDevice->SetupFQXAclr(m_cConfig, &m_cFqxSettings);
}

void CFQXAclrMeas::measure(CPrecisionTimer& cTimer)
{
    // The device's code decides how the run goes on: 0 queues the result, 2 reports a failure and
    // continues, 4 returns with nothing queued or reported, and any other code reports a failure
    // and stops the run.
    switch (m_pDevice->MeasureFQXAclr(m_cLast.cData, &m_bStop, &m_bReconfigure, cTimer, &m_cLast.cState)) {
    case 0:
        // A stop while the queue is full drops this result and ends the run.
        m_cQueue.add(m_cLast, &m_bStop);
        // The queued copy shares the values with this record: the next
        // measurement fills a vector of its own, never the one that the
        // window may be reading.
        m_cLast.cData.values = QVector<double>();
        return;
    case 2:
        measurementFailed();
        return;
    case 4:
        return;
    default:
        measurementFailed();
        m_bStop = true;
        return;
    }
}
