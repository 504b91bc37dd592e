/*
 * Reads the sensor's information text from the driver and derives the cached power and frequency
 * limits from it. updateLimits() fills the text, and the range and info methods then work on that
 * stored copy without asking the driver again. Where the text is empty or lacks a key, the ranges
 * fall back to the sensor's default limits. The firmware found in each read goes into a table
 * shared by the whole process and guarded by a mutex. The trigger and statistics limits are
 * instead fetched from the driver on each call.
 */
#include "CDeviceZrmZ.h"

#include "CSensorInfoText.h"
#include "Tracer.h"
#include "vkzrmz.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cstring>

namespace {

constexpr qint32 s_iChannel = 1;
// The driver is offered one byte less than this, and the last byte is set to zero after the call,
// so the text is terminated even when it fills the buffer.
constexpr int s_iInfoSize = 4096;

// The firmware of every sensor read in this process, by type and serial number.
struct CFirmwareRecord
{
    // Guards cFirmware, which all device objects share; hold it for every access to the table.
    QMutex cMutex;
    QHash<QString, QString> cFirmware;

    // The line break keeps the two parts apart: without it type "A1" with serial "23" and type
    // "A12" with serial "3" would share the key "A123".
    static QString key(const QString& sType, const QString& sSerial) { return sType + QLatin1Char('\n') + sSerial; }
};

CFirmwareRecord& firmwareRecord()
{
    // Built on first use, which C++ makes thread-safe for a local static, and then shared until
    // the process ends.
    static CFirmwareRecord s_cRecord;
    return s_cRecord;
}

} // namespace

// Returns an empty string for a sensor whose firmware is not recorded. The value is copied out
// while the lock is held.
QString CDeviceZrmZ::knownFirmware(const QString& sType, const QString& sSerial)
{
    CFirmwareRecord& cRecord = firmwareRecord();
    QMutexLocker cLock(&cRecord.cMutex);
    return cRecord.cFirmware.value(CFirmwareRecord::key(sType, sSerial));
}

void CDeviceZrmZ::recordFirmware()
{
    QString sFirmware;
    // The result is not checked, as the test for an empty string below decides between storing and
    // removing.
    CSensorInfoText::value(m_sSensorInfo, QStringLiteral("SW Build"), sFirmware);
    CFirmwareRecord& cRecord = firmwareRecord();
    const QString sKey = CFirmwareRecord::key(GetSensorType(), m_sSensorSerial);
    QMutexLocker cLock(&cRecord.cMutex);
    // A read without firmware leaves none known: an earlier one may be another flash's.
    if (sFirmware.isEmpty())
        cRecord.cFirmware.remove(sKey);
    else
        cRecord.cFirmware.insert(sKey, sFirmware);
}

// Must run again after a change of the offset, as the offset is added into the cached power limits
// here. With an offset of 10 dB, limits of -60 and 20 dBm are cached as -50 and 30. Without a
// connection the earlier text is kept and the offset counts as 0.
void CDeviceZrmZ::updateLimits()
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::updateLimits()");
    double dOffset = 0.0;
    if (CheckConnected()) {
        // Cleared before the read, so a failed one leaves the text empty: the ranges then use the
        // defaults and recordFirmware() drops the sensor's entry.
        m_sSensorInfo.clear();
        char szInfo[s_iInfoSize];
        std::memset(szInfo, 0, sizeof(szInfo));
        if (vkzrmz_chan_info(m_iSession, s_iChannel, "", s_iInfoSize - 1, szInfo) == 0) {
            szInfo[s_iInfoSize - 1] = '\0';
            m_sSensorInfo = QString::fromLatin1(szInfo);
        }
        recordFirmware();
        if (vkzrmz_corr_getOffset(m_iSession, s_iChannel, &dOffset) != 0)
            dOffset = 0.0;
    }
    // Has to follow the read above, because both range methods take their values from
    // m_sSensorInfo.
    getPowerRange(&m_dCacheMinLevel, &m_dCacheMaxLevel);
    m_dCacheMinLevel += dOffset;
    m_dCacheMaxLevel += dOffset;
    getFrequencyRange(&m_dCacheMinFreq, &m_dCacheMaxFreq);
}

// Stores the defaults first and then replaces each bound on its own, so a text with only the lower
// key gives a lower bound from the text and an upper one from the defaults. fConvert may be null,
// which leaves the read values as they are.
void CDeviceZrmZ::rangeFromInfo(double* pMin, double* pMax, double dMin, double dMax, QLatin1String sMinKey,
                                QLatin1String sMaxKey, double (*fConvert)(double))
{
    if (pMin == nullptr || pMax == nullptr)
        return;
    *pMin = dMin;
    *pMax = dMax;
    if (IsSimulation() || m_sSensorInfo.isEmpty())
        return;
    const CSensorInfoText::Range cRange = CSensorInfoText::range(m_sSensorInfo, sMinKey, sMaxKey);
    if (cRange.bMin)
        *pMin = fConvert ? fConvert(cRange.dMin) : cRange.dMin;
    if (cRange.bMax)
        *pMax = fConvert ? fConvert(cRange.dMax) : cRange.dMax;
}

// A MinPower or MaxPower of 0.1 in the text comes out as 20 dBm. The sensor's offset is not
// included; updateLimits() adds it.
void CDeviceZrmZ::getPowerRange(double* pMin, double* pMax)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::getPowerRange()");
    // Only values read from the text are in W; database values are dBm already.
    rangeFromInfo(pMin, pMax, sensorMinLev(), sensorMaxLev(), QLatin1String("MinPower"), QLatin1String("MaxPower"),
                  CSensorInfoText::wattToDbm);
}

void CDeviceZrmZ::getFrequencyRange(double* pMin, double* pMax)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::getFrequencyRange()");
    rangeFromInfo(pMin, pMax, sensorMinFreq(), sensorMaxFreq(), QLatin1String("MinFreq"), QLatin1String("MaxFreq"));
}

bool CDeviceZrmZ::device_read_info(QString& sInfo)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::device_read_info()");
    if (IsSimulation()) {
        sInfo = QStringLiteral("[No data available in simulation mode]");
        return true;
    }
    // An empty text means that no read has succeeded yet or the last one failed; sInfo is then
    // left unchanged.
    if (m_sSensorInfo.isEmpty())
        return false;
    sInfo = m_sSensorInfo;
    return true;
}

// Looks up a single entry of the text. In simulation a fixed set of keys is answered, and any
// other key still returns true with the value "N/A".
bool CDeviceZrmZ::device_read_info(const QString& sKey, QString& sValue)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::device_read_info()");
    sValue = QStringLiteral("N/A");
    if (IsSimulation()) {
        if (sKey == QLatin1String("Type"))
            sValue = QStringLiteral("SIMULATION");
        else if (sKey == QLatin1String("Serial"))
            sValue = QStringLiteral("000000");
        else if (sKey == QLatin1String("MinPower"))
            sValue = QString::asprintf("%f dBm", m_dCacheMinLevel);
        else if (sKey == QLatin1String("MaxPower"))
            sValue = QString::asprintf("%f dBm", m_dCacheMaxLevel);
        else if (sKey == QLatin1String("MinFreq"))
            sValue = QString::asprintf("%f", m_dCacheMinFreq);
        else if (sKey == QLatin1String("MaxFreq"))
            sValue = QString::asprintf("%f", m_dCacheMaxFreq);
        else if (sKey == QLatin1String("SPD Mnemonic"))
            sValue.clear();
        return true;
    }
    if (m_sSensorInfo.isEmpty())
        return Tracer::Error(QStringLiteral("Extended sensor ID string is empty."));
    if (CSensorInfoText::value(m_sSensorInfo, sKey, sValue))
        return true;
    Tracer::Debug(QStringLiteral("CDeviceZrmZ::device_read_info(): Parameter '%1' not found.").arg(sKey));
    return false;
}

bool CDeviceZrmZ::getTriggerLimit(double* pValue, double* pMin, double* pMax)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::getTriggerLimit()");
    // All three pointers are required, unlike an optional output; past this check they are zeroed,
    // so an early failure leaves zeros.
    if (pValue == nullptr || pMin == nullptr || pMax == nullptr)
        return false;
    *pValue = *pMin = *pMax = 0.0;
    if (IsSimulation() || !CheckConnected())
        return false;
    // The level itself is not used; the call is made for its effect on the driver's cache, which
    // is read next.
    double dLevel = 0.0;
    // Brings the driver's cached range of the level up to date.
    if (vkzrmz_trigger_getLevel(m_iSession, s_iChannel, &dLevel) != 0)
        return false;
    if (vkzrmz_chan_getCacheRange(m_iSession, s_iChannel, "TRIG:LEV", pValue, pMin, pMax) != 0)
        return false;
    *pValue = CSensorInfoText::wattToDbm(*pValue);
    *pMin = CSensorInfoText::wattToDbm(*pMin);
    *pMax = CSensorInfoText::wattToDbm(*pMax);
    return true;
}

// Works like getTriggerLimit(), with the getter first to refresh the cache, but hands on the
// cached values without conversion.
bool CDeviceZrmZ::getStatRefLimit(double* pValue, double* pMin, double* pMax)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::getStatRefLimit()");
    if (pValue == nullptr || pMin == nullptr || pMax == nullptr)
        return false;
    *pValue = *pMin = *pMax = 0.0;
    if (IsSimulation() || !CheckConnected())
        return false;
    double dLevel = 0.0;
    if (vkzrmz_stat_getScaleRefLevel(m_iSession, s_iChannel, &dLevel) != 0)
        return false;
    return vkzrmz_chan_getCacheRange(m_iSession, s_iChannel, "SENS:STAT:SCALE:X:RLEV", pValue, pMin, pMax) == 0;
}
