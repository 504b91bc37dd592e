/*
 * Records the feeds of one source measurement in a chart and, if chosen, a text file, for a set
 * capture time. gui_start checks the inputs, opens the file and sets bRunning last; from then on
 * slot_datasink_receive_data routes each value to its channel, converts it and passes it to chart
 * and file. A value past the capture time, or the deadline timer, leads to endCapture, which
 * queues the file lines still due. Long backlogs go out in batches from a zero timer, and gui_stop
 * finally writes what is left, closes the file and unlocks the controls.
 */
#include "DataLogDlg.h"

#include "CClock.h"
#include "CFileDialogs.h"
#include "CWidgetLog.h"
#include "ReportResources.h"
#include "SettingsPanel.h"
#include "Tracer.h"
#include "WindowFit.h"

#include <QFileInfo>
#include <QMenuBar>
#include <QSettings>

#include <cmath>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void registerDataLogImages()
{
    Q_INIT_RESOURCE(DataLogImages);
}

namespace {

const char* const s_pszOff = "OFF";
// Bounds of the file's time step in seconds. gui_start checks them only when a file is written;
// the chart does not use the step.
const double s_dMinInterval = 0.1;
const double s_dMaxInterval = 600.0;
const double s_dFloorLevel = -199.99;

} // namespace

DataLogDlg::DataLogDlg(QWidget* pParent, Qt::WindowFlags eFlags)
    : BaseDlg(pParent, eFlags),
      bRunning(false),
      m_pSettingsWidget(nullptr),
      m_pLog(nullptr),
      m_lCaptureMs(0),
      m_dDeadline(0.0),
      dInterval(1.0),
      dLastTime(0.0),
      dTimeOffset(-1.0)
{
    // A static initialiser runs once per process, so further windows do not register the images
    // again; the comma expression only supplies a value for it.
    static const bool s_bImages = (registerDataLogImages(), true);
    Q_UNUSED(s_bImages);
    initReportResources();

    Ui_win_datalog::setupUi(this);
    m_pSettingsWidget = newSettingsPanel<Ui_win_datalog_settings>(this, *this);
    // Taken before any feed is listed, as the base width that selectMeasurement hands to
    // widenToEntries each time.
    m_iPageMinWidth = m_pSettingsWidget->minimumWidth();

    cChannelCombos = {cb_ch_1, cb_ch_2, cb_ch_3, cb_ch_4, cb_ch_5, cb_ch_6, cb_ch_7, cb_ch_8};
    m_pRoutes.reset(new CFeedRoutes(cb_measurement, cChannelCombos));

    auto* pMenuBar = new QMenuBar(this);
    windowLayout->setMenuBar(pMenuBar);
    m_pLog = new CWidgetLog(scrollAreaWidgetContents);
    datalogLayout->addWidget(m_pLog, 0, 0);
    m_pLog->configureMenuBar(pMenuBar);

    // Clearing the chart during a log therefore ends that log.
    connect(m_pLog, &CWidgetLog::cleared, this, &DataLogDlg::reset_timer);
    connect(cb_measurement, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this]() { selectMeasurement(cb_measurement->currentText()); });
    connect(pb_start, &QToolButton::clicked, this, &DataLogDlg::gui_start);
    connect(pb_stop, &QToolButton::clicked, this, &DataLogDlg::stop_pressed);
    connect(pb_selectfile, &QPushButton::clicked, this, &DataLogDlg::gui_setlogfile);
    connect(cb_logfile, &QCheckBox::stateChanged, this, &DataLogDlg::gui_setfilestate);
    connect(&m_cCaptureTimer, &QTimer::timeout, this, &DataLogDlg::check_capture_time);
    connect(&m_cBacklogTimer, &QTimer::timeout, this, &DataLogDlg::write_backlog);
    pb_start->setEnabled(false);
    pb_stop->setEnabled(false);
    // With 0 days set, the capture time is then still 60 s and not the zero that gui_start
    // refuses.
    te_logtime->setMinimumTime(QTime(0, 1));

    m_pLog->SetStartTime(QDateTime());
    showSource(QString());

    if (pParent)
        resize(pParent->size());
    le_timestep->setModeTime(s_dMinInterval, s_dMaxInterval, 1.0, 3);

    m_cCaptureTimer.stop();
    gui_setfilestate(0);
    pb_start->setEnabled(true);
}

DataLogDlg::~DataLogDlg()
{
    // Ends without gui_stop, so no log_stopped goes out from a window being destroyed. Closing the
    // file still writes its backlog, but not the interval in progress.
    m_cCaptureTimer.stop();
    m_cBacklogTimer.stop();
    m_cFile.close();
}

bool DataLogDlg::isRunning()
{
    // False during a log too; the code in this class goes by bRunning instead.
    return false;
}

bool DataLogDlg::isEnabled()
{
    return false;
}

QString DataLogDlg::getMyName()
{
    return QStringLiteral("Data Log");
}

bool DataLogDlg::hasMenuEntry()
{
    return true;
}

QWidget* DataLogDlg::getSettingsWidget()
{
    return m_pSettingsWidget;
}

bool DataLogDlg::hasSettings()
{
    return true;
}

bool DataLogDlg::hasToolbarButton()
{
    return false;
}

bool DataLogDlg::canSaveData()
{
    return true;
}

bool DataLogDlg::canPrint()
{
    return true;
}

bool DataLogDlg::canCopyToClipboard()
{
    return true;
}

bool DataLogDlg::isMeasurementWindow()
{
    return false;
}

bool DataLogDlg::isDataSink()
{
    return true;
}

void DataLogDlg::all_stopped()
{
    // Stops directly and not through endCapture: the file gets the lines already queued, but none
    // for the rest of the capture time.
    gui_stop();
}

void DataLogDlg::wait_for_stop_and_terminate(int)
{
}

void DataLogDlg::slot_datasink_configure(QString sName)
{
    m_cFeeds.announce(cb_measurement, sName);
}

void DataLogDlg::selectMeasurement(const QString& sMeas)
{
    m_cFeeds.fillChannels(cChannelCombos, sMeas, QLatin1String(s_pszOff));
    widenToEntries(cChannelCombos, *m_pSettingsWidget, m_iPageMinWidth);
    // The headline names the source of the log on show, so a new selection must not change it
    // while one runs.
    if (!bRunning)
        showSource(sMeas);
}

void DataLogDlg::showSource(const QString& sMeas)
{
    m_pLog->SetHeadLine(sMeas.isEmpty() ? QStringLiteral("---") : sMeas);
    m_pLog->update();
}

double DataLogDlg::captureSeconds() const
{
    // The seconds of the time field do not count. 1 day and 2:30 h give 86400 + 7200 + 1800 =
    // 95400 s.
    const QTime cTime = te_logtime->time();
    return sb_days->value() * 86400.0 + cTime.hour() * 3600.0 + cTime.minute() * 60.0;
}

bool DataLogDlg::refuse(const QString& sError, const QString& sDetail)
{
    Tracer::Error(sError);
    if (!sDetail.isEmpty())
        Tracer::Error(sDetail);
    return false;
}

void DataLogDlg::gui_start()
{
    cStartTime = QDateTime::currentDateTime();
    // Runs from the same moment as cStartTime, so that the first value can be placed on the log's
    // time line by its time of arrival.
    m_cStopwatch.start();
    dLastTime = 0.0;
    // A negative offset means that no value has come yet; the first one sets it.
    dTimeOffset = -1.0;
    Tracer::Info(QStringLiteral("Starting data log at ") + cStartTime.toString(Qt::TextDate) + QStringLiteral(" ..."));

    // Every check, and opening the file, comes before the chart is cleared:
    // a refused start keeps the previous log.
    const double dCapture = captureSeconds();
    if (dCapture == 0.0) {
        refuse(QStringLiteral("Invalid max. data log time specified."));
        return;
    }
    Tracer::Info(QStringLiteral("   Log will turn off after %1 seconds").arg(dCapture, 0, 'g', 6));
    const QString sPattern = le_filename->toPlainText();
    const bool bToFile = cb_logfile->isChecked();
    dInterval = le_timestep->getDoubleValue();
    if (bToFile) {
        if (dInterval < s_dMinInterval || dInterval > s_dMaxInterval) {
            refuse(QStringLiteral("Invalid value for time step specified."));
            return;
        }
        if (sPattern.isEmpty()) {
            refuse(QStringLiteral("Log file name cannot be empty."));
            return;
        }
        // The columns are fixed here for the whole file, which holds because the channel combos
        // are locked during the run.
        bool abActive[CDataLogFile::c_iChannels];
        for (int i = 0; i < CDataLogFile::c_iChannels; ++i)
            abActive[i] = cChannelCombos[i]->currentText() != QLatin1String(s_pszOff);
        const QString sName =
            CDataLogFile::fileName(sPattern, cb_measurement->currentText(), QDateTime::currentDateTime());
        // The last of the checks, as opening empties an existing file: a start refused further up
        // leaves that file as it was.
        if (!m_cFile.open(sName, dInterval, cStartTime, abActive)) {
            refuse(QStringLiteral("Failed to open target file."), m_cFile.errorText());
            return;
        }
    }
    m_pLog->Clear(false);
    m_pLog->SetStartTime(cStartTime);
    showSource(cb_measurement->currentText());

    m_bEnding = false;
    m_lCaptureMs = std::lround(dCapture * 1000.0);
    // The grace lets values from the end of the capture time that are delivered late still get in.
    // The timer is the way out when the source falls silent and no value past the end arrives.
    m_dDeadline = CClock::nowSeconds() + dCapture + s_dDeadlineGrace;
    m_cCaptureTimer.start(s_iDeadlineCheckMs);
    setupChart(dCapture);

    m_pLog->update();
    // Some of these are read again for each value, cb_logpower above all: switching it during a
    // run would mix watts and dBm in one trace and one file column.
    for (QWidget* pControl : std::initializer_list<QWidget*>{cb_measurement, pb_start, te_logtime, cb_logfile,
                                                              le_filename, pb_selectfile, le_timestep, sb_days,
                                                              cb_logpower})
        pControl->setEnabled(false);
    for (QComboBox* pCombo : qAsConst(cChannelCombos))
        pCombo->setEnabled(false);
    pb_stop->setEnabled(true);
    // Set only now, because the chart is cleared twice on the way here and clearing reaches
    // gui_stop: with bRunning already true, that would close the file just opened.
    bRunning = true;
    emit log_started();
}

void DataLogDlg::setupChart(double dCapture)
{
    // The chart setters take -1 as the trace index for all traces at once.
    const int iAll = -1;
    m_pLog->SetYMin(-20.0, iAll);
    m_pLog->SetYMax(20.0, iAll);
    m_pLog->SetYDiv(10.0, iAll);
    m_pLog->SetTraceEnable(false, iAll);
    m_pLog->SetTraceName(QString(), iAll);
    m_pLog->SetRecordingTime(dCapture);
    m_pLog->SetTStart(0.0, true);
    // Ten divisions span the capture time: 300 s give 30 s each.
    m_pLog->SetTDiv(dCapture / 10.0, true);
    // Clearing reaches gui_stop, which does nothing while the log is idle.
    m_pLog->Clear(false);
    for (int i = 0; i < cChannelCombos.size(); ++i) {
        const QComboBox* pCombo = cChannelCombos[i];
        QString sUnit = CSinkFeeds::channelUnit(pCombo);
        // These labels must match the conversion in slot_datasink_receive_data, which turns the
        // same two units into dBm and dB. Other units keep both their label and their values.
        if (cb_logpower->isChecked()) {
            if (sUnit == QLatin1String("W"))
                sUnit = QStringLiteral("dBm");
            else if (sUnit == QLatin1String("1"))
                sUnit = QStringLiteral("dB");
        }
        const QString sName = CSinkFeeds::channelName(pCombo);
        m_pLog->SetTraceName(sName, i);
        m_pLog->SetYUnit(sUnit, i);
        m_pLog->SetTraceEnable(sName != QLatin1String(s_pszOff), i);
    }
}

void DataLogDlg::check_capture_time()
{
    if (bRunning && CClock::nowSeconds() >= m_dDeadline)
        endCapture();
}

void DataLogDlg::endCapture()
{
    // Values may keep arriving while the backlog is written, and each one past the end calls this
    // again; without the guard each would queue another end mark.
    if (m_bEnding)
        return;
    m_bEnding = true;
    // Writes one batch at most. With a 0.1 s step and no value for 600 s, 6000 lines are due: 1000
    // go out here and the timer brings the rest in five passes. Without a file nothing is queued
    // and the log stops at once.
    if (!m_cFile.queueIntervalsUpTo(m_lCaptureMs))
        stopOnWriteFailure();
    else if (m_cFile.hasBacklog())
        m_cBacklogTimer.start(0);
    else
        gui_stop();
}

void DataLogDlg::write_backlog()
{
    if (!m_cFile.writeBacklog()) {
        stopOnWriteFailure();
        return;
    }
    // The zero timer stays active and calls again on the next pass of the event loop.
    if (m_cFile.hasBacklog())
        return;
    m_cBacklogTimer.stop();
    // A backlog can also come from a long gap in the middle of the log, which then simply goes on.
    if (m_bEnding)
        gui_stop();
}

// The deadline less its grace is the plain end of the capture time, so in the span between the two
// Stop still fills the file up to that end. Before it, the log just stops where it is.
void DataLogDlg::stop_pressed()
{
    // Once the capture time is over, Stop ends the log as its end does.
    if (bRunning && !m_bEnding && CClock::nowSeconds() >= m_dDeadline - s_dDeadlineGrace)
        endCapture();
    else
        gui_stop();
}

void DataLogDlg::stopOnWriteFailure()
{
    // The failed write has dropped the backlog, so gui_stop finds nothing more to write and the
    // failure is reported once, below, after the log has been closed.
    const QString sReason = m_cFile.errorText();
    gui_stop();
    refuse(QStringLiteral("Cannot write data telegram to log file."), sReason);
}

void DataLogDlg::gui_stop()
{
    // Makes repeated stops harmless: the Stop button, a cleared chart, all_stopped and the failure
    // paths may all end here for the same log.
    if (!bRunning)
        return;
    m_cCaptureTimer.stop();
    m_cBacklogTimer.stop();
    m_bEnding = false;
    // The lines due before the last value, or up to the capture end, go out first.
    const bool bWritten = m_cFile.writeWholeBacklog();
    const QString sReason = m_cFile.errorText();
    m_cFile.close();
    Tracer::Info(QStringLiteral("Stopping data log at ") + QDateTime::currentDateTime().toString(Qt::TextDate)
                 + QStringLiteral(" ..."));
    // Only reported, not returned on: the controls below must be unlocked after a failed write as
    // well.
    if (!bWritten)
        refuse(QStringLiteral("Cannot write data telegram to log file."), sReason);
    cb_measurement->setEnabled(true);
    for (QComboBox* pCombo : qAsConst(cChannelCombos))
        pCombo->setEnabled(true);
    // Cleared before log_stopped goes out, so that a receiver that asks for a stop again meets an
    // idle log.
    bRunning = false;
    setIdleControls();
    emit log_stopped();
}

void DataLogDlg::setIdleControls()
{
    pb_stop->setEnabled(false);
    for (QWidget* pControl : std::initializer_list<QWidget*>{pb_start, te_logtime, cb_logfile, le_filename,
                                                              pb_selectfile, le_timestep, sb_days, cb_logpower})
        pControl->setEnabled(true);
}

void DataLogDlg::reset_timer()
{
    gui_stop();
}

void DataLogDlg::slot_datasink_receive_data(QString sName, double dData, double dTimeStamp)
{
    if (!bRunning)
        return;
    const CFeedRoutes::CRoute& cRoute = m_pRoutes->route(sName);
    if (!cRoute.bValid) {
        gui_stop();
        Tracer::Error(QStringLiteral("Invalid data telegram send to data log."));
        return;
    }
    // A feed that several channels select goes to the last of them.
    if (cRoute.vChannels.isEmpty())
        return;
    const int iChannel = cRoute.vChannels.last();
    const QString sUnit = cRoute.sUnit;
    // Equal stamps pass, as several feeds may carry values of the same moment. The order is
    // checked across all selected channels together, not for each one.
    if (dTimeStamp < dLastTime) {
        gui_stop();
        Tracer::Error(QStringLiteral("Data log telegrams received in wrong order."));
        return;
    }
    dLastTime = dTimeStamp;
    // Puts the first value at its time of arrival and all later ones relative to it. A first stamp
    // of 500.0 arriving 0.25 s after the start gives the offset 499.75 and so 250 ms; a stamp of
    // 501.0 then lies at 1250 ms.
    if (dTimeOffset < 0.0)
        dTimeOffset = dTimeStamp - m_cStopwatch.elapsed();
    const long lTimeMs = long(std::trunc((dTimeStamp - dTimeOffset) * 1000.0));
    if (lTimeMs < 0)
        return;
    // 1 W becomes 30 dBm. The tiny addend keeps log10 finite at zero: 0 W gives -320 + 30 = -290,
    // which the floor lifts to -199.99. While the switch is on, the floor holds for values of
    // other units too.
    if (cb_logpower->isChecked()) {
        if (sUnit == QLatin1String("W"))
            dData = 10.0 * std::log10(std::fabs(dData) + 1e-32) + 30.0;
        else if (sUnit == QLatin1String("1"))
            dData = 10.0 * std::log10(std::fabs(dData) + 1e-32);
        if (dData < s_dFloorLevel)
            dData = s_dFloorLevel;
    }
    // The chart holds values up to its last point, a little before the
    // capture time, and refuses the later ones: only a chart without its
    // store fails. The file takes values up to the capture time, those at it
    // from every feed of the measurement; a value past it ends the log.
    if (m_pLog->AddDataPoint(dData, lTimeMs, iChannel)) {
        m_pLog->update();
    } else if (m_pLog->storeMissing()) {
        gui_stop();
        Tracer::Error(QStringLiteral("Cannot add data telegram to log memory."));
        return;
    }
    if (lTimeMs <= m_lCaptureMs && m_cFile.isOpen()) {
        if (!m_cFile.queueEntry(dData, lTimeMs, iChannel)) {
            stopOnWriteFailure();
            return;
        }
        // The lines of a long gap go out a batch per pass of the event loop.
        if (m_cFile.hasBacklog() && !m_cBacklogTimer.isActive())
            m_cBacklogTimer.start(0);
    }
    // Stamps may not go back, so a value past the end shows that none within the capture time is
    // still to come. It is not in the file itself.
    if (lTimeMs > m_lCaptureMs)
        endCapture();
}

void DataLogDlg::gui_setfilestate(int)
{
    // The box is disabled during a log, so a change of its state from readSettings cannot unlock
    // the file fields then.
    const bool bOn = cb_logfile->isEnabled() && cb_logfile->isChecked();
    le_filename->setEnabled(bOn);
    pb_selectfile->setEnabled(bOn);
    le_timestep->setEnabled(bOn);
}

void DataLogDlg::gui_setlogfile()
{
    QString sName = CFileDialogs::getSaveFileName(this, tr("Select log file"), QStringLiteral("/home/data.csv"),
                                                  tr("Text (*.csv *.txt)"));
    if (sName.isEmpty())
        return;
    // "run" becomes "run.csv", while "run.txt" or any other name with a suffix stays as chosen.
    if (QFileInfo(sName).suffix().isEmpty())
        sName += QStringLiteral(".csv");
    le_filename->setPlainText(sName);
}

void DataLogDlg::writeSettings(QSettings* pSettings)
{
    pSettings->beginGroup(QStringLiteral("Log"));
    pSettings->setValue(QStringLiteral("log.val.h"), te_logtime->time().hour());
    pSettings->setValue(QStringLiteral("log.val.m"), te_logtime->time().minute());
    pSettings->setValue(QStringLiteral("log.val.d"), sb_days->value());
    pSettings->setValue(QStringLiteral("log.val.meas"), cb_measurement->currentText());
    for (int i = 0; i < cChannelCombos.size(); ++i)
        pSettings->setValue(QStringLiteral("log.val.ch%1").arg(i + 1),
                            CSinkFeeds::storedChoice(cChannelCombos[i]));
    pSettings->setValue(QStringLiteral("log.state.file"), cb_logfile->isChecked() ? 1 : 0);
    pSettings->setValue(QStringLiteral("log.val.file"), le_filename->toPlainText());
    pSettings->setValue(QStringLiteral("log.val.step"), le_timestep->getDoubleValue());
    pSettings->setValue(QStringLiteral("log.val.logpow"), cb_logpower->isChecked() ? 1 : 0);
    pSettings->endGroup();
    // Called after endGroup, so that the chart's keys do not land inside the "Log" group.
    m_pLog->writeSettings(pSettings);
}

void DataLogDlg::readSettings(QSettings* pSettings)
{
    pSettings->beginGroup(QStringLiteral("Log"));
    const int iHours = pSettings->value(QStringLiteral("log.val.h"), 0).toInt();
    const int iMinutes = pSettings->value(QStringLiteral("log.val.m"), 5).toInt();
    te_logtime->setTime(QTime(iHours, iMinutes, 0));
    sb_days->setValue(pSettings->value(QStringLiteral("log.val.d"), 0).toInt());
    CSinkFeeds::restoreSource(cb_measurement, pSettings->value(QStringLiteral("log.val.meas"), QString()).toString());
    // Called directly, since the combo sends no signal when the restored source is already the
    // current one. The channel lists must be filled before the stored choices are looked up in
    // them.
    selectMeasurement(cb_measurement->currentText());
    for (int i = 0; i < cChannelCombos.size(); ++i)
        CSinkFeeds::restoreChoice(cChannelCombos[i],
                                  pSettings->value(QStringLiteral("log.val.ch%1").arg(i + 1), "OFF:1").toString());
    cb_logfile->setChecked(pSettings->value(QStringLiteral("log.state.file"), 0).toInt() != 0);
    le_filename->setPlainText(
        pSettings->value(QStringLiteral("log.val.file"), QStringLiteral("lma-%m-%d-%t.csv")).toString());
    le_timestep->setVal(pSettings->value(QStringLiteral("log.val.step"), 1.0).toDouble());
    cb_logpower->setChecked(pSettings->value(QStringLiteral("log.val.logpow"), 1).toInt() != 0);
    pSettings->endGroup();
    m_pLog->readSettings(pSettings);
    m_pLog->update();
}
