#include "CMeasMulti.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

bool isMarked(const CDeviceZrmZ::ContConfig& cEntry)
{
    return cEntry.bIdentify;
}

} // namespace

CMeasMulti::CMeasMulti(QObject* pParent, QVector<CDeviceVisa*>& cDevices)
    : CMeasMultiWorker(pParent, cDevices, true)
{
}

CMeasMulti::~CMeasMulti()
{
    finish();
}

void CMeasMulti::SetupMulti(const QVector<CDeviceZrmZ::ContConfig>& cConfig, const CFqxSettings& cFqx,
                            bool bIdentOnly)
{
    if (cConfig.size() != m_iChannels)
        return;
    QMutexLocker cLock(&m_cSettingsMutex);
    // A pending identify request that ends the marks outlives a settings
    // request: a reconfiguration leaves the marks on the sensors, which would
    // keep theirs. A pending mark ends the mark a sensor shows just as well.
    const bool bEndPending =
        m_bIdentify && (m_bMarkShown || std::none_of(m_cConfig.cbegin(), m_cConfig.cend(), isMarked));
    m_cConfig = cConfig;
    m_cFqx = cFqx;
    m_bReconfigure = !bIdentOnly;
    m_bIdentify = bIdentOnly || bEndPending;
}

void CMeasMulti::takeExtraSettings()
{
    m_cFqxInUse = m_cFqx;
}

bool CMeasMulti::configureChannel(CDeviceVisa& cDevice, const CDeviceZrmZ::ContConfig& cEntry)
{
    return cDevice.SetupContav(cEntry, &m_cFqxInUse);
}

bool CMeasMulti::initChannel(CDeviceVisa& cDevice)
{
    return cDevice.InitContav();
}

int CMeasMulti::fetchChannel(CDeviceVisa& cDevice, int iChannel, const CDeviceZrmZ::ContConfig& cEntry,
                             const CPrecisionTimer& cTimer)
{
    double dAperture = 0.0;
    long lCount = 0;
    MultiMeasData cData;
    const int iResult = cDevice.FetchContavIfReady(&cData.dAvg, &cData.dPeak, &lCount, &dAperture);
    if (iResult != 0)
        return iResult;
    return queueRecord(cData, iChannel, cEntry, lCount, dAperture, cDevice, cTimer);
}
