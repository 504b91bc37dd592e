// The trace window offscreen: its two forms, its identity, the sensor change
// with the capability ranges, the offset and frequency limits, the settings
// groups in the INI file, the debug options and the pulse-settings dialogs.
#include "CDlgAutopulse.h"
#include "CDlgAutopulseDbg.h"
#include "CLayoutCheck.h"
#include "CScreenshot.h"
#include "WindowFit.h"
#include "CVisaSensorTest.h"
#include "QtNumericEdit.h"
#include "TraceDlgProbe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>

namespace {

// Marks every text of one context, so that a retranslation shows.
class CMarkingTranslator : public QTranslator
{
public:
    // The context name is copied into a byte array, so the argument need not outlive the
    // constructor.
    explicit CMarkingTranslator(const char* pszContext) : m_sContext(pszContext) {}
    // A translator without a loaded file counts as empty, and Qt does not announce an empty
    // translator with a language change. Returning false makes the installation take effect.
    bool isEmpty() const override { return false; }
    QString translate(const char* pszContext, const char* pszSource, const char*, int) const override
    {
        // A null string means that this translator has no entry, so Qt asks the next one and
        // finally uses the source text. Empty sources are passed over, which keeps controls
        // without a text empty.
        if (m_sContext != pszContext || !*pszSource)
            return QString();
        // "Full Scale" becomes "<Full Scale>", so a text that was not set anew is recognised by
        // its missing brackets.
        return QStringLiteral("<") + QString::fromUtf8(pszSource) + QStringLiteral(">");
    }

private:
    QByteArray m_sContext;
};

QStringList entries(const QComboBox* pList)
{
    QStringList lst;
    for (int i = 0; i < pList->count(); ++i)
        lst << pList->itemText(i);
    return lst;
}

// The relative part allows for rounding, and the absolute part keeps a comparison with zero
// possible. For b = 0.1 the tolerance is about 1e-10; for b = 5e-9 the absolute 1e-12 dominates
// and allows about 0.02 %.
bool near(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 + 1e-9 * std::fabs(b);
}

} // namespace

// The tests build their own windows and share just the temporary folder and what the base class
// provides. Control names are looked up in the settings page, and the chart's state is read
// through the probe.
class TestTraceDlg : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void identity();
    void formControls_data();
    void formControls();
    void formListsAndSections();
    void retranslation();
    void sensorChange_data();
    void sensorChange();
    void sensorWithoutTracesKeepsTheTimeBase_data();
    void sensorWithoutTracesKeepsTheTimeBase();
    void narrowerSensorKeepsTheAskedTimeBase();
    void earlierTraceStartKeepsTheAskedTriggerPosition();
    void typedTriggerPositionOnALimitIsAsked_data();
    void typedTriggerPositionOnALimitIsAsked();
    void sensorRefusedWhileRunning();
    void offsetLimits();
    void settingsDefaults();
    void settingsOnDiskAndRoundTrip();
    void debugOptions_data();
    void debugOptions();
    void pulseDialogsThroughTheWindow();
    void hideEventHidesOnlyThePulseDialog();
    void settingsScreenshot();

private:
    // Gives the chart of the window as its probe. This depends on initTestCase() having installed
    // the probe before the window was built.
    static CChartProbe* chart(TraceDlg& cDlg) { return CChartProbe::of(cDlg); }
    template <class T>
    static T* control(TraceDlg& cDlg, const char* pszName)
    {
        // The search starts at the settings page and not at the window. It returns null when no
        // control of that type and name exists there.
        return cDlg.getSettingsWidget()->findChild<T*>(QLatin1String(pszName));
    }
    static QtNumericEdit* field(TraceDlg& cDlg, const char* pszName) { return control<QtNumericEdit>(cDlg, pszName); }
    // The tests use the same path one after the other; init() deletes the file in between, so no
    // test reads the settings of the one before.
    QString iniFile() const { return m_cDir.filePath(QStringLiteral("settings.ini")); }

    QTemporaryDir m_cDir;
};

void TestTraceDlg::initTestCase()
{
    // Has to happen before the first window is built, as only windows created afterwards draw on
    // the probe.
    CChartProbe::install();
}

void TestTraceDlg::init()
{
    // This slot takes the place of the base class's slot of the same name, so the base preparation
    // runs only through this explicit call.
    CVisaSensorTest::init();
    // A missing file reads as empty settings, which the tests of the defaults depend on.
    QFile::remove(iniFile());
}

// Pins what the main window can ask of a new trace window, together with the chart's start values,
// before any sensor is set or any settings are read.
void TestTraceDlg::identity()
{
    TraceDlg cDlg;
    QCOMPARE(cDlg.getMyName(), QStringLiteral("Trace"));
    QCOMPARE(cDlg.getIcon().size(), QSize(32, 32));
    QVERIFY(cDlg.hasMenuEntry() && cDlg.hasSettings() && cDlg.hasToolbarButton() && cDlg.canSaveData()
            && cDlg.canPrint() && cDlg.canCopyToClipboard() && cDlg.canSaveToFile() && cDlg.isMeasurementWindow());
    QVERIFY(!cDlg.isDataSink() && !cDlg.dimGeneralSettings() && !cDlg.isRunning());
    QCOMPARE(cDlg.objectName(), QStringLiteral("win_trace"));
    QCOMPARE(cDlg.minimumSize(), QSize(300, 300));
    QVERIFY(cDlg.hasMouseTracking());
    QCOMPARE(cDlg.getSettingsWidget()->objectName(), QStringLiteral("win_trace_settings"));
    // The window owns its settings page. settingsScreenshot() takes the page out for a while and
    // has to give it back.
    QCOMPARE(cDlg.getSettingsWidget()->parent(), &cDlg);
    QVERIFY(cDlg.findChild<QMenuBar*>());
    QVERIFY(chart(cDlg)->testAttribute(Qt::WA_OpaquePaintEvent));
    // The trailing blank belongs to the name.
    QCOMPARE(chart(cDlg)->sTraceName[1], QStringLiteral("Pk "));
    QCOMPARE(chart(cDlg)->dYMax, 0.0);
    QCOMPARE(chart(cDlg)->dYMin, -100.0);
    QCOMPARE(chart(cDlg)->dTDiv, 0.001);
    QVERIFY(!chart(cDlg)->bStarted);
    // The stored preferences take what they are given, nothing more.
    QCOMPARE(cDlg.preferences().iTrcPoints, 500);
    QCOMPARE(cDlg.preferences().iURate, 0);
    // Both values differ from the start values 500 and 0, so a setter that does nothing is
    // noticed.
    cDlg.setTrcPoints(1000);
    cDlg.setURate(40);
    cDlg.setDisableTransparency(true);
    cDlg.setDisableAntiAliasing(true);
    QCOMPARE(cDlg.preferences().iTrcPoints, 1000);
    QCOMPARE(cDlg.preferences().iURate, 40);
    QVERIFY(cDlg.preferences().bDisableTransparency && cDlg.preferences().bDisableAntiAliasing);
    // The pulse record starts at the reader's defaults.
    QCOMPARE(cDlg.pulseSettings().dLowLevel, 10.0);
    // The levels 10, 50 and 90 are the same ones that settingsDefaults() expects after reading an
    // empty file.
    QCOMPARE(cDlg.pulseSettings().dMidLevel, 50.0);
    QCOMPARE(cDlg.pulseSettings().dHighLevel, 90.0);
    QVERIFY(!cDlg.pulseSettings().bShowRiseTime && !cDlg.pulseSettings().bVoltage);
}

void TestTraceDlg::formControls_data()
{
    QTest::addColumn<QString>("sName");
    QTest::addColumn<QString>("sClass");
    QTest::addColumn<QString>("sText");
    QTest::addColumn<QString>("sToolTip");
    QTest::addColumn<QString>("sIcon");
    QTest::addColumn<bool>("bEnabled");
    QTest::addColumn<bool>("bHidden");
    // The defaults stand for a control that is enabled and not hidden, so only the exceptions
    // among the rows name these two states.
    const auto row = [](const char* pszName, const char* pszClass, const char* pszText, const char* pszTip,
                        const char* pszIcon, bool bEnabled = true, bool bHidden = false) {
        QTest::newRow(pszName) << QString::fromUtf8(pszName) << QString::fromUtf8(pszClass)
                               << QString::fromUtf8(pszText) << QString::fromUtf8(pszTip)
                               << QString::fromUtf8(pszIcon) << bEnabled << bHidden;
    };
    // The last argument says that zeroing is disabled in a new window; the same holds for Auto Set
    // below.
    row("pb_zero", "QToolButton", "", "Zero power sensor", ":/32points/zero.png", false);
    row("pb_yreset", "QPushButton", "Full Scale", "Reset to full scale", "");
    row("pb_autoset", "QToolButton", "Auto Set", "Auto set according to signal", ":/22points/wizard.png", false);
    row("pb_RefLevDown", "QToolButton", "", "Move trace up and snap position", ":/Icons/General/16pixel/arrow_up.png");
    // The leading blank is part of the tooltip; retranslation() expects it within the brackets
    // too.
    row("pb_RefLevUp", "QToolButton", "", " Move trace down and snap position",
        ":/Icons/General/16pixel/arrow_down.png");
    row("pb_YDivDown", "QToolButton", "", "Zoom in and snap scale", ":/Icons/General/16pixel/zoom_in.png");
    row("pb_YDivUp", "QToolButton", "", "Zoom out and snap scale", ":/Icons/General/16pixel/zoom_out.png");
    row("pb_faster", "QToolButton", "", "Zoom in", ":/Icons/General/16pixel/zoom_in.png");
    row("pb_slower", "QToolButton", "", "Zoom out", ":/Icons/General/16pixel/zoom_out.png");
    row("pb_left", "QToolButton", "", "Move trace left by one division", ":/Icons/General/16pixel/arrow_left.png");
    row("pb_right", "QToolButton", "", "Move trace right by one division", ":/Icons/General/16pixel/arrow_right.png");
    // Arming is for the single mode only.
    row("pb_trig", "QToolButton", "", "Arm Trigger System", ":/16points/trigger.png", false);
    row("tb_trgslope_rise", "QPushButton", "", "", ":/32points/trig_rise.png");
    row("tb_trgslope_fall", "QPushButton", "", "", ":/32points/trig_fall.png");
    row("cb_trgmode", "QComboBox", "Auto", "Trigger Mode", "");
    row("cb_trgsrc", "QComboBox", "Internal", "Trigger Mode", "");
    row("cb_trgout", "QComboBox", "Off", "Trigger Mode", "");
    row("cb_averaging", "QComboBox", "Real Time", "Averaging filter count or OFF for no filter", "");
    row("cb_enpmeas", "QCheckBox", "", "Enable Automatic Pulse Analysis", "");
    row("pb_pulsemeas", "QPushButton", "Pulse ...", "Pulse Analysis Configuration", "");
    row("cb_enmmeas", "QCheckBox", "", "Enable Markers Globally", "");
    row("pb_mkrmeas", "QPushButton", "Marker ...", "Pulse Analysis Configuration", "");
    // Enabled but hidden: the button appears only when the debug option trace.dbgautopulse is on,
    // which debugOptions() checks.
    row("pb_autopulse", "QPushButton", "Ext. Pulse", "Pulse Analysis Configuration", "", true, true);
    row("qleftcollabel_9", "QLeftColLabel", "Averaging", "", "");
    row("qleftcollabel", "QLeftColLabel", "Mode", "", "");
    row("qleftcollabel_3", "QLeftColLabel", "Output", "", "");
    row("qleftcollabel_6", "QLeftColLabel", "Hysteresis", "", "");
    row("qleftcollabel_19", "QLeftColLabel", "Delay", "", "");
    row("qleftcollabel_18", "QLeftColLabel", "", "", "");
    row("label_ydiv_2", "QLabel", "Ref", "", "");
    row("label_ydiv_4", "QLabel", "/div", "", "");
    row("qheadline_6", "QHeadLine", "  Trace", "", "");
    row("qheadline_5", "QHeadLine", "Horizontal / Position", "", "");
    // Numeric fields: the tooltip goes on with the range.
    row("le_refpos", "QtNumericEdit", "", "Reference power level", "");
    row("le_xdiv", "QtNumericEdit", "", "Time per division", "");
    row("le_holdoff", "QtNumericEdit", "", "Trigger Holdoff Time. Use zero or value greater than measurement window.",
        "");
}

// Each row builds a window without a sensor and checks one control. The class decides what is
// compared in addition to tooltip and state: text and icon for buttons, the current entry for
// lists, the input limits for numeric fields and the text for labels.
void TestTraceDlg::formControls()
{
    QFETCH(QString, sName);
    QFETCH(QString, sClass);
    QFETCH(QString, sText);
    QFETCH(QString, sToolTip);
    QFETCH(QString, sIcon);
    QFETCH(bool, bEnabled);
    QFETCH(bool, bHidden);
    TraceDlg cDlg;
    // The temporary byte array lives until the end of the statement, so the pointer is valid
    // throughout the lookup.
    QWidget* pControl = control<QWidget>(cDlg, sName.toLatin1().constData());
    QVERIFY(pControl);
    QCOMPARE(QString::fromLatin1(pControl->metaObject()->className()), sClass);
    if (auto* pButton = qobject_cast<QAbstractButton*>(pControl)) {
        // The text is compared for buttons without a caption as well; their rows give an empty
        // string.
        QCOMPARE(pButton->text(), sText);
        if (!sIcon.isEmpty())
            QCOMPARE(pButton->icon().pixmap(16, 16).toImage(), QIcon(sIcon).pixmap(16, 16).toImage());
        // A mistyped resource path would give two empty pictures, which compare as equal above.
        // This check makes sure that the resource exists.
        if (!sIcon.isEmpty())
            QVERIFY2(!QPixmap(sIcon).isNull(), qPrintable(sIcon));
    } else if (auto* pList = qobject_cast<QComboBox*>(pControl)) {
        QCOMPARE(pList->currentText(), sText);
        QVERIFY(!pList->isEditable());
        // With this policy a long entry does not widen the settings page.
        QCOMPARE(pList->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        for (int i = 0; i < pList->count(); ++i)
            QVERIFY2(!pList->itemIcon(i).pixmap(14, 14).isNull(), qPrintable(pList->itemText(i)));
    } else if (auto* pField = qobject_cast<QtNumericEdit*>(pControl)) {
        QCOMPARE(pField->maxLength(), 16);
        QVERIFY(pField->alignment() & Qt::AlignLeft);
        QCOMPARE(pField->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    } else if (auto* pLabel = qobject_cast<QLabel*>(pControl)) {
        QCOMPARE(pLabel->text(), sText);
    }
    // A numeric field appends its range to the tooltip, so only the beginning is fixed; other
    // controls must match completely.
    if (qobject_cast<QtNumericEdit*>(pControl))
        QVERIFY2(pControl->toolTip().startsWith(sToolTip), qPrintable(pControl->toolTip()));
    else
        QCOMPARE(pControl->toolTip(), sToolTip);
    QCOMPARE(pControl->isEnabled(), bEnabled);
    // The window is never shown here, so isVisible() would be false for all controls. isHidden()
    // reports what was set on the control itself.
    QCOMPARE(pControl->isHidden(), bHidden);
}

void TestTraceDlg::formListsAndSections()
{
    TraceDlg cDlg;
    // The order matters beyond the display, because the settings and other tests address these
    // entries by index: 2 is Single and 3 is Free Run.
    QCOMPARE(entries(control<QComboBox>(cDlg, "cb_trgmode")), QStringList({"Auto", "Normal", "Single", "Free Run"}));
    QCOMPARE(entries(control<QComboBox>(cDlg, "cb_trgsrc")),
             QStringList({"Internal", "External", "Ext SMB 50 R", "Ext SMB 10 k"}));
    QCOMPARE(entries(control<QComboBox>(cDlg, "cb_trgout")), QStringList({"Off", "External", "External SMB"}));
    // Apart from entry 0, entry n stands for 2 to the power of n: index 6 is 64, index 9 is 512
    // and index 14 is 16384.
    QCOMPARE(entries(control<QComboBox>(cDlg, "cb_averaging")),
             QStringList({"Real Time", "2", "4", "8", "16", "32", "64", "128", "256", "512", "1024", "2048", "4096",
                          "8192", "16384"}));
    QCOMPARE(control<QComboBox>(cDlg, "cb_averaging")->maxVisibleItems(), 8);
    QVERIFY(control<QPushButton>(cDlg, "tb_trgslope_rise")->isChecked());
    QVERIFY(!control<QPushButton>(cDlg, "tb_trgslope_fall")->isChecked());
    QCOMPARE(control<QCheckBox>(cDlg, "cb_enpmeas")->layoutDirection(), Qt::RightToLeft);
    QVERIFY(!control<QCheckBox>(cDlg, "cb_enpmeas")->isChecked());
    QCOMPARE(control<QLabel>(cDlg, "l_zero")->pixmap(Qt::ReturnByValue).toImage(),
             QPixmap(QStringLiteral(":/14points/blueled.png")).toImage());
    QVERIFY(!control<QLabel>(cDlg, "l_zero")->isEnabled());

    // Ranges and values that construction gives the numeric fields.
    const struct
    {
        // Object name of the field, which is also the message when its range or value is off.
        const char* pszName;
        double dMin;
        double dMax;
        double dValue;
    } acFields[] = {{"le_refpos", -200, 200, 0},      {"le_ydiv", 0.001, 20, 10},     {"le_xdiv", 5e-9, 0.03, 1e-3},
                    {"le_holdoff", 0, 0.1, 0},        {"le_dropout", 0, 0.1, 0},      {"le_hystheresis", 0, 10, 0.1},
                    {"le_triglev", -300, 300, -10},   {"le_trigpos", -1, 1, 0.005},   {"le_trigofs", -0.005, 1, 0}};
    // The values belong together: ten divisions of 1e-3 s make a trace of 10 ms, and the trigger
    // position of 0.005 s is its middle.
    for (const auto& c : acFields) {
        QtNumericEdit* pField = field(cDlg, c.pszName);
        QVERIFY2(near(pField->getMinVal(), c.dMin) && near(pField->getMaxVal(), c.dMax), c.pszName);
        QVERIFY2(near(pField->getDoubleValue(), c.dValue), c.pszName);
    }
    QCOMPARE(field(cDlg, "le_trigpos")->getStepping(), 0.001);
    QVERIFY(field(cDlg, "le_refpos")->text().endsWith(QLatin1String("dBm")));
    // 0.005 s divided by the trace length of 0.01 s gives 0.5.
    QCOMPARE(cDlg.triggerFraction(), 0.5);

    // Each section follows its toggle, which the style sheet draws as one.
    const struct
    {
        const char* pszToggle;
        const char* pszSection;
    } acSections[] = {{"tb_trigger", "w_trigger"},
                      {"tb_averaging", "w_averaging"},
                      {"tb_meas", "w_measurements"},
                      {"tb_vertical", "w_vertical"},
                      {"tb_horiz", "w_horiz"}};
    for (const auto& c : acSections) {
        auto* pToggle = control<QToolButton>(cDlg, c.pszToggle);
        QWidget* pSection = control<QWidget>(cDlg, c.pszSection);
        // The dynamic property marks the button for the style sheet, so losing it would change the
        // look without affecting the function.
        QVERIFY(pToggle->property("expanding").toBool());
        QVERIFY(pToggle->isChecked() && pToggle->isCheckable());
        QVERIFY2(!pSection->isHidden(), c.pszSection);
        // Two clicks test both directions and leave the section open, as it was built.
        pToggle->click();
        QVERIFY2(pSection->isHidden(), c.pszSection);
        pToggle->click();
        QVERIFY2(!pSection->isHidden(), c.pszSection);
    }
}

// The settings page and the window use different contexts, so each gets its own translator. Texts
// set once and not renewed on a language change would lack the brackets.
void TestTraceDlg::retranslation()
{
    TraceDlg cDlg;
    CMarkingTranslator cSettings("win_trace_settings");
    CMarkingTranslator cDisplay("win_trace");
    QCoreApplication::installTranslator(&cSettings);
    QCoreApplication::installTranslator(&cDisplay);
    // The language change reaches the top-level windows as posted events, so the event loop has to
    // run before the new texts can be read.
    QCoreApplication::processEvents();
    const QString sFull = control<QPushButton>(cDlg, "pb_yreset")->text();
    const QString sTip = control<QToolButton>(cDlg, "pb_RefLevUp")->toolTip();
    const QString sEntry = control<QComboBox>(cDlg, "cb_trgmode")->itemText(3);
    const QString sTitle = cDlg.windowTitle();
    // The texts are collected first and compared after the removal, since a failing QCOMPARE
    // leaves the function at once and would skip it.
    QCoreApplication::removeTranslator(&cDisplay);
    QCoreApplication::removeTranslator(&cSettings);
    QCoreApplication::processEvents();
    QCOMPARE(sFull, QStringLiteral("<Full Scale>"));
    QCOMPARE(sTip, QStringLiteral("< Move trace down and snap position>"));
    QCOMPARE(sEntry, QStringLiteral("<Free Run>"));
    QCOMPARE(sTitle, QStringLiteral("<Form>"));
    // After the second round of events the source text is back, so the removal of a translator is
    // followed as well.
    QCOMPARE(control<QPushButton>(cDlg, "pb_yreset")->text(), QStringLiteral("Full Scale"));
}

// The columns bPulse and bTrigOut matter only for sensors that are taken, as refused rows end
// before they are used. The simulation flag is compared in all rows, and a refused unknown type
// expects it to be true.
void TestTraceDlg::sensorChange_data()
{
    QTest::addColumn<QString>("sType");
    QTest::addColumn<QString>("sSerial");
    QTest::addColumn<bool>("bTaken");
    QTest::addColumn<bool>("bPulse");
    QTest::addColumn<bool>("bTrigOut");
    QTest::addColumn<bool>("bSimulation");
    QTest::addColumn<QString>("sError");
    QTest::newRow("ZRM18S") << "ZRM18S" << "100937" << true << true << true << false << "";
    QTest::newRow("ZRM-Z11") << "ZRM-Z11" << "1234" << true << false << false << false << "";
    QTest::newRow("ZRM-Z00") << "ZRM-Z00" << "1" << true << true << false << true << "";
    QTest::newRow("unknown type") << "NO-SUCH-TYPE" << "1" << false << false << false << true
                                  << "Sensor change not possible. Invalid sensor type.";
    QTest::newRow("no serial") << "ZRM18S" << "" << false << false << false << false
                               << "Sensor change not possible. Invalid sensor settings.";
}

// A change to a sensor that is taken must adapt controls, dialogs, ranges and chart limits
// together; a refused one must leave the controls alone and report its reason.
void TestTraceDlg::sensorChange()
{
    QFETCH(QString, sType);
    QFETCH(QString, sSerial);
    QFETCH(bool, bTaken);
    QFETCH(bool, bPulse);
    QFETCH(bool, bTrigOut);
    QFETCH(bool, bSimulation);
    QFETCH(QString, sError);
    TraceDlg cDlg;
    // Both dialogs open and pulse analysis on before the change.
    control<QCheckBox>(cDlg, "cb_enpmeas")->setChecked(true);
    // With both dialogs open beforehand, the visibility checks below show whether a sensor without
    // pulse analysis closes them.
    cDlg.gui_autopulsesettings();
    cDlg.gui_autopulsesettings_dbg();
    // Empties the log, so the errors read afterwards come from setSensor().
    m_cLog.take();
    QCOMPARE(cDlg.setSensor(sType, sSerial, QString()), bTaken);
    QCOMPARE(cDlg.chart()->m_bSimulation, bSimulation);
    if (!bTaken) {
        QVERIFY2(m_cLog.takeErrors().contains(sError), qPrintable(sError));
        // Nothing of the window changed.
        QCOMPARE(field(cDlg, "le_xdiv")->getMinVal(), 5e-9);
        QVERIFY(control<QCheckBox>(cDlg, "cb_enpmeas")->isChecked());
        // The remaining checks compare with the sensor's table, which a refused sensor does not
        // have.
        return;
    }
    QVERIFY(m_cLog.takeErrors().isEmpty());
    QCOMPARE(cDlg.device().GetSensorType(), sType);
    QCOMPARE(cDlg.device().GetSensorSerial(), sSerial);
    // The button of the debug dialog is still hidden here, but its enabled state follows the
    // sensor like that of the other two.
    for (const char* pszName : {"cb_enpmeas", "pb_autopulse", "pb_pulsemeas"})
        QVERIFY2(control<QWidget>(cDlg, pszName)->isEnabled() == bPulse, pszName);
    // A sensor without pulse analysis also clears the check mark set above; it is not merely
    // greyed out.
    QCOMPARE(control<QCheckBox>(cDlg, "cb_enpmeas")->isChecked(), bPulse);
    QCOMPARE(cDlg.pulseDialog()->isVisible(), bPulse);
    QCOMPARE(cDlg.pulseDebugDialog()->isVisible(), bPulse);
    QCOMPARE(control<QWidget>(cDlg, "cb_trgout")->isEnabled(), bTrigOut);
    QVERIFY(!control<QLabel>(cDlg, "l_zero")->isEnabled());

    // The ranges of the sensor, as the database gives them.
    CDeviceVisa cSame;
    // A second device of the same type supplies the expected limits, so the test need not repeat
    // the numbers of each sensor.
    QVERIFY(cSame.SetSensorType(sType));
    QtNumericEdit* pXDiv = field(cDlg, "le_xdiv");
    // The table gives the length of a whole trace, while the field shows one of ten divisions. For
    // the ZRM18S a limit of 1e-6 s per division thus stands for a trace of 10 us.
    QVERIFY(near(pXDiv->getMinVal(), cSame.GetTraceMinTime() / 10));
    QVERIFY(near(pXDiv->getMaxVal(), cSame.GetTraceMaxTime() / 10));
    const double dLength = 10 * pXDiv->getDoubleValue();
    QtNumericEdit* pTrigPos = field(cDlg, "le_trigpos");
    QCOMPARE(pTrigPos->getMinVal(), -1.0);
    // A trace that starts before the trigger has a negative offset, so the largest trigger
    // position is the negated smallest offset. It depends on the number of points, here the 500 of
    // a new window, and on the trace length.
    QVERIFY(near(pTrigPos->getMaxVal(), -cSame.GetTraceMinOfs(500, dLength)));
    QVERIFY(near(cDlg.triggerFraction(), pTrigPos->getDoubleValue() / dLength));
    QCOMPARE(field(cDlg, "le_holdoff")->getMaxVal(), 1.0);
    QCOMPARE(field(cDlg, "le_dropout")->getMaxVal(), 1.0);
    QtNumericEdit* pLevel = field(cDlg, "le_triglev");
    QCOMPARE(pLevel->getMinVal(), cSame.GetMinTrigLev());
    QCOMPARE(pLevel->getMaxVal(), cSame.GetMaxTrigLev());
    // With no offset set, the chart's trigger limits equal those of the field. offsetLimits()
    // shows how the two part once there is an offset.
    QCOMPARE(chart(cDlg)->dMinTrgLev, cSame.GetMinTrigLev());
    QCOMPARE(chart(cDlg)->dMaxTrgLev, cSame.GetMaxTrigLev());
    // Fixed numbers for one type, because comparing with the table alone would pass if the table
    // itself changed.
    if (sType == QLatin1String("ZRM18S")) {
        QCOMPARE(pXDiv->getMinVal(), 1e-6);
        QCOMPARE(pXDiv->getMaxVal(), 0.1);
    }
}

// One row for each type whose table reports a longest trace of zero; the test confirms that before
// it goes on.
void TestTraceDlg::sensorWithoutTracesKeepsTheTimeBase_data()
{
    QTest::addColumn<QString>("sType");
    for (const char* pszType : {"ZRM-Z51", "ZRM18T", "ZRM18TN", "ZRM18A"})
        QTest::newRow(pszType) << pszType;
}

// Such a sensor must not press the time base to zero. The range and the value of the sensor before
// it stay, and both are written to the settings unchanged.
void TestTraceDlg::sensorWithoutTracesKeepsTheTimeBase()
{
    QFETCH(QString, sType);
    TraceDlg cDlg;
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    QtNumericEdit* pXDiv = field(cDlg, "le_xdiv");
    pXDiv->setVal(2e-3);
    cDlg.gui_xdiv_changed_numeric(2e-3);
    QCOMPARE(cDlg.triggerFraction(), 0.5);
    // The sensor's table gives no trace length: 0 to 0.
    CDeviceVisa cSame;
    QVERIFY(cSame.SetSensorType(sType));
    // Checks the precondition: if the type had traces after all, the rest of the test would show
    // nothing.
    QCOMPARE(cSame.GetTraceMaxTime(), 0.0);
    QVERIFY(cDlg.setSensor(sType, QStringLiteral("1"), QString()));
    QCOMPARE(pXDiv->getDoubleValue(), 2e-3);
    // These are still the limits of the ZRM18S that was set before.
    QCOMPARE(pXDiv->getMinVal(), 1e-6);
    QCOMPARE(pXDiv->getMaxVal(), 0.1);
    QVERIFY(near(cDlg.triggerFraction(), 0.5));
    {
        // The block ends the writer, whose destructor brings the values to disk, before another
        // QSettings object reads the file.
        QSettings cSettings(iniFile(), QSettings::IniFormat);
        cDlg.writeSettings(&cSettings);
    }
    QSettings cDisk(iniFile(), QSettings::IniFormat);
    QCOMPARE(cDisk.value(QStringLiteral("Trace/trc.val.xdiv")).toDouble(), 2e-3);
    QVERIFY(near(cDisk.value(QStringLiteral("Trace/trc.val.xofspercent")).toDouble(), 50.0));
    // A sensor with a range limits the time base again.
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM-Z11"), QStringLiteral("1234"), QString()));
    QVERIFY(near(pXDiv->getMinVal(), 1e-4));
    // 2e-3 lies between the new limits 1e-4 and 0.1, so the value stays while the range changes.
    QVERIFY(near(pXDiv->getMaxVal(), 0.1));
    QCOMPARE(pXDiv->getDoubleValue(), 2e-3);
}

// A sensor whose traces last 1 ms at least shows 100 us per division and the
// trigger in the middle of that trace; the settings keep 10 us and the middle,
// and the sensor of 1 us traces gets both back.
void TestTraceDlg::narrowerSensorKeepsTheAskedTimeBase()
{
    TraceDlg cDlg;
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM-Z85"), QStringLiteral("100085"), QString()));
    QtNumericEdit* pXDiv = field(cDlg, "le_xdiv");
    QtNumericEdit* pPos = field(cDlg, "le_trigpos");
    // 10 us per division makes a trace of 100 us, which is shorter than the next sensor can
    // record.
    pXDiv->setVal(1e-5);
    QVERIFY(near(cDlg.triggerFraction(), 0.5));
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM-Z11"), QStringLiteral("1234"), QString()));
    // The field shows the limit of 100 us per division. The trigger goes along to the middle of
    // the 1 ms trace, 5e-4 s.
    QCOMPARE(pXDiv->getDoubleValue(), 1e-4);
    QVERIFY(near(pPos->getDoubleValue(), 5e-4));
    {
        QSettings cSettings(iniFile(), QSettings::IniFormat);
        cDlg.writeSettings(&cSettings);
    }
    QSettings cDisk(iniFile(), QSettings::IniFormat);
    // The file holds the 1e-5 that was asked for and not the 1e-4 on display. Otherwise a change
    // of sensor followed by saving would lose the user's setting.
    QCOMPARE(cDisk.value(QStringLiteral("Trace/trc.val.xdiv")).toDouble(), 1e-5);
    QVERIFY(near(cDisk.value(QStringLiteral("Trace/trc.val.xofspercent")).toDouble(), 50.0));
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM-Z85"), QStringLiteral("100085"), QString()));
    QCOMPARE(pXDiv->getDoubleValue(), 1e-5);
    // Half of ten divisions of 1e-5 s.
    QVERIFY(near(pPos->getDoubleValue(), 5e-5));
}

// A ZRMM3 starts its traces at most 1 ms before the trigger: a position of
// 5 ms is shown as 1 ms, and the 50 % asked comes back with the next sensor.
void TestTraceDlg::earlierTraceStartKeepsTheAskedTriggerPosition()
{
    TraceDlg cDlg;
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM-Z85"), QStringLiteral("100085"), QString()));
    QtNumericEdit* pPos = field(cDlg, "le_trigpos");
    // Ten divisions of 1 ms give a trace of 10 ms, so the trigger in the middle stands at 5 ms.
    field(cDlg, "le_xdiv")->setVal(1e-3);
    QVERIFY(near(pPos->getDoubleValue(), 5e-3));
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRMM3"), QStringLiteral("300002"), QString()));
    QVERIFY(near(pPos->getDoubleValue(), 1e-3));
    // The field itself knows that it shows a limit and not the value asked for; this tells the
    // shown 1 ms from an entered 1 ms.
    QVERIFY(pPos->isLimited());
    {
        QSettings cSettings(iniFile(), QSettings::IniFormat);
        cDlg.writeSettings(&cSettings);
    }
    QSettings cDisk(iniFile(), QSettings::IniFormat);
    // The 1 ms shown would be 10 % of the 10 ms trace. The 50 % in the file proves that the asked
    // position was saved.
    QVERIFY(near(cDisk.value(QStringLiteral("Trace/trc.val.xofspercent")).toDouble(), 50.0));
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM-Z85"), QStringLiteral("100085"), QString()));
    QVERIFY(near(pPos->getDoubleValue(), 5e-3));
    // The mark has to go once the asked value fits again.
    QVERIFY(!pPos->isLimited());
}

void TestTraceDlg::typedTriggerPositionOnALimitIsAsked_data()
{
    // The rows are shared with the other trace window's tests, so both are held to the same kinds
    // of entry.
    addTriggerPositionEntryRows();
}

// The ZRMM3 starts its traces at most 1 ms before the trigger.
void TestTraceDlg::typedTriggerPositionOnALimitIsAsked()
{
    // The kind travels through the table as a plain int and is turned back into the enumeration in
    // the call below.
    QFETCH(int, eKind);
    QFETCH(QString, sText);
    TraceDlg cDlg;
    // The first sensor can show the 5 ms, the second limits them to 1 ms. Unlike in the test
    // before, the user confirms the 1 ms here, so it replaces the 50 % and 10 % is saved.
    checkTriggerPositionEnteredOnALimit(cDlg, {QStringLiteral("ZRM-Z85"), QStringLiteral("100085")},
                                        {QStringLiteral("ZRMM3"), QStringLiteral("300002")}, QStringLiteral("Trace"),
                                        NumericEntry::EKind(eKind), sText);
}

// A sensor change during a run must be refused without touching the device, and it must be
// possible again after the run has ended.
void TestTraceDlg::sensorRefusedWhileRunning()
{
    TraceDlg cDlg;
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM-Z00"), QStringLiteral("1"), QString()));
    QVERIFY(cDlg.isEnabled());
    // A frequency the sensor takes (the window's own 1 Hz, until the main
    // window sends one, ends the run at its set-up).
    cDlg.setFreqGHz(1e9);
    cDlg.start();
    QVERIFY(cDlg.isRunning());
    // Drops what the start of the run logged, so that the refusal is looked for among new
    // messages.
    m_cLog.take();
    QVERIFY(!cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    QVERIFY(m_cLog.takeErrors().contains(QStringLiteral("Sensor change not allowed because measurement is running.")));
    QCOMPARE(cDlg.device().GetSensorType(), QStringLiteral("ZRM-Z00"));
    cDlg.stop();
    // stop() need not have ended the run when it returns, so the test waits up to 20 s. Trying the
    // next sensor earlier could meet the same refusal.
    QVERIFY(QTest::qWaitFor([&]() { return !cDlg.isRunning(); }, 20000));
    // A sensor without traces and one of three antennas are not for this window.
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    QVERIFY(cDlg.isEnabled());
}

// The trigger level in the field includes the offset, whereas the chart keeps the level at the
// sensor. A change of the offset therefore moves the field and its range together and leaves the
// chart's line in place.
void TestTraceDlg::offsetLimits()
{
    TraceDlg cDlg;
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    QtNumericEdit* pLevel = field(cDlg, "le_triglev");
    pLevel->setVal(-20.0);
    cDlg.setOffset(10.0);
    // These limits already include the offset of 10 dB, so the later expectations count from 10
    // and not from zero.
    const double dMin = pLevel->getMinVal();
    const double dMax = pLevel->getMaxVal();
    // -20 at the sensor plus the offset of 10.
    QCOMPARE(pLevel->getDoubleValue(), -10.0);
    const double dLine = chart(cDlg)->dTrigLevdBm;
    QSignalSpy cMessages(&cDlg, &TraceDlg::send_message);
    // 250 is cut to 200, which is 190 more than before: the limits rise by 190 and the level goes
    // from -10 to 180.
    cDlg.setOffset(250.0);
    // The comparison of the whole list also makes sure that there is exactly one message.
    QCOMPARE(texts(cMessages), QStringList({"Offset limit reached (+200.0)."}));
    QVERIFY(near(pLevel->getMinVal(), dMin + 190.0));
    QVERIFY(near(pLevel->getMaxVal(), dMax + 190.0));
    QVERIFY(near(pLevel->getDoubleValue(), 180.0));
    QCOMPARE(chart(cDlg)->dOffsetdB, 200.0);
    // The chart's line stays where it was at the sensor.
    QVERIFY(near(chart(cDlg)->dTrigLevdBm, dLine));
    QVERIFY(near(chart(cDlg)->dTrigLevdBm, -20.0));
    // Taking the 10 dB off again gives the limit at the sensor, which the chart works with.
    QVERIFY(near(chart(cDlg)->dMinTrgLev, dMin - 10.0));
    cMessages.clear();
    cDlg.setOffset(-300.0);
    QCOMPARE(texts(cMessages), QStringList({"Offset limit reached (-200.0)."}));
    // The level at the sensor is still -20, so the offset of -200 gives -220. The limits lie 210
    // below those taken at the offset of +10.
    QVERIFY(near(pLevel->getDoubleValue(), -220.0));
    QVERIFY(near(pLevel->getMinVal(), dMin - 210.0));

}

// The values for missing keys are not the same as those of a new window: the averaging goes from
// Real Time to 64, the time base from 1e-3 to 1e-5 s, and the measurement section is closed.
void TestTraceDlg::settingsDefaults()
{
    TraceDlg cDlg;
    // A record off the defaults, which an empty file puts back.
    control<QComboBox>(cDlg, "cb_trgmode")->setCurrentIndex(2);
    control<QPushButton>(cDlg, "tb_trgslope_fall")->setChecked(true);
    control<QPushButton>(cDlg, "tb_trgslope_rise")->setChecked(false);
    control<QToolButton>(cDlg, "tb_meas")->setChecked(true);
    // init() has removed the file, so each key is missing and the reader has to use its defaults.
    QSettings cEmpty(iniFile(), QSettings::IniFormat);
    cDlg.readSettings(&cEmpty);
    QCOMPARE(control<QComboBox>(cDlg, "cb_trgmode")->currentIndex(), 0);
    QCOMPARE(control<QComboBox>(cDlg, "cb_trgsrc")->currentIndex(), 0);
    // Both slope buttons were set by hand above, so the reader has to switch one on and the other
    // off.
    QVERIFY(control<QPushButton>(cDlg, "tb_trgslope_rise")->isChecked());
    QVERIFY(!control<QPushButton>(cDlg, "tb_trgslope_fall")->isChecked());
    QCOMPARE(field(cDlg, "le_triglev")->getDoubleValue(), -10.0);
    QCOMPARE(field(cDlg, "le_triglev")->getStepping(), 1.0);
    QCOMPARE(field(cDlg, "le_hystheresis")->getDoubleValue(), 0.1);
    QCOMPARE(field(cDlg, "le_holdoff")->getDoubleValue(), 0.0);
    QCOMPARE(field(cDlg, "le_dropout")->getStepping(), 0.1);
    QCOMPARE(control<QComboBox>(cDlg, "cb_averaging")->currentText(), QStringLiteral("64"));
    QCOMPARE(field(cDlg, "le_xdiv")->getDoubleValue(), 1e-5);
    QCOMPARE(field(cDlg, "le_trigofs")->getDoubleValue(), 0.0);
    // The middle of ten divisions of 1e-5 s.
    QVERIFY(near(field(cDlg, "le_trigpos")->getDoubleValue(), 5e-5));
    QCOMPARE(cDlg.triggerFraction(), 0.5);
    QVERIFY(control<QWidget>(cDlg, "w_measurements")->isHidden());
    // The measurement section is the only one of the five that starts closed.
    for (const char* pszSection : {"w_trigger", "w_averaging", "w_vertical", "w_horiz"})
        QVERIFY2(!control<QWidget>(cDlg, pszSection)->isHidden(), pszSection);
    QVERIFY(!control<QCheckBox>(cDlg, "cb_enpmeas")->isChecked());
    const CWidgetTrace::TPulseSettings& c = cDlg.pulseSettings();
    QVERIFY(c.dLowLevel == 10.0 && c.dMidLevel == 50.0 && c.dHighLevel == 90.0 && c.iAlgorithm == 0);
    QVERIFY(!c.bShowDutyCycle && !c.bShowHighRefPower && !c.bShowTopPower && !c.bHighRes && !c.bVoltage);
    // The record reached the worker and the dialogs.
    QCOMPARE(CConfigPeek::of(*cDlg.measurement()).dRefDuration, 50.0);
    // The dialog is never opened here, so its fields must have been refreshed by the reading
    // itself.
    QCOMPARE(cDlg.pulseDialog()->findChild<QtNumericEdit*>(QStringLiteral("le_high"))->getDoubleValue(), 90.0);
}

// Sets the controls off their defaults, checks the file as text and by key, and then lets a second
// window read it. Writing and reading are thus checked apart, so that two matching mistakes cannot
// hide each other.
void TestTraceDlg::settingsOnDiskAndRoundTrip()
{
    TraceDlg cDlg;
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    // Index 2 of the trigger sources is Ext SMB 50 R.
    control<QComboBox>(cDlg, "cb_trgsrc")->setCurrentIndex(2);
    control<QComboBox>(cDlg, "cb_trgmode")->setCurrentIndex(1);
    control<QPushButton>(cDlg, "tb_trgslope_fall")->setChecked(true);
    control<QPushButton>(cDlg, "tb_trgslope_rise")->setChecked(false);
    const struct
    {
        // The same table serves for setting the first window and for checking the second, with the
        // step of each field as well as its value.
        const char* pszName;
        double dValue;
        double dStep;
        const char* pszKey;
    } acFields[] = {{"le_holdoff", 2e-4, 1e-5, "trc.val.holdoff"},
                    {"le_dropout", 3e-5, 1e-6, "trc.val.droupot"},
                    {"le_triglev", -22.5, 0.5, "trc.val.triglev"},
                    {"le_hystheresis", 1.5, 0.25, "trc.val.hysteresis"}};
    for (const auto& c : acFields) {
        field(cDlg, c.pszName)->setVal(c.dValue);
        field(cDlg, c.pszName)->setStepping(c.dStep);
    }
    // Index 9 is the entry 512; the file keeps the index, as trc.index.avg=9.
    control<QComboBox>(cDlg, "cb_averaging")->setCurrentIndex(9);
    field(cDlg, "le_xdiv")->setVal(2e-3);
    field(cDlg, "le_trigofs")->setVal(1e-4);
    control<QCheckBox>(cDlg, "cb_enmmeas")->setChecked(true);
    control<QCheckBox>(cDlg, "cb_enpmeas")->setChecked(true);
    // The measurement section is shown as built, which the reader does not default to.
    control<QToolButton>(cDlg, "tb_horiz")->click();
    cDlg.pulseDialog()->findChild<QComboBox*>(QStringLiteral("cb_algo"))->setCurrentIndex(2);
    cDlg.pulseDialog()->findChild<QtNumericEdit*>(QStringLiteral("le_low"))->setVal(15.0);
    cDlg.pulseDialog()->findChild<QCheckBox*>(QStringLiteral("cb_rise"))->setChecked(true);
    cDlg.pulseDialog()->findChild<QCheckBox*>(QStringLiteral("cb_highres"))->setChecked(true);
    cDlg.pulseDialog()->apply();
    // The debug dialog has to apply after the main one, because Apply in the main dialog clears
    // the debug results. In the reverse order this switch would be lost.
    cDlg.pulseDebugDialog()->findChild<QCheckBox*>(QStringLiteral("cb_distalpow"))->setChecked(true);
    cDlg.pulseDebugDialog()->apply();
    {
        // Leaving the block writes the file, which is opened as plain text next.
        QSettings cSettings(iniFile(), QSettings::IniFormat);
        cDlg.writeSettings(&cSettings);
    }

    // The file as text: the types each key is stored with.
    QFile cFile(iniFile());
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    const QString sFile = QString::fromUtf8(cFile.readAll());
    // Two notations appear: ap.state.en is stored as true or false, while the other switches are
    // stored as 1 or 0. The key names, with their spelling, are fixed by existing settings files.
    for (const char* pszLine : {"ap.state.en=true", "mkr.state.enable=1", "gui.meas.vis=1", "gui.horiz.vis=0",
                                "gui.aver.vis=1", "ap.en.rise=1", "ap.en.hiref=1", "ap.en.duty=0", "ap.en.highres=1",
                                "ap.val.volt=0", "trc.val.droupot=", "trc.step.droupot=", "trc.index.trgslp=1", "trc.index.avg=9"})
        QVERIFY2(sFile.contains(QLatin1String(pszLine)), pszLine);
    QSettings cDisk(iniFile(), QSettings::IniFormat);
    // The list is exact, so a group that is added or dropped has to be entered here.
    QCOMPARE(cDisk.childGroups(),
             QStringList({"AutoPulse", "Marker", "Trace", "TraceMarkers", "TraceReadings", "TraceView"}));
    // The trigger at half the trace, as the sensor change left it.
    QCOMPARE(cDisk.value(QStringLiteral("Trace/trc.val.xofspercent")).toDouble(), 50.0);
    QVERIFY(near(cDisk.value(QStringLiteral("Trace/trc.val.droupot")).toDouble(), 3e-5));
    // The key was true before; writing it again with the box cleared shows the word used for the
    // other state.
    control<QCheckBox>(cDlg, "cb_enpmeas")->setChecked(false);
    {
        QSettings cSettings(iniFile(), QSettings::IniFormat);
        cDlg.writeSettings(&cSettings);
    }
    QVERIFY(QSettings(iniFile(), QSettings::IniFormat).value(QStringLiteral("AutoPulse/ap.state.en")).toString()
            == QLatin1String("false"));
    // Switched on and saved again, so that the second window has to read true and not the default,
    // which is off.
    control<QCheckBox>(cDlg, "cb_enpmeas")->setChecked(true);
    {
        QSettings cSettings(iniFile(), QSettings::IniFormat);
        cDlg.writeSettings(&cSettings);
    }

    // Another window reads every control back, the trigger moved to a quarter.
    QSettings(iniFile(), QSettings::IniFormat).setValue(QStringLiteral("Trace/trc.val.xofspercent"), 25.0);
    TraceDlg cOther;
    // The sensor is set first, so its ranges already apply when the stored values are read into
    // the fields.
    QVERIFY(cOther.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    QSettings cRead(iniFile(), QSettings::IniFormat);
    cOther.readSettings(&cRead);
    QCOMPARE(control<QComboBox>(cOther, "cb_trgsrc")->currentIndex(), 2);
    QCOMPARE(control<QComboBox>(cOther, "cb_trgmode")->currentIndex(), 1);
    QVERIFY(control<QPushButton>(cOther, "tb_trgslope_fall")->isChecked());
    QVERIFY(!control<QPushButton>(cOther, "tb_trgslope_rise")->isChecked());
    for (const auto& c : acFields) {
        QVERIFY2(near(field(cOther, c.pszName)->getDoubleValue(), c.dValue), c.pszName);
        // The steps are stored next to the values and have to come back separately.
        QVERIFY2(near(field(cOther, c.pszName)->getStepping(), c.dStep), c.pszName);
    }
    QCOMPARE(control<QComboBox>(cOther, "cb_averaging")->currentIndex(), 9);
    QCOMPARE(field(cOther, "le_xdiv")->getDoubleValue(), 2e-3);
    QCOMPARE(field(cOther, "le_trigofs")->getDoubleValue(), 1e-4);
    QVERIFY(control<QCheckBox>(cOther, "cb_enmmeas")->isChecked());
    QVERIFY(control<QCheckBox>(cOther, "cb_enpmeas")->isChecked());
    // The section was closed by the click above, and the measurement section stayed open. Both are
    // the opposite of the reader's defaults.
    QVERIFY(control<QWidget>(cOther, "w_horiz")->isHidden());
    QVERIFY(!control<QWidget>(cOther, "w_measurements")->isHidden());
    // 25 % of ten divisions of 2 ms.
    QCOMPARE(cOther.triggerFraction(), 0.25);
    QVERIFY(near(field(cOther, "le_trigpos")->getDoubleValue(), 5e-3));
    const CWidgetTrace::TPulseSettings& c = cOther.pulseSettings();
    QVERIFY(c.iAlgorithm == 2 && c.dLowLevel == 15.0 && c.bShowRiseTime && c.bShowHighRefPower && c.bHighRes);
    QVERIFY(!c.bShowDutyCycle && !c.bVoltage);
    QVERIFY(cOther.pulseDebugDialog()->findChild<QCheckBox*>(QStringLiteral("cb_distalpow"))->isChecked());
    QCOMPARE(cOther.pulseDialog()->findChild<QComboBox*>(QStringLiteral("cb_algo"))->currentIndex(), 2);
    // Reading also hands the pulse settings to the worker, so a measurement started right
    // afterwards uses them.
    const CDeviceZrmZ::TrcConfig cConfig = CConfigPeek::of(*cOther.measurement());
    QCOMPARE(cConfig.iPulseAlgorithm, 2);
    QCOMPARE(cConfig.dRefLow, 15.0);
    // Comes from the stored ap.en.highres=1.
    QVERIFY(cConfig.bEquivSampling);
}

// Each row is a list of option lines with the state expected after it. The test puts a list before
// it that switches everything on, so an empty or false column means that the option was switched
// off.
void TestTraceDlg::debugOptions_data()
{
    QTest::addColumn<QStringList>("lstLines");
    QTest::addColumn<bool>("bMeasTime");
    QTest::addColumn<QString>("sCommands");
    QTest::addColumn<bool>("bDebugPulse");
    QTest::addColumn<bool>("bThick");
    QTest::addColumn<bool>("bNoInfo");
    QTest::newRow("mixed case, blanks") << QStringList{"Trace.MeasTime = 1 "} << true << "" << false << false << false;
    // A # takes the line out of use, at its beginning as well as within the name.
    QTest::newRow("comment") << QStringList{"#trace.meastime=1", "trace.thick#=1"} << false << "" << false << false
                             << false;
    // Commands are collected in the order of the lines and joined with a semicolon, blanks
    // removed. The name is also found behind a prefix, and x=1 has no effect.
    QTest::newRow("two commands") << QStringList{"trace.cmd=A", "x=1", "my.trace.cmd = B"} << false << "A;B" << false
                                  << false << false;
    // The value ends at the second equals sign, so the 5 is dropped.
    QTest::newRow("second equals sign") << QStringList{"trace.cmd=SENS:AVER 4=5"} << false << "SENS:AVER 4" << false
                                        << false << false;
    QTest::newRow("debug pulse button") << QStringList{"trace.dbgautopulse=1"} << false << "" << true << false << false;
    // The 2 counts as on, so the switch is not tied to the value 1.
    QTest::newRow("thick and noinfo") << QStringList{"trace.thick=1", "trace.noinfo=2"} << false << "" << false << true
                                      << true;
    // The last line for a name decides, and a value that is not a number counts as off.
    QTest::newRow("later entry wins") << QStringList{"trace.thick=1", "trace.thick=0", "trace.meastime=x"} << false
                                      << "" << false << false << false;
    // The names begin with something other than trace, so this window must ignore them.
    QTest::newRow("another window's") << QStringList{"tsl.meastime=1", "cav.cmd=X"} << false << "" << false << false
                                      << false;
}

// Two lists are set one after the other: the first switches all five options on, the second must
// start from nothing and not add to it.
void TestTraceDlg::debugOptions()
{
    QFETCH(QStringList, lstLines);
    QFETCH(bool, bMeasTime);
    QFETCH(QString, sCommands);
    QFETCH(bool, bDebugPulse);
    QFETCH(bool, bThick);
    QFETCH(bool, bNoInfo);
    TraceDlg cDlg;
    // What an earlier list switched on goes with the next.
    QStringList lstBefore {"trace.meastime=1", "trace.cmd=OLD", "trace.dbgautopulse=1", "trace.thick=1",
                           "trace.noinfo=1"};
    cDlg.setDebugOptions(lstBefore);
    cDlg.setDebugOptions(lstLines);
    QCOMPARE(cDlg.measTimeShown(), bMeasTime);
    QCOMPARE(cDlg.extraCommands(), sCommands);
    // isHidden() is used because the window is not shown; the button's own state is what the
    // option changes.
    QCOMPARE(!control<QWidget>(cDlg, "pb_autopulse")->isHidden(), bDebugPulse);
    QCOMPARE(cDlg.chart()->bThickTraces, bThick);
    QCOMPARE(cDlg.chart()->bReadingsHidden, bNoInfo);
}

// Walks the same path as the dialog tests, but through the window's own buttons and refresh: from
// the controls to the record, to the other dialog and to the worker.
void TestTraceDlg::pulseDialogsThroughTheWindow()
{
    TraceDlg cDlg;
    // Reading the empty file puts the pulse results to off, so the minimum power seen later comes
    // from the click.
    QSettings cEmpty(iniFile(), QSettings::IniFormat);
    cDlg.readSettings(&cEmpty);
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    // The debug dialog opens through its button, which the debug option shows.
    QStringList lstOptions {"trace.dbgautopulse=1"};
    cDlg.setDebugOptions(lstOptions);
    control<QPushButton>(cDlg, "pb_autopulse")->click();
    QVERIFY(cDlg.pulseDebugDialog()->isVisible());
    auto* pMin = cDlg.pulseDebugDialog()->findChild<QCheckBox*>(QStringLiteral("cb_min"));
    pMin->setChecked(true);
    cDlg.pulseDebugDialog()->findChild<QPushButton*>(QStringLiteral("pb_apply"))->click();
    QVERIFY(cDlg.pulseSettings().bShowMinPower);
    // Apply in the main dialog switches it off again, shown after the window's refresh.
    control<QPushButton>(cDlg, "pb_pulsemeas")->click();
    QVERIFY(cDlg.pulseDialog()->isVisible());
    cDlg.pulseDialog()->findChild<QtNumericEdit*>(QStringLiteral("le_mid"))->setVal(45.0);
    cDlg.pulseDialog()->findChild<QPushButton*>(QStringLiteral("pb_apply"))->click();
    // The debug dialog had switched this result on; Apply in the main dialog clears it in the
    // record, and the window's refresh takes the check mark away.
    QVERIFY(!cDlg.pulseSettings().bShowMinPower);
    QVERIFY(!pMin->isChecked());
    // The mid level of 45 arrives in the worker's configuration under this name.
    QCOMPARE(CConfigPeek::of(*cDlg.measurement()).dRefDuration, 45.0);
    // Apply closes neither dialog, and the refresh leaves the debug dialog open.
    QVERIFY(cDlg.pulseDebugDialog()->isVisible());
}

// Hiding the window takes the pulse dialog along, while the debug dialog stays open.
void TestTraceDlg::hideEventHidesOnlyThePulseDialog()
{
    TraceDlg cDlg;
    cDlg.show();
    // The window has to be on screen first, since a widget that was never shown gets no hide
    // event.
    QVERIFY(QTest::qWaitForWindowExposed(&cDlg));
    cDlg.gui_autopulsesettings();
    cDlg.gui_autopulsesettings_dbg();
    cDlg.hide();
    QVERIFY(!cDlg.pulseDialog()->isVisible());
    QVERIFY(cDlg.pulseDebugDialog()->isVisible());
}

void TestTraceDlg::settingsScreenshot()
{
    TraceDlg cDlg;
    QSettings cEmpty(iniFile(), QSettings::IniFormat);
    cDlg.readSettings(&cEmpty);
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    // The defaults close the measurement section; the click opens it, so that its controls are in
    // the picture too.
    control<QToolButton>(cDlg, "tb_meas")->click();
    QWidget* pPage = cDlg.getSettingsWidget();
    // Without a parent the page is a window of its own and can be shown while the trace window
    // stays hidden.
    pPage->setParent(nullptr);
    // As wide as the main window's settings panel shows it.
    pPage->resize(std::max(335, widthToShow(*pPage->findChild<QScrollArea*>(QStringLiteral("scrollArea")))), 1042);
    pPage->show();
    cDlg.gui_autopulsesettings();
    cDlg.gui_autopulsesettings_dbg();
    QVERIFY(QTest::qWaitForWindowExposed(pPage));
    QVERIFY(QTest::qWaitForWindowExposed(cDlg.pulseDialog()));
    // The scroll bars follow the layouts, which the event loop settles.
    QCoreApplication::processEvents();
    // The order is that of the picture, from left to right.
    QWidget* apParts[] = {pPage, cDlg.pulseDialog(), cDlg.pulseDebugDialog()};
    for (QWidget* pPart : apParts) {
        // Checks each part at its present size before the picture is put together; the text
        // returned names what is cut off and is empty if nothing is.
        const QString sCut = LayoutCheck::cutOff(*pPart);
        QVERIFY2(sCut.isEmpty(), qPrintable(sCut));
    }
    int iWidth = 0;
    int iHeight = 0;
    for (QWidget* pPart : apParts) {
        // Each part takes its width and a gap of 10 pixels, the last one included. The loop that
        // paints advances by the same amount, so the parts do not overlap.
        iWidth += pPart->width() + 10;
        iHeight = std::max(iHeight, pPart->height());
    }
    QImage cImage(iWidth, iHeight, QImage::Format_ARGB32);
    cImage.fill(QColor(16, 24, 32));
    {
        // The block ends the painter before the image is saved.
        QPainter cPainter(&cImage);
        int iX = 0;
        for (QWidget* pPart : apParts) {
            pPart->render(&cPainter, QPoint(iX, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
            iX += pPart->width() + 10;
        }
    }
    // Gives the page back to the window, which then deletes it together with its other children.
    pPage->setParent(&cDlg);
    const QString sProblem = saveScreenshot(cImage, QStringLiteral("trace-settings"), QColor(16, 24, 32));
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
}

QTEST_MAIN(TestTraceDlg)
#include "tst_tracedlg.moc"
