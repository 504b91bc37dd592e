/*
 * Runs one worker thread on behalf of a measurement window and turns its signals into status
 * messages, log entries and display updates. start() applies the settings, lets the derived window
 * prepare and starts the thread; stop() only asks for the end, and meas_finished() reports it when
 * the thread is done. The worker's run emits from its own thread, so Qt queues those signals and
 * the slots here run in the window's thread. setWorker() has to come before setZeroControls() and
 * start(), and m_pMeas becomes null again once a worker is left running.
 */
#include "CMeasDlg.h"

#include "CGraphicsExport.h"
#include "CMeasWorker.h"
#include "CZeroLamp.h"
#include "CommonResources.h"
#include "ThreadEnd.h"
#include "Tracer.h"

#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace {

constexpr double s_dMaxOffset = 200.0; // dB

} // namespace

CMeasDlg::CMeasDlg(CWindowIdentity::EWindow eWindow, QWidget* pParent, Qt::WindowFlags eFlags)
    : BaseDlg(pParent, eFlags), m_cIdentity(CWindowIdentity::of(eWindow))
{
    initCommonResources();
    m_cReportSensor = reportSensorOfDevice();
}

CMeasDlg::~CMeasDlg()
{
    // The worker drives m_cDevice, a member destroyed after this body, so it has to be gone first.
    deleteWorker();
}

void CMeasDlg::deleteWorker()
{
    delete m_pMeas;
    m_pMeas = nullptr;
}

void CMeasDlg::setWorker(CMeasWorker* pMeas, bool bEraseOnSettings)
{
    m_pMeas = pMeas;
    connect(pMeas, &QThread::started, this, &CMeasDlg::meas_started);
    connect(pMeas, &QThread::finished, this, &CMeasDlg::meas_finished);
    connect(pMeas, &CMeasWorker::meas_error, this, &CMeasDlg::meas_error);
    // The context object brings the lambda into the window's thread, so m_cReportSensor needs no
    // lock.
    connect(pMeas, &CMeasWorker::sensor_firmware, this,
            [this](const QString& sFirmware) { m_cReportSensor.sFirmware = sFirmware; });
    if (bEraseOnSettings)
        connect(pMeas, &CMeasWorker::settings_applied, this, &CMeasDlg::meas_erase_data_widget);
}

CWindowReport::Sensor CMeasDlg::reportSensorOfDevice()
{
    const QString sType = m_cDevice->GetSensorType();
    const QString sSerial = m_cDevice->GetSensorSerial();
    return {sType, sSerial, QString()};
}

CWindowReport::Sensor CMeasDlg::reportSensor() const
{
    CWindowReport::Sensor cSensor = m_cReportSensor;
    const QString sKnown = CDeviceZrmZ::knownFirmware(cSensor.sType, cSensor.sSerial);
    if (!sKnown.isEmpty())
        cSensor.sFirmware = sKnown;
    return cSensor;
}

void CMeasDlg::setZeroControls(QToolButton* pButton, QLabel* pLamp)
{
    m_pZeroButton = pButton;
    // start() enables the button, as only the worker's loop serves a zero request.
    pButton->setEnabled(false);
    pLamp->setEnabled(false);
    m_pZeroLamp = new CZeroLamp(pLamp);
    connect(pButton, &QToolButton::clicked, this, &CMeasDlg::gui_zero);
    connect(m_pMeas, &CMeasWorker::zero_begin, m_pZeroLamp, &CZeroLamp::zeroBegin);
    connect(m_pMeas, &CMeasWorker::zero_end, m_pZeroLamp, &CZeroLamp::zeroComplete);
    connect(m_pMeas, &CMeasWorker::zero_error, m_pZeroLamp, &CZeroLamp::zeroError);
}

void CMeasDlg::resetZeroLamp()
{
    if (m_pZeroLamp)
        m_pZeroLamp->reset();
}

bool CMeasDlg::selectSensor(const QString& sType, const QString& sSerial, const QString& sHost)
{
    if (isRunning())
        return Tracer::Error(tr("Sensor change not allowed because measurement is running."));
    if (sSerial.isEmpty() || sType.isEmpty())
        return Tracer::Error(tr("Sensor change not possible. Invalid sensor settings."));
    const bool bKnown = m_cDevice->SetSensorType(sType);
    // Shown before the check of bKnown, because a refused type has already changed the device to
    // the simulated sensor.
    showSimulation(!m_cDevice->IsDeviceSupported());
    if (!bKnown)
        return Tracer::Error(tr("Sensor change not possible. Invalid sensor type."));
    resetZeroLamp();
    m_cDevice->SetSensorSerial(sSerial);
    m_cDevice->setHostName(sHost);
    m_cReportSensor = reportSensorOfDevice();
    // The limits are those of the type set above. Starting from the asked value rather than from
    // m_dFreq lets a sensor with a wider range undo an earlier limit.
    m_dFreq = m_cFrequency.retake(m_dFreq, *m_cDevice, [this](const QString& s) { emit send_message(s); });
    return true;
}

double CMeasDlg::limitedOffset(double dOfs)
{
    // Both limits are allowed values: -200 passes silently, -250 becomes -200 with a message.
    if (dOfs < -s_dMaxOffset) {
        emit send_message(tr("Offset limit reached (-200.0)."));
        return -s_dMaxOffset;
    }
    if (dOfs > s_dMaxOffset) {
        emit send_message(tr("Offset limit reached (+200.0)."));
        return s_dMaxOffset;
    }
    return dOfs;
}

double CMeasDlg::limitedFrequency(double dFreq)
{
    return m_cFrequency.take(dFreq, *m_cDevice, [this](const QString& s) { emit send_message(s); });
}

void CMeasDlg::takeFrequency(double dFreq)
{
    m_dFreq = limitedFrequency(dFreq);
    gui_settings_changed();
}

bool CMeasDlg::isRunning()
{
    return m_pMeas && m_pMeas->isRunning();
}

QString CMeasDlg::getMyName()
{
    return m_cIdentity.name();
}

QPixmap CMeasDlg::getIcon()
{
    return m_cIdentity.icon();
}

bool CMeasDlg::hasMenuEntry()
{
    return true;
}

QWidget* CMeasDlg::getSettingsWidget()
{
    return m_pSettingsWidget;
}

bool CMeasDlg::hasSettings()
{
    return m_cIdentity.bHasSettings;
}

bool CMeasDlg::hasToolbarButton()
{
    return true;
}

bool CMeasDlg::canSaveData()
{
    return m_cIdentity.bCanSaveData;
}

bool CMeasDlg::canPrint()
{
    return m_cIdentity.bGraphicsExports;
}

bool CMeasDlg::canCopyToClipboard()
{
    return m_cIdentity.bGraphicsExports;
}

bool CMeasDlg::canSaveToFile()
{
    return m_cIdentity.bGraphicsExports;
}

bool CMeasDlg::isMeasurementWindow()
{
    return true;
}

void CMeasDlg::start()
{
    if (!m_pMeas || m_pMeas->isRunning())
        return;
    // The settings and prepareStart() have to be done before startRun(), since the worker checks
    // for a new configuration at the start of its first pass.
    gui_settings_changed();
    prepareStart();
    m_pMeas->startRun(QThread::InheritPriority);
    if (m_pZeroButton)
        m_pZeroButton->setEnabled(true);
}

void CMeasDlg::stop()
{
    if (!isRunning())
        return;
    // This sets a flag; the thread ends after its current pass, so isRunning() can stay true for a
    // while.
    m_pMeas->stop();
    if (m_pZeroButton)
        m_pZeroButton->setEnabled(false);
}

void CMeasDlg::wait_for_stop_and_terminate(int iMSec)
{
    if (!m_pMeas)
        return;
    // The callback is for a worker that is left running: the device goes with it, and clearing
    // m_pMeas keeps deleteWorker() from waiting for it. The hand-over reads m_pMeas, so it has to
    // come before the pointer is cleared.
    ThreadEnd::endWindowWorker(m_pMeas, iMSec, this, getMyName(), texts().sTerminated, [this] {
        m_cDevice.handOverTo(m_pMeas);
        m_pMeas = nullptr;
    });
}

void CMeasDlg::setMTimo(int iMSec)
{
    // Converted from milliseconds to seconds: 2500 becomes 2.5.
    m_cDevice.setMeasTimeout(iMSec / 1000.0);
}

void CMeasDlg::setDisableTransparency(bool bDisable)
{
    m_cPreferences.bDisableTransparency = bDisable;
}

void CMeasDlg::setDisableAntiAliasing(bool bDisable)
{
    m_cPreferences.bDisableAntiAliasing = bDisable;
}

void CMeasDlg::setTrcPoints(int iPoints)
{
    m_cPreferences.iTrcPoints = iPoints;
}

void CMeasDlg::setURate(int iMSec)
{
    m_cPreferences.iURate = iMSec;
}

void CMeasDlg::meas_started()
{
    emit send_message(texts().sStarted);
    emit datasink_init();
    emit started();
    showStarted();
}

void CMeasDlg::meas_finished()
{
    showStopped();
    emit send_message(texts().sStopped);
    emit stopped();
}

void CMeasDlg::meas_error()
{
    QString sError;
    // getError() also clears the stored text. measurementFailed() stores none, so sError can be
    // empty, and then nothing is added to the log here.
    if (m_pMeas)
        m_pMeas->getError(sError);
    emit send_message(tr("Measurement error. See log for details."));
    if (!sError.isEmpty())
        Tracer::Error(sError);
    emit showLog();
}

void CMeasDlg::meas_erase_data_widget()
{
    clearDisplay();
    emit send_message(tr("Settings changed."));
}

void CMeasDlg::gui_zero()
{
    // A run can end by itself, as after a failed connection, without stop() disabling the button,
    // so a click can come when no worker runs.
    if (isRunning())
        m_pMeas->zero();
}

void CMeasDlg::sendToClipboard(const QImage& cImage)
{
    CGraphicsExport::copyToClipboard(cImage);
    emit send_message(tr("Graphics copied to clipboard"));
}

void CMeasDlg::saveImageFile(const QImage& cImage)
{
    const QString sFile = CGraphicsExport::saveImage(cImage);
    // An empty name is how saveImage() reports failure.
    if (sFile.isEmpty())
        emit send_message(tr("Failed to save image."));
    else
        emit send_message(tr("Graphics saved to %1.").arg(sFile));
}
