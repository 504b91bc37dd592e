/*
 * Joins the trace worker, the chart and the settings panel for a trace over three antennas. A
 * changed control leads to gui_settings_changed, which first settles the antennas and the trigger
 * source, then hands one configuration to the worker and shows it on the chart. Results return
 * through meas_hasdata to showResult, which draws the trace before sendFeeds emits the gate and
 * marker values. The antenna boxes are shown or hidden by the sensor information, and a hidden
 * antenna is not measured.
 */
#include "CDlgOTATrace.h"

#include "COTATraceMeas.h"
#include "CWidgetTrace.h"
#include "DisplayImages.h"
#include "SettingsPanel.h"
#include "Tracer.h"

#include <QSettings>

#include <iterator>

const char* const CDlgOTATrace::_FEED_TRACEGTPCH1W_ = "OTA Trace:Gate Ant1:W";
const char* const CDlgOTATrace::_FEED_TRACEGTPCH2W_ = "OTA Trace:Gate Ant2:W";
const char* const CDlgOTATrace::_FEED_TRACEGTPCH3W_ = "OTA Trace:Gate Ant3:W";
const char* const CDlgOTATrace::_FEED_TRACEREFMKRW_ = "OTA Trace:Mkr Ref P:W";
const char* const CDlgOTATrace::_FEED_TRACED1MKR_ = "OTA Trace:Mkr D1 dP:1";
const char* const CDlgOTATrace::_FEED_TRACED1MKRT_ = "OTA Trace:Mkr D1 dT:s";
const char* const CDlgOTATrace::_FEED_TRACED2MKR_ = "OTA Trace:Mkr D2 dP:1";
const char* const CDlgOTATrace::_FEED_TRACED2MKRT_ = "OTA Trace:Mkr D2 dT:s";
const char* const CDlgOTATrace::_FEED_TRACED3MKR_ = "OTA Trace:Mkr D3 dP:1";
const char* const CDlgOTATrace::_FEED_TRACED3MKRT_ = "OTA Trace:Mkr D3 dT:s";
const char* const CDlgOTATrace::_FEED_TRACED4MKR_ = "OTA Trace:Mkr D4 dP:1";
const char* const CDlgOTATrace::_FEED_TRACED4MKRT_ = "OTA Trace:Mkr D4 dT:s";

namespace {

// The order is fixed by sendFeeds, which addresses the names by index: 0 to 2 are the gates, 3 is
// the reference marker, and from 4 on each delta marker has its power followed by its time.
const char* const s_apszFeeds[] = {
    CDlgOTATrace::_FEED_TRACEGTPCH1W_, CDlgOTATrace::_FEED_TRACEGTPCH2W_, CDlgOTATrace::_FEED_TRACEGTPCH3W_,
    CDlgOTATrace::_FEED_TRACEREFMKRW_, CDlgOTATrace::_FEED_TRACED1MKR_,   CDlgOTATrace::_FEED_TRACED1MKRT_,
    CDlgOTATrace::_FEED_TRACED2MKR_,   CDlgOTATrace::_FEED_TRACED2MKRT_,  CDlgOTATrace::_FEED_TRACED3MKR_,
    CDlgOTATrace::_FEED_TRACED3MKRT_,  CDlgOTATrace::_FEED_TRACED4MKR_,   CDlgOTATrace::_FEED_TRACED4MKRT_};
constexpr int s_iGateFeeds = 3;

// Trigger source codes by list index: antennas 1 to 3, external, SMB at 50 ohm and at 10 kohm.
constexpr int s_aiSources[] = {0, 4, 5, 1, 2, 3};
constexpr int s_iAntennas = 3;

const char* const s_pszGroup = "OTATrace";
const char* const s_pszChartPrefix = "OTA";

// These are the codes s_aiSources gives for its first three entries, the antennas; external and
// SMB sources have other codes.
bool isAntenna(int iSource)
{
    return iSource == 0 || iSource == 4 || iSource == 5;
}

} // namespace

// Returns a reference to the one stored function, so a caller can replace it; a window uses
// whatever is set at the moment it is constructed.
CDlgOTATrace::ChartFactory& CDlgOTATrace::chartFactory()
{
    static ChartFactory s_fnFactory = [](QWidget* pParent) { return new CWidgetTrace(pParent); };
    return s_fnFactory;
}

double CDlgOTATrace::_round(double dValue)
{
    return CTraceWorker::_round(dValue);
}

CDlgOTATrace::CDlgOTATrace(QWidget* pParent, Qt::WindowFlags eFlags)
    : CTraceWindow(CWindowIdentity::OTATrace, pParent, eFlags), m_pSettingsWidget(nullptr),
      m_pMainWindow(pParent)
{
    initDisplayImages();
    Ui_win_dlgotatrace::setupUi(this);
    // Built on the window and moved into the main window's settings area:
    // built there, its trigger and averaging lists would keep the sizes that
    // its own scroll area took before they were filled.
    m_pSettingsWidget = new QWidget(this);
    m_pSettingsWidget->setWindowFlags(Qt::Widget);
    Ui_win_otatracesettings::setupUi(m_pSettingsWidget);
    m_pSettingsWidget->hide();
    setSettingsWidget(m_pSettingsWidget);
    for (QToolButton* pToggle : {tb_averaging, tb_channels, tb_meas, tb_trigger, tb_vertical, tb_horiz})
        markSectionToggle(pToggle);
    m_dOffset = 0.0;
    m_dFreq = 1.0;

    auto* pMeas = new COTATraceMeas(this, &device());
    setWorker(pMeas, true);
    setZeroControls(pb_zero, l_zero);
    CWidgetTrace* pChart = chartFactory()(this);
    pChart->SetOTAMode(true);
    // The class inherits two generated forms; the cast picks the settings form, whose controls are
    // the ones to be wired to the chart and the worker.
    setTraceControls(pChart, pMeas, Controls::of(static_cast<Ui_win_otatracesettings&>(*this)));
    const QString asNames[s_iAntennas] = {QStringLiteral("Ant 1"), QStringLiteral("Ant 2"), QStringLiteral("Ant 3")};
    m_pChart->SetTraceName(asNames);

    connect(pMeas, &COTATraceMeas::data_available, this, &CDlgOTATrace::meas_hasdata);
    for (QCheckBox* pBox : {cb_ant1, cb_ant2, cb_ant3})
        connect(pBox, &QCheckBox::clicked, this, [this]() { gui_settings_changed(); });
    connect(tb_channels, &QToolButton::clicked, this, &CDlgOTATrace::gui_show_channels);
    // The parent is known only as a QWidget, so the signal is checked by name first and a parent
    // without it is left unconnected.
    if (pParent && pParent->metaObject()->indexOfSignal("rffreq_changed(double)") >= 0)
        connect(pParent, SIGNAL(rffreq_changed(double)), this, SLOT(setFreqGHz(double)));

    finishSetup();
}

CDlgOTATrace::~CDlgOTATrace()
{
    // Done here, before the base destructors run, while the slots of this class and the chart
    // still exist for the worker's signals.
    deleteWorker();
}

COTATraceMeas* CDlgOTATrace::meas() const
{
    return workerAs<COTATraceMeas>();
}

CMeasDlg::Texts CDlgOTATrace::texts() const
{
    return {tr("OTA trace measurement started."), tr("OTA trace measurement stopped."),
            tr("OTA trace measurement was forced to terminate.")};
}

void CDlgOTATrace::req_datasink_channels()
{
    for (const char* pszFeed : s_apszFeeds)
        emit datasink_configure(QLatin1String(pszFeed));
}

void CDlgOTATrace::sensor_info_receive(QString sKey, QString sValue)
{
    QCheckBox* const apBoxes[s_iAntennas] = {cb_ant1, cb_ant2, cb_ant3};
    if (sKey == QLatin1String("_INIT_")) {
        for (QCheckBox* pBox : apBoxes)
            pBox->hide();
    } else if (sKey == QLatin1String("ota")) {
        // Bit i shows antenna i + 1, so a value of 5 shows antennas 1 and 3. Only the visibility
        // changes here: a hidden box keeps its check mark, and gui_settings_changed leaves it out
        // of the mask.
        const uint uBits = sValue.toUInt();
        for (int i = 0; i < s_iAntennas; ++i)
            apBoxes[i]->setVisible((uBits >> i) & 1u);
    }
}

// Replaces the inherited handler without calling it, so hiding the window triggers nothing here.
void CDlgOTATrace::hideEvent(QHideEvent*)
{
}

// Section toggles.

void CDlgOTATrace::gui_show_channels()
{
    w_channels->setVisible(tb_channels->isChecked());
}

// Results.

void CDlgOTATrace::meas_hasdata()
{
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    double dTime = 0.0;
    COTATraceMeas* pMeas = meas();
    if (!pMeas)
        return;
    // A failed read is told to the user and logged, and the chart keeps the trace it had.
    if (!pMeas->getData(*pData, &dTime)) {
        emit send_message(tr("Measurement error. See log for details."));
        Tracer::Error(tr("Cannot read data from measurement thread."));
        return;
    }
    showResult(*pData, dTime);
}

void CDlgOTATrace::showResult(const CDeviceZrmZ::TrcData& cData, double dTime)
{
    // The gate values are read back from the chart, so the trace has to be drawn first; when
    // drawing fails, no feeds are sent for this result.
    if (!drawTrace(cData))
        return;
    m_pChart->update();
    sendFeeds(dTime);
}

void CDlgOTATrace::sendFeeds(double dTime)
{
    double adGate[s_iGateFeeds] = {};
    // Without a gate result the three gate feeds are skipped, but the marker feeds below are still
    // handled.
    if (m_pChart->GetOTAGateMeas(adGate[0], adGate[1], adGate[2])) {
        for (int i = 0; i < s_iGateFeeds; ++i)
            emit datasink_send_data(QLatin1String(s_apszFeeds[i]), adGate[i], dTime);
    }
    const auto feed = [](int iFeed) { return QString::fromLatin1(s_apszFeeds[iFeed]); };
    // One row per delta marker, power before time: D1 uses entries 4 and 5, D4 entries 10 and 11.
    const QString asDelta[4][2] = {{feed(4), feed(5)}, {feed(6), feed(7)}, {feed(8), feed(9)}, {feed(10), feed(11)}};
    sendMarkerFeeds(feed(s_iGateFeeds), asDelta, dTime);
}

// Configuration.

int CDlgOTATrace::sourceCode() const
{
    const int iIndex = cb_trgsrc->currentIndex();
    // Turns the list index into the device's code, which is not in list order: index 1, antenna 2,
    // gives 4. An index of -1, with nothing selected, or one past the table falls back to antenna
    // 1.
    return iIndex >= 0 && iIndex < int(std::size(s_aiSources)) ? s_aiSources[iIndex] : s_aiSources[0];
}

int CDlgOTATrace::averagingCount() const
{
    const QString sText = cb_averaging->currentText();
    if (sText.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0)
        return 1;
    // Text that is not a number converts to 0 and is raised to 1, so the count is at least 1.
    return qMax(1, sText.toInt());
}

void CDlgOTATrace::gui_settings_changed()
{
    if (!m_bReady)
        return;
    QCheckBox* const apBoxes[s_iAntennas] = {cb_ant1, cb_ant2, cb_ant3};
    bool abOn[s_iAntennas];
    for (int i = 0; i < s_iAntennas; ++i)
        abOn[i] = apBoxes[i]->isChecked() && !apBoxes[i]->isHidden();
    // At least one antenna has to be on, so antenna 1 is switched on when none is left; the
    // channel mask below is therefore never 0.
    if (!abOn[0] && !abOn[1] && !abOn[2]) {
        cb_ant1->setChecked(true);
        abOn[0] = true;
    }
    const int iFirstOn = abOn[0] ? 0 : (abOn[1] ? 1 : 2);
    // The first three list entries are the antennas, and an antenna that is off cannot serve as
    // trigger source. With antenna 1 selected and only antenna 3 on, the list moves to index 2,
    // code 5. qMax makes an empty selection count as antenna 1. The blocker keeps this correction
    // from raising a change signal in the middle of the function.
    if (cb_trgsrc->currentIndex() < s_iAntennas && !abOn[qMax(0, cb_trgsrc->currentIndex())]) {
        const QSignalBlocker cQuiet(cb_trgsrc);
        cb_trgsrc->setCurrentIndex(iFirstOn);
    }

    const int iSource = sourceCode();
    // The list counts from 0 and the mode codes from 1.
    const int iMode = cb_trgmode->currentIndex() + 1;
    enableTriggerControls(iMode, isAntenna(iSource));
    takeTrigPos();

    // Free run is measured with a count of 1, whatever the averaging list says; the list itself is
    // left as it is.
    CDeviceZrmZ::TrcConfig cConfig = traceConfig(iSource, iMode, iMode == iModeFreeRun ? 1 : averagingCount());
    cConfig.bOTA = true;
    // Antennas 1 and 3 give 1 + 4 = 5.
    cConfig.ucChannelMask = quint8((abOn[0] ? 1 : 0) | (abOn[1] ? 2 : 0) | (abOn[2] ? 4 : 0));
    cConfig.bPulseAnalysis = false;
    if (COTATraceMeas* pMeas = meas())
        pMeas->SetupTrace(cConfig, m_cPreferences.iURate);

    showConfig(cConfig, isAntenna(iSource));
    m_pChart->SetTraceEnable(abOn);
}

void CDlgOTATrace::setFreqGHz(double dFreq)
{
    dFreq = limitedFrequency(dFreq);
    // The main window is told only while a measurement runs. The call goes by name, since the
    // parent is held as a plain QWidget, and finishes before m_dFreq is set.
    if (m_pMainWindow && isRunning())
        QMetaObject::invokeMethod(m_pMainWindow, "updateGeneralFrequency", Qt::DirectConnection,
                                  Q_ARG(double, dFreq));
    m_dFreq = dFreq;
}

// Settings.

void CDlgOTATrace::writeSettings(QSettings* pSettings)
{
    pSettings->beginGroup(QLatin1String(s_pszGroup));
    const auto write = [pSettings](const char* pszKey, const QVariant& cValue) {
        pSettings->setValue(QLatin1String(pszKey), cValue);
    };
    writeTraceSettings(pSettings);
    write("trc.ant1.en", cb_ant1->isChecked() ? 1 : 0);
    write("trc.ant2.en", cb_ant2->isChecked() ? 1 : 0);
    write("trc.ant3.en", cb_ant3->isChecked() ? 1 : 0);
    write("gui.chan.vis", tb_channels->isChecked() ? 1 : 0);
    pSettings->endGroup();
    // Written after endGroup, so the chart's keys lie outside the group of this window and are
    // told apart by their prefix; readSettings reads them at the same level.
    m_pChart->writeSettings(pSettings, QLatin1String(s_pszChartPrefix));
}

void CDlgOTATrace::readSettings(QSettings* pSettings)
{
    // Opens the bracket around the restore. The returned value has to go back to endChange, so a
    // new early return in between must not skip that call.
    const bool bWas = beginChange();
    pSettings->beginGroup(QLatin1String(s_pszGroup));
    const auto integer = [pSettings](const char* pszKey, int iDefault) {
        return pSettings->value(QLatin1String(pszKey), iDefault).toInt();
    };
    readTraceSettings(pSettings);
    cb_ant1->setChecked(integer("trc.ant1.en", 1) != 0);
    cb_ant2->setChecked(integer("trc.ant2.en", 1) != 0);
    cb_ant3->setChecked(integer("trc.ant3.en", 1) != 0);
    // Stored settings with all three antennas off come back with antenna 1 on, matching the rule
    // in gui_settings_changed.
    if (!cb_ant1->isChecked() && !cb_ant2->isChecked() && !cb_ant3->isChecked())
        cb_ant1->setChecked(true);
    tb_channels->setChecked(integer("gui.chan.vis", 0) != 0);
    pSettings->endGroup();
    // setChecked does not emit clicked, so the section is shown or hidden here to match the
    // restored button.
    gui_show_channels();
    m_pChart->readSettings(pSettings, QLatin1String(s_pszChartPrefix));
    endChange(bWas);
}

// Printout.

void CDlgOTATrace::hardcopy(bool bCustomSize, int iWidth, int iHeight)
{
    printTrace(tr("OTA Trace Printout"), cb_trgsrc->currentText(), bCustomSize, iWidth, iHeight);
}
