/*
 * Builds the trace window and keeps its pulse-analysis settings in step between the stored
 * settings, two dialogs and the measurement worker. All of them work on one record,
 * m_tPulseSettings: the dialogs hold its address, and readSettings fills it from the store. After
 * a change the record goes to the worker and both dialogs are reloaded from it. The sensor decides
 * whether the pulse controls can be used at all, and a debug option decides whether the button of
 * the debug dialog is visible.
 */
#include "TraceDlg.h"

#include "CDlgAutopulse.h"
#include "CDlgAutopulseDbg.h"
#include "CMeasTrace.h"
#include "DisplayImages.h"
#include "SettingsPanel.h"

#include <QHideEvent>
#include <QSettings>

namespace {

// The pulse-analysis record of the settings reader's defaults.
CWidgetTrace::TPulseSettings defaultPulseSettings()
{
    // The braces initialise the members not set below. The three levels must match the fallbacks
    // in readSettings, so that a new window and one that has read an empty store agree.
    CWidgetTrace::TPulseSettings c {};
    c.dLowLevel = 10.0;
    c.dMidLevel = 50.0;
    c.dHighLevel = 90.0;
    return c;
}

// The result switches by key, in the record's order.
const struct
{
    // Reading and writing share this table through pointers to members. The position of an entry
    // matters, because s_aiResultWriteOrder refers to it by index: 3 is "ap.en.rise", the first
    // one written. An entry inserted in the middle shifts the indexes after it.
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

// Switches are stored as 1 or 0 because the reader converts them with toInt(), which gives 0 for
// the text "true".
int flag(bool b)
{
    return b ? 1 : 0;
}

} // namespace

// Returns a reference to the one shared factory, so assigning to it affects each window built
// afterwards until it is set back.
TraceDlg::ChartFactory& TraceDlg::chartFactory()
{
    static ChartFactory s_fnFactory = [](QWidget* pParent) { return new CWidgetTrace(pParent); };
    return s_fnFactory;
}

// The order matters: setupUi creates the controls that the later calls use, the worker exists
// before it is handed on with the chart, and the dialogs exist before they get the record and
// their connections.
TraceDlg::TraceDlg(QWidget* pParent, Qt::WindowFlags eFlags)
    : CTraceWindow(CWindowIdentity::Trace, pParent, eFlags), m_pSettings(nullptr),
      m_pDlgAutopulseDbg(nullptr), m_pDlgAutopulse(nullptr), m_tPulseSettings(defaultPulseSettings()),
      m_pTrace(std::make_unique<CDeviceZrmZ::TrcData>())
{
    initDisplayImages();
    Ui_win_trace::setupUi(this);
    m_pSettings = newSettingsPanel<Ui_win_trace_settings>(this, *this);
    setSettingsWidget(m_pSettings);
    for (QToolButton* pToggle : {tb_averaging, tb_meas, tb_trigger, tb_vertical, tb_horiz})
        markSectionToggle(pToggle);
    l_zero->setEnabled(false);
    pb_zero->setEnabled(false);

    auto* pMeas = new CMeasTrace(this, &device());
    setWorker(pMeas, true);
    setZeroControls(pb_zero, l_zero);
    // m_pChart is used from the next statement on, so the chart has to be handed over here first.
    setTraceControls(chartFactory()(this), pMeas,
                     Controls::of(static_cast<Ui_win_trace_settings&>(*this)));
    const QString asNames[3] = {QStringLiteral("Av"), QStringLiteral("Pk "), QStringLiteral("Rnd")};
    m_pChart->SetTraceName(asNames);

    m_pDlgAutopulse = new CDlgAutopulse(this);
    m_pDlgAutopulseDbg = new CDlgAutopulseDbg(this);
    // Hidden until setDebugOptions finds the debug option switched on.
    pb_autopulse->hide();
    // Both dialogs get the address of the same member, not a copy each, so a change made in one is
    // there for the other and for the window.
    m_pDlgAutopulse->SetSettingsDataStruct(&m_tPulseSettings);
    m_pDlgAutopulseDbg->SetSettingsDataStruct(&m_tPulseSettings);

    connect(pMeas, &CMeasTrace::data_available, this, &TraceDlg::meas_hasdata);
    connect(pb_autopulse, &QPushButton::clicked, this, &TraceDlg::gui_autopulsesettings_dbg);
    connect(pb_pulsemeas, &QPushButton::clicked, this, &TraceDlg::gui_autopulsesettings);
    connect(cb_enpmeas, &QCheckBox::stateChanged, this, [this]() { gui_settings_changed(); });
    connect(m_pDlgAutopulse, &CPulseSettingsDialog::settingsChanged, this, &TraceDlg::gui_autopulsesettingschanged);
    connect(m_pDlgAutopulseDbg, &CPulseSettingsDialog::settingsChanged, this,
            &TraceDlg::gui_autopulsesettingschanged);

    // Comes last, when the controls, worker, chart, dialogs and connections are all in place.
    finishSetup();
}

// The worker is deleted here, while the members its data slot uses, such as m_pTrace, still exist.
TraceDlg::~TraceDlg()
{
    deleteWorker();
}

// The result can be null as far as the callers are concerned: each use in this class tests it
// first.
CMeasTrace* TraceDlg::measurement() const
{
    return workerAs<CMeasTrace>();
}

CMeasDlg::Texts TraceDlg::texts() const
{
    return {tr("Trace measurement started."), tr("Trace measurement stopped."),
            tr("Trace measurement was forced to terminate.")};
}

// If the base class refuses the sensor, the chart keeps its data. Otherwise an empty CFqxMeasData
// replaces the old one, so that nothing measured with the previous sensor stays on display.
bool TraceDlg::setSensor(QString sType, QString sSerial, QString sHost)
{
    if (!CTraceWindow::setSensor(sType, sSerial, sHost))
        return false;
    m_pChart->SetFqxData(CFqxMeasData {});
    m_pChart->update();
    return true;
}

// Without pulse analysis in the sensor, the box is also unticked and both dialogs are closed,
// since a disabled box could otherwise stay ticked and an open dialog could still be used.
// Unticking a ticked box emits stateChanged and so runs gui_settings_changed.
void TraceDlg::takeSensorControls()
{
    const bool bPulse = device().GetTraceAutoPulseEnabled();
    for (QWidget* pControl : std::initializer_list<QWidget*> {cb_enpmeas, pb_autopulse, pb_pulsemeas})
        pControl->setEnabled(bPulse);
    if (!bPulse) {
        cb_enpmeas->setChecked(false);
        m_pDlgAutopulse->hide();
        m_pDlgAutopulseDbg->hide();
    }
}

void TraceDlg::setFreqGHz(double dFreq)
{
    takeFrequency(dFreq);
}

// The flag is cleared before the options are evaluated, so a list without the pulse option hides
// the button again. The visibility is set last, from the final value.
void TraceDlg::setDebugOptions(QStringList& lstOptions)
{
    m_bPulseDebug = false;
    CTraceWindow::setDebugOptions(lstOptions);
    pb_autopulse->setVisible(m_bPulseDebug);
}

// The key only has to contain the name, in upper or lower case. The value must be a number: "1"
// switches the option on, while "0", an empty text or "on" convert to 0 and switch it off.
void TraceDlg::takeDebugOption(const QString& sKey, const QString& sValue)
{
    if (sKey.contains(QLatin1String("trace.dbgautopulse"), Qt::CaseInsensitive))
        m_bPulseDebug = sValue.toInt() != 0;
}

void TraceDlg::writeSettings(QSettings* pSettings)
{
    pSettings->beginGroup(QStringLiteral("Marker"));
    pSettings->setValue(QStringLiteral("mkr.state.enable"), flag(cb_enmmeas->isChecked()));
    pSettings->endGroup();

    pSettings->beginGroup(QStringLiteral("Trace"));
    writeTraceSettings(pSettings);
    pSettings->endGroup();

    pSettings->beginGroup(QStringLiteral("AutoPulse"));
    const CWidgetTrace::TPulseSettings& c = m_tPulseSettings;
    // This one is stored as a bool, not through flag(), and readSettings accordingly reads it with
    // toBool().
    pSettings->setValue(QStringLiteral("ap.state.en"), cb_enpmeas->isChecked());
    pSettings->setValue(QStringLiteral("ap.val.volt"), flag(c.bVoltage));
    pSettings->setValue(QStringLiteral("ap.val.algo"), c.iAlgorithm);
    pSettings->setValue(QStringLiteral("ap.en.highres"), flag(c.bHighRes));
    pSettings->setValue(QStringLiteral("ap.val.lo"), c.dLowLevel);
    pSettings->setValue(QStringLiteral("ap.val.mid"), c.dMidLevel);
    pSettings->setValue(QStringLiteral("ap.val.hi"), c.dHighLevel);
    // The indexes 0 to 16 each occur once in the order list, so all 17 switches are stored. A new
    // table entry is not written until its index is added there.
    for (int iIndex : s_aiResultWriteOrder)
        pSettings->setValue(QLatin1String(s_acResultKeys[iIndex].pszKey), flag(c.*s_acResultKeys[iIndex].pbField));
    pSettings->endGroup();

    // Called after the last endGroup, so the chart's keys do not land under "AutoPulse".
    // readSettings calls the chart at the same level.
    m_pChart->writeSettings(pSettings, QString());
}

// Fills the controls and the record between beginChange and endChange. The value from beginChange
// has to reach endChange, so an early return must not be added in between.
void TraceDlg::readSettings(QSettings* pSettings)
{
    const bool bWas = beginChange();
    // The default applies only to a missing key. A stored text that is not a number converts to 0.
    // Keys are looked up in the group open at the time of the call.
    const auto number = [pSettings](const char* pszKey, double dDefault) {
        return pSettings->value(QLatin1String(pszKey), dDefault).toDouble();
    };
    const auto integer = [pSettings](const char* pszKey, int iDefault) {
        return pSettings->value(QLatin1String(pszKey), iDefault).toInt();
    };

    pSettings->beginGroup(QStringLiteral("Marker"));
    if (integer("mkr.state.enable", 0) != 0)
        cb_enmmeas->setChecked(true);
    pSettings->endGroup();

    pSettings->beginGroup(QStringLiteral("Trace"));
    readTraceSettings(pSettings);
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
    // Reading goes by key, so the table order will do here. A missing key switches its result off.
    for (const auto& cKey : s_acResultKeys)
        c.*cKey.pbField = integer(cKey.pszKey, 0) != 0;
    pSettings->endGroup();

    m_pChart->readSettings(pSettings, QString());
    reloadPulseDialogs();
    // The worker gets the record only after all its fields have been read.
    if (CMeasTrace* pMeas = measurement())
        pMeas->setAutoPulsePara(m_tPulseSettings);
    reloadPulseDialogs();
    endChange(bWas);
}

void TraceDlg::reloadPulseDialogs()
{
    m_pDlgAutopulseDbg->updateConfig();
    m_pDlgAutopulse->updateConfig();
}

// Reloads the controls from the record before showing, so edits left over from an earlier opening
// do not reappear. raise() brings a dialog that is already open to the front.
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

// Serves both dialogs. Both are reloaded because settings taken from one can change what the other
// shows: the ordinary dialog clears the eight switches of the debug dialog.
void TraceDlg::gui_autopulsesettingschanged()
{
    if (CMeasTrace* pMeas = measurement())
        pMeas->setAutoPulsePara(m_tPulseSettings);
    reloadPulseDialogs();
}

// The window and its settings panel come from two separate forms, so each is retranslated with the
// widget it was set up on.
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
