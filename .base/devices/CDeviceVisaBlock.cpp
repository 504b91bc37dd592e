// Definite-length block commands and their transfer, which the firmware update
// and the calibration data share.
#include "CDeviceVisa.h"

#include "Tracer.h"

#include <QCoreApplication>

namespace {

// Time-out in ms that openSession applies to the session, also to one it reuses.
constexpr int s_iTransferTimeoutMs = 1000;

} // namespace

int CDeviceVisa::decimalDigits(qint64 lCount)
{
    // Starts at one, so 9 gives 1 and 1000 gives 4.
    int iDigits = 1;
    for (; lCount >= 10; lCount /= 10)
        ++iDigits;
    return iDigits;
}

QByteArray CDeviceVisa::blockCommand(const char* pszHeader, const char* pData, qint64 lLength)
{
    const QByteArray cLength = QByteArray::number(lLength);
    QByteArray cCommand;
    // The 3 covers " #" and a one-digit digit count.
    cCommand.reserve(int(qstrlen(pszHeader) + 3 + cLength.size() + lLength));
    // 1234 bytes under "CAL:USER:DATA" begin with "CAL:USER:DATA #41234", directly followed by the
    // data.
    cCommand.append(pszHeader).append(" #").append(QByteArray::number(decimalDigits(lLength))).append(cLength);
    cCommand.append(pData, int(lLength));
    return cCommand;
}

bool CDeviceVisa::openSession(bool bReuseOpen)
{
    // Set before the reuse test, so that a session already open gets it too.
    m_cVisa.setTimeout(s_iTransferTimeoutMs);
    if (bReuseOpen && m_cVisa.isOpen())
        return true;
    QString sError;
    const QString sResource = buildResource(&sError);
    if (sResource.isEmpty())
        return Tracer::Error(sError);
    if (!m_cVisa.open(sResource, false))
        return Tracer::Error(tr("Device could not be opened."));
    return true;
}

bool CDeviceVisa::sendBlock(const QByteArray& cCommand, const QString& sFailure)
{
    // A click or a close request must not re-enter the device mid-transfer.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (m_cVisa.WriteBin(cCommand))
        return true;
    // The sensor may still be waiting for the rest of the block, so the next transfer has to start
    // on a new session.
    m_cVisa.close();
    return Tracer::Error(sFailure);
}
