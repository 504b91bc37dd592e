/*
 * Runs the three-antenna continuous measurement as a worker beside the window. SetupContAv hands
 * in a configuration, measure fills m_cLast, queueResult puts it into a bounded queue and getData
 * takes it out again. The two semaphores that count free and used slots are static, so they belong
 * to the class and not to one object.
 */
#include "CMeasOTASingle.h"

#include <QMutexLocker>

QSemaphore CMeasOTASingle::freeSpace(CMeasOTASingle::s_iQueueSize);
QSemaphore CMeasOTASingle::usedSpace(0);

CMeasOTASingle::CMeasOTASingle(QObject* pParent, CDeviceVisa* pDevice)
    : CMeasSingle(pParent, pDevice), m_cQueue(freeSpace, usedSpace, s_iQueueSize)
{
}

CMeasOTASingle::~CMeasOTASingle()
{
    finish();
}

void CMeasOTASingle::SetupContAv(const CDeviceZrmZ::ContConfig& cConfig)
{
    QMutexLocker cLock(&m_cSettingsMutex);
    m_cConfig = cConfig;
    // Set under the same lock as the configuration; measure passes the flag's address to the
    // device call, so a running measurement can notice it.
    m_bReconfigure = true;
}

bool CMeasOTASingle::getData(CDeviceZrmZ::ContData3Ch& cData, double& dTime, int& iCount)
{
    if (!m_cQueue.take(cData, iCount))
        return false;
    dTime = cData.dTime;
    return true;
}

bool CMeasOTASingle::addData(const CDeviceZrmZ::ContData3Ch& cData)
{
    return m_cQueue.add(cData);
}

void CMeasOTASingle::clearBuffer()
{
    m_cQueue.clear();
}

bool CMeasOTASingle::setupDevice()
{
    return m_pDevice->SetupOTASingle(m_cConfig);
}

int CMeasOTASingle::measure(CPrecisionTimer& cTimer)
{
    return m_pDevice->MeasureOTASingle(m_cLast, &m_bStop, &m_bReconfigure, cTimer);
}

void CMeasOTASingle::queueResult()
{
    m_cQueue.add(m_cLast, &m_bStop);
}

QString CMeasOTASingle::configuringText() const
{
    return tr("Configuring 3-channel continuous measurement...");
}

QString CMeasOTASingle::timeoutText() const
{
    return tr("Timeout in Cont Av measurement.");
}
