/*
 * Fills the steps of the CTraceWorker loop with the device calls for a three-antenna trace. A
 * configuration enters through SetupTrace under the mutex; a finished trace passes through the
 * single copy in m_pData, which store writes and getData reads.
 */
#include "COTATraceMeas.h"

#include <QMutexLocker>

namespace {

const TraceAdjustTexts s_cTexts = {
    "COTATraceMeas",
    QT_TRANSLATE_NOOP("COTATraceMeas", "START OF OTA TRACE AUTO ADJUST ------"),
    "OTA trace setup failed.",
    "OTA trace measurement failed.",
    "Failed to setup OTA trace (free running).\n",
};

} // namespace

COTATraceMeas::COTATraceMeas(QObject* pParent, CDeviceVisa* pDevice)
    : CTraceWorker(pParent, pDevice, s_cTexts, "Configuring OTA trace measurement..."),
      m_pData(std::make_unique<CDeviceZrmZ::TrcData>())
{
}

COTATraceMeas::~COTATraceMeas()
{
    // The thread has to end here, while the overrides and m_pData it uses still exist; in the base
    // destructor they would be gone.
    stopAndWait();
}

void COTATraceMeas::SetupTrace(CDeviceZrmZ::TrcConfig& cCfg, int iURate)
{
    QMutexLocker cLock(&m_cMutex);
    storeConfig(cCfg, iURate);
}

bool COTATraceMeas::getData(CDeviceZrmZ::TrcData& cTrace, double* pdTime)
{
    return takeResult([&]() {
        cTrace = *m_pData;
        if (pdTime)
            *pdTime = m_pData->dTime;
    });
}

bool COTATraceMeas::setupDevice(const CDeviceZrmZ::TrcConfig& cConfig)
{
    return m_pDevice->SetupTrace(cConfig, nullptr);
}

int COTATraceMeas::acquire(CDeviceZrmZ::TrcData& cData, CPrecisionTimer& cTimer)
{
    // Both flags go in by address, so the device can notice a stop or a new configuration while it
    // is still acquiring.
    return m_pDevice->MeasureTrace(cData, &m_bStop, &m_bReconfigure, cTimer, nullptr);
}

void COTATraceMeas::store(const CDeviceZrmZ::TrcData& cData)
{
    *m_pData = cData;
}
