#include "TraceDlg.h"

#include "CDlgAutopulse.h"
#include "CDlgAutopulseDbg.h"
#include "CMeasOptions.h"
#include "CMeasTrace.h"
#include "CZeroLamp.h"
#include "DisplayImages.h"

#include <QGridLayout>
#include <QHideEvent>
#include <QMenuBar>
#include <QSettings>

#include <cmath>

namespace {

constexpr int s_iDivisions = 10;
constexpr double s_dMaxTrigPos = 1.0;  // s before the trace start
constexpr double s_dMaxTrigTime = 1.0; // s: holdoff and dropout with a sensor

// The pulse-analysis record of the settings reader's defaults.
CWidgetTrace::TPulseSettings defaultPulseSettings()
{
    CWidgetTrace::TPulseSettings c {};
    c.dLowLevel = 10.0;
    c.dMidLevel = 50.0;
    c.dHighLevel = 90.0;
    return c;
}

// The result switches by key, in the record's order.
const struct
{
    const char* pszKey;
    bool CWidgetTrace::TPulseSettings::*pbField;
} s_acResultKeys[] = {
    {"ap.en.duty", &CWidgetTrace::TPulseSettings::bShowDutyCycle},
    {"ap.en.pw", &CWidgetTrace::TPulseSettings::bShowPulseDuration},
    {"ap.en.period", &CWidgetTrace::TPulseSettings::bShowPulsePeriod},
    {"ap.en.rise", &CWidgetTrace::TPulseSettings::bShowRiseTime},
    {"ap.en.rpos", &CWidgetTrace::TPulseSettings::bShowRisingEdge},
    {"ap.en.rover", &CWidgetTrace::TPulseSettings::bShowRiseOvershoot},
    {"ap.en.fall", &CWidgetTrace::TPulseSettings::bShowFallTime},
    {"ap.en.fpos", &CWidgetTrace::TPulseSettings::bShowFallingEdge},
    {"ap.en.funder", &CWidgetTrace::TPulseSettings::bShowFallUndershoot},
    {"ap.en.aver", &CWidgetTrace::TPulseSettings::bShowAvgPower},
    {"ap.en.min", &CWidgetTrace::TPulseSettings::bShowMinPower},
    {"ap.en.max", &CWidgetTrace::TPulseSettings::bShowPeakPower},
    {"ap.en.top", &CWidgetTrace::TPulseSettings::bShowTopPower},
    {"ap.en.base", &CWidgetTrace::TPulseSettings::bShowBasePower},
    {"ap.en.loref", &CWidgetTrace::TPulseSettings::bShowLowRefPower},
    {"ap.en.midref", &CWidgetTrace::TPulseSettings::bShowMidRefPower},
    {"ap.en.hiref", &CWidgetTrace::TPulseSettings::bShowHighRefPower},
};

// The order in which the writer stores them (indexes into the table above).
constexpr int s_aiResultWriteOrder[] = {3, 6, 1, 2, 12, 11, 9, 0, 4, 5, 7, 8, 10, 13, 14, 15, 16};

int flag(bool b)
{
    return b ? 1 : 0;
}

} // namespace

TraceDlg::ChartFactory& TraceDlg::chartFactory()
{
    static ChartFactory s_fnFactory = [](QWidget* pParent) { return new CWidgetTrace(pParent); };
    return s_fnFactory;
}

TraceDlg::TraceDlg(QWidget* pParent, Qt::WindowFlags eFlags)
    : CMeasDlg(CWindowIdentity::Trace, pParent, eFlags), m_pSettings(nullptr), m_pChart(nullptr), m_pMeas(nullptr),
      m_pDlgAutopulseDbg(nullptr), m_pDlgAutopulse(nullptr), m_tPulseSettings(defaultPulseSettings()),
      m_pTrace(std::make_unique<CDeviceZrmZ::TrcData>())
{
    initDisplayImages();
    Ui_win_trace::setupUi(this);
    m_pSettings = new QWidget(this);
    m_pSettings->setWindowFlags(Qt::Widget);
    Ui_win_trace_settings::setupUi(m_pSettings);
    m_pSettings->hide();
    setSettingsWidget(m_pSettings);
    for (QToolButton* pToggle : {tb_averaging, tb_meas, tb_trigger, tb_vertical, tb_horiz})
        pToggle->setProperty("expanding", true);
    l_zero->setEnabled(false);
    pb_zero->setEnabled(false);

    auto* pMenuBar = new QMenuBar(this);
    m_pChart = chartFactory()(this);
    auto* pLayout = new QGridLayout(this);
    pLayout->setObjectName(QStringLiteral("traceLayout"));
    pLayout->setMenuBar(pMenuBar);
    pLayout->addWidget(m_pChart, 0, 0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pChart->configureMenuBar(pMenuBar);
    m_pChart->setAttribute(Qt::WA_OpaquePaintEvent);
    const QString asNames[3] = {QStringLiteral("Av"), QStringLiteral("Pk "), QStringLiteral("Rnd")};
    m_pChart->SetTraceName(asNames);

    m_pDlgAutopulse = new CDlgAutopulse(this);
    m_pDlgAutopulseDbg = new CDlgAutopulseDbg(this);
    pb_autopulse->hide();
    pb_autoset->setEnabled(false);
    m_pDlgAutopulse->SetSettingsDataStruct(&m_tPulseSettings);
    m_pDlgAutopulseDbg->SetSettingsDataStruct(&m_tPulseSettings);

    m_pMeas = new CMeasTrace(this, &device());
    setWorker(m_pMeas, true);
    setZeroControls(pb_zero, l_zero);
    connect(m_pMeas, &CMeasTrace::data_available, this, &TraceDlg::meas_hasdata);
    connect(m_pMeas, &CMeasTrace::meas_error, zeroLamp(), &CZeroLamp::zeroComplete);
    connect(m_pMeas, &CMeasTrace::no_trigger, this, &TraceDlg::meas_no_trigger);
    connect(m_pMeas, &CMeasTrace::trigger_changed, this, &TraceDlg::meas_trigger_changed);
    connect(m_pMeas, &CMeasTrace::autoset_finished, this, &TraceDlg::autoset_finished);
    connect(m_pMeas, &CMeasTrace::autoset_failed, this, &TraceDlg::autoset_failed);
    connect(pb_faster, &QToolButton::clicked, this, &TraceDlg::gui_xdiv_changed_faster);
    connect(pb_slower, &QToolButton::clicked, this, &TraceDlg::gui_xdiv_changed_slower);
    connect(pb_RefLevDown, &QToolButton::clicked, this, &TraceDlg::gui_ref_changed_down);
    connect(pb_RefLevUp, &QToolButton::clicked, this, &TraceDlg::gui_ref_changed_up);
    connect(le_refpos, &QtNumericEdit::valueUpdated, this, &TraceDlg::gui_ref_changed_numeric);
    connect(pb_YDivDown, &QToolButton::clicked, this, &TraceDlg::gui_ydiv_changed_down);
    connect(pb_YDivUp, &QToolButton::clicked, this, &TraceDlg::gui_ydiv_changed_up);
    connect(le_ydiv, &QtNumericEdit::valueUpdated, this, &TraceDlg::gui_ydiv_changed_numeric);
    connect(le_xdiv, &QtNumericEdit::valueUpdated, this, &TraceDlg::gui_xdiv_changed_numeric);
    connect(pb_left, &QToolButton::clicked, this, &TraceDlg::gui_xtrig_changed_left);
    connect(pb_right, &QToolButton::clicked, this, &TraceDlg::gui_xtrig_changed_right);
    connect(pb_yreset, &QPushButton::clicked, this, &TraceDlg::gui_yreset);
    connect(pb_autoset, &QToolButton::clicked, this, &TraceDlg::gui_autoset);
    connect(pb_autopulse, &QPushButton::clicked, this, &TraceDlg::gui_autopulsesettings_dbg);
    connect(pb_pulsemeas, &QPushButton::clicked, this, &TraceDlg::gui_autopulsesettings);
    const auto changed = [this]() { gui_settings_changed(); };
    connect(cb_enpmeas, &QCheckBox::stateChanged, this, changed);
    connect(le_trigpos, &QtNumericEdit::valueUpdated, this, changed);
    connect(le_trigofs, &QtNumericEdit::valueUpdated, this, changed);
    connect(pb_trig, &QToolButton::clicked, this, &TraceDlg::gui_trigger);
    connect(tb_trgslope_rise, &QPushButton::clicked, this, &TraceDlg::gui_trg_rise);
    connect(tb_trgslope_fall, &QPushButton::clicked, this, &TraceDlg::gui_trg_fall);
    connect(cb_trgsrc, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &TraceDlg::gui_trgsrc_set);
    connect(cb_trgout, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(cb_enmmeas, &QCheckBox::stateChanged, this, changed);
    connect(pb_mkrmeas, &QPushButton::clicked, this, &TraceDlg::gui_mkrsettings);
    connect(m_pDlgAutopulse, &CPulseSettingsDialog::settingsChanged, this, &TraceDlg::gui_autopulsesettingschanged);
    connect(m_pDlgAutopulseDbg, &CPulseSettingsDialog::settingsChanged, this,
            &TraceDlg::gui_autopulsesettingschanged);
    connect(tb_trigger, &QToolButton::clicked, this, &TraceDlg::gui_show_trigger);
    connect(tb_averaging, &QToolButton::clicked, this, &TraceDlg::gui_show_averaging);
    connect(tb_meas, &QToolButton::clicked, this, &TraceDlg::gui_show_meas);
    connect(tb_vertical, &QToolButton::clicked, this, &TraceDlg::gui_show_vertical);
    connect(tb_horiz, &QToolButton::clicked, this, &TraceDlg::gui_show_horiz);

    m_dTrigPosFraction = 0.5;
    le_refpos->setModedB(-200.0, 200.0, 0.0, 2);
    le_refpos->setSuffix(QStringLiteral("dBm"));
    le_refpos->setMaxPrecision(3);
    le_ydiv->setModedB(0.001, 20.0, 10.0, 2);
    le_ydiv->setMaxPrecision(3);
    le_xdiv->setModeTime(5e-9, 0.03, 0.001, 3);
    le_holdoff->setModeTime(0.0, 0.1, 0.0, 3);
    le_dropout->setModeTime(0.0, 0.1, 0.0, 3);
    le_hystheresis->setModedB(0.0, 10.0, 0.1, 2);
    le_triglev->setModedB(-300.0, 300.0, -10.0, 2);
    le_triglev->setSuffix(QStringLiteral("dBm"));
    le_trigpos->setModeTime(-s_dMaxTrigPos, 1.0, m_dTrigPosFraction * s_iDivisions * 0.001, 3);
    le_trigpos->setStepping(0.001);
    le_trigofs->setModeTime(-0.005, 1.0, 0.0, 3);

    m_pChart->SetLinearMode(false);
    m_pChart->SetYMax(0.0);
    m_pChart->SetYMin(-100.0);
    m_pChart->SetTDiv(0.001);

    for (QComboBox* pList : {cb_averaging, cb_trgmode})
        connect(pList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    for (QtNumericEdit* pField : {le_holdoff, le_dropout, le_triglev, le_hystheresis})
        connect(pField, &QtNumericEdit::valueUpdated, this, changed);
    connect(m_pChart, &CWidgetTrace::trigger_level_changed, this, &TraceDlg::slotTrigLevChanged);
    connect(m_pChart, &CWidgetTrace::trigger_time_changed, this, &TraceDlg::slotTriggerTimeChanged);
    connect(m_pChart, &CWidgetTrace::scaling_mode_changed, this, &TraceDlg::slotScalingModeChanged);
    connect(m_pChart, &CWidgetTrace::ymax_changed, this, &TraceDlg::slotYMaxChanged);
    connect(m_pChart, &CWidgetTrace::yrange_changed, this, &TraceDlg::slotYRangeChanged);
    connect(m_pChart, &CWidgetTrace::xrange_changed, this, &TraceDlg::slotXRangeChanged);
    connect(m_pChart, &CWidgetTrace::time_changed, this, &TraceDlg::slotXChanged);

    m_bReady = true;
    gui_settings_changed();
    m_pChart->setStarted(false);
}

TraceDlg::~TraceDlg()
{
    deleteWorker();
}

CMeasDlg::Texts TraceDlg::texts() const
{
    return {tr("Trace measurement started."), tr("Trace measurement stopped."),
            tr("Trace measurement was forced to terminate.")};
}

bool TraceDlg::isEnabled()
{
    CDeviceVisa& cDevice = device();
    return cDevice.IsSimulation() || (cDevice.GetTraceEnabled() && !cDevice.GetOTASingleEnabled());
}

void TraceDlg::showSimulation(bool bSimulation)
{
    m_pChart->setSimulation(bSimulation);
}

bool TraceDlg::setSensor(QString sType, QString sSerial, QString sHost)
{
    if (!selectSensor(sType, sSerial, sHost))
        return false;
    CDeviceVisa& cDevice = device();
    m_bReady = false;
    for (QtNumericEdit* pTime : {le_holdoff, le_dropout}) {
        pTime->setMinVal(0.0);
        pTime->setMaxVal(s_dMaxTrigTime);
    }
    config_trigger();

    const bool bPulse = cDevice.GetTraceAutoPulseEnabled();
    for (QWidget* pControl : std::initializer_list<QWidget*> {cb_enpmeas, pb_autopulse, pb_pulsemeas})
        pControl->setEnabled(bPulse);
    if (!bPulse) {
        cb_enpmeas->setChecked(false);
        m_pDlgAutopulse->hide();
        m_pDlgAutopulseDbg->hide();
    }

    le_xdiv->setMaxVal(cDevice.GetTraceMaxTime() / s_iDivisions);
    le_xdiv->setMinVal(cDevice.GetTraceMinTime() / s_iDivisions);
    const double dLength = s_iDivisions * le_xdiv->getDoubleValue();
    setTrigPosRange(dLength);
    m_dTrigPosFraction = le_trigpos->getDoubleValue() / dLength;
    m_bReady = true;
    gui_settings_changed();

    cb_trgout->setEnabled(cDevice.GetNewSensorGeneration());
    m_pChart->SetFqxData(CFqxMeasData {});
    m_pChart->update();
    return true;
}

void TraceDlg::setTrigPosRange(double dLength)
{
    le_trigpos->setMinVal(-s_dMaxTrigPos);
    le_trigpos->setMaxVal(-device().GetTraceMinOfs(m_cPreferences.iTrcPoints, dLength));
}

void TraceDlg::setChartTrigger(double dMin, double dMax, double dLevel)
{
    disconnect(m_pChart, &CWidgetTrace::trigger_level_changed, this, &TraceDlg::slotTrigLevChanged);
    m_pChart->SetMinTrgLev(dMin);
    m_pChart->SetMaxTrgLev(dMax);
    if (!std::isnan(dLevel))
        m_pChart->SetTrigLevdBm(dLevel);
    connect(m_pChart, &CWidgetTrace::trigger_level_changed, this, &TraceDlg::slotTrigLevChanged);
}

void TraceDlg::config_trigger()
{
    CDeviceVisa& cDevice = device();
    const double dLowest = cDevice.GetMinTrigLev();
    const double dHighest = cDevice.GetMaxTrigLev();
    le_triglev->setMinVal(dLowest + m_dOffset);
    le_triglev->setMaxVal(dHighest + m_dOffset);
    setChartTrigger(dLowest, dHighest, std::nan(""));
}

void TraceDlg::setOffset(double dOfs)
{
    m_bReady = false;
    dOfs = limitedOffset(dOfs);
    const double dDelta = dOfs - m_dOffset;
    // The value as it was before the range moves.
    const double dLevel = le_triglev->getDoubleValue();
    le_triglev->setMinVal(le_triglev->getMinVal() + dDelta);
    le_triglev->setMaxVal(le_triglev->getMaxVal() + dDelta);
    le_triglev->setVal(dLevel + dDelta);
    setChartTrigger(le_triglev->getMinVal() - dOfs, le_triglev->getMaxVal() - dOfs,
                    le_triglev->getDoubleValue() - dOfs);
    m_pChart->setOffsetdBm(dOfs);
    m_dOffset = dOfs;
    m_bReady = true;
    gui_settings_changed();
}

void TraceDlg::setFreqGHz(double dFreq)
{
    takeFrequency(dFreq);
}

void TraceDlg::setDebugOptions(QStringList& lstOptions)
{
    m_bMeasTime = false;
    m_sExtraCommands.clear();
    bool bDebugPulse = false;
    bool bThick = false;
    bool bNoInfo = false;
    const struct
    {
        const char* pszName;
        bool* pbSwitch;
    } acSwitches[] = {{"trace.dbgautopulse", &bDebugPulse},
                      {"trace.meastime", &m_bMeasTime},
                      {"trace.thick", &bThick},
                      {"trace.noinfo", &bNoInfo}};
    for (const QString& sLine : lstOptions) {
        QString sKey;
        QString sValue;
        if (!CMeasOptions::split(sLine, sKey, sValue))
            continue;
        for (const auto& cSwitch : acSwitches) {
            if (sKey.contains(QLatin1String(cSwitch.pszName), Qt::CaseInsensitive))
                *cSwitch.pbSwitch = sValue.toInt() != 0;
        }
        if (sKey.contains(QLatin1String("trace.cmd"), Qt::CaseInsensitive)) {
            if (!m_sExtraCommands.isEmpty())
                m_sExtraCommands += QLatin1Char(';');
            m_sExtraCommands += sValue;
        }
    }
    m_pChart->bThickTraces = bThick;
    m_pChart->bReadingsHidden = bNoInfo;
    pb_autopulse->setVisible(bDebugPulse);
    m_pChart->update();
}

void TraceDlg::writeSettings(QSettings* pSettings)
{
    pSettings->beginGroup(QStringLiteral("Marker"));
    pSettings->setValue(QStringLiteral("mkr.state.enable"), flag(cb_enmmeas->isChecked()));
    pSettings->endGroup();

    pSettings->beginGroup(QStringLiteral("Trace"));
    const auto field = [pSettings](const char* pszValue, const char* pszStep, const QtNumericEdit* pField) {
        pSettings->setValue(QLatin1String(pszValue), pField->getDoubleValue());
        pSettings->setValue(QLatin1String(pszStep), pField->getStepping());
    };
    pSettings->setValue(QStringLiteral("trc.index.trgsource"), cb_trgsrc->currentIndex());
    pSettings->setValue(QStringLiteral("trc.index.trgmode"), cb_trgmode->currentIndex());
    pSettings->setValue(QStringLiteral("trc.index.trgslp"), tb_trgslope_rise->isChecked() ? 0 : 1);
    field("trc.val.holdoff", "trc.step.holdoff", le_holdoff);
    field("trc.val.droupot", "trc.step.droupot", le_dropout);
    field("trc.val.triglev", "trc.step.triglev", le_triglev);
    field("trc.val.hysteresis", "trc.step.hysteresis", le_hystheresis);
    pSettings->setValue(QStringLiteral("trc.index.avg"), cb_averaging->currentIndex());
    pSettings->setValue(QStringLiteral("trc.val.xdiv"), le_xdiv->getDoubleValue());
    pSettings->setValue(QStringLiteral("trc.val.xofs"), le_trigofs->getDoubleValue());
    pSettings->setValue(QStringLiteral("trc.val.xofspercent"), m_dTrigPosFraction * 100.0);
    pSettings->setValue(QStringLiteral("gui.aver.vis"), flag(tb_averaging->isChecked()));
    pSettings->setValue(QStringLiteral("gui.horiz.vis"), flag(tb_horiz->isChecked()));
    pSettings->setValue(QStringLiteral("gui.meas.vis"), flag(tb_meas->isChecked()));
    pSettings->setValue(QStringLiteral("gui.trig.vis"), flag(tb_trigger->isChecked()));
    pSettings->setValue(QStringLiteral("gui.vert.vis"), flag(tb_vertical->isChecked()));
    pSettings->endGroup();

    pSettings->beginGroup(QStringLiteral("AutoPulse"));
    const CWidgetTrace::TPulseSettings& c = m_tPulseSettings;
    pSettings->setValue(QStringLiteral("ap.state.en"), cb_enpmeas->isChecked());
    pSettings->setValue(QStringLiteral("ap.val.volt"), flag(c.bVoltage));
    pSettings->setValue(QStringLiteral("ap.val.algo"), c.iAlgorithm);
    pSettings->setValue(QStringLiteral("ap.en.highres"), flag(c.bHighRes));
    pSettings->setValue(QStringLiteral("ap.val.lo"), c.dLowLevel);
    pSettings->setValue(QStringLiteral("ap.val.mid"), c.dMidLevel);
    pSettings->setValue(QStringLiteral("ap.val.hi"), c.dHighLevel);
    for (int iIndex : s_aiResultWriteOrder)
        pSettings->setValue(QLatin1String(s_acResultKeys[iIndex].pszKey), flag(c.*s_acResultKeys[iIndex].pbField));
    pSettings->endGroup();

    m_pChart->writeSettings(pSettings, QString());
}

void TraceDlg::readSettings(QSettings* pSettings)
{
    m_bReady = false;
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

    pSettings->beginGroup(QStringLiteral("Marker"));
    if (integer("mkr.state.enable", 0) != 0)
        cb_enmmeas->setChecked(true);
    pSettings->endGroup();

    pSettings->beginGroup(QStringLiteral("Trace"));
    index(cb_trgsrc, "trc.index.trgsource", 0);
    index(cb_trgmode, "trc.index.trgmode", 0);
    const bool bRise = integer("trc.index.trgslp", 0) == 0;
    tb_trgslope_rise->setChecked(bRise);
    tb_trgslope_fall->setChecked(!bRise);
    field(le_holdoff, "trc.val.holdoff", 0.0, "trc.step.holdoff", 0.1);
    field(le_dropout, "trc.val.droupot", 0.0, "trc.step.droupot", 0.1);
    field(le_triglev, "trc.val.triglev", -10.0, "trc.step.triglev", 1.0);
    field(le_hystheresis, "trc.val.hysteresis", 0.1, "trc.step.hysteresis", 0.1);
    index(cb_averaging, "trc.index.avg", 6);
    le_xdiv->setVal(number("trc.val.xdiv", 1e-5));
    le_trigofs->setVal(number("trc.val.xofs", 0.0));
    m_dTrigPosFraction = number("trc.val.xofspercent", 50.0) / 100.0;
    le_trigpos->setVal(le_xdiv->getDoubleValue() * m_dTrigPosFraction * s_iDivisions);
    tb_averaging->setChecked(integer("gui.aver.vis", 1) != 0);
    tb_horiz->setChecked(integer("gui.horiz.vis", 1) != 0);
    tb_meas->setChecked(integer("gui.meas.vis", 0) != 0);
    tb_trigger->setChecked(integer("gui.trig.vis", 1) != 0);
    tb_vertical->setChecked(integer("gui.vert.vis", 1) != 0);
    showSections();
    pSettings->endGroup();

    pSettings->beginGroup(QStringLiteral("AutoPulse"));
    CWidgetTrace::TPulseSettings& c = m_tPulseSettings;
    if (pSettings->value(QStringLiteral("ap.state.en"), false).toBool())
        cb_enpmeas->setChecked(true);
    c.bVoltage = integer("ap.val.volt", 0) != 0;
    c.iAlgorithm = integer("ap.val.algo", 0);
    c.bHighRes = integer("ap.en.highres", 0) != 0;
    c.dLowLevel = number("ap.val.lo", 10.0);
    c.dMidLevel = number("ap.val.mid", 50.0);
    c.dHighLevel = number("ap.val.hi", 90.0);
    for (const auto& cKey : s_acResultKeys)
        c.*cKey.pbField = integer(cKey.pszKey, 0) != 0;
    pSettings->endGroup();

    m_pChart->readSettings(pSettings, QString());
    reloadPulseDialogs();
    m_pMeas->setAutoPulsePara(m_tPulseSettings);
    reloadPulseDialogs();
    m_bReady = true;
    gui_settings_changed();
}

void TraceDlg::reloadPulseDialogs()
{
    m_pDlgAutopulseDbg->updateConfig();
    m_pDlgAutopulse->updateConfig();
}

void TraceDlg::showSections()
{
    gui_show_trigger();
    gui_show_averaging();
    gui_show_meas();
    gui_show_vertical();
    gui_show_horiz();
}

void TraceDlg::gui_show_trigger()
{
    w_trigger->setVisible(tb_trigger->isChecked());
}

void TraceDlg::gui_show_averaging()
{
    w_averaging->setVisible(tb_averaging->isChecked());
}

void TraceDlg::gui_show_meas()
{
    w_measurements->setVisible(tb_meas->isChecked());
}

void TraceDlg::gui_show_vertical()
{
    w_vertical->setVisible(tb_vertical->isChecked());
}

void TraceDlg::gui_show_horiz()
{
    w_horiz->setVisible(tb_horiz->isChecked());
}

void TraceDlg::gui_autopulsesettings()
{
    m_pDlgAutopulse->updateConfig();
    m_pDlgAutopulse->show();
    m_pDlgAutopulse->raise();
}

void TraceDlg::gui_autopulsesettings_dbg()
{
    m_pDlgAutopulseDbg->updateConfig();
    m_pDlgAutopulseDbg->show();
    m_pDlgAutopulseDbg->raise();
}

void TraceDlg::gui_autopulsesettingschanged()
{
    m_pMeas->setAutoPulsePara(m_tPulseSettings);
    reloadPulseDialogs();
}

void TraceDlg::gui_mkrsettings()
{
    m_pChart->ShowMkrDlg();
}

void TraceDlg::changeEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::LanguageChange) {
        Ui_win_trace::retranslateUi(this);
        Ui_win_trace_settings::retranslateUi(m_pSettings);
    }
    CMeasDlg::changeEvent(pEvent);
}

void TraceDlg::hideEvent(QHideEvent* pEvent)
{
    m_pDlgAutopulse->hide();
    CMeasDlg::hideEvent(pEvent);
}
