// Limits and ranges of a sensor of the new generation, and its S-parameter
// correction sets.
#include "CDeviceVisa.h"

#include "CSensorInfoText.h"
#include "Tracer.h"

// Refreshes the information text first and the four cached limits after it. The order matters: the
// power range is drawn from that text, and getFrequencyRange() queries the sensor only when the
// text is not empty. Without a connection the read is skipped and the limits are still filled.
void CDeviceVisa::updateLimits()
{
    if (!GetNewSensorGeneration()) {
        CDeviceZrmZ::updateLimits();
        return;
    }
    setMethod("updateLimits");
    if (CheckConnected()) {
        QString sInfo;
        const bool bRead = m_cVisa.Read(QStringLiteral("SYST:INFO?"), sInfo, false);
        if (bRead)
            m_sSensorInfo = cleanedText(sInfo);
        // Runs after a failed read too; m_sSensorInfo then still holds its earlier content,
        // because only a successful read replaces it. The return that follows leaves the four
        // cached limits as they were.
        recordFirmware();
        if (!bRead)
            return;
    }
    getPowerRange(&m_dCacheMinLevel, &m_dCacheMaxLevel);
    getFrequencyRange(&m_dCacheMinFreq, &m_dCacheMaxFreq);
}

void CDeviceVisa::getPowerRange(double* pMin, double* pMax)
{
    if (!GetNewSensorGeneration()) {
        CDeviceZrmZ::getPowerRange(pMin, pMax);
        return;
    }
    setMethod("getPowerRange");
    // The new generation reports its power range in dBm.
    rangeFromInfo(pMin, pMax, sensorMinLev(), sensorMaxLev(), QLatin1String("MinPower"), QLatin1String("MaxPower"));
}

// Starts from the limits of the sensor type in Hz and lets the answers of a real sensor replace
// them. Null for either pointer leaves both untouched.
void CDeviceVisa::getFrequencyRange(double* pMin, double* pMax)
{
    if (!GetNewSensorGeneration()) {
        CDeviceZrmZ::getFrequencyRange(pMin, pMax);
        return;
    }
    setMethod("getFrequencyRange");
    if (pMin == nullptr || pMax == nullptr)
        return;
    *pMin = sensorMinFreq();
    *pMax = sensorMaxFreq();
    if (IsSimulation() || m_sSensorInfo.isEmpty())
        return;
    // The maximum is asked for only once the minimum was read, so a failing first query is not
    // followed by a second one.
    if (readNumber(QStringLiteral("SENS:FREQ? MIN"), *pMin))
        readNumber(QStringLiteral("SENS:FREQ? MAX"), *pMax);
}

// Reads the trigger level and its bounds in watts and converts them to dBm only after all three
// queries succeeded. The values count only when the result is true.
bool CDeviceVisa::getTriggerLimit(double* pLevel, double* pMin, double* pMax)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::getTriggerLimit(pLevel, pMin, pMax);
    setMethod("getTriggerLimit");
    if (pLevel == nullptr || pMin == nullptr || pMax == nullptr)
        return false;
    *pLevel = *pMin = *pMax = 0.0;
    if (IsSimulation() || !CheckConnected())
        return false;
    if (!readNumber(QStringLiteral("TRIG:LEV?"), *pLevel) || !readNumber(QStringLiteral("TRIG:LEV? MIN"), *pMin)
        || !readNumber(QStringLiteral("TRIG:LEV? MAX"), *pMax))
        return false;
    *pLevel = CSensorInfoText::wattToDbm(*pLevel);
    *pMin = CSensorInfoText::wattToDbm(*pMin);
    *pMax = CSensorInfoText::wattToDbm(*pMax);
    return true;
}

// Only the two bounds are queried: *pLevel stays 0.0 even on success. Unlike in getTriggerLimit(),
// the answers are passed on without a conversion from watts.
bool CDeviceVisa::getStatRefLimit(double* pLevel, double* pMin, double* pMax)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::getStatRefLimit(pLevel, pMin, pMax);
    setMethod("getStatRefLimit");
    if (pLevel == nullptr || pMin == nullptr || pMax == nullptr)
        return false;
    *pLevel = *pMin = *pMax = 0.0;
    if (IsSimulation() || !CheckConnected())
        return false;
    return readNumber(QStringLiteral("SENS:STAT:SCALE:X:RLEV:MIN?"), *pMin)
        && readNumber(QStringLiteral("SENS:STAT:SCALE:X:RLEV:MAX?"), *pMax);
}

bool CDeviceVisa::isSParaEnabled(bool& bEnabled, int& iSet)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::isSParaEnabled(bEnabled, iSet);
    setMethod("isSParaEnabled");
    bEnabled = false;
    iSet = 0;
    if (IsSimulation())
        return true;
    if (!CheckConnected() || IsFreqSelective())
        return false;
    int iState = 0;
    if (!readInteger(QStringLiteral("SENS:CORR:SPD:STAT?"), iState))
        return false;
    bEnabled = iState == 1;
    // The selected set is read even when the correction is off, so iSet can be non-zero while
    // bEnabled is false.
    if (!readInteger(QStringLiteral("SENS:CORR:SPD:SEL?"), iSet))
        return false;
    Tracer::Debug(tr("S-parameter device: %1").arg(bEnabled ? tr("SET (%1)").arg(iSet) : tr("NOT ACTIVE")));
    return true;
}

// An empty list stands both for a sensor without sets and for a simulated, unconnected or
// frequency-selective one, or a failed read.
QStringList CDeviceVisa::getSParaDevices()
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::getSParaDevices();
    setMethod("getSParaDevices");
    QStringList pszDevices;
    QString sAnswer;
    if (IsSimulation() || !CheckConnected() || IsFreqSelective()
        || !m_cVisa.Read(QStringLiteral("SENS:CORR:SPD:LIST?"), sAnswer, false))
        return pszDevices;
    for (const QString& sLine : cleanedText(sAnswer).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int iIndex = sLine.section(QLatin1Char(':'), 0, 0).toInt(nullptr, 10);
        const QString sName = sLine.section(QLatin1Char(':'), 1, 1);
        // Only entry 1 is dropped as a placeholder; the same name under another index stays in the
        // list.
        if (iIndex == 1 && sName.startsWith(QLatin1String("not available"), Qt::CaseInsensitive))
            continue;
        // The index is padded to four digits: the line "3:Filter" becomes "0003:Filter".
        pszDevices << QStringLiteral("%1:%2").arg(iIndex, 4, 10, QLatin1Char('0')).arg(sName);
    }
    return pszDevices;
}

// Finds out by trying: it selects iSet, then flips the correction state and compares what the
// sensor reads back. The result says whether the trial could be carried out, bChangeable what it
// showed, so a sensor that refuses gives true with bChangeable false.
bool CDeviceVisa::isSParaChangeable(bool& bChangeable, int iSet)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::isSParaChangeable(bChangeable, iSet);
    setMethod("isSParaChangeable");
    bChangeable = false;
    if (IsSimulation())
        return true;
    if (!CheckConnected() || IsFreqSelective())
        return false;
    const QString sClear = QStringLiteral("*CLS");
    m_cVisa.Write(sClear, false);
    int iReadSet = 0;
    if (!m_cVisa.Write(QStringLiteral("SENS:CORR:SPD:SEL %1; *OPC?").arg(iSet), false)
        || !readInteger(QStringLiteral("SENS:CORR:SPD:SEL?"), iReadSet))
        return false;
    if (iReadSet != iSet) {
        Tracer::Warning(tr("This sensor cannot change the S-parameter set."));
        m_cVisa.Write(sClear, false);
        return true;
    }
    int iState = 0;
    int iNewState = 0;
    // The state is flipped to the opposite of the one read: 1 is followed by writing 0, and
    // reading 0 back proves it changeable.
    if (!readInteger(QStringLiteral("SENS:CORR:SPD:STAT?"), iState)
        || !m_cVisa.Write(QStringLiteral("SENS:CORR:SPD:STAT %1; *OPC?").arg(iState == 0 ? 1 : 0), false)
        || !readInteger(QStringLiteral("SENS:CORR:SPD:STAT?"), iNewState))
        return false;
    bChangeable = iNewState != iState;
    if (!bChangeable) {
        Tracer::Warning(tr("This sensor cannot change the S-parameter state."));
        m_cVisa.Write(sClear, false);
        return true;
    }
    // Puts the state found at the start back. The set iSet stays selected.
    if (!m_cVisa.Write(QStringLiteral("SENS:CORR:SPD:STAT %1").arg(iState), false))
        return false;
    m_cVisa.Write(sClear, false);
    return true;
}
