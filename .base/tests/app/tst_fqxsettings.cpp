/*
 * Checks the FQX settings dialog as the link between three things: a caller-owned record, the
 * dialog's controls and an INI file. Each test gives the dialog a record pointer, loads or saves
 * through QSettings, then compares record, controls and keys. A signal spy tells user edits, which
 * report a change, from loading, which must stay silent. The tests share no state, as each one
 * builds its own dialog and starts from a freshly deleted INI file.
 */
#include "CFqxSettings.h"
#include "DlgFQXSettings.h"
#include "QtNumericEdit.h"
#include "CScreenshot.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Deletes what an earlier run left under the same name, so a test starts without stored keys. The
// directory is created first because it may not exist yet in the home directory.
QString iniFile(const QString& sName)
{
    const QString sPath = QDir::homePath() + "/fqx/" + sName + ".ini";
    QDir().mkpath(QFileInfo(sPath).path());
    QFile::remove(sPath);
    return sPath;
}

// A record unlike the stored defaults in every field.
CFqxSettings oddRecord()
{
    CFqxSettings cRec;
    cRec.refSource = 1;
    cRec.refFrequency = 5e7;
    cRec.attenuation = 2;
    cRec.freqTracking = true;
    cRec.filter = FQX_FILTER_NORM;
    cRec.resBandwidth = 2e6;
    cRec.averagingType = 2;
    return cRec;
}

} // namespace

class TestFqxSettings : public QObject
{
    Q_OBJECT

    template <typename T>
    T* control(DlgFQXSettings& cDlg, const char* pName)
    {
        // Looks a control up by its object name, so these tests depend on the names set in the
        // dialog; findChild gives null for an unknown name or a wrong type.
        return cDlg.findChild<T*>(pName);
    }
    int index(DlgFQXSettings& cDlg, const char* pName) { return control<QComboBox>(cDlg, pName)->currentIndex(); }
    double value(DlgFQXSettings& cDlg, const char* pName)
    {
        return control<QtNumericEdit>(cDlg, pName)->getDoubleValue();
    }

private slots:
    void missingGroupGivesDefaults()
    {
        // Starting from values unlike the defaults proves that the read assigns each field: a
        // skipped one would keep its odd value, such as 5e7 for the reference frequency.
        CFqxSettings cRec = oddRecord();
        DlgFQXSettings cDlg(nullptr, Qt::WindowFlags(), &cRec);
        QSignalSpy cChanged(&cDlg, &DlgFQXSettings::fqxSettingsChanged);
        QSettings cSettings(iniFile("empty"), QSettings::IniFormat);
        cDlg.readSettings(&cSettings);
        QCOMPARE(cChanged.size(), 0);

        QCOMPARE(cRec.freqTracking, false);
        QCOMPARE(int(cRec.filter), 1);
        QCOMPARE(cRec.resBandwidth, 1e7);
        QCOMPARE(cRec.attenuation, 1);
        QCOMPARE(cRec.refFrequency, 1e7);
        QCOMPARE(cRec.refSource, 0);
        QCOMPARE(cRec.averagingType, 0);

        QVERIFY(!control<QCheckBox>(cDlg, "cb_freqtracker")->isChecked());
        QCOMPARE(control<QComboBox>(cDlg, "cb_filter")->currentText(), QString("Flat"));
        QCOMPARE(value(cDlg, "le_bandwidth"), 1e7);
        QCOMPARE(control<QComboBox>(cDlg, "cb_attenuator")->currentText(), QString("0 dB"));
        QCOMPARE(value(cDlg, "le_refinput"), 1e7);
        QCOMPARE(control<QComboBox>(cDlg, "cb_refinput")->currentText(), QString("Internal"));
        QCOMPARE(control<QComboBox>(cDlg, "cb_avertype")->currentText(), QString("Power"));
    }

    void userChangesRewriteTheRecord()
    {
        CFqxSettings cRec;
        DlgFQXSettings cDlg(nullptr, Qt::WindowFlags(), &cRec);
        QSettings cSettings(iniFile("user"), QSettings::IniFormat);
        cDlg.readSettings(&cSettings);
        // The spy is created after the initial load, so the counts below cover the edits alone.
        QSignalSpy cChanged(&cDlg, &DlgFQXSettings::fqxSettingsChanged);

        control<QComboBox>(cDlg, "cb_avertype")->setCurrentIndex(1);
        QCOMPARE(cChanged.size(), 1);
        QCOMPARE(cRec.averagingType, 1);
        // Choosing the index already selected is no change, so the count must stay at 1.
        control<QComboBox>(cDlg, "cb_avertype")->setCurrentIndex(1);
        QCOMPARE(cChanged.size(), 1);

        QTest::mouseClick(control<QCheckBox>(cDlg, "cb_freqtracker"), Qt::LeftButton);
        QCOMPARE(cChanged.size(), 2);
        QVERIFY(cRec.freqTracking);

        control<QtNumericEdit>(cDlg, "le_bandwidth")->setVal(2e6);
        QCOMPARE(cChanged.size(), 3);
        QCOMPARE(cRec.resBandwidth, 2e6);

        // Four edits, one report each, take the count from 3 to 7.
        control<QComboBox>(cDlg, "cb_refinput")->setCurrentIndex(1);
        control<QtNumericEdit>(cDlg, "le_refinput")->setVal(5e7);
        control<QComboBox>(cDlg, "cb_attenuator")->setCurrentIndex(2);
        control<QComboBox>(cDlg, "cb_filter")->setCurrentIndex(0);
        QCOMPARE(cChanged.size(), 7);
        QCOMPARE(cRec.refSource, 1);
        QCOMPARE(cRec.refFrequency, 5e7);
        QCOMPARE(cRec.attenuation, 2);
        QCOMPARE(int(cRec.filter), 0);

        // Showing the record reports nothing.
        cRec = oddRecord();
        // The controls really move here, for instance the averaging type from 1 back to 0, yet the
        // count must stay at 7.
        cDlg.readSettings(&cSettings);
        QCOMPARE(cChanged.size(), 7);
    }

    void keysOnDisk()
    {
        CFqxSettings cRec = oddRecord();
        DlgFQXSettings cDlg(nullptr, Qt::WindowFlags(), &cRec);
        const QString sPath = iniFile("written");
        {
            // The inner scope destroys the writer, which flushes the keys to disk before the file
            // is opened again.
            QSettings cSettings(sPath, QSettings::IniFormat);
            cDlg.writeSettings(&cSettings);
        }
        QSettings cBack(sPath, QSettings::IniFormat);
        cBack.beginGroup("FQX");
        // The exact count also catches an additional or renamed key, which the value checks below
        // would miss.
        QCOMPARE(cBack.childKeys().size(), 7);
        QCOMPARE(cBack.value("fqx.state.track").toInt(), 1);
        QCOMPARE(cBack.value("fqx.val.filt").toInt(), 2);
        QCOMPARE(cBack.value("fqx.val.bw").toDouble(), 2e6);
        QCOMPARE(cBack.value("fqx.val.att").toInt(), 2);
        QCOMPARE(cBack.value("fqx.val.rclk").toDouble(), 5e7);
        QCOMPARE(cBack.value("fqx.val.rsrc").toInt(), 1);
        QCOMPARE(cBack.value("fqx.val.avg").toInt(), 2);
        // The dialog enters the group itself, so the reader must be back at the root before it is
        // passed on.
        cBack.endGroup();

        CFqxSettings cRead;
        DlgFQXSettings cOther(nullptr, Qt::WindowFlags(), &cRead);
        cOther.readSettings(&cBack);
        QCOMPARE(cRead.resBandwidth, 2e6);
        QCOMPARE(cRead.refFrequency, 5e7);
        QVERIFY(cRead.freqTracking);
        QCOMPARE(index(cOther, "cb_filter"), 2);
        QCOMPARE(value(cOther, "le_refinput"), 5e7);
    }

    void storedValuesOutsideTheControls()
    {
        const QString sPath = iniFile("outside");
        {
            QSettings cSettings(sPath, QSettings::IniFormat);
            cSettings.setValue("FQX/fqx.val.filt", 3);
            cSettings.setValue("FQX/fqx.val.bw", 5.0);
        }
        CFqxSettings cRec;
        DlgFQXSettings cDlg(nullptr, Qt::WindowFlags(), &cRec);
        // Index 2 is set beforehand so that a box left alone by the load can be told from one
        // reset to 0. The record is then renewed to drop what this edit wrote into it.
        control<QComboBox>(cDlg, "cb_filter")->setCurrentIndex(2);
        cRec = CFqxSettings();
        QSignalSpy cChanged(&cDlg, &DlgFQXSettings::fqxSettingsChanged);
        QSettings cSettings(sPath, QSettings::IniFormat);
        cDlg.readSettings(&cSettings);
        QCOMPARE(cChanged.size(), 0);
        // The record takes the stored values as they are, 3 and 5.0, while the box keeps index 2
        // and the edit field shows 10.0.
        QCOMPARE(int(cRec.filter), 3);
        QCOMPARE(index(cDlg, "cb_filter"), 2);
        QCOMPARE(cRec.resBandwidth, 5.0);
        QCOMPARE(value(cDlg, "le_bandwidth"), 10.0);

        // The first change writes what the controls show.
        control<QComboBox>(cDlg, "cb_avertype")->setCurrentIndex(2);
        // One edit rewrites the whole record from the controls, so the filter goes from 3 to 2 and
        // the bandwidth from 5.0 to 10.0, although only the averaging type was touched.
        QCOMPARE(int(cRec.filter), 2);
        QCOMPARE(cRec.resBandwidth, 10.0);
    }

    void nullRecordDoesNothing()
    {
        const QString sPath = iniFile("null");
        {
            QSettings cSettings(sPath, QSettings::IniFormat);
            cSettings.setValue("FQX/fqx.val.att", 2);
            cSettings.setValue("FQX/fqx.val.avg", 2);
        }
        DlgFQXSettings cDlg(nullptr, Qt::WindowFlags(), nullptr);
        QSignalSpy cChanged(&cDlg, &DlgFQXSettings::fqxSettingsChanged);
        {
            QSettings cSettings(sPath, QSettings::IniFormat);
            cDlg.readSettings(&cSettings);
            cDlg.writeSettings(&cSettings);
        }
        // Both stored values are 2, so index 0 shows that the read left the controls alone.
        QCOMPARE(index(cDlg, "cb_attenuator"), 0);
        QCOMPARE(index(cDlg, "cb_avertype"), 0);
        QSettings cBack(sPath, QSettings::IniFormat);
        // Comparing the full key list proves that the write added none of the other five keys.
        QCOMPARE(cBack.allKeys(), QStringList({"FQX/fqx.val.att", "FQX/fqx.val.avg"}));
        control<QComboBox>(cDlg, "cb_filter")->setCurrentIndex(1);
        QCOMPARE(cChanged.size(), 0);
    }

    void screenshot()
    {
        CFqxSettings cRec = oddRecord();
        DlgFQXSettings cDlg(nullptr, Qt::WindowFlags(), &cRec);
        QSettings cSettings(iniFile("shot"), QSettings::IniFormat);
        cDlg.readSettings(&cSettings);
        // Comparing with an empty string makes a failing test print the returned text.
        QCOMPARE(saveScreenshot(cDlg, QStringLiteral("fqx_settings")), QString());
    }
};

QTEST_MAIN(TestFqxSettings)
#include "tst_fqxsettings.moc"
