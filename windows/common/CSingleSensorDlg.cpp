/*
 * Controls the measurement run of a window with one sensor and reports its run and zeroing states.
 * start() clears what the last run left and starts the worker's thread; the thread's started
 * signal starts the poll timer, whose timeouts call meas_hasdata() until the finished signal stops
 * it. attachWorker() must come before the first start, because it sets the worker, the zero button
 * and the lamp. wait_for_stop_and_terminate() can set m_pWorker back to null, so the run control
 * tests it before use.
 */
#include "CSingleSensorDlg.h"

#include "CMeasOptions.h"
#include "CMeasSingle.h"
#include "CPowerValue.h"
#include "CZeroLamp.h"
#include "ThreadEnd.h"
#include "Tracer.h"

#include "QtNumericEdit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>

#include <iterator>

namespace {

constexpr int s_iPollMs = 20;

} // namespace

CSingleSensorDlg::CSingleSensorDlg(QWidget* pParent, Qt::WindowFlags eFlags, const QString& sRunName)
    : BaseDlg(pParent, eFlags),
      m_cDrain(this, [this] { meas_hasdata(); }),
      m_iUnit(CPowerValue::UNIT_DBM),
      m_sRunName(sRunName)
{
}

CSingleSensorDlg::~CSingleSensorDlg()
{
    // The timer and the drain go quiet first, so that no poll reaches a deleted worker. The device
    // is a member and is destroyed only after this body, so the worker can still use it while it
    // is being deleted.
    m_cTimer.stop();
    m_cDrain.cancel();
    delete m_pWorker;
    m_pWorker = nullptr;
}

void CSingleSensorDlg::setupUnitsAndFields(QComboBox* pUnits, QtNumericEdit* pAperture, QtNumericEdit* pDutyCycle)
{
    // Units are matched to the list's entries by position, so this order must follow the order of
    // the entries.
    const int aiUnits[] = {CPowerValue::UNIT_W, CPowerValue::UNIT_DBM, CPowerValue::UNIT_DBW, CPowerValue::UNIT_V,
                           CPowerValue::UNIT_DBUV};
    // Ends at the shorter of the two: a list of three entries gets W, dBm and dBW.
    for (int i = 0; i < pUnits->count() && i < int(std::size(aiUnits)); ++i)
        pUnits->setItemData(i, aiUnits[i]);
    pAperture->setModeTime(1e-6, 0.1, 0.001, 3);
    pDutyCycle->setModePercent(0.001, 99.999, 10.0, 2);
    pDutyCycle->setMaxPrecision(3);
}

void CSingleSensorDlg::hostReadout(QWidget* pHost, QWidget* pReadout)
{
    auto* pLayout = new QGridLayout(pHost);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(pReadout, 0, 0);
}

// The worker raises its signals in its own thread, so Qt queues them and the slots here run in the
// GUI thread, possibly after the worker has moved on. meas_error has two slots, called in the
// order connected: first the log, then the lamp.
void CSingleSensorDlg::attachWorker(CMeasSingle* pWorker, QLabel* pLamp, QAbstractButton* pZero)
{
    m_pWorker = pWorker;
    m_pZeroLamp = new CZeroLamp(pLamp);
    m_pZeroButton = pZero;
    connect(m_pWorker, &QThread::started, this, &CSingleSensorDlg::meas_started);
    connect(m_pWorker, &QThread::finished, this, &CSingleSensorDlg::meas_finished);
    connect(m_pWorker, &CMeasSingle::meas_error, this, &CSingleSensorDlg::meas_error);
    connect(m_pWorker, &CMeasSingle::range_changed, this, &CSingleSensorDlg::meas_range_changed);
    connect(m_pWorker, &CMeasSingle::zero_begin, this, &CSingleSensorDlg::zero_begin);
    connect(m_pWorker, &CMeasSingle::zero_end, this, &CSingleSensorDlg::zero_complete);
    connect(m_pWorker, &CMeasSingle::zero_error, this, &CSingleSensorDlg::zero_error);
    // An error also ends a zeroing display.
    connect(m_pWorker, &CMeasSingle::meas_error, this, &CSingleSensorDlg::zero_complete);
    connect(m_pZeroButton, &QAbstractButton::clicked, this, &CSingleSensorDlg::gui_zero);
    connect(&m_cTimer, &QTimer::timeout, this, &CSingleSensorDlg::meas_hasdata);
    // The debug options may have been read before there was a worker; applyDebugOptions() covers
    // the other order.
    m_pWorker->SetFastMode(m_bFastMode);
}

bool CSingleSensorDlg::isRunning()
{
    return m_pWorker && m_pWorker->isRunning();
}

QWidget* CSingleSensorDlg::getSettingsWidget()
{
    return m_pSettingsWidget;
}

bool CSingleSensorDlg::hasSettings()
{
    return true;
}

void CSingleSensorDlg::start()
{
    if (!m_pWorker || m_pWorker->isRunning())
        return;
    // The window's hook and the settings come before the thread starts, so the first pass already
    // finds them.
    prepareRun();
    gui_settings_changed();
    m_cRefresh.reset();
    // Nothing the last run queued is shown by this one; the poll runs once
    // the worker's thread does.
    m_pWorker->clearBuffer();
    m_cDrain.cancel();
    // A stop right after this start must not be lost.
    m_pWorker->clearRequests();
    m_pWorker->start();
    m_pZeroButton->setEnabled(true);
}

// Only asks for the end and returns at once. The timer, the texts and the stopped signal follow in
// meas_finished() when the thread has ended.
void CSingleSensorDlg::stop()
{
    if (!isRunning())
        return;
    m_pWorker->stop();
    m_pZeroButton->setEnabled(false);
}

void CSingleSensorDlg::wait_for_stop_and_terminate(int iMSec)
{
    if (!m_pWorker)
        return;
    ThreadEnd::endWindowWorker(m_pWorker, iMSec, this, getMyName(),
                               tr("%1 measurement was forced to terminate.").arg(m_sRunName), [this] {
                                   // The poll ends before the device changes hands, and the
                                   // pointer is cleared last because handOverTo() still needs it.
                                   m_cTimer.stop();
                                   m_cDrain.cancel();
                                   m_cDevice.handOverTo(m_pWorker);
                                   m_pWorker = nullptr;
                               });
}

void CSingleSensorDlg::setMTimo(int iTimo)
{
    // Milliseconds to seconds; the floating divisor keeps fractions, so 2500 becomes 2.5.
    m_cDevice.setMeasTimeout(iTimo / 1000.0);
}

void CSingleSensorDlg::meas_started()
{
    m_cTimer.setInterval(s_iPollMs);
    m_cTimer.start();
    showRunState(true);
    const QString sText = tr("%1 measurement started.").arg(m_sRunName);
    emit send_message(sText);
    Tracer::Info(sText);
    emit datasink_init();
    emit started();
}

void CSingleSensorDlg::meas_finished()
{
    showRunState(false);
    // Results still queued stay there until the next run empties the queue.
    m_cTimer.stop();
    m_cDrain.cancel();
    const QString sText = tr("%1 measurement stopped.").arg(m_sRunName);
    emit send_message(sText);
    Tracer::Info(sText);
    holdReadout();
    meas_update();
    emit stopped();
}

void CSingleSensorDlg::meas_error()
{
    // A queued error can arrive when the worker is already given up, hence the null check; the log
    // is shown either way.
    QString sError;
    if (m_pWorker)
        m_pWorker->getError(sError);
    // The device's texts are in the log already; a worker without a text of
    // its own adds no empty line after them.
    if (!sError.isEmpty())
        Tracer::Error(sError);
    emit showLog();
}

void CSingleSensorDlg::gui_zero()
{
    if (isRunning())
        m_pWorker->zero();
}

void CSingleSensorDlg::zero_begin()
{
    m_pZeroLamp->zeroBegin();
}

void CSingleSensorDlg::zero_complete()
{
    m_pZeroLamp->zeroComplete();
}

void CSingleSensorDlg::zero_error()
{
    m_pZeroLamp->zeroError();
}

bool CSingleSensorDlg::takeSensor(const QString& sType, const QString& sSerial, const QString& sHost)
{
    if (isRunning())
        return Tracer::Error(tr("Sensor change not allowed because measurement is running."));
    Tracer::Debug(getMyName() + QStringLiteral(" using ")
                  + (sHost.isEmpty() ? sType + QLatin1Char(' ') + sSerial : sHost));
    if (sType.isEmpty() || sSerial.isEmpty())
        return Tracer::Error(tr("Sensor change not possible. Invalid sensor settings."));
    // The type is the only value the device can refuse here, so it goes first: serial number and
    // host stay untouched after a refusal.
    if (!m_cDevice->SetSensorType(sType))
        return Tracer::Error(tr("Sensor change not possible. Invalid sensor type."));
    m_cDevice->SetSensorSerial(sSerial);
    m_cDevice->setHostName(sHost);
    // The device's limits are without the offset, the window's include it: -60 and 20 with an
    // offset of 10 are announced as -50 and 30.
    meas_range_changed(m_cDevice->getCacheMinLevel() + m_dOffset, m_cDevice->getCacheMaxLevel() + m_dOffset);
    return true;
}

void CSingleSensorDlg::configFromPanel(const CContPanel& cPanel)
{
    // The panel writes first, so the window's values below win for a field that both set. This
    // only fills m_cConfig and does not hand it to the worker.
    cPanel.toConfig(m_cConfig, m_cDevice->GetContAvOptAperT());
    m_cConfig.bGamma = m_bGammaEnable;
    m_cConfig.dGammaMag = m_dGammaMag;
    m_cConfig.dGammaPhase = m_dGammaPhase;
    m_cConfig.bSParam = m_bSParaEnable;
    m_cConfig.iSParamDevice = m_iSParaDevice;
    m_cConfig.dFreq = m_dFreq;
    m_cConfig.dOffset = m_dOffset;
    m_cConfig.sCommands = m_sCustomCmd;
}

void CSingleSensorDlg::applyDebugOptions(QStringList& lstOptions, const QString& sPrefix)
{
    const CMeasOptions cOptions = CMeasOptions::read(lstOptions, sPrefix);
    // Fast mode goes straight to the worker, while the custom commands wait in m_sCustomCmd for
    // the next configFromPanel().
    m_bFastMode = cOptions.bFastMode;
    m_sCustomCmd = cOptions.sCommands;
    if (m_pWorker)
        m_pWorker->SetFastMode(m_bFastMode);
}
