/*
 * Owns the window's device object and swaps it for a fresh one when a worker has to keep the old.
 */
#include "CWindowDevice.h"

CWindowDevice::CWindowDevice() : m_pDevice(new CDeviceVisa)
{
}

void CWindowDevice::setMeasTimeout(double dSeconds)
{
    m_dMeasTimeout = dSeconds;
    m_pDevice->SetDefaultMeasTimeout(dSeconds);
}

void CWindowDevice::handOverTo(QObject* pOwner)
{
    // Only the identity is read, which the worker does not change.
    std::unique_ptr<CDeviceVisa> pFresh(new CDeviceVisa);
    pFresh->SetSensorType(m_pDevice->GetSensorType());
    pFresh->SetSensorSerial(m_pDevice->GetSensorSerial());
    pFresh->setHostName(m_pDevice->getHostName());
    pFresh->SetDefaultMeasTimeout(m_dMeasTimeout);
    // Ownership is released before the assignment below, which would otherwise delete the device
    // that the worker still drives.
    m_pDevice.release()->setParent(pOwner);
    m_pDevice = std::move(pFresh);
}
