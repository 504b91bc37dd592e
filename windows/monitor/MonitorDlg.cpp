/*
 * Builds the monitor window and takes it into and out of a run. The constructor creates the
 * server, timers, sound and dialogs, then fills the widgets from the members through
 * gui_update_settings(). slot_datasink_init() locks the run controls, clears the last results and,
 * when the monitor is enabled, opens the event file and the server. all_stopped() closes both and
 * unlocks the controls. The status table is rebuilt from m_vecChannels and has rows for active
 * channels only.
 */
#include "MonitorDlg.h"

#include "CClock.h"
#include "CSound.h"
#include "CStreamServer.h"
#include "LimitMonResources.h"
#include "SettingsPanel.h"

#include <QEvent>
#include <QHeaderView>
#include <QIcon>
#include <QTableWidgetItem>

#include <algorithm>

MonitorDlg::MonitorDlg(QWidget* pParent, Qt::WindowFlags eFlags)
    : BaseDlg(pParent, eFlags),
      m_pSettingsWidget(nullptr),
      m_pSound(nullptr),
      m_vecChannels(s_iChannels),
      m_bEnabled(false),
      m_bWriteFile(false),
      m_bTcpIp(false),
      m_bSound(false),
      m_pFileDlg(nullptr),
      m_pServerDlg(nullptr),
      m_iChannel(0),
      m_pServer(nullptr),
      m_pClient(nullptr),
      m_iConnState(0),
      m_iClientFailures(0)
{
    initLimitMonResources();
    m_pServer = new CStreamServer(this);
    connect(m_pServer, &QTcpServer::newConnection, this, &MonitorDlg::handleConnRequest);
    // The poll follows the scale of the program clock: 500 ms at scale 1, 50 ms at 0.1, and not
    // below 1 ms.
    m_cClientTimer.setInterval(qMax(1, int(s_iClientPollMs * CClock::scale())));
    connect(&m_cClientTimer, &QTimer::timeout, this, &MonitorDlg::checkClientTime);
    m_pSound = new CSound(QStringLiteral(":/wav/warning.wav"), this);
    m_pSound->setLoops(3);

    Ui_win_monitor::setupUi(this);
    m_pSettingsWidget = newSettingsPanel<Ui_win_monitor_settings>(this, *this);
    // The event lines are aligned in columns: any fixed-pitch face where Courier is missing.
    QFont cFont = lv_messages->font();
    cFont.setStyleHint(QFont::TypeWriter);
    cFont.setFixedPitch(true);
    lv_messages->setFont(cFont);
    // Entries of one height, so that adding one lays out no others.
    lv_messages->setUniformItemSizes(true);
    // Starting a pending timer again only restarts it, so many entries added in one turn cost one
    // scroll.
    m_cScrollTimer.setSingleShot(true);
    m_cScrollTimer.setInterval(0);
    connect(&m_cScrollTimer, &QTimer::timeout, lv_messages, &QListWidget::scrollToBottom);
    if (pParent)
        resize(pParent->size());

    // Both dialogs must exist before gui_update_settings() below, which calls updateConfig() on
    // the server dialog.
    m_pFileDlg = new CDlgMonitorFile(this);
    m_pFileDlg->SetSettingsDataStruct(&m_cFileSettings);
    m_pFileDlg->hide();
    m_pServerDlg = new CDlgServer(this);
    m_pServerDlg->SetSettingsDataStruct(&m_cServerSettings);
    m_pServerDlg->hide();

    tw_status->setColumnCount(4);
    tw_status->setHorizontalHeaderLabels({tr("Ch"), tr("Measurand"), tr("Status"), tr("Last Incident")});
    tw_status->verticalHeader()->hide();
    tw_status->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    fitStatusHeader();
    for (QtNumericEdit* pField : {le_warnmax, le_warnmin, le_errormax, le_errormin})
        pField->setModeLinVal(-1e9, 1e9, 0.0, 3, QString(), true);

    connect(pb_prev, &QToolButton::clicked, this, &MonitorDlg::gui_prev_channel);
    connect(pb_next, &QToolButton::clicked, this, &MonitorDlg::gui_next_channel);
    connect(pb_settings, &QPushButton::clicked, this, &MonitorDlg::gui_serversettings);
    connect(pb_selectfile, &QPushButton::clicked, this, &MonitorDlg::gui_filesettings);
    connect(m_pServerDlg, &CDlgServer::settingsChanged, this, &MonitorDlg::gui_serversettingschanged);
    connect(m_pFileDlg, &CDlgMonitorFile::settingsChanged, this, &MonitorDlg::gui_filesettingschanged);
    // Comes last because it writes to the widgets set up above and then connects the edit signals.
    gui_update_settings();
}

// The server is deleted by hand. Left to QObject as a child of the window, it would outlive the
// members of this class, which are destroyed first.
MonitorDlg::~MonitorDlg()
{
    // The edit signals are cut first, so that none runs readBack() during the teardown.
    gui_setup_connections(false);
    // A check may still be running on its pool thread, and its answer must not reach a window that
    // is gone.
    abandonCheck(m_pLoginCheck);
    abandonCheck(m_pHeldCheck);
    // The client socket is the server's child.
    delete m_pServer;
    m_pServer = nullptr;
    m_pClient = nullptr;
}

bool MonitorDlg::isRunning() { return false; }
// The main window's Start and Stop stay disabled while the monitor is active.
bool MonitorDlg::isEnabled() { return false; }
QString MonitorDlg::getMyName() { return QStringLiteral("Limit Monitor"); }
QWidget* MonitorDlg::getSettingsWidget() { return m_pSettingsWidget; }
bool MonitorDlg::hasSettings() { return true; }
bool MonitorDlg::hasToolbarButton() { return false; }
bool MonitorDlg::isMeasurementWindow() { return false; }
bool MonitorDlg::isDataSink() { return true; }
void MonitorDlg::wait_for_stop_and_terminate(int) {}

void MonitorDlg::fitStatusHeader()
{
    // The columns share the width evenly, so each is as wide as the widest header needs.
    QHeaderView* pHeader = tw_status->horizontalHeader();
    const QFontMetrics cMetrics = pHeader->fontMetrics();
    int iWidest = 0;
    for (int i = 0; i < tw_status->columnCount(); ++i) {
        const QTableWidgetItem* pItem = tw_status->horizontalHeaderItem(i);
        if (pItem)
            iWidest = std::max(iWidest, cMetrics.horizontalAdvance(pItem->text()));
    }
    // The header margin counts on both sides. With a widest text of 90 pixels and a margin of 4 a
    // section is 98, so four columns need 392, plus both frame edges and the width of a scroll
    // bar.
    const int iSection = iWidest + 2 * pHeader->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, pHeader);
    pHeader->setMinimumSectionSize(iSection);
    tw_status->setMinimumWidth(tw_status->columnCount() * iSection + 2 * tw_status->frameWidth()
                               + tw_status->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tw_status));
}

void MonitorDlg::changeEvent(QEvent* pEvent)
{
    // The text width depends on the font and the margins on the style, so either change makes the
    // minimum widths stale.
    if (pEvent->type() == QEvent::StyleChange || pEvent->type() == QEvent::FontChange)
        fitStatusHeader();
    BaseDlg::changeEvent(pEvent);
}

void MonitorDlg::hideEvent(QHideEvent* pEvent)
{
    m_pServerDlg->hide();
    m_pFileDlg->hide();
    BaseDlg::hideEvent(pEvent);
}

void MonitorDlg::gui_filesettings()
{
    m_pFileDlg->updateConfig();
    m_pFileDlg->show();
    // show() does nothing for a dialog that is already open, so raise() brings up one that lies
    // behind other windows.
    m_pFileDlg->raise();
}

void MonitorDlg::gui_filesettingschanged()
{
    m_pFileDlg->updateConfig();
}

void MonitorDlg::gui_serversettings()
{
    m_pServerDlg->updateConfig();
    m_pServerDlg->show();
    m_pServerDlg->raise();
}

void MonitorDlg::gui_serversettingschanged()
{
    m_pServerDlg->updateConfig();
}

// The rows are packed, so a row is not a channel index: with only channels 1 and 5 active, row 0
// shows 1 and row 1 shows 5.
void MonitorDlg::setupTable()
{
    tw_status->clearContents();
    int iRows = 0;
    for (const ChannelData& cChannel : qAsConst(m_vecChannels))
        iRows += cChannel.isActive() ? 1 : 0;
    // setItem() places nothing beyond the row count, so the active channels are counted before the
    // rows are filled.
    tw_status->setRowCount(iRows);
    const auto item = [](const QString& sText) {
        auto* pItem = new QTableWidgetItem(sText);
        pItem->setTextAlignment(Qt::AlignCenter);
        // Enabled alone leaves the cell neither editable nor selectable.
        pItem->setFlags(Qt::ItemIsEnabled);
        return pItem;
    };
    int iRow = 0;
    for (int i = 0; i < s_iChannels; ++i) {
        const ChannelData& cChannel = m_vecChannels[i];
        if (!cChannel.isActive())
            continue;
        QTableWidgetItem* pNumber = item(QString::number(i + 1));
        // The icon marks a channel that is mapped but has no limits to be judged against.
        if (!cChannel.hasLimits())
            pNumber->setIcon(QIcon(QStringLiteral(":/32points/warning1.png")));
        tw_status->setItem(iRow, 0, pNumber);
        tw_status->setItem(iRow, 1, item(cChannel.sName.isEmpty() ? cChannel.sMeasurand : cChannel.sName));
        tw_status->setItem(iRow, 2, item(QStringLiteral("---")));
        tw_status->setItem(iRow, 3, item(QStringLiteral("---")));
        ++iRow;
    }
}

void MonitorDlg::setRunControlsEnabled(bool bEnabled)
{
    // cb_enable is not locked, so m_bEnabled can change during a run; slot_datasink_init() looks
    // at it once, at the start.
    for (QWidget* pControl : std::initializer_list<QWidget*>{cb_wrfile, pb_selectfile, cb_socket, pb_settings,
                                                              cb_pwrunit})
        pControl->setEnabled(bEnabled);
}

void MonitorDlg::slot_datasink_init()
{
    setRunControlsEnabled(false);
    m_pFileDlg->hide();
    m_pServerDlg->hide();
    m_cStartTime = QTime::currentTime();
    lv_messages->clear();
    setupTable();
    // A disabled monitor still locks the controls and clears the old results, but opens neither
    // file nor server.
    if (!m_bEnabled)
        return;
    openEventFile();
    startServer();
}

void MonitorDlg::openEventFile()
{
    if (m_bWriteFile && !m_cFileSettings.sFileName.isEmpty())
        m_cEventFile.open(m_cFileSettings.sFileName);
}

void MonitorDlg::all_stopped()
{
    // m_bEnabled is not asked here, since it may have changed since the start; both calls are made
    // even when the run opened nothing.
    m_cEventFile.close();
    stopServer();
    setRunControlsEnabled(true);
}
