// The script functions that open sensors and instruments and talk SCPI to them.
#include "CScriptExtension.h"

#include "CScriptSensor.h"
#include "VisaDevice.h"

#include <QDataStream>
#include <QLocale>
#include <QVariant>

#include <climits>

namespace {

// A definite-length block answer is read in reads of this size.
constexpr int s_iBlockReadSize = 1048576;
// checkError reads at most so many error entries in a row.
constexpr int s_iMaxErrorEntries = 11;

// Text that sends a resource to defineSensor at a nonzero index; index 0 goes there whatever its
// resource holds.
const QString s_sSensorMark = QStringLiteral("ZRM-Z");

// Takes the fewest digits that convert back to the same double, so 0.1 gives "0.1" without a tail
// of rounding digits.
QString shortest(double dValue)
{
    return QString::number(dValue, 'g', QLocale::FloatingPointShortest);
}

QString joined(const QList<double>& cValues)
{
    QStringList cTexts;
    for (double dValue : cValues)
        cTexts << shortest(dValue);
    return cTexts.join(QLatin1Char(','));
}

// The milliseconds of a time-out in seconds, truncated, at most iMax.
qint64 truncatedMs(double dSeconds, qint64 iMax)
{
    // The limit is tested before the conversion, because converting a double beyond the integer's
    // range is undefined. 1.2345 s gives 1234 ms, 0.0005 s gives 0, and an infinite time-out gives
    // iMax.
    const double dMs = dSeconds * 1000.0;
    return dMs >= double(iMax) ? iMax : qint64(dMs);
}

// A sensor's text: the header before the first blank and the arguments after it.
void splitHeader(const QString& sOutBound, QString& sHeader, QString& sArgs)
{
    // "ABC 16" splits into "ABC" and "16"; later blanks stay inside the arguments. Without a blank
    // the whole text is the header and the arguments are empty.
    const int iBlank = sOutBound.indexOf(QLatin1Char(' '));
    sHeader = iBlank < 0 ? sOutBound : sOutBound.left(iBlank);
    sArgs = iBlank < 0 ? QString() : sOutBound.mid(iBlank + 1).trimmed();
}

} // namespace

// The gate that the device functions pass first. When it returns true for Timed or Scpi, the index
// is in one of the two tables, so callers that find no sensor take the instrument without a
// further test.
bool CScriptExtension::checkId(int iDeviceIndex, EIdCheck eCheck, double dTimeout)
{
    // A stop request is tested before everything else, so a stopped script posts no error about
    // its arguments.
    if (stopping())
        return false;
    if (iDeviceIndex < 0) {
        postError(eCheck == EIdCheck::Scpi ? tr("Invalid device ID. Expected positive value or zero.")
                                           : tr("Invalid device ID specified. Expected positive number or zero."));
        return false;
    }
    // An index about to be defined is in neither table yet, so the look-up below would reject it.
    if (eCheck == EIdCheck::Define)
        return true;
    if (eCheck == EIdCheck::Timed && !(dTimeout > 0.0)) { // also not a number
        postError(tr("Invalid timeout specified. Expected positive number."));
        return false;
    }
    if (!m_pSensors->contains(iDeviceIndex) && !m_pInstruments->contains(iDeviceIndex)) {
        postError(eCheck == EIdCheck::Scpi ? tr("Invalid device ID. Expected positive value or zero.")
                                           : tr("Unknown device ID specified. Use DEVICE instruction first."));
        return false;
    }
    return true;
}

void CScriptExtension::postSensorFailure(CDeviceVisa& cSensor)
{
    // The details also go to the output, where a bare error would show nothing.
    QString sDetails;
    // The table holds base-class pointers, and only a CScriptSensor offers its failure texts. For
    // another class the details stay empty, and the error is posted with an empty text.
    if (const auto* pSensor = dynamic_cast<const CScriptSensor*>(&cSensor))
        sDetails = pSensor->errorTexts().join(QStringLiteral("; "));
    cSensor.GetErrMsg();
    postError(sDetails);
}

bool CScriptExtension::sensorInUse(const QString& sType, const QString& sSerial, const QString& sHost) const
{
    // All three values must match. At a nonzero index a sensor is asked for either by type and
    // serial with an empty host, or by host with the other two empty.
    for (CDeviceVisa* pSensor : qAsConst(*m_pSensors)) {
        if (pSensor->GetSensorType() == sType && pSensor->GetSensorSerial() == sSerial
            && pSensor->getHostName() == sHost)
            return true;
    }
    return false;
}

bool CScriptExtension::defineDevice(int iDeviceIndex, const QString& sResource)
{
    if (!checkId(iDeviceIndex, EIdCheck::Define))
        return false;
    // Sensors and instruments share one range of indexes, so a new index must be absent from both
    // tables. An index in use is not reopened, even for the same resource.
    if (m_pSensors->contains(iDeviceIndex) || m_pInstruments->contains(iDeviceIndex)) {
        postError(tr("The device ID %1 is already used.").arg(iDeviceIndex));
        return false;
    }
    if (iDeviceIndex == 0 || sResource.contains(s_sSensorMark))
        return defineSensor(iDeviceIndex, sResource);
    return defineInstrument(iDeviceIndex, sResource);
}

bool CScriptExtension::defineSensor(int iDeviceIndex, const QString& sResource)
{
    // Index 0 stands for the sensor whose type, serial and host are stored in this object; its
    // sResource is ignored. Any other index replaces all three values from its resource text.
    QString sType = m_sSensorType;
    QString sSerial = m_sSensorSerial;
    QString sHost = m_sSensorHost;
    if (iDeviceIndex != 0) {
        const QStringList cFields = sResource.split(QLatin1Char(','));
        sType.clear();
        sSerial.clear();
        sHost.clear();
        // A text without a comma is taken whole as the host name. With commas, the first two
        // fields are type and serial, trimmed, and further fields are ignored: "ZRM-Z1, 100" gives
        // "ZRM-Z1" and "100".
        if (cFields.size() == 1) {
            sHost = sResource;
        } else {
            sType = cFields.at(0).trimmed();
            sSerial = cFields.at(1).trimmed();
        }
    }
    // Tested before anything is created, so that a sensor held under another index is not
    // connected a second time.
    if (sensorInUse(sType, sSerial, sHost)) {
        postError(tr("The sensor %1 is already used with a different device ID.").arg(sSerial));
        return false;
    }
    // This function owns the object until the table takes it, so each failure path below has to
    // delete it before returning.
    auto* pSensor = new CScriptSensor();
    if (!pSensor->SetSensorType(sType)) {
        delete pSensor;
        postError(tr("Invalid sensor type '%1'.").arg(sType));
        return false;
    }
    pSensor->SetSensorSerial(sSerial);
    pSensor->setHostName(sHost);
    bool bInUse = false;
    if (!pSensor->device_connect(bInUse)) {
        delete pSensor;
        postError(tr("Cannot open sensor connection."));
        return false;
    }
    // The index enters the table only after a successful connection, so after a failure the script
    // can define the same index again.
    m_pSensors->insert(iDeviceIndex, pSensor);
    postText(tr("Sensor %1,%2 opened as device %3.").arg(sType, sSerial).arg(iDeviceIndex));
    return true;
}

bool CScriptExtension::defineInstrument(int iDeviceIndex, const QString& sResource)
{
    for (VisaDevice* pInstrument : qAsConst(*m_pInstruments)) {
        if (pInstrument->getResourceString() == sResource) {
            postError(tr("The VISA device %1 is already used with a different device ID.").arg(sResource));
            return false;
        }
    }
    auto* pInstrument = new VisaDevice();
    // An error text on an object that has not been used yet is taken as missing VISA libraries. It
    // is tested before open, so that the script gets this message and not the one for a resource
    // that cannot be opened.
    if (!pInstrument->getLastErrText().isEmpty()) {
        delete pInstrument;
        postError(tr("The VISA libraries are not available."));
        return false;
    }
    if (!pInstrument->open(sResource, m_bAllInstr)) {
        delete pInstrument;
        postError(tr("Cannot open VISA device '%1'.").arg(sResource));
        return false;
    }
    // From here on the table holds the pointer, and scpi, sync and the other device functions find
    // the instrument by its index.
    m_pInstruments->insert(iDeviceIndex, pInstrument);
    postText(tr("VISA device '%1' opened with ID=%2.").arg(sResource).arg(iDeviceIndex));
    return true;
}

bool CScriptExtension::setDeviceTimeout(int iDeviceIndex, double dTimeout)
{
    if (!checkId(iDeviceIndex, EIdCheck::Timed, dTimeout))
        return false;
    if (m_pSensors->contains(iDeviceIndex)) {
        // One time-out for every legacy sensor; the class ignores values outside its range.
        CDeviceZrmZ::SetDefaultUSBTimeout(long(truncatedMs(dTimeout, LONG_MAX)));
        postText(tr("ZRM-Z sensor %1 timeout set.").arg(iDeviceIndex));
        return true;
    }
    // checkId has found the index in one of the tables and it is not a sensor, so the look-up
    // finds an instrument. 2.5 s becomes 2500 ms, and larger values end at INT_MAX.
    m_pInstruments->value(iDeviceIndex)->setTimeout(int(truncatedMs(dTimeout, INT_MAX)));
    postText(tr("VISA device %1 timeout set.").arg(iDeviceIndex));
    return true;
}

// A question mark anywhere in the text makes it a query. An empty return value stands for a
// command that was sent as well as for a failure; only the posted error tells them apart.
QString CScriptExtension::scpi(int iDeviceIndex, const QString& sOutBound)
{
    if (!checkId(iDeviceIndex, EIdCheck::Scpi))
        return QString();
    const bool bQuery = sOutBound.contains(QLatin1Char('?'));
    const bool bQuiet = !m_bEcho;
    QString sAnswer;
    // Started after the checks, so a rejected call leaves the last execution time as it was.
    m_cOperationClock.start();
    if (CDeviceVisa* pSensor = m_pSensors->value(iDeviceIndex)) {
        if (bQuery) {
            sAnswer = querySensor(*pSensor, sOutBound);
        } else {
            QString sHeader, sArgs;
            splitHeader(sOutBound, sHeader, sArgs);
            if (!pSensor->device_send_command(sHeader, sArgs))
                postSensorFailure(*pSensor);
        }
        // For a sensor the time also covers the posting of a failure message, which can wait while
        // the queue is full.
        m_dLastExecTime = m_cOperationClock.elapsed();
        return sAnswer;
    }
    VisaDevice* pInstrument = m_pInstruments->value(iDeviceIndex);
    bool bOk = false;
    if (bQuery)
        bOk = pInstrument->Read(sOutBound, sAnswer, bQuiet);
    else
        bOk = pInstrument->Write(sOutBound, bQuiet);
    // Taken before any message is posted, so a wait for space in the queue does not count as time
    // of the instrument.
    m_dLastExecTime = m_cOperationClock.elapsed();
    if (!bOk) {
        postError(pInstrument->getLastErrText());
        return QString();
    }
    // Only instrument answers are echoed; the sensor branch has already returned its answer
    // without posting it.
    if (bQuery && m_bEcho)
        postText(sAnswer);
    return bQuery ? sAnswer : QString();
}

QString CScriptExtension::querySensor(CDeviceVisa& cSensor, const QString& sOutBound)
{
    QString sHeader, sArgs;
    splitHeader(sOutBound, sHeader, sArgs);
    // These headers have their own measurement calls in the legacy class. The whole header must
    // match, apart from case: "read:buff?" is found, while a longer spelling goes through
    // device_read. Arguments after a listed header are not passed on.
    static const QStringList s_cMeasurements = {
        QStringLiteral("READ?"),        QStringLiteral("READ:AUX?"),        QStringLiteral("READ:BUFF?"),
        QStringLiteral("READ:BUFF:AUX?"), QStringLiteral("FETCH?"),        QStringLiteral("FETCH:AUX?"),
        QStringLiteral("FETCH:BUFF?"),  QStringLiteral("FETCH:BUFF:AUX?")};
    const bool bLegacy = !cSensor.GetNewSensorGeneration();
    if (bLegacy && s_cMeasurements.contains(sHeader, Qt::CaseInsensitive))
        return queryLegacyMeasurement(cSensor, sHeader);

    QVariant vValue;
    CDeviceZrmZ::EZrmDataType eType = CDeviceZrmZ::DT_STRING;
    if (!cSensor.device_read(sHeader, sArgs, vValue, eType)) {
        postError(tr("Sensor query '%1' FAILED.").arg(sHeader));
        return QString();
    }
    // A sensor of the new generation gets its answer returned as plain text; the reported data
    // type counts only for legacy sensors.
    if (!bLegacy)
        return vValue.toString();
    // The reported type picks the conversion, so that a floating-point answer is written with the
    // shortest exact digits and an integer without an exponent.
    switch (eType) {
    case CDeviceZrmZ::DT_INTEGER:
        return QString::number(vValue.toLongLong());
    case CDeviceZrmZ::DT_FLOAT:
        return shortest(vValue.toDouble());
    case CDeviceZrmZ::DT_STRING:
        return vValue.toString();
    }
    return QString();
}

QString CScriptExtension::queryLegacyMeasurement(CDeviceVisa& cSensor, const QString& sHeader)
{
    // The caller admits only its eight listed headers, so these three tests are enough to tell
    // them apart: "FETCH:BUFF:AUX?" sets all three flags and "READ?" sets none.
    const bool bAux = sHeader.contains(QLatin1String("AUX"), Qt::CaseInsensitive);
    const bool bBuffered = sHeader.contains(QLatin1String("BUFF"), Qt::CaseInsensitive);
    const bool bFetch = sHeader.contains(QLatin1String("FETCH"), Qt::CaseInsensitive);
    bool bOk = false;
    QString sResult;
    if (bBuffered) {
        QList<double> cValues, cAux1, cAux2;
        // Without AUX the pointers are null and both lists stay empty, so they add nothing to the
        // joined result.
        QList<double>* pAux1 = bAux ? &cAux1 : nullptr;
        QList<double>* pAux2 = bAux ? &cAux2 : nullptr;
        bOk = bFetch ? cSensor.device_buf_fetch(&cValues, pAux1, pAux2)
                     : cSensor.device_buf_read(&cValues, pAux1, pAux2);
        // The lists follow one another and are not interleaved: values 1,2 with auxiliary values
        // 3,4 and 5,6 give "1,2,3,4,5,6".
        sResult = joined(cValues + cAux1 + cAux2);
    } else {
        double dValue = 0.0, dAux1 = 0.0, dAux2 = 0.0;
        double* pAux1 = bAux ? &dAux1 : nullptr;
        double* pAux2 = bAux ? &dAux2 : nullptr;
        bOk = bFetch ? cSensor.device_fetch(&dValue, pAux1, pAux2) : cSensor.device_meas(&dValue, pAux1, pAux2);
        sResult = bAux ? joined({dValue, dAux1, dAux2}) : shortest(dValue);
    }
    // The text was built before the outcome was looked at; after a failure it is dropped, so that
    // no partial values reach the script.
    if (!bOk) {
        postSensorFailure(cSensor);
        return QString();
    }
    return sResult;
}

QString CScriptExtension::scpiReadDblBlock(int iDeviceIndex, const QString& sOutBound)
{
    if (!checkId(iDeviceIndex, EIdCheck::Scpi))
        return QString();
    // Refused before anything is sent, because a command without an answer would leave the block
    // read below waiting for data.
    if (!sOutBound.contains(QLatin1Char('?'))) {
        postError(tr("This method can only be used as query."));
        return QString();
    }
    QVector<unsigned char> cBytes;
    if (CDeviceVisa* pSensor = m_pSensors->value(iDeviceIndex)) {
        if (!pSensor->GetNewSensorGeneration()) {
            postError(tr("ZRM-Z power sensors are not supported."));
            return QString();
        }
        m_cOperationClock.start();
        const bool bOk = pSensor->device_read_dblbin(sOutBound, cBytes);
        m_dLastExecTime = m_cOperationClock.elapsed();
        if (!bOk) {
            postError(tr("Sensor query '%1' FAILED.").arg(sOutBound));
            return QString();
        }
    } else {
        VisaDevice* pInstrument = m_pInstruments->value(iDeviceIndex);
        const bool bQuiet = !m_bEcho;
        m_cOperationClock.start();
        // The block is read also after a failed write, so that no answer is left behind.
        const bool bWritten = pInstrument->Write(sOutBound, bQuiet);
        const bool bRead = pInstrument->ReadBin(cBytes, s_iBlockReadSize, bQuiet);
        m_dLastExecTime = m_cOperationClock.elapsed();
        if (!bWritten || !bRead) {
            postError(pInstrument->getLastErrText());
            return QString();
        }
    }
    // A double takes 8 bytes, so a block of 20 bytes is refused. An empty block passes and gives
    // an empty text without an error message.
    if (cBytes.size() % 8 != 0) {
        postError(tr("Data block seems to have an invalid length."));
        return QString();
    }
    bool bComplete = false;
    const QString sValues =
        formatDoubleBlock(QByteArray(reinterpret_cast<const char*>(cBytes.constData()), cBytes.size()), &bComplete);
    if (!bComplete) {
        postError(tr("Returned data block seems to be incomplete."));
        return QString();
    }
    return sValues;
}

QString CScriptExtension::formatDoubleBlock(const QByteArray& cBytes, bool* pbComplete)
{
    // The bytes are read as big-endian doubles whatever the byte order of the computer: 3F F0
    // followed by six zero bytes is 1.0.
    QDataStream cStream(cBytes);
    cStream.setByteOrder(QDataStream::BigEndian);
    cStream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    QStringList cTexts;
    const int iCount = cBytes.size() / 8;
    for (int i = 0; i < iCount; ++i) {
        double dValue = 0.0;
        cStream >> dValue;
        // Three decimals in exponent form keep four significant digits: 0.00123456 becomes
        // "1.235e-03".
        cTexts << QString::number(dValue, 'e', 3);
    }
    *pbComplete = cStream.status() == QDataStream::Ok;
    return cTexts.join(QLatin1Char(','));
}

// True only if the first answer already reports no error. Reading an entry also removes it from
// the device's error queue, so the loop goes on after an error to empty the queue: two errors take
// three reads and return false.
bool CScriptExtension::checkError(int iDeviceIndex)
{
    for (int iEntries = 0;; ++iEntries) {
        const QString sAnswer = scpi(iDeviceIndex, QStringLiteral("SYST:ERR?"));
        // scpi returns an empty text after a failure or a stop request, so this also ends the loop
        // for a stopped script.
        if (sAnswer.isEmpty())
            return false;
        if (sAnswer.trimmed().startsWith(QLatin1String("0,")))
            return iEntries == 0;
        // The eleventh error entry in a row ends the loop, so a device that keeps reporting errors
        // cannot hold the script.
        if (iEntries + 1 >= s_iMaxErrorEntries)
            return false;
    }
}

bool CScriptExtension::sync(int iDeviceIndex, double dTimeout)
{
    CPrecisionTimer cTimer;
    if (!checkId(iDeviceIndex, EIdCheck::Timed, dTimeout))
        return false;
    // The limit is in whole milliseconds, while the timer counts seconds; both loops multiply its
    // value by 1000 before they compare.
    const double dLimitMs = double(truncatedMs(dTimeout, LLONG_MAX));
    if (CDeviceVisa* pSensor = m_pSensors->value(iDeviceIndex))
        return syncSensor(*pSensor, dLimitMs, cTimer);
    return syncInstrument(*m_pInstruments->value(iDeviceIndex), dLimitMs, cTimer);
}

bool CScriptExtension::syncSensor(CDeviceVisa& cSensor, double dLimitMs, const CPrecisionTimer& cTimer)
{
    while (!stopping()) {
        // Completion is tested before the time, so a measurement that has already finished
        // succeeds even with a limit of 0 ms.
        if (cSensor.isMeasurementComplete())
            return true;
        if (cTimer.elapsed() * 1000.0 > dLimitMs)
            return false;
    }
    return false;
}

bool CScriptExtension::syncInstrument(VisaDevice& cInstrument, double dLimitMs, const CPrecisionTimer& cTimer)
{
    // The time is tested only between queries, so a query begun within the limit can end after it
    // and still return true.
    while (!stopping() && cTimer.elapsed() * 1000.0 <= dLimitMs) {
        QString sAnswer;
        // Always quiet, whatever the echo state, as the query repeats many times. A failed read
        // ends the wait at once and posts no error here.
        if (!cInstrument.Read(QStringLiteral("STAT:OPER:COND?"), sAnswer, true))
            return false;
        // The SCPI condition register has a bit set for each operation in progress. "0" therefore
        // means finished, while "16" keeps the loop polling; only the field before the first comma
        // counts.
        if (sAnswer.section(QLatin1Char(','), 0, 0).trimmed().toInt() == 0)
            return true;
    }
    return false;
}

void CScriptExtension::setEchoState(bool bState)
{
    // Besides the echo of answers in scpi, this sets the quiet flag that scpi and scpiReadDblBlock
    // pass to the instrument calls.
    m_bEcho = bState;
}

double CScriptExtension::lastExecTime()
{
    // In seconds, set by scpi and scpiReadDblBlock. After checkError it holds the time of its last
    // query; sync does not change it.
    return m_dLastExecTime;
}
