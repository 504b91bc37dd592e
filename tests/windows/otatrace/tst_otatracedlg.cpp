// The three-antenna trace window offscreen: its forms, the sensor selection
// with its limits, the antenna boxes, what the controls configure on the
// sensor, the flow of traces and feeds, the automatic adjustment, the time
// base and trigger position controls, the settings group in the INI file,
// the debug options and the printout and exports.
#include "CDlgOTATrace.h"
#include "CFileDialogs.h"
#include "COTATraceMeas.h"
#include "CQueuedSignalSpy.h"
#include "CScreenshot.h"
#include "CToolRun.h"
#include "CWidgetTrace.h"
#include "TraceTimeBase.h"
#include "TraceWindowTest.h"
#include "TraceWorkerTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

// The chart opened to the tests, with the gate and the markers of the feed tests.
class CChartProbe : public CTraceChartProbe
{
public:
    using CTraceChartProbe::CTraceChartProbe;

    // A gate of +-10 us around the trigger, the reference marker at the
    // trigger on antenna 1 and delta marker 2 10 us after it on antenna 2.
    void gateAndMarkers()
    {
        SetCsrEn(false, true);
        dCsrV[0] = -10e-6;
        dCsrV[1] = 10e-6;
        tMarker.bRefEnabled = true;
        tMarker.bRefAutoPeak = false;
        // Trace numbers count from 0, so 0 is antenna 1 and the 1 in iDeltaTrace below is antenna
        // 2. The array index 1 likewise means delta marker 2.
        tMarker.iRefTrace = 0;
        tMarker.dRefTime = 0.0;
        // All four delta markers go off before number 2 goes on. The feed tests count exactly six
        // values per trace: three gates, the reference marker and the two of delta marker 2.
        // Another marker left on would change that count.
        for (int i = 0; i < 4; ++i)
            tMarker.bDeltaEnabled[i] = false;
        tMarker.bDeltaEnabled[1] = true;
        tMarker.iDeltaTrace[1] = 1;
        tMarker.iDeltaRef[1] = 0;
        tMarker.eDeltaMode[1] = CMarkerTypes::MRK_FIXED_TIME;
        tMarker.dDeltaTime[1] = 10e-6;
    }
};

// The window with its result hand-over opened.
class CTestOTATraceDlg : public CDlgOTATrace
{
public:
    using CDlgOTATrace::CDlgOTATrace;
    using CDlgOTATrace::showResult;
};

// A main window as far as the trace window sees it.
class CFakeMain : public QWidget
{
    Q_OBJECT

public:
    // Each frequency the trace window hands back, in order. The tests rely on it staying empty
    // while the window is stopped, so an entry here means that the lower panel was touched.
    QList<double> lstShown;

signals:
    // Emitting this stands for the user entering a frequency in the main window; a trace window
    // created with this widget as its parent is expected to follow it. The value is in Hz.
    void rffreq_changed(double dFreq);

public slots:
    void updateGeneralFrequency(double dFreq) { lstShown << dFreq; }
};

// A trace of 500 points: antenna 2 and 3 at a half and a quarter of antenna 1.
std::unique_ptr<CDeviceZrmZ::TrcData> trace(double dLevel, bool bOverrange = false)
{
    // The result belongs to the caller. Tests pass it straight to showResult(), so a trace with
    // known values reaches the window without a measurement run.
    auto p = std::make_unique<CDeviceZrmZ::TrcData>();
    p->iPoints = 500;
    for (int i = 0; i < p->iPoints; ++i) {
        // The three arrays carry the antennas whatever their names say: adAvg is antenna 1, adPeak
        // antenna 2 and adRandom antenna 3. With a level of 1e-3 they hold 1e-3, 5e-4 and 2.5e-4
        // W; dataFile() finds the first and the last of these again in the exported columns.
        p->adAvg[i] = dLevel;
        p->adPeak[i] = dLevel / 2;
        p->adRandom[i] = dLevel / 4;
    }
    p->dFloor = -60.0;
    // With this flag set, showResult() must show the warning and neither feed nor count the trace;
    // see overrangeFeedsNothing().
    p->bOverrange = bOverrange;
    p->lDurationMs = 7;
    return p;
}

bool near(double dA, double dB)
{
    // The tolerance is relative, 1e-9 of the larger amount, because the values run from
    // microseconds to 1e8 W. At 1 ms it allows about 1e-12 s. The added 1e-15 matters near zero,
    // where the relative part vanishes. A NaN on either side compares as different.
    return std::fabs(dA - dB) <= 1e-9 * std::max(std::fabs(dA), std::fabs(dB)) + 1e-15;
}

} // namespace

// Each test builds its own window and drives it through the controls found by object name, then
// looks at the fields, the chart, the signals or the commands the simulated sensor received. QTest
// runs init() and cleanup() around each test and each data row, so no test may count on what
// another one left behind.
class TestOTATraceDlg : public CTraceWorkerTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formsAndInitialState();
    void sectionsUnderTheirToggles();
    void sensorSelection_data();
    void sensorSelection();
    void refusals();
    void antennaBoxes();
    void configuration_data();
    void configuration();
    void externalSourceDisablesLevelControls();
    void flowOfTracesAndFeeds();
    void overrangeFeedsNothing();
    void frequencyFromTheMainWindow();
    void autoSet();
    void timeBaseSteps();
    void triggerPositionMoves();
    void typedTriggerPositionOnALimitIsAsked_data();
    void typedTriggerPositionOnALimitIsAsked();
    void chartOperations();
    void offsetIsLimitedAndShiftsTheTriggerLevel();
    void triggerTakeOverSendsNoConfiguration();
    void settingsRoundTrip();
    void settingsDefaults();
    void debugOptions();
    void printout();
    void dataFile();
    void clipboardAndImageFile();
    void liveScreenshot();

private:
    // The caller owns the window. The tests hold it in a QScopedPointer, so it is also deleted
    // when a failed check returns early.
    CTestOTATraceDlg* window(QWidget* pParent = nullptr);
    // The downcast holds only because initTestCase() has installed CChartProbe as the chart class.
    // A window built before that would have a plain chart, and the cast would be undefined
    // behaviour.
    static CChartProbe* chart(CDlgOTATrace& cDlg) { return static_cast<CChartProbe*>(cDlg.chart()); }
    // Searches the settings page with all its children, for layouts as well as widgets, since
    // findChild() takes any QObject. An unknown name or a wrong class gives null after a warning.
    // Most callers use the pointer directly, so after a renamed control the warning is the clue to
    // the crash that follows.
    template <class T>
    static T* control(CDlgOTATrace& cDlg, const char* pszName)
    {
        T* p = cDlg.getSettingsWidget()->findChild<T*>(QLatin1String(pszName));
        if (!p)
            qWarning("no control %s", pszName);
        return p;
    }
    static QtNumericEdit* field(CDlgOTATrace& cDlg, const char* pszName) { return control<QtNumericEdit>(cDlg, pszName); }
    // A settings file without the window's group read: the defaults.
    static void readFresh(CDlgOTATrace& cDlg)
    {
        // The file is never created, so each key is missing and the window falls back on its
        // defaults. The settings object is destroyed before the folder, in reverse order of
        // declaration.
        QTemporaryDir cDir;
        QSettings cSettings(cDir.filePath(QStringLiteral("fresh.ini")), QSettings::IniFormat);
        cDlg.readSettings(&cSettings);
    }
    // One run until the sensor has taken the configuration; its commands.
    QStringList configured(CDlgOTATrace& cDlg);
    // The window on the three-antenna sensor, defaults read.
    CTestOTATraceDlg* otaWindow(QWidget* pParent = nullptr);
};

void TestOTATraceDlg::initTestCase()
{
    // Has to come before the first window is built, because chart() casts to CChartProbe without a
    // check.
    installChartProbe<CDlgOTATrace, CChartProbe>();
}

void TestOTATraceDlg::init()
{
    // The base class goes first, then the sensor is given its identity, so that this setting is
    // the one that stands when a test starts. The doubled backslash puts a backslash and an n into
    // the text, not a line break.
    CTraceWorkerTest::init();
    set(s_pszOta, QStringLiteral("info = Type:ZRMM3\\nSW Build:16.01.00"));
}

void TestOTATraceDlg::cleanup()
{
    CVisaSensorTest::cleanup();
}

CTestOTATraceDlg* TestOTATraceDlg::window(QWidget* pParent)
{
    // No sensor is selected and no settings are read here, which the tests of the initial state
    // need. The others call readFresh() and setSensor() themselves or use otaWindow().
    auto* pDlg = new CTestOTATraceDlg(pParent);
    pDlg->resize(640, 480);
    // The value is in Hz in spite of the method's name: 1e9 is 1 GHz. That lies below the 23.5 GHz
    // at which the three-antenna sensor begins, so otaWindow() sets 28 GHz after the selection.
    pDlg->setFreqGHz(1e9);
    return pDlg;
}

CTestOTATraceDlg* TestOTATraceDlg::otaWindow(QWidget* pParent)
{
    // The defaults are read first, then the sensor brings its limits and corrects what does not
    // fit. A refused selection only warns and the window is returned all the same, so the test
    // then fails later on some limit or command; look for the warning first.
    CTestOTATraceDlg* pDlg = window(pParent);
    readFresh(*pDlg);
    if (!pDlg->setSensor(QStringLiteral("ZRMM3"), QStringLiteral("100300"), QString()))
        qWarning("ZRMM3 refused");
    // Within the sensor's range, which the selection brings.
    pDlg->setFreqGHz(28e9);
    pDlg->setMTimo(120000);
    return pDlg;
}

QStringList TestOTATraceDlg::configured(CDlgOTATrace& cDlg)
{
    // The commands are passed as a callable and not as a list, so the helper can read them once
    // the sensor has been configured. Evaluated here, the list would hold only what was sent
    // before the run.
    return configuredCommands(cDlg, [this]() { return commands(s_pszOta); });
}

void TestOTATraceDlg::formsAndInitialState()
{
    // Uses window() and not otaWindow(): the ranges, the values and the disabled buttons below are
    // those of a window without a sensor.
    QScopedPointer<CTestOTATraceDlg> pDlg(window());
    CDlgOTATrace& cDlg = *pDlg;
    QCOMPARE(cDlg.getMyName(), QStringLiteral("OTA Trace"));
    QCOMPARE(cDlg.getIcon().size(), QSize(32, 32));
    QVERIFY(cDlg.hasSettings() && cDlg.canSaveData() && cDlg.canPrint() && cDlg.canCopyToClipboard()
            && cDlg.canSaveToFile());
    QCOMPARE(cDlg.objectName(), QStringLiteral("win_dlgotatrace"));
    QCOMPARE(cDlg.minimumSize(), QSize(300, 300));
    QWidget* pPage = cDlg.getSettingsWidget();
    QCOMPARE(pPage->objectName(), QStringLiteral("win_otatracesettings"));
    QCOMPARE(pPage->findChild<QLabel*>(QStringLiteral("qheadline_4"))->text(), QStringLiteral("  OTA Trace"));

    // Every control: class, text, tool tip (the numeric fields add their range), icon, enabled.
    const struct
    {
        // A null pszText leaves the text unchecked, as for the lists and numeric fields, while an
        // empty one demands an empty text. An empty pszTip demands that there is no tool tip;
        // otherwise the tip has to begin with it. A null pszIcon leaves the icon unchecked.
        const char* pszName;
        const char* pszClass;
        const char* pszText;
        const char* pszTip;
        const char* pszIcon;
        bool bEnabled;
    } acControls[] = {
        {"qleftcollabel_12", "QLeftColLabel", "Zeroing", "", nullptr, true},
        {"pb_zero", "QToolButton", "", "Zero power sensor", ":/32points/zero.png", false},
        {"l_zero", "QLabel", "", "", nullptr, false},
        {"qleftcollabel_13", "QLeftColLabel", "Antenna 1", "", nullptr, true},
        {"qleftcollabel_14", "QLeftColLabel", "Antenna 2", "", nullptr, true},
        {"qleftcollabel_15", "QLeftColLabel", "Antenna 3", "", nullptr, true},
        {"cb_ant1", "QCheckBox", "", "", nullptr, true},
        {"cb_ant2", "QCheckBox", "", "", nullptr, true},
        {"cb_ant3", "QCheckBox", "", "", nullptr, true},
        {"pb_yreset", "QPushButton", "Full Scale", "Reset to full scale", nullptr, true},
        {"pb_autoset", "QToolButton", "", "Auto set according to signal", ":/22points/wizard.png", false},
        {"pb_RefLevDown", "QToolButton", "", "Move trace up and snap position", ":/Icons/General/16pixel/arrow_up.png", true},
        {"pb_RefLevUp", "QToolButton", "", " Move trace down and snap position", ":/Icons/General/16pixel/arrow_down.png", true},
        {"le_refpos", "QtNumericEdit", nullptr, "Reference power level", nullptr, true},
        {"label_ydiv_2", "QLabel", "Ref", "", nullptr, true},
        {"pb_YDivDown", "QToolButton", "", "Zoom in and snap scale", ":/Icons/General/16pixel/zoom_in.png", true},
        {"pb_YDivUp", "QToolButton", "", "Zoom out and snap scale", ":/Icons/General/16pixel/zoom_out.png", true},
        {"le_ydiv", "QtNumericEdit", nullptr, "Power per division", nullptr, true},
        {"label_ydiv_3", "QLabel", "/div", "", nullptr, true},
        {"pb_faster", "QToolButton", "", "Zoom in", ":/Icons/General/16pixel/zoom_in.png", true},
        {"pb_slower", "QToolButton", "", "Zoom out", ":/Icons/General/16pixel/zoom_out.png", true},
        {"le_xdiv", "QtNumericEdit", nullptr, "Time per division", nullptr, true},
        {"label_ydiv_4", "QLabel", "/div", "", nullptr, true},
        {"pb_left", "QToolButton", "", "Move trace left by one division", ":/Icons/General/16pixel/arrow_left.png", true},
        {"pb_right", "QToolButton", "", "Move trace right by one division", ":/Icons/General/16pixel/arrow_right.png", true},
        {"le_trigpos", "QtNumericEdit", nullptr, "Trigger Position", nullptr, true},
        {"qleftcollabel_23", "QLeftColLabel", "Delay", "", nullptr, true},
        {"le_trigofs", "QtNumericEdit", nullptr, "Trigger Delay", nullptr, true},
        {"qleftcollabel", "QLeftColLabel", "Mode", "", nullptr, true},
        {"cb_trgmode", "QComboBox", nullptr, "Trigger Mode", nullptr, true},
        {"pb_trig", "QToolButton", "", "Arm Trigger System", ":/16points/trigger.png", false},
        {"qleftcollabel_2", "QLeftColLabel", "Source", "", nullptr, true},
        {"cb_trgsrc", "QComboBox", nullptr, "Trigger Mode", nullptr, true},
        {"qleftcollabel_3", "QLeftColLabel", "Output", "", nullptr, true},
        {"cb_trgout", "QComboBox", nullptr, "Trigger Mode", nullptr, true},
        {"qleftcollabel_4", "QLeftColLabel", "Slope", "", nullptr, true},
        {"tb_trgslope_rise", "QPushButton", "", "", ":/32points/trig_rise.png", true},
        {"tb_trgslope_fall", "QPushButton", "", "", ":/32points/trig_fall.png", true},
        {"qleftcollabel_5", "QLeftColLabel", "Level", "", nullptr, true},
        {"le_triglev", "QtNumericEdit", nullptr, "Trigger Level", nullptr, true},
        {"qleftcollabel_6", "QLeftColLabel", "Hysteresis", "", nullptr, true},
        {"le_hystheresis", "QtNumericEdit", nullptr, "Trigger Hysteresis", nullptr, true},
        {"qleftcollabel_7", "QLeftColLabel", "Holdoff", "", nullptr, true},
        {"le_holdoff", "QtNumericEdit", nullptr, "Trigger Holdoff Time. Use zero or value greater than measurement window.", nullptr, true},
        {"qleftcollabel_8", "QLeftColLabel", "Dropout", "", nullptr, true},
        {"le_dropout", "QtNumericEdit", nullptr, "Trigger Dropout Time", nullptr, true},
        {"qleftcollabel_9", "QLeftColLabel", "Averaging", "", nullptr, true},
        {"cb_averaging", "QComboBox", nullptr, "Averaging filter count or OFF for no filter", nullptr, true},
        {"cb_enmmeas", "QCheckBox", "", "Enable Markers Globally", nullptr, true},
        {"pb_mkrmeas", "QPushButton", "Marker ...", "Pulse Analysis Configuration", nullptr, true},
    };
    for (const auto& c : acControls) {
        QWidget* pControl = control<QWidget>(cDlg, c.pszName);
        QVERIFY2(pControl, c.pszName);
        // The class name comes from the meta object, so the control must be exactly this class; a
        // subclass with its own Q_OBJECT would fail.
        QCOMPARE(QString::fromLatin1(pControl->metaObject()->className()), QString::fromLatin1(c.pszClass));
        if (c.pszText) {
            // Reading the text as a property lets one line serve labels, buttons and check boxes,
            // which share no base class with a text() method.
            const QVariant cText = pControl->property("text");
            QVERIFY2(cText.toString() == QLatin1String(c.pszText), c.pszName);
        }
        if (*c.pszTip)
            QVERIFY2(pControl->toolTip().startsWith(QLatin1String(c.pszTip)), c.pszName);
        else
            QVERIFY2(pControl->toolTip().isEmpty(), c.pszName);
        if (c.pszIcon) {
            // Icons have no comparison of their own, so both are drawn at 16 x 16 and their pixels
            // compared. The check for a null image comes first: two missing pictures would
            // otherwise count as equal.
            const QIcon cIcon = pControl->property("icon").value<QIcon>();
            const QImage cWanted = QIcon(QLatin1String(c.pszIcon)).pixmap(16, 16).toImage();
            QVERIFY2(!cWanted.isNull() && cIcon.pixmap(16, 16).toImage() == cWanted, c.pszName);
        }
        QVERIFY2(pControl->isEnabled() == c.bEnabled, c.pszName);
    }
    QVERIFY(control<QLabel>(cDlg, "l_zero")->pixmap(Qt::ReturnByValue).toImage()
            == QPixmap(QStringLiteral(":/14points/blueled.png")).toImage());
    QVERIFY(control<QPushButton>(cDlg, "tb_trgslope_rise")->isChecked());
    QVERIFY(!control<QPushButton>(cDlg, "tb_trgslope_fall")->isChecked());
    // Right to left puts the box on the right of its text.
    QCOMPARE(control<QCheckBox>(cDlg, "cb_enmmeas")->layoutDirection(), Qt::RightToLeft);

    // The lists in order, each item with its lamp.
    const struct
    {
        // The order counts as much as the texts, because the settings file stores the index and
        // the other tests select by index. In cb_trgsrc 0 to 2 are the antennas and 3 to 5 the
        // external inputs; in cb_averaging index 3 is a count of 8.
        const char* pszName;
        QStringList lstItems;
    } acLists[] = {
        {"cb_trgmode", {"Auto", "Normal", "Single", "Free Run"}},
        {"cb_trgsrc", {"Ant. 1", "Ant. 2", "Ant. 3", "External", "Ext SMB 50 R", "Ext SMB 10 k"}},
        {"cb_trgout", {"Off", "External", "External SMB"}},
        {"cb_averaging", {"OFF", "2", "4", "8", "16", "32", "64", "128", "256", "512", "1024", "2048", "4096", "8192", "16384"}},
    };
    for (const auto& c : acLists) {
        const QComboBox* pList = control<QComboBox>(cDlg, c.pszName);
        QStringList lstItems;
        for (int i = 0; i < pList->count(); ++i) {
            lstItems << pList->itemText(i);
            // An item without an icon gives a null pixmap, so this shows that each entry has a
            // picture, though not which one.
            QVERIFY2(!pList->itemIcon(i).pixmap(14, 14).isNull(), qPrintable(pList->itemText(i)));
        }
        QCOMPARE(lstItems, c.lstItems);
    }
    QCOMPARE(control<QComboBox>(cDlg, "cb_averaging")->maxVisibleItems(), 8);
    QCOMPARE(control<QComboBox>(cDlg, "cb_averaging")->currentText(), QStringLiteral("OFF"));

    // Ranges and values of the fields before a sensor is selected.
    const struct
    {
        // Times are in seconds and levels in dB or dBm. The values fit together: 1 ms per division
        // over ten divisions makes a 10 ms trace, and the trigger position of 5 ms is its middle.
        const char* pszName;
        double dMin, dMax, dValue;
    } acFields[] = {
        {"le_refpos", -200, 200, 0},       {"le_ydiv", 0.001, 20, 10},     {"le_xdiv", 5e-9, 0.03, 1e-3},
        {"le_holdoff", 0, 0.1, 0},         {"le_dropout", 0, 0.1, 0},      {"le_hystheresis", 0, 10, 0.1},
        {"le_triglev", -300, 300, -10},    {"le_trigpos", -1, 1, 5e-3},    {"le_trigofs", -0.005, 1, 0},
    };
    for (const auto& c : acFields) {
        const QtNumericEdit* pField = field(cDlg, c.pszName);
        QVERIFY2(near(pField->getMinVal(), c.dMin) && near(pField->getMaxVal(), c.dMax), c.pszName);
        QVERIFY2(near(pField->getDoubleValue(), c.dValue), c.pszName);
        QCOMPARE(pField->maxLength(), 16);
    }
    QCOMPARE(field(cDlg, "le_refpos")->getSuffix(), QStringLiteral("dBm"));
    QCOMPARE(field(cDlg, "le_trigpos")->getStepping(), 0.001);
    // The chart: three antenna traces, a logarithmic axis from -100 to 0 dBm, 1 ms per division.
    QCOMPARE(chart(cDlg)->dYMax, 0.0);
    // The reference of 0 dBm is the upper edge, and ten divisions of 10 dB lead down to -100 dBm.
    QCOMPARE(chart(cDlg)->dYMin, -100.0);
    QCOMPARE(chart(cDlg)->dTDiv, 1e-3);
    QVERIFY(!chart(cDlg)->IsLinearMode());
    // Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. Rounding halves to
    // the even number would give 2 and -2.
    QCOMPARE(CDlgOTATrace::_round(2.5), 3.0);
    QCOMPARE(CDlgOTATrace::_round(-2.5), -3.0);
    QCOMPARE(CDlgOTATrace::_round(-0.4), 0.0);
}

void TestOTATraceDlg::sectionsUnderTheirToggles()
{
    QScopedPointer<CTestOTATraceDlg> pDlg(window());
    CDlgOTATrace& cDlg = *pDlg;
    auto* pGrid = control<QGridLayout>(cDlg, "gridLayout_11");
    QVERIFY(pGrid);
    const struct
    {
        // The toggle and its headline share this row; the section lies in the next one across both
        // columns. For Channels that is row 1 for the toggle and row 2 for w_channels.
        int iRow;
        const char* pszToggle;
        const char* pszHeadline;
        const char* pszText;
        const char* pszSection;
    } acSections[] = {
        {1, "tb_channels", "qheadline_7", "Channels", "w_channels"},
        {3, "tb_vertical", "qheadline_2", "Vertical", "w_vertical"},
        {5, "tb_horiz", "qheadline_3", "Horizontal / Position", "w_horiz"},
        {7, "tb_trigger", "qheadline_5", "Trigger Settings", "w_trigger"},
        {9, "tb_averaging", "qheadline_6", "Averaging", "w_averaging"},
        {13, "tb_meas", "qheadline", "Automatic Measurements", "w_measurements"},
    };
    // Gives row, column and column span. For a widget outside the grid indexOf() returns -1 and
    // getItemPosition() leaves the variables alone, so the row stays -1 and the comparison fails.
    const auto position = [pGrid](QWidget* pWidget) {
        int iRow = -1, iColumn = -1, iRows = 0, iColumns = 0;
        pGrid->getItemPosition(pGrid->indexOf(pWidget), &iRow, &iColumn, &iRows, &iColumns);
        return QList<int>({iRow, iColumn, iColumns});
    };
    for (const auto& c : acSections) {
        auto* pToggle = control<QToolButton>(cDlg, c.pszToggle);
        auto* pSection = control<QWidget>(cDlg, c.pszSection);
        QCOMPARE(position(pToggle), QList<int>({c.iRow, 0, 1}));
        QCOMPARE(position(control<QWidget>(cDlg, c.pszHeadline)), QList<int>({c.iRow, 1, 1}));
        QCOMPARE(control<QLabel>(cDlg, c.pszHeadline)->text(), QString::fromLatin1(c.pszText));
        QCOMPARE(position(pSection), QList<int>({c.iRow + 1, 0, 2}));
        QVERIFY(pToggle->property("expanding").toBool() && pToggle->isCheckable() && pToggle->isChecked());
        // isHidden() is asked and not isVisible(), because window() does not show the dialog, and
        // a child of a window that is not shown is never visible, whatever its toggle says.
        QVERIFY2(!pSection->isHidden(), c.pszSection);
        // One click must close the section and a second one open it again, so each section ends as
        // it began.
        pToggle->click();
        QVERIFY2(pSection->isHidden(), c.pszSection);
        pToggle->click();
        QVERIFY2(!pSection->isHidden(), c.pszSection);
    }
}

void TestOTATraceDlg::sensorSelection_data()
{
    QTest::addColumn<QString>("sType");
    // The largest trigger position in seconds that the field may take once the sensor is selected.
    QTest::addColumn<double>("dTrigPosMax");
    QTest::addColumn<bool>("bTrigOut");
    // The three-antenna sensor starts its traces at most 1 ms before the trigger;
    // the simulated sensor 4096 sample periods of the 10 ms trace.
    QTest::newRow("ZRMM3") << "ZRMM3" << 1e-3 << true;
    // A 10 ms trace of 500 points has 20 us per sample, and 4096 of these are 81.92 ms. The 10 ms
    // come from the 1 ms per division a new window starts with. 4096.0 keeps the division in
    // floating point; with integers it would give 8.
    QTest::newRow("ZRM-Z00") << "ZRM-Z00" << 4096.0 / 500 * 10e-3 << false;
}

void TestOTATraceDlg::sensorSelection()
{
    QFETCH(QString, sType);
    QFETCH(double, dTrigPosMax);
    QFETCH(bool, bTrigOut);
    QScopedPointer<CTestOTATraceDlg> pDlg(window());
    CDlgOTATrace& cDlg = *pDlg;
    // Before a selection both times end at 0.1 s. Checking this first proves that the 1 s found
    // later came with the sensor.
    QCOMPARE(field(cDlg, "le_holdoff")->getMaxVal(), 0.1);
    QCOMPARE(field(cDlg, "le_dropout")->getMaxVal(), 0.1);
    // The offset is set before the sensor on purpose: setSensor() has to add it to the limits it
    // brings. A sensor range of -30 to 10 dBm then appears in the field as -20 to 20 dBm, while
    // the chart keeps the range without the offset.
    cDlg.setOffset(10.0);
    QVERIFY(cDlg.setSensor(sType, QStringLiteral("100300"), QString()));
    QCOMPARE(field(cDlg, "le_holdoff")->getMaxVal(), 1.0);
    QCOMPARE(field(cDlg, "le_dropout")->getMaxVal(), 1.0);
    QVERIFY(near(field(cDlg, "le_xdiv")->getMinVal(), 1e-6));
    QVERIFY(near(field(cDlg, "le_xdiv")->getMaxVal(), 0.1));
    QCOMPARE(field(cDlg, "le_trigpos")->getMinVal(), -1.0);
    QVERIFY2(near(field(cDlg, "le_trigpos")->getMaxVal(), dTrigPosMax),
             qPrintable(QString::number(field(cDlg, "le_trigpos")->getMaxVal())));
    // The window starts with a position of 5 ms, which is above the 1 ms of the ZRMM3. Lowering
    // the maximum alone would not do; the value has to follow it.
    QVERIFY(field(cDlg, "le_trigpos")->getDoubleValue() <= dTrigPosMax);
    QCOMPARE(control<QComboBox>(cDlg, "cb_trgout")->isEnabled(), bTrigOut);
    if (sType == QLatin1String("ZRMM3")) {
        // The sensor's -30 to 10 dBm with the offset in the field, without it on the chart.
        QCOMPARE(field(cDlg, "le_triglev")->getMinVal(), -20.0);
        QCOMPARE(field(cDlg, "le_triglev")->getMaxVal(), 20.0);
        QCOMPARE(chart(cDlg)->dMinTrgLev, -30.0);
        QCOMPARE(chart(cDlg)->dMaxTrgLev, 10.0);
        QVERIFY(!chart(cDlg)->m_bSimulation);
    }
    QVERIFY(cDlg.isEnabled());
}

void TestOTATraceDlg::refusals()
{
    QScopedPointer<CTestOTATraceDlg> pDlg(window());
    CDlgOTATrace& cDlg = *pDlg;
    // Empties the log, so the errors taken below can only come from the refusals that follow.
    m_cLog.take();
    QVERIFY(!cDlg.setSensor(QStringLiteral("ZRMM3"), QString(), QString()));
    QVERIFY(m_cLog.takeErrors().contains(QStringLiteral("Sensor change not possible. Invalid sensor settings.")));
    QVERIFY(!cDlg.setSensor(QStringLiteral("NO-SUCH-TYPE"), QStringLiteral("1"), QString()));
    QVERIFY(m_cLog.takeErrors().contains(QStringLiteral("Sensor change not possible. Invalid sensor type.")));
    QVERIFY(chart(cDlg)->m_bSimulation);
    // Refused: the limits of before stay.
    QCOMPARE(field(cDlg, "le_holdoff")->getMaxVal(), 0.1);
    // A sensor without three antennas does not enable the window.
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    // The selection itself succeeds and returns true; only the window is disabled. A true result
    // from setSensor() therefore does not mean that the window can measure with the sensor.
    QVERIFY(!cDlg.isEnabled());

    readFresh(cDlg);
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRMM3"), QStringLiteral("100300"), QString()));
    cDlg.setFreqGHz(28e9);
    CQueuedSignalSpy cData(cDlg.worker(), &CMeasWorker::data_available);
    cDlg.start();
    // The first trace proves that the run is really going. Without this wait the sensor change
    // could come before the measurement has started and test something else.
    QVERIFY(QTest::qWaitFor([&]() { return cData.size() >= 1; }, 20000));
    m_cLog.take();
    QVERIFY(!cDlg.setSensor(QStringLiteral("ZRM-Z00"), QStringLiteral("1"), QString()));
    QVERIFY(m_cLog.takeErrors().contains(QStringLiteral("Sensor change not allowed because measurement is running.")));
    // The refused change must leave the device as it was, since the running measurement still uses
    // it.
    QCOMPARE(cDlg.device().GetSensorType(), QStringLiteral("ZRMM3"));
    cDlg.stop();
    // stop() asks for the end and runEnded() confirms it, so the window is not deleted in the
    // middle of a run.
    QVERIFY(runEnded(cDlg));
}

void TestOTATraceDlg::antennaBoxes()
{
    QScopedPointer<CTestOTATraceDlg> pDlg(otaWindow());
    CDlgOTATrace& cDlg = *pDlg;
    QCheckBox* apBoxes[] = {control<QCheckBox>(cDlg, "cb_ant1"), control<QCheckBox>(cDlg, "cb_ant2"),
                            control<QCheckBox>(cDlg, "cb_ant3")};
    // Reads which boxes are offered, not which are checked. It asks isHidden() because the window
    // itself is not shown.
    const auto shown = [&]() {
        QList<bool> lst;
        for (QCheckBox* p : apBoxes)
            lst << !p->isHidden();
        return lst;
    };
    // The value is a bit mask with antenna 1 in the lowest bit: 5 is 101 in binary, so the boxes 1
    // and 3 appear and box 2 is hidden. The labels beside them stay in any case.
    cDlg.sensor_info_receive(QStringLiteral("ota"), QStringLiteral("5"));
    QCOMPARE(shown(), QList<bool>({true, false, true}));
    for (const char* pszLabel : {"qleftcollabel_13", "qleftcollabel_14", "qleftcollabel_15"})
        QVERIFY(!control<QWidget>(cDlg, pszLabel)->isHidden());
    // The key is compared with its case: "OTA" is not "ota", so the mask 7 is ignored and the
    // boxes keep the state of the call before.
    cDlg.sensor_info_receive(QStringLiteral("OTA"), QStringLiteral("7"));
    QCOMPARE(shown(), QList<bool>({true, false, true}));
    // A value that is no number hides all boxes; it is not ignored like an unknown key.
    cDlg.sensor_info_receive(QStringLiteral("ota"), QStringLiteral("three"));
    QCOMPARE(shown(), QList<bool>({false, false, false}));
    cDlg.sensor_info_receive(QStringLiteral("ota"), QStringLiteral("7"));
    // The mask 7 has just shown all three boxes, so that their disappearance here can only be the
    // work of _INIT_.
    cDlg.sensor_info_receive(QStringLiteral("_INIT_"), QString());
    QCOMPARE(shown(), QList<bool>({false, false, false}));
    // All boxes hidden: antenna 1 measures.
    control<QComboBox>(cDlg, "cb_trgsrc")->setCurrentIndex(2);
    // Index 2 above chose Ant. 3 as the source. With antenna 1 alone measuring, the run must also
    // move the source there, hence INT and not INT3 among the commands, and Ant. 1 in the list
    // afterwards.
    QStringList lstSent = configured(cDlg);
    for (const char* pszCommand : {"SENS:CHAN1:ENAB ON", "SENS:CHAN2:ENAB OFF", "SENS:CHAN3:ENAB OFF", "TRIG:SOUR INT"})
        QVERIFY2(lstSent.contains(QLatin1String(pszCommand)), qPrintable(lstSent.join('|')));
    QCOMPARE(control<QComboBox>(cDlg, "cb_trgsrc")->currentText(), QStringLiteral("Ant. 1"));
    QCOMPARE(QList<bool>({chart(cDlg)->bTraceEnable[0], chart(cDlg)->bTraceEnable[1], chart(cDlg)->bTraceEnable[2]}),
             QList<bool>({true, false, false}));

    // All boxes shown and switched off: antenna 1 is switched on again.
    cDlg.sensor_info_receive(QStringLiteral("ota"), QStringLiteral("7"));
    for (QCheckBox* p : apBoxes)
        p->setChecked(false);
    // Two clicks put box 3 on and off again the way a user does. click() emits clicked() as well,
    // which setChecked() does not.
    apBoxes[2]->click();
    apBoxes[2]->click();
    QVERIFY(apBoxes[0]->isChecked());

    // A source on an antenna switched off falls back to the first one on.
    const struct
    {
        // lstOn holds the boxes 1 to 3, iSource the index chosen in the list and pszSource the
        // entry that must stand there afterwards. Choosing Ant. 2 with the boxes 1 and 3 on ends
        // at Ant. 1. External depends on no antenna and stays.
        QList<bool> lstOn;
        int iSource;
        const char* pszSource;
    } acCases[] = {{{true, false, true}, 1, "Ant. 1"}, {{false, false, true}, 1, "Ant. 3"},
                   {{false, true, true}, 0, "Ant. 2"}, {{false, false, true}, 3, "External"}};
    for (const auto& c : acCases) {
        // The boxes are set before the source, so that the choice is judged against the new set of
        // antennas and not against that of the case before.
        for (int i = 0; i < 3; ++i)
            apBoxes[i]->setChecked(c.lstOn.at(i));
        control<QComboBox>(cDlg, "cb_trgsrc")->setCurrentIndex(c.iSource);
        QCOMPARE(control<QComboBox>(cDlg, "cb_trgsrc")->currentText(), QString::fromLatin1(c.pszSource));
    }
}

void TestOTATraceDlg::configuration_data()
{
    QTest::addColumn<int>("iSource");
    // Modes count from 1 here: 1 Auto, 2 Normal, 3 Single, 4 Free Run. The list counts from 0, so
    // configuration() selects iMode - 1. Source and output are list indices as they are.
    QTest::addColumn<int>("iMode");
    QTest::addColumn<int>("iTrigOut");
    QTest::addColumn<QList<bool>>("lstOn");
    QTest::addColumn<QStringList>("lstSent");
    // Commands that must be absent. They catch a setting sent for the wrong source, such as an
    // input impedance when the trigger does not come from the SMB input.
    QTest::addColumn<QStringList>("lstNotSent");
    const QList<bool> lstAll = {true, true, true};
    // The averaging of 64 is not set by the row; it is the default that otaWindow() has read. With
    // the output Off the master trigger is switched off.
    QTest::newRow("Ant. 1, all on") << 0 << 1 << 0 << lstAll
                                    << QStringList{"TRIG:SOUR INT", "SENS:CHAN1:ENAB ON", "SENS:CHAN2:ENAB ON",
                                                   "SENS:CHAN3:ENAB ON", "SENS:TRAC:AVER:COUN 64", "TRIG:MAST:STAT OFF"}
                                    << QStringList{"TRIG:EXT2:IMP LOW", "TRIG:EXT2:IMP HIGH"};
    // The source number follows the antenna: INT is antenna 1, INT2 antenna 2 and INT3 antenna 3.
    // The output goes to port EXT1 for External and, in the next row, to EXT2 for External SMB.
    QTest::newRow("Ant. 2, antenna 1 off") << 1 << 2 << 1 << QList<bool>{false, true, true}
                                           << QStringList{"TRIG:SOUR INT2", "SENS:CHAN1:ENAB OFF", "SENS:CHAN2:ENAB ON",
                                                          "TRIG:MAST:PORT EXT1"}
                                           << QStringList{};
    QTest::newRow("Ant. 3, antenna 2 off") << 2 << 2 << 2 << QList<bool>{true, false, true}
                                           << QStringList{"TRIG:SOUR INT3", "SENS:CHAN2:ENAB OFF", "SENS:CHAN3:ENAB ON",
                                                          "TRIG:MAST:PORT EXT2"}
                                           << QStringList{};
    QTest::newRow("External") << 3 << 2 << 0 << lstAll << QStringList{"TRIG:SOUR EXT"}
                              << QStringList{"TRIG:EXT2:IMP LOW", "TRIG:EXT2:IMP HIGH"};
    // The last two entries of the source list share the input EXT2 and differ only in its
    // impedance: 50 R is sent as LOW, 10 k as HIGH.
    QTest::newRow("SMB 50 R") << 4 << 2 << 0 << lstAll << QStringList{"TRIG:SOUR EXT2", "TRIG:EXT2:IMP LOW"}
                              << QStringList{"TRIG:EXT2:IMP HIGH"};
    QTest::newRow("SMB 10 k") << 5 << 2 << 0 << lstAll << QStringList{"TRIG:SOUR EXT2", "TRIG:EXT2:IMP HIGH"}
                              << QStringList{"TRIG:EXT2:IMP LOW"};
    // Free Run overrides two settings without changing their controls: the source is sent as IMM
    // although Ant. 1 is selected, and the averaging as 1 although the list stands at 64.
    QTest::newRow("Free Run: averaging 1") << 0 << 4 << 0 << QList<bool>{true, false, false}
                                           << QStringList{"TRIG:SOUR IMM", "SENS:TRAC:AVER:COUN 1", "SENS:CHAN2:ENAB OFF"}
                                           << QStringList{"SENS:TRAC:AVER:COUN 64"};
}

void TestOTATraceDlg::configuration()
{
    QFETCH(int, iSource);
    QFETCH(int, iMode);
    QFETCH(int, iTrigOut);
    QFETCH(QList<bool>, lstOn);
    QFETCH(QStringList, lstSent);
    QFETCH(QStringList, lstNotSent);
    QScopedPointer<CTestOTATraceDlg> pDlg(otaWindow());
    CDlgOTATrace& cDlg = *pDlg;
    const char* apszBoxes[] = {"cb_ant1", "cb_ant2", "cb_ant3"};
    for (int i = 0; i < 3; ++i)
        control<QCheckBox>(cDlg, apszBoxes[i])->setChecked(lstOn.at(i));
    control<QComboBox>(cDlg, "cb_trgsrc")->setCurrentIndex(iSource);
    control<QComboBox>(cDlg, "cb_trgmode")->setCurrentIndex(iMode - 1);
    control<QComboBox>(cDlg, "cb_trgout")->setCurrentIndex(iTrigOut);
    // The command given as a debug option has to reach the sensor in each row, whatever source and
    // mode are set. It is checked together with the number of points below.
    QStringList lstOptions = {QStringLiteral("otatrace.cmd=TRIG:DEL 0.001")};
    cDlg.setDebugOptions(lstOptions);
    const QStringList lstCommands = configured(cDlg);
    // The list of commands may hold much more than is named here; neither the order nor the rest
    // is checked.
    for (const QString& sCommand : lstSent + QStringList{"SENS:TRAC:POIN 500", "TRIG:DEL 0.001"})
        QVERIFY2(lstCommands.contains(sCommand), qPrintable(sCommand + QStringLiteral(" not in ") + lstCommands.join('|')));
    for (const QString& sCommand : lstNotSent)
        QVERIFY2(!lstCommands.contains(sCommand), qPrintable(sCommand));
    // The enabled states of the mode.
    const bool bFreeRun = iMode == 4;
    // Free Run has no trigger event, so source, slope and holdoff are disabled, and so is the
    // averaging, which is fixed at 1 there.
    for (const char* pszControl : {"cb_trgsrc", "tb_trgslope_rise", "tb_trgslope_fall", "le_holdoff", "cb_averaging"})
        QVERIFY2(control<QWidget>(cDlg, pszControl)->isEnabled() == !bFreeRun, pszControl);
    // Arming by hand belongs to Single, mode 3; in the other modes the button stays disabled.
    QCOMPARE(control<QWidget>(cDlg, "pb_trig")->isEnabled(), iMode == 3);
}

void TestOTATraceDlg::externalSourceDisablesLevelControls()
{
    QScopedPointer<CTestOTATraceDlg> pDlg(otaWindow());
    CDlgOTATrace& cDlg = *pDlg;
    const struct
    {
        int iSource;
        int iMode;
        // Whether level, hysteresis and dropout can be set. That needs an antenna as the source
        // and a mode with a trigger, so the last case, Ant. 1 in Free Run, is disabled as well.
        bool bLevel;
    } acCases[] = {{0, 1, true}, {1, 2, true}, {2, 3, true}, {3, 2, false}, {4, 1, false}, {5, 2, false}, {0, 4, false}};
    for (const auto& c : acCases) {
        control<QComboBox>(cDlg, "cb_trgmode")->setCurrentIndex(c.iMode - 1);
        control<QComboBox>(cDlg, "cb_trgsrc")->setCurrentIndex(c.iSource);
        const QString sCase = QStringLiteral("source %1 mode %2").arg(c.iSource).arg(c.iMode);
        for (const char* pszField : {"le_triglev", "le_hystheresis", "le_dropout"})
            QVERIFY2(field(cDlg, pszField)->isEnabled() == c.bLevel, qPrintable(sCase + pszField));
        // The dimming of the trigger line depends on the source alone. In the last case the level
        // fields are disabled by the mode, yet the line is not dimmed.
        QVERIFY2(chart(cDlg)->bTrgLineDim == (c.iSource >= 3), qPrintable(sCase));
    }
    // Single mode arms again: the chart is emptied.
    control<QComboBox>(cDlg, "cb_trgmode")->setCurrentIndex(2);
    // A trace is put in directly and hasData() checked first, or the empty chart after the click
    // would prove nothing. Single must be selected before, because click() does nothing on a
    // disabled button.
    pDlg->showResult(*trace(1e-3), 1.0);
    QVERIFY(chart(cDlg)->hasData());
    control<QToolButton>(cDlg, "pb_trig")->click();
    QVERIFY(!chart(cDlg)->hasData());
}

void TestOTATraceDlg::flowOfTracesAndFeeds()
{
    QScopedPointer<CTestOTATraceDlg> pDlg(otaWindow());
    CDlgOTATrace& cDlg = *pDlg;
    QSignalSpy cAnnounced(&cDlg, &CDlgOTATrace::datasink_configure);
    cDlg.req_datasink_channels();
    // Each name is the window, the quantity and the unit, parted by colons; a unit of 1 marks a
    // ratio. All twelve are announced, although only the gates and markers in use send values
    // later. The checks below pick names by their place in this list.
    const QStringList lstNames = {"OTA Trace:Gate Ant1:W", "OTA Trace:Gate Ant2:W", "OTA Trace:Gate Ant3:W",
                                  "OTA Trace:Mkr Ref P:W", "OTA Trace:Mkr D1 dP:1", "OTA Trace:Mkr D1 dT:s",
                                  "OTA Trace:Mkr D2 dP:1", "OTA Trace:Mkr D2 dT:s", "OTA Trace:Mkr D3 dP:1",
                                  "OTA Trace:Mkr D3 dT:s", "OTA Trace:Mkr D4 dP:1", "OTA Trace:Mkr D4 dT:s"};
    QCOMPARE(texts(cAnnounced), lstNames);

    set(s_pszOta, QStringLiteral("trace.signal = cw"));
    // Set after the announcement and before the run, so the first trace already gives its six
    // values.
    chart(cDlg)->gateAndMarkers();
    QSignalSpy cFeeds(&cDlg, &CDlgOTATrace::datasink_send_data);
    QSignalSpy cMessages(&cDlg, &CDlgOTATrace::send_message);
    QSignalSpy cStarted(&cDlg, &CDlgOTATrace::started);
    // The counter runs down as traces arrive, so after the run it must be lower than this.
    const int iScans = chart(cDlg)->iScanCounter;
    cDlg.start();
    // Twelve values are two full traces of six, enough to compare the order and the time stamps of
    // one trace with the next.
    QVERIFY(QTest::qWaitFor([&]() { return cFeeds.size() >= 12; }, 20000));
    QVERIFY(control<QWidget>(cDlg, "pb_autoset")->isEnabled());
    cDlg.stop();
    QVERIFY(runEnded(cDlg));
    QVERIFY(!control<QWidget>(cDlg, "pb_autoset")->isEnabled());
    QCOMPARE(cStarted.size(), 1);
    QVERIFY(texts(cMessages).contains(QStringLiteral("OTA trace measurement started.")));
    QCOMPARE(texts(cMessages).last(), QStringLiteral("OTA trace measurement stopped."));
    QVERIFY(chart(cDlg)->iScanCounter < iScans);
    // Per trace: the gates of the three antennas, the reference marker, delta marker 2.
    const QStringList lstPerTrace = {lstNames[0], lstNames[1], lstNames[2], lstNames[3], lstNames[6], lstNames[7]};
    const QStringList lstSent = texts(cFeeds);
    // Only the first twelve values are compared, because more traces may arrive between the wait
    // and the end of the run.
    QCOMPARE(lstSent.mid(0, 6), lstPerTrace);
    QCOMPARE(lstSent.mid(6, 6), lstPerTrace);
    // The sensor's antennas at the level, a half and a quarter of it, one time stamp per trace.
    const double dAnt1 = cFeeds.at(0).at(1).toDouble();
    // The simulated level is 1 mW and may differ by a tenth, as it is measured and not computed.
    // The antennas are compared as ratios to antenna 1, so its deviation drops out.
    QVERIFY2(std::fabs(dAnt1 - 1e-3) < 1e-4, qPrintable(QString::number(dAnt1)));
    QVERIFY(std::fabs(cFeeds.at(1).at(1).toDouble() / dAnt1 - 0.5) < 0.05);
    QVERIFY(std::fabs(cFeeds.at(2).at(1).toDouble() / dAnt1 - 0.25) < 0.05);
    QVERIFY(std::fabs(cFeeds.at(4).at(1).toDouble() - 0.5) < 0.05); // antenna 2 against antenna 1
    QVERIFY(near(cFeeds.at(5).at(1).toDouble(), 10e-6));
    // The six values of a trace carry one time stamp, and the next trace a later one. Whoever
    // records the feeds can thus put the values of a trace together.
    for (int i = 1; i < 6; ++i)
        QCOMPARE(cFeeds.at(i).at(2).toDouble(), cFeeds.at(0).at(2).toDouble());
    QVERIFY(cFeeds.at(6).at(2).toDouble() > cFeeds.at(0).at(2).toDouble());

    // A result gone before the window takes it.
    cMessages.clear();
    m_cLog.take();
    // The signal is raised by its name through the meta object, with the run over and no result
    // waiting. The window must report this and carry on without a trace.
    QMetaObject::invokeMethod(cDlg.worker(), "data_available");
    QCOMPARE(texts(cMessages), QStringList({"Measurement error. See log for details."}));
    QVERIFY(m_cLog.takeErrors().contains(QStringLiteral("Cannot read data from measurement thread.")));
}

void TestOTATraceDlg::overrangeFeedsNothing()
{
    QScopedPointer<CTestOTATraceDlg> pDlg(otaWindow());
    CDlgOTATrace& cDlg = *pDlg;
    chart(cDlg)->gateAndMarkers();
    QSignalSpy cFeeds(&cDlg, &CDlgOTATrace::datasink_send_data);
    QSignalSpy cMessages(&cDlg, &CDlgOTATrace::send_message);
    // A good trace first gives the count of six to compare with. The second argument of
    // showResult() is the time stamp that the feeds carry.
    pDlg->showResult(*trace(1e-3), 1.0);
    QCOMPARE(cFeeds.size(), 6);
    const int iScans = chart(cDlg)->iScanCounter;
    pDlg->showResult(*trace(2e-3, true), 2.0);
    QCOMPARE(cFeeds.size(), 6);
    // The overrange trace is not counted as a scan either, so the counter keeps its value exactly.
    QCOMPARE(chart(cDlg)->iScanCounter, iScans);
    QCOMPARE(chart(cDlg)->sCenterText, QStringLiteral("! Level Overrange !"));
    QCOMPARE(texts(cMessages), QStringList({"Level overrange. Reduce power immediately!"}));
    // The next good trace clears the warning by itself. The feeds go from 6 to 12 and end with the
    // time 3.0; the time 2.0 of the refused trace appears nowhere.
    pDlg->showResult(*trace(1e-3), 3.0);
    QCOMPARE(chart(cDlg)->sCenterText, QString());
    QCOMPARE(cFeeds.size(), 12);
    QCOMPARE(cFeeds.last().at(2).toDouble(), 3.0);
}

void TestOTATraceDlg::frequencyFromTheMainWindow()
{
    // Declared before the window, so that it is destroyed after it. The other way round the parent
    // would delete its child first, and the scoped pointer would then delete the same window a
    // second time.
    CFakeMain cMain;
    QScopedPointer<CTestOTATraceDlg> pDlg(otaWindow(&cMain));
    CDlgOTATrace& cDlg = *pDlg;
    emit cMain.rffreq_changed(30e9);
    // 30 GHz lies within the range of 23.5 to 44 GHz, so it is sent unchanged, and there is
    // nothing to hand back to the main window.
    QVERIFY(configured(cDlg).contains(QStringLiteral("SENS:FREQ 3e+10")));
    QVERIFY(cMain.lstShown.isEmpty());
    // Below the sensor's range (known since the run): corrected, the lower panel untouched while stopped.
    QSignalSpy cMessages(&cDlg, &CDlgOTATrace::send_message);
    emit cMain.rffreq_changed(1e9);
    QCOMPARE(texts(cMessages), QStringList({"Correction frequency limit reached. Using minimum value."}));
    QVERIFY(cMain.lstShown.isEmpty());
    // 1 GHz is raised to the lower limit, and 23.5 GHz is what the sensor gets. The message comes
    // at once, the command only with the next run.
    QVERIFY(configured(cDlg).contains(QStringLiteral("SENS:FREQ 2.35e+10")));
    // While running the lower panel shows the corrected frequency.
    CQueuedSignalSpy cData(cDlg.worker(), &CMeasWorker::data_available);
    cDlg.start();
    // The correction is handed back only while a run is going, so the first trace is awaited
    // before the frequency changes.
    QVERIFY(QTest::qWaitFor([&]() { return cData.size() >= 1; }, 20000));
    cMessages.clear();
    emit cMain.rffreq_changed(50e9);
    QCOMPARE(texts(cMessages), QStringList({"Correction frequency limit reached. Using maximum value."}));
    // 50 GHz is cut to 44 GHz, and the main window is told once, with the corrected value and not
    // with the requested one.
    QCOMPARE(cMain.lstShown, QList<double>({44e9}));
    cDlg.stop();
    QVERIFY(runEnded(cDlg));
}

void TestOTATraceDlg::autoSet()
{
    pulseTrain(s_pszOta, QStringLiteral("1e-4"));
    QScopedPointer<CTestOTATraceDlg> pDlg(otaWindow());
    CDlgOTATrace& cDlg = *pDlg;
    // worker() gives the base class, but autoset_finished() belongs to the measurement of this
    // window, hence the cast.
    auto* pMeas = static_cast<COTATraceMeas*>(cDlg.worker());
    CQueuedSignalSpy cFinished(pMeas, &COTATraceMeas::autoset_finished);
    // Stopped: nothing happens.
    control<QToolButton>(cDlg, "pb_autoset")->setEnabled(true);
    // Calls the slot directly, with the button enabled by hand before. Without a run there is no
    // signal to adjust to, so the text in the chart must not appear: nothing would ever take it
    // away again.
    cDlg.gui_autoset();
    QCOMPARE(chart(cDlg)->sCenterText, QString());
    // Free Run and, in the next line, Ant. 3 are chosen because the adjustment must end at Normal
    // and Ant. 1. Starting from those would hide that it sets them.
    control<QComboBox>(cDlg, "cb_trgmode")->setCurrentIndex(3);
    control<QComboBox>(cDlg, "cb_trgsrc")->setCurrentIndex(2);
    control<QPushButton>(cDlg, "tb_trgslope_fall")->click();

    CQueuedSignalSpy cData(pMeas, &CMeasWorker::data_available);
    cDlg.start();
    QVERIFY(QTest::qWaitFor([&]() { return cData.size() >= 1; }, 20000));
    cDlg.gui_autoset();
    QCOMPARE(chart(cDlg)->sCenterText, QStringLiteral("Auto Adjusting..."));
    QVERIFY(QTest::qWaitFor([&]() { return cFinished.size() == 1; }, 60000));
    // Lets the event loop turn a little longer, so that the window too has taken the result the
    // spy has seen.
    QTest::qWait(10);
    QCOMPARE(chart(cDlg)->sCenterText, QString());
    // The arguments used here are the lower end of the level axis at 0, the upper end at 1, the
    // time span at 3, the flag for a missing stable trigger at 4 and the dropout at 5.
    const QList<QVariant> lstArgs = cFinished.at(0);
    QCOMPARE(lstArgs.at(4).toBool(), false);
    QCOMPARE(control<QComboBox>(cDlg, "cb_trgmode")->currentText(), QStringLiteral("Normal"));
    QCOMPARE(control<QComboBox>(cDlg, "cb_averaging")->currentText(), QStringLiteral("8"));
    QCOMPARE(field(cDlg, "le_hystheresis")->getDoubleValue(), 0.5);
    QCOMPARE(control<QComboBox>(cDlg, "cb_trgsrc")->currentText(), QStringLiteral("Ant. 1"));
    QVERIFY(control<QPushButton>(cDlg, "tb_trgslope_rise")->isChecked());
    QVERIFY(!control<QPushButton>(cDlg, "tb_trgslope_fall")->isChecked());
    // The field may round the suggested dropout, so a microsecond of difference is allowed. The
    // check after it makes sure that the dropout is not simply zero.
    QVERIFY(std::fabs(field(cDlg, "le_dropout")->getDoubleValue() - lstArgs.at(5).toDouble()) < 1e-6);
    QVERIFY(field(cDlg, "le_dropout")->getDoubleValue() > 0.0);
    // One step above a tenth of the suggested two periods, the trigger one division in.
    const double dDiv = field(cDlg, "le_xdiv")->getDoubleValue();
    QVERIFY(near(dDiv, TraceTimeBase::slower(lstArgs.at(3).toDouble() / 10).dDiv) || dDiv > lstArgs.at(3).toDouble() / 10);
    QVERIFY(near(field(cDlg, "le_trigpos")->getDoubleValue(), dDiv));
    // Ten divisions have to cover exactly the span between the two suggested levels.
    QVERIFY(near(field(cDlg, "le_ydiv")->getDoubleValue() * 10, lstArgs.at(1).toDouble() - lstArgs.at(0).toDouble()));
    cDlg.stop();
    QVERIFY(runEnded(cDlg));

    // Without a stable trigger: Auto and no dropout.
    cDlg.autoset_finished(-80.0, 20.0, -10.0, 0.001, true, 0.2);
    QCOMPARE(control<QComboBox>(cDlg, "cb_trgmode")->currentText(), QStringLiteral("Auto"));
    QCOMPARE(field(cDlg, "le_dropout")->getDoubleValue(), 0.0);
    QCOMPARE(field(cDlg, "le_refpos")->getDoubleValue(), 20.0);
    QVERIFY(near(field(cDlg, "le_xdiv")->getDoubleValue(), 2e-4));
}

void TestOTATraceDlg::timeBaseSteps()
{
    QScopedPointer<CTestOTATraceDlg> pDlg(otaWindow());
    CDlgOTATrace& cDlg = *pDlg;
    QtNumericEdit* pDiv = field(cDlg, "le_xdiv");
    QSignalSpy cMessages(&cDlg, &CDlgOTATrace::send_message);
    const struct
    {
        // The steps follow 1, 2, 5. A value between them goes to the next step in the chosen
        // direction: 3 us becomes 2 us when faster and 5 us when slower. At 1 us and at 0.1 s, the
        // limits of this sensor, the value stays and a message says so.
        double dFrom;
        bool bFaster;
        double dTo;
        const char* pszMessage;
    } acSteps[] = {
        {3e-6, true, 2e-6, nullptr},           {1e-3, true, 500e-6, nullptr},
        {500e-6, false, 1e-3, nullptr},        {3e-6, false, 5e-6, nullptr},
        {1e-6, true, 1e-6, "Lower limit reached."}, {0.1, false, 0.1, "Limit reached."},
    };
    for (const auto& c : acSteps) {
        pDiv->setVal(c.dFrom);
        // Setting the start value may raise messages of its own; only those of the click are to be
        // compared.
        cMessages.clear();
        if (c.bFaster)
            control<QToolButton>(cDlg, "pb_faster")->click();
        else
            control<QToolButton>(cDlg, "pb_slower")->click();
        const QString sCase = QString::number(c.dFrom) + (c.bFaster ? " faster" : " slower");
        QVERIFY2(near(pDiv->getDoubleValue(), c.dTo), qPrintable(sCase));
        QCOMPARE(texts(cMessages), c.pszMessage ? QStringList({c.pszMessage}) : QStringList());
        // The chart must follow the field in the same step. The last row leaves this window at 0.1
        // s per division, a trace of 1 s, which the command at the end of the test relies on.
        QVERIFY2(near(chart(cDlg)->dTDiv, c.dTo), qPrintable(sCase));
    }
    // A change of the time per division keeps the trigger's place: 1 ms to 2 ms at a quarter.
    QScopedPointer<CTestOTATraceDlg> pSim(window());
    readFresh(*pSim);
    // This sensor is taken because the three-antenna one would cut the trigger position to 1 ms.
    QVERIFY(pSim->setSensor(QStringLiteral("ZRM-Z00"), QStringLiteral("1"), QString()));
    field(*pSim, "le_xdiv")->setVal(1e-3);
    field(*pSim, "le_trigpos")->setVal(2.5e-3);
    field(*pSim, "le_xdiv")->setVal(2e-3);
    // 2.5 ms is a quarter of the 10 ms trace. At 2 ms per division the trace lasts 20 ms, and a
    // quarter of that is 5 ms. The start of the chart is the same time with the opposite sign.
    QVERIFY(near(field(*pSim, "le_trigpos")->getDoubleValue(), 5e-3));
    QVERIFY(near(chart(*pSim)->dTStart, -5e-3));
    // The configuration holds it: the trace starts 5 ms before the trigger.
    QVERIFY(configured(*pDlg).contains(QStringLiteral("SENS:TRAC:TIME 1")));
}

void TestOTATraceDlg::triggerPositionMoves()
{
    QScopedPointer<CTestOTATraceDlg> pDlg(window());
    CDlgOTATrace& cDlg = *pDlg;
    readFresh(cDlg);
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM-Z00"), QStringLiteral("1"), QString()));
    QtNumericEdit* pPos = field(cDlg, "le_trigpos");
    field(cDlg, "le_xdiv")->setVal(1e-3);
    const struct
    {
        // A move goes to the next full division and does not just add or subtract one: from 4.3 ms
        // with 1 ms per division, left gives 4 ms and right 5 ms. From a full division it is one
        // whole step.
        double dFrom;
        bool bLeft;
        double dTo;
    } acMoves[] = {{5e-3, true, 4e-3}, {5e-3, false, 6e-3}, {4.3e-3, true, 4e-3}, {4.3e-3, false, 5e-3}};
    for (const auto& c : acMoves) {
        pPos->setVal(c.dFrom);
        control<QToolButton>(cDlg, c.bLeft ? "pb_left" : "pb_right")->click();
        QVERIFY2(near(pPos->getDoubleValue(), c.dTo), qPrintable(QString::number(pPos->getDoubleValue())));
        QVERIFY(near(chart(cDlg)->dTStart, -c.dTo));
    }
    // The three-antenna sensor starts at most 1 ms before the trigger.
    QScopedPointer<CTestOTATraceDlg> pOta(otaWindow());
    // Created after the window is set up, so the list holds only the messages of the click.
    QSignalSpy cMessages(pOta.data(), &CDlgOTATrace::send_message);
    // The time per division comes first, because changing it moves the trigger position in
    // proportion.
    field(*pOta, "le_xdiv")->setVal(1e-3);
    field(*pOta, "le_trigpos")->setVal(1e-3);
    control<QToolButton>(*pOta, "pb_right")->click();
    QCOMPARE(texts(cMessages), QStringList({"Limit reached. Value corrected."}));
    QVERIFY(near(field(*pOta, "le_trigpos")->getDoubleValue(), 1e-3));
    QStringList lstSent = configured(*pOta);
    QVERIFY2(lstSent.contains(QStringLiteral("SENS:TRAC:OFFS:TIME -0.001")), qPrintable(lstSent.join('|')));
}

void TestOTATraceDlg::typedTriggerPositionOnALimitIsAsked_data()
{
    // The rows come from a shared helper, so this window is tested with the same entries as others
    // that use it.
    addTriggerPositionEntryRows();
}

// The three-antenna sensor starts its traces at most 1 ms before the trigger.
void TestOTATraceDlg::typedTriggerPositionOnALimitIsAsked()
{
    QFETCH(int, eKind);
    QFETCH(QString, sText);
    // Not otaWindow(): the helper is given both sensors, first one with room up to about 82 ms,
    // then the one that ends at 1 ms.
    QScopedPointer<CTestOTATraceDlg> pDlg(window());
    readFresh(*pDlg);
    checkTriggerPositionEnteredOnALimit(*pDlg, {QStringLiteral("ZRM-Z00"), QStringLiteral("1")},
                                        {QStringLiteral("ZRMM3"), QStringLiteral("100300")},
                                        QStringLiteral("OTATrace"), NumericEntry::EKind(eKind), sText);
}

void TestOTATraceDlg::chartOperations()
{
    QScopedPointer<CTestOTATraceDlg> pDlg(window());
    CDlgOTATrace& cDlg = *pDlg;
    readFresh(cDlg);
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM-Z00"), QStringLiteral("1"), QString()));
    // A zoom with the mouse.
    cDlg.slotXChanged(-1e-4, 9e-4);
    // The chart gives the two ends of the zoomed range: 9e-4 - (-1e-4) is 1 ms, or 0.1 ms for each
    // of ten divisions. The trigger lies at time 0, which is 0.1 ms after the left end.
    QVERIFY(near(field(cDlg, "le_xdiv")->getDoubleValue(), 1e-4));
    QVERIFY(near(field(cDlg, "le_trigpos")->getDoubleValue(), 1e-4));
    field(cDlg, "le_xdiv")->setVal(2e-4);
    QVERIFY(near(field(cDlg, "le_trigpos")->getDoubleValue(), 2e-4)); // f 0.1 kept
    // A span of no time changes nothing.
    cDlg.slotXChanged(1e-6, 1e-6);
    // Dividing a span of zero would give 0 s per division, so the call must be ignored and the
    // earlier value stay.
    QVERIFY(near(field(cDlg, "le_xdiv")->getDoubleValue(), 2e-4));
    // The trigger marker dragged.
    cDlg.slotTriggerTimeChanged(-5e-4);
    // The chart counts the start of the trace from the trigger and so gives -0.5 ms; the field
    // shows the same as a positive position.
    QVERIFY(near(field(cDlg, "le_trigpos")->getDoubleValue(), 5e-4));
    QVERIFY(near(chart(cDlg)->dTStart, -5e-4));
    // The trigger line dragged, offset included.
    cDlg.setOffset(10.0);
    cDlg.slotTrigLevChanged(-5.0);
    QCOMPARE(field(cDlg, "le_triglev")->getDoubleValue(), -5.0);
    // The field includes the offset, the chart does not: -5 dBm in the field less 10 dB is -15 dBm
    // on the chart.
    QCOMPARE(chart(cDlg)->dTrigLevdBm, -15.0);
    // The level axis.
    cDlg.slotYRangeChanged(100.0);
    // The new range is spread over ten divisions, so 100 dB make 10 dB each.
    QCOMPARE(field(cDlg, "le_ydiv")->getDoubleValue(), 10.0);
    cDlg.slotYRangeChanged(1000.0);
    // 1000 dB would need 100 dB per division, but the field ends at 20. The chart must take the
    // limited value, hence a span of 200 dB and not of 1000.
    QCOMPARE(field(cDlg, "le_ydiv")->getDoubleValue(), 20.0);
    QCOMPARE(chart(cDlg)->dYMax - chart(cDlg)->dYMin, 200.0);
    cDlg.slotScalingModeChanged(true, 1e-3, 1e-3);
    // In linear mode the reference is a power, so its range and its suffix change to watts.
    QVERIFY(near(field(cDlg, "le_refpos")->getMinVal(), 1e-7));
    QVERIFY(near(field(cDlg, "le_refpos")->getMaxVal(), 1e8));
    QCOMPARE(field(cDlg, "le_refpos")->getSuffix(), QStringLiteral("W"));
    cDlg.slotScalingModeChanged(false, 20.0, 100.0);
    // Back in logarithmic mode the usual -200 to 200 dBm apply, both shifted by the offset of 10
    // dB that is still set.
    QCOMPARE(field(cDlg, "le_refpos")->getMinVal(), -190.0);
    QCOMPARE(field(cDlg, "le_refpos")->getMaxVal(), 210.0);
}

void TestOTATraceDlg::offsetIsLimitedAndShiftsTheTriggerLevel()
{
    QScopedPointer<CTestOTATraceDlg> pDlg(otaWindow());
    CDlgOTATrace& cDlg = *pDlg;
    QtNumericEdit* pLevel = field(cDlg, "le_triglev");
    // Set while there is no offset, so this is also the level at the sensor. It must survive both
    // changes of the offset.
    pLevel->setVal(-10.0);
    QSignalSpy cMessages(&cDlg, &CDlgOTATrace::send_message);
    cDlg.setOffset(250.0);
    QCOMPARE(texts(cMessages), QStringList({"Offset limit reached (+200.0)."}));
    // The offset is cut from 250 to 200 dB. The limits of -30 and 10 dBm become 170 and 210, and
    // the level of -10 becomes 190; on the chart the level stays at -10 throughout.
    QCOMPARE(pLevel->getMinVal(), 170.0);
    QCOMPARE(pLevel->getMaxVal(), 210.0);
    QCOMPARE(pLevel->getDoubleValue(), 190.0);
    QCOMPARE(chart(cDlg)->dOffsetdB, 200.0);
    QCOMPARE(chart(cDlg)->dTrigLevdBm, -10.0);
    QCOMPARE(chart(cDlg)->dMinTrgLev, -30.0);
    cDlg.setOffset(-300.0);
    QCOMPARE(texts(cMessages).last(), QStringLiteral("Offset limit reached (-200.0)."));
    // Going from +200 to -200 dB moves the field by -400: 190 becomes -210. Had the new offset
    // been added to the old field value, the result would be -10.
    QCOMPARE(pLevel->getDoubleValue(), -210.0);
    const QStringList lstSent = configured(cDlg);
    QVERIFY2(lstSent.contains(QStringLiteral("SENS:CORR:OFFS -200")), qPrintable(lstSent.join('|')));
}

void TestOTATraceDlg::triggerTakeOverSendsNoConfiguration()
{
    QScopedPointer<CTestOTATraceDlg> pDlg(otaWindow());
    CDlgOTATrace& cDlg = *pDlg;
    auto* pMeas = static_cast<COTATraceMeas*>(cDlg.worker());
    CQueuedSignalSpy cApplied(pMeas, &CMeasWorker::settings_applied);
    CQueuedSignalSpy cData(pMeas, &CMeasWorker::data_available);
    cDlg.start();
    // The first configuration must be over before the level changes, otherwise it could not be
    // told from one caused by the change.
    QVERIFY(QTest::qWaitFor([&]() { return cApplied.size() == 1; }, 20000));
    m_cLog.take();
    // Raises the signal in place of the worker, as if the sensor had chosen its own trigger level:
    // the new level, then the lower and the upper limit.
    emit pMeas->trigger_changed(-20.0, -40.0, 10.0);
    QCoreApplication::processEvents();
    QVERIFY(m_cLog.take().contains(QStringLiteral("New trigger level [-40.00 dBm ... 10.00 dBm] is -20.00 dBm")));
    QCOMPARE(field(cDlg, "le_triglev")->getMinVal(), -40.0);
    QCOMPARE(field(cDlg, "le_triglev")->getDoubleValue(), -20.0);
    QCOMPARE(chart(cDlg)->dTrigLevdBm, -20.0);
    const int iResults = cData.size();
    // Three more traces give the window time to send a configuration if it wrongly wanted to. The
    // count of one below means something only after this wait. Sending the level back to the
    // sensor it came from would disturb the run for nothing.
    QVERIFY(QTest::qWaitFor([&]() { return cData.size() >= iResults + 3; }, 20000));
    QCOMPARE(cApplied.size(), 1);
    cDlg.stop();
    QVERIFY(runEnded(cDlg));
}

void TestOTATraceDlg::settingsRoundTrip()
{
    QScopedPointer<CTestOTATraceDlg> pDlg(otaWindow());
    CDlgOTATrace& cDlg = *pDlg;
    const struct
    {
        const char* pszName;
        double dValue;
        // The keys are part of the file format and are checked letter by letter, trc.val.droupot
        // included: with a corrected spelling, a saved dropout would no longer be found. The key
        // trc.val.xofs holds the delay, not the trigger position.
        const char* pszKey;
    } acFields[] = {{"le_holdoff", 3e-6, "trc.val.holdoff"},   {"le_dropout", 4e-6, "trc.val.droupot"},
                    {"le_triglev", -20.0, "trc.val.triglev"},  {"le_hystheresis", 2.0, "trc.val.hysteresis"},
                    {"le_xdiv", 2e-5, "trc.val.xdiv"},         {"le_trigofs", 7e-6, "trc.val.xofs"}};
    for (const auto& c : acFields)
        field(cDlg, c.pszName)->setVal(c.dValue);
    field(cDlg, "le_trigpos")->setVal(5e-5); // a quarter of the 200 us trace
    field(cDlg, "le_dropout")->setStepping(0.5e-6);
    field(cDlg, "le_triglev")->setStepping(0.5);
    const struct
    {
        const char* pszName;
        int iIndex;
        const char* pszKey;
    } acLists[] = {{"cb_trgsrc", 2, "trc.index.trgsource"}, {"cb_trgmode", 1, "trc.index.trgmode"},
                   {"cb_averaging", 3, "trc.index.avg"}};
    for (const auto& c : acLists)
        control<QComboBox>(cDlg, c.pszName)->setCurrentIndex(c.iIndex);
    // The mode was set to Normal just before; in Free Run the slope buttons are disabled and the
    // click would do nothing.
    control<QPushButton>(cDlg, "tb_trgslope_fall")->click();
    control<QCheckBox>(cDlg, "cb_ant2")->setChecked(false);
    // The defaults have Trigger open and Measurements closed, so one click on each turns both
    // round. The file must then hold 0 and 1, and neither is the default.
    control<QToolButton>(cDlg, "tb_trigger")->click();
    control<QToolButton>(cDlg, "tb_meas")->click();

    QTemporaryDir cDir;
    const QString sFile = cDir.filePath(QStringLiteral("settings.ini"));
    {
        // The inner block destroys the settings object, which writes the file out before it is
        // opened again below.
        QSettings cSettings(sFile, QSettings::IniFormat);
        cDlg.writeSettings(&cSettings);
    }
    QSettings cDisk(sFile, QSettings::IniFormat);
    for (const auto& c : acFields)
        QVERIFY2(near(cDisk.value(QStringLiteral("OTATrace/") + c.pszKey).toDouble(), c.dValue), c.pszKey);
    for (const auto& c : acLists)
        QCOMPARE(cDisk.value(QStringLiteral("OTATrace/") + c.pszKey).toInt(), c.iIndex);
    QCOMPARE(cDisk.value("OTATrace/trc.index.trgslp").toInt(), 1);
    // The trigger position is stored as its place in the trace: 50 us of ten times 20 us is 25
    // percent.
    QVERIFY(near(cDisk.value("OTATrace/trc.val.xofspercent").toDouble(), 25.0));
    QCOMPARE(cDisk.value("OTATrace/trc.step.triglev").toDouble(), 0.5);
    QCOMPARE(cDisk.value("OTATrace/trc.ant2.en").toInt(), 0);
    QCOMPARE(cDisk.value("OTATrace/gui.trig.vis").toInt(), 0);
    QCOMPARE(cDisk.value("OTATrace/gui.meas.vis").toInt(), 1);
    // The chart keeps its settings in a group of its own inside the group of the window.
    QVERIFY(cDisk.childGroups().contains(QStringLiteral("OTATraceView")));

    QScopedPointer<CTestOTATraceDlg> pOther(window());
    // Here the sensor is selected before the settings are read, so the stored values meet the
    // limits of the sensor, as with otaWindow() they do not.
    QVERIFY(pOther->setSensor(QStringLiteral("ZRMM3"), QStringLiteral("100300"), QString()));
    pOther->setFreqGHz(28e9);
    pOther->readSettings(&cDisk);
    for (const auto& c : acFields)
        QVERIFY2(near(field(*pOther, c.pszName)->getDoubleValue(), c.dValue), c.pszName);
    // 25 percent of the restored 200 us give 50 us again, so the time per division and the place
    // in the trace have to come back together.
    QVERIFY(near(field(*pOther, "le_trigpos")->getDoubleValue(), 5e-5));
    QVERIFY(near(field(*pOther, "le_dropout")->getStepping(), 0.5e-6));
    for (const auto& c : acLists)
        QCOMPARE(control<QComboBox>(*pOther, c.pszName)->currentIndex(), c.iIndex);
    QVERIFY(control<QPushButton>(*pOther, "tb_trgslope_fall")->isChecked());
    QVERIFY(!control<QPushButton>(*pOther, "tb_trgslope_rise")->isChecked());
    QVERIFY(control<QCheckBox>(*pOther, "cb_ant1")->isChecked());
    QVERIFY(!control<QCheckBox>(*pOther, "cb_ant2")->isChecked());
    QVERIFY(control<QWidget>(*pOther, "w_trigger")->isHidden());
    QVERIFY(!control<QWidget>(*pOther, "w_measurements")->isHidden());
    // What was read reaches the sensor.
    const QStringList lstSent = configured(*pOther);
    // Shows that the restored values are not merely displayed. Index 3 of the averaging is sent as
    // 8, ten divisions of 20 us as 0.0002 s, and the trigger position as a negative start of the
    // trace.
    for (const char* pszCommand : {"TRIG:SOUR INT3", "TRIG:SLOP NEG", "SENS:TRAC:AVER:COUN 8", "SENS:CHAN2:ENAB OFF",
                                   "SENS:TRAC:TIME 0.0002", "SENS:TRAC:OFFS:TIME -5e-05"})
        QVERIFY2(lstSent.contains(QLatin1String(pszCommand)), qPrintable(lstSent.join('|')));
}

void TestOTATraceDlg::settingsDefaults()
{
    QTemporaryDir cDir;
    QSettings cSettings(cDir.filePath(QStringLiteral("ants.ini")), QSettings::IniFormat);
    // A file that switches all three antennas off, which the window may not accept as it stands:
    // it has to put antenna 1 on again, as it does for the boxes.
    for (const char* pszKey : {"OTATrace/trc.ant1.en", "OTATrace/trc.ant2.en", "OTATrace/trc.ant3.en"})
        cSettings.setValue(QLatin1String(pszKey), 0);
    QScopedPointer<CTestOTATraceDlg> pDlg(window());
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRMM3"), QStringLiteral("100300"), QString()));
    pDlg->readSettings(&cSettings);
    CDlgOTATrace& cDlg = *pDlg;
    QVERIFY(control<QCheckBox>(cDlg, "cb_ant1")->isChecked());
    QVERIFY(!control<QCheckBox>(cDlg, "cb_ant2")->isChecked());
    // No other keys: the defaults, the trigger in the middle.
    QVERIFY(near(field(cDlg, "le_xdiv")->getDoubleValue(), 1e-5));
    // Half of the trace: ten divisions of 10 us last 100 us, so the middle is at 50 us.
    QVERIFY(near(field(cDlg, "le_trigpos")->getDoubleValue(), 5e-5));
    QCOMPARE(control<QComboBox>(cDlg, "cb_averaging")->currentText(), QStringLiteral("64"));
    QCOMPARE(field(cDlg, "le_triglev")->getDoubleValue(), -10.0);
    QCOMPARE(field(cDlg, "le_hystheresis")->getDoubleValue(), 0.1);
    QCOMPARE(field(cDlg, "le_holdoff")->getStepping(), 0.1);
    // The sections closed by default are named apart from the open ones, so a changed default
    // shows up in either list.
    for (const char* pszClosed : {"w_channels", "w_measurements"})
        QVERIFY2(control<QWidget>(cDlg, pszClosed)->isHidden(), pszClosed);
    for (const char* pszOpen : {"w_vertical", "w_horiz", "w_trigger", "w_averaging"})
        QVERIFY2(!control<QWidget>(cDlg, pszOpen)->isHidden(), pszOpen);
}

void TestOTATraceDlg::debugOptions()
{
    QScopedPointer<CTestOTATraceDlg> pDlg(otaWindow());
    CDlgOTATrace& cDlg = *pDlg;
    // The options try the tolerance of the parser. Case does not matter, text before the name and
    // extra blanks are accepted, and a leading # turns an option off. Of two equal options the
    // later one holds, so thick ends at 0. The values 2 and "1=0" both count as on.
    QStringList lstOptions = {"OTATRACE.CMD=TRIG:DEL 0.002", "x.otatrace.cmd =  TRIG:HOLD   0.003 ", "#otatrace.cmd=NO",
                              "otatrace.thick=1", "otatrace.thick=0", "otatrace.noinfo=2", "otatrace.meastime=1=0"};
    cDlg.setDebugOptions(lstOptions);
    QVERIFY(!chart(cDlg)->bThickTraces);
    QVERIFY(chart(cDlg)->bReadingsHidden);
    pDlg->showResult(*trace(1e-3), 1.0);
    // This option is checked only after a result has been shown, since it takes effect with the
    // next trace.
    QVERIFY(chart(cDlg)->bInfoMeasTime);
    const QStringList lstSent = configured(cDlg);
    // The index must be above 0 and not just found, because the extra commands follow at least one
    // other command. They keep their order and come directly one after the other, with the run of
    // blanks in the second reduced to one.
    const int iFirst = lstSent.indexOf(QStringLiteral("TRIG:DEL 0.002"));
    QVERIFY2(iFirst > 0 && lstSent.value(iFirst + 1) == QStringLiteral("TRIG:HOLD 0.003"), qPrintable(lstSent.join('|')));
    QVERIFY(!lstSent.contains(QStringLiteral("NO")));
    // A new list replaces the old one as a whole. noinfo and meastime are no longer in it and must
    // go back to off.
    lstOptions = QStringList{QStringLiteral("otatrace.thick=1")};
    cDlg.setDebugOptions(lstOptions);
    QVERIFY(chart(cDlg)->bThickTraces);
    QVERIFY(!chart(cDlg)->bReadingsHidden);
    pDlg->showResult(*trace(1e-3), 2.0);
    QVERIFY(!chart(cDlg)->bInfoMeasTime);
}

void TestOTATraceDlg::printout()
{
    QScopedPointer<CTestOTATraceDlg> pDlg(otaWindow());
    CDlgOTATrace& cDlg = *pDlg;
    // Only the source and the holdoff are changed; the other values looked for on the page are the
    // defaults that otaWindow() has read.
    control<QComboBox>(cDlg, "cb_trgsrc")->setCurrentIndex(1);
    field(cDlg, "le_holdoff")->setVal(12.5e-6);
    pDlg->showResult(*trace(1e-3), 1.0);
    QTemporaryDir cDir;
    const QString sPdf = cDir.filePath(QStringLiteral("report.pdf"));
    QString sText;
    printOnePage(cDlg, sPdf, &sText);
    // A failed check inside the helper ends only the helper. Without this return the test would go
    // on to search a text that may be empty and bury the real cause.
    if (QTest::currentTestFailed())
        return;
    // The text is searched piece by piece, so the layout of the page may change. Times are printed
    // in microseconds: the 12.5e-6 s set above must read 12.5 us.
    for (const char* pszPart : {"OTA Trace Printout", "V&K Lumetra", "Filter", "Averaging:", "64", "ZRMM3 100300",
                                "FW", "Trigger", "Mode:", "Auto", "Source:", "Ant. 2", "Slope:", "Rising Edge",
                                "Level:", "-10 dBm", "Hysteresis:", "0.1 dB", "Holdoff:", "12.5 us", "Dropout:", "0 us"})
        QVERIFY2(sText.contains(QLatin1String(pszPart)), qPrintable(pszPart + QStringLiteral(" in ") + sText));
}

void TestOTATraceDlg::dataFile()
{
    QScopedPointer<CTestOTATraceDlg> pDlg(otaWindow());
    CDlgOTATrace& cDlg = *pDlg;
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath(QStringLiteral("trace.csv"));
    // Answers the file dialogs from a list. With nothing pushed the dialog counts as cancelled, so
    // each save below needs its own push.
    CScriptedFileDialogs cDialogs;
    QSignalSpy cMessages(&cDlg, &CDlgOTATrace::send_message);
    // Cancelled: nothing.
    cDlg.savedata(QStringLiteral(";"));
    QVERIFY(cMessages.isEmpty());
    // No trace yet: the chart writes nothing, which the log says.
    cDialogs.push(sFile);
    m_cLog.take();
    cDlg.savedata(QStringLiteral(";"));
    QCOMPARE(texts(cMessages), QStringList({"Saving trace data..."}));
    // The message to the user only announces the saving; that it failed is told by the log alone,
    // which is why the log is emptied before.
    QVERIFY(m_cLog.takeErrors().contains(QStringLiteral("Failed.")));
    QCOMPARE(cDialogs.requests().at(0).sTitle, QStringLiteral("Save data as"));
    QCOMPARE(cDialogs.requests().at(0).sFilter, QStringLiteral("*.csv"));

    pDlg->showResult(*trace(1e-3), 1.0);
    cDialogs.push(sFile);
    m_cLog.take();
    cDlg.savedata(QStringLiteral(";"));
    QVERIFY(m_cLog.takeErrors().isEmpty());
    // A separate program reads the file, so the check does not lean on the window's own idea of
    // the format. Empty lines are dropped, two lines come before the headings, and 500 rows must
    // follow. Antenna 1 must hold 1e-3 and antenna 3 a quarter of it, 2.5e-4. A failed assert ends
    // the script before it prints ok.
    const QString sScript = QStringLiteral(
        "import csv, sys\n"
        "rows = [[c.strip() for c in r] for r in csv.reader(open(sys.argv[1]), delimiter=';') if r]\n"
        "assert rows[2] == ['Sample', 'Time /s', 'Ant 1 /W', 'Ant 2 /W', 'Ant 3 /W'], rows[2]\n"
        "data = rows[3:]\n"
        "assert len(data) == 500, len(data)\n"
        "assert all(abs(float(r[2]) - 1e-3) < 1e-9 and abs(float(r[4]) - 2.5e-4) < 1e-9 for r in data)\n"
        "print('ok', len(data))\n");
    // The start value of -1 is no success, so only an exit code of 0 reported by the tool can pass
    // the check.
    int iExit = -1;
    const QString sOut = runTool(QStringLiteral(LUMETRA_PYTHON3), {QStringLiteral("-c"), sScript, sFile}, &iExit);
    QVERIFY2(iExit == 0 && sOut.startsWith(QStringLiteral("ok 500")), qPrintable(sOut));
}

void TestOTATraceDlg::clipboardAndImageFile()
{
    QScopedPointer<CTestOTATraceDlg> pDlg(otaWindow());
    CDlgOTATrace& cDlg = *pDlg;
    pDlg->showResult(*trace(1e-3), 1.0);
    QSignalSpy cMessages(&cDlg, &CDlgOTATrace::send_message);
    checkClipboardImages(cDlg, cMessages);
    if (QTest::currentTestFailed())
        return;

    QString sFile;
    // The folder is emptied first, so that the image found afterwards is the one written here and
    // its name can be known beforehand.
    const QString sDesktop = emptiedImageFolder(&sFile);
    cDlg.savetofile(false, true, 640, 480);
    QCOMPARE(texts(cMessages).last(), QStringLiteral("Graphics saved to %1.").arg(sFile));
    int iExit = -1;
    // An outside tool judges the file as a PNG, while the next check asks Qt whether the requested
    // 640 x 480 were kept.
    const QString sCheck = runTool(QStringLiteral("pngcheck"), {sFile}, &iExit);
    QVERIFY2(iExit == 0 && sCheck.startsWith(QStringLiteral("OK")), qPrintable(sCheck));
    QCOMPARE(QImage(sFile).size(), QSize(640, 480));
    QDir(sDesktop).removeRecursively();
}

void TestOTATraceDlg::liveScreenshot()
{
    QScopedPointer<CTestOTATraceDlg> pDlg(otaWindow());
    CDlgOTATrace& cDlg = *pDlg;
    // The time per division first, then the position; in the other order the change would move the
    // trigger. Both at 0.1 ms put the trigger one division into the trace.
    field(cDlg, "le_xdiv")->setVal(1e-4);
    field(cDlg, "le_trigpos")->setVal(1e-4);
    field(cDlg, "le_triglev")->setVal(-20.0);
    CQueuedSignalSpy cData(cDlg.worker(), &CMeasWorker::data_available);
    cDlg.start();
    QVERIFY(QTest::qWaitFor([&]() { return cData.size() >= 3; }, 20000));
    QTest::qWait(20);
    // The resizing and the grab happen while the run is going, so the picture shows the window as
    // it looks during a measurement, with the controls of the running state.
    cDlg.resize(800, 600);
    const QImage cImage = cDlg.grab().toImage();
    cDlg.stop();
    QVERIFY(runEnded(cDlg));
    QVERIFY(chart(cDlg)->hasData());
    // An empty text means that the picture was stored; otherwise it names the problem, which the
    // next line reports.
    const QString sProblem = saveScreenshot(cImage, QStringLiteral("otatrace"));
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
}

// Provides main() with the QApplication that widgets need. The moc file has to be included after
// it because classes with Q_OBJECT are declared in this source file and not in a header.
QTEST_MAIN(TestOTATraceDlg)
#include "tst_otatracedlg.moc"
