/*
 * Adds trigger handling to the capture loop. beforeSetup logs the trigger settings and has
 * m_cTriggerCheck take note of the sensor, configured compares against that note, and noTrigger
 * clears the error and passes the arming time on as a signal.
 */
#include "CFQXAnalyzerMeas.h"

#include "Tracer.h"

CFQXAnalyzerMeas::CFQXAnalyzerMeas(QObject* pParent, CDeviceVisa* pDevice) : CFqxCaptureMeas(pParent, pDevice)
{
}

CFQXAnalyzerMeas::~CFQXAnalyzerMeas()
{
    stopAndWait();
}

void CFQXAnalyzerMeas::beforeSetup()
{
    Tracer::Debug(QStringLiteral("Configuring FQX analyzer..."));
    Tracer::Debug(QStringLiteral("  Trigger Mode = %1, Trigger Source = %2, Level = %3 dBm ")
                      .arg(m_cConfig.triggerMode)
                      .arg(m_cConfig.triggerSource)
                      .arg(QString::number(m_cConfig.triggerLevel, 'g')));
    m_cTriggerCheck.note(*m_pDevice, m_cConfig.triggerLevel);
}

void CFQXAnalyzerMeas::configured()
{
    // Holds level, lower limit and upper limit, in the order trigger_changed passes them on.
    double adNow[3] = {0.0, 0.0, 0.0};
    bool bChanged = false;
    if (m_cTriggerCheck.compare(*m_pDevice, adNow, bChanged) && bChanged)
        emit trigger_changed(adNow[0], adNow[1], adNow[2]);
}

void CFQXAnalyzerMeas::noTrigger(const QDateTime& cArmed)
{
    Tracer::Debug(QStringLiteral("No trigger occured."));
    clearError();
    emit no_trigger(cArmed);
}
