/*
 * Tests the marker configuration dialog and its antenna variant from the outside, finding the
 * controls by object name. The usual path is to fill a settings record, hand it over with
 * updateConfig(), change a control as a user would, and examine the record carried by
 * settingsChanged together with the state of the controls. Filling must stay silent, while a user
 * change sends one complete record. Further tests cover clamping, tab order, trace names and
 * layout. In the records, array index k belongs to the marker numbered k + 1 in the control names.
 */
#include "CDlgMarkers.h"
#include "CDlgOTAMarkers.h"
#include "QtNumericEdit.h"
#include "CLayoutCheck.h"
#include "CScreenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

typedef CDlgMarkers::CMarkerSettings Settings;

// Finds a descendant by type and object name. A name that exists on a control of another type
// counts as missing too.
template <typename T>
T *control(QWidget &cDialog, const QString &sName)
{
    T *p = cDialog.findChild<T *>(sName);
    // Ends the whole run with the name in the message, so callers may use the result without a
    // null check.
    if (!p)
        qFatal("no control %s", qPrintable(sName));
    return p;
}

QComboBox *combo(QWidget &d, const QString &s) { return control<QComboBox>(d, s); }
QCheckBox *check(QWidget &d, const QString &s) { return control<QCheckBox>(d, s); }
QtNumericEdit *field(QWidget &d, const QString &s) { return control<QtNumericEdit>(d, s); }
QLabel *label(QWidget &d, const QString &s) { return control<QLabel>(d, s); }

// The record is the first argument of the signal. The spy must hold at least one signal, as last()
// may not be called on an empty list.
Settings lastSent(const QSignalSpy &cSpy)
{
    return cSpy.last().at(0).value<Settings>();
}

} // namespace

// Qt Test runs each private slot as a test function of its own, so the tests build their own
// dialogs and share no state.
class TestDlgMarkers : public QObject
{
    Q_OBJECT

private slots:
    void defaultRecordState();
    void userChanges();
    void clampedValueWrittenBackOnNextChange();
    void fillingEmitsNothing();
    void tabOrder();
    void antennaTraceNames();
    void screenshots();
};

// With a value-initialised record the markers are off: their checkboxes stay usable while the
// controls that depend on them are disabled, yet already show their default texts and units.
void TestDlgMarkers::defaultRecordState()
{
    CDlgMarkers cDlg;
    QVERIFY(!cDlg.isVisible());
    const Settings tDefault{};
    cDlg.updateConfig(&tDefault);

    QCOMPARE(cDlg.windowTitle(), QString("Marker Configuration"));
    QVERIFY(!check(cDlg, "cb_rmkren")->isChecked());
    QVERIFY(check(cDlg, "cb_rmkren")->isEnabled());
    QVERIFY(!combo(cDlg, "cb_rmkrmode")->isEnabled());
    QVERIFY(!combo(cDlg, "cb_rmkrtrace")->isEnabled());
    QCOMPARE(combo(cDlg, "cb_rmkrtrace")->currentText(), QString("Average"));
    QCOMPARE(combo(cDlg, "cb_rmkrmode")->currentText(), QString("Fixed Time"));
    QCOMPARE(field(cDlg, "le_rmkrval")->getSuffix(), QString("s"));
    QCOMPARE(field(cDlg, "le_rmkrval")->getDoubleValue(), 0.0);
    QVERIFY(!field(cDlg, "le_rmkrval")->isEnabled());
    QCOMPARE(label(cDlg, "l_rmtxt")->text(), QString("Time"));
    for (int k = 1; k <= 4; ++k) {
        const QString n = QString::number(k);
        QVERIFY(!check(cDlg, "cb_dmkren_" + n)->isChecked());
        QVERIFY(check(cDlg, "cb_dmkren_" + n)->isEnabled());
        QCOMPARE(combo(cDlg, "cb_dmkrrelation_" + n)->currentText(), QString("to Reference"));
        // One entry for the reference and one for each of the three other delta markers.
        QCOMPARE(combo(cDlg, "cb_dmkrrelation_" + n)->count(), 4);
        QCOMPARE(combo(cDlg, "cb_dmkrtrace_" + n)->currentText(), QString("Average"));
        QCOMPARE(combo(cDlg, "cb_dmkrmode_" + n)->currentText(), QString("Fixed Time"));
        QCOMPARE(combo(cDlg, "cb_dmkrmode_" + n)->count(), 5);
        for (const char *pszCombo : {"cb_dmkrrelation_", "cb_dmkrtrace_", "cb_dmkrmode_"})
            QVERIFY(!combo(cDlg, pszCombo + n)->isEnabled());
        QtNumericEdit *pValue = field(cDlg, "le_dmkrval_" + n);
        QCOMPARE(pValue->getSuffix(), QString("s"));
        QCOMPARE(pValue->getDoubleValue(), 0.0);
        // The value field steps by 1 µs in time mode, while the exclusion field below steps by 1.
        QCOMPARE(pValue->getStepping(), 1e-6);
        QVERIFY(!pValue->isEnabled());
        QCOMPARE(label(cDlg, "l_dmtxt_" + n)->text(), QString("Time"));
        QVERIFY(!label(cDlg, "l_dmtxt_" + n)->isEnabled());
        QVERIFY(!field(cDlg, "le_dmkrxtval_" + n)->isEnabled());
        QCOMPARE(field(cDlg, "le_dmkrxtval_" + n)->getStepping(), 1.0);
        QVERIFY(!label(cDlg, "l_dmxttxt_" + n)->isEnabled());
    }
    // The relation combos leave out their own marker.
    QCOMPARE(combo(cDlg, "cb_dmkrrelation_3")->itemText(2), QString("to Delta 2"));
    // Marker 3 has no entry for itself, so from here on the combo index is one less than the
    // marker number.
    QCOMPARE(combo(cDlg, "cb_dmkrrelation_3")->itemText(3), QString("to Delta 4"));
}

// Each case starts from a record, makes one user change, then checks the
// record sent and the controls; every change sends exactly one record.
void TestDlgMarkers::userChanges()
{
    // fnRecord prepares the record before the dialog is filled, fnChange must cause exactly one
    // signal, and fnCheck receives the record from that signal and the dialog.
    struct Case
    {
        const char *pszName;
        std::function<void(Settings &)> fnRecord;
        std::function<void(QWidget &)> fnChange;
        std::function<void(const Settings &, QWidget &)> fnCheck;
    };
    // Switches on delta marker 2, which is index 1. Time, level and exclusion time differ from one
    // another, so a value that lands in the wrong member shows up.
    const auto deltaTwoOn = [](Settings &t) {
        t.bDeltaEnabled[1] = true;
        t.dDeltaTime[1] = 20e-6;
        t.dDeltaLevel[1] = -3.0;
        t.dDeltaExclTime[1] = 5e-6;
    };
    const Case acCases[] = {
        {"reference on", [](Settings &) {}, [](QWidget &d) { check(d, "cb_rmkren")->setChecked(true); },
         [](const Settings &t, QWidget &d) {
             QVERIFY(t.bRefEnabled);
             QVERIFY(combo(d, "cb_rmkrtrace")->isEnabled());
             QVERIFY(field(d, "le_rmkrval")->isEnabled());
         }},
        {"delta 2 related to delta 3", deltaTwoOn,
         [](QWidget &d) { combo(d, "cb_dmkrrelation_2")->setCurrentIndex(2); },
         [](const Settings &t, QWidget &) { QCOMPARE(t.iDeltaRef[1], 3); }},
        {"delta 2 related to delta 1",
         [&](Settings &t) {
             deltaTwoOn(t);
             t.iDeltaRef[1] = 3;
         },
         [](QWidget &d) {
             // For delta 2 the entries are reference, delta 1, delta 3 and delta 4, so the stored
             // marker number 3 appears as index 2. Index 1 below stands for delta 1, where number
             // and index agree.
             QCOMPARE(combo(d, "cb_dmkrrelation_2")->currentIndex(), 2);
             combo(d, "cb_dmkrrelation_2")->setCurrentIndex(1);
         },
         [](const Settings &t, QWidget &) { QCOMPARE(t.iDeltaRef[1], 1); }},
        {"delta 2 to Next Peak", deltaTwoOn, [](QWidget &d) { combo(d, "cb_dmkrmode_2")->setCurrentIndex(4); },
         [](const Settings &t, QWidget &d) {
             QCOMPARE(t.eDeltaMode[1], CDlgMarkers::MRK_NEXT_PEAK_FWD);
             // One field edits the time or the level depending on the mode. Changing the mode must
             // not write the old field content into the other member: the time stays 20 µs while
             // the field now shows -3 dB.
             QCOMPARE(t.dDeltaTime[1], 20e-6);
             QtNumericEdit *pValue = field(d, "le_dmkrval_2");
             QCOMPARE(pValue->getSuffix(), QString("dB"));
             QCOMPARE(pValue->getDoubleValue(), -3.0);
             QCOMPARE(pValue->getMinVal(), -40.0);
             QCOMPARE(pValue->getMaxVal(), 40.0);
             QCOMPARE(pValue->getStepping(), 1.0);
             QCOMPARE(label(d, "l_dmtxt_2")->text(), QString("Level"));
             // The exclusion field is used by the peak and Δ Level modes and is disabled for a
             // fixed time.
             QVERIFY(field(d, "le_dmkrxtval_2")->isEnabled());
             QVERIFY(label(d, "l_dmxttxt_2")->isEnabled());
         }},
        {"delta 2 back to Fixed Time",
         [&](Settings &t) {
             deltaTwoOn(t);
             // Starts in a level mode, so going to index 0 has to bring back unit, step and the
             // stored 20 µs from the record.
             t.eDeltaMode[1] = CDlgMarkers::MRK_NEXT_PEAK_BACK;
         },
         [](QWidget &d) { combo(d, "cb_dmkrmode_2")->setCurrentIndex(0); },
         [](const Settings &t, QWidget &d) {
             QCOMPARE(t.eDeltaMode[1], CDlgMarkers::MRK_FIXED_TIME);
             QCOMPARE(t.dDeltaLevel[1], -3.0);
             QtNumericEdit *pValue = field(d, "le_dmkrval_2");
             QCOMPARE(pValue->getSuffix(), QString("s"));
             QCOMPARE(pValue->getDoubleValue(), 20e-6);
             QCOMPARE(pValue->getStepping(), 1e-6);
             QCOMPARE(label(d, "l_dmtxt_2")->text(), QString("Time"));
             QVERIFY(!field(d, "le_dmkrxtval_2")->isEnabled());
             QVERIFY(!label(d, "l_dmxttxt_2")->isEnabled());
         }},
        {"level and exclusion of a Δ Level marker",
         [&](Settings &t) {
             deltaTwoOn(t);
             t.eDeltaMode[1] = CDlgMarkers::MRK_DELTA_LEVEL_BACK;
         },
         [](QWidget &d) { field(d, "le_dmkrxtval_2")->setVal(7e-6); },
         [](const Settings &t, QWidget &d) {
             // The edit reaches the exclusion time alone; level and time keep the values from
             // deltaTwoOn.
             QCOMPARE(t.dDeltaExclTime[1], 7e-6);
             QCOMPARE(t.dDeltaLevel[1], -3.0);
             QCOMPARE(t.dDeltaTime[1], 20e-6);
             // A refill in a unit that did not change keeps the 1 s step.
             QCOMPARE(field(d, "le_dmkrxtval_2")->getStepping(), 1.0);
         }},
        {"Auto Peak",
         [](Settings &t) {
             t.bRefEnabled = true;
             t.dRefTime = 30e-6;
         },
         [](QWidget &d) { combo(d, "cb_rmkrmode")->setCurrentIndex(1); },
         [](const Settings &t, QWidget &d) {
             QVERIFY(t.bRefAutoPeak);
             // Auto Peak disables the time field but keeps the stored time of 30 µs in the record.
             QCOMPARE(t.dRefTime, 30e-6);
             QVERIFY(!field(d, "le_rmkrval")->isEnabled());
             QVERIFY(combo(d, "cb_rmkrtrace")->isEnabled());
         }},
        {"reference off",
         [](Settings &t) {
             t.bRefEnabled = true;
             t.bRefAutoPeak = true;
         },
         [](QWidget &d) { check(d, "cb_rmkren")->setChecked(false); },
         [](const Settings &t, QWidget &d) {
             QVERIFY(!t.bRefEnabled);
             // The mode combo is disabled along with the trace combo, even though the record had
             // Auto Peak set.
             QVERIFY(!combo(d, "cb_rmkrmode")->isEnabled());
             QVERIFY(!combo(d, "cb_rmkrtrace")->isEnabled());
         }},
        {"a record naming its own marker",
         [](Settings &t) {
             t.bDeltaEnabled[0] = true;
             // Marker 1 refers to itself here and marker 3 does so below. Their combos have no
             // such entry, so the one before it is selected: the reference for marker 1 and delta
             // 2 for marker 3.
             t.iDeltaRef[0] = 1;
             t.bDeltaEnabled[2] = true;
             t.iDeltaRef[2] = 3;
         },
         [](QWidget &d) {
             QCOMPARE(combo(d, "cb_dmkrrelation_1")->currentText(), QString("to Reference"));
             QCOMPARE(combo(d, "cb_dmkrrelation_3")->currentText(), QString("to Delta 2"));
             // An unrelated change is enough to send the record, and with it the replaced
             // relations 0 and 2.
             combo(d, "cb_dmkrtrace_1")->setCurrentIndex(1);
         },
         [](const Settings &t, QWidget &) {
             QCOMPARE(t.iDeltaTrace[0], 1);
             QCOMPARE(t.iDeltaRef[0], 0);
             QCOMPARE(t.iDeltaRef[2], 2);
         }},
        {"results travel unchanged",
         [](Settings &t) {
             // The dialog has no controls for these result members; they have to come back in the
             // sent record as they went in.
             t.bRefValid = true;
             t.dRefPosLevel = 0.25;
             t.dDeltaPosTime[3] = 1.5;
             t.bDeltaValid[3] = true;
         },
         [](QWidget &d) { check(d, "cb_dmkren_4")->setChecked(true); },
         [](const Settings &t, QWidget &) {
             QVERIFY(t.bDeltaEnabled[3]);
             QVERIFY(t.bRefValid);
             QCOMPARE(t.dRefPosLevel, 0.25);
             QCOMPARE(t.dDeltaPosTime[3], 1.5);
             QVERIFY(t.bDeltaValid[3]);
         }},
    };
    for (const Case &c : acCases) {
        // A new dialog per case keeps the changes of one case out of the next.
        CDlgMarkers cDlg;
        Settings tRecord{};
        c.fnRecord(tRecord);
        cDlg.updateConfig(&tRecord);
        // The spy is attached after the fill, so it counts the signals of the user change alone.
        QSignalSpy cSpy(&cDlg, &CDlgMarkers::settingsChanged);
        c.fnChange(cDlg);
        // QFAIL leaves the test function, so lastSent() is not reached with an empty spy.
        if (cSpy.count() != 1)
            QFAIL(qPrintable(QString("%1: %2 records sent").arg(c.pszName).arg(cSpy.count())));
        c.fnCheck(lastSent(cSpy), cDlg);
        // A failed check inside fnCheck returns from the lambda only, so the case is named here to
        // make the failure traceable.
        if (QTest::currentTestFailed())
            qWarning("in case: %s", c.pszName);
    }
}

// Values outside a field's range are shown clamped, but filling does not report this. The clamped
// values reach the record with the next user change, whichever control it comes from.
void TestDlgMarkers::clampedValueWrittenBackOnNextChange()
{
    CDlgMarkers cDlg;
    Settings tRecord{};
    tRecord.bRefEnabled = true;
    tRecord.dRefTime = 0.5;
    tRecord.bDeltaEnabled[0] = true;
    tRecord.eDeltaMode[0] = CDlgMarkers::MRK_DELTA_LEVEL_FWD;
    tRecord.dDeltaLevel[0] = -55.0;
    tRecord.dDeltaTime[0] = 0.7; // not used by the level mode, kept
    // Attached before the fill, unlike in userChanges(), because the silence of the fill is
    // checked as well.
    QSignalSpy cSpy(&cDlg, &CDlgMarkers::settingsChanged);
    cDlg.updateConfig(&tRecord);
    // The reference time of 0.5 s is limited to 0.1 s, and the level of -55 dB to -40 dB.
    QCOMPARE(field(cDlg, "le_rmkrval")->getDoubleValue(), 0.1);
    QCOMPARE(field(cDlg, "le_dmkrval_1")->getDoubleValue(), -40.0);
    QCOMPARE(cSpy.count(), 0);

    // Marker 2 has nothing to do with the clamped fields, which shows that the whole record is
    // gathered on a change.
    check(cDlg, "cb_dmkren_2")->setChecked(true);
    QCOMPARE(cSpy.count(), 1);
    const Settings t = lastSent(cSpy);
    QCOMPARE(t.dRefTime, 0.1);
    QCOMPARE(t.dDeltaLevel[0], -40.0);
    // In a level mode the field shows the level, so the time is not read back from it and 0.7
    // survives.
    QCOMPARE(t.dDeltaTime[0], 0.7);
}

void TestDlgMarkers::fillingEmitsNothing()
{
    CDlgMarkers cDlg;
    // Attached before the first fill, so it covers all three updateConfig() calls of this test.
    QSignalSpy cSpy(&cDlg, &CDlgMarkers::settingsChanged);
    Settings tRecord{};
    tRecord.bRefEnabled = true;
    tRecord.bRefAutoPeak = true;
    tRecord.iRefTrace = 2;
    for (int k = 0; k < 4; ++k) {
        tRecord.bDeltaEnabled[k] = true;
        // Gives the four markers modes 1 to 4, the ones other than Fixed Time.
        tRecord.eDeltaMode[k] = CDlgMarkers::MrkMode(k + 1);
        // Yields 2, 3, 4 and 0 for markers 1 to 4, so none of them refers to itself.
        tRecord.iDeltaRef[k] = (k + 2) % 5;
        tRecord.dDeltaLevel[k] = 99.0; // clamped by the field
    }
    cDlg.updateConfig(&tRecord);
    // A null record is accepted without a signal and leaves the controls as filled before; the two
    // text and index checks below still see the first record.
    cDlg.updateConfig(nullptr);
    QCOMPARE(cSpy.count(), 0);
    QCOMPARE(combo(cDlg, "cb_rmkrtrace")->currentText(), QString("Random"));
    QCOMPARE(combo(cDlg, "cb_dmkrmode_4")->currentIndex(), 4);

    // A mode outside the combo leaves it without a selection and is neither kind.
    QVERIFY(!CDlgMarkers::IsTimeMarker(CDlgMarkers::MrkMode(7)));
    QVERIFY(!CDlgMarkers::IsLevelMarker(CDlgMarkers::MrkMode(-1)));
    QVERIFY(CDlgMarkers::IsSecondaryInputMarker(CDlgMarkers::MRK_DELTA_LEVEL_BACK));
    tRecord.eDeltaMode[0] = CDlgMarkers::MrkMode(7);
    cDlg.updateConfig(&tRecord);
    QCOMPARE(combo(cDlg, "cb_dmkrmode_1")->currentIndex(), -1);
    // The marker is enabled in the record, but without a known mode neither of its fields can be
    // edited.
    QVERIFY(!field(cDlg, "le_dmkrval_1")->isEnabled());
    QVERIFY(!field(cDlg, "le_dmkrxtval_1")->isEnabled());
    QCOMPARE(cSpy.count(), 0);
}

// Follows Qt's focus chain from the reference checkbox and compares the first 23 names: 7 listed
// directly plus 4 for each of the 4 delta markers. The walk stops there, so controls that come
// later in the chain, such as the exclusion fields, are not covered.
void TestDlgMarkers::tabOrder()
{
    CDlgMarkers cDlg;
    QStringList cExpected = {"cb_rmkren", "cb_dmkren_1", "cb_dmkren_2", "cb_dmkren_3", "cb_dmkren_4",
                             "cb_rmkrtrace", "le_rmkrval"};
    for (int k = 1; k <= 4; ++k) {
        const QString n = QString::number(k);
        cExpected << "cb_dmkrtrace_" + n << "cb_dmkrrelation_" + n << "cb_dmkrmode_" + n << "le_dmkrval_" + n;
    }
    QStringList cChain;
    QWidget *pWidget = check(cDlg, "cb_rmkren");
    while (cChain.size() < cExpected.size()) {
        // Skips helper widgets that Tab does not reach. The policy does not depend on the enabled
        // state, so disabled controls are collected as well.
        if (pWidget->focusPolicy() & Qt::TabFocus)
            cChain << pWidget->objectName();
        // The chain is a ring, so this never returns null, and the walk passes the starting
        // checkbox again if too few controls are found.
        pWidget = pWidget->nextInFocusChain();
    }
    QCOMPARE(cChain, cExpected);
}

// Both dialogs get the same record, and the same trace index 2 must read differently in each.
void TestDlgMarkers::antennaTraceNames()
{
    CDlgMarkers cPlain;
    CDlgOTAMarkers cAntenna;
    Settings tRecord{};
    tRecord.iDeltaTrace[0] = 2;
    cPlain.updateConfig(&tRecord);
    cAntenna.updateConfig(&tRecord);
    QCOMPARE(combo(cAntenna, "cb_dmkrtrace_1")->currentText(), QString("Antenna 3"));
    QCOMPARE(combo(cPlain, "cb_dmkrtrace_1")->currentText(), QString("Random"));
    QCOMPARE(cAntenna.objectName(), QString("DlgOTAMarkers"));
    QCOMPARE(cPlain.objectName(), QString("DlgMarkers"));
    QCOMPARE(cAntenna.windowTitle(), QString("Marker Configuration"));

    // The antenna dialog edits the same way.
    QSignalSpy cSpy(&cAntenna, &CDlgOTAMarkers::settingsChanged);
    // Marker 3 is off in this record. setCurrentIndex() works on a disabled combo too, and the
    // change is still sent.
    combo(cAntenna, "cb_dmkrmode_3")->setCurrentIndex(1);
    QCOMPARE(cSpy.count(), 1);
    QCOMPARE(lastSent(cSpy).eDeltaMode[2], CDlgMarkers::MRK_DELTA_LEVEL_BACK);
}

// Fills the dialogs with a mix of states for the pictures and then checks that no content is cut
// off.
void TestDlgMarkers::screenshots()
{
    Settings tRecord{};
    tRecord.bRefEnabled = true;
    tRecord.dRefTime = 12e-6;
    for (int k = 0; k < 4; ++k) {
        // Leaves marker 4 off, so enabled and disabled rows both appear.
        tRecord.bDeltaEnabled[k] = k != 3;
        tRecord.eDeltaMode[k] = CDlgMarkers::MrkMode(k);
        // Relates each marker to the one before it: marker 1 to the reference, marker 2 to delta 1
        // and so on.
        tRecord.iDeltaRef[k] = k;
        // Gives 5, 10, 15 and 20 µs; the levels below run 0, -3, -6 and -9 dB.
        tRecord.dDeltaTime[k] = 5e-6 * (k + 1);
        tRecord.dDeltaLevel[k] = -3.0 * k;
        tRecord.dDeltaExclTime[k] = 1e-6 * k;
    }
    CDlgMarkers cPlain;
    CDlgOTAMarkers cAntenna;
    cPlain.updateConfig(&tRecord);
    // Set between the two fills, so the antenna dialog is filled with Auto Peak and the plain one
    // with a fixed time.
    tRecord.bRefAutoPeak = true;
    cAntenna.updateConfig(&tRecord);
    cPlain.show();
    cAntenna.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cAntenna));
    // The scroll bars follow the layouts, which the event loop settles.
    QCoreApplication::processEvents();
    QCOMPARE(saveScreenshot(cPlain, "dlg-markers"), QString());
    QCOMPARE(saveScreenshot(cAntenna, "dlg-ota-markers"), QString());
    for (QWidget* pDialog : {static_cast<QWidget*>(&cPlain), static_cast<QWidget*>(&cAntenna)}) {
        const QString sCut = LayoutCheck::cutOff(*pDialog, Qt::Horizontal | Qt::Vertical);
        // The returned text is the failure message; an empty one means nothing was reported as cut
        // off.
        QVERIFY2(sCut.isEmpty(), qPrintable(sCut));
    }
}

// Supplies main() with an application object. The class with Q_OBJECT is defined in a .cpp file,
// so its moc output has to be included after it.
QTEST_MAIN(TestDlgMarkers)
#include "tst_dlgmarkers.moc"
