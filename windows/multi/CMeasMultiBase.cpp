/*
 * Runs a measurement loop in a thread of its own over one device per channel. A run copies the
 * configuration, connects the enabled channels and then repeats a pass: serve identify and
 * reconfigure requests, start idle channels, poll the started ones, signal the window, sleep.
 * Requests reach the loop as flags and a configuration under the settings mutex. A device failure
 * inside the loop raises meas_error and ends it, and the sensors still connected are then
 * disconnected.
 */
#include "CMeasMultiBase.h"

#include "CClock.h"

#include <QMutexLocker>

#include <cmath>

CMeasMultiBase::CMeasMultiBase(QObject* pParent, const QVector<CDeviceVisa*>& cDevices, bool bIdentifyPass)
    : QThread(pParent), m_cDevices(cDevices), m_iChannels(cDevices.size()), m_bIdentifyPass(bIdentifyPass)
{
}

CMeasMultiBase::~CMeasMultiBase()
{
    finish();
}

void CMeasMultiBase::finish()
{
    // Stop must come first: the loop ends only on the stop flag or a failure, so waiting alone
    // could block forever.
    stop();
    wait();
}

void CMeasMultiBase::stop()
{
    QMutexLocker cLock(&m_cSettingsMutex);
    m_bStop = true;
}

void CMeasMultiBase::resetStop()
{
    m_bStop = false;
}

void CMeasMultiBase::getError(QString& sError)
{
    QMutexLocker cLock(&m_cSettingsMutex);
    // Copy and clear share one lock, so a text set by the run in between cannot be wiped unread.
    sError = m_sError;
    m_sError.clear();
}

QVector<CDeviceZrmZ::ContConfig> CMeasMultiBase::getConfig()
{
    QMutexLocker cLock(&m_cSettingsMutex);
    return m_cConfig;
}

double CMeasMultiBase::minLevelWatt(CDeviceVisa& cDevice)
{
    // Converts dBm to W: subtracting 30 takes dBm to dBW, so -60 dBm gives 10^(-90/10) = 1e-9 W.
    return std::pow(10.0, (cDevice.getCacheMinLevel() - 30.0) / 10.0);
}

void CMeasMultiBase::setError(const QString& sError)
{
    QMutexLocker cLock(&m_cSettingsMutex);
    m_sError = sError;
}

void CMeasMultiBase::reportDeviceError(CDeviceVisa& cDevice)
{
    QMutexLocker cLock(&m_cSettingsMutex);
    cDevice.GetErrMsg();
}

bool CMeasMultiBase::connectAll(const QVector<CDeviceZrmZ::ContConfig>& cConfig, QVector<bool>& cConnected)
{
    for (int i = 0; i < m_iChannels; ++i) {
        if (!cConfig[i].bEnabled)
            continue;
        CDeviceVisa& cDevice = *m_cDevices[i];
        bool bBusy = false;
        if (!cDevice.device_connect(bBusy)) {
            if (!bBusy) {
                setError(tr("Error during initialization:"));
                emit meas_error();
                reportDeviceError(cDevice);
                emit meas_error();
            }
            disconnectConnected(cConnected, false);
            return false;
        }
        // Set before the firmware check, so that a sensor failing it is closed again with those
        // connected earlier.
        cConnected[i] = true;
        if (!cDevice.device_firmwarecheck()) {
            reportDeviceError(cDevice);
            emit meas_error();
            disconnectConnected(cConnected, false);
            return false;
        }
        cDevice.device_set_state(MS_MEASURING, false);
    }
    return true;
}

void CMeasMultiBase::disconnectConnected(QVector<bool>& cConnected, bool bReport)
{
    for (int i = 0; i < m_iChannels; ++i) {
        if (!cConnected[i])
            continue;
        cConnected[i] = false;
        if (!m_cDevices[i]->device_disconnect() && bReport)
            emit meas_error();
    }
}

void CMeasMultiBase::run()
{
    CPrecisionTimer cTimer;
    clearQueue();
    // Forces the first pass to configure every channel in use, even when no new settings were
    // handed over.
    m_bReconfigure = true;
    m_bIdentify = m_bIdentifyPass;

    QVector<bool> cStarted(m_iChannels, false);
    QVector<bool> cDelivered(m_iChannels, false);
    QVector<bool> cConnected(m_iChannels, false);
    QVector<CDeviceZrmZ::ContConfig> cConfig;
    {
        QMutexLocker cLock(&m_cSettingsMutex);
        cConfig = m_cConfig;
        m_bMarkShown = false;
    }
    // The loops below index cConfig by channel, so a shorter vector, such as one never handed
    // over, must end the run here.
    if (cConfig.size() < m_iChannels) {
        setError(tr("Invalid length of measurement config data."));
        emit meas_error();
        return;
    }
    if (!connectAll(cConfig, cConnected))
        return;

    // A channel is measured while it is in use and its sensor is connected;
    // a later configuration cannot bring in a sensor that was never opened.
    const auto inUse = [&](int i) { return cConfig[i].bEnabled && cConnected[i]; };
    cTimer.start();
    bool bAbort = false;
    while (!bAbort) {
        bool bReconfigure = false;
        bool bIdentify = false;
        {
            QMutexLocker cLock(&m_cSettingsMutex);
            bReconfigure = m_bReconfigure;
            bIdentify = m_bIdentify;
            if (bReconfigure || bIdentify) {
                cConfig = m_cConfig;
                takeExtraSettings();
            }
            if (bIdentify) {
                m_bMarkShown = false;
                for (int i = 0; i < m_iChannels; ++i)
                    m_bMarkShown = m_bMarkShown || (inUse(i) && cConfig[i].bIdentify);
            }
            // Taken with the copy: a request made while this pass serves
            // these is left for the next pass, not cleared with them.
            m_bReconfigure = false;
            m_bIdentify = false;
        }
        if (bIdentify) {
            bool bMarked = false;
            for (int i = 0; i < m_iChannels; ++i) {
                if (!inUse(i))
                    continue;
                m_cDevices[i]->device_send_command(QStringLiteral("ABORT"), QString());
                m_cDevices[i]->device_set_state(MS_MEASURING, cConfig[i].bIdentify);
                bMarked = bMarked || cConfig[i].bIdentify;
                // The measurement was aborted, so the start loop below must initialise the channel
                // again in this same pass.
                cStarted[i] = false;
            }
            if (bMarked)
                emit identify_marked();
        }
        if (bReconfigure) {
            clearQueue();
            for (int i = 0; i < m_iChannels && !bAbort; ++i) {
                if (!inUse(i))
                    continue;
                cStarted[i] = false;
                if (!configureChannel(*m_cDevices[i], cConfig[i])) {
                    QMutexLocker cLock(&m_cSettingsMutex);
                    m_cDevices[i]->GetErrMsg();
                    m_sError.prepend(tr("Channel #%1 Configuration Error\n").arg(i));
                    cLock.unlock();
                    emit meas_error();
                    bAbort = true;
                }
            }
            if (bAbort)
                break;
            emit settings_applied();
        }
        // Starts channels with no measurement under way: new, just aborted or reconfigured, or
        // with their last result already fetched.
        for (int i = 0; i < m_iChannels && !bAbort; ++i) {
            if (!inUse(i) || cStarted[i])
                continue;
            if (!initChannel(*m_cDevices[i])) {
                reportDeviceError(*m_cDevices[i]);
                emit meas_error();
                bAbort = true;
            } else {
                cStarted[i] = true;
            }
        }
        if (bAbort)
            break;
        for (int i = 0; i < m_iChannels; ++i) {
            if (!inUse(i) || !cStarted[i])
                continue;
            // Each channel runs at its own pace: if channel 0 returns 0 and channel 1 returns 4,
            // the next pass restarts channel 0 and only polls channel 1 again.
            const int iResult = fetchChannel(*m_cDevices[i], i, cConfig[i], cTimer);
            if (iResult == 0) {
                cDelivered[i] = true;
                cStarted[i] = false;
            } else if (iResult == s_iDropped) {
                bAbort = true; // stopping while the queue is full
            } else if (iResult != 4 && iResult != 5) {
                reportDeviceError(*m_cDevices[i]);
                bAbort = true;
                emit meas_error();
            }
        }
        if (bAbort)
            break;
        // cDelivered is not cleared during a run: data_available first waits for one result from
        // each channel in use, and after that no longer depends on new ones.
        bool bAll = true;
        for (int i = 0; i < m_iChannels; ++i)
            bAll = bAll && (!inUse(i) || cDelivered[i]);
        if (bAll)
            emit data_available();
        CClock::sleepMs(1);
        // Checked at the end of the pass, so a stop set before the thread started still lets the
        // first pass begin.
        if (m_bStop)
            break;
    }

    QMutexLocker cLock(&m_cSettingsMutex);
    // Left set after the loop, so the next start needs resetStop() or it would end after its first
    // pass.
    m_bStop = true;
    // Released before disconnecting, so that slow device calls do not block getError() or stop().
    cLock.unlock();
    disconnectConnected(cConnected, true);
}
