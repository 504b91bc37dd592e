// Free command access and the single readings that the new generation does
// not offer.
#include "CDeviceVisa.h"

#include "Tracer.h"

namespace {

// Upper limit that device_read_dblbin hands to ReadBin for one answer: 1048576 bytes, which is 1
// MiB.
constexpr int s_iMaxBlockBytes = 1048576;

} // namespace

bool CDeviceVisa::readNumber(const QString& sQuery, double& dValue, bool bQuiet)
{
    QString sAnswer;
    if (!m_cVisa.Read(sQuery, sAnswer, bQuiet))
        return false;
    dValue = sAnswer.simplified().toDouble();
    return true;
}

// Works like readNumber, but for decimal integers: "12" gives 12, while "1e3" is no integer text
// and gives 0, still with true.
bool CDeviceVisa::readInteger(const QString& sQuery, int& iValue, bool bQuiet)
{
    QString sAnswer;
    if (!m_cVisa.Read(sQuery, sAnswer, bQuiet))
        return false;
    iValue = sAnswer.toInt(nullptr, 10);
    return true;
}

bool CDeviceVisa::device_send_command(const QString& sCommand, const QString& sParams)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::device_send_command(sCommand, sParams);
    setMethod("device_send_command");
    if (IsSimulation() || !CheckConnected())
        return false;
    // The error query runs only after a successful write, so true means that the command was sent
    // and that checkErr passed as well.
    return m_cVisa.Write(sCommand + QLatin1Char(' ') + sParams, false) && m_cVisa.checkErr();
}

bool CDeviceVisa::device_read(const QString& sCommand, const QString& sParams, QVariant& vValue,
                              CDeviceZrmZ::EZrmDataType& eType)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::device_read(sCommand, sParams, vValue, eType);
    setMethod("device_read");
    // Both outputs are set before the connection check, so a failed call leaves a null variant and
    // not the value of an earlier read. The answer is handed over as plain text, hence DT_STRING.
    vValue = QVariant();
    eType = CDeviceZrmZ::DT_STRING;
    if (IsSimulation() || !CheckConnected())
        return false;
    QString sAnswer;
    if (!m_cVisa.Read(sCommand + QLatin1Char(' ') + sParams, sAnswer, false))
        return false;
    vValue = sAnswer;
    return true;
}

bool CDeviceVisa::device_read_dblbin(const QString& sQuery, QVector<unsigned char>& cData)
{
    // Unlike the neighbouring calls there is no base operation to fall back on, so other sensors
    // get an error.
    if (!GetNewSensorGeneration())
        return Tracer::Error(tr("Binary block read is not supported by ZRM-Z sensors."));
    setMethod("device_read_dblbin");
    if (IsSimulation() || !CheckConnected())
        return false;
    const bool bWritten = m_cVisa.Write(sQuery, false);
    // The block is read also after a failed write, so that no answer is left behind.
    const bool bRead = m_cVisa.ReadBin(cData, s_iMaxBlockBytes, false);
    // cData can hold bytes although the result is false, namely when the write failed and the read
    // did not. Callers must go by the result and not by the size of the data.
    return bWritten && bRead;
}

bool CDeviceVisa::device_meas(double* pValue, double* pAux1, double* pAux2)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::device_meas(pValue, pAux1, pAux2);
    setMethod("device_meas");
    // Only the main value is required. It is set to 0.0 before the next checks, while pAux1 and
    // pAux2 stay untouched for a new sensor.
    if (pValue == nullptr)
        return false;
    *pValue = 0.0;
    if (IsSimulation() || !CheckConnected())
        return false;
    return Tracer::Error(tr("Internal Error: device_meas() not supported with new sensor generation!"));
}

bool CDeviceVisa::device_fetch(double* pValue, double* pAux1, double* pAux2)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::device_fetch(pValue, pAux1, pAux2);
    setMethod("device_fetch");
    if (pValue == nullptr)
        return false;
    *pValue = 0.0;
    if (IsSimulation() || !CheckConnected())
        return false;
    return Tracer::Error(tr("Internal Error: device_fetch() not supported with new sensor generation!"));
}

bool CDeviceVisa::device_buf_fetch(QList<double>* pValues, QList<double>* pAux1, QList<double>* pAux2)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::device_buf_fetch(pValues, pAux1, pAux2);
    setMethod("device_buf_fetch");
    if (pValues == nullptr)
        return false;
    // Emptied before the connection check, so that the caller finds no readings of an earlier call
    // after a failure.
    pValues->clear();
    if (IsSimulation() || !CheckConnected())
        return false;
    return Tracer::Error(tr("Internal Error: device_buf_fetch() not supported with new sensor generation!"));
}

bool CDeviceVisa::device_buf_read(QList<double>* pValues, QList<double>* pAux1, QList<double>* pAux2)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::device_buf_read(pValues, pAux1, pAux2);
    setMethod("device_buf_read");
    if (pValues == nullptr)
        return false;
    pValues->clear();
    // Only simulation is tested here, so the error below is reported without asking for a
    // connection first.
    if (IsSimulation())
        return false;
    return Tracer::Error(tr("Internal Error: device_buf_read() not supported with new sensor generation!"));
}

bool CDeviceVisa::isMeasurementComplete()
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::isMeasurementComplete();
    setMethod("isMeasurementComplete");
    // Reports completion when there is nothing to wait for, so that a caller who polls until true
    // does not loop forever.
    if (IsSimulation() || !CheckConnected())
        return true;
    int iCondition = 0;
    // Complete means that the query succeeded and the condition value is 0. An answer of 16 gives
    // false, and so does a failed read, which a caller cannot tell from a running measurement.
    return readInteger(QStringLiteral("STAT:OPER:COND?"), iCondition) && iCondition == 0;
}
