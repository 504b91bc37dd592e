// The calibration data block of a new-generation sensor, moved as raw bytes.
#include "CDeviceVisa.h"

#include "Tracer.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr qint64 s_lMaxCalDataBytes = 16777216;
// Room for the block's header and terminator beyond the announced length.
constexpr int s_iBlockOverhead = 256;

} // namespace

bool CDeviceVisa::readCalData(const char** ppData, int& nLength)
{
    if (!GetNewSensorGeneration() || IsSimulation())
        return CDeviceZrmZ::readCalData(ppData, nLength);
    setMethod("readCalData");
    if (!ppData)
        return Tracer::Error(tr("No place given for the calibration data."));
    QString sAnswer;
    if (!m_cVisa.Read(QStringLiteral("CAL:USER:DATA:LENG?"), sAnswer, false))
        return Tracer::Error(tr("Cannot read length of calibration data block."));
    bool bNumber = false;
    // An answer that is no number counts as length 0, which means no calibration data and is a
    // success.
    qint64 lLength = sAnswer.toLongLong(&bNumber, 10);
    if (!bNumber)
        lLength = 0;
    if (lLength == 0) {
        // The caller's pointer is left untouched here, so nLength must be checked before the
        // buffer is used or freed.
        nLength = 0;
        return true;
    }
    // Refuses negative lengths, and the upper bound keeps the cast and the added overhead within
    // int: at most 16777216 + 256 = 16777472.
    if (lLength < 1 || lLength > s_lMaxCalDataBytes)
        return Tracer::Error(tr("Invalid calibration data block length read from sensor."));
    if (!m_cVisa.Write(QStringLiteral("CAL:USER:DATA?"), true))
        return Tracer::Error(tr("Cannot request calibration data."));
    QVector<unsigned char> cBlock;
    if (!m_cVisa.ReadBin(cBlock, int(lLength) + s_iBlockOverhead, false))
        return Tracer::Error(tr("Calibration data could not be read from the sensor."));
    if (cBlock.isEmpty())
        return Tracer::Error(tr("Empty calibration data block received from sensor."));
    // Allocated with malloc because the caller releases it with free().
    char* const pBuffer = static_cast<char*>(std::malloc(size_t(cBlock.size())));
    if (!pBuffer)
        return Tracer::Error(tr("Cannot reserve memory for calibration data."));
    std::memcpy(pBuffer, cBlock.constData(), size_t(cBlock.size()));
    *ppData = pBuffer;
    // The count of bytes actually received, which is not compared with the announced length.
    nLength = cBlock.size();
    return true;
}

bool CDeviceVisa::writeCalData(const char* pData, int nLength)
{
    if (!GetNewSensorGeneration() || IsSimulation())
        return CDeviceZrmZ::writeCalData(pData, nLength);
    setMethod("writeCalData");
    if (!pData)
        return Tracer::Error(tr("No calibration data given."));
    if (nLength < 1)
        return Tracer::Error(tr("Invalid calibration data length %1: at least one byte is sent.").arg(nLength));
    // Built before the session is touched; it holds a second copy of the data for the length of
    // the transfer.
    const QByteArray cCommand = blockCommand("CAL:USER:DATA", pData, nLength);
    // Reuses the session of device_connect when there is one.
    if (!openSession(true))
        return false;
    Tracer::Info(tr("Sending %1 bytes to sensor...").arg(nLength));
    // sendBlock has closed the session itself when it fails.
    if (!sendBlock(cCommand, tr("Calibration data upload failed.")))
        return false;
    // This also ends a session that device_connect had opened, so the caller must connect again
    // before further queries.
    m_cVisa.close();
    return true;
}
