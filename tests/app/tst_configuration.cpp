/*
 * Drives the settings dialog through its named child widgets and checks how values travel between
 * the CPrgSettings record given to it, its controls and the module switches in an ini file below
 * the home folder. updateConfig() fills the controls from record and file; apply(), or a click on
 * pb_apply or pb_ok, stores them back. Each test builds its own record and dialog, and init()
 * removes the ini file first, so no switches pass from one test to the next. The last test shows
 * each tab under the program's style sheet and looks for cut-off content.
 */
#include "CDlgConfiguration.h"
#include "CPrgSettings.h"
#include "CLayoutCheck.h"
#include "CScreenshot.h"
#include "CStyleSheetRepository.h"

#include <QtTest>
#include <QtWidgets>

namespace {

QString modulesFile()
{
    // The path follows the home folder and does not consult XDG_CONFIG_HOME, so the tests see the
    // dialog's switches only if it uses this same place.
    return QDir::homePath() + "/.config/Valdmark/Lumetra/measurements.ini";
}

// A record as the settings file gives it, every field set.
CPrgSettings storedRecord()
{
    // Tests count on these numbers surviving a fill and an apply() unchanged, so they must lie
    // inside the spin boxes' ranges: 250 for the trace update stays 250, where 50 would come back
    // as 100.
    CPrgSettings cRec;
    cRec.bEnableSensorTimo = true;
    cRec.iSensorTimo = 15000;
    cRec.bEnableMeasTimo = false;
    cRec.iMeasTimo = 10000;
    cRec.bDisableTraceTransparency = true;
    cRec.bEnableTraceURate = true;
    cRec.iTraceURate = 250;
    cRec.bEnableTracePoints = true;
    cRec.iTracePoints = 2000;
    cRec.sOptions = "A;B\n\nC";
    cRec.bCtcNoInvert = true;
    cRec.bCtcCustomSize = true;
    cRec.iCtcWidth = 1024;
    cRec.iCtcHeight = 768;
    cRec.bDisableLcd = false;
    cRec.bDisableAntiAliasing = true;
    cRec.sListSep = ",";
    cRec.iTracePConv = 0;
    return cRec;
}

} // namespace

class TestConfiguration : public QObject
{
    Q_OBJECT

    template <typename T>
    T* control(CDlgConfiguration& cDlg, const char* pName)
    {
        // A missing name and a wrong widget type both give null. qFatal then ends the whole test
        // program, so callers may use the result unchecked; QVERIFY cannot stand here because it
        // returns without a value.
        T* pControl = cDlg.findChild<T*>(pName);
        if (!pControl)
            qFatal("no control %s", pName);
        return pControl;
    }

private slots:
    // Runs before each test function and each data row. Without the file, all five module switches
    // start as on.
    void init() { QFile::remove(modulesFile()); }

    void fillFromRecordAndSwitches()
    {
        CPrgSettings cRec = storedRecord();
        // The dialog keeps working on this very record, and apply() changes it, so the record is
        // declared first and outlives the dialog.
        CDlgConfiguration cDlg(nullptr, &cRec);
        cDlg.updateConfig();
        for (const char* pBox : {"cb_en_ota", "cb_en_tsl", "cb_en_stat", "cb_en_script", "cb_en_multi"})
            QVERIFY2(control<QCheckBox>(cDlg, pBox)->isChecked(), pBox);
        QVERIFY(control<QCheckBox>(cDlg, "cb_sensortimo")->isChecked());
        QCOMPARE(control<QSpinBox>(cDlg, "sb_sensortimo")->value(), 15000);
        QVERIFY(!control<QCheckBox>(cDlg, "cb_meastimo")->isChecked());
        QCOMPARE(control<QSpinBox>(cDlg, "sb_traceupdate")->value(), 250);
        QCOMPARE(control<QSpinBox>(cDlg, "sb_tracepoints")->value(), 2000);
        QCOMPARE(control<QPlainTextEdit>(cDlg, "le_options")->toPlainText(), QString("A;B\n\nC"));
        QVERIFY(control<QCheckBox>(cDlg, "cb_usecusomsize")->isChecked());
        QCOMPARE(control<QSpinBox>(cDlg, "sb_width")->value(), 1024);
        QCOMPARE(control<QSpinBox>(cDlg, "sb_height")->value(), 768);
        QVERIFY(control<QCheckBox>(cDlg, "cb_noantialiasing")->isChecked());
        QCOMPARE(control<QLineEdit>(cDlg, "le_listsep")->text(), QString(","));
        QVERIFY(control<QRadioButton>(cDlg, "rb_pow_abs")->isChecked());

        {
            // The inner scope destroys the QSettings object, which writes its pending values to
            // disk before updateConfig() reads the file.
            QSettings cModules(modulesFile(), QSettings::IniFormat);
            cModules.setValue("Modules/TSL", false);
            cModules.setValue("Modules/SCR", false);
        }
        cDlg.updateConfig();
        QVERIFY(!control<QCheckBox>(cDlg, "cb_en_tsl")->isChecked());
        QVERIFY(!control<QCheckBox>(cDlg, "cb_en_script")->isChecked());
        // STAT has no key in the file just written; a missing key counts as on even when the file
        // exists.
        QVERIFY(control<QCheckBox>(cDlg, "cb_en_stat")->isChecked());
    }

    void applyStoresSwitchesAndRecord()
    {
        CPrgSettings cRec = storedRecord();
        CDlgConfiguration cDlg(nullptr, &cRec);
        cDlg.updateConfig();
        QSignalSpy cChanged(&cDlg, &CDlgConfiguration::settingsChanged);

        control<QCheckBox>(cDlg, "cb_en_tsl")->setChecked(false);
        control<QCheckBox>(cDlg, "cb_en_multi")->setChecked(false);
        control<QCheckBox>(cDlg, "cb_meastimo")->setChecked(true);
        control<QSpinBox>(cDlg, "sb_meastimo")->setValue(45000);
        control<QSpinBox>(cDlg, "sb_tracepoints")->setValue(3000);
        control<QCheckBox>(cDlg, "cb_nolcd")->setChecked(true);
        control<QCheckBox>(cDlg, "cb_disabletracetransp")->setChecked(false);
        control<QPlainTextEdit>(cDlg, "le_options")->setPlainText("X;Y");
        control<QLineEdit>(cDlg, "le_listsep")->setText("\t");
        QTest::mouseClick(control<QPushButton>(cDlg, "pb_apply"), Qt::LeftButton);
        // Nine controls were changed, but one apply gives one signal, not one for each field.
        QCOMPARE(cChanged.size(), 1);

        QSettings cModules(modulesFile(), QSettings::IniFormat);
        cModules.beginGroup("Modules");
        // The switches left alone are written too: only TSL and MULT were changed, yet all five
        // keys are there.
        QCOMPARE(cModules.childKeys().size(), 5);
        QCOMPARE(cModules.value("OTA").toBool(), true);
        QCOMPARE(cModules.value("TSL").toBool(), false);
        QCOMPARE(cModules.value("STAT").toBool(), true);
        QCOMPARE(cModules.value("SCR").toBool(), true);
        QCOMPARE(cModules.value("MULT").toBool(), false);

        QVERIFY(cRec.bEnableMeasTimo);
        QCOMPARE(cRec.iMeasTimo, 45000);
        QCOMPARE(cRec.iTracePoints, 3000);
        QVERIFY(cRec.bDisableLcd);
        QVERIFY(!cRec.bDisableTraceTransparency);
        QCOMPARE(cRec.sOptions, QString("X;Y"));
        QCOMPARE(cRec.sListSep, QString("\t"));
        // Fields left alone keep their values.
        QCOMPARE(cRec.iSensorTimo, 15000);
        QCOMPARE(cRec.iCtcWidth, 1024);
        QVERIFY(cRec.bCtcNoInvert);
        QCOMPARE(cRec.iTracePConv, 0);
    }

    void valuesOutsideTheRanges()
    {
        CPrgSettings cRec = storedRecord();
        cRec.iTraceURate = 50;
        cRec.iSensorTimo = 0;
        CDlgConfiguration cDlg(nullptr, &cRec);
        cDlg.updateConfig();
        // The spin box raises 50 to its minimum of 100. Filling alone leaves the record at 50;
        // only apply() stores the limited value, and likewise turns a sensor timeout of 0 into
        // 1000.
        QCOMPARE(control<QSpinBox>(cDlg, "sb_traceupdate")->value(), 100);
        QCOMPARE(cRec.iTraceURate, 50);
        cDlg.apply();
        QCOMPARE(cRec.iTraceURate, 100);
        QCOMPARE(cRec.iSensorTimo, 1000);
    }

    void powerConversion_data()
    {
        QTest::addColumn<int>("iStored");
        QTest::addColumn<bool>("bClip");
        QTest::newRow("absolute") << 0 << false;
        QTest::newRow("clip") << 1 << true;
        // A stored 2 is shown as clip, and apply() then normalises it to 1.
        QTest::newRow("other value") << 2 << true;
    }
    void powerConversion()
    {
        QFETCH(int, iStored);
        QFETCH(bool, bClip);
        CPrgSettings cRec = storedRecord();
        cRec.iTracePConv = iStored;
        CDlgConfiguration cDlg(nullptr, &cRec);
        cDlg.updateConfig();
        QCOMPARE(control<QRadioButton>(cDlg, "rb_pow_clip")->isChecked(), bClip);
        QCOMPARE(control<QRadioButton>(cDlg, "rb_pow_abs")->isChecked(), !bClip);
        cDlg.apply();
        QCOMPARE(cRec.iTracePConv, bClip ? 1 : 0);
        // The buttons exclude each other, so the change is made by checking the other one. The row
        // "other value" thus goes from 2 to 1 and then to 0.
        control<QRadioButton>(cDlg, bClip ? "rb_pow_abs" : "rb_pow_clip")->setChecked(true);
        cDlg.apply();
        QCOMPARE(cRec.iTracePConv, bClip ? 0 : 1);
    }

    void cancelRestoresEscapeKeeps()
    {
        CPrgSettings cRec = storedRecord();
        CDlgConfiguration cDlg(nullptr, &cRec);
        cDlg.updateConfig();
        QSignalSpy cChanged(&cDlg, &CDlgConfiguration::settingsChanged);

        cDlg.show();
        control<QCheckBox>(cDlg, "cb_nolcd")->setChecked(true);
        control<QCheckBox>(cDlg, "cb_en_ota")->setChecked(false);
        // Escape only hides the dialog: the edited controls keep their state and nothing is
        // stored.
        QTest::keyClick(&cDlg, Qt::Key_Escape);
        QVERIFY(!cDlg.isVisible());
        QVERIFY(control<QCheckBox>(cDlg, "cb_nolcd")->isChecked());
        QVERIFY(!control<QCheckBox>(cDlg, "cb_en_ota")->isChecked());

        cDlg.show();
        // No edit follows the second show(), so Cancel has to undo those made before Escape,
        // taking cb_nolcd back from the record and cb_en_ota back to its default of on.
        QTest::mouseClick(control<QPushButton>(cDlg, "pb_cancel"), Qt::LeftButton);
        QVERIFY(!cDlg.isVisible());
        QVERIFY(!control<QCheckBox>(cDlg, "cb_nolcd")->isChecked());
        QVERIFY(control<QCheckBox>(cDlg, "cb_en_ota")->isChecked());
        QVERIFY(!cRec.bDisableLcd);
        QCOMPARE(cChanged.size(), 0);
        QVERIFY(!QFile::exists(modulesFile()));

        cDlg.show();
        control<QCheckBox>(cDlg, "cb_nolcd")->setChecked(true);
        QTest::mouseClick(control<QPushButton>(cDlg, "pb_ok"), Qt::LeftButton);
        QVERIFY(!cDlg.isVisible());
        QCOMPARE(cDlg.result(), int(QDialog::Accepted));
        QVERIFY(cRec.bDisableLcd);
        // The count was still 0 after Escape and Cancel, so this one signal comes from OK.
        QCOMPARE(cChanged.size(), 1);
    }

    void unsupportedUsbFeatures()
    {
        CPrgSettings cRec;
        CDlgConfiguration cDlg(nullptr, &cRec);
        // One call asks to enable and the other to disable, yet both must end in the "not
        // supported" text with all four buttons disabled.
        cDlg.ld_enable();
        cDlg.ss_disable();
        QCOMPARE(control<QLabel>(cDlg, "l_ldmode")->text(), QString("LD mode is not supported."));
        QCOMPARE(control<QLabel>(cDlg, "l_suspend")->text(), QString("Selective suspend mode is not supported."));
        for (const char* pButton : {"pb_ld_on", "pb_ld_off", "pb_ss_on", "pb_ss_off"})
            QVERIFY2(!control<QPushButton>(cDlg, pButton)->isEnabled(), pButton);

        QTreeWidget* pTree = control<QTreeWidget>(cDlg, "tw_sensors");
        QTest::mouseClick(control<QPushButton>(cDlg, "pb_readusbtree"), Qt::LeftButton);
        QCOMPARE(pTree->topLevelItemCount(), 0);
        QCOMPARE(pTree->columnCount(), 1);
        QVERIFY(pTree->isHeaderHidden());
    }

    void emptiedListSeparator()
    {
        CPrgSettings cRec = storedRecord();
        CDlgConfiguration cDlg(nullptr, &cRec);
        cDlg.updateConfig();
        control<QLineEdit>(cDlg, "le_listsep")->clear();
        cDlg.apply();
        // An empty separator is never stored: apply() puts ";" into the record and also back into
        // the control.
        QCOMPARE(cRec.sListSep, QString(";"));
        QCOMPARE(control<QLineEdit>(cDlg, "le_listsep")->text(), QString(";"));
        QCOMPARE(control<QLineEdit>(cDlg, "le_listsep")->maxLength(), 8);
    }

    // In the program's style sheet, at the dialog's own size.
    void screenshots()
    {
        qApp->setStyleSheet(CStyleSheetRepository::createAppStylesheet());
        // A failed check returns early, so a guard resets the application-wide sheet. Being
        // declared before the dialog, it runs after the dialog is destroyed.
        const auto cPlain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        CPrgSettings cRec = storedRecord();
        CDlgConfiguration cDlg(nullptr, &cRec);
        cDlg.updateConfig();
        QTabWidget* pTabs = control<QTabWidget>(cDlg, "tabWidget");
        // The loop below indexes aNames by the tab count, so this check also keeps it within the
        // eight names, which must follow the tab order.
        QCOMPARE(pTabs->count(), 8);
        QCOMPARE(pTabs->currentIndex(), 0);
        QCOMPARE(cDlg.windowTitle(), QString("Program Settings"));
        cDlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cDlg));
        const char* aNames[] = {"measurements", "dataformat", "drawing", "hardcopy",
                                "timeout",      "usb",        "sensors", "debug"};
        for (int i = 0; i < pTabs->count(); ++i) {
            pTabs->setCurrentIndex(i);
            // An empty string means success; otherwise the comparison prints the returned text.
            QCOMPARE(saveScreenshot(cDlg, QStringLiteral("preferences_") + aNames[i]), QString());
            const QString sCut = LayoutCheck::cutOff(cDlg, Qt::Horizontal | Qt::Vertical);
            QVERIFY2(sCut.isEmpty(), qPrintable(sCut));
        }
    }
};

// Provides main() with the QApplication that widgets need.
QTEST_MAIN(TestConfiguration)
#include "tst_configuration.moc"
