// The two multi-sensor windows against real device objects: sensors of the
// simulated VISA library (USB, LAN, frequency-selective, three-antenna) and
// the simulated sensor, offered as the sensor window's scan offers them.
#include "CLegacyBus.h"
#include "CMeasMulti.h"
#include "CMeasOTAMulti.h"
#include "CNumericEntry.h"
#include "CQueuedSignalSpy.h"
#include "CScreenshot.h"
#include "CVisaSensorTest.h"
#include "MultiDlg.h"
#include "MultiDlgTestSteps.h"
#include "MultiResources.h"
#include "OTAMultiDlg.h"
#include "QtNumericEdit.h"
#include "ui_win_multicontav.h"
#include "ui_win_multicontav_settings.h"
#include "ui_win_otamulticontav.h"
#include "ui_win_otamulticontav_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>

// Gives the tests the inner state of a MultiDlg by reference. A write through it changes the
// record behind the panel's back, without a signal, so a test that presets a channel calls
// update() to bring it into the panel or transfer() to bring it into the worker's configuration.
// Channels, devices and tiles share one index: channel 3 is entry 2 in each of the three vectors,
// and the math tiles follow from 16.
struct MultiDlgTestAccess
{
    static QVector<MultiDlg::tSensorChannel>& channels(MultiDlg& d) { return d.m_vecChannels; }
    static QVector<CDeviceVisa*>& devices(MultiDlg& d) { return d.m_vecDevices; }
    static QVector<CWidgetMulti::tMeasData>& tiles(MultiDlg& d) { return d.m_vecTiles; }
    static int& current(MultiDlg& d) { return d.m_iCurChannel; }
    static int& currentMath(MultiDlg& d) { return d.m_iCurMath; }
    static CMeasMulti& worker(MultiDlg& d) { return *d.m_pMeas; }
    static void update(MultiDlg& d) { d.gui_update_settings(); }
    // IDENT_NONE asks for a transfer that marks no channel for identification, so configurations
    // fetched after it can be compared without that flag.
    static void transfer(MultiDlg& d) { d.gui_transfer_settings(MultiDlg::IDENT_NONE); }
    static void next(MultiDlg& d) { d.gui_next_sensor(); }
    static void prev(MultiDlg& d) { d.gui_prev_sensor(); }
    static void nextMath(MultiDlg& d) { d.gui_next_math(); }
    static void prevMath(MultiDlg& d) { d.gui_prev_math(); }
};

// Counterpart for the three-antenna window. It has no transfer() and no math stepping; the tests
// reach its worker's configuration by editing a panel field. It does hand out the math records,
// since a channel there is a pair of sensor and antenna that the combo box index alone does not
// show.
struct OTAMultiDlgTestAccess
{
    static QVector<OTAMultiDlg::tOTASensorChannel>& channels(OTAMultiDlg& d) { return d.m_vecChannels; }
    static QVector<CDeviceVisa*>& devices(OTAMultiDlg& d) { return d.m_vecDevices; }
    static QVector<CWidgetOTAMulti::COTAMeasData>& tiles(OTAMultiDlg& d) { return d.m_vecTiles; }
    static QVector<OTAMultiDlg::tOTAMath>& math(OTAMultiDlg& d) { return d.m_vecMath; }
    static int& current(OTAMultiDlg& d) { return d.m_iCurChannel; }
    static CMeasOTAMulti& worker(OTAMultiDlg& d) { return *d.m_pMeas; }
    static void update(OTAMultiDlg& d) { d.gui_update_settings(); }
    static void next(OTAMultiDlg& d) { d.gui_next_sensor(); }
    static void prev(OTAMultiDlg& d) { d.gui_prev_sensor(); }
};

using MultiDlgTestSteps::assign;
using MultiDlgTestSteps::child;
using MultiDlgTestSteps::scan;

namespace {

typedef MultiDlgTestAccess M;
typedef OTAMultiDlgTestAccess O;


QStringList itemTexts(QComboBox* pBox)
{
    QStringList cTexts;
    for (int i = 0; i < pBox->count(); ++i)
        cTexts << pBox->itemText(i);
    return cTexts;
}

// The cell and span of a widget in its container's grid, as "row,column rowsxcolumns".
QString cellOf(QWidget* pWidget)
{
    // Needs a widget that has a parent. If the parent has another layout or none, the cast gives
    // null and the text "no grid" makes the comparison fail readably instead of crashing. As an
    // example, "0,1 1x3" is row 0, column 1, one row high and three columns wide.
    auto* pGrid = qobject_cast<QGridLayout*>(pWidget->parentWidget()->layout());
    if (pGrid == nullptr)
        return QStringLiteral("no grid");
    const int iIndex = pGrid->indexOf(pWidget);
    int iRow = 0, iColumn = 0, iRows = 0, iColumns = 0;
    pGrid->getItemPosition(iIndex, &iRow, &iColumn, &iRows, &iColumns);
    return QStringLiteral("%1,%2 %3x%4").arg(iRow).arg(iColumn).arg(iRows).arg(iColumns);
}

// Returns the error text of the save, empty on success, so the callers can use it both as the
// condition and as the failure message. grab() renders the widget itself, so nothing has to be
// read from the screen.
QString screenshotOf(QWidget& cWindow, const QString& sName)
{
    return saveScreenshot(cWindow.grab().toImage(), sName);
}

} // namespace

// Test class for both windows. The base class brings the simulated library and the log m_cLog; the
// tests here fill a window's list with scan(), put list entries on channels with assign() and then
// check the records, the tiles, the panel and the vector handed to the worker. assign() takes the
// channel from zero and the list entry, where entry 0 is "Off"; the channel assigned last is the
// one the panel shows afterwards.
class TestMultiDlg : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    // Runs before every test function and again before each data row. To what the base class sets
    // up it adds two ZRMM3 for the OTA window and a second ZRM18S, which usbAndLan() lists as its
    // third sensor.
    void init()
    {
        CVisaSensorTest::init();
        control(QStringLiteral(
            "define\n"
            "[USB0::0x1D7E::0x0195::300001::INSTR]\nmodel = sensor\nidn = VALDMARK,ZRMM3,1426.0001K02/300001,16.01.00\n"
            "[USB0::0x1D7E::0x0195::300002::INSTR]\nmodel = sensor\nidn = VALDMARK,ZRMM3,1426.0001K02/300002,16.01.00\n"
            "[USB0::0x1D7E::0x0138::100938::INSTR]\nmodel = sensor\n"
            "idn = VALDMARK,ZRM18S,1424.0005K02/100938,16.01.00\n"));
    }
    // Qt Test finds init and cleanup by name among the slots and calls cleanup after a failed test
    // too, so a test that returns early at a check needs no tidying of its own for the simulated
    // library.
    void cleanup() { CVisaSensorTest::cleanup(); }

private:
    // The channel's frequency and aperture asked ten times what its sensor
    // allows; the user enters what pszField shows. The record's value of it
    // afterwards, and the value shown.
    template <typename TDlg, typename TAccess>
    static void enterShownLimit(const QList<QStringList>& lstSensors, const char* pszField, NumericEntry::EKind eKind,
                                double* pdRecord, double* pdShown)
    {
        // The helper is void and hands its results out through pointers because QVERIFY returns
        // from the function it stands in, which is possible only without a return value. After a
        // failed check the two results may be unset, so the caller has to ask whether the test has
        // failed.
        TDlg cDlg;
        scan(cDlg, lstSensors);
        assign<TDlg, TAccess>(cDlg, 0, 1);
        auto& cChannel = TAccess::channels(cDlg)[0];
        // Without the manual aperture le_win is disabled, and the check that the field is enabled
        // would fail for the aperture rows.
        cChannel.bManualAper = true;
        cChannel.dFreq = cChannel.dFreqMax * 10.0;
        cChannel.dAperture = cChannel.dAperMax * 10.0;
        TAccess::update(cDlg);
        auto* pField = child<QtNumericEdit>(cDlg.getSettingsWidget(), pszField);
        // Makes sure the case is the wanted one: the field shows a limited value while the record
        // still holds ten times the limit. Without this the final comparison could pass with
        // nothing limited.
        QVERIFY(pField->isLimited() && pField->isEnabled());
        *pdShown = pField->getDoubleValue();
        // The text entered is the text already shown, so the field's value does not change. A
        // window that reacted to changed values alone would miss this entry and keep the record at
        // ten times the limit.
        QVERIFY(NumericEntry::enter(pField, eKind, pField->text().trimmed()));
        const bool bFrequency = qstrcmp(pszField, "le_foffset") == 0;
        *pdRecord = bFrequency ? cChannel.dFreq : cChannel.dAperture;
    }

    // Number of open sessions on a simulated resource, as text. "0" after an action shows that the
    // window closed the sensor again.
    QString sessions(const char* pszResource) { return m_cSim.stateValue(QLatin1String(pszResource), "sessions"); }

private slots:

    void settingsForms_data();
    void settingsForms();
    void focusOrder();
    void emptyDisplayForms();

    void structure();
    void mathSelection();
    void capabilities();
    void eachControlConnectedOnce();
    void destroyedWhileMeasuring();

    void selectionNames_data();
    void selectionNames();
    void clearingLeavesTheOffEntry();
    void listedSensorIsNotChanged();
    void identityRule();
    void panelShowsTheFirstMatchingEntry();
    void eachWindowListsItsKind();
    void fullListChangesNothing();
    void aliasUpdateDropsTheMark();

    void validationOrder_data();
    void validationOrder();
    void simulatedSensorOnTwoChannels();
    void legacySensorOnTheSimulatedBus();
    void missingSensorComesBackYellow();
    void sParameterSets_data();
    void sParameterSets();
    void steppingWraps();

    void editScope();
    void otaStoredFrequencyFollowsTheSensors_data();
    void otaStoredFrequencyFollowsTheSensors();
    void otaStoredCountAndApertureBeyondTheSensors();
    void enteredLimitIsAsked_data();
    void enteredLimitIsAsked();
    void configurationVector();
    void averagingCountClamp();
    void frequencySelectiveSensor();
    void missingSParaSetAndFrequencyClamp();
    void unsupportedTypeStopsTheTransfer();
    void identification();

    void screenshots();

private:
    // Each row is type, serial, host and alias, the order slot_addSensor takes them in. Filled
    // into the multi window they become entries 1 to 3 behind "Off": USB, LAN, and a second USB
    // sensor of the same type as the first.
    static QList<QStringList> usbAndLan()
    {
        return {{"ZRM18S", "100937", "", ""}, {"ZRM18SN", "101010", "127.0.0.5", ""}, {"ZRM18S", "100938", "", ""}};
    }
};

void TestMultiDlg::settingsForms_data()
{
    QTest::addColumn<bool>("bOta");
    QTest::addColumn<QString>("sName");
    QTest::addColumn<QString>("sClass");
    QTest::addColumn<QString>("sCell");
    QTest::addColumn<QString>("sText");
    QTest::addColumn<QString>("sToolTip");
    QTest::addColumn<QStringList>("cItems");
    QTest::addColumn<bool>("bEnabled");
    const QStringList cNone;
    // Powers of two, so the entry at index i is the count 2^i: index 2 is 4, index 10 is 1024 and
    // index 16 is 65536. This is the form's full list; a window with a sensor may offer fewer.
    const QStringList cCounts = {"1", "2", "4", "8", "16", "32", "64", "128", "256", "512", "1024", "2048", "4096",
                                 "8192", "16384", "32768", "65536"};
    const QStringList cOps = {"Sum (x+y)", "Diff (x-y)", "Ratio (x/y)", "RCoeff (x,y)", "SWR (x,y)"};
    // These rows name controls that exist in both forms. Where the forms differ, mostly in the
    // cell, the expected value is chosen by bOta within the row.
    for (bool bOta : {false, true}) {
        const char* pszForm = bOta ? "ota " : "multi ";
        // Fills the first two columns and returns the row, so the caller streams the other six in
        // the order of the columns above: class, cell, text, tool tip, items, enabled. A value
        // left out or swapped shifts the ones behind it. newRow copies the name, so the temporary
        // byte array may go at once.
        auto row = [&](const char* pszName) -> QTestData& {
            return QTest::newRow((QByteArray(pszForm) + pszName).constData()) << bOta << QString(pszName);
        };
        row("qheadline") << "QHeadLine" << "0,0 1x2" << (bOta ? "OTA Multi Channel" : "Multi Channel") << ""
                          << cNone << true;
        row("pb_zerothis") << "QToolButton" << (bOta ? "0,0 1x1" : "0,2 1x1") << "" << "Zero the current channel only"
                            << cNone << true;
        row("pb_zeroall") << "QToolButton" << (bOta ? "0,3 1x1" : "0,5 1x1") << "" << "Zero all channels" << cNone
                           << true;
        // The multi form itself says "CH 1"; once the user steps through the channels the window
        // writes the label in the form "Ch 16", see steppingWraps().
        row("l_sensor") << "QHeadLine" << (bOta ? "0,1 1x2" : "0,1 1x3") << (bOta ? "Ch 1" : "CH 1") << "" << cNone << true;
        row("pb_up") << "QToolButton" << (bOta ? "0,3 1x1" : "0,4 1x1") << "" << "Select next channel" << cNone
                      << true;
        row("widget") << "QWidget" << (bOta ? "2,0 1x4" : "2,0 1x5") << "" << "" << cNone << true;
        row("cb_sensor") << "QComboBox" << (bOta ? "0,0 1x4" : "0,0 1x2") << "" << "Set sensor for this channel"
                          << cNone << true;
        row("le_offset") << "QtNumericEdit" << (bOta ? "8,2 1x2" : "2,1 1x1") << "" << "" << cNone << true;
        row("cb_dutycycle") << "QCheckBox" << (bOta ? "11,1 1x1" : "4,1 1x1") << "" << "Enable duty cycle correction."
                             << cNone << true;
        row("cb_filter") << "QComboBox" << (bOta ? "14,2 1x2" : "9,1 1x1") << ""
                          << "Filter mode: Select automatic or fixed average count."
                          << QStringList({"Auto", "Manual"}) << true;
        // The aperture field starts disabled in both forms.
        row("le_win") << "QtNumericEdit" << (bOta ? "17,2 1x2" : "13,1 1x1") << "" << "" << cNone << false;
        row("cb_chan_a") << "QComboBox" << "0,1 1x1" << "" << "Select first channel or OFF if not used"
                          << QStringList({"OFF", "A", "B", "C", "D"}) << true;
        // The OTA form offers just the first three relations, sum, difference and ratio; the
        // reflection coefficient and SWR are left to the multi form.
        row("cb_math") << "QComboBox" << "2,1 1x1" << "" << "Relation between channel 1 and 2"
                        << (bOta ? QStringList(cOps.mid(0, 3)) : cOps) << true;
        row("qleftcollabel_10") << "QLeftColLabel" << "3,0 1x1" << "Feed 2" << "" << cNone << true;
        row("l_math") << "QHeadLine" << "3,1 1x" + QString::number(bOta ? 2 : 3) << "M 1" << "" << cNone << true;
    }
    // From here on the rows are for controls checked in one of the two forms, such as the identify
    // button and S-parameters of the multi form or the antenna fields of the OTA form.
    QTest::newRow("multi pb_ident") << false << "pb_ident" << "QToolButton" << "0,1 1x1" << ""
                                    << "Identify current sensor" << QStringList() << true;
    QTest::newRow("multi cb_spara") << false << "cb_spara" << "QCheckBox" << "6,1 1x1" << ""
                                    << "Enable S-Parameter set" << QStringList() << true;
    QTest::newRow("multi S-parameter label") << false << "qleftcollabel_4" << "QLeftColLabel" << "6,0 1x1"
                                             << "S-Parameters" << "" << QStringList() << true;
    QTest::newRow("ota le_alias2") << true << "le_alias2" << "QLineEdit" << "3,2 1x2" << "Ant 2"
                                   << "Alias name for antenna 2" << QStringList() << true;
    QTest::newRow("ota label_7") << true << "label_7" << "QLabel" << "7,0 1x4" << "Common to all Sensors" << ""
                                 << QStringList() << true;
    QTest::newRow("ota cb_ant3") << true << "cb_ant3" << "QCheckBox" << "4,1 1x1" << "" << "" << QStringList()
                                 << true;
    QTest::newRow("multi cb_avcnt") << false << "cb_avcnt" << "QComboBox" << "10,1 1x1" << ""
                                    << "Fixed averaging filter count in manual mode." << cCounts << true;
    QTest::newRow("ota cb_chan_b") << true << "cb_chan_b" << "QComboBox" << "3,1 1x1" << ""
                                   << "Select second channel" << QStringList({"A", "B", "C", "D"}) << true;
}

void TestMultiDlg::settingsForms()
{
    QFETCH(bool, bOta);
    QFETCH(QString, sName);
    QFETCH(QString, sClass);
    QFETCH(QString, sCell);
    QFETCH(QString, sText);
    QFETCH(QString, sToolTip);
    QFETCH(QStringList, cItems);
    QFETCH(bool, bEnabled);
    initMultiResources();
    QWidget cForm;
    // The forms are built on a plain widget, without the window classes, so what is compared is
    // the state before any window code has filled or changed it. The Ui object may be a temporary:
    // the widgets belong to cForm and are looked up by object name.
    QWidget* pPanel = &cForm;
    if (bOta)
        Ui_win_otamulticontav_settings().setupUi(pPanel);
    else
        Ui_win_multicontav_settings().setupUi(pPanel);
    QWidget* pWidget = pPanel->findChild<QWidget*>(sName);
    QVERIFY2(pWidget != nullptr, qPrintable(sName));
    // Compares the exact class name, so a control replaced by its base class is noticed, which a
    // cast would let pass.
    QCOMPARE(QString(pWidget->metaObject()->className()), sClass);
    QCOMPARE(cellOf(pWidget), sCell);
    if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
        QCOMPARE(pLabel->text(), sText);
    // The class test restricts this to plain line edits, the alias fields, and keeps number fields
    // out. An alias is limited to 8 characters.
    if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget); pEdit != nullptr && sClass == "QLineEdit") {
        QCOMPARE(pEdit->text(), sText);
        QCOMPARE(pEdit->maxLength(), 8);
    }
    // An empty tool tip in the data means that the row makes no statement about it, not that the
    // widget has none.
    if (!sToolTip.isEmpty())
        QCOMPARE(pWidget->toolTip(), sToolTip);
    if (auto* pBox = qobject_cast<QComboBox*>(pWidget)) {
        QCOMPARE(itemTexts(pBox), cItems);
        // The comparison is with isNull(), so the sense is turned round: entries of cb_filter and
        // cb_avcnt must carry an icon, entries of the other boxes must have none. For cb_sensor
        // the loop does not run, as the form leaves that box empty.
        for (int i = 0; i < pBox->count(); ++i)
            QCOMPARE(pBox->itemIcon(i).isNull(), sName != "cb_filter" && sName != "cb_avcnt");
        // A box without entries has the index -1; one with entries starts on its first.
        QCOMPARE(pBox->currentIndex(), cItems.isEmpty() ? -1 : 0);
    }
    if (auto* pButton = qobject_cast<QToolButton*>(pWidget)) {
        QCOMPARE(pButton->iconSize(), QSize(24, 24));
        QVERIFY(!pButton->icon().isNull());
    }
    QCOMPARE(pWidget->isEnabled(), bEnabled);
    QCOMPARE(pPanel->minimumSize(), QSize(265, 715));
}

void TestMultiDlg::focusOrder()
{
    MultiDlg cMulti;
    QWidget* pPanel = cMulti.getSettingsWidget();
    QStringList cOrder;
    QWidget* pStart = child<QWidget>(pPanel, "pb_down");
    QWidget* pWidget = pStart;
    // The focus chain is a ring through all widgets of the window, so the walk ends when it is
    // back at pb_down. The bound of 100 ends it as well if the ring does not lead back to the
    // start.
    do {
        cOrder << pWidget->objectName();
        pWidget = pWidget->nextInFocusChain();
    } while (pWidget != pStart && cOrder.size() < 100);
    // Labels and containers are part of the chain too. The filter keeps the buttons, boxes and
    // fields by their name prefix, so a new label does not disturb the expected order, while a new
    // control with such a prefix does.
    cOrder = cOrder.filter(QRegularExpression("^(pb|cb|le)_"));
    QCOMPARE(cOrder, QStringList({"pb_down", "pb_up", "pb_mdown", "pb_mup", "cb_spara", "cb_avcnt", "cb_dutycycle",
                                  "cb_sensor", "le_offset", "le_win", "le_foffset", "cb_filter", "cb_winmanual",
                                  "le_dutycycle", "cb_spprofile", "cb_math", "cb_chan_b", "cb_chan_a", "pb_ident",
                                  "pb_zeroall", "pb_zerothis"}));
}

void TestMultiDlg::emptyDisplayForms()
{
    QWidget cMulti;
    Ui_win_multicontav().setupUi(&cMulti);
    QWidget cOta;
    Ui_win_otamulticontav().setupUi(&cOta);
    for (QWidget* pForm : {&cMulti, &cOta}) {
        // The forms carry no children at all; the display widgets that structure() finds in the
        // windows are therefore put in by the window classes, not by the forms.
        QVERIFY(pForm->children().isEmpty());
        QCOMPARE(pForm->size(), QSize(530, 515));
        QCOMPARE(pForm->minimumSize(), QSize(530, 290));
        QCOMPARE(pForm->windowTitle(), QStringLiteral("Form"));
    }
    QCOMPARE(cOta.objectName(), QStringLiteral("win_otamulticontav"));
}

void TestMultiDlg::structure()
{
    MultiDlg cMulti;
    OTAMultiDlg cOta;
    QWidget* pMulti = cMulti.getSettingsWidget();
    QWidget* pOta = cOta.getSettingsWidget();
    const QVector<int> cMultiCounts = {M::devices(cMulti).size(), M::channels(cMulti).size(),
                                       M::tiles(cMulti).size(), child<QComboBox>(pMulti, "cb_chan_a")->count(),
                                       child<QComboBox>(pMulti, "cb_chan_b")->count()};
    // In order: devices, channels, tiles, first and second operand list. The 20 tiles are 16
    // channels and 4 math results. The first operand list has 17 entries because of the leading
    // "OFF", the second has the 16 channels alone.
    QCOMPARE(cMultiCounts, QVector<int>({16, 16, 20, 17, 16}));
    const QVector<int> cOtaCounts = {O::devices(cOta).size(), O::channels(cOta).size(), O::tiles(cOta).size(),
                                     child<QComboBox>(pOta, "cb_chan_a")->count(),
                                     child<QComboBox>(pOta, "cb_chan_b")->count()};
    // The operand lists of the OTA window run over sensor and antenna: 4 sensors with 3 antennas
    // give 12 entries, and 13 with "OFF". Its 8 tiles are twice the 4 channels.
    QCOMPARE(cOtaCounts, QVector<int>({4, 4, 8, 13, 12}));
    QCOMPARE(child<QComboBox>(pMulti, "cb_chan_a")->itemText(0), QStringLiteral("OFF"));
    QCOMPARE(child<QComboBox>(pMulti, "cb_chan_b")->itemText(15), QStringLiteral("Ch 16"));
    // Worked out from the index: entry 5 less one for "OFF" is 4, and 4 / 3 = 1 with remainder 1,
    // which is the second sensor and the second antenna. The second list has no "OFF", so its
    // entry 11 gives 3 remainder 2, sensor 4 and antenna 3.
    QCOMPARE(child<QComboBox>(pOta, "cb_chan_a")->itemText(5), QStringLiteral("Ch 2 Ant 2"));
    QCOMPARE(child<QComboBox>(pOta, "cb_chan_b")->itemText(11), QStringLiteral("Ch 4 Ant 3"));
    // Every device is a separate object; the channels start unassigned.
    QCOMPARE(QSet<CDeviceVisa*>(M::devices(cMulti).begin(), M::devices(cMulti).end()).size(), 16);
    for (const MultiDlg::tSensorChannel& cChannel : M::channels(cMulti)) {
        QVERIFY(!cChannel.bInUse && !cChannel.bValid);
        QCOMPARE(cChannel.iAvCnt, 32);
        QCOMPARE(cChannel.dFreq, 1e9);
    }
    // A new channel has all bits of the mask set, not just the three of its antennas; editScope()
    // shows when that changes.
    QCOMPARE(O::channels(cOta)[0].iAntMask, quint8(0xFF));
    QCOMPARE(O::channels(cOta)[3].sAntAlias[2], QStringLiteral("Ant 3"));
    QCOMPARE(cMulti.findChild<CWidgetMulti*>()->accessibleName(), QStringLiteral("multinumeric"));
    QCOMPARE(cOta.findChild<CWidgetOTAMulti*>()->accessibleName(), QStringLiteral("otamultinumeric"));
}

void TestMultiDlg::mathSelection()
{
    MultiDlg cMulti;
    QWidget* pPanel = cMulti.getSettingsWidget();
    auto* pA = child<QComboBox>(pPanel, "cb_chan_a");
    auto* pB = child<QComboBox>(pPanel, "cb_chan_b");
    auto* pOp = child<QComboBox>(pPanel, "cb_math");
    // With the first operand at "OFF" the math channel is unused: its relation and second operand
    // are hidden and its tile, the first one behind the 16 channel tiles, is not shown.
    QVERIFY(pB->isHidden() && pOp->isHidden());
    QVERIFY(!M::tiles(cMulti)[16].bShow);
    scan(cMulti, usbAndLan());
    assign<MultiDlg, M>(cMulti, 0, 1);
    pA->setCurrentIndex(1); // channel 1 against channel 1 of the second list, which is channel 2
    QVERIFY(!pB->isHidden() && !pOp->isHidden());
    QVERIFY(M::tiles(cMulti)[16].bShow);
    pB->setCurrentIndex(1);
    QVERIFY(!M::tiles(cMulti)[16].bAvailable); // channel 2 has no sensor
    assign<MultiDlg, M>(cMulti, 1, 2);
    // Selecting the index a box already has emits no change signal. The step to 0 and back makes
    // the window handle the selection again now that channel 2 has its sensor.
    pB->setCurrentIndex(0);
    pB->setCurrentIndex(1);
    QVERIFY(M::tiles(cMulti)[16].bAvailable);
    QCOMPARE(M::tiles(cMulti)[16].sName, QStringLiteral("M 1"));
    // Both operands are there, but nothing has been measured, and a missing value is NaN rather
    // than zero.
    QVERIFY(std::isnan(M::tiles(cMulti)[16].dValue));
    pA->setCurrentIndex(0);
    QVERIFY(pB->isHidden() && pOp->isHidden());
    QVERIFY(!M::tiles(cMulti)[16].bShow);

    OTAMultiDlg cOta;
    QWidget* pOtaPanel = cOta.getSettingsWidget();
    child<QComboBox>(pOtaPanel, "cb_chan_a")->setCurrentIndex(5);
    child<QComboBox>(pOtaPanel, "cb_chan_b")->setCurrentIndex(5);
    const OTAMultiDlg::tOTAMath cMath = O::math(cOta)[0];
    // The same index 5 means different things in the two lists. For the first, 5 - 1 = 4 gives
    // sensor 1 and antenna 1 from zero, and the sensor is stored one higher, as 2. For the second,
    // 5 / 3 = 1 remainder 2 is stored as it is. Code that compares the two sensor numbers has to
    // allow for this offset.
    QCOMPARE(QVector<int>({cMath.iSensA, cMath.iAntA, cMath.iSensB, cMath.iAntB}), QVector<int>({2, 1, 1, 2}));
}

void TestMultiDlg::capabilities()
{
    MultiDlg cMulti;
    OTAMultiDlg cOta;
    QCOMPARE(cMulti.getMyName(), QStringLiteral("Multi Channel"));
    QCOMPARE(cOta.getMyName(), QStringLiteral("OTA Multi Sensor"));
    // The checks go through the base class, which is how both windows are required to answer
    // alike.
    for (BaseDlg* pDlg : std::initializer_list<BaseDlg*>{&cMulti, &cOta}) {
        QVERIFY(!pDlg->getIcon().isNull());
        QVERIFY(pDlg->isEnabled() && !pDlg->isRunning());
        QVERIFY(pDlg->hasSettings() && pDlg->hasMenuEntry() && pDlg->hasToolbarButton());
        QVERIFY(!pDlg->canSaveData() && pDlg->canPrint() && pDlg->canCopyToClipboard() && pDlg->canSaveToFile());
        QVERIFY(pDlg->isMeasurementWindow() && !pDlg->isDataSink() && pDlg->dimGeneralSettings());
        // The settings panel is a child object of its window, so it is deleted together with it
        // and must not be deleted by the code that shows it.
        QVERIFY(pDlg->getSettingsWidget() != nullptr && pDlg->getSettingsWidget()->parent() == pDlg);
    }
}

// Reaches the number of slots connected to a signal of any object.
struct CReceivers : QObject
{
    // receivers() is protected in QObject, so the call has to come from a derived class. The
    // signal is given as the text SIGNAL() makes, argument types included; a wrong signature would
    // count as zero.
    static int of(QObject* pObject, const char* pszSignal)
    {
        return static_cast<CReceivers*>(pObject)->receivers(pszSignal);
    }
};

void TestMultiDlg::eachControlConnectedOnce()
{
    MultiDlg cMulti;
    OTAMultiDlg cOta;
    scan(cMulti, usbAndLan());
    assign<MultiDlg, M>(cMulti, 0, 1);
    // Scanning, assigning and stepping each refresh the panel. A refresh that connected a control
    // again would raise its count to 2, and the slot would then run twice per edit; one that lost
    // the connection would leave 0.
    M::next(cMulti);
    M::prev(cMulti);
    O::next(cOta);
    struct Signal
    {
        const char* pszControl;
        const char* pszSignal;
    };
    const Signal aMulti[] = {{"le_offset", SIGNAL(valueUpdated(double))}, {"le_win", SIGNAL(askedUpdated(double))},
                             {"cb_avcnt", SIGNAL(currentIndexChanged(int))}, {"cb_spara", SIGNAL(clicked(bool))},
                             {"cb_sensor", SIGNAL(currentIndexChanged(int))},
                             {"cb_chan_a", SIGNAL(currentIndexChanged(int))}};
    for (const Signal& cSignal : aMulti)
        QVERIFY2(CReceivers::of(child<QWidget>(cMulti.getSettingsWidget(), cSignal.pszControl), cSignal.pszSignal) == 1,
                 cSignal.pszControl);
    const Signal aOta[] = {{"le_alias2", SIGNAL(editingFinished())}, {"cb_ant1", SIGNAL(clicked(bool))},
                           {"cb_filter", SIGNAL(currentIndexChanged(int))},
                           {"cb_chan_b", SIGNAL(currentIndexChanged(int))}};
    for (const Signal& cSignal : aOta)
        QVERIFY2(CReceivers::of(child<QWidget>(cOta.getSettingsWidget(), cSignal.pszControl), cSignal.pszSignal) == 1,
                 cSignal.pszControl);
}

void TestMultiDlg::destroyedWhileMeasuring()
{
    // Created on the heap so that the test decides when it is destroyed, which has to happen while
    // the worker thread runs.
    auto* pMulti = new MultiDlg;
    scan(*pMulti, usbAndLan());
    assign<MultiDlg, M>(*pMulti, 0, 1);
    M::transfer(*pMulti);
    CMeasMulti& cWorker = M::worker(*pMulti);
    CQueuedSignalSpy cData(&cWorker, &CMeasMulti::data_available);
    // The configuration has to be in the worker before it starts, hence the transfer above, and
    // the stop request is reset before start().
    cWorker.resetStop();
    cWorker.start();
    // Waits for a first result, at most 5 seconds, so that the deletion really meets a measurement
    // with an open sensor and not a thread that is still starting.
    QVERIFY(cData.wait(5000));
    // The worker is joined before the device objects go.
    delete pMulti;
    // The session count outlives the window, so it can still be asked here. A device object
    // deleted without closing its sensor would leave it above zero.
    QCOMPARE(sessions(s_pszUsb), QStringLiteral("0"));
}

void TestMultiDlg::selectionNames_data()
{
    QTest::addColumn<QString>("sHost");
    QTest::addColumn<QString>("sAlias");
    QTest::addColumn<QString>("sText");
    // The brackets hold the number of the channel that uses the sensor and are blank while none
    // does. A sensor with a host is named by the host, one without by type and serial; an alias
    // goes in front and pushes that name into parentheses.
    QTest::newRow("USB") << "" << "" << "[  ]  ZRM18S, 100937";
    QTest::newRow("USB with alias") << "" << "Bench" << "[  ]  Bench (ZRM18S, 100937)";
    QTest::newRow("LAN") << "127.0.0.5" << "" << "[  ]  127.0.0.5";
    QTest::newRow("LAN with alias") << "127.0.0.5" << "Rack" << "[  ]  Rack (127.0.0.5)";
}

void TestMultiDlg::selectionNames()
{
    QFETCH(QString, sHost);
    QFETCH(QString, sAlias);
    QFETCH(QString, sText);
    MultiDlg cMulti;
    cMulti.slot_addSensor("ZRM18S", "100937", sHost, sAlias);
    auto* pSensor = child<QComboBox>(cMulti.getSettingsWidget(), "cb_sensor");
    QCOMPARE(pSensor->count(), 2);
    QCOMPARE(pSensor->itemText(1), sText);
    QVERIFY(!pSensor->itemIcon(1).isNull());
    // The user roles hold what the text cannot be split into again: the base role tells whether
    // the sensor is present, +2 holds the alias and +3 the host.
    QCOMPARE(pSensor->itemData(1, Qt::UserRole).toBool(), true);
    QCOMPARE(pSensor->itemData(1, Qt::UserRole + 2).toString(), sAlias);
    QCOMPARE(pSensor->itemData(1, Qt::UserRole + 3).toString(), sHost);
}

void TestMultiDlg::clearingLeavesTheOffEntry()
{
    MultiDlg cMulti;
    scan(cMulti, usbAndLan());
    cMulti.slot_clearSensorList();
    auto* pSensor = child<QComboBox>(cMulti.getSettingsWidget(), "cb_sensor");
    QCOMPARE(itemTexts(pSensor), QStringList({"[  ]  Off"}));
    // "Off" counts as not present, and its identity roles are empty, so it names no sensor.
    QCOMPARE(pSensor->itemData(0, Qt::UserRole).toBool(), false);
    for (int iRole = Qt::UserRole + 2; iRole <= Qt::UserRole + 5; ++iRole)
        QCOMPARE(pSensor->itemData(0, iRole).toString(), QString());
}

void TestMultiDlg::listedSensorIsNotChanged()
{
    MultiDlg cMulti;
    cMulti.slot_addSensor("ZRM18S", "100937", "", "Bench");
    // A second offer of the same sensor, with another alias and false as its last argument.
    // Neither may reach the existing entry: it stays present and keeps "Bench". A changed alias
    // goes through slot_updateAlias() instead.
    cMulti.slot_addSensor("ZRM18S", "100937", "", "Other", false);
    auto* pSensor = child<QComboBox>(cMulti.getSettingsWidget(), "cb_sensor");
    QCOMPARE(itemTexts(pSensor), QStringList({"[  ]  Off", "[  ]  Bench (ZRM18S, 100937)"}));
    QCOMPARE(pSensor->itemData(1, Qt::UserRole).toBool(), true);
    QCOMPARE(cMulti.GetSensorAlias("ZRM18S", "100937", ""), QStringLiteral("Bench"));
}

void TestMultiDlg::identityRule()
{
    MultiDlg cMulti;
    auto* pSensor = child<QComboBox>(cMulti.getSettingsWidget(), "cb_sensor");
    // A USB offer with the type and serial of a listed LAN sensor is that sensor.
    cMulti.slot_addSensor("ZRM18SN", "101010", "127.0.0.5", "");
    // The rule is not symmetrical. Without a host in the offer, type and serial decide, and the
    // sensor is already known; with a host that no entry has, as further down, it becomes an entry
    // of its own.
    cMulti.slot_addSensor("ZRM18SN", "101010", "", "");
    QCOMPARE(pSensor->count(), 2);
    // A LAN offer after the same sensor listed without host is a new entry.
    cMulti.slot_clearSensorList();
    cMulti.slot_addSensor("ZRM18SN", "101010", "", "");
    cMulti.slot_addSensor("ZRM18SN", "101010", "127.0.0.5", "");
    QCOMPARE(pSensor->count(), 3);
    QCOMPARE(cMulti.findSensorItem("ZRM18SN", "101010", "127.0.0.5"), 2);
    // A host alone is enough to find a LAN sensor, with type and serial empty.
    QCOMPARE(cMulti.findSensorItem("", "", "127.0.0.5"), 2);
    // Without a host both entries fit, and the search returns the later one, 2. The panel decides
    // the other way and shows the first, see panelShowsTheFirstMatchingEntry().
    QCOMPARE(cMulti.findSensorItem("ZRM18SN", "101010", ""), 2);
    // The serial alone is not an identity: the same number with another type is not found.
    QCOMPARE(cMulti.findSensorItem("ZRM18S", "101010", ""), -1);
}

void TestMultiDlg::panelShowsTheFirstMatchingEntry()
{
    // The same sensor listed without and with its host: a channel without
    // host matches both and shows the first.
    MultiDlg cMulti;
    cMulti.slot_addSensor("ZRM18SN", "101010", "", "");
    cMulti.slot_addSensor("ZRM18SN", "101010", "127.0.0.5", "");
    // The record is written directly, without a host, and not through assign(), so the panel has
    // to find the entry by itself during the update.
    M::channels(cMulti)[0].sType = QStringLiteral("ZRM18SN");
    M::channels(cMulti)[0].sSerial = QStringLiteral("101010");
    M::update(cMulti);
    QCOMPARE(child<QComboBox>(cMulti.getSettingsWidget(), "cb_sensor")->currentIndex(), 1);
    OTAMultiDlg cOta;
    cOta.slot_addSensor("ZRMM3", "300001", "", "");
    cOta.slot_addSensor("ZRMM3", "300001", "127.0.0.7", "");
    auto* pOtaSensor = child<QComboBox>(cOta.getSettingsWidget(), "cb_sensor");
    QCOMPARE(pOtaSensor->count(), 3);
    O::channels(cOta)[0].sType = QStringLiteral("ZRMM3");
    O::channels(cOta)[0].sSerial = QStringLiteral("300001");
    O::update(cOta);
    QCOMPARE(pOtaSensor->currentIndex(), 1);
}

void TestMultiDlg::eachWindowListsItsKind()
{
    MultiDlg cMulti;
    OTAMultiDlg cOta;
    // One sensor of each kind in a single scan. The three-antenna ZRMM3 goes to the OTA window
    // alone and the other three to the multi window alone, though both are offered the same list.
    const QList<QStringList> cSensors = {{"ZRM18S", "100937", "", ""}, {"ZRMM3", "300001", "", ""},
                                         {"FQX6", "100200", "", ""}, {"ZRM-Z00", "100", "", ""}};
    scan(cMulti, cSensors);
    scan(cOta, cSensors);
    QCOMPARE(itemTexts(child<QComboBox>(cMulti.getSettingsWidget(), "cb_sensor")),
             QStringList({"[  ]  Off", "[  ]  ZRM18S, 100937", "[  ]  FQX6, 100200", "[  ]  ZRM-Z00, 100"}));
    QCOMPARE(itemTexts(child<QComboBox>(cOta.getSettingsWidget(), "cb_sensor")),
             QStringList({"[  ]  Off", "[  ]  ZRMM3, 300001"}));
    // Filling the list never assigns a channel.
    for (const MultiDlg::tSensorChannel& cChannel : M::channels(cMulti))
        QVERIFY(!cChannel.bInUse);
    for (const OTAMultiDlg::tOTASensorChannel& cChannel : O::channels(cOta))
        QVERIFY(!cChannel.bInUse);
}

void TestMultiDlg::fullListChangesNothing()
{
    MultiDlg cMulti;
    // 127 sensors and the "Off" entry make the full 128.
    for (int i = 0; i < 127; ++i)
        cMulti.slot_addSensor("ZRM18S", QString::number(200000 + i), "", "");
    auto* pSensor = child<QComboBox>(cMulti.getSettingsWidget(), "cb_sensor");
    QCOMPARE(pSensor->count(), 128);
    const QStringList cBefore = itemTexts(pSensor);
    // Empties the log, so that the message looked for below can come only from the offer that
    // follows.
    m_cLog.take();
    cMulti.slot_addSensor("ZRM18S", "100937", "", "Bench");
    QCOMPARE(itemTexts(pSensor), cBefore);
    QVERIFY(m_cLog.take().contains(
        QStringLiteral("The sensor list is full (128 entries): sensor 'Bench (ZRM18S, 100937)' is not listed.")));
}

void TestMultiDlg::aliasUpdateDropsTheMark()
{
    MultiDlg cMulti;
    scan(cMulti, usbAndLan());
    assign<MultiDlg, M>(cMulti, 1, 1);
    auto* pSensor = child<QComboBox>(cMulti.getSettingsWidget(), "cb_sensor");
    QCOMPARE(pSensor->itemText(1), QStringLiteral("[2]  ZRM18S, 100937"));
    // The alias update writes the entry's text anew without the channel number, although channel 2
    // still has the sensor. The number returns with slot_scan_finished(), which puts the marks
    // back.
    cMulti.slot_updateAlias("ZRM18S", "100937", "", "Bench");
    QCOMPARE(pSensor->itemText(1), QStringLiteral("[  ]  Bench (ZRM18S, 100937)"));
    QCOMPARE(M::channels(cMulti)[1].sType, QStringLiteral("ZRM18S")); // still assigned
    cMulti.slot_scan_finished();
    QCOMPARE(pSensor->itemText(1), QStringLiteral("[2]  Bench (ZRM18S, 100937)"));
}

void TestMultiDlg::validationOrder_data()
{
    QTest::addColumn<bool>("bFifthInUse");
    QTest::addColumn<int>("iKeeps");
    QTest::addColumn<int>("iOff");
    // iKeeps and iOff are channel numbers from one. Channel 2 has the sensor and channel 5 then
    // chooses the same: if channel 5 was unassigned, it gets the sensor and channel 2 goes off. If
    // channel 5 already had another sensor, channel 2 keeps it and channel 5 goes off.
    QTest::newRow("later channel unassigned") << false << 5 << 2;
    QTest::newRow("later channel in use") << true << 2 << 5;
}

void TestMultiDlg::validationOrder()
{
    QFETCH(bool, bFifthInUse);
    QFETCH(int, iKeeps);
    QFETCH(int, iOff);
    MultiDlg cMulti;
    scan(cMulti, usbAndLan());
    assign<MultiDlg, M>(cMulti, 1, 1);
    if (bFifthInUse)
        assign<MultiDlg, M>(cMulti, 4, 3);
    m_cLog.take();
    assign<MultiDlg, M>(cMulti, 4, 1);
    QCOMPARE(M::channels(cMulti)[iKeeps - 1].sSerial, QStringLiteral("100937"));
    QVERIFY(M::channels(cMulti)[iKeeps - 1].bInUse);
    // The channel that loses is cleared, not just switched off: its type is empty, so a later scan
    // has nothing to bring back.
    QVERIFY(!M::channels(cMulti)[iOff - 1].bInUse && M::channels(cMulti)[iOff - 1].sType.isEmpty());
    QVERIFY(m_cLog.take().contains(QStringLiteral("Sensor 'ZRM18S' is reused. Turning channel %1 off.").arg(iOff)));
    QCOMPARE(child<QComboBox>(cMulti.getSettingsWidget(), "cb_sensor")->itemText(1),
             QStringLiteral("[%1]  ZRM18S, 100937").arg(iKeeps));
}

// The simulated sensor is exempt from the rule that a sensor serves one channel. Two channels may
// use it at once, and since one number could not tell both, its entry keeps blank brackets.
void TestMultiDlg::simulatedSensorOnTwoChannels()
{
    MultiDlg cMulti;
    scan(cMulti, {{"ZRM-Z00", "100", "", ""}});
    assign<MultiDlg, M>(cMulti, 0, 1);
    assign<MultiDlg, M>(cMulti, 1, 1);
    QVERIFY(M::channels(cMulti)[0].bValid && M::channels(cMulti)[1].bValid);
    QVERIFY(!M::channels(cMulti)[0].bSParaAvail);
    QCOMPARE(child<QComboBox>(cMulti.getSettingsWidget(), "cb_sensor")->itemText(1),
             QStringLiteral("[  ]  ZRM-Z00, 100"));
}

void TestMultiDlg::legacySensorOnTheSimulatedBus()
{
    CLegacyBus cBus;
    // The guard unplugs the sensor even when a check returns early. It is declared before the
    // window and so runs after the window is destroyed, while the bus object itself still exists.
    const auto cUnplug = qScopeGuard([&cBus] { cBus.cleanup(); });
    cBus.plug("ZRM-Z81", "810001");
    MultiDlg cMulti;
    scan(cMulti, {{"ZRM-Z81", "810001", "", ""}, {"ZRM18S", "100937", "", ""}});
    assign<MultiDlg, M>(cMulti, 0, 1);
    assign<MultiDlg, M>(cMulti, 1, 2);
    const MultiDlg::tSensorChannel& cLegacy = M::channels(cMulti)[0];
    QVERIFY(cLegacy.bInUse && cLegacy.bValid);
    QCOMPARE(cLegacy.dFreqMax, M::devices(cMulti)[0]->getCacheMaxFreq());
    QVERIFY(!M::devices(cMulti)[0]->CheckConnected()); // opened for its S-parameter sets, closed again
    QCOMPARE(child<QComboBox>(cMulti.getSettingsWidget(), "cb_sensor")->itemText(1),
             QStringLiteral("[1]  ZRM-Z81, 810001"));
    M::transfer(cMulti);
    const QVector<CDeviceZrmZ::ContConfig> cConfig = M::worker(cMulti).getConfig();
    // Old and new sensors go into the same vector, and a channel without a sensor stays in it
    // disabled.
    QVERIFY(cConfig[0].bEnabled && cConfig[1].bEnabled && !cConfig[2].bEnabled);
}

void TestMultiDlg::missingSensorComesBackYellow()
{
    MultiDlg cMulti;
    // Channel 3 names a sensor that the following scan does not offer.
    M::channels(cMulti)[2].sType = "ZRM18S";
    M::channels(cMulti)[2].sSerial = "100937";
    m_cLog.take();
    scan(cMulti, {{"ZRM18SN", "101010", "127.0.0.5", ""}});
    auto* pSensor = child<QComboBox>(cMulti.getSettingsWidget(), "cb_sensor");
    // The window adds the missing sensor itself, behind "Off" and the one found, with the channel
    // number but marked as not present. The channel stays in use yet is not valid, so the choice
    // is not lost while the sensor is unplugged.
    QCOMPARE(pSensor->itemText(2), QStringLiteral("[3]  ZRM18S, 100937"));
    QCOMPARE(pSensor->itemData(2, Qt::UserRole).toBool(), false);
    QVERIFY(M::channels(cMulti)[2].bInUse && !M::channels(cMulti)[2].bValid);
    QVERIFY(m_cLog.take().contains(QStringLiteral("Multi Channel: Adding sensor 'ZRM18S' to list.")));
    // The limits come from the sensor database through the channel's device.
    QCOMPARE(M::channels(cMulti)[2].dFreqMax, M::devices(cMulti)[2]->getCacheMaxFreq());
    QVERIFY(M::channels(cMulti)[2].dFreqMax > M::channels(cMulti)[2].dFreqMin);
    QCOMPARE(M::channels(cMulti)[2].dAperMax, M::devices(cMulti)[2]->GetContAvMaxAperT());
    // This scan does offer the sensor, which is now entry 1. The channel becomes valid again
    // without a new assignment, and its tile is shown as available.
    scan(cMulti, {{"ZRM18S", "100937", "", ""}});
    QCOMPARE(pSensor->itemData(1, Qt::UserRole).toBool(), true);
    QVERIFY(M::channels(cMulti)[2].bValid);
    QVERIFY(M::tiles(cMulti)[2].bShow && M::tiles(cMulti)[2].bAvailable);
}

void TestMultiDlg::sParameterSets_data()
{
    QTest::addColumn<QString>("sSensor");
    QTest::addColumn<int>("iStored");
    QTest::addColumn<bool>("bAvail");
    QTest::addColumn<int>("iSet");
    QTest::addColumn<bool>("bOn");
    // The simulated sensor has sets 1 and 2, with 1 selected and switched off, while the channel
    // asks for its stored set switched on. A stored 2 exists and is kept; a stored 7 does not, so
    // the sensor's own 1 and "off" replace it.
    QTest::newRow("found and changeable: kept") << "" << 2 << true << 2 << true;
    QTest::newRow("not found: the sensor's") << "" << 7 << true << 1 << false;
    // With the state fixed in the sensor even the existing set 2 gives way to the sensor's own. If
    // the sensor cannot be opened, as in the next row, nothing is known about its sets, and the
    // stored choice is kept rather than replaced.
    QTest::newRow("fixed: the sensor's") << "spd.fixed = state" << 2 << false << 1 << false;
    QTest::newRow("unreachable: kept") << "fail viOpen = VI_ERROR_RSRC_NFOUND" << 2 << false << 2 << true;
}

void TestMultiDlg::sParameterSets()
{
    QFETCH(QString, sSensor);
    QFETCH(int, iStored);
    QFETCH(bool, bAvail);
    QFETCH(int, iSet);
    QFETCH(bool, bOn);
    set(s_pszUsb, "spd.list = 1:Cable\\n2:Adapter");
    set(s_pszUsb, "spd.select = 1");
    set(s_pszUsb, "spd.state = 0");
    if (!sSensor.isEmpty())
        set(s_pszUsb, sSensor);
    MultiDlg cMulti;
    // A reference into the window's vector, so the checks after the scan read what the window made
    // of the preset values.
    MultiDlg::tSensorChannel& cChannel = M::channels(cMulti)[0];
    cChannel.sType = "ZRM18S";
    cChannel.sSerial = "100937";
    cChannel.iSParaProfile = iStored;
    cChannel.bSPara = true;
    scan(cMulti, {{"ZRM18S", "100937", "", ""}});
    QCOMPARE(cChannel.bSParaAvail, bAvail);
    QCOMPARE(cChannel.iSParaProfile, iSet);
    QCOMPARE(cChannel.bSPara, bOn);
    if (sSensor.startsWith("fail"))
        QVERIFY(cChannel.slSParaProfiles.isEmpty());
    else
        QCOMPARE(cChannel.slSParaProfiles.size(), 2);
    // Reading the sets needs an open session; it has to be closed again in every row, the failing
    // one included.
    QCOMPARE(sessions(s_pszUsb), QStringLiteral("0"));
}

void TestMultiDlg::steppingWraps()
{
    MultiDlg cMulti;
    OTAMultiDlg cOta;
    // Stepping back from the first channel leads to the last, index 15 of 16, and forward again to
    // 0. The OTA window wraps at 4 sensors and the math channels at 4.
    M::prev(cMulti);
    QCOMPARE(M::current(cMulti), 15);
    QCOMPARE(child<QLabel>(cMulti.getSettingsWidget(), "l_sensor")->text(), QStringLiteral("Ch 16"));
    M::next(cMulti);
    QCOMPARE(M::current(cMulti), 0);
    O::prev(cOta);
    QCOMPARE(O::current(cOta), 3);
    O::next(cOta);
    QCOMPARE(O::current(cOta), 0);
    M::prevMath(cMulti);
    QCOMPARE(M::currentMath(cMulti), 3);
    QCOMPARE(child<QLabel>(cMulti.getSettingsWidget(), "l_math")->text(), QStringLiteral("M 4"));
    M::nextMath(cMulti);
    QCOMPARE(M::currentMath(cMulti), 0);
}

void TestMultiDlg::editScope()
{
    MultiDlg cMulti;
    scan(cMulti, usbAndLan());
    assign<MultiDlg, M>(cMulti, 0, 1);
    assign<MultiDlg, M>(cMulti, 1, 3);
    // A made-up reading, there to show that the edit below removes it.
    M::tiles(cMulti)[0].dValue = 1e-3;
    child<QtNumericEdit>(cMulti.getSettingsWidget(), "le_offset")->setVal(3.5);
    // In the multi window an edit belongs to the channel shown, here channel 2 as the one assigned
    // last. In the OTA window below, the offset goes to all four records, while antennas and
    // aliases stay with the current sensor.
    QCOMPARE(M::channels(cMulti)[1].dOffset, 3.5);
    QCOMPARE(M::channels(cMulti)[0].dOffset, 0.0);
    QVERIFY(std::isnan(M::tiles(cMulti)[0].dValue)); // each refresh blanks the channel tiles

    OTAMultiDlg cOta;
    scan(cOta, {{"ZRMM3", "300001", "", ""}, {"ZRMM3", "300002", "", ""}});
    assign<OTAMultiDlg, O>(cOta, 0, 1);
    assign<OTAMultiDlg, O>(cOta, 1, 2);
    QWidget* pPanel = cOta.getSettingsWidget();
    child<QtNumericEdit>(pPanel, "le_offset")->setVal(2.25);
    child<QCheckBox>(pPanel, "cb_ant2")->click();
    auto* pAlias = child<QLineEdit>(pPanel, "le_alias1");
    pAlias->setText("North");
    // setText() does not emit editingFinished(), which normally comes with Return or the loss of
    // focus, so the test emits it to have the alias stored.
    emit pAlias->editingFinished();
    for (const OTAMultiDlg::tOTASensorChannel& cChannel : O::channels(cOta))
        QCOMPARE(cChannel.dOffset, 2.25);
    // The edit builds the mask from the three antenna boxes: 1 for antenna 1 and 4 for antenna 3,
    // with the 2 of antenna 2 missing, gives 5. The upper bits of the initial 0xFF are gone,
    // whereas sensor 1 was not read back and keeps them.
    QCOMPARE(O::channels(cOta)[1].iAntMask, quint8(0x05));
    QCOMPARE(O::channels(cOta)[0].iAntMask, quint8(0xFF));
    QCOMPARE(O::channels(cOta)[1].sAntAlias[0], QStringLiteral("North"));
    QCOMPARE(O::channels(cOta)[0].sAntAlias[0], QStringLiteral("Ant 1"));
    const QVector<CDeviceZrmZ::ContConfig> cConfig = O::worker(cOta).getConfig();
    QCOMPARE(cConfig.size(), 4);
    QCOMPARE(cConfig[1].iChannelMask, 0x05);
    QVERIFY(cConfig[1].bEnabled && !cConfig[2].bEnabled && !cConfig[1].bIdentify);
}

void TestMultiDlg::otaStoredFrequencyFollowsTheSensors_data()
{
    QTest::addColumn<double>("dStored");
    QTest::addColumn<double>("dSent");
    QTest::addColumn<QString>("sMessage");
    QTest::newRow("within the sensor's range") << 30e9 << 30e9 << QString();
    // The sensor ends at 44 GHz, so a stored 60 GHz is sent as 44 GHz with a message, and 30 GHz
    // passes unchanged and without one.
    QTest::newRow("beyond it") << 60e9 << 44e9 << "Correction frequency limit reached. Using maximum value.";
}

// The stored frequency is read at start, before any channel has its sensor,
// and the panel is read back then (an edit, or Start): each sensor assigned
// later limits it to its own range, says so when it does, and the stored
// value is written back as it was.
void TestMultiDlg::otaStoredFrequencyFollowsTheSensors()
{
    QFETCH(double, dStored);
    QFETCH(double, dSent);
    QFETCH(QString, sMessage);
    QTemporaryDir cDir;
    QSettings cStored(cDir.filePath("settings.ini"), QSettings::IniFormat);
    cStored.setValue("OTAMulti/otamulti.val.fcorr", dStored);
    OTAMultiDlg cOta;
    QSignalSpy cMessages(&cOta, &OTAMultiDlg::send_message);
    cOta.readSettings(&cStored);
    QWidget* pPanel = cOta.getSettingsWidget();
    // This edit reads the whole panel back while no sensor is assigned yet. The stored frequency
    // has to survive it, or the sensors assigned later would get another value.
    child<QtNumericEdit>(pPanel, "le_offset")->setVal(1.0);
    scan(cOta, {{"ZRMM3", "300001", "", ""}, {"ZRMM3", "300002", "", ""}});
    assign<OTAMultiDlg, O>(cOta, 0, 1);
    assign<OTAMultiDlg, O>(cOta, 1, 2);
    // Messages from the scan and the assignments are dropped, so what is counted below stems from
    // the next edit.
    cMessages.clear();
    child<QtNumericEdit>(pPanel, "le_offset")->setVal(2.0);
    QCOMPARE(child<QtNumericEdit>(pPanel, "le_foffset")->getDoubleValue(), dSent);
    const QVector<CDeviceZrmZ::ContConfig> cConfig = O::worker(cOta).getConfig();
    QVERIFY(cConfig[0].bEnabled && cConfig[1].bEnabled);
    QCOMPARE(cConfig[0].dFreq, dSent);
    QCOMPARE(cConfig[1].dFreq, dSent);
    QStringList lstTexts;
    for (const QList<QVariant>& lstArgs : qAsConst(cMessages))
        lstTexts << lstArgs.at(0).toString();
    // The message is expected exactly once, although two sensors are limited in the same transfer.
    QCOMPARE(lstTexts.filter("frequency"), sMessage.isEmpty() ? QStringList() : QStringList(sMessage));
    QSettings cWritten(cDir.filePath("written.ini"), QSettings::IniFormat);
    cOta.writeSettings(&cWritten);
    // What is written is the stored 60 GHz, not the 44 GHz shown, so that a sensor with a wider
    // range can later use it in full.
    QCOMPARE(cWritten.value("OTAMulti/otamulti.val.fcorr").toDouble(), dStored);
    // A frequency typed is the one of all channels from then on.
    QVERIFY(NumericEntry::enter(child<QtNumericEdit>(pPanel, "le_foffset"), NumericEntry::Typed, "25 GHz"));
    // Checked on the second sensor, since the frequency field is common to all of them.
    QCOMPARE(O::worker(cOta).getConfig()[1].dFreq, 25e9);
    cOta.writeSettings(&cWritten);
    QCOMPARE(cWritten.value("OTAMulti/otamulti.val.fcorr").toDouble(), 25e9);
}

// A stored count beyond the list and an aperture beyond the sensors' range
// are shown and sent limited, told in the tool tips and written back as
// stored after an edit of another field.
void TestMultiDlg::otaStoredCountAndApertureBeyondTheSensors()
{
    QTemporaryDir cDir;
    QSettings cStored(cDir.filePath("settings.ini"), QSettings::IniFormat);
    // Index 1 of the filter box is "Manual", and the aperture is switched to manual too; in the
    // automatic modes the stored count and aperture would not be the ones that matter.
    cStored.setValue("OTAMulti/otamulti.index.filter", 1);
    cStored.setValue("OTAMulti/otamulti.val.filter", 4096);
    cStored.setValue("OTAMulti/otamulti.state.win", 1);
    cStored.setValue("OTAMulti/otamulti.val.win", 5.0);
    OTAMultiDlg cOta;
    cOta.readSettings(&cStored);
    scan(cOta, {{"ZRMM3", "300001", "", ""}, {"ZRMM3", "300002", "", ""}});
    assign<OTAMultiDlg, O>(cOta, 0, 1);
    QWidget* pPanel = cOta.getSettingsWidget();
    auto* pCount = child<QComboBox>(pPanel, "cb_avcnt");
    QCOMPARE(pCount->currentText(), QStringLiteral("1024"));
    QVERIFY2(pCount->toolTip().contains("4096 is kept"), qPrintable(pCount->toolTip()));
    auto* pAperture = child<QtNumericEdit>(pPanel, "le_win");
    const double dLongest = O::devices(cOta)[0]->GetContAvMaxAperT();
    // Checks the premise: the stored 5.0 really lies beyond what this sensor allows, otherwise
    // nothing would be limited.
    QVERIFY(dLongest < 5.0);
    QCOMPARE(pAperture->getDoubleValue(), dLongest);
    QVERIFY2(pAperture->toolTip().contains("Limited to the range"), qPrintable(pAperture->toolTip()));
    // An edit of an unrelated field makes the window read the panel back and hand the
    // configuration on. The limited values shown must not replace the stored ones on this way.
    child<QtNumericEdit>(pPanel, "le_offset")->setVal(1.0);
    const CDeviceZrmZ::ContConfig cSent = O::worker(cOta).getConfig()[0];
    QCOMPARE(cSent.lAvgCount, quint64(1024));
    QCOMPARE(cSent.dAperture, dLongest);
    QSettings cWritten(cDir.filePath("written.ini"), QSettings::IniFormat);
    cOta.writeSettings(&cWritten);
    QCOMPARE(cWritten.value("OTAMulti/otamulti.val.filter").toInt(), 4096);
    QCOMPARE(cWritten.value("OTAMulti/otamulti.val.win").toDouble(), 5.0);
    // The edited offset does arrive in the file, which shows that the stored count and aperture
    // were kept on purpose and not because nothing was written.
    QCOMPARE(cWritten.value("OTAMulti/otamulti.val.lcorr").toDouble(), 1.0);
}

void TestMultiDlg::enteredLimitIsAsked_data()
{
    QTest::addColumn<bool>("bOta");
    QTest::addColumn<QString>("sField");
    QTest::addColumn<int>("eKind");
    for (const bool bOta : {false, true}) {
        for (const char* pszField : {"le_foffset", "le_win"}) {
            // Two windows, two fields and two ways of entry make 8 rows. The kind travels as int
            // and is cast back in the test.
            for (const NumericEntry::EKind eKind : {NumericEntry::Typed, NumericEntry::SetToMax})
                QTest::addRow("%s %s %s", bOta ? "OTA Multi" : "Multi", pszField,
                              eKind == NumericEntry::Typed ? "typed" : "Set to Max")
                    << bOta << QString(pszField) << int(eKind);
        }
    }
}

// A field shows the record's value limited to the sensor's range; the user
// enters just the value shown: the record, which the settings keep, takes it.
void TestMultiDlg::enteredLimitIsAsked()
{
    QFETCH(bool, bOta);
    QFETCH(QString, sField);
    QFETCH(int, eKind);
    double dRecord = 0.0;
    double dShown = 0.0;
    // Keeps the bytes alive, as the helper gets only a pointer to them.
    const QByteArray sName = sField.toLatin1();
    if (bOta)
        enterShownLimit<OTAMultiDlg, O>({{"ZRMM3", "300001", "", ""}}, sName.constData(),
                                        NumericEntry::EKind(eKind), &dRecord, &dShown);
    else
        enterShownLimit<MultiDlg, M>(usbAndLan(), sName.constData(), NumericEntry::EKind(eKind), &dRecord,
                                     &dShown);
    // A failed check inside the helper ends the helper but not this function. Without the return,
    // the unset results would be compared and hide the real cause.
    if (QTest::currentTestFailed())
        return;
    // Both results start at 0.0, so without this line two values never filled in would compare as
    // equal.
    QVERIFY(dShown > 0.0);
    QCOMPARE(dRecord, dShown);
}

void TestMultiDlg::configurationVector()
{
    MultiDlg cMulti;
    scan(cMulti, usbAndLan());
    assign<MultiDlg, M>(cMulti, 0, 1);
    // Channel 2 is left out on purpose: the vector keeps one entry per channel, and its index is
    // the channel's, so the gap has to appear as a disabled entry.
    assign<MultiDlg, M>(cMulti, 2, 2);
    MultiDlg::tSensorChannel& cFirst = M::channels(cMulti)[0];
    cFirst.iAvMode = 0;
    cFirst.iAvCnt = 8;
    cFirst.dOffset = 1.5;
    cFirst.dFreq = 2e9;
    cFirst.sCustomCmd = "SYST:BEEP";
    MultiDlg::tSensorChannel& cThird = M::channels(cMulti)[2];
    cThird.bManualAper = true;
    cThird.dAperture = 0.02;
    cThird.bSPara = true;
    cThird.iSParaProfile = 3;
    CFqxSettings cFqx;
    cMulti.setFqxSettings(&cFqx);
    M::transfer(cMulti);
    const QVector<CDeviceZrmZ::ContConfig> cConfig = M::worker(cMulti).getConfig();
    QCOMPARE(cConfig.size(), 16);
    const CDeviceZrmZ::ContConfig cDefault;
    QVERIFY(cConfig[0].bEnabled && cConfig[0].bAvgAuto);
    // The count is handed on even though automatic averaging is on.
    QCOMPARE(cConfig[0].lAvgCount, quint64(8));
    QCOMPARE(cConfig[0].dOffset, 1.5);
    QCOMPARE(cConfig[0].dFreq, 2e9);
    QCOMPARE(cConfig[0].sCommands, QStringLiteral("SYST:BEEP"));
    // Channel 1 has no manual aperture, so the device's optimum is sent. Channel 3 has one, and
    // its 0.02 is sent as it is.
    QCOMPARE(cConfig[0].dAperture, M::devices(cMulti)[0]->GetContAvOptAperT());
    QCOMPARE(cConfig[0].iChannelMask, 255);
    QCOMPARE(cConfig[0].dGammaMag, 0.0);
    QCOMPARE(cConfig[2].dAperture, 0.02);
    QVERIFY(cConfig[2].bSParam && !cConfig[2].bAvgAuto);
    QCOMPARE(cConfig[2].iSParamDevice, 3);
    // An unassigned channel keeps the defaults of a fresh ContConfig; none of its record's values
    // are copied.
    QVERIFY(!cConfig[1].bEnabled);
    QCOMPARE(cConfig[1].dGammaMag, cDefault.dGammaMag);
    QCOMPARE(cConfig[1].lAvgCount, cDefault.lAvgCount);
    for (const CDeviceZrmZ::ContConfig& cEntry : cConfig)
        QVERIFY(!cEntry.bIdentify);
    // The devices took their sensors while the worker was stopped.
    QCOMPARE(M::devices(cMulti)[1]->GetSensorType(), M::devices(cMulti)[3]->GetSensorType());
    // The device follows the channel's index, not the list entry's: channel 3 took entry 2, and
    // device 2 has the LAN sensor's serial.
    QCOMPARE(M::devices(cMulti)[2]->GetSensorSerial(), QStringLiteral("101010"));
}

void TestMultiDlg::averagingCountClamp()
{
    MultiDlg cMulti;
    scan(cMulti, usbAndLan());
    assign<MultiDlg, M>(cMulti, 0, 1);
    auto* pCount = child<QComboBox>(cMulti.getSettingsWidget(), "cb_avcnt");
    // The device gives the largest count as a power of two, so an answer of 10 would mean 1024.
    // Four times that lies two entries beyond the end of the list.
    const int iLargest = 1 << M::devices(cMulti)[0]->GetMaxAvCntCav();
    M::channels(cMulti)[0].iAvCnt = iLargest * 4;
    M::update(cMulti);
    // Shown and sent limited to the list, kept as asked, and the tool tip says so.
    QCOMPARE(pCount->currentText(), QString::number(iLargest));
    QVERIFY2(pCount->toolTip().contains(QString::number(iLargest * 4) + " is kept"), qPrintable(pCount->toolTip()));
    child<QtNumericEdit>(cMulti.getSettingsWidget(), "le_offset")->setVal(0.5);
    QCOMPARE(M::channels(cMulti)[0].iAvCnt, iLargest * 4);
    QCOMPARE(M::worker(cMulti).getConfig()[0].lAvgCount, quint64(iLargest));
    // Another entry chosen is the count from then on.
    pCount->setCurrentIndex(2);
    // Index 2 is the count 2^2 = 4. An entry chosen by the user replaces the count kept so far,
    // and the note in the tool tip goes with it.
    QCOMPARE(M::channels(cMulti)[0].iAvCnt, 4);
    QVERIFY2(!pCount->toolTip().contains("kept"), qPrintable(pCount->toolTip()));
    M::channels(cMulti)[0].iAvCnt = 3;
    M::update(cMulti);
    // 3 is not a power of two and has no entry, so the box shows nothing. The refresh alone leaves
    // the record at 3; the next edit, of any field, reads the empty box back and stores 0.
    QCOMPARE(pCount->currentIndex(), -1);
    QCOMPARE(M::channels(cMulti)[0].iAvCnt, 3);
    child<QtNumericEdit>(cMulti.getSettingsWidget(), "le_offset")->setVal(1.0);
    QCOMPARE(M::channels(cMulti)[0].iAvCnt, 0);
}

void TestMultiDlg::frequencySelectiveSensor()
{
    MultiDlg cMulti;
    scan(cMulti, {{"FQX6", "100200", "", ""}});
    MultiDlg::tSensorChannel& cChannel = M::channels(cMulti)[0];
    // Preset before the assignment: automatic averaging and a duty cycle, neither of which this
    // sensor type supports.
    cChannel.iAvMode = 0;
    cChannel.bDutyCycle = true;
    cChannel.dDutyCycle = 20.0;
    assign<MultiDlg, M>(cMulti, 0, 1);
    QWidget* pPanel = cMulti.getSettingsWidget();
    auto* pFilter = child<QComboBox>(pPanel, "cb_filter");
    // The panel shows "Manual" and locks the box, as it does with duty cycle and S-parameters. The
    // record keeps the user's own choice, which the tool tip tells, so it is there again for
    // another sensor.
    QCOMPARE(pFilter->currentIndex(), 1);
    QVERIFY(!pFilter->isEnabled());
    QVERIFY(!child<QCheckBox>(pPanel, "cb_dutycycle")->isChecked());
    QVERIFY(!child<QCheckBox>(pPanel, "cb_dutycycle")->isEnabled());
    QVERIFY(!child<QtNumericEdit>(pPanel, "le_dutycycle")->isEnabled());
    QVERIFY(!child<QCheckBox>(pPanel, "cb_spara")->isEnabled());
    QCOMPARE(child<QComboBox>(pPanel, "cb_spprofile")->count(), 0);
    QVERIFY2(pFilter->toolTip().contains("Auto is kept"), qPrintable(pFilter->toolTip()));
    // What the sensor forces is neither stored by an edit nor sent.
    child<QtNumericEdit>(pPanel, "le_offset")->setVal(2.0);
    QCOMPARE(cChannel.dOffset, 2.0);
    QCOMPARE(cChannel.iAvMode, 0);
    QVERIFY(cChannel.bDutyCycle);
    QCOMPARE(cChannel.dDutyCycle, 20.0);
    const CDeviceZrmZ::ContConfig cSent = M::worker(cMulti).getConfig()[0];
    QVERIFY(cSent.bEnabled && !cSent.bAvgAuto && !cSent.bDutyCycle);
}

void TestMultiDlg::missingSParaSetAndFrequencyClamp()
{
    set(s_pszUsb, "spd.list = 4:Cable\\n5:Adapter");
    MultiDlg cMulti;
    scan(cMulti, usbAndLan());
    assign<MultiDlg, M>(cMulti, 0, 1);
    MultiDlg::tSensorChannel& cChannel = M::channels(cMulti)[0];
    QCOMPARE(cChannel.slSParaProfiles.size(), 2);
    // The sensor has the sets 4 and 5. A stored 9 fits neither, the box falls back to its first
    // entry, and unlike a limited frequency this fallback does replace the stored value.
    cChannel.iSParaProfile = 9;
    M::update(cMulti);
    QCOMPARE(cChannel.iSParaProfile, 4); // entry 0's number, stored by the read-back
    // A frequency beyond the sensor's range is shown and handed on limited,
    // and kept as asked.
    cChannel.dFreq = cChannel.dFreqMax * 10.0;
    M::update(cMulti);
    auto* pFreq = child<QtNumericEdit>(cMulti.getSettingsWidget(), "le_foffset");
    QCOMPARE(pFreq->getDoubleValue(), cChannel.dFreqMax);
    QVERIFY2(pFreq->toolTip().contains("Limited to the range"), qPrintable(pFreq->toolTip()));
    M::transfer(cMulti);
    QCOMPARE(M::worker(cMulti).getConfig()[0].dFreq, cChannel.dFreqMax);
    QCOMPARE(cChannel.dFreq, cChannel.dFreqMax * 10.0);
}

void TestMultiDlg::unsupportedTypeStopsTheTransfer()
{
    MultiDlg cMulti;
    scan(cMulti, usbAndLan());
    assign<MultiDlg, M>(cMulti, 0, 1);
    assign<MultiDlg, M>(cMulti, 1, 2);
    M::transfer(cMulti);
    const QVector<CDeviceZrmZ::ContConfig> cBefore = M::worker(cMulti).getConfig();
    // Channel 4 becomes a copy of channel 1 with an unknown type, while channel 1 gets another
    // serial than its device has. This shows how far a transfer goes before it stops.
    M::channels(cMulti)[3] = M::channels(cMulti)[0];
    M::channels(cMulti)[3].sType = "NOSUCH";
    M::channels(cMulti)[3].sSerial = "1";
    M::channels(cMulti)[0].sSerial = "100938";
    M::devices(cMulti)[0]->SetSensorSerial("0");
    m_cLog.take();
    M::transfer(cMulti);
    QVERIFY(m_cLog.takeErrors().contains(
        QStringLiteral("Multi Channel Measurement: Sensor 'NOSUCH' is not supported!")));
    // Device 1 has already taken the new serial, since its channel comes before the failing one.
    // The worker's vector is replaced only as a whole, so it is still the one from before.
    QCOMPARE(M::devices(cMulti)[0]->GetSensorSerial(), QStringLiteral("100938"));
    QCOMPARE(M::worker(cMulti).getConfig().size(), 16);
    QCOMPARE(M::worker(cMulti).getConfig()[3].bEnabled, cBefore[3].bEnabled); // the last vector stays
    QVERIFY(!cBefore[3].bEnabled);
}

void TestMultiDlg::identification()
{
    MultiDlg cMulti;
    scan(cMulti, usbAndLan());
    assign<MultiDlg, M>(cMulti, 0, 1);
    assign<MultiDlg, M>(cMulti, 1, 2);
    // Stopped, the request is only stored; the start hands over no mark.
    child<QToolButton>(cMulti.getSettingsWidget(), "pb_ident")->click();
    QVector<CDeviceZrmZ::ContConfig> cConfig = M::worker(cMulti).getConfig();
    // The mark goes to channel 2, the one shown because it was assigned last.
    QVERIFY(cConfig[1].bIdentify && !cConfig[0].bIdentify);
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    cMulti.start();
    cConfig = M::worker(cMulti).getConfig();
    // start() hands over a fresh vector, in which the request made while stopped is gone and both
    // channels are still enabled.
    QVERIFY(!cConfig[0].bIdentify && !cConfig[1].bIdentify);
    QVERIFY(cConfig[0].bEnabled && cConfig[1].bEnabled);
    cMulti.stop();
    // Stopping is not finished when stop() returns. The test waits up to 10 seconds for the signal
    // before the window is destroyed.
    QTRY_COMPARE_WITH_TIMEOUT(cStopped.size(), 1, 10000);
}

void TestMultiDlg::screenshots()
{
    MultiDlg cMulti;
    scan(cMulti, usbAndLan() + QList<QStringList>({{"ZRM-Z00", "100", "", ""}}));
    for (int i = 0; i < 4; ++i)
        assign<MultiDlg, M>(cMulti, i, i + 1);
    cMulti.setDisableLCD(false);
    cMulti.resize(640, 480);
    cMulti.show();
    QString sError = screenshotOf(cMulti, "multidlg");
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
    cMulti.getSettingsWidget()->show();
    sError = screenshotOf(*cMulti.getSettingsWidget(), "multidlg_settings");
    QVERIFY2(sError.isEmpty(), qPrintable(sError));

    // init() defines two ZRMM3 only; two more are added here so that all four OTA channels show a
    // sensor.
    control(QStringLiteral(
        "define\n"
        "[USB0::0x1D7E::0x0195::300003::INSTR]\nmodel = sensor\nidn = VALDMARK,ZRMM3,1426.0001K02/300003,16.01.00\n"
        "[USB0::0x1D7E::0x0195::300004::INSTR]\nmodel = sensor\nidn = VALDMARK,ZRMM3,1426.0001K02/300004,16.01.00\n"));
    OTAMultiDlg cOta;
    scan(cOta, {{"ZRMM3", "300001", "", ""}, {"ZRMM3", "300002", "", ""}, {"ZRMM3", "300003", "", ""},
                {"ZRMM3", "300004", "", ""}});
    for (int i = 0; i < 4; ++i)
        assign<OTAMultiDlg, O>(cOta, i, i + 1);
    cOta.setDisableLCD(false);
    cOta.resize(640, 480);
    cOta.show();
    sError = screenshotOf(cOta, "otamultidlg");
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
    cOta.getSettingsWidget()->show();
    sError = screenshotOf(*cOta.getSettingsWidget(), "otamultidlg_settings");
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
}

// Supplies main() with the application object the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMultiDlg)
#include "tst_multidlg.moc"
