/*
 * Turns each pass of the worker into one sensor capture. setup() copies the settings under the
 * mutex and marks them as new, configure() hands them to the device, and measure() waits, captures
 * and either publishes the record or sorts the failure by its code. getData() then takes the
 * published copy on the window's side.
 */
#include "CFqxCaptureMeas.h"

#include "CClock.h"

#include <QMutexLocker>

CFqxCaptureMeas::CFqxCaptureMeas(QObject* pParent, CDeviceVisa* pDevice) : CMeasWorker(pParent, pDevice)
{
    m_cFqxSettings.refFrequency = 1e7;
    m_cFqxSettings.resBandwidth = 1e7;
}

CFqxCaptureMeas::~CFqxCaptureMeas()
{
    stopAndWait();
}

void CFqxCaptureMeas::setup(const FqxSigCheckConfig& cConfig, int iURate, CFqxSettings const* pSettings)
{
    QMutexLocker cLock(&m_cMutex);
    m_cConfig = cConfig;
    m_iURate = iURate;
    if (pSettings)
        m_cFqxSettings = *pSettings;
    // Marked with the mutex still held, so configure(), which runs under it, finds every setting
    // already copied.
    markReconfigure();
}

bool CFqxCaptureMeas::getData(FqxSigCheckData& cData, CFqxMeasData& cFqxData, double* pdTime)
{
    return takeResult([&]() {
        cData = m_cData;
        cFqxData = m_cFqxData;
        if (pdTime)
            *pdTime = m_cData.timestamp;
    });
}

bool CFqxCaptureMeas::configure()
{
    beforeSetup();
    return m_pDevice->SetupFQXSignalCheck(m_cConfig, &m_cFqxSettings);
}

void CFqxCaptureMeas::measure(CPrecisionTimer& cTimer)
{
    // The pause is copied out so that the mutex is free during the sleep and setup() need not wait
    // for it.
    int iURate = 0;
    {
        QMutexLocker cLock(&m_cMutex);
        iURate = m_iURate;
    }
    if (iURate > 0)
        CClock::sleepMs(iURate);
    const int iCode = m_pDevice->MeasureFQXSignalCheck(m_cCapture, &m_bStop, &m_bReconfigure, cTimer, &m_cCaptureState);
    switch (iCode) {
    case 0:
        // The device fills the worker's own records; only a complete capture is copied to the pair
        // that getData() reads.
        publish([&]() {
            m_cData = m_cCapture;
            m_cFqxData = m_cCaptureState;
        });
        return;
    case 2:
    case 5:
        measurementFailed();
        return;
    case 3:
        noTrigger(m_cCapture.dateTime);
        return;
    case 4:
    case 6:
        return;
    default: // 1 failed, and anything unknown
        measurementFailed();
        m_bStop = true;
        return;
    }
}

void CFqxCaptureMeas::runEnding()
{
    m_pDevice->AbortFQXSignalCheck();
}
