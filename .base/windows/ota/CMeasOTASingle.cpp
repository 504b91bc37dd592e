/*
 * Runs the three-channel measurement of a single sensor: settings go in through SetupContAv(),
 * results come out of the queue through getData().
 */
#include "CMeasOTASingle.h"

#include <QMutexLocker>

CMeasOTASingle::CMeasOTASingle(QObject* pParent, CDeviceVisa* pDevice)
    : CMeasSingleQueued(pParent, pDevice)
{
}

CMeasOTASingle::~CMeasOTASingle()
{
    // Ends the run before the overrides it calls disappear.
    finish();
}

void CMeasOTASingle::SetupContAv(const CDeviceZrmZ::ContConfig& cConfig)
{
    QMutexLocker cLock(&m_cSettingsMutex);
    m_cConfig = cConfig;
    // Set under the same lock as the settings it announces.
    m_bReconfigure = true;
}

bool CMeasOTASingle::getData(CDeviceZrmZ::ContData3Ch& cData, double& dTime, int& iCount)
{
    // On an empty queue dTime keeps its old value.
    if (!m_cQueue.take(cData, iCount))
        return false;
    dTime = cData.dTime;
    return true;
}

bool CMeasOTASingle::addData(const CDeviceZrmZ::ContData3Ch& cData)
{
    return m_cQueue.add(cData);
}

bool CMeasOTASingle::setupDevice()
{
    return m_pDevice->SetupOTASingle(m_cConfig);
}

int CMeasOTASingle::measure(CPrecisionTimer& cTimer)
{
    // The flags go in by address, so the driver can see them change during the call.
    return m_pDevice->MeasureOTASingle(m_cLast, &m_bStop, &m_bReconfigure, cTimer);
}

QString CMeasOTASingle::configuringText() const
{
    return tr("Configuring 3-channel continuous measurement...");
}

QString CMeasOTASingle::timeoutText() const
{
    return tr("Timeout in Cont Av measurement.");
}
