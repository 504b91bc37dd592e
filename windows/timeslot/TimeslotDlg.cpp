/*
 * Runs the timeslot dialog: it collects trigger, timing and averaging controls into a TslConfig
 * for a CMeasTimeslot worker and shows the slot results on a chart. gui_settings_changed() is the
 * one place that sends a configuration, and it does nothing while m_bReady is false. Methods that
 * change several fields or ranges clear that flag first, so that half-changed values are not sent.
 * Scale changes take a separate path through gui_view_changed() and reach only the chart. Results
 * return through meas_hasdata() and showResult(), which paces the chart but sends marker values
 * for every result it gets.
 */
#include "TimeslotDlg.h"

#include "CGraphicsExport.h"
#include "CMeasOptions.h"
#include "CMeasTimeslot.h"
#include "CWidgetTimeslot.h"
#include "CWindowReport.h"
#include "SettingsPanel.h"
#include "Tracer.h"
#include "WindowFit.h"

#include <QGridLayout>
#include <QMenuBar>
#include <QSettings>

#include <iterator>

const char* const TimeslotDlg::_FEED_TSLOTMKR1W_ = "Timeslot:Mkr 1:W";
const char* const TimeslotDlg::_FEED_TSLOTMKR2W_ = "Timeslot:Mkr 2:W";
const char* const TimeslotDlg::_FEED_TSLOTMKR3W_ = "Timeslot:Mkr 3:W";
const char* const TimeslotDlg::_FEED_TSLOTMKR4W_ = "Timeslot:Mkr 4:W";

namespace {

// Indexed by marker number in showResult(), so it needs at least CWidgetTimeslot::c_iMarkers
// entries, in marker order.
const char* const s_apszFeeds[] = {TimeslotDlg::_FEED_TSLOTMKR1W_, TimeslotDlg::_FEED_TSLOTMKR2W_,
                                   TimeslotDlg::_FEED_TSLOTMKR3W_, TimeslotDlg::_FEED_TSLOTMKR4W_};

// Trigger source codes by list index: internal, external, SMB at 50 ohm and at 10 kohm.
constexpr int s_aiSources[] = {4, 1, 5, 6};
// Also the fallback when no list entry is selected, and the only source for which level, dropout
// and hysteresis can be edited.
constexpr int s_iSourceInternal = 4;
constexpr int s_iSourceExternal = 1;

// Limits of the reference position relative to the offset: with an offset of 10 dB the field takes
// -250 to 260.
constexpr double s_dRefBelowOffset = 260.0;
constexpr double s_dRefAboveOffset = 250.0;
// Number of y divisions from the top of the chart to its bottom; gui_view_changed() derives the
// lower limit from it.
constexpr int s_iDivisions = 10;
constexpr double s_dMaxTime = 0.1;      // s: slot width and exclusion start
constexpr double s_dMaxTrigTime = 1.0;  // s: delay, holdoff and dropout
constexpr double s_dUs = 1e6;           // stored microseconds per second

} // namespace

// Gives access to the creator of the chart, by default a plain CWidgetTimeslot. It is returned by
// reference, so it can be replaced, but that affects only dialogs built afterwards.
TimeslotDlg::ChartFactory& TimeslotDlg::chartFactory()
{
    static ChartFactory s_fnFactory = [](QWidget* pParent) { return new CWidgetTimeslot(pParent); };
    return s_fnFactory;
}

TimeslotDlg::TimeslotDlg(QWidget* pParent, Qt::WindowFlags eFlags)
    : CMeasDlg(CWindowIdentity::Timeslot, pParent, eFlags), m_pSettings(nullptr), m_pChart(nullptr)
{
    Ui_win_timeslot::setupUi(this);
    m_pSettings = newSettingsPanel<Ui_win_timeslot_settings>(this, *this);
    // Its sections need more than the form's minimum height with some fonts.
    growToLayout(*m_pSettings);
    setSettingsWidget(m_pSettings);
    for (QToolButton* pToggle : {tb_scaling, tb_averaging, tb_timing, tb_trigger})
        markSectionToggle(pToggle);

    auto* pMenuBar = new QMenuBar(this);
    auto* pLayout = new QGridLayout(this);
    pLayout->setObjectName(QStringLiteral("timeslotLayout"));
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setMenuBar(pMenuBar);
    m_pChart = chartFactory()(this);
    pLayout->addWidget(m_pChart, 0, 0);
    m_pChart->configureMenuBar(pMenuBar);

    auto* pMeas = new CMeasTimeslot(this, &device());
    setWorker(pMeas, false);
    setZeroControls(pb_zero, l_zero);
    connect(pMeas, &CMeasTimeslot::data_available, this, &TimeslotDlg::meas_hasdata);
    // A failed measurement also removes a "No Trigger" text, which would otherwise stay on the
    // chart.
    connect(pMeas, &CMeasTimeslot::meas_error, this, &TimeslotDlg::clearCenterText);
    connect(pMeas, &CMeasTimeslot::no_trigger, this, &TimeslotDlg::meas_no_trigger);
    connect(pMeas, &CMeasTimeslot::trigger_changed, this, &TimeslotDlg::meas_trigger_changed);
    // A trigger level changed on the chart is written to the field, so the field stays the source
    // from which the configuration is read.
    connect(m_pChart, &CWidgetTimeslot::trigger_level_changed, le_tslot_triglev,
            QOverload<double>::of(&QtNumericEdit::setVal));

    // These are the limits for an offset of 0; setOffset() moves them.
    le_tslot_refpos->setModedB(-s_dRefBelowOffset, s_dRefAboveOffset, 20.0, 2);
    le_tslot_refpos->setSuffix(QStringLiteral("dBm"));
    le_tslot_ydiv->setModedB(0.1, 20.0, 10.0, 2);
    le_tslot_width->setModeTime(100e-9, s_dMaxTime, 576.563e-6, 3);
    // All five fields start with 0 to 0.1 s. setSensor() later raises delay, holdoff and dropout
    // to 1 s and takes the limit of the exclusion stop from the sensor.
    for (QtNumericEdit* pTime : {le_tslot_excludestart, le_tslot_excludestop, le_tslot_triggerdelay,
                                 le_tslot_holdoff, le_tslot_dropout})
        pTime->setModeTime(0.0, s_dMaxTime, 0.0, 3);
    // Wide start limits; config_trigger() replaces them with the range of the selected sensor.
    le_tslot_triglev->setModedB(-300.0, 300.0, -10.0, 2);
    le_tslot_triglev->setSuffix(QStringLiteral("dBm"));
    le_tslot_hysteresis->setModedB(0.0, 10.0, 3.0, 2);

    const auto changed = [this]() { gui_settings_changed(); };
    for (QComboBox* pList : {cb_tslot_averaging, cb_tslot_trgsrc, cb_tslot_trgslope})
        connect(pList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(sb_tslot_count, QOverload<int>::of(&QSpinBox::valueChanged), this, changed);
    for (QtNumericEdit* pField : {le_tslot_width, le_tslot_excludestart, le_tslot_excludestop, le_tslot_triggerdelay,
                                  le_tslot_triglev, le_tslot_hysteresis, le_tslot_holdoff, le_tslot_dropout})
        connect(pField, &QtNumericEdit::valueUpdated, this, changed);
    // Reference position and scale per division concern only the picture, so they do not
    // reconfigure the sensor.
    connect(le_tslot_refpos, &QtNumericEdit::valueUpdated, this, &TimeslotDlg::gui_view_changed);
    connect(le_tslot_ydiv, &QtNumericEdit::valueUpdated, this, &TimeslotDlg::gui_view_changed);
    connect(tb_scaling, &QToolButton::clicked, this, &TimeslotDlg::gui_show_scaling);
    connect(tb_averaging, &QToolButton::clicked, this, &TimeslotDlg::gui_show_averaging);
    connect(tb_timing, &QToolButton::clicked, this, &TimeslotDlg::gui_show_timing);
    connect(tb_trigger, &QToolButton::clicked, this, &TimeslotDlg::gui_show_trigger);
    gui_settings_changed();
}

// Deletes the worker before the members of this class go away.
TimeslotDlg::~TimeslotDlg()
{
    deleteWorker();
}

CMeasTimeslot* TimeslotDlg::meas() const
{
    return workerAs<CMeasTimeslot>();
}

CMeasDlg::Texts TimeslotDlg::texts() const
{
    return {tr("Timeslot measurement started."), tr("Timeslot measurement stopped."),
            tr("Timeslot measurement was forced to terminate.")};
}

// Simulation is enough by itself. A real sensor needs the timeslot function and must not be in the
// single OTA state.
bool TimeslotDlg::isEnabled()
{
    CDeviceVisa& cDevice = device();
    return cDevice.IsSimulation() || (cDevice.GetTSlotEnabled() && !cDevice.GetOTASingleEnabled());
}

void TimeslotDlg::req_datasink_channels()
{
    for (const char* pszFeed : s_apszFeeds)
        emit datasink_configure(QLatin1String(pszFeed));
}

// Selects the sensor and fits the fields to its limits. If the selection fails, ranges and
// configuration stay untouched. Otherwise all ranges are moved with m_bReady cleared, the asked
// values are put back, and one configuration is sent at the end.
bool TimeslotDlg::setSensor(QString sType, QString sSerial, QString sHost)
{
    if (!selectSensor(sType, sSerial, sHost))
        return false;
    CDeviceVisa& cDevice = device();
    m_bReady = false;
    sb_tslot_count->setRange(1, 16);
    // May push the shown width up to the sensor's minimum. The width that was asked for is set
    // again below, once both limits are in place.
    le_tslot_width->setMinVal(cDevice.GetTSlotMinWidth());
    le_tslot_width->setMaxVal(s_dMaxTime);
    le_tslot_excludestart->setMinVal(0.0);
    le_tslot_excludestart->setMaxVal(s_dMaxTime);
    // A sensor without timeslots has the range 0 to 0: the field keeps its
    // range and value, so that the next save does not write 0 over it.
    if (cDevice.GetTSlotMaxExclStop() > 0.0) {
        le_tslot_excludestop->setMinVal(0.0);
        le_tslot_excludestop->setMaxVal(cDevice.GetTSlotMaxExclStop());
    }
    for (QtNumericEdit* pTime : {le_tslot_triggerdelay, le_tslot_holdoff, le_tslot_dropout}) {
        pTime->setMinVal(0.0);
        pTime->setMaxVal(s_dMaxTrigTime);
    }
    // What another sensor's range limited comes back where this one allows it.
    for (QtNumericEdit* pField : {le_tslot_width, le_tslot_excludestop})
        pField->setVal(pField->getAskedValue());
    // Needs the new sensor's trigger limits, so it runs after the selection, and before the
    // configuration reads the trigger level.
    config_trigger();
    m_bReady = true;
    gui_settings_changed();

    // Whether peak values can be shown depends on the sensor, so this is decided anew after each
    // selection.
    applyPeakEnable();
    m_pChart->update();
    return true;
}

void TimeslotDlg::showSimulation(bool bSimulation)
{
    m_pChart->setSimulation(bSimulation);
}

// Sets the trigger level range for the selected sensor. The field shows levels with the offset
// included: sensor limits of -50 and 20 with an offset of 10 give -40 to 30. The asked level is
// set again afterwards, since the new range may allow it.
void TimeslotDlg::config_trigger()
{
    CDeviceVisa& cDevice = device();
    le_tslot_triglev->setMinVal(m_dOffset + cDevice.GetMinTrigLev());
    le_tslot_triglev->setMaxVal(m_dOffset + cDevice.GetMaxTrigLev());
    le_tslot_triglev->setVal(le_tslot_triglev->getAskedValue());
}

// Peaks need both the sensor's auxiliary trace and the debug option. Either can change, so
// setSensor() and setDebugOptions() both call this.
void TimeslotDlg::applyPeakEnable()
{
    m_pChart->SetPeakEnable(device().GetTraceAuxEnabled() && m_bPeak);
}

// Turns the list index into the code for the sensor. Index 3 gives 6 on the new generation but 1
// on an older sensor; an index outside the table, such as -1 for no selection, gives the internal
// source.
int TimeslotDlg::triggerSource()
{
    const int iIndex = cb_tslot_trgsrc->currentIndex();
    const int iSource = iIndex >= 0 && iIndex < int(std::size(s_aiSources)) ? s_aiSources[iIndex] : s_iSourceInternal;
    // Only the new generation has the second external input.
    if (iSource != s_iSourceInternal && !device().GetNewSensorGeneration())
        return s_iSourceExternal;
    return iSource;
}

// Reads the count from the list text, not from the index. "OFF" in any case means 1; every other
// entry has to be a plain integer, because toInt() gives 0 for other text.
int TimeslotDlg::averagingCount() const
{
    const QString sText = cb_tslot_averaging->currentText();
    if (sText.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0)
        return 1;
    return sText.toInt();
}

// Reads all measurement fields and sends them as one configuration, to the chart and then to the
// worker. Callers that clear m_bReady have to set it again before they call this, or nothing is
// sent.
void TimeslotDlg::gui_settings_changed()
{
    if (!m_bReady)
        return;
    const int iSource = triggerSource();
    const bool bInternal = iSource == s_iSourceInternal;
    // Only the internal trigger works on the measured level. For an external source the fields are
    // locked, but their values still go into the configuration.
    le_tslot_triglev->setEnabled(bInternal);
    le_tslot_dropout->setEnabled(bInternal);
    le_tslot_hysteresis->setEnabled(bInternal);

    CDeviceZrmZ::TslConfig cConfig;
    cConfig.dFreq = m_dFreq;
    cConfig.dOffset = m_dOffset;
    cConfig.dTrigLevel = le_tslot_triglev->getDoubleValue();
    cConfig.dTrigHyst = le_tslot_hysteresis->getDoubleValue();
    cConfig.dTrigHoldoff = le_tslot_holdoff->getDoubleValue();
    cConfig.dTrigDropout = le_tslot_dropout->getDoubleValue();
    // The list and the sensor count the other way round: the first entry sends 1, any other 0.
    cConfig.iTrigSlope = cb_tslot_trgslope->currentIndex() == 0 ? 1 : 0;
    cConfig.iTrigSource = iSource;
    cConfig.iAvgCount = averagingCount();
    cConfig.iSlots = sb_tslot_count->value();
    cConfig.dSlotWidth = le_tslot_width->getDoubleValue();
    cConfig.dExclStart = le_tslot_excludestart->getDoubleValue();
    cConfig.dExclEnd = le_tslot_excludestop->getDoubleValue();
    cConfig.dTrigDelay = le_tslot_triggerdelay->getDoubleValue();
    cConfig.bGamma = m_bGammaEnable;
    cConfig.dGammaMag = m_dGammaMag;
    cConfig.dGammaPhase = m_dGammaPhase;
    cConfig.bSParam = m_bSParaEnable;
    cConfig.iSParamDevice = m_iSParaDevice;

    m_pChart->SetTimeslotWidth(cConfig.dSlotWidth);
    m_pChart->SetAverCnt(static_cast<unsigned long>(cConfig.iAvgCount));
    m_pChart->SetOffset(m_dOffset);
    m_pChart->SetTrigLev(cConfig.dTrigLevel);
    m_pChart->update();
    // The chart is already up to date at this point, so a missing worker only skips the sensor
    // part.
    if (CMeasTimeslot* pMeas = meas())
        pMeas->SetupTimeslot(cConfig);
}

// Sets the y axis from the two scaling fields. The argument is ignored because either field can be
// the sender, so callers may pass 0.0. A reference of 20 with 10 dB per division gives 20 down to
// 20 - 10 * 10 = -80.
void TimeslotDlg::gui_view_changed(double)
{
    const double dRef = le_tslot_refpos->getDoubleValue();
    const double dDiv = le_tslot_ydiv->getDoubleValue();
    m_pChart->SetYMax(dRef);
    m_pChart->SetYMin(dRef - s_iDivisions * dDiv);
    m_pChart->SetYDiv(dDiv);
    m_pChart->update();
}

// Moves the trigger level and reference position along with the offset, so that both keep their
// distance to it. Going from 0 to 10 turns a level of -10 in the range -50 to 20 into 0 in the
// range -40 to 30.
void TimeslotDlg::setOffset(double dOfs)
{
    m_bReady = false;
    dOfs = limitedOffset(dOfs);
    // Has to be taken before m_dOffset is overwritten below; the fields are moved by this
    // difference.
    const double dDelta = dOfs - m_dOffset;
    // The values as they were asked before the ranges move.
    const double dLevel = le_tslot_triglev->getAskedValue();
    const double dRef = le_tslot_refpos->getAskedValue();
    le_tslot_triglev->setMinVal(le_tslot_triglev->getMinVal() + dDelta);
    le_tslot_triglev->setMaxVal(le_tslot_triglev->getMaxVal() + dDelta);
    le_tslot_triglev->setVal(dLevel + dDelta);
    m_pChart->SetOffset(dOfs);
    m_dOffset = dOfs;
    {
        // Keeps the field from redrawing the chart while its limits and value do not yet fit
        // together. The view is updated once after the block.
        const QSignalBlocker cQuiet(le_tslot_refpos);
        le_tslot_refpos->setMinVal(dOfs - s_dRefBelowOffset);
        le_tslot_refpos->setMaxVal(dOfs + s_dRefAboveOffset);
        le_tslot_refpos->setVal(dRef + dDelta);
    }
    gui_view_changed(0.0);
    m_bReady = true;
    gui_settings_changed();
}

void TimeslotDlg::setFreqGHz(double dFreq)
{
    takeFrequency(dFreq);
}

// Starts from the defaults, peak on and measuring time off, so an option missing from the list
// returns to its default. If a key occurs twice, the last line counts.
void TimeslotDlg::setDebugOptions(QStringList& lstOptions)
{
    m_bPeak = true;
    m_bMeasTime = false;
    for (const QString& sLine : lstOptions) {
        QString sKey;
        QString sValue;
        if (!CMeasOptions::split(sLine, sKey, sValue))
            continue;
        // The key only has to contain this text, in any case. A value that is not an integer reads
        // as 0 and switches the option off.
        if (sKey.contains(QLatin1String("tsl.peak"), Qt::CaseInsensitive))
            m_bPeak = sValue.toInt() != 0;
        if (sKey.contains(QLatin1String("tsl.meastime"), Qt::CaseInsensitive))
            m_bMeasTime = sValue.toInt() != 0;
    }
    applyPeakEnable();
    m_pChart->update();
}

void TimeslotDlg::gui_show_averaging()
{
    w_averaging->setVisible(tb_averaging->isChecked());
}

void TimeslotDlg::gui_show_scaling()
{
    w_scaling->setVisible(tb_scaling->isChecked());
}

void TimeslotDlg::gui_show_timing()
{
    w_timing->setVisible(tb_timing->isChecked());
}

void TimeslotDlg::gui_show_trigger()
{
    w_trigger->setVisible(tb_trigger->isChecked());
}

void TimeslotDlg::prepareStart()
{
    // Clears the pacing state, so that the previous run does not decide which results of the new
    // one are drawn.
    m_cRefresh.reset();
}

void TimeslotDlg::showStopped()
{
    clearCenterText();
}

void TimeslotDlg::clearCenterText()
{
    m_pChart->SetCenterText(QString());
}

void TimeslotDlg::meas_hasdata()
{
    // Data has arrived, so a "No Trigger" text no longer applies.
    clearCenterText();
    CDeviceZrmZ::TslData cData;
    CMeasTimeslot* pMeas = meas();
    if (!pMeas)
        return;
    if (!pMeas->getData(cData)) {
        emit send_message(tr("Measurement error. See log for details."));
        Tracer::Error(tr("Cannot read data from measurement thread."));
        return;
    }
    showResult(cData);
}

// Shows one result and sends the marker values. m_cRefresh decides by the result's time whether
// the chart is redrawn; the data sink gets its values even when drawing is skipped.
void TimeslotDlg::showResult(const CDeviceZrmZ::TslData& cData)
{
    const bool bRefresh = m_cRefresh.pass(cData.dTime);
    if (bRefresh) {
        m_pChart->SetTimeslotData(cData);
        m_pChart->SetInfoMeasTime(long(cData.lDurationMs), m_bMeasTime);
    }
    // The slots are read after the chart has taken the new data, and into an array of their own,
    // before the redraw is requested.
    int aiSlots[CWidgetTimeslot::c_iMarkers];
    for (int i = 0; i < CWidgetTimeslot::c_iMarkers; ++i)
        aiSlots[i] = m_pChart->GetMarkerSlot(i);
    if (bRefresh)
        m_pChart->update();
    for (int i = 0; i < CWidgetTimeslot::c_iMarkers; ++i) {
        // A marker may have no slot, or one that this result does not contain: with 8 averages
        // only slots 0 to 7 are sent. The check also covers results the chart has not taken over.
        if (aiSlots[i] >= 0 && aiSlots[i] < cData.cAvg.size())
            emit datasink_send_data(QLatin1String(s_apszFeeds[i]), cData.cAvg.at(aiSlots[i]), cData.dTime);
    }
}

void TimeslotDlg::meas_no_trigger()
{
    m_pChart->SetCenterText(tr("No Trigger"));
}

// Takes over the level and limits reported by the worker. m_bReady is cleared so that filling the
// field does not send a configuration back to the worker that reported the change, and none is
// sent afterwards.
void TimeslotDlg::meas_trigger_changed(double dLevel, double dLowest, double dHighest)
{
    m_pChart->SetTrigLev(dLevel);
    m_bReady = false;
    le_tslot_triglev->setMinVal(dLowest);
    le_tslot_triglev->setMaxVal(dHighest);
    le_tslot_triglev->setVal(dLevel);
    m_bReady = true;
    Tracer::Info(QStringLiteral("Trigger Level Range %1 dBm ... %2 dBm ( %3 dBm )")
                     .arg(dLowest, 0, 'f', 2)
                     .arg(dHighest, 0, 'f', 2)
                     .arg(dLevel, 0, 'f', 2));
}

void TimeslotDlg::writeSettings(QSettings* pSettings)
{
    pSettings->beginGroup(QStringLiteral("Timeslot"));
    pSettings->setValue(QStringLiteral("tsl.val.refpos"), le_tslot_refpos->getAskedValue());
    pSettings->setValue(QStringLiteral("tsl.val.ydiv"), le_tslot_ydiv->getDoubleValue());
    pSettings->setValue(QStringLiteral("tsl.index.trgsrc"), cb_tslot_trgsrc->currentIndex());
    pSettings->setValue(QStringLiteral("tsl.index.trgslp"), cb_tslot_trgslope->currentIndex());
    // Values as asked: a sensor's or the offset's range limits only what is shown.
    const auto writeTime = [pSettings](const char* pszValue, const char* pszStep, const QtNumericEdit* pField) {
        pSettings->setValue(QLatin1String(pszValue), pField->getAskedValue() * s_dUs);
        pSettings->setValue(QLatin1String(pszStep), pField->getStepping() * s_dUs);
    };
    const auto writeLevel = [pSettings](const char* pszValue, const char* pszStep, const QtNumericEdit* pField) {
        pSettings->setValue(QLatin1String(pszValue), pField->getAskedValue());
        pSettings->setValue(QLatin1String(pszStep), pField->getStepping());
    };
    writeTime("tsl.val.holdoff", "tsl.step.holdoff", le_tslot_holdoff);
    // The spelling of these keys is the same in readSettings(). Changing it in one place would
    // lose the stored dropout.
    writeTime("tsl.val.droupot", "tsl.step.droupot", le_tslot_dropout);
    writeLevel("tsl.val.triglev", "tsl.step.triglev", le_tslot_triglev);
    writeLevel("tsl.val.hysteresis", "tsl.step.hysteresis", le_tslot_hysteresis);
    pSettings->setValue(QStringLiteral("tsl.index.avg"), cb_tslot_averaging->currentIndex());
    writeTime("tsl.val.width", "tsl.step.width", le_tslot_width);
    writeTime("tsl.val.exclstart", "tsl.step.exclstart", le_tslot_excludestart);
    writeTime("tsl.val.exclstop", "tsl.step.exclstop", le_tslot_excludestop);
    writeTime("tsl.val.delay", "tsl.step.delay", le_tslot_triggerdelay);
    pSettings->setValue(QStringLiteral("tsl.val.count"), sb_tslot_count->value());
    pSettings->setValue(QStringLiteral("tsl.aver.vis"), tb_averaging->isChecked() ? 1 : 0);
    pSettings->setValue(QStringLiteral("tsl.scale.vis"), tb_scaling->isChecked() ? 1 : 0);
    pSettings->setValue(QStringLiteral("tsl.timing.vis"), tb_timing->isChecked() ? 1 : 0);
    pSettings->setValue(QStringLiteral("tsl.trigger.vis"), tb_trigger->isChecked() ? 1 : 0);
    // Closed before the chart writes, so that its keys stay outside "Timeslot"; readSettings()
    // keeps the same order.
    pSettings->endGroup();
    m_pChart->writeSettings(pSettings);
}

// Restores the stored fields with m_bReady cleared, so that the many changes lead to one
// configuration at the end. Values are set within the ranges that apply at that moment.
void TimeslotDlg::readSettings(QSettings* pSettings)
{
    m_bReady = false;
    pSettings->beginGroup(QStringLiteral("Timeslot"));
    const auto number = [pSettings](const char* pszKey, double dDefault) {
        return pSettings->value(QLatin1String(pszKey), dDefault).toDouble();
    };
    const auto index = [pSettings](QComboBox* pList, const char* pszKey, int iDefault) {
        const int iIndex = pSettings->value(QLatin1String(pszKey), iDefault).toInt();
        // An index outside the list, for instance 9 in a list of 5 entries, gives the default and
        // not an empty selection.
        pList->setCurrentIndex(iIndex >= 0 && iIndex < pList->count() ? iIndex : iDefault);
    };
    const auto readTime = [&](QtNumericEdit* pField, const char* pszValue, double dValue, const char* pszStep,
                              double dStep) {
        // The defaults passed in are microseconds as well: 2.0 becomes 2e-6 s.
        pField->setVal(number(pszValue, dValue) / s_dUs);
        pField->setStepping(number(pszStep, dStep) / s_dUs);
    };
    const auto readLevel = [&](QtNumericEdit* pField, const char* pszValue, double dValue, const char* pszStep,
                               double dStep) {
        pField->setVal(number(pszValue, dValue));
        pField->setStepping(number(pszStep, dStep));
    };
    const auto visible = [pSettings](QToolButton* pToggle, const char* pszKey) {
        pToggle->setChecked(pSettings->value(QLatin1String(pszKey), 1).toInt() != 0);
    };
    le_tslot_refpos->setVal(number("tsl.val.refpos", 20.0));
    le_tslot_ydiv->setVal(number("tsl.val.ydiv", 10.0));
    index(cb_tslot_trgsrc, "tsl.index.trgsrc", 0);
    index(cb_tslot_trgslope, "tsl.index.trgslp", 0);
    readTime(le_tslot_holdoff, "tsl.val.holdoff", 0.0, "tsl.step.holdoff", 0.1);
    readTime(le_tslot_dropout, "tsl.val.droupot", 0.2, "tsl.step.droupot", 0.1);
    readLevel(le_tslot_triglev, "tsl.val.triglev", -10.0, "tsl.step.triglev", 1.0);
    readLevel(le_tslot_hysteresis, "tsl.val.hysteresis", 1.0, "tsl.step.hysteresis", 0.1);
    index(cb_tslot_averaging, "tsl.index.avg", 4);
    readTime(le_tslot_width, "tsl.val.width", 576.563, "tsl.step.width", 1.0);
    readTime(le_tslot_excludestart, "tsl.val.exclstart", 2.0, "tsl.step.exclstart", 0.1);
    readTime(le_tslot_excludestop, "tsl.val.exclstop", 2.0, "tsl.step.exclstop", 0.1);
    readTime(le_tslot_triggerdelay, "tsl.val.delay", 0.0, "tsl.step.delay", 0.1);
    sb_tslot_count->setValue(pSettings->value(QStringLiteral("tsl.val.count"), 8).toInt());
    visible(tb_averaging, "tsl.aver.vis");
    visible(tb_scaling, "tsl.scale.vis");
    visible(tb_timing, "tsl.timing.vis");
    visible(tb_trigger, "tsl.trigger.vis");
    pSettings->endGroup();
    // Restoring the toggles with setChecked() emits no clicked(), so each section is shown or
    // hidden here.
    gui_show_averaging();
    gui_show_scaling();
    gui_show_timing();
    gui_show_trigger();
    m_pChart->readSettings(pSettings);
    m_bReady = true;
    gui_settings_changed();
    // Not covered by m_bReady or by the configuration above, so the restored scaling has to be
    // applied separately.
    gui_view_changed(0.0);
}

QImage TimeslotDlg::graphics(bool bPrintColours, bool bCustomSize, int iWidth, int iHeight)
{
    return CGraphicsExport::plotImage(*m_pChart, bPrintColours,
                                      CGraphicsExport::imageSize(bCustomSize, iWidth, iHeight));
}

void TimeslotDlg::hardcopy(bool bCustomSize, int iWidth, int iHeight)
{
    // The callback captures the size arguments by reference, so it has to be called before
    // hardcopy() returns.
    CGraphicsExport::print(this, [&]() {
        CWindowReport cPage;
        cPage.sTitle = tr("Timeslot Printout");
        cPage.sSection = QStringLiteral("Filter");
        cPage.lstRows << CWindowReport::traceSensorRows(cb_tslot_averaging->currentText(), reportSensor())
                      << CWindowReport::Row(QStringLiteral("Source:"), cb_tslot_trgsrc->currentText())
                      << CWindowReport::Row(QStringLiteral("Slope:"), cb_tslot_trgslope->currentText())
                      << CWindowReport::triggerRows(le_tslot_triglev->getDoubleValue(),
                                                    le_tslot_hysteresis->getDoubleValue(),
                                                    le_tslot_holdoff->getDoubleValue(),
                                                    le_tslot_dropout->getDoubleValue());
        // Paper always gets the print colours; clipboard and file let the caller choose through
        // bNoInvert.
        cPage.cPlot = graphics(true, bCustomSize, iWidth, iHeight);
        return cPage;
    });
}

void TimeslotDlg::copytoclipboard(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight)
{
    // bNoInvert is the opposite of bPrintColours, hence the negation, here and in savetofile().
    sendToClipboard(graphics(!bNoInvert, bCustomSize, iWidth, iHeight));
}

void TimeslotDlg::savetofile(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight)
{
    saveImageFile(graphics(!bNoInvert, bCustomSize, iWidth, iHeight));
}
