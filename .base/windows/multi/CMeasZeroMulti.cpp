/*
 * Zeroes the selected sensors in one thread run: connects them all, starts zeroing on them all,
 * then polls until none is still zeroing or the time limit passes. A failed connect or start ends
 * the whole run, whereas a failed poll marks only its own channel. The error text passes to the
 * caller of getError() through m_sError under its mutex.
 */
#include "CMeasZeroMulti.h"

#include "CClock.h"

#include <QMutexLocker>

namespace {

constexpr int s_iPollMs = 100;
constexpr quint64 s_iLimitMs = 20000;

} // namespace

CMeasZeroMulti::CMeasZeroMulti(QObject* pParent, QVector<CDeviceVisa*>& cDevices, QVector<bool> cSelect)
    : QThread(pParent), m_cDevices(cDevices), m_cSelect(std::move(cSelect))
{
}

CMeasZeroMulti::~CMeasZeroMulti()
{
    // run() uses the members until it returns, so they must outlive it.
    wait();
}

void CMeasZeroMulti::getError(QString& sError)
{
    QMutexLocker cLock(&m_cErrorMutex);
    sError = m_sError;
    // Reading consumes the text: a second call yields an empty string until a new error is stored.
    m_sError.clear();
}

void CMeasZeroMulti::reportDeviceError(CDeviceVisa& cDevice)
{
    QMutexLocker cLock(&m_cErrorMutex);
    cDevice.GetErrMsg();
}

void CMeasZeroMulti::disconnectSelected(int iCount)
{
    for (int i = 0; i < iCount; ++i) {
        // Sensors that completed were already disconnected by the polling loop and are skipped
        // here.
        if (m_cSelect[i] && m_cDevices[i]->CheckConnected())
            m_cDevices[i]->device_disconnect();
    }
}

void CMeasZeroMulti::run()
{
    const int iChannels = m_cSelect.size();
    if (m_cDevices.size() < iChannels) {
        {
            QMutexLocker cLock(&m_cErrorMutex);
            m_sError = tr("Incorrect number of sensor drivers.");
        }
        emit meas_error();
        return;
    }
    for (int i = 0; i < iChannels; ++i) {
        if (!m_cSelect[i])
            continue;
        bool bBusy = false;
        if (!m_cDevices[i]->device_connect(bBusy)) {
            if (!bBusy)
                reportDeviceError(*m_cDevices[i]);
            // Only the channels before i were connected; channel i itself failed.
            disconnectSelected(i);
            emit meas_error();
            return;
        }
    }
    for (int i = 0; i < iChannels; ++i) {
        if (m_cSelect[i] && !m_cDevices[i]->device_initzero()) {
            reportDeviceError(*m_cDevices[i]);
            disconnectSelected(iChannels);
            emit meas_error();
            return;
        }
    }

    const quint64 iStartNs = CClock::nowNs();
    QVector<bool> cFailed(iChannels, false);
    for (;;) {
        CClock::sleepMs(s_iPollMs);
        QString sState;
        bool bAllDone = true;
        for (int i = 0; i < iChannels; ++i) {
            CDeviceVisa& cDevice = *m_cDevices[i];
            // A failure sticks: the channel is not polled again and keeps its "E", but does not
            // hold up the others, so the run can still end with meas_ok.
            if (cFailed[i]) {
                sState += QLatin1Char('E');
            } else if (!m_cSelect[i] || !cDevice.CheckConnected()) {
                // A completed sensor lands here in later passes because it was disconnected. With
                // channels 1 and 3 of three selected, the state goes from "101" to "001" once
                // channel 1 is done.
                sState += QLatin1Char('0');
            } else {
                bool bDone = false;
                if (!cDevice.device_iszerocomplete(&bDone)) {
                    cFailed[i] = true;
                    reportDeviceError(cDevice);
                    sState += QLatin1Char('E');
                    emit meas_error();
                } else if (bDone) {
                    sState += QLatin1Char('0');
                    cDevice.device_disconnect();
                } else {
                    sState += QLatin1Char('1');
                    bAllDone = false;
                }
            }
        }
        // Division drops the fraction, so the limit trips from 20001 ms on.
        if ((CClock::nowNs() - iStartNs) / 1000000 > s_iLimitMs) {
            // Channels still zeroing count as failed: "1E0" becomes "EE0".
            sState.replace(QLatin1Char('1'), QLatin1Char('E'));
            emit meas_update_state(sState);
            {
                QMutexLocker cLock(&m_cErrorMutex);
                m_sError = tr("Some sensors failed to zero. Timeout!");
            }
            disconnectSelected(iChannels);
            emit meas_error();
            return;
        }
        emit meas_update_state(sState);
        if (bAllDone) {
            disconnectSelected(iChannels);
            emit meas_ok();
            return;
        }
    }
}
