/*
 * Runs the part that the sink panels share: choosing feeds, starting and stopping, passing values
 * on and keeping the settings. A derived constructor builds its forms and calls attach(), which
 * everything else relies on. A value then passes from slot_datasink_receive_data() through the
 * autorun, running and source checks to routeValue(), and from there to the window's hooks.
 * Changing the source refills the channel boxes, and configure_panel() brings the channel frames
 * in line with them. Both choices are locked during a run.
 */
#include "SinkPanelDlg.h"

#include "CSettingsHost.h"
#include "CStyleSheetRepository.h"
#include "Tracer.h"
#include "WindowFit.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QToolButton>

// The controls stay null until attach(), so the slots that use them must not be called before it.
SinkPanelDlg::SinkPanelDlg(QWidget* pParent, Qt::WindowFlags eFlags, const Traits& cTraits)
    : BaseDlg(pParent, eFlags),
      m_cTraits(cTraits),
      m_cControls{nullptr, nullptr, {}, nullptr, nullptr, nullptr},
      m_bRunning(false),
      m_bClockRunning(cTraits.bClockFromConstruction)
{
}

// Asks the frames directly, since a layout leaves hidden widgets out of its own hint. Width and
// height grow separately: 300 x 200 with a frame of 250 x 260 gives 300 x 260.
QSize SinkPanelDlg::sizeHint() const
{
    QSize cSize = BaseDlg::sizeHint();
    for (const QWidget* pFrame : m_cFrames.lstFrames)
        cSize = cSize.expandedTo(pFrame->sizeHint());
    return cSize;
}

QWidget* SinkPanelDlg::newSettingsWidget()
{
    auto* pWidget = new QWidget(CSettingsHost::parentFor(this));
    pWidget->setWindowFlags(Qt::Widget);
    // Hidden explicitly, so that showing the parent does not show the page along with it.
    pWidget->hide();
    return pWidget;
}

void SinkPanelDlg::placeDisplay(QFrame* pFrame, QWidget* pDisplay)
{
    auto* pLayout = new QGridLayout(pFrame);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(pDisplay, 0, 0);
}

void SinkPanelDlg::attach(const Controls& cControls, const ChannelFrames& cFrames)
{
    m_cControls = cControls;
    m_cFrames = cFrames;
    // Read before the first fitFeedBoxes(), which may widen the page; a later reading could take
    // the widened size for the form's own minimum.
    m_iPageMinWidth = m_cControls.pSettingsWidget->minimumWidth();
    m_pRoutes.reset(new CFeedRoutes(m_cControls.pSource, m_cControls.lstChannels));
    connect(m_cControls.pSource, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int iIndex) { selectMeasurement(m_cControls.pSource->itemText(iIndex)); });
    // Only a panel with frames must react to a channel choice at once.
    if (!m_cFrames.lstFrames.isEmpty()) {
        for (QComboBox* pCombo : qAsConst(m_cControls.lstChannels))
            connect(pCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &SinkPanelDlg::configure_panel);
    }
    connect(m_cControls.pStart, &QToolButton::clicked, this, &SinkPanelDlg::gui_start);
    connect(m_cControls.pStop, &QToolButton::clicked, this, &SinkPanelDlg::gui_stop);
    m_cControls.pStop->setEnabled(false);
    m_cControls.pStart->setEnabled(false);
    if (parentWidget())
        resize(parentWidget()->size());
    m_bRunning = false;
    m_cControls.pStart->setEnabled(true);
}

// False even while the panel takes values; running() tells that state.
bool SinkPanelDlg::isRunning()
{
    return false;
}

bool SinkPanelDlg::isEnabled()
{
    return false;
}

bool SinkPanelDlg::hasMenuEntry()
{
    return true;
}

QWidget* SinkPanelDlg::getSettingsWidget()
{
    return m_cControls.pSettingsWidget;
}

bool SinkPanelDlg::hasSettings()
{
    return true;
}

bool SinkPanelDlg::hasToolbarButton()
{
    return false;
}

bool SinkPanelDlg::canSaveData()
{
    return false;
}

// A panel has no printout and no clipboard image: the main window offers
// neither command rather than one that does nothing.
bool SinkPanelDlg::canPrint()
{
    return false;
}

bool SinkPanelDlg::canCopyToClipboard()
{
    return false;
}

bool SinkPanelDlg::canSaveToFile()
{
    return false;
}

bool SinkPanelDlg::isMeasurementWindow()
{
    return false;
}

bool SinkPanelDlg::isDataSink()
{
    return true;
}

bool SinkPanelDlg::dimGeneralSettings()
{
    return false;
}

void SinkPanelDlg::all_stopped()
{
    gui_stop();
}

// There is nothing to wait for: values arrive by slot calls, and all_stopped() ends the run.
void SinkPanelDlg::wait_for_stop_and_terminate(int)
{
}

void SinkPanelDlg::slot_datasink_configure(QString sName)
{
    m_cFeeds.announce(m_cControls.pSource, sName);
}

// The entries of the channel boxes depend on the source, so they are refilled first; the box
// widths and the frames then follow from the new entries.
void SinkPanelDlg::selectMeasurement(const QString& sMeas)
{
    m_cFeeds.fillChannels(m_cControls.lstChannels, sMeas, m_cTraits.sOffName);
    fitFeedBoxes();
    configure_panel();
}

void SinkPanelDlg::fitFeedBoxes()
{
    widenToEntries(m_cControls.lstChannels, *m_cControls.pSettingsWidget, m_iPageMinWidth);
}

void SinkPanelDlg::configure_panel()
{
    // Stops at the shorter of the two lists. The name and number labels are indexed alongside and
    // must be as many as the frames.
    for (int i = 0; i < m_cFrames.lstFrames.size() && i < m_cControls.lstChannels.size(); ++i) {
        const QComboBox* pCombo = m_cControls.lstChannels[i];
        // Compared without regard to case, because the panels spell the entry differently ("Off",
        // "OFF").
        m_cFrames.lstFrames[i]->setVisible(pCombo->currentText().compare(QLatin1String("OFF"), Qt::CaseInsensitive)
                                           != 0);
        m_cFrames.lstNames[i]->setText(CSinkFeeds::channelName(pCombo));
        m_cFrames.lstNumbers[i]->setText(QStringLiteral("%1 ").arg(i + 1));
        configureChannel(i, CSinkFeeds::channelUnit(pCombo));
    }
}

void SinkPanelDlg::slot_datasink_receive_data(QString sName, double dData, double)
{
    // Starting comes before the other checks, so any arriving value starts the panel, even one of
    // a feed that is not selected, and the starting value itself can be shown. While autorun stays
    // checked, the next value after a stop starts it again.
    if (m_cControls.pAutorun->isChecked() && !m_bRunning)
        gui_start();
    if (!m_bRunning)
        return;
    // A copy: the displays that take the value may change the boxes.
    const CFeedRoutes::CRoute cRoute = m_pRoutes->route(sName);
    if (!cRoute.bSource)
        return;
    routeValue(cRoute, dData);
}

void SinkPanelDlg::routeValue(const CFeedRoutes::CRoute& cRoute, double dData)
{
    // Asked once per value and kept, since a true answer restarts the clock and a second call
    // would return false. The repaint waits until the channels have taken the value.
    const bool bDue = repaintDue();
    for (const int i : cRoute.vChannels)
        takeValue(i, dData, cRoute.sUnit);
    if (bDue)
        repaintDisplays();
}

bool SinkPanelDlg::repaintDue()
{
    // Exactly 200 ms is not yet enough. With values every 50 ms after a start, those at 50 to 200
    // ms return false and the one at 250 ms returns true. The clock then restarts from that
    // moment, so missed intervals are not made up.
    if (repaintElapsedMs() <= s_iRepaintMs)
        return false;
    restartRepaintClock();
    return true;
}

qint64 SinkPanelDlg::repaintElapsedMs() const
{
    // The division drops fractions: 200.9 ms counts as 200 and is not yet due.
    return m_bClockRunning ? qint64(m_cRepaintClock.nsecsElapsed() / 1000000) : 0;
}

void SinkPanelDlg::restartRepaintClock()
{
    m_cRepaintClock.start();
    m_bClockRunning = true;
}

// Does not test for a run in progress; the disabled Start button and the autorun check keep it
// from being called twice. The clock restarts here, so the first repaint comes more than one
// interval after the start.
void SinkPanelDlg::gui_start()
{
    const QString sLine = runLine(true);
    if (!sLine.isEmpty())
        Tracer::Info(sLine);
    configure_panel();
    setChoicesEnabled(false);
    m_cControls.pStop->setEnabled(true);
    m_cControls.pStart->setEnabled(false);
    m_bRunning = true;
    restartRepaintClock();
}

void SinkPanelDlg::gui_stop()
{
    // Makes a repeated stop harmless, such as all_stopped() on an idle panel: no second
    // information line is written.
    if (!m_bRunning)
        return;
    const QString sLine = runLine(false);
    if (!sLine.isEmpty())
        Tracer::Info(sLine);
    setChoicesEnabled(true);
    m_bRunning = false;
    m_cControls.pStop->setEnabled(false);
    m_cControls.pStart->setEnabled(true);
}

void SinkPanelDlg::setChoicesEnabled(bool bEnabled)
{
    m_cControls.pSource->setEnabled(bEnabled);
    for (QComboBox* pCombo : qAsConst(m_cControls.lstChannels))
        pCombo->setEnabled(bEnabled);
}

void SinkPanelDlg::setDisableLCD(bool bDisable)
{
    const QString sStyle = CStyleSheetRepository::createLCDStylesheet(QStringLiteral("QFrame"), bDisable);
    for (QFrame* pDisplay : qAsConst(m_cFrames.lstDisplays))
        pDisplay->setStyleSheet(sStyle);
}

// "val.meas" becomes "gauge.val.meas" for the prefix "gauge". A %1 in the name is kept for the
// caller to fill in.
QString SinkPanelDlg::key(const char* pszName) const
{
    return m_cTraits.sKeyPrefix + QLatin1Char('.') + QLatin1String(pszName);
}

// The group stays open while the hooks run, so their keys land in it; a hook that opens a group of
// its own must close it again.
void SinkPanelDlg::writeSettings(QSettings* pSettings)
{
    pSettings->beginGroup(m_cTraits.sGroup);
    pSettings->setValue(key("stat.autorun"), m_cControls.pAutorun->isChecked() ? 1 : 0);
    pSettings->setValue(key("val.meas"), m_cControls.pSource->currentText());
    writeKeysBeforeChannels(*pSettings);
    for (int i = 0; i < m_cControls.lstChannels.size(); ++i)
        pSettings->setValue(key("val.ch%1").arg(i + 1), CSinkFeeds::storedChoice(m_cControls.lstChannels[i]));
    writeKeysAfterChannels(*pSettings);
    pSettings->endGroup();
}

void SinkPanelDlg::readSettings(QSettings* pSettings)
{
    pSettings->beginGroup(m_cTraits.sGroup);
    m_cControls.pAutorun->setChecked(pSettings->value(key("stat.autorun"), 0).toInt() != 0);
    const QString sMeas = pSettings->value(key("val.meas"), QString()).toString();
    readKeysBeforeChannels(*pSettings);
    CSinkFeeds::restoreSource(m_cControls.pSource, sMeas);
    // Called directly, because the box emits no signal when the restored source was already
    // current. It must come before the loop, which can only pick entries that the channel boxes
    // already hold.
    selectMeasurement(m_cControls.pSource->currentText());
    for (int i = 0; i < m_cControls.lstChannels.size(); ++i)
        CSinkFeeds::restoreChoice(m_cControls.lstChannels[i],
                                  pSettings->value(key("val.ch%1").arg(i + 1), QStringLiteral("OFF:1")).toString());
    readKeysAfterChannels(*pSettings);
    pSettings->endGroup();
    // Repeated at the end, so that configureChannel() also sees what readKeysAfterChannels()
    // restored.
    configure_panel();
}

QString SinkPanelDlg::runLine(bool) const
{
    return QString();
}

void SinkPanelDlg::configureChannel(int, const QString&)
{
}

// These hooks are empty so that a window overrides only what it needs; one that replaces
// routeValue(), as the bar chart does, needs neither this nor repaintDisplays().
void SinkPanelDlg::takeValue(int, double, const QString&)
{
}

void SinkPanelDlg::repaintDisplays()
{
}

void SinkPanelDlg::writeKeysBeforeChannels(QSettings&)
{
}

void SinkPanelDlg::writeKeysAfterChannels(QSettings&)
{
}

void SinkPanelDlg::readKeysBeforeChannels(QSettings&)
{
}

void SinkPanelDlg::readKeysAfterChannels(QSettings&)
{
}

bool SinkPanelDlg::channelOn(const QComboBox* pCombo)
{
    // Entry 0 is the OFF entry, and an empty box has index -1, so both count as off.
    return pCombo->currentIndex() > 0;
}
