// The timeslot window offscreen: its form, the settings group in the INI
// file, what the controls configure on the sensors, the offset, frequency and
// debug options, the refresh gate and the marker feeds, the missing trigger
// and the trigger take-over, the run control, and the printout and graphics
// exports.
#include "CLegacyBus.h"
#include "CQueuedSignalSpy.h"
#include "CWindowSteps.h"
#include "CMeasTimeslot.h"
#include "CMessageBoxes.h"
#include "CPrintDialogs.h"
#include "CScreenshot.h"
#include "CToolRun.h"
#include "CVisaSensorTest.h"
#include "CWidgetTimeslot.h"
#include "TimeslotDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Opens the chart's state to the tests.
class CChartProbe : public CWidgetTimeslot
{
public:
    using CWidgetTimeslot::CWidgetTimeslot;
    using CWidgetTimeslot::bInfoMeasTime;
    using CWidgetTimeslot::bPeakEn;
    using CWidgetTimeslot::cAvgLevels;
    using CWidgetTimeslot::dOffset;
    using CWidgetTimeslot::dTrigLev;
    using CWidgetTimeslot::dTslWidth;
    using CWidgetTimeslot::dYDiv;
    using CWidgetTimeslot::dYMax;
    using CWidgetTimeslot::dYMin;
    using CWidgetTimeslot::iDataPresent;
    using CWidgetTimeslot::sCenterText;
    using CWidgetTimeslot::ulAverCnt;
};

// The window with its result hand-over opened.
class CTestTimeslotDlg : public TimeslotDlg
{
public:
    using TimeslotDlg::TimeslotDlg;
    using TimeslotDlg::showResult;
};

// Builds a result from slot powers in watts. The slot count follows the list's length, and the
// same list serves as average and as peak, so a check on either sees known values. dTime is what
// the refresh gate compares, so a result meant to be drawn needs a time far enough after the last
// one drawn.
CDeviceZrmZ::TslData result(double dTime, const QList<double>& lstAvg)
{
    CDeviceZrmZ::TslData c;
    c.iSlots = lstAvg.size();
    c.cAvg = lstAvg;
    c.cPeak = lstAvg;
    c.dTime = dTime;
    c.lDurationMs = 12;
    return c;
}

} // namespace

using WindowSteps::finished;
using WindowSteps::texts;

// Each test builds its own window and, in most cases, reads the emptied settings first, so that it
// starts from the defaults. Sensor behaviour is scripted with set() and the commands sent are read
// back with commands(), both keyed by the sensor's address; m_cLog collects the log lines. These
// come with the base class, so init() and cleanup() must keep calling it.
class TestTimeslotDlg : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void identityAndForm();
    void settingsDefaultsAndRoundTrip();
    void controlsConfigureTheSensor_data();
    void controlsConfigureTheSensor();
    void legacyGetsTheExternalCode();
    void sensorWithoutTimeslotsKeepsTheExclusion_data();
    void sensorWithoutTimeslotsKeepsTheExclusion();
    void offsetIsLimitedAndShiftsTheLevels();
    void frequencyIsLimitedToTheSensors();
    void debugOptions();
    void refreshGateAndMarkerFeeds();
    void noTriggerUntilTheNextResult();
    void triggerTakeOverSendsNoConfiguration();
    void runControl();
    void printout();
    void clipboardAndImageFile();
    void liveScreenshot();

private:
    // The caller owns the window. The tests hold it in a QScopedPointer, because a failing QVERIFY
    // or QCOMPARE returns from the function at once and would otherwise leave the window alive for
    // the next test.
    CTestTimeslotDlg* window();
    // The cast holds only because initTestCase() makes the factory build a CChartProbe for each
    // window. With another factory in place it would be undefined behaviour.
    static CChartProbe* chart(TimeslotDlg& cDlg) { return static_cast<CChartProbe*>(cDlg.chart()); }
    template <class T>
    static T* control(TimeslotDlg& cDlg, const char* pszName)
    {
        // The name must be that of a child of class T on the settings page. findChild() gives null
        // for a wrong name or class, and the callers use the pointer directly.
        return cDlg.getSettingsWidget()->findChild<T*>(QLatin1String(pszName));
    }
    // A fresh settings file read: the defaults, and the window ready.
    void readFresh(TimeslotDlg& cDlg);
    // One run until the sensor has taken the configuration; its commands.
    QStringList configured(TimeslotDlg& cDlg);

    // Only legacyGetsTheExternalCode() plugs a sensor in here, but cleanup() runs after every
    // test, also after one that failed half way.
    CLegacyBus m_cBus;
};

void TestTimeslotDlg::initTestCase()
{
    // chartFactory() hands out a reference, so the assignment replaces the factory for the whole
    // run. It has to happen before the first window is built, and initTestCase() runs once before
    // all tests.
    TimeslotDlg::chartFactory() = [](QWidget* pParent) { return new CChartProbe(pParent); };
}

void TestTimeslotDlg::init()
{
    CVisaSensorTest::init();
    set(s_pszUsb, "cav.meastime = 0");
    // Removes what an earlier test wrote, since readFresh() opens the same store and relies on
    // finding no keys. The temporary object writes the change out when it is destroyed at the end
    // of the statement.
    QSettings(QSettings::UserScope, QStringLiteral("Valdmark/Lumetra"), QStringLiteral("settings")).clear();
}

void TestTimeslotDlg::cleanup()
{
    m_cBus.cleanup();
    CVisaSensorTest::cleanup();
}

CTestTimeslotDlg* TestTimeslotDlg::window()
{
    auto* pDlg = new CTestTimeslotDlg;
    pDlg->resize(640, 480);
    // The argument is in hertz despite the method's name: frequencyIsLimitedToTheSensors() passes
    // 2e9 and finds SENS:FREQ 2e+09 sent. 1e9 is 1 GHz, within the range of the sensor used in
    // most tests.
    pDlg->setFreqGHz(1e9);
    return pDlg;
}

// Gives the defaults only while nothing has been written since init() cleared the store. After a
// writeSettings() in the same test it would read those values instead.
void TestTimeslotDlg::readFresh(TimeslotDlg& cDlg)
{
    QSettings cSettings(QSettings::UserScope, QStringLiteral("Valdmark/Lumetra"), QStringLiteral("settings"));
    cDlg.readSettings(&cSettings);
}

QStringList TestTimeslotDlg::configured(TimeslotDlg& cDlg)
{
    // The result is dropped on purpose: reading the commands takes them off the record, so that
    // the list returned below holds only what this run sent.
    commands(s_pszUsb);
    // A run that never gets configured yields one entry that no command equals, so a check for a
    // sent command fails and prints the reason. A check that a command was not sent would pass on
    // it, so callers should look for an expected command first.
    if (!WindowSteps::startUntilConfigured(cDlg))
        return {QStringLiteral("not configured")};
    return commands(s_pszUsb);
}

void TestTimeslotDlg::identityAndForm()
{
    QScopedPointer<CTestTimeslotDlg> pDlg(window());
    QCOMPARE(pDlg->getMyName(), QStringLiteral("Timeslot"));
    QCOMPARE(pDlg->getIcon().size(), QSize(32, 32));
    QVERIFY(pDlg->hasMenuEntry() && pDlg->hasSettings() && pDlg->hasToolbarButton() && pDlg->canPrint()
            && pDlg->canCopyToClipboard() && pDlg->canSaveToFile() && pDlg->isMeasurementWindow());
    QVERIFY(!pDlg->canSaveData() && !pDlg->isDataSink() && !pDlg->dimGeneralSettings());
    QCOMPARE(pDlg->objectName(), QStringLiteral("win_timeslot"));
    QVERIFY(pDlg->findChild<QGridLayout*>(QStringLiteral("timeslotLayout")));
    QWidget* pPage = pDlg->getSettingsWidget();
    QCOMPARE(pPage->objectName(), QStringLiteral("win_timeslot_settings"));
    // The form's minimum, or what its sections need with the fonts in use.
    QCOMPARE(pPage->minimumSize(), QSize(300, 630).expandedTo(pPage->layout()->totalMinimumSize()));
    // property() gives an invalid QVariant for a name that is not set, and toBool() turns that
    // into false, so a button without the property fails as well.
    for (const char* pszToggle : {"tb_scaling", "tb_averaging", "tb_timing", "tb_trigger"})
        QVERIFY(control<QToolButton>(*pDlg, pszToggle)->property("expanding").toBool());
    // Tooltips as the sensor's manual words them, leading blanks included.
    // (The numeric fields add their range.)
    QVERIFY(control<QWidget>(*pDlg, "le_tslot_holdoff")
                ->toolTip()
                .startsWith(QLatin1String(" Holdoff time for internal or external triggering\n")));
    QVERIFY(control<QWidget>(*pDlg, "le_tslot_dropout")
                ->toolTip()
                .startsWith(QLatin1String(" Dropout time for internal triggering\n")));
    // Compared whole, as a button gets no range appended to its tooltip.
    QCOMPARE(control<QWidget>(*pDlg, "pb_zero")->toolTip(), QStringLiteral("Zero power sensor"));
    // The lists with their lamps and slope icons.
    const QComboBox* pAveraging = control<QComboBox>(*pDlg, "cb_tslot_averaging");
    QStringList lstAveraging;
    for (int i = 0; i < pAveraging->count(); ++i)
        lstAveraging << pAveraging->itemText(i);
    // Entry i stands for 2 to the power i averages: index 4 is 16, and index 0, "Off", is one,
    // which reaches the sensor as SENS:AVER:COUN 1. The settings store the index, so the order of
    // the entries must stay.
    QCOMPARE(lstAveraging, QStringList({"Off", "2", "4", "8", "16", "32", "64", "128"}));
    const QComboBox* pSource = control<QComboBox>(*pDlg, "cb_tslot_trgsrc");
    // The index is what the settings keep and what the other tests select by: 0 internal, 1
    // external, 2 the SMB input with 50 ohms, 3 the same input with 10 kilohms.
    QCOMPARE(pSource->itemText(2), QStringLiteral("Ext SMB 50 R"));
    const QComboBox* pSlope = control<QComboBox>(*pDlg, "cb_tslot_trgslope");
    for (const QComboBox* pList : {pAveraging, pSource, pSlope}) {
        QVERIFY(!pList->isEditable());
        // The averaging list fills all eight places. QComboBox drops entries beyond maxCount(), so
        // a longer list needs a higher limit too.
        QCOMPARE(pList->maxCount(), 8);
        for (int i = 0; i < pList->count(); ++i)
            QVERIFY2(!pList->itemIcon(i).pixmap(14, 14).isNull(), qPrintable(pList->itemText(i)));
    }
    // Ranges and steps of the fields before a sensor is selected.
    const struct
    {
        // Levels are in dB or dBm and times in seconds, the units in which the fields hand out
        // their values.
        const char* pszName;
        double dMin;
        double dMax;
    } acRanges[] = {{"le_tslot_refpos", -260, 250}, {"le_tslot_ydiv", 0.1, 20}, {"le_tslot_width", 100e-9, 0.1},
                    {"le_tslot_triglev", -300, 300}, {"le_tslot_hysteresis", 0, 10}, {"le_tslot_holdoff", 0, 0.1}};
    for (const auto& cRange : acRanges) {
        auto* pField = control<QtNumericEdit>(*pDlg, cRange.pszName);
        // qFuzzyCompare() is relative and useless against zero, and two of the minimums are 0.
        // Adding 1 to both sides moves the comparison away from it: 0 becomes 1.0 against 1.0, and
        // the 100 ns minimum is still told apart from 0.
        QVERIFY2(qFuzzyCompare(pField->getMinVal() + 1.0, cRange.dMin + 1.0), cRange.pszName);
        // No maximum in the table is zero, so these compare without the shift.
        QVERIFY2(qFuzzyCompare(pField->getMaxVal(), cRange.dMax), cRange.pszName);
    }
    QCOMPARE(control<QSpinBox>(*pDlg, "sb_tslot_count")->maximum(), 16);
}

void TestTimeslotDlg::settingsDefaultsAndRoundTrip()
{
    QScopedPointer<CTestTimeslotDlg> pDlg(window());
    TimeslotDlg& cDlg = *pDlg;
    readFresh(cDlg);
    // Reads a field in its base unit, seconds for the times, whatever unit it displays.
    const auto value = [&](const char* pszName) { return control<QtNumericEdit>(cDlg, pszName)->getDoubleValue(); };
    QCOMPARE(value("le_tslot_refpos"), 20.0);
    QCOMPARE(value("le_tslot_ydiv"), 10.0);
    QCOMPARE(chart(cDlg)->dYMax, 20.0);
    // The chart spans ten divisions below the reference level: 20 - 10 * 10 = -80 dBm.
    QCOMPARE(chart(cDlg)->dYMin, -80.0);
    QCOMPARE(control<QSpinBox>(cDlg, "sb_tslot_count")->value(), 8);
    // The default passes through microseconds, and the scaling to seconds may change the last
    // digit, so the times other than zero are compared with a tolerance.
    QVERIFY(qFuzzyCompare(value("le_tslot_width"), 576.563e-6));
    QVERIFY(qFuzzyCompare(value("le_tslot_excludestart"), 2e-6));
    QVERIFY(qFuzzyCompare(value("le_tslot_excludestop"), 2e-6));
    QCOMPARE(value("le_tslot_triggerdelay"), 0.0);
    QCOMPARE(control<QComboBox>(cDlg, "cb_tslot_averaging")->currentText(), QStringLiteral("16"));
    QCOMPARE(control<QComboBox>(cDlg, "cb_tslot_trgsrc")->currentIndex(), 0);
    QCOMPARE(control<QComboBox>(cDlg, "cb_tslot_trgslope")->currentIndex(), 0);
    QCOMPARE(value("le_tslot_triglev"), -10.0);
    QCOMPARE(value("le_tslot_hysteresis"), 1.0);
    QCOMPARE(value("le_tslot_holdoff"), 0.0);
    QVERIFY(qFuzzyCompare(value("le_tslot_dropout"), 0.2e-6));
    // isHidden() tells whether the section itself was folded away. isVisible() would be false for
    // all of them here, as the window has not been shown.
    for (const char* pszGroup : {"w_scaling", "w_averaging", "w_timing", "w_trigger"})
        QVERIFY(!control<QWidget>(cDlg, pszGroup)->isHidden());
    QCOMPARE(chart(cDlg)->ulAverCnt, quint64(16));

    // Every control changed, written, read back by another window.
    const struct
    {
        const char* pszName;
        double dValue;
        // The keys are part of the file format, including the spelling "droupot" that the step key
        // below shares. A changed spelling would make values in existing files unreadable.
        const char* pszKey;
        // Times are set in seconds and stored in microseconds, so 3e-6 in the field is 3.0 in the
        // file and 1e-3 is 1000.0. Levels and dB values are stored as they are.
        double dStored; // as in the file
    } acFields[] = {{"le_tslot_refpos", 10.0, "tsl.val.refpos", 10.0},
                    {"le_tslot_ydiv", 5.0, "tsl.val.ydiv", 5.0},
                    {"le_tslot_holdoff", 3e-6, "tsl.val.holdoff", 3.0},
                    {"le_tslot_dropout", 4e-6, "tsl.val.droupot", 4.0},
                    {"le_tslot_triglev", -20.0, "tsl.val.triglev", -20.0},
                    {"le_tslot_hysteresis", 2.0, "tsl.val.hysteresis", 2.0},
                    {"le_tslot_width", 1e-3, "tsl.val.width", 1000.0},
                    {"le_tslot_excludestart", 5e-6, "tsl.val.exclstart", 5.0},
                    {"le_tslot_excludestop", 6e-6, "tsl.val.exclstop", 6.0},
                    {"le_tslot_triggerdelay", 7e-6, "tsl.val.delay", 7.0}};
    for (const auto& cField : acFields)
        control<QtNumericEdit>(cDlg, cField.pszName)->setVal(cField.dValue);
    // One time and one level are enough for the two ways a step is stored: 0.5e-6 s goes out as
    // 0.5 microseconds, 0.5 dB unchanged.
    control<QtNumericEdit>(cDlg, "le_tslot_dropout")->setStepping(0.5e-6);
    control<QtNumericEdit>(cDlg, "le_tslot_triglev")->setStepping(0.5);
    // This and the following choices all differ from the defaults 8, 4, 0 and 0, so a control that
    // is not written or not read shows up in the second window.
    control<QSpinBox>(cDlg, "sb_tslot_count")->setValue(12);
    control<QComboBox>(cDlg, "cb_tslot_averaging")->setCurrentIndex(0);
    control<QComboBox>(cDlg, "cb_tslot_trgsrc")->setCurrentIndex(3);
    control<QComboBox>(cDlg, "cb_tslot_trgslope")->setCurrentIndex(1);
    // One click folds the section, which was open by default. The other sections stay open, so
    // both stored states, 0 and 1, are checked below.
    control<QToolButton>(cDlg, "tb_timing")->click();
    QVERIFY(control<QWidget>(cDlg, "w_timing")->isHidden());
    QString sFile;
    {
        // The block ends the life of the settings object, whose destructor writes pending changes
        // to the file. Only then does cDisk open it.
        QSettings cSettings(QSettings::UserScope, QStringLiteral("Valdmark/Lumetra"), QStringLiteral("settings"));
        sFile = cSettings.fileName();
        cDlg.writeSettings(&cSettings);
    }
    QSettings cDisk(sFile, QSettings::IniFormat);
    for (const auto& cField : acFields) {
        const double dStored = cDisk.value(QStringLiteral("Timeslot/") + QLatin1String(cField.pszKey)).toDouble();
        // An absolute tolerance, because the conversion from seconds to microseconds need not give
        // back an exact 3.0.
        QVERIFY2(qAbs(dStored - cField.dStored) < 1e-9, cField.pszKey);
    }
    QVERIFY(qAbs(cDisk.value(QStringLiteral("Timeslot/tsl.step.droupot")).toDouble() - 0.5) < 1e-9);
    QCOMPARE(cDisk.value(QStringLiteral("Timeslot/tsl.step.triglev")).toDouble(), 0.5);
    QCOMPARE(cDisk.value(QStringLiteral("Timeslot/tsl.val.count")).toInt(), 12);
    QCOMPARE(cDisk.value(QStringLiteral("Timeslot/tsl.index.avg")).toInt(), 0);
    QCOMPARE(cDisk.value(QStringLiteral("Timeslot/tsl.index.trgsrc")).toInt(), 3);
    QCOMPARE(cDisk.value(QStringLiteral("Timeslot/tsl.index.trgslp")).toInt(), 1);
    QCOMPARE(cDisk.value(QStringLiteral("Timeslot/tsl.timing.vis")).toInt(), 0);
    QCOMPARE(cDisk.value(QStringLiteral("Timeslot/tsl.trigger.vis")).toInt(), 1);
    // The chart's own settings, such as its markers, go to a group beside the window's.
    QVERIFY(cDisk.childGroups().contains(QStringLiteral("TimeslotView")));

    // A second window starts with its own controls, so the values found below can only come from
    // the file. With the first window they might simply never have changed.
    QScopedPointer<CTestTimeslotDlg> pOther(window());
    pOther->readSettings(&cDisk);
    for (const auto& cField : acFields) {
        const double dRead = control<QtNumericEdit>(*pOther, cField.pszName)->getDoubleValue();
        // The smallest value here is 3e-6, so 1e-12 still leaves a margin of less than a millionth
        // of it.
        QVERIFY2(qAbs(dRead - cField.dValue) < 1e-12, cField.pszName);
    }
    QVERIFY(qAbs(control<QtNumericEdit>(*pOther, "le_tslot_dropout")->getStepping() - 0.5e-6) < 1e-15);
    QCOMPARE(control<QSpinBox>(*pOther, "sb_tslot_count")->value(), 12);
    QCOMPARE(control<QComboBox>(*pOther, "cb_tslot_averaging")->currentIndex(), 0);
    QCOMPARE(control<QComboBox>(*pOther, "cb_tslot_trgsrc")->currentIndex(), 3);
    QCOMPARE(control<QComboBox>(*pOther, "cb_tslot_trgslope")->currentIndex(), 1);
    QVERIFY(control<QWidget>(*pOther, "w_timing")->isHidden());
    QCOMPARE(chart(*pOther)->dYMax, 10.0);
    // Both the reference level and the scale have to be applied to get this: 10 - 10 * 5 = -40
    // dBm.
    QCOMPARE(chart(*pOther)->dYMin, -40.0);
    QCOMPARE(chart(*pOther)->ulAverCnt, quint64(1));
}

void TestTimeslotDlg::controlsConfigureTheSensor_data()
{
    // The index in the trigger source list, in the order checked by identityAndForm().
    QTest::addColumn<int>("iSource");
    QTest::addColumn<QStringList>("lstSent");
    QTest::addColumn<QStringList>("lstNotSent");
    // Whether the level, dropout and hysteresis fields can be edited, which is the case for the
    // internal source only.
    QTest::addColumn<bool>("bInternal");
    // The input impedance belongs to the second external input, so neither impedance command may
    // go out for the internal or the first external source.
    QTest::newRow("internal") << 0 << QStringList{"TRIG:SOUR INT", "TRIG:HYST 2", "TRIG:DTIME 4e-06"}
                              << QStringList{"TRIG:EXT2:IMP LOW", "TRIG:EXT2:IMP HIGH"} << true;
    // Hysteresis and dropout are sent here too, although their fields are disabled: disabling
    // blocks the user's input, not the configuration.
    QTest::newRow("external") << 1 << QStringList{"TRIG:SOUR EXT", "TRIG:HYST 2", "TRIG:DTIME 4e-06"}
                              << QStringList{"TRIG:EXT2:IMP LOW", "TRIG:EXT2:IMP HIGH"} << false;
    QTest::newRow("SMB 50 R") << 2 << QStringList{"TRIG:SOUR EXT2", "TRIG:EXT2:IMP LOW"}
                              << QStringList{"TRIG:EXT2:IMP HIGH"} << false;
    QTest::newRow("SMB 10 k") << 3 << QStringList{"TRIG:SOUR EXT2", "TRIG:EXT2:IMP HIGH"}
                              << QStringList{"TRIG:EXT2:IMP LOW"} << false;
}

void TestTimeslotDlg::controlsConfigureTheSensor()
{
    QFETCH(int, iSource);
    QFETCH(QStringList, lstSent);
    QFETCH(QStringList, lstNotSent);
    QFETCH(bool, bInternal);
    QScopedPointer<CTestTimeslotDlg> pDlg(window());
    readFresh(*pDlg);
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    control<QComboBox>(*pDlg, "cb_tslot_trgsrc")->setCurrentIndex(iSource);
    control<QComboBox>(*pDlg, "cb_tslot_averaging")->setCurrentIndex(0);
    control<QComboBox>(*pDlg, "cb_tslot_trgslope")->setCurrentIndex(1);
    control<QSpinBox>(*pDlg, "sb_tslot_count")->setValue(4);
    // setVal() also works while the field is disabled, so these values are in place for the
    // external sources as well.
    control<QtNumericEdit>(*pDlg, "le_tslot_hysteresis")->setVal(2.0);
    control<QtNumericEdit>(*pDlg, "le_tslot_dropout")->setVal(4e-6);
    for (const char* pszField : {"le_tslot_triglev", "le_tslot_dropout", "le_tslot_hysteresis"})
        QCOMPARE(control<QWidget>(*pDlg, pszField)->isEnabled(), bInternal);
    const QStringList lstCommands = configured(*pDlg);
    // The level left at its default goes out in watts: -10 dBm is 10^(-10/10) = 0.1 mW, hence
    // TRIG:LEV 0.0001. The default width of 576.563 us goes out in seconds as 0.000576563.
    for (const QString& sCommand : lstSent + QStringList{"SENS:AVER:COUN 1", "TRIG:SLOP NEG", "SENS:POW:TSL:AVG:COUN 4",
                                                          "SENS:POW:TSL:AVG:WIDT 0.000576563", "TRIG:LEV 0.0001"})
        QVERIFY2(lstCommands.contains(sCommand), qPrintable(sCommand + QStringLiteral(" not in ") + lstCommands.join('|')));
    // Comes after the check of the sent commands, which has already failed if the run was not
    // configured. On its own this loop would pass on an empty list.
    for (const QString& sCommand : lstNotSent)
        QVERIFY2(!lstCommands.contains(sCommand), qPrintable(sCommand));
    QCOMPARE(chart(*pDlg)->ulAverCnt, quint64(1));
    QVERIFY(qFuzzyCompare(chart(*pDlg)->dTslWidth, 576.563e-6));
}

void TestTimeslotDlg::legacyGetsTheExternalCode()
{
    // The legacy sensor refuses its trigger source, so that the log names the call.
    const std::string sName = m_cBus.plug("ZRM-Z81", "130011", "fail-next=TRIG:SOUR,0x86");
    CClock::setScale(1.0);
    QScopedPointer<CTestTimeslotDlg> pDlg(window());
    readFresh(*pDlg);
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM-Z81"), QStringLiteral("130011"), QString()));
    // The 10 kilohm input, which a sensor driven by text commands gets as TRIG:SOUR EXT2. The
    // legacy interface has one code for external, so this choice must end there as source 1.
    control<QComboBox>(*pDlg, "cb_tslot_trgsrc")->setCurrentIndex(3);
    // Empties the log, so that the lines taken after the run are those of the run alone.
    m_cLog.take();
    pDlg->start();
    // No stop() comes first, as the refused trigger source already ends the run.
    QVERIFY(finished(*pDlg));
    const QStringList lstLog = m_cLog.take();
    QVERIFY2(lstLog.contains(QStringLiteral(" Function: vkzrmz_trigger_setSource(1)")), qPrintable(lstLog.join('\n')));
    QVERIFY(!m_cBus.sensors().commands(sName).contains(QStringLiteral("TRIG:SOUR EXT2")));
}

void TestTimeslotDlg::sensorWithoutTimeslotsKeepsTheExclusion_data()
{
    QTest::addColumn<QString>("sType");
    for (const char* pszType : {"ZRM-Z51", "ZRM18T", "ZRM18TN", "ZRM18A"})
        QTest::newRow(pszType) << pszType;
}

void TestTimeslotDlg::sensorWithoutTimeslotsKeepsTheExclusion()
{
    QFETCH(QString, sType);
    QScopedPointer<CTestTimeslotDlg> pDlg(window());
    TimeslotDlg& cDlg = *pDlg;
    // Starts with a sensor that has timeslots, so that the exclusion and the width can take real
    // values before the type under test is selected.
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    QtNumericEdit* pStop = control<QtNumericEdit>(cDlg, "le_tslot_excludestop");
    QtNumericEdit* pWidth = control<QtNumericEdit>(cDlg, "le_tslot_width");
    pStop->setVal(6e-6);
    pWidth->setVal(20e-6);
    // The sensor's table gives no exclusion range: 0 to 0.
    CDeviceVisa cSame;
    // A device object of the test's own asks the sensor table directly. If the type ever gets an
    // exclusion range, the test fails here, at its premise, and not at the checks on the window.
    QVERIFY(cSame.SetSensorType(sType));
    QCOMPARE(cSame.GetTSlotMaxExclStop(), 0.0);
    QVERIFY(cDlg.setSensor(sType, QStringLiteral("1"), QString()));
    // Taken literally, a range of 0 to 0 would cut the 6 us down to 0. The window must leave value
    // and range alone for such a type.
    QCOMPARE(pStop->getDoubleValue(), 6e-6);
    QCOMPARE(pStop->getMaxVal(), 0.1);
    QCOMPARE(pWidth->getDoubleValue(), 20e-6);
    QString sFile;
    {
        QSettings cSettings(QSettings::UserScope, QStringLiteral("Valdmark/Lumetra"), QStringLiteral("settings"));
        sFile = cSettings.fileName();
        cDlg.writeSettings(&cSettings);
    }
    // Stored in microseconds. The value must also survive being written while a sensor without
    // timeslots is selected.
    QVERIFY(qAbs(QSettings(sFile, QSettings::IniFormat).value(QStringLiteral("Timeslot/tsl.val.exclstop")).toDouble()
                 - 6.0)
            < 1e-9);
    // A sensor with ranges limits the values kept: its shortest slot of 50 us
    // the width of 20 us. No sensor's exclusion range is below the field's
    // own 100 ms, so the exclusion keeps its value within it.
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM-Z11"), QStringLiteral("100001"), QString()));
    QCOMPARE(pWidth->getMinVal(), 50e-6);
    // The field shows the nearest value allowed: 20 us lies below the minimum of 50 us and is
    // raised to it.
    QCOMPARE(pWidth->getDoubleValue(), 50e-6);
    QCOMPARE(pStop->getMaxVal(), 0.1);
    QCOMPARE(pStop->getDoubleValue(), 6e-6);
    // The width asked is what the settings keep, and a sensor that allows it
    // shows it again; the field says that it shows a limited value.
    QVERIFY(pWidth->toolTip().contains(QStringLiteral("Limited to the range; asked: ")));
    {
        // Written while the field shows 50 us, the one moment at which storing the shown value and
        // storing the asked value give different files.
        QSettings cSettings(QSettings::UserScope, QStringLiteral("Valdmark/Lumetra"), QStringLiteral("settings"));
        cDlg.writeSettings(&cSettings);
    }
    QVERIFY(qAbs(QSettings(sFile, QSettings::IniFormat).value(QStringLiteral("Timeslot/tsl.val.width")).toDouble()
                 - 20.0)
            < 1e-9);
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    // The asked 20 us comes back because limiting changed only what was shown. Had the field kept
    // the limited value, it would stay at 50 us here, which this sensor allows too.
    QCOMPARE(pWidth->getDoubleValue(), 20e-6);
    QVERIFY(!pWidth->toolTip().contains(QStringLiteral("Limited")));
}

void TestTimeslotDlg::offsetIsLimitedAndShiftsTheLevels()
{
    QScopedPointer<CTestTimeslotDlg> pDlg(window());
    readFresh(*pDlg);
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    auto* pLevel = control<QtNumericEdit>(*pDlg, "le_tslot_triglev");
    auto* pRef = control<QtNumericEdit>(*pDlg, "le_tslot_refpos");
    // The limits without an offset, on which every later range must be based.
    const double dMin = pLevel->getMinVal();
    const double dMax = pLevel->getMaxVal();
    // Leaves an offset in force before the limit is tried. The next one must replace it: the
    // minimum becomes dMin + 200, not dMin + 210.
    pDlg->setOffset(10.0);
    // Created after the first offset, so that the list holds the message for the limited value
    // alone.
    QSignalSpy cMessages(pDlg.data(), &TimeslotDlg::send_message);
    pDlg->setOffset(250.0);
    QCOMPARE(texts(cMessages), QStringList({"Offset limit reached (+200.0)."}));
    QVERIFY(qFuzzyCompare(pLevel->getMinVal(), dMin + 200.0));
    QVERIFY(qFuzzyCompare(pLevel->getMaxVal(), dMax + 200.0));
    // The offset moves the level along with its range, so the level at the sensor stays the same:
    // the default of -10 dBm plus 200 dB is 190.
    QVERIFY(qFuzzyCompare(pLevel->getDoubleValue(), 190.0));
    // The reference field shifts in the same way: -260 + 200 = -60, 250 + 200 = 450, and the
    // default 20 becomes 220.
    QCOMPARE(pRef->getMinVal(), -60.0);
    QCOMPARE(pRef->getMaxVal(), 450.0);
    QCOMPARE(pRef->getDoubleValue(), 220.0);
    QCOMPARE(chart(*pDlg)->dOffset, 200.0);
    QCOMPARE(chart(*pDlg)->dYMax, 220.0);
    // The height of the chart stays at 100 dB while both ends move: 220 - 10 * 10 = 120.
    QCOMPARE(chart(*pDlg)->dYMin, 120.0);
    QVERIFY(qFuzzyCompare(chart(*pDlg)->dTrigLev, 190.0));
    pDlg->setOffset(-300.0);
    QCOMPARE(texts(cMessages).last(), QStringLiteral("Offset limit reached (-200.0)."));
    // Counted from the level without offset again: -10 - 200 = -210, whatever the offset was
    // before.
    QVERIFY(qFuzzyCompare(pLevel->getDoubleValue(), -210.0));
    QStringList lstSent = configured(*pDlg);
    QVERIFY2(lstSent.contains(QStringLiteral("SENS:CORR:OFFS -200")), qPrintable(lstSent.join('|')));
}

void TestTimeslotDlg::frequencyIsLimitedToTheSensors()
{
    QScopedPointer<CTestTimeslotDlg> pDlg(window());
    readFresh(*pDlg);
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    // The sensor's range (50 MHz to 8 GHz) is known once it has been reached.
    configured(*pDlg);
    QSignalSpy cMessages(pDlg.data(), &TimeslotDlg::send_message);
    // 1 MHz, below the sensor's 50 MHz. The call gives the message, and the limited value goes out
    // with the next configuration.
    pDlg->setFreqGHz(1e6);
    QCOMPARE(texts(cMessages), QStringList({"Correction frequency limit reached. Using minimum value."}));
    QVERIFY(configured(*pDlg).contains(QStringLiteral("SENS:FREQ 5e+07")));
    // The lists are compared whole, so each step starts with an empty spy.
    cMessages.clear();
    pDlg->setFreqGHz(20e9);
    QCOMPARE(texts(cMessages), QStringList({"Correction frequency limit reached. Using maximum value."}));
    QVERIFY(configured(*pDlg).contains(QStringLiteral("SENS:FREQ 8e+09")));
    cMessages.clear();
    pDlg->setFreqGHz(2e9);
    QVERIFY(cMessages.isEmpty());
    QVERIFY(configured(*pDlg).contains(QStringLiteral("SENS:FREQ 2e+09")));

    // A frequency taken while a sensor of 8 GHz was selected, as one restored
    // at start, is limited anew by the sensor of 18 GHz selected later.
    set(s_pszUsb, "frequency.max = 18e9");
    // The type's table sets the limit of 8 GHz here; the range of the scripted sensor, now up to
    // 18 GHz, is not known before a run reaches it.
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM8S"), QStringLiteral("1"), QString()));
    pDlg->setFreqGHz(12e9);
    // Filtered, because selecting a sensor may send messages on other subjects.
    QCOMPARE(texts(cMessages).filter("frequency"),
             QStringList({"Correction frequency limit reached. Using maximum value."}));
    cMessages.clear();
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    QVERIFY(texts(cMessages).filter("frequency").isEmpty());
    const QStringList lstSent = configured(*pDlg);
    // The window has to keep the 12 GHz asked for, not the 8 GHz it was limited to. Otherwise
    // 8e+09 would be sent here, with no message to tell the user.
    QVERIFY2(lstSent.contains(QStringLiteral("SENS:FREQ 1.2e+10")), qPrintable(lstSent.join('|')));
}

void TestTimeslotDlg::debugOptions()
{
    QScopedPointer<CTestTimeslotDlg> pDlg(window());
    readFresh(*pDlg);
    // This sensor type delivers peak values.
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    QVERIFY(chart(*pDlg)->bPeakEn);
    const struct
    {
        // The cases fix how a line is read: upper and lower case are alike, a key without a value
        // or with a text that is no number counts as off, and a line starting with # is ignored.
        // In "x.tsl.meastime = 1 = 0" the key is found behind the prefix and the first value
        // counts. An empty list brings back the defaults, so options do not add up from call to
        // call.
        QStringList lstLines;
        bool bPeak;
        bool bMeasTime;
    } acCases[] = {{{"TSL.PEAK=0"}, false, false},
                   {{"tsl.peak"}, false, false},
                   {{"#tsl.peak=0", "tsl.meastime=1"}, true, true},
                   {{"x.tsl.meastime = 1 = 0", "tsl.peak=x"}, false, true},
                   {{}, true, false}};
    double dTime = 0.0;
    for (const auto& cCase : acCases) {
        QStringList lstLines = cCase.lstLines;
        pDlg->setDebugOptions(lstLines);
        QVERIFY2(chart(*pDlg)->bPeakEn == cCase.bPeak, qPrintable(lstLines.join('|')));
        // The measuring time option reaches the chart with a drawn result. Each result is one
        // second after the last, far beyond the refresh interval, so none is held back.
        pDlg->showResult(result(dTime += 1.0, {1e-3}));
        QVERIFY2(chart(*pDlg)->bInfoMeasTime == cCase.bMeasTime, qPrintable(lstLines.join('|')));
    }
    // A type without peak values: the option cannot show them.
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM-Z11"), QStringLiteral("1"), QString()));
    // The last case left the peak option at its default, on, so it is the sensor type that
    // switches the peaks off here.
    QVERIFY(!chart(*pDlg)->bPeakEn);
}

void TestTimeslotDlg::refreshGateAndMarkerFeeds()
{
    QScopedPointer<CTestTimeslotDlg> pDlg(window());
    // Markers 1 and 3 placed, on slots 2 and 4 (one-based), 2 and 4 not.
    QTemporaryDir cDir;
    // A file of its own keeps the marker keys out of the shared store. The directory is declared
    // first and so outlives the settings object, which may still write when destroyed.
    QSettings cSettings(cDir.filePath(QStringLiteral("markers.ini")), QSettings::IniFormat);
    cSettings.setValue(QStringLiteral("TimeslotView/tslv.val.m1"), 2);
    cSettings.setValue(QStringLiteral("TimeslotView/tslv.val.m3"), 4);
    pDlg->readSettings(&cSettings);
    QSignalSpy cFeeds(pDlg.data(), &TimeslotDlg::datasink_send_data);
    const struct
    {
        // The time since the last refresh decides: 0.200 is still held back, 0.201 is drawn and
        // becomes the new start, 0.351 is only 0.150 later, and 0.402 is 0.201 later and drawn
        // again.
        double dTime;
        int iSlots;
        bool bDrawn;
        // The markers are fed with every result, drawn or not, so a data sink loses no values to
        // the gate. A marker beyond the slots delivered is left out.
        QStringList lstFed;
    } acResults[] = {
        {0.150, 4, false, {"Timeslot:Mkr 1:W", "Timeslot:Mkr 3:W"}}, // first results below 0.201 s
        {0.200, 4, false, {"Timeslot:Mkr 1:W", "Timeslot:Mkr 3:W"}},
        {0.201, 4, true, {"Timeslot:Mkr 1:W", "Timeslot:Mkr 3:W"}},
        {0.351, 4, false, {"Timeslot:Mkr 1:W", "Timeslot:Mkr 3:W"}}, // 0.150 s after the refresh
        {0.402, 3, true, {"Timeslot:Mkr 1:W"}},                      // marker 3 beyond the slots
    };
    double dValue = 1e-3;
    for (const auto& cResult : acResults) {
        QList<double> lstAvg;
        // The value keeps rising across results, 2 to 5 mW in the first and 6 to 9 mW in the
        // second, so no two lists are equal and a redraw always shows as a change.
        for (int i = 0; i < cResult.iSlots; ++i)
            lstAvg << (dValue += 1e-3);
        cFeeds.clear();
        const QList<double> lstBefore = chart(*pDlg)->cAvgLevels;
        pDlg->showResult(result(cResult.dTime, lstAvg));
        const QString sAt = QString::number(cResult.dTime);
        QVERIFY2((chart(*pDlg)->cAvgLevels != lstBefore) == cResult.bDrawn, qPrintable(sAt));
        QCOMPARE(texts(cFeeds), cResult.lstFed);
        // Marker 1 sits on slot 2 counted from one, which is index 1 of the list. Marker 3 on slot
        // 4 reads index 3 below. The signal carries channel name, value and time, in this order.
        QCOMPARE(cFeeds.at(0).at(1).toDouble(), lstAvg.at(1));
        QCOMPARE(cFeeds.at(0).at(2).toDouble(), cResult.dTime);
        if (cResult.lstFed.size() > 1)
            QCOMPARE(cFeeds.at(1).at(1).toDouble(), lstAvg.at(3));
    }

    QSignalSpy cConfigure(pDlg.data(), &TimeslotDlg::datasink_configure);
    pDlg->req_datasink_channels();
    // All four channels are announced, also those of markers not placed, so that a sink can be set
    // up before a marker is.
    QCOMPARE(texts(cConfigure),
             QStringList({"Timeslot:Mkr 1:W", "Timeslot:Mkr 2:W", "Timeslot:Mkr 3:W", "Timeslot:Mkr 4:W"}));
}

void TestTimeslotDlg::noTriggerUntilTheNextResult()
{
    set(s_pszUsb, "tsl.trigger = never");
    QScopedPointer<CTestTimeslotDlg> pDlg(window());
    readFresh(*pDlg);
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    // Short against the 20 s waited below, so that the missing trigger is reported in time.
    pDlg->setMTimo(1000);
    pDlg->start();
    QVERIFY(QTest::qWaitFor([&]() { return !chart(*pDlg)->sCenterText.isEmpty(); }, 20000));
    QCOMPARE(chart(*pDlg)->sCenterText, QStringLiteral("No Trigger"));
    set(s_pszUsb, "tsl.trigger = auto");
    // The text goes away within the same run, as soon as a result arrives; no new start is needed.
    QVERIFY(QTest::qWaitFor([&]() { return chart(*pDlg)->sCenterText.isEmpty(); }, 20000));
    pDlg->stop();
    QVERIFY(finished(*pDlg));
    QCOMPARE(chart(*pDlg)->sCenterText, QString());
}

void TestTimeslotDlg::triggerTakeOverSendsNoConfiguration()
{
    QScopedPointer<CTestTimeslotDlg> pDlg(window());
    readFresh(*pDlg);
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    auto* pMeas = static_cast<CMeasTimeslot*>(pDlg->worker());
    CQueuedSignalSpy cApplied(pMeas, &CMeasWorker::settings_applied);
    CQueuedSignalSpy cData(pMeas, &CMeasWorker::data_available);
    pDlg->start();
    // The one regular configuration has to be over before the signal is sent, so that any further
    // one can be put down to the take-over.
    QVERIFY(QTest::qWaitFor([&]() { return cApplied.size() == 1; }, 20000));
    m_cLog.take();
    // Sent by the test in place of the worker. The arguments are the level, then the lower and the
    // upper limit, as the log line below shows.
    emit pMeas->trigger_changed(-20.0, -40.0, 10.0);
    // Lets a queued delivery reach the window before the log and the field are read.
    QCoreApplication::processEvents();
    QCOMPARE(m_cLog.take(), QStringList({"Trigger Level Range -40.00 dBm ... 10.00 dBm ( -20.00 dBm )"}));
    auto* pLevel = control<QtNumericEdit>(*pDlg, "le_tslot_triglev");
    QCOMPARE(pLevel->getMinVal(), -40.0);
    QCOMPARE(pLevel->getMaxVal(), 10.0);
    QCOMPARE(pLevel->getDoubleValue(), -20.0);
    QCOMPARE(chart(*pDlg)->dTrigLev, -20.0);
    // Results go on, the configuration is not sent again.
    const int iResults = cData.size();
    // Three more results prove that the run went on for several rounds, in which a configuration
    // asked for by the changed field would have been sent and counted.
    QVERIFY(QTest::qWaitFor([&]() { return cData.size() >= iResults + 3; }, 20000));
    QCOMPARE(cApplied.size(), 1);
    pDlg->stop();
    QVERIFY(finished(*pDlg));

    // A level below the sensor's range: the sensor's own values come back.
    pLevel->setMinVal(-60.0);
    // Possible only with the minimum lowered above: the take-over left the field at -40 dBm, and
    // it would have limited the -50 itself, leaving the sensor nothing to correct.
    pLevel->setVal(-50.0);
    m_cLog.take();
    configured(*pDlg);
    // The sensor's own range, whose upper end of 23.01 dBm is 200 mW, replaces the 10 dBm of the
    // signal sent by hand. The -50 dBm lies below it and comes back as -40.
    QVERIFY(m_cLog.take().contains(QStringLiteral("Trigger Level Range -40.00 dBm ... 23.01 dBm ( -40.00 dBm )")));
    QCOMPARE(pLevel->getDoubleValue(), -40.0);
}

void TestTimeslotDlg::runControl()
{
    QScopedPointer<CTestTimeslotDlg> pDlg(window());
    readFresh(*pDlg);
    m_cLog.take();
    // An empty serial number is refused, even with a known type.
    QVERIFY(!pDlg->setSensor(QStringLiteral("ZRM18S"), QString(), QString()));
    QVERIFY(m_cLog.take().contains(QStringLiteral("Sensor change not possible. Invalid sensor settings.")));
    // A type the database does not know: the simulated sensor, which the chart names.
    QVERIFY(!pDlg->setSensor(QStringLiteral("NO-SUCH-TYPE"), QStringLiteral("1"), QString()));
    QVERIFY(m_cLog.take().contains(QStringLiteral("Sensor change not possible. Invalid sensor type.")));
    QVERIFY(pDlg->chart()->m_bSimulation);
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    QVERIFY(!pDlg->chart()->m_bSimulation);
    QVERIFY(pDlg->isEnabled());
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM-Z00"), QStringLiteral("1"), QString()));
    QVERIFY(pDlg->isEnabled());
    auto* pZero = control<QToolButton>(*pDlg, "pb_zero");
    QLabel* pLamp = control<QLabel>(*pDlg, "l_zero");
    QSignalSpy cMessages(pDlg.data(), &TimeslotDlg::send_message);
    QSignalSpy cStarted(pDlg.data(), &TimeslotDlg::started);
    QSignalSpy cStopped(pDlg.data(), &TimeslotDlg::stopped);
    CQueuedSignalSpy cZeroBegin(pDlg->worker(), &CMeasWorker::zero_begin);
    // Idle: stop and a zero click change nothing.
    pDlg->stop();
    // The button is disabled while idle, and click() does nothing on a disabled button. Enabling
    // it by hand makes the click reach the window, which must ignore it.
    pZero->setEnabled(true);
    pZero->click();
    QVERIFY(!pDlg->isRunning());
    // Put back, so that finding it enabled after start() proves that start() did it.
    pZero->setEnabled(false);
    pDlg->start();
    // The second call must have no effect; the single started and stopped signals counted at the
    // end rely on it.
    pDlg->start();
    QVERIFY(pDlg->isRunning() && pZero->isEnabled());
    // The sensor cannot be changed during a run, not even to a valid one.
    QVERIFY(!pDlg->setSensor(QStringLiteral("ZRM-Z00"), QStringLiteral("2"), QString()));
    QVERIFY(QTest::qWaitFor([&]() { return chart(*pDlg)->iDataPresent != 0; }, 20000));
    pZero->click();
    QVERIFY(QTest::qWaitFor([&]() {
        // QPixmap has no comparison of contents, so the lamp is compared as an image. Green marks
        // the end of the zeroing.
        return pLamp->pixmap(Qt::ReturnByValue).toImage() == QPixmap(QStringLiteral(":/14points/greenled.png")).toImage();
    }, 20000));
    // Also covers the click made while idle, which would have made it two.
    QCOMPARE(cZeroBegin.size(), 1);
    pDlg->stop();
    // Checked before the run has ended: stop() itself has to block further zeroing.
    QVERIFY(!pZero->isEnabled());
    QVERIFY(finished(*pDlg));
    // Waits with the event loop running, as the signal may come a little after the worker has
    // finished.
    QTRY_COMPARE(cStopped.size(), 1);
    QCOMPARE(cStarted.size(), 1);
    QCOMPARE(texts(cMessages).first(), QStringLiteral("Timeslot measurement started."));
    QCOMPARE(texts(cMessages).last(), QStringLiteral("Timeslot measurement stopped."));
    // A result gone before the window takes it.
    cMessages.clear();
    m_cLog.take();
    // Invokes the signal by name with no result behind it, since the run is over. The window finds
    // nothing to take and has to report that instead of drawing.
    QMetaObject::invokeMethod(pDlg->worker(), "data_available");
    QCOMPARE(texts(cMessages), QStringList({"Measurement error. See log for details."}));
    QVERIFY(m_cLog.takeErrors().contains(QStringLiteral("Cannot read data from measurement thread.")));

    // The forced end at exit names this window.
    CScriptedMessageBoxes cBoxes;
    set(s_pszUsb, "tsl.trigger = never");
    CClock::setScale(1.0);
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    // Far longer than the test takes, so the run is still waiting for its trigger when it is
    // forced to end and cannot finish by its own timeout.
    pDlg->setMTimo(120000);
    CQueuedSignalSpy cApplied(pDlg->worker(), &CMeasWorker::settings_applied);
    pDlg->start();
    // Only a configured run has reached the wait for the trigger, which is the state to be broken
    // off.
    QVERIFY(QTest::qWaitFor([&]() { return cApplied.size() == 1; }, 20000));
    // No time to stop in good order, so the worker is terminated at once and the user is told in a
    // message box.
    pDlg->wait_for_stop_and_terminate(0);
    QVERIFY(!pDlg->isRunning());
    QCOMPARE(cBoxes.requests().size(), 1);
    QCOMPARE(cBoxes.requests().at(0).sText, QStringLiteral("Timeslot measurement was forced to terminate."));
}

void TestTimeslotDlg::printout()
{
    QScopedPointer<CTestTimeslotDlg> pDlg(window());
    readFresh(*pDlg);
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM-Z00"), QStringLiteral("4711"), QString()));
    control<QtNumericEdit>(*pDlg, "le_tslot_holdoff")->setVal(12.5e-6);
    pDlg->showResult(result(1.0, {1e-3, 1e-4, 1e-5, 1e-4}));
    QTemporaryDir cDir;
    const QString sPdf = cDir.filePath(QStringLiteral("report.pdf"));
    CScriptedPrintDialogs cDialogs;
    pDlg->hardcopy(false, 800, 600);
    // No file name has been given to the scripted dialogs yet, so the first printout must end
    // without one. The second, after push(), writes the file.
    QVERIFY(!QFile::exists(sPdf));
    cDialogs.push(sPdf);
    pDlg->hardcopy(false, 800, 600);
    QVERIFY(QFile::exists(sPdf));
    const QString sPages = WindowSteps::onePageProblem(sPdf);
    QVERIFY2(sPages.isEmpty(), qPrintable(sPages));
    // The ligatures of the font ("ff") taken apart.
    const QString sText = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), sPdf, QStringLiteral("-")})
                              .normalized(QString::NormalizationForm_KC);
    // Apart from the holdoff and the sensor these are the defaults, so 16 averages, -10 dBm and
    // 0.2 us must change along with settingsDefaultsAndRoundTrip(). The times are printed in
    // microseconds: 12.5e-6 s becomes "12.5 us".
    for (const char* pszPart : {"Timeslot Printout", "V&K Lumetra", "Filter", "Averaging:", "16", "ZRM-Z00 4711",
                                "FW", "Trigger", "Source:", "Internal", "Slope:", "Positive", "Level:", "-10 dBm",
                                "Hysteresis:", "1 dB", "Holdoff:", "12.5 us", "Dropout:", "0.2 us"})
        QVERIFY2(sText.contains(QLatin1String(pszPart)), qPrintable(pszPart + QStringLiteral(" in ") + sText));
    const QString sProblem = WindowSteps::pageScreenshotProblem(sPdf, QStringLiteral("timeslot-printout"));
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
}

void TestTimeslotDlg::clipboardAndImageFile()
{
    QScopedPointer<CTestTimeslotDlg> pDlg(window());
    readFresh(*pDlg);
    // Needs neither a sensor nor a run: at 1.0 s the result is past the refresh gate and gets
    // drawn at once.
    pDlg->showResult(result(1.0, {1e-3, 1e-4, 1e-5, 1e-4}));
    // The helper returns a description of what went wrong and an empty string for success, which
    // becomes the failure message below.
    const QString sProblem = WindowSteps::clipboardAndImageFileProblem(*pDlg);
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
}

void TestTimeslotDlg::liveScreenshot()
{
    QScopedPointer<CTestTimeslotDlg> pDlg(window());
    readFresh(*pDlg);
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM-Z00"), QStringLiteral("1"), QString()));
    pDlg->start();
    // Stopping before the first result is drawn would leave an empty chart in the picture.
    QVERIFY(QTest::qWaitFor([&]() { return chart(*pDlg)->iDataPresent != 0; }, 20000));
    pDlg->stop();
    QVERIFY(finished(*pDlg));
    const QString sProblem = WindowSteps::screenshotWithSettings(*pDlg, QSize(980, 700), QStringLiteral("timeslot"));
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
}

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT is defined
// in this source file and not in a header, so the output of moc has to be included after it.
QTEST_MAIN(TestTimeslotDlg)
#include "tst_timeslotdlg.moc"
