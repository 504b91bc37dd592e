/*
 * Updates the firmware of a chosen sensor from a chosen file and shows the progress. gui_start
 * only asks for permission; meas_ack_start checks the file and hands the device's start to a
 * CFirmwareStart thread. startFinished then reports a failure or starts the timer, and
 * getFirmwareUpdState polls until the device fails or is no longer busy. m_bRunning covers this
 * whole span, while m_pStart is set only until the start thread is ended or abandoned. The device
 * is shared with that thread, so it outlives a dialog closed in between.
 */
#include "FirmwareFlashDlg.h"

#include "CClock.h"
#include "CFileDialogs.h"
#include "CFirmwareStart.h"
#include "CMessageBoxes.h"
#include "CWebBrowser.h"
#include "Tracer.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void registerSensorToolsImages()
{
    Q_INIT_RESOURCE(SensorToolsImages);
}

namespace {

// The maker's site; the reserved example domain stands for it.
const char* const s_pszDownloadHost = "https://www.example.com";
const char* const s_pszLegacyPage = "/en/firmware/zrmz/";
const char* const s_pszNewGenerationPage = "/en/firmware/zrm_s_sn/";

constexpr int s_iPollMs = 250;
constexpr int s_iMaxFiles = 10;

const char* const s_pszGroup = "FirmwareFlash";
const char* const s_pszFileKey = "firmware.val%1.file";
const char* const s_pszCurrentKey = "firmware.current.file";

} // namespace

QString FirmwareFlashDlg::s_sLastStatus;

FirmwareFlashDlg::FirmwareFlashDlg(QWidget* pParent, Qt::WindowFlags eFlags)
    : BaseDlg(pParent, eFlags), m_pDevice(std::make_shared<CDeviceVisa>())
{
    // The static makes the registration happen once per process, with the first dialog; the comma
    // expression only gives it a value to hold.
    static const bool s_bImages = (registerSensorToolsImages(), true);
    Q_UNUSED(s_bImages);
    setupUi(this);
    if (pParent)
        resize(pParent->size());
    connect(pb_zrmfile, &QAbstractButton::clicked, this, &FirmwareFlashDlg::gui_set_zrmfile);
    connect(pb_start, &QAbstractButton::clicked, this, &FirmwareFlashDlg::gui_start);
    connect(pb_web, &QAbstractButton::clicked, this, &FirmwareFlashDlg::gui_web);
    connectSensorBox(true);
    enableControls(true);
    p_flash->hide();
    l_warning->hide();
    m_bRunning = false;
    m_pPollTimer = new QTimer(this);
    connect(m_pPollTimer, &QTimer::timeout, this, &FirmwareFlashDlg::getFirmwareUpdState);
}

FirmwareFlashDlg::~FirmwareFlashDlg()
{
    // A start still preparing is left to end its update on its own; one that has
    // answered ends here, so that abort and cleanup find its update.
    if (m_pStart) {
        const bool bAnswered = m_pStart->abandon();
        // Only an update that was really started needs the abort below. After a failed start there
        // is none, and an abandoned one is closed by its own thread, which still uses the device,
        // so the dialog must keep away from it.
        m_bRunning = bAnswered && m_pStart->isStarted();
        if (bAnswered)
            endStartThread();
        else
            m_pStart = nullptr;
    }
    if (m_bRunning)
        abort_on_close();
    delete m_pPollTimer;
}

QString FirmwareFlashDlg::downloadPage(bool bNewGeneration)
{
    return QLatin1String(s_pszDownloadHost)
           + QLatin1String(bNewGeneration ? s_pszNewGenerationPage : s_pszLegacyPage);
}

bool FirmwareFlashDlg::isRunning()
{
    return m_bRunning;
}

bool FirmwareFlashDlg::isEnabled()
{
    return false;
}

QString FirmwareFlashDlg::getMyName()
{
    return QStringLiteral("Update Firmware");
}

bool FirmwareFlashDlg::hasToolbarButton()
{
    return false;
}

bool FirmwareFlashDlg::isMeasurementWindow()
{
    return false;
}

void FirmwareFlashDlg::start_req()
{
    enableControls(false);
}

void FirmwareFlashDlg::all_stopped()
{
    enableControls(true);
}

// Nothing to do: the update begins in meas_ack_start and ends by itself in the poll.
void FirmwareFlashDlg::start()
{
}

void FirmwareFlashDlg::stop()
{
}

void FirmwareFlashDlg::wait_for_stop_and_terminate(int)
{
}

void FirmwareFlashDlg::req_datasink_channels()
{
}

void FirmwareFlashDlg::sensor_info_receive(QString, QString)
{
}

void FirmwareFlashDlg::slot_scan_finished()
{
}

// The file box stays usable during an update, because meas_ack_start has taken its own copy of the
// name. The sensor box is locked, since a new choice would redirect the device in use.
void FirmwareFlashDlg::enableControls(bool bEnabled)
{
    cb_sensor->setEnabled(bEnabled);
    pb_start->setEnabled(bEnabled);
}

// Clearing the box or adding its first item changes the current index, and gui_set_sensor would
// then connect to a sensor. The list slots therefore disconnect first. Calls must alternate: two
// connects in a row would run the slot twice for each change.
void FirmwareFlashDlg::connectSensorBox(bool bConnect)
{
    if (bConnect)
        connect(cb_sensor, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &FirmwareFlashDlg::gui_set_sensor);
    else
        disconnect(cb_sensor, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                   &FirmwareFlashDlg::gui_set_sensor);
}

// A new list never queries a sensor: the labels keep the sensor shown before.
void FirmwareFlashDlg::slot_clearSensorList()
{
    connectSensorBox(false);
    cb_sensor->clear();
    connectSensorBox(true);
}

void FirmwareFlashDlg::slot_addSensor(QString sType, QString sSerial, QString sHost, QString, bool)
{
    connectSensorBox(false);
    // A sensor with a host name is listed by it, any other by type and serial number. The three
    // item roles below carry the parts that gui_set_sensor reads back, so both must use the same
    // offsets.
    cb_sensor->addItem(sHost.isEmpty() ? sType + QStringLiteral("  ") + sSerial : sHost);
    const int i = cb_sensor->count() - 1;
    cb_sensor->setItemData(i, sHost, Qt::UserRole);
    cb_sensor->setItemData(i, sType, Qt::UserRole + 1);
    cb_sensor->setItemData(i, sSerial, Qt::UserRole + 2);
    connectSensorBox(true);
}

// Needs a connected device; both callers connect before and disconnect after. The value is fresh
// for each item, so a failed read cannot show the text of the item before.
void FirmwareFlashDlg::readIdentity()
{
    const struct
    {
        const char* pszKey;
        QLabel* pLabel;
    } aItems[] = {{"Type", l_sensortype}, {"Serial", l_sensorserial}, {"SW Build", l_sensorfirmware},
                  {"FPGA Build", l_sensorfpga}};
    for (const auto& cItem : aItems) {
        QString sValue;
        m_pDevice->device_read_info(QLatin1String(cItem.pszKey), sValue);
        cItem.pLabel->setText(sValue);
    }
}

// Runs when the user picks a sensor, and again from meas_ack_start, so that the device matches the
// box when an update begins. An empty box has index -1 and changes nothing.
void FirmwareFlashDlg::gui_set_sensor()
{
    const int i = cb_sensor->currentIndex();
    if (i < 0)
        return;
    const QString sHost = cb_sensor->itemData(i, Qt::UserRole).toString();
    const QString sType = cb_sensor->itemData(i, Qt::UserRole + 1).toString();
    const QString sSerial = cb_sensor->itemData(i, Qt::UserRole + 2).toString();
    l_warning->hide();
    l_updatestatus->clear();
    if (!m_pDevice->SetSensorType(sType))
        return;
    m_pDevice->SetSensorSerial(sSerial);
    m_pDevice->setHostName(sHost);
    // Asked only after the type is set, as the answer is about the sensor just chosen. The FPGA
    // build is shown for the older generation alone.
    const bool bLegacy = !m_pDevice->GetNewSensorGeneration();
    l_fpgalabel->setVisible(bLegacy);
    l_sensorfpga->setVisible(bLegacy);

    bool bInUse = false;
    if (!m_pDevice->device_connect(bInUse)) {
        // A sensor that cannot be reached is still shown with what the list knows of it; only its
        // builds remain unknown.
        l_sensortype->setText(sType);
        l_sensorserial->setText(sSerial);
        showUnknownBuilds();
        return;
    }
    readIdentity();
    m_pDevice->device_disconnect();
}

void FirmwareFlashDlg::gui_set_zrmfile()
{
    const QString sCurrent = cb_zrmfile->currentText();
    // The dialog opens beside the file chosen last, and the filter follows the sensor that the
    // device is set to.
    const QString sFolder = sCurrent.isEmpty() ? QString() : QFileInfo(sCurrent).absolutePath();
    const QString sFilter = m_pDevice->GetNewSensorGeneration() ? tr("ZRM Firmware (*.vku)")
                                                                : tr("ZRM-Z Firmware (*.zrm)");
    const QString sFile = CFileDialogs::getOpenFileName(this, tr("Select firmware file"), sFolder, sFilter);
    if (!sFile.isEmpty())
        setZrmFile(sFile);
}

void FirmwareFlashDlg::setZrmFile(const QString& sFile)
{
    // A file already listed is selected where it stands. A new one goes to the end, and with ten
    // entries the oldest, at index 0, makes room: the eleventh file lands at index 9. As removal
    // shifts the others, the index is looked up again afterwards.
    if (cb_zrmfile->findText(sFile, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        if (cb_zrmfile->count() >= s_iMaxFiles)
            cb_zrmfile->removeItem(0);
        cb_zrmfile->addItem(sFile);
    }
    cb_zrmfile->setCurrentIndex(cb_zrmfile->findText(sFile, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void FirmwareFlashDlg::gui_start()
{
    emit meas_req_start(0);
}

void FirmwareFlashDlg::meas_ack_start(long)
{
    // A second acknowledgement during an update is ignored.
    if (m_bRunning)
        return;
    const QString sFile = cb_zrmfile->currentText();
    gui_set_sensor();

    const bool bNewGeneration = m_pDevice->GetNewSensorGeneration();
    if (!sFile.endsWith(QLatin1String(bNewGeneration ? ".VKU" : ".ZRM"), Qt::CaseInsensitive)) {
        Tracer::Error(bNewGeneration ? tr("Invalid firmware file. Expecting .vku file.")
                                     : tr("Invalid firmware file. Expecting .zrm file."));
        // The start was granted already, so its end must be told even though started() was never
        // emitted.
        emit stopped();
        return;
    }

    m_bRunning = true;
    emit started();
    enableControls(false);
    p_flash->show();
    l_sensorfirmware->setText(tr("Updating..."));
    l_sensorfpga->setText(tr("Updating..."));
    l_updatestatus->setText(tr("Initializing..."));
    Tracer::Info(tr("Starting firmware update..."));
    l_warning->hide();

    m_pStart = new CFirmwareStart(m_pDevice, sFile, this);
    // Connected before the thread runs, so that even a start that fails at once is noticed.
    connect(m_pStart, &QThread::finished, this, &FirmwareFlashDlg::startFinished);
    m_pStart->start();
}

// Deleting joins the thread, because its destructor waits. That is brief only once the start has
// answered; before that it would block the window.
void FirmwareFlashDlg::endStartThread()
{
    // finished() comes just before the thread's very end.
    delete m_pStart;
    m_pStart = nullptr;
}

void FirmwareFlashDlg::startFinished()
{
    // The answer must be read before endStartThread deletes the object that holds it.
    const bool bStarted = m_pStart->isStarted();
    endStartThread();
    if (bStarted) {
        // The interval follows the clock's scale but stays at 1 ms or more: a scale of 0.001 would
        // turn 250 into 0, and a timer of 0 fires on every pass of the event loop.
        m_pPollTimer->start(qMax(1, int(s_iPollMs * CClock::scale())));
        return;
    }
    enableControls(true);
    p_flash->hide();
    m_pDevice->GetErrMsg();
    l_updatestatus->setText(tr("FAILED to initialize."));
    // Cleared before stopped() goes out, so that a receiver asking isRunning() gets the new state.
    m_bRunning = false;
    emit stopped();
}

void FirmwareFlashDlg::showUnknownBuilds()
{
    l_sensorfirmware->setText(QStringLiteral("???"));
    l_sensorfpga->setText(QStringLiteral("???"));
}

void FirmwareFlashDlg::finishUpdate()
{
    enableControls(true);
    p_flash->hide();
    m_bRunning = false;
    emit stopped();
    repaint();
}

void FirmwareFlashDlg::getFirmwareUpdState()
{
    bool bBusy = false;
    int iProgress = 0;
    QString sState;
    if (!m_pDevice->GetFirmwareUpdState(&bBusy, &iProgress, sState)) {
        // The timer stops before the cleanup, or the next poll would ask about an update that is
        // closed. Every way out of a started update aborts first and cleans up second.
        m_pPollTimer->stop();
        m_pDevice->AbortFirmwareUpdate();
        m_pDevice->CleanupFirmwareUpdate();
        // Nothing updates any more, and what the sensor runs now is not known.
        showUnknownBuilds();
        l_updatestatus->setText(sState);
        l_warning->show();
        Tracer::Error(sState);
        finishUpdate();
        return;
    }

    l_updatestatus->setText(sState);
    // A progress outside the bar's range is clipped: -5 shows as 0, 130 as 100.
    p_flash->setValue(qBound(0, iProgress, 100));
    l_warning->hide();
    // The label is set on each poll, the log only gets a state that differs from the last one
    // logged; otherwise it would grow by a line every quarter of a second.
    if (sState != s_sLastStatus) {
        s_sLastStatus = sState;
        Tracer::Info(sState);
    }
    if (bBusy)
        return;

    m_pPollTimer->stop();
    m_pDevice->AbortFirmwareUpdate();
    m_pDevice->CleanupFirmwareUpdate();
    bool bInUse = false;
    // The update counts as finished only if the sensor can be connected again; its builds are then
    // read anew.
    if (!m_pDevice->device_connect(bInUse)) {
        showUnknownBuilds();
        Tracer::Error(tr("Firmware update FAILED."));
    } else {
        readIdentity();
        m_pDevice->device_disconnect();
        Tracer::Info(tr("Firmware update finished."));
    }
    finishUpdate();
}

// Only from the destructor: nothing is emitted.
void FirmwareFlashDlg::abort_on_close()
{
    enableControls(true);
    p_flash->hide();
    l_updatestatus->setText(tr("Aborted"));
    l_warning->show();
    m_bRunning = false;
    m_pPollTimer->stop();
    // A failed abort changes the label only; the cleanup follows in both cases.
    if (!m_pDevice->AbortFirmwareUpdate())
        l_updatestatus->setText(tr("FAILED to abort."));
    m_pDevice->CleanupFirmwareUpdate();
}

void FirmwareFlashDlg::gui_web()
{
    // Override cursors form a stack, so this one needs exactly one restore, which also runs when
    // no browser could be started.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (!CWebBrowser::openPage(downloadPage(m_pDevice->GetNewSensorGeneration())))
        CMessageBoxes::warning(nullptr, tr("V&K Lumetra"), tr("Could not start any web browser on this system."),
                               QMessageBox::Ok);
    QApplication::restoreOverrideCursor();
}

void FirmwareFlashDlg::writeSettings(QSettings* pSettings)
{
    if (!pSettings)
        return;
    pSettings->beginGroup(QLatin1String(s_pszGroup));
    // Entries of a longer earlier list would come back on the next read.
    pSettings->remove(QString());
    // The keys count up from 0 without a gap, as readSettings stops at the first one that is
    // missing or empty.
    for (int i = 0; i < cb_zrmfile->count(); ++i)
        pSettings->setValue(QString::fromLatin1(s_pszFileKey).arg(i), cb_zrmfile->itemText(i));
    pSettings->setValue(QLatin1String(s_pszCurrentKey), cb_zrmfile->currentText());
    pSettings->endGroup();
}

void FirmwareFlashDlg::readSettings(QSettings* pSettings)
{
    if (!pSettings)
        return;
    cb_zrmfile->clear();
    pSettings->beginGroup(QLatin1String(s_pszGroup));
    for (int i = 0;; ++i) {
        const QString sFile = pSettings->value(QString::fromLatin1(s_pszFileKey).arg(i)).toString();
        if (sFile.isEmpty())
            break;
        cb_zrmfile->addItem(sFile);
    }
    // The current file is stored by name, not by index. If the list does not hold it, the box
    // keeps the selection it has.
    const int iCurrent = cb_zrmfile->findText(pSettings->value(QLatin1String(s_pszCurrentKey)).toString(),
                                              Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (iCurrent >= 0)
        cb_zrmfile->setCurrentIndex(iCurrent);
    pSettings->endGroup();
}
