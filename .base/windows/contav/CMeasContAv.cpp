/*
 * Supplies the continuous-average steps to the queued base worker. SetupContAv stores the settings
 * under the mutex and raises m_bReconfigure; setupDevice passes them to the device, and measure
 * fills m_cLast while the device can watch the stop and reconfigure flags. A result travels
 * through the queue together with its sensor record, and getData splits the pair again.
 */
#include "CMeasContAv.h"

#include <QMutexLocker>

CMeasContAv::CMeasContAv(QObject* pParent, CDeviceVisa* pDevice)
    : CMeasSingleQueued(pParent, pDevice)
{
}

CMeasContAv::~CMeasContAv()
{
    // Called here because m_cFqx and this class's overrides, which the run uses, are gone once the
    // base destructor starts.
    finish();
}

void CMeasContAv::SetupContAv(const CDeviceZrmZ::ContConfig& cConfig, CFqxSettings* pFqx)
{
    QMutexLocker cLock(&m_cSettingsMutex);
    m_cConfig = cConfig;
    if (pFqx)
        m_cFqx = *pFqx;
    m_bReconfigure = true;
}

bool CMeasContAv::getData(CDeviceZrmZ::ContData& cData, CFqxMeasData& cFqxData, double& dTime, int& iCount)
{
    CContAvResult cResult;
    if (!m_cQueue.take(cResult, iCount))
        return false;
    cData = cResult.cData;
    cFqxData = cResult.cFqx;
    dTime = cData.dTime;
    return true;
}

bool CMeasContAv::addData(const CDeviceZrmZ::ContData& cData, const CFqxMeasData& cFqxData)
{
    return m_cQueue.add({cData, cFqxData});
}

bool CMeasContAv::setupDevice()
{
    return m_pDevice->SetupContav(m_cConfig, &m_cFqx);
}

int CMeasContAv::measure(CPrecisionTimer& cTimer)
{
    return m_pDevice->MeasureContav(m_cLast.cData, &m_bStop, &m_bReconfigure, cTimer, &m_cLast.cFqx);
}

QString CMeasContAv::configuringText() const
{
    return QStringLiteral("Configuring continuous measurement...");
}

QString CMeasContAv::timeoutText() const
{
    return tr("Timeout in continuous average measurement.");
}
