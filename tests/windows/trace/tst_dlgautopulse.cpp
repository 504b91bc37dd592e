// The two pulse-settings dialogs offscreen: their forms, how Apply, OK and
// Cancel write and restore the owner's record, the dialogs without a record,
// and the hand-over of the record to the trace worker.
#include "CDlgAutopulse.h"
#include "CDlgAutopulseDbg.h"
#include "CMeasTrace.h"
#include "CLayoutCheck.h"
#include "CScreenshot.h"
#include "QtNumericEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMutexLocker>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Every result switch on, levels and algorithm off their defaults.
CWidgetTrace::TPulseSettings everythingOn()
{
    // The empty braces give the fields a definite value before the chosen ones are overwritten, so
    // two calls return equal records. Tests rely on this when they compare a record with a fresh
    // everythingOn().
    CWidgetTrace::TPulseSettings c {};
    // 20, 40 and 80 differ from the 10, 50 and 90 that the form starts with, and algorithm 2
    // differs from its index 0, so a control that was not loaded from the record shows up.
    c.dLowLevel = 20.0;
    c.dMidLevel = 40.0;
    c.dHighLevel = 80.0;
    c.bVoltage = true;
    c.iAlgorithm = 2;
    c.bHighRes = true;
    // These 17 switches and bHighRes above are the 18 fields that the two tables below divide
    // between the dialogs, 8 for the debug dialog and 10 for the main one. A new switch has to be
    // entered here and in one of the tables, or sameSettings() does not compare it.
    bool CWidgetTrace::TPulseSettings::*const apbFlags[] = {
        &CWidgetTrace::TPulseSettings::bShowDutyCycle,     &CWidgetTrace::TPulseSettings::bShowPulseDuration,
        &CWidgetTrace::TPulseSettings::bShowPulsePeriod,   &CWidgetTrace::TPulseSettings::bShowRiseTime,
        &CWidgetTrace::TPulseSettings::bShowRisingEdge,    &CWidgetTrace::TPulseSettings::bShowRiseOvershoot,
        &CWidgetTrace::TPulseSettings::bShowFallTime,      &CWidgetTrace::TPulseSettings::bShowFallingEdge,
        &CWidgetTrace::TPulseSettings::bShowFallUndershoot, &CWidgetTrace::TPulseSettings::bShowAvgPower,
        &CWidgetTrace::TPulseSettings::bShowMinPower,      &CWidgetTrace::TPulseSettings::bShowPeakPower,
        &CWidgetTrace::TPulseSettings::bShowTopPower,      &CWidgetTrace::TPulseSettings::bShowBasePower,
        &CWidgetTrace::TPulseSettings::bShowLowRefPower,   &CWidgetTrace::TPulseSettings::bShowMidRefPower,
        &CWidgetTrace::TPulseSettings::bShowHighRefPower,
    };
    for (auto pbFlag : apbFlags)
        c.*pbFlag = true;
    return c;
}

// The controls of the debug dialog and their fields.
const struct
{
    // Object name of the check box in the form. It finds the control and also serves as the
    // failure message in the loops over the table.
    const char* pszBox;
    bool CWidgetTrace::TPulseSettings::*pbField;
} s_acDebugBoxes[] = {
    { "cb_duty", &CWidgetTrace::TPulseSettings::bShowDutyCycle },
    { "cb_rise_pos", &CWidgetTrace::TPulseSettings::bShowRisingEdge },
    { "cb_fall_pos", &CWidgetTrace::TPulseSettings::bShowFallingEdge },
    { "cb_min", &CWidgetTrace::TPulseSettings::bShowMinPower },
    { "cb_base", &CWidgetTrace::TPulseSettings::bShowBasePower },
    { "cb_proximalpow", &CWidgetTrace::TPulseSettings::bShowLowRefPower },
    { "cb_medialpow", &CWidgetTrace::TPulseSettings::bShowMidRefPower },
    { "cb_distalpow", &CWidgetTrace::TPulseSettings::bShowHighRefPower },
};

// The counterpart for the main dialog. No field stands in both tables: Apply in the main dialog is
// expected to clear the fields of the table above and to keep these.
const struct
{
    const char* pszBox;
    bool CWidgetTrace::TPulseSettings::*pbField;
} s_acMainBoxes[] = {
    { "cb_highres", &CWidgetTrace::TPulseSettings::bHighRes },
    { "cb_width", &CWidgetTrace::TPulseSettings::bShowPulseDuration },
    { "cb_period", &CWidgetTrace::TPulseSettings::bShowPulsePeriod },
    { "cb_rise", &CWidgetTrace::TPulseSettings::bShowRiseTime },
    { "cb_rise_overshot", &CWidgetTrace::TPulseSettings::bShowRiseOvershoot },
    { "cb_fall", &CWidgetTrace::TPulseSettings::bShowFallTime },
    { "cb_fall_undershot", &CWidgetTrace::TPulseSettings::bShowFallUndershoot },
    { "cb_averpow", &CWidgetTrace::TPulseSettings::bShowAvgPower },
    { "cb_max", &CWidgetTrace::TPulseSettings::bShowPeakPower },
    { "cb_toppow", &CWidgetTrace::TPulseSettings::bShowTopPower },
};

// The search covers all descendants and needs both the type and the object name to match;
// otherwise the result is null. Callers use the pointer at once, so a name passed here must exist
// in the form with that type.
template <typename T>
T* child(QWidget& cDialog, const char* pszName)
{
    return cDialog.findChild<T*>(QLatin1String(pszName));
}

// Compares the levels exactly, which suits the whole numbers that the tests pass through the
// record. The switches are taken from the two tables, so a field in neither of them goes
// unnoticed.
bool sameSettings(const CWidgetTrace::TPulseSettings& a, const CWidgetTrace::TPulseSettings& b)
{
    bool bSame = a.dLowLevel == b.dLowLevel && a.dMidLevel == b.dMidLevel && a.dHighLevel == b.dHighLevel
                 && a.bVoltage == b.bVoltage && a.iAlgorithm == b.iAlgorithm;
    for (const auto& c : s_acMainBoxes)
        bSame = bSame && a.*c.pbField == b.*c.pbField;
    for (const auto& c : s_acDebugBoxes)
        bSame = bSame && a.*c.pbField == b.*c.pbField;
    return bSame;
}

// A trace worker whose stored configuration a test may read.
class CReadableTrace : public CMeasTrace
{
public:
    using CMeasTrace::CMeasTrace;
    // Returns a copy made while the worker's mutex is held; the lock is released only after the
    // copy is complete, so the caller can read it without locking.
    CDeviceZrmZ::TrcConfig config()
    {
        QMutexLocker cLock(&m_cMutex);
        return m_cConfig;
    }
};

} // namespace

// Each test builds its own record and dialogs, so the order of the tests does not matter. A slot
// ending in _data supplies the rows for the slot of the same name without that ending, which then
// runs once per row.
class TestDlgAutopulse : public QObject
{
    Q_OBJECT

private slots:
    void mainForm_data();
    void mainForm();
    void mainFormLayoutAndFields();
    void debugForm_data();
    void debugForm();
    void mainApplySwitchesTheDebugResultsOff();
    void debugApplyWritesOnlyItsResults();
    void cancelRestoresTheRecord();
    void withoutARecordNothingIsWritten();
    void radioButtonsFollowTheRecord();
    void applyReachesTheWorker();
    void screenshot();
};

void TestDlgAutopulse::mainForm_data()
{
    // The order of the columns must match the order in which the rows are streamed below, and the
    // names must match the QFETCH calls in mainForm().
    QTest::addColumn<QString>("sName");
    QTest::addColumn<QString>("sClass");
    QTest::addColumn<QString>("sText");
    QTest::addColumn<QString>("sToolTip");

    const QString sNone;
    const struct
    {
        const char* pszName;
        const char* pszClass;
        const char* pszText;
        const char* pszToolTip;
    } acRows[] = {
        { "qheadline", "QHeadLine", "Algorithm", "" },
        { "label_6", "QLabel", "&Type", "" },
        { "cb_highres", "QCheckBox", "Prefer High Resolution", "Use high resolution pulse analysis if available" },
        { "qheadline_2", "QHeadLine", "Thresholds", "" },
        { "Distal", "QLabel", "&High Ref Level (Distal)", "" },
        { "label_2", "QLabel", "&Mid Ref Level (Mesial)", "" },
        { "label", "QLabel", "&Low Ref Level (Proximal)", "" },
        { "label_3", "QLabel", "Related to...", "" },
        { "rb_power", "QRadioButton", "Power", "" },
        { "rb_voltage", "QRadioButton", "Voltage", "" },
        { "qheadline_3", "QHeadLine", "Measurement Results", "" },
        { "cb_rise", "QCheckBox", "&Rise Time", "" },
        { "cb_width", "QCheckBox", "Pulse &Duration", "" },
        { "cb_fall", "QCheckBox", "&Fall Time", "" },
        { "cb_period", "QCheckBox", "Pulse &Period", "" },
        { "cb_max", "QCheckBox", "P&eak Power", "" },
        { "cb_toppow", "QCheckBox", "Top Power", "" },
        { "cb_averpow", "QCheckBox", "Average Power", "" },
        { "cb_rise_overshot", "QCheckBox", "Overshot (Rising Edge)", "" },
        { "cb_fall_undershot", "QCheckBox", "Overshot (Falling Edge)", "" },
        { "pb_cancel", "QPushButton", "&Cancel", "" },
        { "pb_apply", "QPushButton", "&Apply", "" },
        { "pb_ok", "QPushButton", "&OK", "" },
    };
    // The object name is also the row's name, so a failure names the control. Qt Test stores a
    // streamed C string as QString, the type that the columns declare.
    for (const auto& c : acRows)
        QTest::newRow(c.pszName) << c.pszName << c.pszClass << c.pszText << c.pszToolTip;
}

void TestDlgAutopulse::mainForm()
{
    QFETCH(QString, sName);
    QFETCH(QString, sClass);
    QFETCH(QString, sText);
    QFETCH(QString, sToolTip);
    // No record is handed over, so the row sees the form as built, before updateConfig() could
    // change a control.
    CDlgAutopulse cDialog;
    // The lookup takes any widget of that name because the class differs from row to row. The
    // exact class is then compared through the meta object, which also tells a derived class from
    // its base.
    QWidget* pWidget = cDialog.findChild<QWidget*>(sName);
    QVERIFY(pWidget);
    QCOMPARE(QString::fromLatin1(pWidget->metaObject()->className()), sClass);
    // Labels, headlines and buttons are read alike through their text property, so one comparison
    // serves all the classes in the table.
    QCOMPARE(pWidget->property("text").toString(), sText);
    QCOMPARE(pWidget->toolTip(), sToolTip);
    if (auto* pBox = qobject_cast<QAbstractButton*>(pWidget)) {
        // Push buttons that cannot be checked are skipped. The two radio buttons are covered as
        // well: neither is chosen until a record is loaded.
        if (pBox->isCheckable())
            QVERIFY(!pBox->isChecked());
    }
}

void TestDlgAutopulse::mainFormLayoutAndFields()
{
    CDlgAutopulse cDialog;
    QCOMPARE(cDialog.windowTitle(), QStringLiteral("Auto Pulse Settings"));
    QVERIFY(!cDialog.windowIcon().isNull());
    // The form's size, or larger where its contents need more with the fonts in use.
    QCOMPARE(cDialog.size().expandedTo(QSize(468, 577)), cDialog.size());
    QCOMPARE(cDialog.minimumSize(), QSize(150, 200));
    auto* pAlgorithm = child<QComboBox>(cDialog, "cb_algo");
    QCOMPARE(pAlgorithm->count(), 3);
    // The order of the entries is part of the data format, because the index itself goes into
    // iAlgorithm: 0 is Histogram, 1 Integration and 2 Peak.
    QCOMPARE(QStringList({ pAlgorithm->itemText(0), pAlgorithm->itemText(1), pAlgorithm->itemText(2) }),
             QStringList({ "Histogram", "Integration", "Peak" }));
    QCOMPARE(pAlgorithm->currentIndex(), 0);
    QCOMPARE(pAlgorithm->maxVisibleItems(), 8);
    const struct
    {
        const char* pszField;
        double dValue;
    } acLevels[] = { { "le_low", 10.0 }, { "le_mid", 50.0 }, { "le_high", 90.0 } };
    for (const auto& c : acLevels) {
        auto* pField = child<QtNumericEdit>(cDialog, c.pszField);
        // The levels are percentages, hence the range 0 to 100. The start values 10, 50 and 90 are
        // what remains when no record is set.
        QCOMPARE(pField->getMinVal(), 0.0);
        QCOMPARE(pField->getMaxVal(), 100.0);
        QCOMPARE(pField->getDoubleValue(), c.dValue);
    }
    for (const char* pszButton : { "pb_cancel", "pb_apply", "pb_ok" }) {
        auto* pButton = child<QPushButton>(cDialog, pszButton);
        QVERIFY(!pButton->autoDefault());
        // Just Apply may be the default button here. The conversion to QByteArray compares the
        // characters; comparing the bare pointers would not.
        QCOMPARE(pButton->isDefault(), QByteArray(pszButton) == "pb_apply");
        QVERIFY(pButton->minimumWidth() >= 80);
    }
    QCOMPARE(child<QPushButton>(cDialog, "pb_ok")->shortcut(), QKeySequence(QStringLiteral("Alt+O")));
    QCOMPARE(child<QPushButton>(cDialog, "pb_apply")->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
    // The buddy is where the label's mnemonic moves the focus. The cast gives both sides of
    // QCOMPARE the same type.
    QCOMPARE(child<QLabel>(cDialog, "label_6")->buddy(), static_cast<QWidget*>(pAlgorithm));
    QCOMPARE(child<QLabel>(cDialog, "Distal")->buddy(), static_cast<QWidget*>(child<QtNumericEdit>(cDialog, "le_high")));
    // Texts come back when the language changes.
    QEvent cChange(QEvent::LanguageChange);
    // sendEvent() delivers the event before it returns, so the text can be checked at once. With
    // no translator installed the source text has to come back.
    QCoreApplication::sendEvent(&cDialog, &cChange);
    QCOMPARE(child<QCheckBox>(cDialog, "cb_rise")->text(), QStringLiteral("&Rise Time"));
}

void TestDlgAutopulse::debugForm_data()
{
    QTest::addColumn<QString>("sName");
    QTest::addColumn<QString>("sText");
    // The rectangle is where the control belongs. Its y and height are compared exactly, while x
    // and width are lower bounds, since longer texts may push or widen a control.
    QTest::addColumn<QRect>("cGeometry");
    QTest::newRow("cb_duty") << "cb_duty" << "Duty Cycle" << QRect(40, 30, 181, 21);
    QTest::newRow("cb_rise_pos") << "cb_rise_pos" << "Pulse Start Time" << QRect(40, 80, 131, 21);
    QTest::newRow("cb_fall_pos") << "cb_fall_pos" << "Pulse Stop Time" << QRect(40, 100, 131, 21);
    QTest::newRow("cb_base") << "cb_base" << "Base Level" << QRect(40, 140, 111, 21);
    QTest::newRow("cb_proximalpow") << "cb_proximalpow" << "Low Ref Power" << QRect(40, 160, 121, 21);
    QTest::newRow("cb_medialpow") << "cb_medialpow" << "Mid Ref Power" << QRect(170, 160, 131, 21);
    QTest::newRow("cb_distalpow") << "cb_distalpow" << "High Ref Power" << QRect(310, 160, 181, 21);
    QTest::newRow("cb_min") << "cb_min" << "Minimum Power" << QRect(40, 200, 181, 21);
    QTest::newRow("pb_cancel") << "pb_cancel" << "&Cancel" << QRect(210, 260, 75, 26);
    QTest::newRow("pb_apply") << "pb_apply" << "&Apply" << QRect(310, 260, 75, 26);
    QTest::newRow("pb_ok") << "pb_ok" << "&OK" << QRect(410, 260, 75, 26);
}

void TestDlgAutopulse::debugForm()
{
    QFETCH(QString, sName);
    QFETCH(QString, sText);
    QFETCH(QRect, cGeometry);
    CDlgAutopulseDbg cDialog;
    QCOMPARE(cDialog.windowTitle(), QStringLiteral("Auto Pulse Settings (Debug Dialog)"));
    QCOMPARE(cDialog.height(), 302);
    // The width may grow beyond 508 with the fonts in use, while the height is fixed.
    QVERIFY(cDialog.width() >= 508);
    QVERIFY(!cDialog.windowIcon().isNull());
    auto* pButton = cDialog.findChild<QAbstractButton*>(sName);
    QVERIFY(pButton);
    QCOMPARE(pButton->text(), sText);
    // At its place, moved right or widened only where texts need more room.
    QCOMPARE(pButton->y(), cGeometry.y());
    QCOMPARE(pButton->height(), cGeometry.height());
    QVERIFY(pButton->x() >= cGeometry.x());
    QVERIFY(pButton->width() >= cGeometry.width());
    if (auto* pPush = qobject_cast<QPushButton*>(pButton)) {
        QVERIFY(!pPush->autoDefault());
        // Here OK is the default button, whereas the main dialog gives that role to Apply.
        QCOMPARE(pPush->isDefault(), sName == QLatin1String("pb_ok"));
    }
}

// Both dialogs work on one record. Apply in the main dialog must clear the results that only the
// debug dialog shows, and the debug dialog must display that after the refresh.
void TestDlgAutopulse::mainApplySwitchesTheDebugResultsOff()
{
    CWidgetTrace::TPulseSettings cSettings = everythingOn();
    CDlgAutopulse cMain;
    CDlgAutopulseDbg cDebug;
    cMain.SetSettingsDataStruct(&cSettings);
    cDebug.SetSettingsDataStruct(&cSettings);
    // The owner refreshes both dialogs after a change.
    for (CPulseSettingsDialog* pDialog : { static_cast<CPulseSettingsDialog*>(&cMain), static_cast<CPulseSettingsDialog*>(&cDebug) })
        QObject::connect(pDialog, &CPulseSettingsDialog::settingsChanged, [&]() {
            // The handler plays the owner's part. The second refresh brings the cleared fields of
            // the shared record into the debug dialog, which the check of its boxes after the
            // click depends on.
            cMain.updateConfig();
            cDebug.updateConfig();
        });
    cMain.updateConfig();
    cDebug.updateConfig();
    for (const auto& c : s_acDebugBoxes)
        QVERIFY(child<QCheckBox>(cDebug, c.pszBox)->isChecked());
    // The spy starts after the first refreshes, so the single signal it counts belongs to the
    // click.
    QSignalSpy cChanged(&cMain, &CPulseSettingsDialog::settingsChanged);
    child<QPushButton>(cMain, "pb_apply")->click();
    QCOMPARE(cChanged.size(), 1);
    for (const auto& c : s_acDebugBoxes) {
        QVERIFY2(!(cSettings.*c.pbField), c.pszBox);
        QVERIFY2(!child<QCheckBox>(cDebug, c.pszBox)->isChecked(), c.pszBox);
    }
    // What the main dialog shows stays.
    for (const auto& c : s_acMainBoxes)
        QVERIFY2(cSettings.*c.pbField, c.pszBox);
    QCOMPARE(cSettings.iAlgorithm, 2);
    QVERIFY(cSettings.bVoltage);
    QCOMPARE(cSettings.dLowLevel, 20.0);
    QCOMPARE(cSettings.dMidLevel, 40.0);
    QCOMPARE(cSettings.dHighLevel, 80.0);
}

// In contrast to the main dialog, the debug dialog may write its own eight switches only; levels,
// algorithm and the main dialog's switches have to survive.
void TestDlgAutopulse::debugApplyWritesOnlyItsResults()
{
    CWidgetTrace::TPulseSettings cSettings = everythingOn();
    CDlgAutopulseDbg cDebug;
    cDebug.SetSettingsDataStruct(&cSettings);
    cDebug.updateConfig();
    child<QCheckBox>(cDebug, "cb_min")->setChecked(false);
    child<QCheckBox>(cDebug, "cb_duty")->setChecked(false);
    QSignalSpy cChanged(&cDebug, &CPulseSettingsDialog::settingsChanged);
    // The dialog is shown first, because a dialog that was never visible would pass the check for
    // being closed without OK doing anything.
    cDebug.show();
    child<QPushButton>(cDebug, "pb_ok")->click();
    QCOMPARE(cChanged.size(), 1);
    QVERIFY(!cDebug.isVisible());
    // The expectation starts from a fresh full record with just the two cleared switches changed,
    // so a stray write to another compared field fails the test.
    CWidgetTrace::TPulseSettings cExpected = everythingOn();
    cExpected.bShowMinPower = false;
    cExpected.bShowDutyCycle = false;
    QVERIFY(sameSettings(cSettings, cExpected));
}

void TestDlgAutopulse::cancelRestoresTheRecord()
{
    CWidgetTrace::TPulseSettings cSettings = everythingOn();
    CDlgAutopulse cMain;
    cMain.SetSettingsDataStruct(&cSettings);
    cMain.updateConfig();
    cMain.show();
    // One control of each kind is moved off the record: index 2 to 0, a check box to off, voltage
    // to power and the low level from 20 to 33.
    child<QComboBox>(cMain, "cb_algo")->setCurrentIndex(0);
    child<QCheckBox>(cMain, "cb_rise")->setChecked(false);
    child<QRadioButton>(cMain, "rb_power")->setChecked(true);
    child<QtNumericEdit>(cMain, "le_low")->setVal(33.0);
    QSignalSpy cChanged(&cMain, &CPulseSettingsDialog::settingsChanged);
    child<QPushButton>(cMain, "pb_cancel")->click();
    QCOMPARE(cChanged.size(), 0);
    QVERIFY(!cMain.isVisible());
    // Cancel has two duties: the record keeps its values, and the controls below return to them,
    // so that the next opening does not show the discarded entries.
    QVERIFY(sameSettings(cSettings, everythingOn()));
    QCOMPARE(child<QComboBox>(cMain, "cb_algo")->currentIndex(), 2);
    QVERIFY(child<QCheckBox>(cMain, "cb_rise")->isChecked());
    QVERIFY(child<QRadioButton>(cMain, "rb_voltage")->isChecked());
    QCOMPARE(child<QtNumericEdit>(cMain, "le_low")->getDoubleValue(), 20.0);
}

// SetSettingsDataStruct() is never called here, so updateConfig(), apply() and OK must all cope
// with having no record.
void TestDlgAutopulse::withoutARecordNothingIsWritten()
{
    CDlgAutopulse cMain;
    CDlgAutopulseDbg cDebug;
    for (CPulseSettingsDialog* pDialog : { static_cast<CPulseSettingsDialog*>(&cMain), static_cast<CPulseSettingsDialog*>(&cDebug) }) {
        QSignalSpy cChanged(pDialog, &CPulseSettingsDialog::settingsChanged);
        pDialog->updateConfig();
        pDialog->apply();
        pDialog->show();
        pDialog->findChild<QPushButton*>(QStringLiteral("pb_ok"))->click();
        // No signal may be sent, as there is nothing an owner could take over; OK still closes the
        // dialog with the accepted result.
        QCOMPARE(cChanged.size(), 0);
        QVERIFY(!pDialog->isVisible());
        QCOMPARE(pDialog->result(), int(QDialog::Accepted));
    }
    // The form's start values stay.
    QCOMPARE(child<QtNumericEdit>(cMain, "le_mid")->getDoubleValue(), 50.0);
    QVERIFY(!child<QRadioButton>(cMain, "rb_voltage")->isChecked());
}

void TestDlgAutopulse::radioButtonsFollowTheRecord()
{
    CWidgetTrace::TPulseSettings cSettings = everythingOn();
    CDlgAutopulse cMain;
    auto* pPower = child<QRadioButton>(cMain, "rb_power");
    auto* pVoltage = child<QRadioButton>(cMain, "rb_voltage");
    QVERIFY(!pPower->isChecked() && !pVoltage->isChecked());
    cMain.SetSettingsDataStruct(&cSettings);
    // The sequence true, false, true covers the change in both directions and not just the first
    // selection from two unchecked buttons.
    for (bool bVoltage : { true, false, true }) {
        cSettings.bVoltage = bVoltage;
        cMain.updateConfig();
        QCOMPARE(pVoltage->isChecked(), bVoltage);
        QCOMPARE(pPower->isChecked(), !bVoltage);
    }
    pPower->setChecked(true);
    cMain.apply();
    QVERIFY(!cSettings.bVoltage);
}

// Follows the values from the controls through the record into the worker's configuration, with no
// measurement running.
void TestDlgAutopulse::applyReachesTheWorker()
{
    CDeviceVisa cDevice;
    CReadableTrace cMeas(nullptr, &cDevice);
    CWidgetTrace::TPulseSettings cSettings = everythingOn();
    CDlgAutopulse cMain;
    cMain.SetSettingsDataStruct(&cSettings);
    cMain.updateConfig();
    // The lambda runs directly within the click, so the configuration is complete when click()
    // returns. Without this connection the record would change but the worker would not.
    QObject::connect(&cMain, &CPulseSettingsDialog::settingsChanged, [&]() { cMeas.setAutoPulsePara(cSettings); });
    child<QComboBox>(cMain, "cb_algo")->setCurrentIndex(1);
    child<QtNumericEdit>(cMain, "le_high")->setVal(95.0);
    child<QRadioButton>(cMain, "rb_power")->setChecked(true);
    child<QCheckBox>(cMain, "cb_highres")->setChecked(false);
    child<QPushButton>(cMain, "pb_apply")->click();
    const CDeviceZrmZ::TrcConfig cConfig = cMeas.config();
    QCOMPARE(cConfig.iPulseAlgorithm, 1);
    QCOMPARE(cConfig.dRefHigh, 95.0);
    // The mid level arrives as dRefDuration. It and the low level were not edited, so they keep
    // the record's 40 and 20, while the edited high level arrives as 95.
    QCOMPARE(cConfig.dRefDuration, 40.0);
    QCOMPARE(cConfig.dRefLow, 20.0);
    QVERIFY(!cConfig.bRefVoltage);
    // This flag follows the high-resolution switch, which was on in the record and was turned off
    // in the dialog.
    QVERIFY(!cConfig.bEquivSampling);
}

void TestDlgAutopulse::screenshot()
{
    CWidgetTrace::TPulseSettings cSettings = everythingOn();
    CDlgAutopulse cMain;
    CDlgAutopulseDbg cDebug;
    cMain.SetSettingsDataStruct(&cSettings);
    cDebug.SetSettingsDataStruct(&cSettings);
    cMain.updateConfig();
    cDebug.updateConfig();
    cMain.show();
    cDebug.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cMain));
    // The scroll bars follow the layout, which the event loop settles.
    QCoreApplication::processEvents();
    // Both dialogs go side by side with a gap of 10 pixels, on a canvas as high as the taller one.
    QImage cImage(cMain.width() + cDebug.width() + 10, std::max(cMain.height(), cDebug.height()), QImage::Format_ARGB32);
    cImage.fill(QColor(16, 24, 32));
    {
        // The inner block ends the painter before the image is passed on for saving.
        QPainter cPainter(&cImage);
        cMain.render(&cPainter, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        cDebug.render(&cPainter, QPoint(cMain.width() + 10, 0), QRegion(),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    // The returned text describes a problem and is empty on success, so it doubles as the failure
    // message.
    const QString sProblem = saveScreenshot(cImage, QStringLiteral("pulse-settings"), QColor(16, 24, 32));
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
    // Both at their own sizes show every control whole.
    for (QWidget* pDialog : {static_cast<QWidget*>(&cMain), static_cast<QWidget*>(&cDebug)}) {
        const QString sCut = LayoutCheck::cutOff(*pDialog, Qt::Horizontal | Qt::Vertical);
        QVERIFY2(sCut.isEmpty(), qPrintable(sCut));
    }
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestDlgAutopulse)
#include "tst_dlgautopulse.moc"
