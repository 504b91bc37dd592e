/*
 * Links the controls, the chart and the trace worker of a trace window, and turns the control
 * values into the device's configuration, the stored settings and the printed page.
 * setTraceControls() must run first, since the other methods use the chart and controls it stores;
 * finishSetup() then marks the window ready. Larger changes run between beginChange() and
 * endChange(), which hold m_bReady false and call gui_settings_changed() once at the end. The
 * trigger level field includes the offset, the chart's trigger level does not. Fields keep the
 * value asked for beside the one shown, so a narrow sensor range does not lose an entry.
 */
#include "CTraceWindow.h"

#include "CFileDialogs.h"
#include "CGraphicsExport.h"
#include "CMeasOptions.h"
#include "CTraceWorker.h"
#include "CWidgetTrace.h"
#include "QtNumericEdit.h"
#include "TraceTimeBase.h"
#include "Tracer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QMenuBar>
#include <QSettings>

#include <cmath>

namespace {

constexpr double s_dMaxTrigTime = 1.0;  // s: holdoff and dropout with a sensor
constexpr double s_dIdleTrigTime = 0.1; // s: the same before a sensor is selected

// Toggle states are stored as 0 or 1, which readTraceSettings() reads back as integers.
int flag(bool b)
{
    return b ? 1 : 0;
}

} // namespace

// m_sOptionPrefix is chosen from m_bOTA, and members are initialised in the order of their
// declaration, so m_bOTA must stay declared before it.
CTraceWindow::CTraceWindow(CWindowIdentity::EWindow eWindow, QWidget* pParent, Qt::WindowFlags eFlags)
    : CMeasDlg(eWindow, pParent, eFlags), m_bOTA(eWindow == CWindowIdentity::OTATrace),
      m_sOptionPrefix(m_bOTA ? QStringLiteral("otatrace.") : QStringLiteral("trace."))
{
}

// Needs to run once, before finishSetup(). The fields are given their ranges while m_bReady is not
// yet set by finishSetup(), and the chart's signals are connected last, after the chart and the
// fields have their start values.
void CTraceWindow::setTraceControls(CWidgetTrace* pChart, CTraceWorker* pMeas, const Controls& cControls)
{
    m_pChart = pChart;
    m_c = cControls;

    auto* pMenuBar = new QMenuBar(this);
    auto* pLayout = new QGridLayout(this);
    pLayout->setObjectName(QStringLiteral("traceLayout"));
    pLayout->setMenuBar(pMenuBar);
    pLayout->addWidget(m_pChart, 0, 0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pChart->configureMenuBar(pMenuBar);
    // Tells Qt not to erase the background before a paint, so the chart has to paint its whole
    // area itself.
    m_pChart->setAttribute(Qt::WA_OpaquePaintEvent);
    m_pChart->SetLinearMode(false);
    m_pChart->SetYMax(0.0);
    m_pChart->SetYMin(-100.0);
    // 1 ms per division, the same figure that the set-up of le_xdiv and le_trigpos below uses;
    // change them together.
    m_pChart->SetTDiv(0.001);

    connect(pMeas, &CTraceWorker::no_trigger, this, &CTraceWindow::meas_no_trigger);
    connect(pMeas, &CTraceWorker::trigger_changed, this, &CTraceWindow::meas_trigger_changed);
    connect(pMeas, &CTraceWorker::autoset_finished, this, &CTraceWindow::autoset_finished);
    connect(pMeas, &CTraceWorker::autoset_failed, this, &CTraceWindow::autoset_failed);
    // One row per button, so a new button needs only a row here. The signal is clicked, which
    // setChecked() does not raise: code that sets a toggle must call its slot itself, as
    // readTraceSettings() does.
    const struct
    {
        QAbstractButton* pButton;
        void (CTraceWindow::*pfnSlot)();
    } acButtons[] = {{m_c.pb_faster, &CTraceWindow::gui_xdiv_changed_faster},
                     {m_c.pb_slower, &CTraceWindow::gui_xdiv_changed_slower},
                     {m_c.pb_RefLevDown, &CTraceWindow::gui_ref_changed_down},
                     {m_c.pb_RefLevUp, &CTraceWindow::gui_ref_changed_up},
                     {m_c.pb_YDivDown, &CTraceWindow::gui_ydiv_changed_down},
                     {m_c.pb_YDivUp, &CTraceWindow::gui_ydiv_changed_up},
                     {m_c.pb_left, &CTraceWindow::gui_xtrig_changed_left},
                     {m_c.pb_right, &CTraceWindow::gui_xtrig_changed_right},
                     {m_c.pb_yreset, &CTraceWindow::gui_yreset},
                     {m_c.pb_autoset, &CTraceWindow::gui_autoset},
                     {m_c.pb_trig, &CTraceWindow::gui_trigger},
                     {m_c.tb_trgslope_rise, &CTraceWindow::gui_trg_rise},
                     {m_c.tb_trgslope_fall, &CTraceWindow::gui_trg_fall},
                     {m_c.pb_mkrmeas, &CTraceWindow::gui_mkrsettings},
                     {m_c.tb_trigger, &CTraceWindow::gui_show_trigger},
                     {m_c.tb_averaging, &CTraceWindow::gui_show_averaging},
                     {m_c.tb_meas, &CTraceWindow::gui_show_meas},
                     {m_c.tb_vertical, &CTraceWindow::gui_show_vertical},
                     {m_c.tb_horiz, &CTraceWindow::gui_show_horiz}};
    for (const auto& cButton : acButtons)
        connect(cButton.pButton, &QAbstractButton::clicked, this, cButton.pfnSlot);
    connect(m_c.le_refpos, &QtNumericEdit::valueUpdated, this, &CTraceWindow::gui_ref_changed_numeric);
    connect(m_c.le_ydiv, &QtNumericEdit::valueUpdated, this, &CTraceWindow::gui_ydiv_changed_numeric);
    connect(m_c.le_xdiv, &QtNumericEdit::valueUpdated, this, &CTraceWindow::gui_xdiv_changed_numeric);
    connect(m_c.cb_trgsrc, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CTraceWindow::gui_trgsrc_set);

    // Drops the signals' differing arguments, so one handler serves number fields, lists and the
    // check box. With the window as context the connections end when it is destroyed.
    const auto changed = [this]() { gui_settings_changed(); };
    for (QtNumericEdit* pField :
         {m_c.le_trigpos, m_c.le_trigofs, m_c.le_holdoff, m_c.le_dropout, m_c.le_triglev, m_c.le_hystheresis})
        connect(pField, &QtNumericEdit::valueUpdated, this, changed);
    // Also an entry that leaves the position shown, limited by the sensor, is the one asked.
    connect(m_c.le_trigpos, &QtNumericEdit::askedUpdated, this, &CTraceWindow::takeTrigPos);
    for (QComboBox* pList : {m_c.cb_trgout, m_c.cb_averaging, m_c.cb_trgmode})
        connect(pList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(m_c.cb_enmmeas, &QCheckBox::stateChanged, this, changed);

    // The fields' modes with their signals connected, before the chart's.
    m_c.pb_autoset->setEnabled(false);
    m_c.le_refpos->setModedB(-200.0, 200.0, 0.0, 2);
    m_c.le_refpos->setSuffix(QStringLiteral("dBm"));
    m_c.le_refpos->setMaxPrecision(3);
    m_c.le_ydiv->setModedB(0.001, 20.0, 10.0, 2);
    m_c.le_ydiv->setMaxPrecision(3);
    m_c.le_xdiv->setModeTime(5e-9, 0.03, 0.001, 3);
    m_c.le_holdoff->setModeTime(0.0, s_dIdleTrigTime, 0.0, 3);
    m_c.le_dropout->setModeTime(0.0, s_dIdleTrigTime, 0.0, 3);
    m_c.le_hystheresis->setModedB(0.0, 10.0, 0.1, 2);
    m_c.le_triglev->setModedB(-300.0, 300.0, -10.0, 2);
    m_c.le_triglev->setSuffix(QStringLiteral("dBm"));
    // The start position is a fraction of the whole trace, which is the number of divisions times
    // 1 ms.
    m_c.le_trigpos->setModeTime(TraceTimeBase::dEarliestTrigPos, 1.0,
                                m_dTrigPosFraction * TraceTimeBase::iDivisions * 0.001, 3);
    m_c.le_trigpos->setStepping(0.001);
    m_c.le_trigofs->setModeTime(-0.005, 1.0, 0.0, 3);

    // Connected through its own method because setChartTrigger() has to cut and restore this one
    // connection.
    connectTriggerLevel(true);
    connect(m_pChart, &CWidgetTrace::trigger_time_changed, this, &CTraceWindow::slotTriggerTimeChanged);
    connect(m_pChart, &CWidgetTrace::scaling_mode_changed, this, &CTraceWindow::slotScalingModeChanged);
    connect(m_pChart, &CWidgetTrace::ymax_changed, this, &CTraceWindow::slotYMaxChanged);
    connect(m_pChart, &CWidgetTrace::yrange_changed, this, &CTraceWindow::slotYRangeChanged);
    connect(m_pChart, &CWidgetTrace::xrange_changed, this, &CTraceWindow::slotXRangeChanged);
    connect(m_pChart, &CWidgetTrace::time_changed, this, &CTraceWindow::slotXChanged);
}

void CTraceWindow::finishSetup()
{
    // Set before the call, so that the first configuration is already handled as that of a ready
    // window.
    m_bReady = true;
    gui_settings_changed();
    m_pChart->setStarted(false);
}

void CTraceWindow::connectTriggerLevel(bool bConnect)
{
    // Qt::UniqueConnection keeps a repeated connect from running the slot twice per signal. It
    // works for member functions but not for lambdas, so the slot must stay a method.
    if (bConnect)
        connect(m_pChart, &CWidgetTrace::trigger_level_changed, this, &CTraceWindow::slotTrigLevChanged,
                Qt::UniqueConnection);
    else
        disconnect(m_pChart, &CWidgetTrace::trigger_level_changed, this, &CTraceWindow::slotTrigLevChanged);
}

// Sets the chart's trigger limits and, unless dLevel is NaN, its level; the values are without the
// offset. The connection is cut meanwhile, since the chart's own signal would otherwise come back
// through slotTrigLevChanged() as if the user had moved the line.
void CTraceWindow::setChartTrigger(double dMin, double dMax, double dLevel)
{
    connectTriggerLevel(false);
    m_pChart->SetMinTrgLev(dMin);
    m_pChart->SetMaxTrgLev(dMax);
    if (!std::isnan(dLevel))
        m_pChart->SetTrigLevdBm(dLevel);
    connectTriggerLevel(true);
}

// Returns the earlier state, which the caller must hand to endChange(). That makes the pairs nest:
// an inner pair gets false, leaves m_bReady false and calls nothing, and only the outermost pair
// of a ready window applies the settings. Before finishSetup() no pair applies them.
bool CTraceWindow::beginChange()
{
    const bool bWas = m_bReady;
    m_bReady = false;
    return bWas;
}

void CTraceWindow::endChange(bool bWas)
{
    m_bReady = bWas;
    if (bWas)
        gui_settings_changed();
}

// Sensor, offset and configuration.

bool CTraceWindow::isEnabled()
{
    // A simulated device suits both kinds of window. A real one needs the trace option, and its
    // OTA flag must match the window: a sensor with the flag set is refused by the plain trace
    // window, one without it by the OTA window.
    CDeviceVisa& cDevice = device();
    return cDevice.IsSimulation() || (cDevice.GetTraceEnabled() && cDevice.GetOTASingleEnabled() == m_bOTA);
}

bool CTraceWindow::setSensor(QString sType, QString sSerial, QString sHost)
{
    // A refused sensor leaves the controls as they are.
    if (!selectSensor(sType, sSerial, sHost))
        return false;
    // Ranges and controls change many fields at once; the bracket turns this into one call of
    // gui_settings_changed() with the final values.
    const bool bWas = beginChange();
    takeSensorRanges();
    takeSensorControls();
    endChange(bWas);
    m_c.cb_trgout->setEnabled(device().GetNewSensorGeneration());
    return true;
}

void CTraceWindow::config_trigger()
{
    CDeviceVisa& cDevice = device();
    const double dLowest = cDevice.GetMinTrigLev();
    const double dHighest = cDevice.GetMaxTrigLev();
    // NaN leaves the chart's level alone; only its limits change here.
    setChartTrigger(dLowest, dHighest, std::nan(""));
    // The asked value is set again rather than the shown one. With an offset of 10, limits of -40
    // to 20 become -30 to 30, so an asked -35 shows as -30; a later sensor reaching down to -60
    // brings the -35 back.
    m_c.le_triglev->setVal(dLowest + m_dOffset, dHighest + m_dOffset, m_c.le_triglev->getAskedValue());
}

void CTraceWindow::takeSensorRanges()
{
    CDeviceVisa& cDevice = device();
    // Raises the limit from the idle 0.1 s to 1 s. An asked holdoff of 0.5 s, shown as 0.1 s until
    // now, appears in full.
    for (QtNumericEdit* pTime : {m_c.le_holdoff, m_c.le_dropout})
        pTime->setVal(0.0, s_dMaxTrigTime, pTime->getAskedValue());
    config_trigger();
    // A sensor without traces has the range 0 to 0: the time base keeps its
    // range and value, so that the next save does not write 0 over it.
    if (cDevice.GetTraceMaxTime() > 0.0)
        m_c.le_xdiv->setVal(cDevice.GetTraceMinTime() / TraceTimeBase::iDivisions,
                            cDevice.GetTraceMaxTime() / TraceTimeBase::iDivisions, m_c.le_xdiv->getAskedValue());
    // Comes last, so that the trace time is read after the time base has its new range.
    reanchor(traceTime());
}

void CTraceWindow::setOffset(double dOfs)
{
    const bool bWas = beginChange();
    // The limited offset replaces the request, and everything below works with it.
    dOfs = limitedOffset(dOfs);
    const double dDelta = dOfs - m_dOffset;
    QtNumericEdit* pLevel = m_c.le_triglev;
    // The value as it was asked before the range moves.
    const double dLevel = pLevel->getAskedValue();
    // Range and level move by the same step, so the level at the sensor stays the same. Going from
    // offset 0 to 10, a range of -40 to 20 with level -10 becomes -30 to 30 with level 0; the
    // chart, given the values less the offset, again gets -40, 20 and -10.
    pLevel->setVal(pLevel->getMinVal() + dDelta, pLevel->getMaxVal() + dDelta, dLevel + dDelta);
    setChartTrigger(pLevel->getMinVal() - dOfs, pLevel->getMaxVal() - dOfs, pLevel->getDoubleValue() - dOfs);
    m_pChart->setOffsetdBm(dOfs);
    // Stored after the step was taken from the old offset and before endChange(), because
    // traceConfig() reads m_dOffset.
    m_dOffset = dOfs;
    endChange(bWas);
}

CTraceTriggerPanel CTraceWindow::triggerPanel() const
{
    // The order is the contract with CTraceTriggerPanel: the first five are all QtNumericEdit
    // pointers, so a swapped pair would still compile.
    return {m_c.le_triglev, m_c.le_hystheresis, m_c.le_trigofs,    m_c.le_holdoff,
            m_c.le_dropout, m_c.tb_trgslope_rise, m_c.cb_trgout};
}

// Free run needs no trigger, so source, slope, holdoff and averaging are locked. Level, hysteresis
// and dropout also need a source that works with a level: with bLevelSource false they stay locked
// in the other modes too. The trigger button belongs to single mode alone.
void CTraceWindow::enableTriggerControls(int iMode, bool bLevelSource)
{
    const bool bFreeRun = iMode == iModeFreeRun;
    for (QWidget* pControl : std::initializer_list<QWidget*> {m_c.cb_trgsrc, m_c.tb_trgslope_rise,
                                                              m_c.tb_trgslope_fall, m_c.le_holdoff,
                                                              m_c.cb_averaging})
        pControl->setEnabled(!bFreeRun);
    m_c.cb_enmmeas->setEnabled(true);
    m_c.pb_trig->setEnabled(iMode == iModeSingle);
    for (QWidget* pField : std::initializer_list<QWidget*> {m_c.le_triglev, m_c.le_hystheresis, m_c.le_dropout})
        pField->setEnabled(bLevelSource && !bFreeRun);
}

// Collects the configuration and returns it without sending it. It takes the shown values, which
// respect the sensor's limits, whereas writeTraceSettings() mostly stores the asked ones.
CDeviceZrmZ::TrcConfig CTraceWindow::traceConfig(int iSource, int iMode, int iAvgCount) const
{
    const double dTrigPos = m_c.le_trigpos->getDoubleValue();
    CDeviceZrmZ::TrcConfig cConfig;
    cConfig.dFreq = m_dFreq;
    cConfig.dOffset = m_dOffset;
    cConfig.dTraceTime = traceTime();
    // The sign turns round: a trigger placed 2 ms after the left edge means a trace that begins 2
    // ms before the trigger, thus -0.002.
    cConfig.dTraceOffset = -dTrigPos;
    // Runs before source, mode and averaging are set, so the arguments win over a value the panel
    // might write.
    triggerPanel().toConfig(cConfig);
    cConfig.iTrigSource = iSource;
    cConfig.iTrigMode = iMode;
    cConfig.iAvgCount = iAvgCount;
    cConfig.iPoints = m_cPreferences.iTrcPoints;
    cConfig.bGamma = m_bGammaEnable;
    cConfig.dGammaMag = m_dGammaMag;
    cConfig.dGammaPhase = m_dGammaPhase;
    cConfig.bSParam = m_bSParaEnable;
    cConfig.iSParamDevice = m_iSParaDevice;
    cConfig.sCommands = m_sCommands;
    return cConfig;
}

void CTraceWindow::showConfig(const CDeviceZrmZ::TrcConfig& cConfig, bool bLevelSource)
{
    showTraceConfig(*m_pChart, cConfig, m_cPreferences, m_c.le_xdiv->getDoubleValue(),
                    m_c.le_trigpos->getDoubleValue(), m_dOffset);
    // Follows enableTriggerControls(): a source without a level has its level field locked and its
    // line dimmed.
    m_pChart->SetTrgLineDim(!bLevelSource);
    m_pChart->SetMarkerDisplayState(m_c.cb_enmmeas->isChecked());
    m_pChart->update();
}

// Markers and section toggles.

void CTraceWindow::gui_mkrsettings()
{
    m_pChart->ShowMkrDlg();
}

void CTraceWindow::gui_show_trigger()
{
    // This slot and the next four serve a click and also the loading of settings, so they read the
    // toggle's state instead of switching it.
    m_c.w_trigger->setVisible(m_c.tb_trigger->isChecked());
}

void CTraceWindow::gui_show_averaging()
{
    m_c.w_averaging->setVisible(m_c.tb_averaging->isChecked());
}

void CTraceWindow::gui_show_meas()
{
    m_c.w_measurements->setVisible(m_c.tb_meas->isChecked());
}

void CTraceWindow::gui_show_vertical()
{
    m_c.w_vertical->setVisible(m_c.tb_vertical->isChecked());
}

void CTraceWindow::gui_show_horiz()
{
    m_c.w_horiz->setVisible(m_c.tb_horiz->isChecked());
}

void CTraceWindow::setDebugOptions(QStringList& lstOptions)
{
    // Everything starts from its default, so an option that has left the list is switched off
    // again.
    m_bShowMeasTime = false;
    m_sCommands.clear();
    bool bThick = false;
    bool bNoInfo = false;
    // The table ties an option's name to its variable. A number other than 0 switches it on; 0 or
    // text that is no number switches it off, and with several lines for one option the last one
    // counts.
    const struct
    {
        const char* pszName;
        bool* pbSwitch;
    } acSwitches[] = {{"meastime", &m_bShowMeasTime}, {"thick", &bThick}, {"noinfo", &bNoInfo}};
    for (const QString& sLine : lstOptions) {
        QString sKey;
        QString sValue;
        if (!CMeasOptions::split(sLine, sKey, sValue))
            continue;
        const auto option = [&](const char* pszWord) {
            return sKey.contains(m_sOptionPrefix + QLatin1String(pszWord), Qt::CaseInsensitive);
        };
        // Gets each line that could be split, whether or not it matches an option below.
        takeDebugOption(sKey, sValue);
        for (const auto& cSwitch : acSwitches) {
            if (option(cSwitch.pszName))
                *cSwitch.pbSwitch = sValue.toInt() != 0;
        }
        // Several command lines add up instead of replacing each other: A and B become A;B. They
        // reach the configuration with the next traceConfig().
        if (option("cmd")) {
            if (!m_sCommands.isEmpty())
                m_sCommands += QLatin1Char(';');
            m_sCommands += sValue;
        }
    }
    m_pChart->bThickTraces = bThick;
    m_pChart->bReadingsHidden = bNoInfo;
    m_pChart->update();
}

// Settings.

void CTraceWindow::writeTraceSettings(QSettings* pSettings) const
{
    // Values as asked: a sensor's or the offset's range limits only what is shown.
    const auto field = [pSettings](const char* pszValue, const char* pszStep, const QtNumericEdit* pField) {
        pSettings->setValue(QLatin1String(pszValue), pField->getAskedValue());
        pSettings->setValue(QLatin1String(pszStep), pField->getStepping());
    };
    pSettings->setValue(QStringLiteral("trc.index.trgsource"), m_c.cb_trgsrc->currentIndex());
    pSettings->setValue(QStringLiteral("trc.index.trgmode"), m_c.cb_trgmode->currentIndex());
    // 0 stands for the rising edge, 1 for the falling one.
    pSettings->setValue(QStringLiteral("trc.index.trgslp"), m_c.tb_trgslope_rise->isChecked() ? 0 : 1);
    field("trc.val.holdoff", "trc.step.holdoff", m_c.le_holdoff);
    // The keys are the link to settings already stored, and readTraceSettings() spells them the
    // same way. A key changed on either side makes the value fall back to its default.
    field("trc.val.droupot", "trc.step.droupot", m_c.le_dropout);
    field("trc.val.triglev", "trc.step.triglev", m_c.le_triglev);
    field("trc.val.hysteresis", "trc.step.hysteresis", m_c.le_hystheresis);
    pSettings->setValue(QStringLiteral("trc.index.avg"), m_c.cb_averaging->currentIndex());
    pSettings->setValue(QStringLiteral("trc.val.xdiv"), m_c.le_xdiv->getAskedValue());
    pSettings->setValue(QStringLiteral("trc.val.xofs"), m_c.le_trigofs->getDoubleValue());
    // Stored in percent of the trace: 0.25 is written as 25 and divided by 100 again on reading.
    pSettings->setValue(QStringLiteral("trc.val.xofspercent"), m_dTrigPosAsked * 100.0);
    pSettings->setValue(QStringLiteral("gui.aver.vis"), flag(m_c.tb_averaging->isChecked()));
    pSettings->setValue(QStringLiteral("gui.horiz.vis"), flag(m_c.tb_horiz->isChecked()));
    pSettings->setValue(QStringLiteral("gui.meas.vis"), flag(m_c.tb_meas->isChecked()));
    pSettings->setValue(QStringLiteral("gui.trig.vis"), flag(m_c.tb_trigger->isChecked()));
    pSettings->setValue(QStringLiteral("gui.vert.vis"), flag(m_c.tb_vertical->isChecked()));
}

// Missing keys give the defaults written here. There is no beginChange() bracket inside, so the
// signals raised by the setters meet m_bReady as the caller left it.
void CTraceWindow::readTraceSettings(QSettings* pSettings)
{
    const auto number = [pSettings](const char* pszKey, double dDefault) {
        return pSettings->value(QLatin1String(pszKey), dDefault).toDouble();
    };
    const auto integer = [pSettings](const char* pszKey, int iDefault) {
        return pSettings->value(QLatin1String(pszKey), iDefault).toInt();
    };
    const auto index = [&](QComboBox* pList, const char* pszKey, int iDefault) {
        const int iIndex = integer(pszKey, iDefault);
        // An index outside the list, such as 9 of 7 entries or the -1 of an empty selection, gives
        // the default; passed on, it would clear the selection.
        pList->setCurrentIndex(iIndex >= 0 && iIndex < pList->count() ? iIndex : iDefault);
    };
    const auto field = [&](QtNumericEdit* pField, const char* pszValue, double dValue, const char* pszStep,
                           double dStep) {
        pField->setVal(number(pszValue, dValue));
        pField->setStepping(number(pszStep, dStep));
    };
    index(m_c.cb_trgsrc, "trc.index.trgsource", 0);
    index(m_c.cb_trgmode, "trc.index.trgmode", 0);
    const bool bRising = integer("trc.index.trgslp", 0) == 0;
    // Both buttons are set, so the pair is consistent whatever it showed before.
    m_c.tb_trgslope_rise->setChecked(bRising);
    m_c.tb_trgslope_fall->setChecked(!bRising);
    field(m_c.le_holdoff, "trc.val.holdoff", 0.0, "trc.step.holdoff", 0.1);
    field(m_c.le_dropout, "trc.val.droupot", 0.0, "trc.step.droupot", 0.1);
    field(m_c.le_triglev, "trc.val.triglev", -10.0, "trc.step.triglev", 1.0);
    field(m_c.le_hystheresis, "trc.val.hysteresis", 0.1, "trc.step.hysteresis", 0.1);
    index(m_c.cb_averaging, "trc.index.avg", 6);
    m_c.le_xdiv->setVal(number("trc.val.xdiv", 1e-5));
    m_c.le_trigofs->setVal(number("trc.val.xofs", 0.0));
    m_dTrigPosAsked = m_dTrigPosFraction = number("trc.val.xofspercent", 50.0) / 100.0;
    // Needs the time base set above, since the position is a share of the trace: 50 percent of a
    // 100 us trace is 50 us.
    m_c.le_trigpos->setVal(m_dTrigPosFraction * traceTime());
    const struct
    {
        QAbstractButton* pToggle;
        const char* pszKey;
        int iDefault;
    } acToggles[] = {{m_c.tb_averaging, "gui.aver.vis", 1},
                     {m_c.tb_horiz, "gui.horiz.vis", 1},
                     {m_c.tb_meas, "gui.meas.vis", 0},
                     {m_c.tb_trigger, "gui.trig.vis", 1},
                     {m_c.tb_vertical, "gui.vert.vis", 1}};
    for (const auto& cToggle : acToggles)
        cToggle.pToggle->setChecked(integer(cToggle.pszKey, cToggle.iDefault) != 0);
    // setChecked() raises no clicked signal, so the sections are shown or hidden by calling the
    // slots here, after the toggles have their states.
    gui_show_trigger();
    gui_show_averaging();
    gui_show_meas();
    gui_show_vertical();
    gui_show_horiz();
}

// Printout and exports.

QImage CTraceWindow::graphics(bool bPrintColours, bool bCustomSize, int iWidth, int iHeight)
{
    // The common source of the picture for the printout, the clipboard and the image file.
    return CGraphicsExport::plotImage(*m_pChart, bPrintColours,
                                      CGraphicsExport::imageSize(bCustomSize, iWidth, iHeight));
}

void CTraceWindow::printTrace(const QString& sTitle, const QString& sSource, bool bCustomSize, int iWidth,
                              int iHeight)
{
    // The function given to print() builds the page. It captures the arguments by reference, so it
    // has to be called before printTrace() returns.
    CGraphicsExport::print(this, [&]() {
        const auto setting = [](const char* pszLabel, const QString& sValue) {
            return CWindowReport::Row(QLatin1String(pszLabel), sValue);
        };
        CWindowReport cPage;
        cPage.sTitle = sTitle;
        cPage.sSection = QStringLiteral("Filter");
        cPage.lstRows << CWindowReport::traceSensorRows(m_c.cb_averaging->currentText(), reportSensor())
                      << setting("Mode:", m_c.cb_trgmode->currentText()) << setting("Source:", sSource)
                      << setting("Slope:", m_c.tb_trgslope_rise->isChecked() ? QStringLiteral("Rising Edge")
                                                                             : QStringLiteral("Falling Edge"))
                      << CWindowReport::triggerRows(m_c.le_triglev->getDoubleValue(),
                                                    m_c.le_hystheresis->getDoubleValue(),
                                                    m_c.le_holdoff->getDoubleValue(), m_c.le_dropout->getDoubleValue());
        // The printout takes the print colours in any case; the other exports let the caller
        // choose.
        cPage.cPlot = graphics(true, bCustomSize, iWidth, iHeight);
        return cPage;
    });
}

void CTraceWindow::savedata(QString sSeparator)
{
    const QString sFile = CFileDialogs::getSaveFileName(this, QStringLiteral("Save data as"), QStringLiteral("/home/"),
                                                        QStringLiteral("*.csv"));
    // The name is empty when the dialog was cancelled; nothing is logged or written then.
    if (sFile.isEmpty())
        return;
    const QString sText = tr("Saving trace data...");
    emit send_message(sText);
    Tracer::Info(sText);
    // The start goes to both the message signal and the log, a failure to the log only.
    if (!m_pChart->save_data(sFile, sSeparator))
        Tracer::Error(tr("Failed."));
}

void CTraceWindow::copytoclipboard(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight)
{
    // The flag is turned round: bNoInvert asks for the screen's colours, graphics() for the print
    // colours. savetofile() does the same.
    sendToClipboard(graphics(!bNoInvert, bCustomSize, iWidth, iHeight));
}

void CTraceWindow::savetofile(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight)
{
    saveImageFile(graphics(!bNoInvert, bCustomSize, iWidth, iHeight));
}
