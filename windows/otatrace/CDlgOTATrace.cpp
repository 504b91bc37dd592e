#include "CDlgOTATrace.h"

#include "COTATraceMeas.h"
#include "CFileDialogs.h"
#include "CGraphicsExport.h"
#include "CMeasOptions.h"
#include "CWidgetTrace.h"
#include "CWindowReport.h"
#include "DisplayImages.h"
#include "TraceTimeBase.h"
#include "Tracer.h"

#include <QGridLayout>
#include <QMenuBar>
#include <QSettings>

#include <cmath>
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

const char* const s_apszFeeds[] = {
    CDlgOTATrace::_FEED_TRACEGTPCH1W_, CDlgOTATrace::_FEED_TRACEGTPCH2W_, CDlgOTATrace::_FEED_TRACEGTPCH3W_,
    CDlgOTATrace::_FEED_TRACEREFMKRW_, CDlgOTATrace::_FEED_TRACED1MKR_,   CDlgOTATrace::_FEED_TRACED1MKRT_,
    CDlgOTATrace::_FEED_TRACED2MKR_,   CDlgOTATrace::_FEED_TRACED2MKRT_,  CDlgOTATrace::_FEED_TRACED3MKR_,
    CDlgOTATrace::_FEED_TRACED3MKRT_,  CDlgOTATrace::_FEED_TRACED4MKR_,   CDlgOTATrace::_FEED_TRACED4MKRT_};
constexpr int s_iGateFeeds = 3;
constexpr int s_iDeltaMarkers = 4;

// Trigger source codes by list index: antennas 1 to 3, external, SMB at 50 ohm and at 10 kohm.
constexpr int s_aiSources[] = {0, 4, 5, 1, 2, 3};
constexpr int s_iAntennas = 3;
constexpr int s_iModeSingle = 3;
constexpr int s_iModeFreeRun = 4;

constexpr double s_dMaxOffset = 200.0;  // dB
constexpr double s_dMaxTrigTime = 1.0;  // s: holdoff and dropout with a sensor
constexpr double s_dIdleTrigTime = 0.1; // s: the same before a sensor is selected

const char* const s_pszGroup = "OTATrace";
const char* const s_pszChartPrefix = "OTA";
const char* const s_pszOptions = "otatrace.";

bool isAntenna(int iSource)
{
    return iSource == 0 || iSource == 4 || iSource == 5;
}

} // namespace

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
    : CMeasDlg(CWindowIdentity::OTATrace, pParent, eFlags), m_pSettingsWidget(nullptr), m_pTrace(nullptr),
      m_pMeas(nullptr), m_pMainWindow(pParent)
{
    initDisplayImages();
    Ui_win_dlgotatrace::setupUi(this);
    m_pSettingsWidget = new QWidget(this);
    m_pSettingsWidget->setWindowFlags(Qt::Widget);
    Ui_win_otatracesettings::setupUi(m_pSettingsWidget);
    m_pSettingsWidget->hide();
    setSettingsWidget(m_pSettingsWidget);
    for (QToolButton* pToggle : {tb_averaging, tb_channels, tb_meas, tb_trigger, tb_vertical, tb_horiz})
        pToggle->setProperty("expanding", true);

    auto* pMenuBar = new QMenuBar(this);
    auto* pLayout = new QGridLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setMenuBar(pMenuBar);
    m_pTrace = chartFactory()(this);
    pLayout->addWidget(m_pTrace, 0, 0);
    m_pTrace->configureMenuBar(pMenuBar);
    m_pTrace->setAttribute(Qt::WA_OpaquePaintEvent);
    m_pTrace->SetOTAMode(true);
    m_pTrace->SetLinearMode(false);
    m_pTrace->SetYMax(0.0);
    m_pTrace->SetYMin(-100.0);
    m_pTrace->SetTDiv(0.001);
    const QString asNames[s_iAntennas] = {QStringLiteral("Ant 1"), QStringLiteral("Ant 2"), QStringLiteral("Ant 3")};
    m_pTrace->SetTraceName(asNames);
    m_dOffset = 0.0;
    m_dFreq = 1.0;
    pb_autoset->setEnabled(false);

    m_pMeas = new COTATraceMeas(this, &device());
    setWorker(m_pMeas, true);
    connect(m_pMeas, &COTATraceMeas::data_available, this, &CDlgOTATrace::meas_hasdata);
    setZeroControls(pb_zero, l_zero);
    connect(m_pMeas, &COTATraceMeas::no_trigger, this, &CDlgOTATrace::meas_no_trigger);
    connect(m_pMeas, &COTATraceMeas::trigger_changed, this, &CDlgOTATrace::meas_trigger_changed);
    connect(m_pMeas, &COTATraceMeas::autoset_finished, this, &CDlgOTATrace::autoset_finished);
    connect(m_pMeas, &COTATraceMeas::autoset_failed, this, &CDlgOTATrace::autoset_failed);
    connect(pb_faster, &QToolButton::clicked, this, &CDlgOTATrace::gui_xdiv_changed_faster);
    connect(pb_slower, &QToolButton::clicked, this, &CDlgOTATrace::gui_xdiv_changed_slower);
    connect(pb_RefLevDown, &QToolButton::clicked, this, &CDlgOTATrace::gui_ref_changed_down);
    connect(pb_RefLevUp, &QToolButton::clicked, this, &CDlgOTATrace::gui_ref_changed_up);
    connect(le_refpos, &QtNumericEdit::valueUpdated, this, &CDlgOTATrace::gui_ref_changed_numeric);
    connect(pb_YDivDown, &QToolButton::clicked, this, &CDlgOTATrace::gui_ydiv_changed_down);
    connect(pb_YDivUp, &QToolButton::clicked, this, &CDlgOTATrace::gui_ydiv_changed_up);
    connect(le_ydiv, &QtNumericEdit::valueUpdated, this, &CDlgOTATrace::gui_ydiv_changed_numeric);
    connect(le_xdiv, &QtNumericEdit::valueUpdated, this, &CDlgOTATrace::gui_xdiv_changed_numeric);
    connect(pb_left, &QToolButton::clicked, this, &CDlgOTATrace::gui_xtrig_changed_left);
    connect(pb_right, &QToolButton::clicked, this, &CDlgOTATrace::gui_xtrig_changed_right);
    connect(pb_yreset, &QPushButton::clicked, this, &CDlgOTATrace::gui_yreset);
    connect(pb_autoset, &QToolButton::clicked, this, &CDlgOTATrace::gui_autoset);
    const auto changed = [this]() { gui_settings_changed(); };
    for (QtNumericEdit* pField : {le_trigpos, le_trigofs})
        connect(pField, &QtNumericEdit::valueUpdated, this, changed);
    for (QCheckBox* pBox : {cb_ant1, cb_ant2, cb_ant3})
        connect(pBox, &QCheckBox::clicked, this, changed);
    connect(pb_trig, &QToolButton::clicked, this, &CDlgOTATrace::gui_trigger);
    connect(cb_enmmeas, &QCheckBox::stateChanged, this, changed);
    connect(pb_mkrmeas, &QPushButton::clicked, this, &CDlgOTATrace::gui_mkrsettings);
    connect(tb_trgslope_rise, &QPushButton::clicked, this, &CDlgOTATrace::gui_trg_rise);
    connect(tb_trgslope_fall, &QPushButton::clicked, this, &CDlgOTATrace::gui_trg_fall);
    connect(cb_trgsrc, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CDlgOTATrace::gui_trgsrc_set);
    connect(cb_trgout, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(tb_channels, &QToolButton::clicked, this, &CDlgOTATrace::gui_show_channels);
    connect(tb_trigger, &QToolButton::clicked, this, &CDlgOTATrace::gui_show_trigger);
    connect(tb_averaging, &QToolButton::clicked, this, &CDlgOTATrace::gui_show_averaging);
    connect(tb_meas, &QToolButton::clicked, this, &CDlgOTATrace::gui_show_meas);
    connect(tb_vertical, &QToolButton::clicked, this, &CDlgOTATrace::gui_show_vertical);
    connect(tb_horiz, &QToolButton::clicked, this, &CDlgOTATrace::gui_show_horiz);
    if (pParent && pParent->metaObject()->indexOfSignal("rffreq_changed(double)") >= 0)
        connect(pParent, SIGNAL(rffreq_changed(double)), this, SLOT(setFreqGHz(double)));

    m_dTrigPosFraction = 0.5;
    le_refpos->setModedB(-200.0, 200.0, 0.0, 2);
    le_refpos->setMaxPrecision(3);
    le_refpos->setSuffix(QStringLiteral("dBm"));
    le_ydiv->setModedB(0.001, 20.0, 10.0, 2);
    le_ydiv->setMaxPrecision(3);
    le_xdiv->setModeTime(5e-9, 0.03, 0.001, 3);
    le_holdoff->setModeTime(0.0, s_dIdleTrigTime, 0.0, 3);
    le_dropout->setModeTime(0.0, s_dIdleTrigTime, 0.0, 3);
    le_hystheresis->setModedB(0.0, 10.0, 0.1, 2);
    le_triglev->setModedB(-300.0, 300.0, -10.0, 2);
    le_triglev->setSuffix(QStringLiteral("dBm"));
    le_trigpos->setModeTime(-1.0, 1.0, m_dTrigPosFraction * TraceTimeBase::iDivisions * 0.001, 3);
    le_trigpos->setStepping(0.001);
    le_trigofs->setModeTime(-0.005, 1.0, 0.0, 3);

    for (QComboBox* pList : {cb_averaging, cb_trgmode})
        connect(pList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    for (QtNumericEdit* pField : {le_holdoff, le_dropout, le_triglev, le_hystheresis})
        connect(pField, &QtNumericEdit::valueUpdated, this, changed);
    connectTriggerLevel(true);
    connect(m_pTrace, &CWidgetTrace::trigger_time_changed, this, &CDlgOTATrace::slotTriggerTimeChanged);
    connect(m_pTrace, &CWidgetTrace::scaling_mode_changed, this, &CDlgOTATrace::slotScalingModeChanged);
    connect(m_pTrace, &CWidgetTrace::ymax_changed, this, &CDlgOTATrace::slotYMaxChanged);
    connect(m_pTrace, &CWidgetTrace::yrange_changed, this, &CDlgOTATrace::slotYRangeChanged);
    connect(m_pTrace, &CWidgetTrace::xrange_changed, this, &CDlgOTATrace::slotXRangeChanged);
    connect(m_pTrace, &CWidgetTrace::time_changed, this, &CDlgOTATrace::slotXChanged);

    m_bInitialised = true;
    gui_settings_changed();
    m_pTrace->setStarted(false);
}

CDlgOTATrace::~CDlgOTATrace()
{
    deleteWorker();
}

void CDlgOTATrace::connectTriggerLevel(bool bConnect)
{
    if (bConnect)
        connect(m_pTrace, &CWidgetTrace::trigger_level_changed, this, &CDlgOTATrace::slotTrigLevChanged,
                Qt::UniqueConnection);
    else
        disconnect(m_pTrace, &CWidgetTrace::trigger_level_changed, this, &CDlgOTATrace::slotTrigLevChanged);
}

CMeasDlg::Texts CDlgOTATrace::texts() const
{
    return {tr("OTA trace measurement started."), tr("OTA trace measurement stopped."),
            tr("OTA trace measurement was forced to terminate.")};
}

bool CDlgOTATrace::isEnabled()
{
    CDeviceVisa& cDevice = device();
    return cDevice.IsSimulation() || (cDevice.GetTraceEnabled() && cDevice.GetOTASingleEnabled());
}

void CDlgOTATrace::req_datasink_channels()
{
    for (const char* pszFeed : s_apszFeeds)
        emit datasink_configure(QLatin1String(pszFeed));
}

bool CDlgOTATrace::setSensor(QString sType, QString sSerial, QString sHost)
{
    if (!selectSensor(sType, sSerial, sHost))
        return false;
    CDeviceVisa& cDevice = device();
    m_bInitialised = false;
    le_holdoff->setVal(0.0, s_dMaxTrigTime, le_holdoff->getDoubleValue());
    le_dropout->setVal(0.0, s_dMaxTrigTime, le_dropout->getDoubleValue());
    config_trigger();
    le_xdiv->setVal(cDevice.GetTraceMinTime() / TraceTimeBase::iDivisions,
                    cDevice.GetTraceMaxTime() / TraceTimeBase::iDivisions, le_xdiv->getDoubleValue());
    const double dTrace = traceTime();
    le_trigpos->setMinVal(TraceTimeBase::dEarliestTrigPos);
    le_trigpos->setMaxVal(-cDevice.GetTraceMinOfs(m_cPreferences.iTrcPoints, dTrace));
    m_dTrigPosFraction = le_trigpos->getDoubleValue() / dTrace;
    m_bInitialised = true;
    gui_settings_changed();
    cb_trgout->setEnabled(cDevice.GetNewSensorGeneration());
    return true;
}

void CDlgOTATrace::showSimulation(bool bSimulation)
{
    m_pTrace->setSimulation(bSimulation);
}

void CDlgOTATrace::sensor_info_receive(QString sKey, QString sValue)
{
    QCheckBox* const apBoxes[s_iAntennas] = {cb_ant1, cb_ant2, cb_ant3};
    if (sKey == QLatin1String("_INIT_")) {
        for (QCheckBox* pBox : apBoxes)
            pBox->hide();
    } else if (sKey == QLatin1String("ota")) {
        const uint uBits = sValue.toUInt();
        for (int i = 0; i < s_iAntennas; ++i)
            apBoxes[i]->setVisible((uBits >> i) & 1u);
    }
}

void CDlgOTATrace::config_trigger()
{
    CDeviceVisa& cDevice = device();
    const double dLower = m_dOffset + cDevice.GetMinTrigLev();
    const double dUpper = m_dOffset + cDevice.GetMaxTrigLev();
    connectTriggerLevel(false);
    m_pTrace->SetMinTrgLev(dLower - m_dOffset);
    m_pTrace->SetMaxTrgLev(dUpper - m_dOffset);
    connectTriggerLevel(true);
    le_triglev->setVal(dLower, dUpper, le_triglev->getDoubleValue());
}

void CDlgOTATrace::hideEvent(QHideEvent*)
{
}

// Section toggles.

void CDlgOTATrace::gui_show_channels()
{
    w_channels->setVisible(tb_channels->isChecked());
}

void CDlgOTATrace::gui_show_vertical()
{
    w_vertical->setVisible(tb_vertical->isChecked());
}

void CDlgOTATrace::gui_show_horiz()
{
    w_horiz->setVisible(tb_horiz->isChecked());
}

void CDlgOTATrace::gui_show_trigger()
{
    w_trigger->setVisible(tb_trigger->isChecked());
}

void CDlgOTATrace::gui_show_averaging()
{
    w_averaging->setVisible(tb_averaging->isChecked());
}

void CDlgOTATrace::gui_show_meas()
{
    w_measurements->setVisible(tb_meas->isChecked());
}

void CDlgOTATrace::gui_mkrsettings()
{
    m_pTrace->ShowMkrDlg();
}

// Run control.

void CDlgOTATrace::showStarted()
{
    pb_autoset->setEnabled(true);
    m_pTrace->setStarted(true);
    m_pTrace->update();
}

void CDlgOTATrace::showStopped()
{
    pb_autoset->setEnabled(false);
    m_pTrace->setStarted(false);
    m_pTrace->SetTrigWaiting(false, QDateTime::currentDateTime());
    m_pTrace->update();
}

void CDlgOTATrace::clearDisplay()
{
    m_pTrace->ClearAll();
    m_pTrace->update();
}

// Results.

void CDlgOTATrace::meas_hasdata()
{
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    double dTime = 0.0;
    if (!m_pMeas->getData(*pData, &dTime)) {
        emit send_message(tr("Measurement error. See log for details."));
        Tracer::Error(tr("Cannot read data from measurement thread."));
        return;
    }
    showResult(*pData, dTime);
}

void CDlgOTATrace::showResult(const CDeviceZrmZ::TrcData& cData, double dTime)
{
    if (cData.bOverrange) {
        m_pTrace->SetCenterText(tr("! Level Overrange !"));
        emit send_message(tr("Level overrange. Reduce power immediately!"));
        m_bOverrangeShown = true;
        return;
    }
    m_pTrace->setMinLogLevel(cData.dFloor + m_dOffset);
    m_pTrace->SetTraceData(cData.iPoints, cData.adAvg, cData.adPeak, cData.adRandom);
    m_pTrace->SetInfoMeasTime(long(cData.lDurationMs), m_bShowMeasTime);
    if (m_bOverrangeShown) {
        m_pTrace->SetCenterText(QString());
        m_bOverrangeShown = false;
    }
    m_pTrace->update();
    sendFeeds(dTime);
}

void CDlgOTATrace::sendFeeds(double dTime)
{
    double adGate[s_iGateFeeds] = {};
    if (m_pTrace->GetOTAGateMeas(adGate[0], adGate[1], adGate[2])) {
        for (int i = 0; i < s_iGateFeeds; ++i)
            emit datasink_send_data(QLatin1String(s_apszFeeds[i]), adGate[i], dTime);
    }
    bool bRefValid = false;
    double dRef = 0.0;
    bool abValid[s_iDeltaMarkers] = {};
    double adRatio[s_iDeltaMarkers] = {};
    double adTime[s_iDeltaMarkers] = {};
    if (!m_pTrace->GetMarkerMeas(bRefValid, dRef, abValid, adRatio, adTime))
        return;
    if (bRefValid)
        emit datasink_send_data(QLatin1String(s_apszFeeds[s_iGateFeeds]), dRef, dTime);
    for (int i = 0; i < s_iDeltaMarkers; ++i) {
        if (!abValid[i])
            continue;
        const int iFeed = s_iGateFeeds + 1 + 2 * i;
        emit datasink_send_data(QLatin1String(s_apszFeeds[iFeed]), adRatio[i], dTime);
        emit datasink_send_data(QLatin1String(s_apszFeeds[iFeed + 1]), adTime[i], dTime);
    }
}

void CDlgOTATrace::meas_no_trigger(QDateTime cTime)
{
    m_pTrace->SetTrigWaiting(true, cTime);
}

void CDlgOTATrace::meas_trigger_changed(double dLevel, double dMin, double dMax)
{
    Tracer::Info(QStringLiteral("New trigger level [%1 dBm ... %2 dBm] is %3 dBm")
                     .arg(dMin, 0, 'f', 2)
                     .arg(dMax, 0, 'f', 2)
                     .arg(dLevel, 0, 'f', 2));
    connectTriggerLevel(false);
    m_pTrace->SetMinTrgLev(dMin - m_dOffset);
    m_pTrace->SetMaxTrgLev(dMax - m_dOffset);
    m_pTrace->SetTrigLevdBm(dLevel - m_dOffset);
    connectTriggerLevel(true);
    const bool bWas = beginChange();
    le_triglev->setVal(dMin, dMax, dLevel);
    m_bInitialised = bWas;
}

// Configuration.

double CDlgOTATrace::traceTime() const
{
    return TraceTimeBase::iDivisions * le_xdiv->getDoubleValue();
}

int CDlgOTATrace::sourceCode() const
{
    const int iIndex = cb_trgsrc->currentIndex();
    return iIndex >= 0 && iIndex < int(std::size(s_aiSources)) ? s_aiSources[iIndex] : s_aiSources[0];
}

int CDlgOTATrace::averagingCount() const
{
    const QString sText = cb_averaging->currentText();
    if (sText.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0)
        return 1;
    return qMax(1, sText.toInt());
}

void CDlgOTATrace::gui_settings_changed()
{
    if (!m_bInitialised)
        return;
    QCheckBox* const apBoxes[s_iAntennas] = {cb_ant1, cb_ant2, cb_ant3};
    bool abOn[s_iAntennas];
    for (int i = 0; i < s_iAntennas; ++i)
        abOn[i] = apBoxes[i]->isChecked() && !apBoxes[i]->isHidden();
    if (!abOn[0] && !abOn[1] && !abOn[2]) {
        cb_ant1->setChecked(true);
        abOn[0] = true;
    }
    const int iFirstOn = abOn[0] ? 0 : (abOn[1] ? 1 : 2);
    if (cb_trgsrc->currentIndex() < s_iAntennas && !abOn[qMax(0, cb_trgsrc->currentIndex())]) {
        const QSignalBlocker cQuiet(cb_trgsrc);
        cb_trgsrc->setCurrentIndex(iFirstOn);
    }

    const int iSource = sourceCode();
    const int iMode = cb_trgmode->currentIndex() + 1;
    const bool bFreeRun = iMode == s_iModeFreeRun;
    for (QWidget* pControl : {static_cast<QWidget*>(cb_trgsrc), static_cast<QWidget*>(tb_trgslope_rise),
                              static_cast<QWidget*>(tb_trgslope_fall), static_cast<QWidget*>(le_holdoff),
                              static_cast<QWidget*>(cb_averaging)})
        pControl->setEnabled(!bFreeRun);
    cb_enmmeas->setEnabled(true);
    pb_trig->setEnabled(iMode == s_iModeSingle);
    const bool bLevel = isAntenna(iSource) && !bFreeRun;
    for (QtNumericEdit* pField : {le_triglev, le_hystheresis, le_dropout})
        pField->setEnabled(bLevel);

    const double dDiv = le_xdiv->getDoubleValue();
    const double dTrace = traceTime();
    const double dTrigPos = le_trigpos->getDoubleValue();
    m_dTrigPosFraction = dTrigPos / dTrace;

    CDeviceZrmZ::TrcConfig cConfig;
    cConfig.dFreq = m_dFreq;
    cConfig.dOffset = m_dOffset;
    cConfig.dTraceTime = dTrace;
    cConfig.dTraceOffset = -dTrigPos;
    triggerPanel().toConfig(cConfig);
    cConfig.iTrigSource = iSource;
    cConfig.iTrigMode = iMode;
    cConfig.iAvgCount = bFreeRun ? 1 : averagingCount();
    cConfig.iPoints = m_cPreferences.iTrcPoints;
    cConfig.bGamma = m_bGammaEnable;
    cConfig.dGammaMag = m_dGammaMag;
    cConfig.dGammaPhase = m_dGammaPhase;
    cConfig.bSParam = m_bSParaEnable;
    cConfig.iSParamDevice = m_iSParaDevice;
    cConfig.bOTA = true;
    cConfig.ucChannelMask = quint8((abOn[0] ? 1 : 0) | (abOn[1] ? 2 : 0) | (abOn[2] ? 4 : 0));
    cConfig.bPulseAnalysis = false;
    cConfig.sCommands = m_sCommands;
    m_pMeas->SetupTrace(cConfig, m_cPreferences.iURate);

    showTraceConfig(*m_pTrace, cConfig, m_cPreferences, dDiv, dTrigPos, m_dOffset);
    m_pTrace->SetTrgLineDim(!isAntenna(iSource));
    m_pTrace->SetMarkerDisplayState(cb_enmmeas->isChecked());
    m_pTrace->update();
    m_pTrace->SetTraceEnable(abOn);
}

void CDlgOTATrace::setOffset(double dOfs)
{
    const bool bWas = beginChange();
    if (dOfs < -s_dMaxOffset) {
        dOfs = -s_dMaxOffset;
        emit send_message(tr("Offset limit reached (-200.0)."));
    } else if (dOfs > s_dMaxOffset) {
        dOfs = s_dMaxOffset;
        emit send_message(tr("Offset limit reached (+200.0)."));
    }
    const double dDelta = dOfs - m_dOffset;
    const double dLevel = le_triglev->getDoubleValue();
    le_triglev->setMinVal(le_triglev->getMinVal() + dDelta);
    le_triglev->setMaxVal(le_triglev->getMaxVal() + dDelta);
    le_triglev->setVal(dLevel + dDelta);
    connectTriggerLevel(false);
    m_pTrace->SetMinTrgLev(le_triglev->getMinVal() - dOfs);
    m_pTrace->SetMaxTrgLev(le_triglev->getMaxVal() - dOfs);
    m_pTrace->SetTrigLevdBm(le_triglev->getDoubleValue() - dOfs);
    connectTriggerLevel(true);
    m_pTrace->setOffsetdBm(dOfs);
    m_dOffset = dOfs;
    endChange(bWas);
}

void CDlgOTATrace::setFreqGHz(double dFreq)
{
    CDeviceVisa& cDevice = device();
    // The limits are known once the sensor has been reached.
    if (cDevice.getCacheMaxFreq() > 0.0) {
        if (dFreq < cDevice.getCacheMinFreq()) {
            dFreq = cDevice.getCacheMinFreq();
            emit send_message(tr("Correction frequency limit reached. Using minimum value."));
        }
        if (dFreq > cDevice.getCacheMaxFreq()) {
            dFreq = cDevice.getCacheMaxFreq();
            emit send_message(tr("Correction frequency limit reached. Using maximum value."));
        }
    }
    if (m_pMainWindow && isRunning())
        QMetaObject::invokeMethod(m_pMainWindow, "updateGeneralFrequency", Qt::DirectConnection,
                                  Q_ARG(double, dFreq));
    m_dFreq = dFreq;
}

// Vertical scale.

void CDlgOTATrace::gui_yreset()
{
    m_pTrace->ResetY();
}

void CDlgOTATrace::gui_ydiv_changed_up()
{
    m_pTrace->YDivUp();
}

void CDlgOTATrace::gui_ydiv_changed_down()
{
    m_pTrace->YDivDown();
}

void CDlgOTATrace::gui_ydiv_changed_numeric(double dDiv)
{
    m_pTrace->YDivSet(dDiv);
}

void CDlgOTATrace::gui_ref_changed_numeric(double dRef)
{
    m_pTrace->setRefLevel(dRef);
}

void CDlgOTATrace::gui_ref_changed_up()
{
    le_refpos->setVal(m_pTrace->getRefUp());
}

void CDlgOTATrace::gui_ref_changed_down()
{
    le_refpos->setVal(m_pTrace->getRefDown());
}

void CDlgOTATrace::slotYMaxChanged(double dTop)
{
    disconnect(le_refpos, &QtNumericEdit::valueUpdated, this, &CDlgOTATrace::gui_ref_changed_numeric);
    le_refpos->setVal(dTop);
    m_pTrace->setRefLevel(le_refpos->getDoubleValue());
    connect(le_refpos, &QtNumericEdit::valueUpdated, this, &CDlgOTATrace::gui_ref_changed_numeric);
}

void CDlgOTATrace::slotYRangeChanged(double dRange)
{
    le_ydiv->setVal(dRange / TraceTimeBase::iDivisions);
    disconnect(m_pTrace, &CWidgetTrace::ymax_changed, this, &CDlgOTATrace::slotYMaxChanged);
    disconnect(m_pTrace, &CWidgetTrace::yrange_changed, this, &CDlgOTATrace::slotYRangeChanged);
    m_pTrace->YDivSet(le_ydiv->getDoubleValue());
    connect(m_pTrace, &CWidgetTrace::ymax_changed, this, &CDlgOTATrace::slotYMaxChanged);
    connect(m_pTrace, &CWidgetTrace::yrange_changed, this, &CDlgOTATrace::slotYRangeChanged);
}

void CDlgOTATrace::slotScalingModeChanged(bool bLinear, double dRef, double dRange)
{
    const bool bWas = beginChange();
    const double dDiv = dRange / TraceTimeBase::iDivisions;
    if (bLinear) {
        const double dFactor = std::pow(10.0, m_dOffset / 10.0);
        le_refpos->setModeLinVal(1e-8 * dFactor, 1e7 * dFactor, dRef, 3, QStringLiteral("W"), true);
        le_ydiv->setModeLinVal(1e-9, 1e6, dDiv, 3, QStringLiteral("W"), true);
    } else {
        le_refpos->setModedB(m_dOffset - 200.0, m_dOffset + 200.0, dRef, 2);
        le_refpos->setSuffix(QStringLiteral("dBm"));
        le_ydiv->setModedB(0.001, 20.0, dDiv, 2);
    }
    endChange(bWas);
}

// Time base and position.

bool CDlgOTATrace::beginChange()
{
    const bool bWas = m_bInitialised;
    m_bInitialised = false;
    return bWas;
}

void CDlgOTATrace::endChange(bool bWas)
{
    m_bInitialised = bWas;
    if (bWas)
        gui_settings_changed();
}

void CDlgOTATrace::reanchor(double dTraceTime)
{
    le_trigpos->setMinVal(TraceTimeBase::dEarliestTrigPos);
    le_trigpos->setMaxVal(-device().GetTraceMinOfs(m_cPreferences.iTrcPoints, dTraceTime));
    le_trigpos->setVal(TraceTimeBase::anchoredTrigPos(m_dTrigPosFraction, dTraceTime, le_trigpos->getMinVal(),
                                                      le_trigpos->getMaxVal()));
    m_dTrigPosFraction = le_trigpos->getDoubleValue() / dTraceTime;
}

void CDlgOTATrace::gui_xdiv_changed_numeric(double dDiv)
{
    const bool bWas = beginChange();
    reanchor(TraceTimeBase::iDivisions * dDiv);
    endChange(bWas);
}

void CDlgOTATrace::gui_xdiv_changed_faster()
{
    const TraceTimeBase::Step cStep =
        TraceTimeBase::faster(le_xdiv->getDoubleValue(), device().GetTraceMinTime());
    if (!cStep.sMessage.isEmpty())
        emit send_message(cStep.sMessage);
    if (!cStep.bApply)
        return;
    const bool bWas = beginChange();
    reanchor(TraceTimeBase::iDivisions * cStep.dDiv);
    le_xdiv->setVal(cStep.dDiv);
    endChange(bWas);
}

void CDlgOTATrace::gui_xdiv_changed_slower()
{
    const TraceTimeBase::Step cStep = TraceTimeBase::slower(le_xdiv->getDoubleValue());
    if (!cStep.sMessage.isEmpty())
        emit send_message(cStep.sMessage);
    if (!cStep.bApply)
        return;
    const bool bWas = beginChange();
    reanchor(TraceTimeBase::iDivisions * cStep.dDiv);
    le_xdiv->setVal(cStep.dDiv);
    endChange(bWas);
}

void CDlgOTATrace::slotXRangeChanged(double dDiv)
{
    le_xdiv->setVal(dDiv);
    const bool bWas = beginChange();
    reanchor(traceTime());
    endChange(bWas);
}

void CDlgOTATrace::slotXChanged(double dStart, double dEnd)
{
    // A span that rounds to no time would put no number into the fields.
    const TraceTimeBase::Span cSpan = TraceTimeBase::zoomed(dStart, dEnd);
    if (!cSpan.bValid)
        return;
    const bool bWas = beginChange();
    le_xdiv->setVal(cSpan.dDiv);
    const double dTrace = TraceTimeBase::iDivisions * cSpan.dDiv;
    le_trigpos->setMaxVal(-device().GetTraceMinOfs(m_cPreferences.iTrcPoints, dTrace));
    m_dTrigPosFraction = cSpan.dTrigPos / dTrace;
    le_trigpos->setVal(cSpan.dTrigPos);
    endChange(bWas);
}

void CDlgOTATrace::gui_xtrig_changed_left()
{
    const double dDiv = le_xdiv->getDoubleValue();
    const double dTrace = TraceTimeBase::iDivisions * dDiv;
    const TraceTimeBase::Position cPos = TraceTimeBase::left(dDiv, m_dTrigPosFraction * dTrace);
    if (!cPos.sMessage.isEmpty())
        emit send_message(cPos.sMessage);
    const bool bWas = beginChange();
    le_trigpos->setVal(cPos.dTrigPos);
    m_dTrigPosFraction = le_trigpos->getDoubleValue() / dTrace;
    endChange(bWas);
}

void CDlgOTATrace::gui_xtrig_changed_right()
{
    const double dDiv = le_xdiv->getDoubleValue();
    const double dTrace = TraceTimeBase::iDivisions * dDiv;
    const TraceTimeBase::Position cPos = TraceTimeBase::right(
        dDiv, m_dTrigPosFraction * dTrace, device().GetTraceMinOfs(m_cPreferences.iTrcPoints, dTrace));
    if (!cPos.sMessage.isEmpty())
        emit send_message(cPos.sMessage);
    const bool bWas = beginChange();
    le_trigpos->setVal(cPos.dTrigPos);
    m_dTrigPosFraction = le_trigpos->getDoubleValue() / dTrace;
    endChange(bWas);
}

void CDlgOTATrace::slotTriggerTimeChanged(double dTime)
{
    le_trigpos->setVal(-dTime);
    m_dTrigPosFraction = le_trigpos->getDoubleValue() / traceTime();
    gui_settings_changed();
}

// Trigger.

void CDlgOTATrace::slotTrigLevChanged(double dLevel)
{
    le_triglev->setVal(dLevel);
    gui_settings_changed();
}

void CDlgOTATrace::gui_trg_rise()
{
    tb_trgslope_rise->setChecked(true);
    tb_trgslope_fall->setChecked(false);
    gui_settings_changed();
}

void CDlgOTATrace::gui_trg_fall()
{
    tb_trgslope_fall->setChecked(true);
    tb_trgslope_rise->setChecked(false);
    gui_settings_changed();
}

void CDlgOTATrace::gui_trgsrc_set()
{
    gui_settings_changed();
}

void CDlgOTATrace::gui_trigger()
{
    m_pTrace->ClearAll();
    m_pMeas->trigger();
}

// Automatic adjustment.

void CDlgOTATrace::gui_autoset()
{
    if (!isRunning())
        return;
    m_pMeas->RequestAutoSet();
    m_pTrace->ClearAll();
    m_pTrace->SetCenterText(tr("Auto Adjusting..."));
}

void CDlgOTATrace::autoset_failed()
{
    QString sError;
    m_pMeas->getError(sError);
    if (!sError.isEmpty())
        Tracer::Error(sError);
    m_pTrace->SetCenterText(QString());
}

void CDlgOTATrace::autoset_finished(double dMin, double dMax, double dTrigLevel, double dTraceTime, bool bAutoTrigger,
                                    double dDropout)
{
    const bool bWas = beginChange();
    m_dTrigPosFraction = 0.0;
    le_trigpos->setVal(0.0);
    le_trigofs->setVal(0.0);
    le_triglev->setVal(dTrigLevel);
    tb_trgslope_fall->setChecked(false);
    tb_trgslope_rise->setChecked(true);
    cb_trgsrc->setCurrentIndex(0);
    cb_trgmode->setCurrentIndex(bAutoTrigger ? 0 : 1);
    le_hystheresis->setVal(0.5);
    le_holdoff->setVal(0.0);
    le_dropout->setVal(bAutoTrigger ? 0.0 : dDropout);
    cb_averaging->setCurrentIndex(cb_averaging->findText(QStringLiteral("8")));
    le_xdiv->setVal(dTraceTime / TraceTimeBase::iDivisions);
    gui_xdiv_changed_slower();
    le_trigpos->setVal(le_xdiv->getDoubleValue());
    if (m_pTrace->IsLinearMode()) {
        const double dTop = std::pow(10.0, dMax / 10.0) / 1000.0;
        const double dBottom = std::pow(10.0, dMin / 10.0) / 1000.0;
        const double dFactor = std::pow(10.0, m_dOffset / 10.0);
        slotScalingModeChanged(true, dTop * dFactor, (dTop - dBottom) * dFactor);
    } else {
        slotScalingModeChanged(false, m_dOffset + dMax, dMax - dMin);
    }
    m_pTrace->SetCenterText(QString());
    endChange(bWas);
}

// Settings.

void CDlgOTATrace::writeSettings(QSettings* pSettings)
{
    pSettings->beginGroup(QLatin1String(s_pszGroup));
    const auto write = [pSettings](const char* pszKey, const QVariant& cValue) {
        pSettings->setValue(QLatin1String(pszKey), cValue);
    };
    write("trc.index.trgsource", cb_trgsrc->currentIndex());
    write("trc.index.trgmode", cb_trgmode->currentIndex());
    write("trc.index.trgslp", tb_trgslope_rise->isChecked() ? 0 : 1);
    write("trc.val.holdoff", le_holdoff->getDoubleValue());
    write("trc.step.holdoff", le_holdoff->getStepping());
    write("trc.val.droupot", le_dropout->getDoubleValue());
    write("trc.step.droupot", le_dropout->getStepping());
    write("trc.val.triglev", le_triglev->getDoubleValue());
    write("trc.step.triglev", le_triglev->getStepping());
    write("trc.val.hysteresis", le_hystheresis->getDoubleValue());
    write("trc.step.hysteresis", le_hystheresis->getStepping());
    write("trc.index.avg", cb_averaging->currentIndex());
    write("trc.val.xdiv", le_xdiv->getDoubleValue());
    write("trc.val.xofs", le_trigofs->getDoubleValue());
    write("trc.val.xofspercent", m_dTrigPosFraction * 100.0);
    write("trc.ant1.en", cb_ant1->isChecked() ? 1 : 0);
    write("trc.ant2.en", cb_ant2->isChecked() ? 1 : 0);
    write("trc.ant3.en", cb_ant3->isChecked() ? 1 : 0);
    write("gui.aver.vis", tb_averaging->isChecked() ? 1 : 0);
    write("gui.chan.vis", tb_channels->isChecked() ? 1 : 0);
    write("gui.horiz.vis", tb_horiz->isChecked() ? 1 : 0);
    write("gui.meas.vis", tb_meas->isChecked() ? 1 : 0);
    write("gui.trig.vis", tb_trigger->isChecked() ? 1 : 0);
    write("gui.vert.vis", tb_vertical->isChecked() ? 1 : 0);
    pSettings->endGroup();
    m_pTrace->writeSettings(pSettings, QLatin1String(s_pszChartPrefix));
}

void CDlgOTATrace::readSettings(QSettings* pSettings)
{
    m_bInitialised = false;
    pSettings->beginGroup(QLatin1String(s_pszGroup));
    const auto number = [pSettings](const char* pszKey, double dDefault) {
        return pSettings->value(QLatin1String(pszKey), dDefault).toDouble();
    };
    const auto integer = [pSettings](const char* pszKey, int iDefault) {
        return pSettings->value(QLatin1String(pszKey), iDefault).toInt();
    };
    const auto index = [&](QComboBox* pList, const char* pszKey, int iDefault) {
        const int iIndex = integer(pszKey, iDefault);
        pList->setCurrentIndex(iIndex >= 0 && iIndex < pList->count() ? iIndex : iDefault);
    };
    const auto field = [&](QtNumericEdit* pField, const char* pszValue, double dValue, const char* pszStep,
                           double dStep) {
        pField->setVal(number(pszValue, dValue));
        pField->setStepping(number(pszStep, dStep));
    };
    index(cb_trgsrc, "trc.index.trgsource", 0);
    index(cb_trgmode, "trc.index.trgmode", 0);
    const bool bRising = integer("trc.index.trgslp", 0) == 0;
    tb_trgslope_rise->setChecked(bRising);
    tb_trgslope_fall->setChecked(!bRising);
    field(le_holdoff, "trc.val.holdoff", 0.0, "trc.step.holdoff", 0.1);
    field(le_dropout, "trc.val.droupot", 0.0, "trc.step.droupot", 0.1);
    field(le_triglev, "trc.val.triglev", -10.0, "trc.step.triglev", 1.0);
    field(le_hystheresis, "trc.val.hysteresis", 0.1, "trc.step.hysteresis", 0.1);
    index(cb_averaging, "trc.index.avg", 6);
    le_xdiv->setVal(number("trc.val.xdiv", 1e-5));
    le_trigofs->setVal(number("trc.val.xofs", 0.0));
    m_dTrigPosFraction = number("trc.val.xofspercent", 50.0) / 100.0;
    le_trigpos->setVal(m_dTrigPosFraction * traceTime());
    cb_ant1->setChecked(integer("trc.ant1.en", 1) != 0);
    cb_ant2->setChecked(integer("trc.ant2.en", 1) != 0);
    cb_ant3->setChecked(integer("trc.ant3.en", 1) != 0);
    if (!cb_ant1->isChecked() && !cb_ant2->isChecked() && !cb_ant3->isChecked())
        cb_ant1->setChecked(true);
    const auto visible = [&](QToolButton* pToggle, const char* pszKey, int iDefault) {
        pToggle->setChecked(integer(pszKey, iDefault) != 0);
    };
    visible(tb_averaging, "gui.aver.vis", 1);
    visible(tb_channels, "gui.chan.vis", 0);
    visible(tb_horiz, "gui.horiz.vis", 1);
    visible(tb_meas, "gui.meas.vis", 0);
    visible(tb_trigger, "gui.trig.vis", 1);
    visible(tb_vertical, "gui.vert.vis", 1);
    pSettings->endGroup();
    gui_show_channels();
    gui_show_trigger();
    gui_show_averaging();
    gui_show_meas();
    gui_show_vertical();
    gui_show_horiz();
    m_pTrace->readSettings(pSettings, QLatin1String(s_pszChartPrefix));
    m_bInitialised = true;
    gui_settings_changed();
}

void CDlgOTATrace::setDebugOptions(QStringList& lstOptions)
{
    m_bShowMeasTime = false;
    m_sCommands.clear();
    bool bThick = false;
    bool bNoInfo = false;
    const QString sPrefix = QLatin1String(s_pszOptions);
    for (const QString& sLine : lstOptions) {
        QString sKey;
        QString sValue;
        if (!CMeasOptions::split(sLine, sKey, sValue))
            continue;
        const auto option = [&](const char* pszWord) {
            return sKey.contains(sPrefix + QLatin1String(pszWord), Qt::CaseInsensitive);
        };
        if (option("meastime"))
            m_bShowMeasTime = sValue.toInt() != 0;
        if (option("thick"))
            bThick = sValue.toInt() != 0;
        if (option("noinfo"))
            bNoInfo = sValue.toInt() != 0;
        if (option("cmd")) {
            if (!m_sCommands.isEmpty())
                m_sCommands += QLatin1Char(';');
            m_sCommands += sValue;
        }
    }
    m_pTrace->bThickTraces = bThick;
    m_pTrace->bReadingsHidden = bNoInfo;
    m_pTrace->update();
}

// Printout and exports.

QImage CDlgOTATrace::graphics(bool bPrintColours, bool bCustomSize, int iWidth, int iHeight)
{
    return CGraphicsExport::plotImage(*m_pTrace, bPrintColours,
                                      CGraphicsExport::imageSize(bCustomSize, iWidth, iHeight));
}

void CDlgOTATrace::hardcopy(bool bCustomSize, int iWidth, int iHeight)
{
    CGraphicsExport::print(this, [&]() {
        CWindowReport cPage;
        cPage.sTitle = tr("OTA Trace Printout");
        cPage.sSection = QStringLiteral("Filter");
        const auto setting = [](const char* pszLabel, const QString& sValue) {
            return CWindowReport::Row(QLatin1String(pszLabel), sValue);
        };
        cPage.lstRows << CWindowReport::sensorRows(cb_averaging->currentText(), device())
                      << setting("Mode:", cb_trgmode->currentText()) << setting("Source:", cb_trgsrc->currentText())
                      << setting("Slope:", tb_trgslope_rise->isChecked() ? QStringLiteral("Rising Edge")
                                                                          : QStringLiteral("Falling Edge"))
                      << CWindowReport::triggerRows(le_triglev->getDoubleValue(), le_hystheresis->getDoubleValue(),
                                                    le_holdoff->getDoubleValue(), le_dropout->getDoubleValue());
        cPage.cPlot = graphics(true, bCustomSize, iWidth, iHeight);
        return cPage;
    });
}

void CDlgOTATrace::savedata(QString sSeparator)
{
    const QString sFile = CFileDialogs::getSaveFileName(this, QStringLiteral("Save data as"), QStringLiteral("/home/"),
                                                        QStringLiteral("*.csv"));
    if (sFile.isEmpty())
        return;
    const QString sText = tr("Saving trace data...");
    emit send_message(sText);
    Tracer::Info(sText);
    if (!m_pTrace->save_data(sFile, sSeparator))
        Tracer::Error(tr("Failed."));
}

void CDlgOTATrace::copytoclipboard(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight)
{
    sendToClipboard(graphics(!bNoInvert, bCustomSize, iWidth, iHeight));
}

void CDlgOTATrace::savetofile(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight)
{
    saveImageFile(graphics(!bNoInvert, bCustomSize, iWidth, iHeight));
}

CTraceTriggerPanel CDlgOTATrace::triggerPanel() const
{
    return {le_triglev, le_hystheresis, le_trigofs, le_holdoff, le_dropout, tb_trgslope_rise, cb_trgout};
}
