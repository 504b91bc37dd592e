/*
 * Shows captured IQ samples as a spectrum, a time trace and an IQ view, and sends the trigger and
 * capture settings to the worker. The worker's data_available signal leads to meas_hasdata, which
 * fetches a capture and hands it to showSamples. Edits in the spectrum and time domain sections
 * change only the displays, while edits of the trigger and capture fields end in
 * gui_settings_changed, which rebuilds the whole configuration. That method returns at once while
 * m_bInitialised is false. The window counts as enabled only with a simulated device or once
 * sensor_info_receive has noted the IQ option.
 */
#include "CDlgFQXAnalyzer.h"

#include "CFQXAnalyzerMeas.h"
#include "FqxInfoLines.h"
#include "SettingsPanel.h"
#include "Tracer.h"

#include <QSettings>

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace {

const char s_szGroup[] = "FQXSigAnalyzer";
const char s_szTelegram[] = "fqxiq";
constexpr double s_dStartClock = 2e8; // Hz, until a result brings the sample rate
constexpr int s_iFftLength = 1024;

// Device codes by the index of cb_trgmode: auto, normal, free run.
constexpr int s_aiTriggerModes[] = {1, 2, 4};
// The position of free run in s_aiTriggerModes, not its device code 4; it has to move along if the
// entries of cb_trgmode are reordered.
constexpr int s_iFreeRunIndex = 2;
// Trace modes by the index of cb_tdview.
const CWidgetIQTrace::eDspMode s_aeTraceModes[] = {CWidgetIQTrace::DSP_VOLTAGE, CWidgetIQTrace::DSP_POWER,
                                                    CWidgetIQTrace::DSP_LEVEL,   CWidgetIQTrace::DSP_IQ,
                                                    CWidgetIQTrace::DSP_PHASE,   CWidgetIQTrace::DSP_FREQ};

// The number before the first blank of a combo box entry ("100 Traces", "50 dB").
double leadingNumber(const QComboBox* pBox)
{
    // The entry texts are therefore part of the logic: 50 dB gives 50, and an entry that does not
    // begin with a number and a blank, or consist of a number alone, gives 0.
    return pBox->currentText().section(QLatin1Char(' '), 0, 0).toDouble();
}

// A stored index, or the default where the file holds none the box offers.
void setIndex(QComboBox* pBox, const QVariant& cValue, int iDefault)
{
    // A value that is no number, a negative index and one past the end all lead to iDefault: a
    // stored 7 in a box of six entries with default 2 selects 2. The default itself is not
    // checked.
    bool bNumber = false;
    const int iIndex = cValue.toInt(&bNumber);
    pBox->setCurrentIndex(bNumber && iIndex >= 0 && iIndex < pBox->count() ? iIndex : iDefault);
}

// Ties the stored keys of one numeric field to their defaults, so that readNumber and writeNumber
// cannot drift apart. dStep has no effect where pszStep is null.
struct NumberKeys
{
    const char* pszValue;
    const char* pszStep; // null: no step stored
    double dValue;
    double dStep;
};

void readNumber(QSettings* pSettings, QtNumericEdit* pEdit, const NumberKeys& cKeys)
{
    // Value and step fall back separately, so a file that holds only the value still gets the
    // default step.
    pEdit->setVal(pSettings->value(QLatin1String(cKeys.pszValue), cKeys.dValue).toDouble());
    if (cKeys.pszStep)
        pEdit->setStepping(pSettings->value(QLatin1String(cKeys.pszStep), cKeys.dStep).toDouble());
}

void writeNumber(QSettings* pSettings, const QtNumericEdit* pEdit, const NumberKeys& cKeys)
{
    pSettings->setValue(QLatin1String(cKeys.pszValue), pEdit->getDoubleValue());
    if (cKeys.pszStep)
        pSettings->setValue(QLatin1String(cKeys.pszStep), pEdit->getStepping());
}

// Saved settings are found by these exact texts; a key spelled differently here would miss the
// stored value and bring back the default.
const NumberKeys s_cHoldoff{"analyzer.val.holdoff", "analyzer.step.holdoff", 0.0, 0.1};
const NumberKeys s_cDropout{"analyzer.val.droupot", "analyzer.step.droupot", 0.0, 0.1};
const NumberKeys s_cLevel{"analyzer.val.triglev", "analyzer.step.triglev", -20.0, 1.0};
const NumberKeys s_cHysteresis{"analyzer.val.hysteresis", "analyzer.step.hysteresis", 0.1, 0.1};
const NumberKeys s_cMaxLevel{"analyzer.val.ymax", nullptr, 0.0, 0.0};
const NumberKeys s_cMaxVoltage{"analyzer.val.vmax", nullptr, 1.0, 0.0};

} // namespace

// Fields and displays are set up before connectPanel, so these first values do not reach the slots
// connected there. The slots are then called by hand, after m_bInitialised is set, to bring
// displays and worker in line with the panel.
CDlgFQXAnalyzer::CDlgFQXAnalyzer(QWidget* pParent, Qt::WindowFlags eFlags)
    : CFqxDlg(CWindowIdentity::FQXAnalyzer, QStringLiteral("fqxsiganalyzer"), pParent, eFlags)
{
    Ui_win_dlgfqxanalyzer::setupUi(this);
    setSettingsWidget(newSettingsPanel<Ui_win_fqxanalyzersettings>(this, *this));

    for (QToolButton* pButton : {tb_spectrum, tb_tdomain, tb_trigger, tb_capture})
        markSectionToggle(pButton);
    // Six decimals, so that the field can hold its minimum of 1 uV.
    le_maxvoltage->setModeLinVal(1e-6, 1.0, 1.0, 6, QStringLiteral("V"), false);
    le_maxlev->setModedB(-80.0, 20.0, 0.0, 2);
    le_triglev->setModedB(-300.0, 300.0, -10.0, 2);
    le_triglev->setSuffix(QStringLiteral("dBm"));
    le_hystheresis->setModedB(0.0, 10.0, 0.1, 2);
    le_holdoff->setModeTime(0.0, 0.1, 0.0, 3);
    le_dropout->setModeTime(0.0, 0.1, 0.0, 3);
    cb_range->setCurrentIndex(3);

    w_spectrum->setAttribute(Qt::WA_OpaquePaintEvent);
    w_spectrum->setLevRange(150.0);
    w_spectrum->setViewMode(QtWidgetSpectrumEx::SMODE_SPECTROGRAM);
    w_spectrum->setFFTLength(s_iFftLength);
    w_spectrum->setEnableLegend(false);
    w_spectrum->setShowReading(true);
    w_spectrum->setClockFreq(s_dStartClock);

    w_iqtrace->setAbsStartSample(1);
    w_iqtrace->setAbsStartTime(0.0);
    w_iqtrace->setTraceMode(CWidgetIQTrace::DSP_IQ);
    w_iqtrace->showMarker(false);
    w_iqtrace->showMouseInfo(true);
    w_iqtrace->enMkrBrackets(false);
    w_iqtrace->enTrcBrackets(false);
    w_iqtrace->enZoomCsr(false);
    w_iqtrace->enLegend(false);
    w_iqtrace->enMkrArea(false);
    w_iqtrace->setXUseTime(true);

    m_dOffset = 0.0;
    m_dFreq = 1.0;

    auto* pMeas = new CFQXAnalyzerMeas(this, &device());
    setWorker(pMeas, true);
    connect(pMeas, &CFQXAnalyzerMeas::data_available, this, &CDlgFQXAnalyzer::meas_hasdata);
    connect(pMeas, &CFQXAnalyzerMeas::no_trigger, this, &CDlgFQXAnalyzer::meas_no_trigger);
    connect(pMeas, &CFQXAnalyzerMeas::trigger_changed, this, &CDlgFQXAnalyzer::meas_trigger_changed);
    connectPanel();

    m_bInitialised = true;
    gui_sview_changed();
    gui_tdview_changed();
    gui_settings_changed();
}

// The worker holds this window and its device, so it has to go while both still exist.
CDlgFQXAnalyzer::~CDlgFQXAnalyzer()
{
    deleteWorker();
}

CFQXAnalyzerMeas* CDlgFQXAnalyzer::meas() const
{
    return workerAs<CFQXAnalyzerMeas>();
}

void CDlgFQXAnalyzer::connectPanel()
{
    // Picks the int form of the signal, which has a second overload with a text in Qt 5.
    const auto indexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    for (QComboBox* pBox : {cb_sview, cb_slength, cb_range})
        connect(pBox, indexChanged, this, &CDlgFQXAnalyzer::gui_sview_changed);
    connect(le_maxlev, &QtNumericEdit::valueUpdated, this, &CDlgFQXAnalyzer::gui_sview_changed);
    connect(le_maxvoltage, &QtNumericEdit::valueUpdated, this, &CDlgFQXAnalyzer::gui_tdview_changed);
    connect(cb_tdview, indexChanged, this, &CDlgFQXAnalyzer::gui_tdview_changed);
    connect(tb_trgslope_rise, &QPushButton::clicked, this, &CDlgFQXAnalyzer::gui_trg_rise);
    connect(tb_trgslope_fall, &QPushButton::clicked, this, &CDlgFQXAnalyzer::gui_trg_fall);
    connect(cb_trgsrc, indexChanged, this, &CDlgFQXAnalyzer::gui_trgsrc_set);
    for (QComboBox* pBox : {cb_trgout, cb_trgmode, cb_samples})
        connect(pBox, indexChanged, this, &CDlgFQXAnalyzer::gui_settings_changed);
    for (QtNumericEdit* pEdit : {le_holdoff, le_dropout, le_triglev, le_hystheresis})
        connect(pEdit, &QtNumericEdit::valueUpdated, this, &CDlgFQXAnalyzer::gui_settings_changed);
    connect(tb_spectrum, &QToolButton::clicked, this, &CDlgFQXAnalyzer::gui_show_spectrum);
    connect(tb_tdomain, &QToolButton::clicked, this, &CDlgFQXAnalyzer::gui_show_tdomain);
    connect(tb_trigger, &QToolButton::clicked, this, &CDlgFQXAnalyzer::gui_show_trigger);
    connect(tb_capture, &QToolButton::clicked, this, &CDlgFQXAnalyzer::gui_show_capture);
}

CMeasDlg::Texts CDlgFQXAnalyzer::texts() const
{
    return {tr("FQX signal analyzer started."), tr("FQX signal analyzer stopped."),
            tr("FQX signal check was forced to terminate.")};
}

CWidgetBase* CDlgFQXAnalyzer::display() const
{
    return w_spectrum;
}

// A simulated device needs no IQ option; for a real one m_bIqOption comes from
// sensor_info_receive.
bool CDlgFQXAnalyzer::isEnabled()
{
    return device().IsSimulation() || m_bIqOption;
}

// Deliberately empty body: this window configures no feed.
void CDlgFQXAnalyzer::req_datasink_channels()
{
}

void CDlgFQXAnalyzer::sensor_info_receive(QString sKey, QString sValue)
{
    // Other telegrams leave the option as it was last reported.
    if (sKey != QLatin1String(s_szTelegram))
        return;
    bool bNumber = false;
    // The left side of && runs first, so bNumber is set by the time it is read. Only a decimal 1
    // turns the option on; 0, 2 or a word turns it off.
    m_bIqOption = sValue.toInt(&bNumber, 10) == 1 && bNumber;
}

void CDlgFQXAnalyzer::setURate(int iMSec)
{
    // Only stored here; the worker gets it with the next gui_settings_changed.
    m_iURate = iMSec;
}

void CDlgFQXAnalyzer::gui_sview_changed()
{
    w_spectrum->setLevRange(leadingNumber(cb_range));
    w_spectrum->setMaxLevel(le_maxlev->getDoubleValue());
    // Index 0 is the spectrogram; any other index, also -1 for no selection, gives the spectrum.
    w_spectrum->setViewMode(cb_sview->currentIndex() == 0 ? QtWidgetSpectrumEx::SMODE_SPECTROGRAM
                                                          : QtWidgetSpectrumEx::SMODE_SPECTRUM);
    w_spectrum->setBufferLength(int(leadingNumber(cb_slength)));
}

void CDlgFQXAnalyzer::gui_tdview_changed()
{
    const double dMax = le_maxvoltage->getDoubleValue();
    w_iqtrace->setLinMagMax(dMax);
    w_iq->setMaxVoltage(dMax);
    const int iView = cb_tdview->currentIndex();
    // Without a selection the trace keeps its mode, while the voltage limit above is applied all
    // the same.
    if (iView >= 0 && iView < int(std::size(s_aeTraceModes)))
        w_iqtrace->setTraceMode(s_aeTraceModes[iView]);
}

void CDlgFQXAnalyzer::gui_show_tdomain()
{
    w_tdomain->setVisible(tb_tdomain->isChecked());
}

void CDlgFQXAnalyzer::gui_show_spectrum()
{
    w_sview->setVisible(tb_spectrum->isChecked());
}

void CDlgFQXAnalyzer::gui_show_trigger()
{
    w_trigger->setVisible(tb_trigger->isChecked());
}

void CDlgFQXAnalyzer::gui_show_capture()
{
    w_capture->setVisible(tb_capture->isChecked());
}

void CDlgFQXAnalyzer::gui_trg_rise()
{
    // The buttons are set before the call because gui_settings_changed reads the slope from
    // tb_trgslope_rise. Setting both keeps exactly one checked, even when the active one is
    // clicked again. setChecked emits no clicked signal, so the two slots do not trigger each
    // other.
    tb_trgslope_rise->setChecked(true);
    tb_trgslope_fall->setChecked(false);
    gui_settings_changed();
}

void CDlgFQXAnalyzer::gui_trg_fall()
{
    tb_trgslope_rise->setChecked(false);
    tb_trgslope_fall->setChecked(true);
    gui_settings_changed();
}

void CDlgFQXAnalyzer::gui_trgsrc_set()
{
    gui_settings_changed();
}

// Free run locks all seven controls. Otherwise source, slope and holdoff are open, while dropout,
// level and hysteresis also need the internal source. Only the widgets are locked:
// gui_settings_changed still sends their values.
void CDlgFQXAnalyzer::enableTriggerControls(bool bFreeRun, bool bInternal)
{
    for (QWidget* pControl : std::initializer_list<QWidget*>{cb_trgsrc, tb_trgslope_rise, tb_trgslope_fall, le_holdoff})
        pControl->setEnabled(!bFreeRun);
    for (QWidget* pControl : std::initializer_list<QWidget*>{le_dropout, le_triglev, le_hystheresis})
        pControl->setEnabled(!bFreeRun && bInternal);
}

void CDlgFQXAnalyzer::gui_settings_changed()
{
    // Stops changes made by the constructor or by meas_trigger_changed from reaching the worker.
    if (!m_bInitialised)
        return;
    const int iModeIndex = cb_trgmode->currentIndex();
    // No selection, index -1, becomes source 0, which also counts as the internal source for the
    // controls.
    const int iSource = std::max(cb_trgsrc->currentIndex(), 0); // the device's codes 0 to 3
    enableTriggerControls(iModeIndex == s_iFreeRunIndex, iSource == 0);

    FqxSigCheckConfig cConfig;
    fillCommon(cConfig);
    // The whole entry has to read as a number here; unlike with leadingNumber, a unit behind it
    // would give 0.
    cConfig.recordLength = cb_samples->currentText().toDouble();
    cConfig.iqData = true;
    cConfig.triggerEnabled = true;
    // Index 2 sends code 4; an index outside the table, such as -1, sends the code 1 for auto.
    cConfig.triggerMode = s_aiTriggerModes[iModeIndex >= 0 && iModeIndex < int(std::size(s_aiTriggerModes)) ? iModeIndex : 0];
    cConfig.triggerSource = iSource;
    // Rising is 1 in the configuration but 0 in the stored settings.
    cConfig.triggerSlope = tb_trgslope_rise->isChecked() ? 1 : 0;
    cConfig.triggerDelay = 0.0;
    cConfig.triggerDropoutTime = le_dropout->getDoubleValue();
    cConfig.triggerHoldoff = le_holdoff->getDoubleValue();
    cConfig.triggerHysteresis = le_hystheresis->getDoubleValue();
    cConfig.triggerLevel = le_triglev->getDoubleValue();
    if (CFQXAnalyzerMeas* pMeas = meas())
        pMeas->SetupSignalAnalyzer(cConfig, m_iURate, m_pFqxSettings);
    applyDrawingSwitches();
}

void CDlgFQXAnalyzer::meas_trigger_changed(double dLevel, double dMin, double dMax)
{
    // The text takes the limits first and the level last, unlike the parameters: level -20 with
    // limits -60 and 10 reads [-60.00 dBm ... 10.00 dBm] is -20.00 dBm.
    Tracer::Info(tr("New trigger level [%1 dBm ... %2 dBm] is %3 dBm")
                     .arg(dMin, 0, 'f', 2)
                     .arg(dMax, 0, 'f', 2)
                     .arg(dLevel, 0, 'f', 2));
    // Should setVal raise valueUpdated, gui_settings_changed returns early, so a level reported by
    // the worker is not sent straight back to it as a new setting.
    m_bInitialised = false;
    le_triglev->setVal(dMin, dMax, dLevel);
    m_bInitialised = true;
}

void CDlgFQXAnalyzer::meas_no_trigger(QDateTime cLastCapture)
{
    Q_UNUSED(cLastCapture);
}

void CDlgFQXAnalyzer::meas_hasdata()
{
    FqxSigCheckData cData;
    CFqxMeasData cState;
    CFQXAnalyzerMeas* pMeas = meas();
    // The checks depend on their order: the worker has to exist before it is dereferenced, and
    // cData is looked at only after takeCapture succeeded. A capture without samples leaves the
    // displays as they are.
    if (pMeas && takeCapture(*pMeas, *w_spectrum, cData, cState) && !cData.iqSamples.isEmpty())
        showSamples(cData, cState);
}

void CDlgFQXAnalyzer::showSamples(const FqxSigCheckData& cData, const CFqxMeasData& cState)
{
    const QVector<complex>& cSamples = cData.iqSamples;
    w_spectrum->SetInfoText(FqxInfoLines::lines(cState, true));
    // The widget gets half the bandwidth: 100 MHz is passed as 50 MHz.
    w_spectrum->setMarkedFreqRange(cState.resBandwidth / 2.0);
    // The rate goes in ahead of the samples, so that they are not added under the start clock or
    // the rate of an earlier capture.
    w_spectrum->setClockFreq(cData.sampleRate);
    w_spectrum->addData(cSamples);

    const QString sRate = CWidgetBase::ValueToString(cData.sampleRate, QStringLiteral("Hz"), 3, true);
    w_iqtrace->setYLabel(tr("CLK %1").arg(sRate));
    w_iqtrace->setData(cSamples, QVector<unsigned char>(cSamples.size(), 0));
    w_iqtrace->setSampleRate(cData.sampleRate);
    w_iqtrace->setAbsStartTime(0.0);
    // For example, 1024 samples at 200 MHz end at 5.12 us.
    w_iqtrace->setAbsStopTime(cSamples.size() / cData.sampleRate);
    w_iqtrace->setFreqRange(CWidgetBase::RoundUp125(cState.resBandwidth));

    const double dMax = le_maxvoltage->getDoubleValue();
    // Relates the samples to the voltage limit: with a limit of 0.5, a part of 0.25 becomes 0.5.
    // The test prevents a division by zero, and cScaled is a copy, so the capture itself stays
    // unchanged.
    if (dMax > 0.0) {
        QVector<complex> cScaled(cSamples);
        for (complex& cSample : cScaled) {
            cSample.re /= dMax;
            cSample.im /= dMax;
        }
        w_iq->setData(cScaled);
    } else {
        w_iq->setData(cSamples);
    }
}

void CDlgFQXAnalyzer::clearDisplay()
{
    w_spectrum->clear();
    w_spectrum->update();
}

void CDlgFQXAnalyzer::writeSettings(QSettings* pSettings)
{
    pSettings->beginGroup(QLatin1String(s_szGroup));
    pSettings->setValue(QStringLiteral("analyzer.index.trgsource"), cb_trgsrc->currentIndex());
    pSettings->setValue(QStringLiteral("analyzer.index.trgmode"), cb_trgmode->currentIndex());
    // Rising is stored as 0, the reverse of triggerSlope; readSettings relies on this.
    pSettings->setValue(QStringLiteral("analyzer.index.trgslp"), tb_trgslope_rise->isChecked() ? 0 : 1);
    writeNumber(pSettings, le_holdoff, s_cHoldoff);
    writeNumber(pSettings, le_dropout, s_cDropout);
    writeNumber(pSettings, le_triglev, s_cLevel);
    writeNumber(pSettings, le_hystheresis, s_cHysteresis);
    pSettings->setValue(QStringLiteral("analyzer.index.tdview"), cb_tdview->currentIndex());
    pSettings->setValue(QStringLiteral("analyzer.index.sview"), cb_sview->currentIndex());
    pSettings->setValue(QStringLiteral("analyzer.index.slen"), cb_slength->currentIndex());
    pSettings->setValue(QStringLiteral("analyzer.index.range"), cb_range->currentIndex());
    writeNumber(pSettings, le_maxlev, s_cMaxLevel);
    writeNumber(pSettings, le_maxvoltage, s_cMaxVoltage);
    pSettings->setValue(QStringLiteral("analyzer.index.samples"), cb_samples->currentIndex());
    pSettings->endGroup();
}

void CDlgFQXAnalyzer::readSettings(QSettings* pSettings)
{
    changeSettings([&]() {
        // The group has to be closed again below, or later accesses through pSettings would look
        // for their keys inside it.
        pSettings->beginGroup(QLatin1String(s_szGroup));
        const auto value = [&](const char* pszKey, int iDefault) {
            return pSettings->value(QLatin1String(pszKey), iDefault);
        };
        // The default is given twice: value() uses it for a missing key, setIndex for a stored
        // value that the box cannot take.
        setIndex(cb_trgsrc, value("analyzer.index.trgsource", 0), 0);
        setIndex(cb_trgmode, value("analyzer.index.trgmode", 0), 0);
        // A missing or unreadable entry counts as 0 and so as rising; setting both buttons from
        // one flag keeps them opposite.
        const bool bRising = value("analyzer.index.trgslp", 0).toInt() == 0;
        tb_trgslope_rise->setChecked(bRising);
        tb_trgslope_fall->setChecked(!bRising);
        readNumber(pSettings, le_holdoff, s_cHoldoff);
        readNumber(pSettings, le_dropout, s_cDropout);
        readNumber(pSettings, le_triglev, s_cLevel);
        readNumber(pSettings, le_hystheresis, s_cHysteresis);
        setIndex(cb_tdview, value("analyzer.index.tdview", 2), 2);
        setIndex(cb_sview, value("analyzer.index.sview", 1), 1);
        setIndex(cb_slength, value("analyzer.index.slen", 1), 1);
        setIndex(cb_range, value("analyzer.index.range", 3), 3);
        readNumber(pSettings, le_maxlev, s_cMaxLevel);
        readNumber(pSettings, le_maxvoltage, s_cMaxVoltage);
        setIndex(cb_samples, value("analyzer.index.samples", 0), 0);
        pSettings->endGroup();
    });
}
