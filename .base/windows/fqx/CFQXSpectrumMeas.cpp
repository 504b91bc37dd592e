/*
 * Supplies the capture loop's hooks: a log line before each configuration, and an error plus the
 * stop flag when no trigger came.
 */
#include "CFQXSpectrumMeas.h"

#include "Tracer.h"

CFQXSpectrumMeas::CFQXSpectrumMeas(QObject* pParent, CDeviceVisa* pDevice) : CFqxCaptureMeas(pParent, pDevice)
{
}

CFQXSpectrumMeas::~CFQXSpectrumMeas()
{
    stopAndWait();
}

void CFQXSpectrumMeas::beforeSetup()
{
    Tracer::Debug(QStringLiteral("Configuring FQX signal check..."));
}

void CFQXSpectrumMeas::noTrigger(const QDateTime& cArmed)
{
    Q_UNUSED(cArmed);
    measurementFailed();
    m_bStop = true;
}
