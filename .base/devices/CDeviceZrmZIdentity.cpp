/*
 * Selects the sensor by type and serial number and answers questions about its abilities from the
 * device database. SetSensorType() turns a name into m_iSensorIndex, and the lookups below read
 * the row at that index on each call, so their answers change with the type. Index 0 stands for
 * simulation. Type and serial number can change only while no device is connected, and a change
 * drops the stored sensor information, the measuring mode and the session.
 */
#include "CDeviceZrmZ.h"

#include "Tracer.h"

#include <cmath>

namespace {

const char* const s_pszStillConnected = "Cannot change device type. Device is still connected.";

// Database lookups with the result for a missing value.
template <typename T>
T entry(const CZrmZDeviceDb& cDb, const char* pszKey, int iIndex, T tMissing)
{
    T tValue = tMissing;
    // On a failed lookup the default itself is returned, whatever tValue holds by then. The type
    // of the default selects T, so 0 and 0.0 are not interchangeable in the calls below.
    if (!cDb.getEntry(QLatin1String(pszKey), iIndex, tValue))
        return tMissing;
    return tValue;
}

} // namespace

// An unknown name returns false and also selects index 0, so the object is in simulation
// afterwards and does not keep the former sensor. The name stored at index 0 gives the same state
// but returns true.
bool CDeviceZrmZ::SetSensorType(const QString& sType)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::SetSensorType()");
    if (CheckConnected())
        return Tracer::Error(QLatin1String(s_pszStillConnected));
    m_iSensorIndex = 0;
    m_iMeasMode = 0;
    m_sSensorInfo.clear();
    m_iSession = 0;
    const int iIndex = m_cDeviceDb.findIndex(QStringLiteral("NAME"), sType);
    m_iSensorIndex = iIndex < 0 ? 0 : iIndex;
    // Runs for an unknown name too, so the limits match the index now in force.
    updateLimits();
    return iIndex >= 0;
}

QString CDeviceZrmZ::GetSensorType()
{
    return m_cDeviceDb.getStringEntry(QStringLiteral("NAME"), m_iSensorIndex);
}

bool CDeviceZrmZ::IsSimulation() const
{
    return m_iSensorIndex == 0;
}

bool CDeviceZrmZ::IsDeviceSupported()
{
    return m_iSensorIndex != 0;
}

// Returns nothing, so a change refused because of an open connection shows only in the trace, and
// the old serial number stays.
void CDeviceZrmZ::SetSensorSerial(const QString& sSerial)
{
    if (CheckConnected()) {
        Tracer::Error(QLatin1String(s_pszStillConnected));
        return;
    }
    m_sSensorSerial = sSerial;
    m_iMeasMode = 0;
    m_sSensorInfo.clear();
    m_iSession = 0;
}

QString CDeviceZrmZ::GetSensorSerial() const
{
    return m_sSensorSerial;
}

bool CDeviceZrmZ::GetNewSensorGeneration() { return entry(m_cDeviceDb, "NEWGEN", m_iSensorIndex, false); }
bool CDeviceZrmZ::IsFreqSelective() { return entry(m_cDeviceDb, "FQX", m_iSensorIndex, false); }
QString CDeviceZrmZ::GetUsbId() { return m_cDeviceDb.getStringEntry(QStringLiteral("USB_ID"), m_iSensorIndex); }
// A missing minimum becomes 0.0, which device_firmwarecheck() takes as "no requirement".
double CDeviceZrmZ::GetMinFirmware() { return entry(m_cDeviceDb, "FW", m_iSensorIndex, 0.0); }
double CDeviceZrmZ::sensorMinFreq() { return entry(m_cDeviceDb, "FRQLO", m_iSensorIndex, 0.0); }
double CDeviceZrmZ::sensorMaxFreq() { return entry(m_cDeviceDb, "FRQHI", m_iSensorIndex, 0.0); }
double CDeviceZrmZ::sensorMinLev() { return entry(m_cDeviceDb, "CAVLO", m_iSensorIndex, 0.0); }
double CDeviceZrmZ::sensorMaxLev() { return entry(m_cDeviceDb, "CAVHI", m_iSensorIndex, 0.0); }
double CDeviceZrmZ::GetMinTrigLev() { return entry(m_cDeviceDb, "TRGLO", m_iSensorIndex, 0.0); }
double CDeviceZrmZ::GetMaxTrigLev() { return entry(m_cDeviceDb, "TRGHI", m_iSensorIndex, 0.0); }
int CDeviceZrmZ::GetMaxAvCntCav() { return entry(m_cDeviceDb, "MAXAVN", m_iSensorIndex, 0); }
// Decides in the continuous average both whether auxiliary values are set up and which fetch
// function is used.
bool CDeviceZrmZ::GetContAvAuxEnabled() { return entry(m_cDeviceDb, "CAVAUX", m_iSensorIndex, false); }
bool CDeviceZrmZ::GetOTASingleEnabled() { return entry(m_cDeviceDb, "OTASNG", m_iSensorIndex, false); }
bool CDeviceZrmZ::GetTSlotEnabled() { return entry(m_cDeviceDb, "TSL", m_iSensorIndex, false); }
double CDeviceZrmZ::GetTSlotMinWidth() { return entry(m_cDeviceDb, "WIDTHLO", m_iSensorIndex, 0.0); }
double CDeviceZrmZ::GetTSlotMaxExclStop() { return entry(m_cDeviceDb, "EXCLHI", m_iSensorIndex, 0.0); }
bool CDeviceZrmZ::GetStatEnabled() { return entry(m_cDeviceDb, "STAT", m_iSensorIndex, false); }
bool CDeviceZrmZ::GetTraceEnabled() { return entry(m_cDeviceDb, "TRC", m_iSensorIndex, false); }
bool CDeviceZrmZ::GetTraceAuxEnabled() { return entry(m_cDeviceDb, "TRCAUX", m_iSensorIndex, false); }
bool CDeviceZrmZ::GetTraceAutoPulseEnabled() { return entry(m_cDeviceDb, "TRCPULS", m_iSensorIndex, false); }
bool CDeviceZrmZ::GetTraceDropoutEnabled() { return entry(m_cDeviceDb, "TRCDRP", m_iSensorIndex, false); }
double CDeviceZrmZ::GetContAvMinAperT() { return entry(m_cDeviceDb, "APERLO", m_iSensorIndex, 0.0); }
double CDeviceZrmZ::GetContAvMaxAperT() { return entry(m_cDeviceDb, "APERHI", m_iSensorIndex, 0.0); }
double CDeviceZrmZ::GetContAvOptAperT() { return entry(m_cDeviceDb, "APER", m_iSensorIndex, 0.0); }
int CDeviceZrmZ::GetTraceVidBw() { return entry(m_cDeviceDb, "VIDBW", m_iSensorIndex, 0); }
double CDeviceZrmZ::GetTraceMinTime() { return entry(m_cDeviceDb, "TIMELO", m_iSensorIndex, 0.0); }
double CDeviceZrmZ::GetTraceMaxTime() { return entry(m_cDeviceDb, "TIMEHI", m_iSensorIndex, 0.0); }
double CDeviceZrmZ::GetSampleMinTime() { return entry(m_cDeviceDb, "SAMPLO", m_iSensorIndex, 0.0); }
// The entry marks the exception, so the answer is inverted: a sensor without it counts as capable
// of high resolution.
bool CDeviceZrmZ::GetTraceHighResOk() { return !entry(m_cDeviceDb, "NOHRES", m_iSensorIndex, false); }

// Gives the earliest trace offset, negative for a time before the trigger. With no TRCOFS entry,
// 1024 points over 0.01 s give -4096 / 1024 * 0.01 = -0.04 s. iPoints must not be 0, as it is the
// divisor.
double CDeviceZrmZ::GetTraceMinOfs(int iPoints, double dTime)
{
    const double dOffset = entry(m_cDeviceDb, "TRCOFS", m_iSensorIndex, 0.0);
    // A missing entry and a stored zero both fall below this limit and lead to the computed
    // offset.
    if (std::fabs(dOffset) >= 1e-12)
        return dOffset;
    // Up to 4096 sample periods before the trigger.
    return -4096.0 / iPoints * dTime;
}
