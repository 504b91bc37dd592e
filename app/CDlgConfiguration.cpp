/*
 * Moves the program's options between a dialog and two stores: the CPrgSettings object it was
 * given and the module switches in a settings file. updateConfig fills the controls from both;
 * apply writes both back and then announces the change. The constructor loads neither, so
 * updateConfig has to run before the controls show stored values. OK applies and closes, while
 * cancel reloads and closes. The controls for LD mode and selective suspend stay disabled beside a
 * text that says why.
 */
#include "CDlgConfiguration.h"

#include "CPrgSettings.h"
#include "CUserSettings.h"
#include "Tracer.h"
#include "WindowFit.h"

#include <QSettings>

namespace {

// Key and check box of one module switch, in the order they are stored.
struct CModuleSwitch
{
    const char* pKey;
    // A pointer to member, so that one constant table serves any dialog object; this->*pBox then
    // yields the box of that dialog.
    QCheckBox* Ui_DlgConfiguration::*pBox;
};

const CModuleSwitch s_aModules[] = {
    {"OTA", &Ui_DlgConfiguration::cb_en_ota},   {"TSL", &Ui_DlgConfiguration::cb_en_tsl},
    {"STAT", &Ui_DlgConfiguration::cb_en_stat}, {"SCR", &Ui_DlgConfiguration::cb_en_script},
    {"MULT", &Ui_DlgConfiguration::cb_en_multi},
};

const QString s_sDefaultListSep = QStringLiteral(";");

// Runs fnUse on group "Modules" of the settings file "measurements", and
// writes the file after it when eUse says so.
template <typename F>
void withModules(CUserSettings::EUse eUse, F fnUse)
{
    CUserSettings cModules(CUserSettings::userFile(QStringLiteral("measurements")), eUse);
    cModules->beginGroup(QStringLiteral("Modules"));
    fnUse(cModules.settings());
    cModules->endGroup();
    QString sError;
    // Saved only after the group is closed. A refused file is skipped, and a failed save is traced
    // but not returned, so the caller carries on.
    if (eUse == CUserSettings::EUse::Write && !cModules.isRefused() && !cModules.save(sError, false))
        Tracer::Error(CDlgConfiguration::tr("Cannot write the settings to '%1': %2").arg(cModules.fileName(), sError));
}

} // namespace

// The settings object is kept by pointer and dereferenced in updateConfig and apply, so it must
// not be null and must still exist whenever they run.
CDlgConfiguration::CDlgConfiguration(QWidget* pParent, CPrgSettings* pSettings)
    : QDialog(pParent), m_pSettings(pSettings)
{
    setupUi(this);
    connect(pb_ok, &QPushButton::clicked, this, &CDlgConfiguration::ok);
    connect(pb_apply, &QPushButton::clicked, this, &CDlgConfiguration::apply);
    connect(pb_cancel, &QPushButton::clicked, this, &CDlgConfiguration::cancel);
    connect(pb_ld_on, &QPushButton::clicked, this, &CDlgConfiguration::ld_enable);
    connect(pb_ld_off, &QPushButton::clicked, this, &CDlgConfiguration::ld_disable);
    connect(pb_ss_on, &QPushButton::clicked, this, &CDlgConfiguration::ss_enable);
    connect(pb_ss_off, &QPushButton::clicked, this, &CDlgConfiguration::ss_disable);
    connect(pb_readusbtree, &QPushButton::clicked, this, &CDlgConfiguration::scanUsbTree);
    // Both Read calls set their text and disable their buttons before the dialog is first shown.
    ReadLdMode();
    ReadSelSuspendMode();
    tw_sensors->setColumnCount(1);
    tw_sensors->setHeaderHidden(true);
    tw_sensors->clear();
    growToScrollContents(*this, *scrollArea);
}

CDlgConfiguration::~CDlgConfiguration() = default;

void CDlgConfiguration::updateConfig()
{
    // A switch without a stored key counts as on.
    withModules(CUserSettings::EUse::Read, [this](QSettings& cModules) {
        for (const CModuleSwitch& cSwitch : s_aModules)
            (this->*cSwitch.pBox)->setChecked(cModules.value(QLatin1String(cSwitch.pKey), true).toBool());
    });
    const CPrgSettings& cSet = *m_pSettings;
    cb_disabletracetransp->setChecked(cSet.bDisableTraceTransparency);
    cb_tracepoints->setChecked(cSet.bEnableTracePoints);
    // A spin box clamps a value to its range: a stored number outside it shows as the nearest
    // bound, and the next apply stores that bound instead.
    sb_tracepoints->setValue(cSet.iTracePoints);
    cb_traceupdate->setChecked(cSet.bEnableTraceURate);
    sb_traceupdate->setValue(cSet.iTraceURate);
    cb_sensortimo->setChecked(cSet.bEnableSensorTimo);
    sb_sensortimo->setValue(cSet.iSensorTimo);
    cb_meastimo->setChecked(cSet.bEnableMeasTimo);
    sb_meastimo->setValue(cSet.iMeasTimo);
    le_options->setPlainText(cSet.sOptions);
    cb_disablecolinvert->setChecked(cSet.bCtcNoInvert);
    cb_usecusomsize->setChecked(cSet.bCtcCustomSize);
    sb_width->setValue(cSet.iCtcWidth);
    sb_height->setValue(cSet.iCtcHeight);
    cb_nolcd->setChecked(cSet.bDisableLcd);
    cb_noantialiasing->setChecked(cSet.bDisableAntiAliasing);
    le_listsep->setText(cSet.sListSep);
    // Zero selects rb_pow_abs and every other number rb_pow_clip. As apply writes back 0 or 1, a
    // stored 2 becomes 1 once the dialog is applied.
    if (cSet.iTracePConv == 0)
        rb_pow_abs->setChecked(true);
    else
        rb_pow_clip->setChecked(true);
}

// Writes the module switches to their file first; the other options go only into the settings
// object, and they are taken over even when that file could not be written.
void CDlgConfiguration::apply()
{
    withModules(CUserSettings::EUse::Write, [this](QSettings& cModules) {
        for (const CModuleSwitch& cSwitch : s_aModules)
            cModules.setValue(QLatin1String(cSwitch.pKey), (this->*cSwitch.pBox)->isChecked());
    });
    // Exported rows would hold nothing between their values.
    if (le_listsep->text().isEmpty())
        le_listsep->setText(s_sDefaultListSep);

    CPrgSettings& cSet = *m_pSettings;
    cSet.bDisableTraceTransparency = cb_disabletracetransp->isChecked();
    cSet.bEnableTracePoints = cb_tracepoints->isChecked();
    cSet.iTracePoints = sb_tracepoints->value();
    cSet.bEnableTraceURate = cb_traceupdate->isChecked();
    cSet.iTraceURate = sb_traceupdate->value();
    cSet.bEnableSensorTimo = cb_sensortimo->isChecked();
    cSet.iSensorTimo = sb_sensortimo->value();
    cSet.bEnableMeasTimo = cb_meastimo->isChecked();
    cSet.iMeasTimo = sb_meastimo->value();
    cSet.sOptions = le_options->toPlainText();
    cSet.bCtcNoInvert = cb_disablecolinvert->isChecked();
    cSet.bCtcCustomSize = cb_usecusomsize->isChecked();
    cSet.iCtcWidth = sb_width->value();
    cSet.iCtcHeight = sb_height->value();
    cSet.bDisableLcd = cb_nolcd->isChecked();
    cSet.bDisableAntiAliasing = cb_noantialiasing->isChecked();
    cSet.sListSep = le_listsep->text();
    cSet.iTracePConv = rb_pow_abs->isChecked() ? 0 : 1;
    // Emitted after the last field is set, so that a directly connected slot finds the new values
    // complete.
    emit settingsChanged();
}

void CDlgConfiguration::ok()
{
    apply();
    accept();
}

void CDlgConfiguration::cancel()
{
    // Puts the stored values back into the controls, so that edits not applied are gone when the
    // same dialog is shown again. What was already applied stays.
    updateConfig();
    reject();
}

void CDlgConfiguration::ReadLdMode()
{
    l_ldmode->setText(QStringLiteral("LD mode is not supported."));
    pb_ld_on->setEnabled(false);
    pb_ld_off->setEnabled(false);
}

void CDlgConfiguration::SetLdMode(bool)
{
    // The requested mode has no effect; text and buttons are just set again.
    ReadLdMode();
}

void CDlgConfiguration::ReadSelSuspendMode()
{
    l_suspend->setText(QStringLiteral("Selective suspend mode is not supported."));
    pb_ss_on->setEnabled(false);
    pb_ss_off->setEnabled(false);
}

void CDlgConfiguration::SetSelSuspendMode(bool)
{
    // As in SetLdMode, the argument is not used.
    ReadSelSuspendMode();
}

void CDlgConfiguration::ld_enable()
{
    SetLdMode(true);
    ReadLdMode();
}

void CDlgConfiguration::ld_disable()
{
    SetLdMode(false);
    ReadLdMode();
}

void CDlgConfiguration::ss_enable()
{
    SetSelSuspendMode(true);
    ReadSelSuspendMode();
}

void CDlgConfiguration::ss_disable()
{
    SetSelSuspendMode(false);
    ReadSelSuspendMode();
}

void CDlgConfiguration::scanUsbTree()
{
    // Empties the tree and adds no entries.
    tw_sensors->clear();
}
