/*
 * Carries spectra from the sensor to the window. SetupTrace() stores the settings under m_cMutex
 * and marks them for configure(), which hands them to the device. measure() then captures into
 * members of its own and copies a finished pair out through publish(), where getData() picks it
 * up.
 */
#include "CFQXSpectrumMeas.h"

#include "CClock.h"
#include "Tracer.h"

#include <QMutexLocker>

CFQXSpectrumMeas::CFQXSpectrumMeas(QObject* pParent, CDeviceVisa* pDevice) : CMeasWorker(pParent, pDevice)
{
    m_cFqxSettings.refFrequency = 1e7;
    m_cFqxSettings.resBandwidth = 1e7;
}

CFQXSpectrumMeas::~CFQXSpectrumMeas()
{
    // Must come first here: once this destructor is done, the members and overrides that a running
    // pass uses are gone.
    stopAndWait();
}

void CFQXSpectrumMeas::SetupTrace(FqxSigCheckConfig& cConfig, int iURate, CFqxSettings const* pSettings)
{
    QMutexLocker cLock(&m_cMutex);
    m_cConfig = cConfig;
    m_iURate = iURate;
    if (pSettings)
        m_cFqxSettings = *pSettings;
    markReconfigure();
}

bool CFQXSpectrumMeas::getData(FqxSigCheckData& cData, CFqxMeasData& cFqxData, double* pdTime)
{
    return takeResult([&]() {
        cData = m_cData;
        cFqxData = m_cFqxData;
        if (pdTime)
            *pdTime = m_cData.timestamp;
    });
}

bool CFQXSpectrumMeas::configure()
{
    Tracer::Debug(QStringLiteral("Configuring FQX signal check..."));
    return m_pDevice->SetupFQXSignalCheck(m_cConfig, &m_cFqxSettings);
}

void CFQXSpectrumMeas::measure(CPrecisionTimer& cTimer)
{
    int iURate = 0;
    {
        // Held for the copy only, so that SetupTrace() need not wait out the sleep below.
        QMutexLocker cLock(&m_cMutex);
        iURate = m_iURate;
    }
    if (iURate > 0)
        CClock::sleepMs(iURate);
    switch (m_pDevice->MeasureFQXSignalCheck(m_cCapture, &m_bStop, &m_bReconfigure, cTimer, &m_cCaptureState)) {
    case 0:
        publish([&]() {
            m_cData = m_cCapture;
            m_cFqxData = m_cCaptureState;
        });
        return;
    case 2:
    case 5:
        // Unlike the default case, this leaves m_bStop alone.
        measurementFailed();
        return;
    case 4:
    case 6:
        return;
    default: // 1 failed, 3 no trigger, and anything unknown
        measurementFailed();
        m_bStop = true;
        return;
    }
}

void CFQXSpectrumMeas::runEnding()
{
    m_pDevice->AbortFQXSignalCheck();
}
