/*
 * Lists the sensors known to the driver and fetches its text about sensors in use. Both methods
 * pass 0 as the first driver argument, not m_iSession, and neither asks for a connection. The
 * listing waits for a stable count, then queries sensor by sensor and fills up to three parallel
 * lists. Each method stores its own name and the current call in members before it turns to the
 * driver.
 */
#include "CDeviceZrmZ.h"

#include "CClock.h"
#include "Tracer.h"
#include "vkzrmz.h"

#include <cstring>

namespace {

constexpr int s_iSettleMs = 50;
constexpr int s_iTextSize = 512;
constexpr int s_iUsageSize = 32768;

// The number of attached sensors once two readings 50 ms apart agree (at most
// two further readings); false when the count fails or keeps changing.
bool settledSensorCount(quint32& iCount)
{
    if (vkzrmz_GetSensorCount(0, &iCount) != 0)
        return false;
    // Blocks for at most 100 ms. Counts of 1, 2, 2 give true with iCount 2; counts of 1, 2, 3 give
    // false with iCount left at 3.
    for (int iRead = 0; iRead < 2; ++iRead) {
        CClock::sleepMs(s_iSettleMs);
        quint32 iNext = 0;
        if (vkzrmz_GetSensorCount(0, &iNext) != 0)
            return false;
        if (iNext == iCount)
            return true;
        iCount = iNext;
    }
    return false;
}

} // namespace

bool CDeviceZrmZ::GetAvailableSensors(const QString& sFilter, QStringList* pResources, QStringList* pTypes,
                                      QStringList* pSerials)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::GetAvailableSensors()");
    if (pResources == nullptr)
        return false;
    // The lists are emptied before the driver is asked, so a later failure cannot leave entries of
    // an earlier listing.
    pResources->clear();
    if (pTypes != nullptr)
        pTypes->clear();
    if (pSerials != nullptr)
        pSerials->clear();

    m_sCurrentCall = QStringLiteral("vkzrmz_GetSensorCount()");
    quint32 iCount = 0;
    if (!settledSensorCount(iCount))
        return false;

    // The driver numbers sensors from 1, so iCount itself is the last valid index.
    for (quint32 i = 1; i <= iCount; ++i) {
        char szName[s_iTextSize] = {};
        char szType[s_iTextSize] = {};
        char szSerial[s_iTextSize] = {};
        if (vkzrmz_GetSensorInfo(0, qint32(i), szName, szType, szSerial) != 0) {
            // A sensor that cannot be read is only traced and left out; the listing still returns
            // true.
            Tracer::Error(QStringLiteral("Cannot get sensor information on device %1").arg(i));
            continue;
        }
        // Ends each text even if the driver filled its whole buffer, because fromLatin1() reads up
        // to the first zero byte.
        szName[s_iTextSize - 1] = szType[s_iTextSize - 1] = szSerial[s_iTextSize - 1] = '\0';
        const QString sName = QString::fromLatin1(szName);
        const QString sType = QString::fromLatin1(szType);
        const QString sSerial = QString::fromLatin1(szSerial);
        // A sensor enters the lists completely or not at all, so equal indexes in the lists mean
        // the same sensor.
        if (sName.isEmpty() || sType.isEmpty() || sSerial.isEmpty())
            continue;
        if (!sFilter.isEmpty() && !sType.contains(sFilter, Qt::CaseSensitive))
            continue;
        pResources->append(sName);
        if (pTypes != nullptr)
            pTypes->append(sType);
        if (pSerials != nullptr)
            pSerials->append(sSerial);
    }
    return true;
}

// Errors and the empty case come back as sentences in the same string that otherwise carries the
// usage text.
QString CDeviceZrmZ::getSensorUsage()
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::getSensorUsage()");
    m_sCurrentCall = QStringLiteral("vkzrmz_getUsageMap()");
    QByteArray cBuffer(s_iUsageSize, '\0');
    quint32 iLength = 0;
    if (vkzrmz_getUsageMap(0, cBuffer.data(), s_iUsageSize - 1, &iLength) != 0)
        return QStringLiteral("Driver error in function vkzrmz_getUsageMap().");
    // The length is checked before it is used to read the buffer: 32767 is the largest accepted
    // value.
    if (iLength >= quint32(s_iUsageSize))
        return QStringLiteral("Invalid data received from driver function vkzrmz_getUsageMap()");
    if (iLength == 0)
        return QStringLiteral("No USB sensors in use.");
    return QString::fromLatin1(cBuffer.constData(), int(iLength));
}
