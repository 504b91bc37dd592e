/*
 * Exercises the lower panel through its public calls, its signals and its child widgets, which are
 * found by object name. A sensor scan runs as clearSensorList(), addSensor() for each sensor
 * found, then scan_finished(), and it is the last step that picks the current entry from the
 * preferred sensor. For the carrier frequency the panel keeps the value asked apart from the value
 * in use, which is the one limited to the sensor's range. The tests build their own panels but
 * share one tracer, which has to be emptied before its lines are compared.
 */
#include "GeneralDlg.h"
#include "CNumericEntry.h"
#include "CScreenshot.h"
#include "SensorSelection.h"
#include "Tracer.h"

#include <QtTest>
#include <QtWidgets>

#include <functional>

namespace {

// Sensors as "type|serial|host" lines.
void announce(GeneralDlg& cPanel, const QStringList& lstSensors)
{
    // split() keeps empty parts, so "ZRM-Z01|1|" still gives three, the last being an empty host.
    // Both bars are therefore required even for a sensor without a host.
    for (const QString& sSensor : lstSensors) {
        const QStringList lstParts = sSensor.split('|');
        cPanel.addSensor(lstParts[0], lstParts[1], lstParts[2], QString());
    }
}

// Reads the resource path that the panel stores as a property on the label, since a pixmap does
// not tell which file it came from.
QString iconOf(GeneralDlg& cPanel, const char* pLabel)
{
    return cPanel.findChild<QLabel*>(pLabel)->property(GeneralDlg::s_pIconProperty).toString();
}

} // namespace

class TestGeneralDlg : public QObject
{
    Q_OBJECT

    Tracer m_cTracer;

    QComboBox* selector(GeneralDlg& cPanel) { return cPanel.findChild<QComboBox*>("cb_sensor"); }
    QtNumericEdit* freq(GeneralDlg& cPanel) { return cPanel.findChild<QtNumericEdit*>("le_freq"); }

    // Takes the entries out of the tracer, so a second call returns just what was traced since.
    // Cutting at the first blank removes the leading field of an entry but keeps further blanks,
    // which is why the expected "  (preferred ..." lines start with two.
    QStringList debugLines()
    {
        QStringList lstLines;
        for (const Tracer::TraceEntry& cEntry : m_cTracer.GetTraceData())
            if (cEntry.iLevel == Tracer::LevelDebug)
                lstLines << cEntry.sText.section(' ', 1);
        return lstLines;
    }

private slots:
    // Set once for all tests; preferredAfterScan() depends on debug entries being recorded.
    void initTestCase() { m_cTracer.SetTrcFlags(31); }
    // Called for its effect: reading the trace discards what the previous test or data row left
    // behind.
    void init() { m_cTracer.GetTraceData(); }

    void preferredAfterScan_data()
    {
        QTest::addColumn<QStringList>("lstPref");
        QTest::addColumn<QStringList>("lstSensors");
        QTest::addColumn<int>("iCurrent");
        QTest::addColumn<QStringList>("lstPrefAfter");
        QTest::addColumn<QString>("sFound");

        // Entry 0 has the right type and serial but host lab-a, entry 1 has only the host lab-b in
        // common, and entry 1 wins. The preferred sensor then takes over that entry's type and
        // serial, while the trace line still names the one searched for.
        QTest::newRow("host set: by host only")
            << QStringList({"ZRM-S10", "100", "lab-b"}) << QStringList({"ZRM-S10|100|lab-a", "ZRM-S99|999|lab-b"})
            << 1 << QStringList({"ZRM-S99", "999", "lab-b"}) << "  (preferred sensor ZRM-S10,100 found in list)";
        QTest::newRow("no host: first of two equal")
            << QStringList({"ZRM-Z00", "5", ""}) << QStringList({"ZRM-Z01|1|", "ZRM-Z00|5|", "ZRM-Z00|5|"}) << 1
            << QStringList({"ZRM-Z00", "5", ""}) << "  (preferred sensor ZRM-Z00,5 found in list)";
        // The preferred sensor had no host and gains lab-c from the entry it matched, so from then
        // on it is searched by host.
        QTest::newRow("no host: a LAN entry matches by type and serial")
            << QStringList({"ZRM-S10", "7", ""}) << QStringList({"ZRM-Z01|1|", "ZRM-S10|7|lab-c"}) << 1
            << QStringList({"ZRM-S10", "7", "lab-c"}) << "  (preferred sensor ZRM-S10,7 found in list)";
        QTest::newRow("not found: entry 0 becomes preferred")
            << QStringList({"ZRM-Z00", "7", ""}) << QStringList({"ZRM-Z01|1|", "ZRM-Z02|2|"}) << 0
            << QStringList({"ZRM-Z01", "1", ""}) << "  (preferred sensor ZRM-Z00,7 NOT found in list)";
        // With nothing to select the index is -1, and the preferred sensor survives so that a
        // later scan can still find it.
        QTest::newRow("empty list: preferred kept")
            << QStringList({"ZRM-Z00", "7", ""}) << QStringList() << -1 << QStringList({"ZRM-Z00", "7", ""})
            << "  (preferred sensor ZRM-Z00,7 NOT found in list)";
    }
    void preferredAfterScan()
    {
        QFETCH(QStringList, lstPref);
        QFETCH(QStringList, lstSensors);
        QFETCH(int, iCurrent);
        QFETCH(QStringList, lstPrefAfter);
        QFETCH(QString, sFound);

        GeneralDlg cPanel;
        // An entry from before the scan; the count checked below would be one too high if clearing
        // left it in the list.
        cPanel.addSensor("OLD", "1", "", "");
        cPanel.SetPrefSensor(lstPref[0], lstPref[1], lstPref[2]);
        QSignalSpy cChanged(&cPanel, &GeneralDlg::sensor_changed);
        m_cTracer.GetTraceData();

        cPanel.clearSensorList();
        announce(cPanel, lstSensors);
        // A combo box makes its first item current by itself, so filling the list could announce a
        // sensor nobody chose. The panel has to hold its signal back until the scan ends.
        QCOMPARE(cChanged.size(), 0);
        cPanel.scan_finished();
        // Two signals are expected from scan_finished() in each row, the empty list included.
        QCOMPARE(cChanged.size(), 2);
        QCOMPARE(selector(cPanel)->currentIndex(), iCurrent);
        QCOMPARE(selector(cPanel)->count(), lstSensors.size());

        QString sType, sSerial, sHost;
        cPanel.GetPrefSensor(sType, sSerial, sHost);
        QCOMPARE(QStringList({sType, sSerial, sHost}), lstPrefAfter);
        QCOMPARE(debugLines(),
                 QStringList({"GeneralDlg::clearSensorList()", "GeneralDlg::scan_finished()", sFound}));

        // After the scan a pick is reported once.
        if (lstSensors.size() > 1) {
            cChanged.clear();
            // Picks an entry other than the current one, because setting the same index again
            // would not count as a change.
            selector(cPanel)->setCurrentIndex(iCurrent == 0 ? 1 : 0);
            QCOMPARE(cChanged.size(), 1);
        }
    }

    void entryData()
    {
        GeneralDlg cPanel;
        QString sType = "t", sSerial = "s", sHost = "h";
        // With no sensor in the list the three output arguments keep what the caller put in them.
        cPanel.GetSensorSel(sType, sSerial, sHost);
        QCOMPARE(QStringList({sType, sSerial, sHost}), QStringList({"t", "s", "h"}));

        cPanel.addSensor("ZRM-S10", "100001", "zrm-lab", "Antenna");
        QComboBox* pSelector = selector(cPanel);
        QCOMPARE(pSelector->itemText(0), QString("Antenna (zrm-lab)"));
        // Role 256 is Qt::UserRole: the host is stored there, the type in the next role and the
        // serial in the one after. Code that reads the entries relies on these positions.
        QCOMPARE(pSelector->itemData(0, 256).toString(), QString("zrm-lab"));
        QCOMPARE(pSelector->itemData(0, 257).toString(), QString("ZRM-S10"));
        QCOMPARE(pSelector->itemData(0, 258).toString(), QString("100001"));
        cPanel.GetSensorSel(sType, sSerial, sHost);
        QCOMPARE(QStringList({sType, sSerial, sHost}), QStringList({"ZRM-S10", "100001", "zrm-lab"}));
    }

    // Finishes a second scan without clearing the list, as when a sensor is added by hand. If
    // scan_finished() connected the selector anew each time, one pick would be reported twice.
    void handAddedSensorReportsEachPickOnce()
    {
        GeneralDlg cPanel;
        QSignalSpy cChanged(&cPanel, &GeneralDlg::sensor_changed);
        cPanel.addSensor("ZRM-Z00", "1", "", "");
        cPanel.scan_finished();
        cPanel.addSensor("ZRM-Z01", "2", "", "");
        cPanel.scan_finished();
        cChanged.clear();
        selector(cPanel)->setCurrentIndex(1);
        QCOMPARE(cChanged.size(), 1);
        selector(cPanel)->setCurrentIndex(0);
        QCOMPARE(cChanged.size(), 2);
        QString sType, sSerial, sHost;
        cPanel.GetPrefSensor(sType, sSerial, sHost);
        // A pick also becomes the preferred sensor, here the first entry again after the second
        // was chosen.
        QCOMPARE(sSerial, QString("1"));
    }

    void carrierFrequency()
    {
        GeneralDlg cPanel;
        QSignalSpy cFreq(&cPanel, &GeneralDlg::rffreq_changed);
        QCOMPARE(cPanel.getRf(), 1e9);
        QCOMPARE(freq(cPanel)->getDoubleValue(), 1e9);

        // updateRf() is silent and keeps the value as given: the field stops at its maximum of
        // 1.1e11, while getRf() still returns 2e11.
        cPanel.updateRf(2e11);
        QCOMPARE(freq(cPanel)->getDoubleValue(), 1.1e11);
        QCOMPARE(cPanel.getRf(), 2e11);
        QCOMPARE(cFreq.size(), 0);

        // The field already shows 1.1e11, so setting that value changes nothing there and no
        // signal follows.
        cPanel.setRf(1.1e11);
        QCOMPARE(cFreq.size(), 0);
        cPanel.setRf(5e9);
        QCOMPARE(cFreq.size(), 1);
        QCOMPARE(cFreq[0][0].toDouble(), 5e9);
        QCOMPARE(cPanel.getRf(), 5e9);

        // Limits: a clamped value is reported; each range limits the
        // frequency set, so that a sensor that allows it gives it back.
        cFreq.clear();
        // 5 GHz lies inside 1 to 6 GHz, so the new limits alone cause no report.
        cPanel.SetRfMinMax(1e9, 6e9);
        QCOMPARE(cFreq.size(), 0);
        QCOMPARE(freq(cPanel)->getMinVal(), 1e9);
        QCOMPARE(freq(cPanel)->getMaxVal(), 6e9);
        // The maximum of 3 GHz cuts the 5 GHz asked, and the reduced value is reported. The 5 GHz
        // is remembered and returns with the next, wider range.
        cPanel.SetRfMinMax(1e6, 3e9);
        QCOMPARE(cFreq.size(), 1);
        QCOMPARE(cFreq[0][0].toDouble(), 3e9);
        QCOMPARE(cPanel.getRf(), 3e9);
        cPanel.SetRfMinMax(1e6, 8e9);
        QCOMPARE(cFreq.size(), 2);
        QCOMPARE(cFreq[1][0].toDouble(), 5e9);
        QCOMPARE(freq(cPanel)->getDoubleValue(), 5e9);
        // The lower limit works the same way: 5 GHz is raised to 6 GHz.
        cPanel.SetRfMinMax(6e9, 8e9);
        QCOMPARE(cFreq.size(), 3);
        QCOMPARE(cFreq[2][0].toDouble(), 6e9);
        // A frequency typed with that range is the one kept.
        freq(cPanel)->setVal(7e9);
        QCOMPARE(cFreq.size(), 4);
        // The widened range would admit the earlier 5 GHz too. That the field stays at 7 GHz shows
        // that the typed value has replaced it.
        cPanel.SetRfMinMax(1e6, 8e9);
        QCOMPARE(cFreq.size(), 4);
        QCOMPARE(cPanel.getRf(), 7e9);
    }

    // The field shows the frequency asked limited to the sensor's range; the
    // user enters just the limit shown: that is the frequency kept, and a
    // sensor that allows more gives it back, not the one asked before.
    void enteredFrequencyOnALimitIsAsked_data()
    {
        // In the first three rows 24 GHz is asked and the maximum of 8 GHz shown; in the last, 500
        // kHz is asked and the minimum of 1 MHz shown. The entry made equals the value already
        // displayed, so a mere comparison of old and new field values would miss it.
        QTest::addColumn<double>("dAsked");
        QTest::addColumn<int>("eKind");
        QTest::addColumn<QString>("sText");
        QTest::addColumn<double>("dLimit");
        QTest::newRow("typed with its unit") << 24e9 << int(NumericEntry::Typed) << "8 GHz" << 8e9;
        QTest::newRow("typed bare, in the prefix shown") << 24e9 << int(NumericEntry::Typed) << "8" << 8e9;
        QTest::newRow("Set to Max") << 24e9 << int(NumericEntry::SetToMax) << QString() << 8e9;
        QTest::newRow("Set to Min") << 5e5 << int(NumericEntry::SetToMin) << QString() << 1e6;
    }
    void enteredFrequencyOnALimitIsAsked()
    {
        QFETCH(double, dAsked);
        QFETCH(int, eKind);
        QFETCH(QString, sText);
        QFETCH(double, dLimit);
        GeneralDlg cPanel;
        QSignalSpy cFreq(&cPanel, &GeneralDlg::rffreq_changed);
        cPanel.setRf(dAsked);
        cPanel.SetRfMinMax(1e6, 8e9);
        QCOMPARE(freq(cPanel)->getDoubleValue(), dLimit);
        cFreq.clear();
        QVERIFY(NumericEntry::enter(freq(cPanel), NumericEntry::EKind(eKind), sText));
        QCOMPARE(cPanel.getRfAsked(), dLimit);
        // The frequency in use is unchanged: nothing to report.
        QCOMPARE(cFreq.size(), 0);
        // This range admits 24 GHz as well as 500 kHz, so a request that had not been replaced
        // would reappear in the field here.
        cPanel.SetRfMinMax(9e3, 40e9);
        QCOMPARE(freq(cPanel)->getDoubleValue(), dLimit);
        QCOMPARE(cPanel.getRf(), dLimit);
        QCOMPARE(cFreq.size(), 0);
    }

    void levelOffset()
    {
        GeneralDlg cPanel;
        QSignalSpy cOfs(&cPanel, &GeneralDlg::rfofs_changed);
        cPanel.setOfs(3.25);
        QCOMPARE(cOfs.size(), 1);
        QCOMPARE(cPanel.getOfs(), 3.25);
        // The offset is limited to 120, and the getter returns the limited value.
        cPanel.setOfs(500);
        QCOMPARE(cPanel.getOfs(), 120.0);
    }

    // All four combinations of the two switches. Dimming disables everything, while a running
    // measurement locks the sensor selector alone: the fields follow "not dimmed", the selector
    // "not dimmed and selection allowed".
    void enablingRule_data()
    {
        QTest::addColumn<bool>("bDim");
        QTest::addColumn<bool>("bSelection");
        QTest::addColumn<bool>("bFields");
        QTest::addColumn<bool>("bSelector");
        QTest::newRow("free") << false << true << true << true;
        QTest::newRow("running") << false << false << true << false;
        QTest::newRow("dimmed") << true << true << false << false;
        QTest::newRow("dimmed and running") << true << false << false << false;
    }
    void enablingRule()
    {
        QFETCH(bool, bDim);
        QFETCH(bool, bSelection);
        QFETCH(bool, bFields);
        QFETCH(bool, bSelector);
        GeneralDlg cPanel;
        // Either order of the two calls gives the same state.
        cPanel.SetDimSettings(bDim);
        cPanel.EnableSensorSel(bSelection);
        QCOMPARE(freq(cPanel)->isEnabled(), bFields);
        QCOMPARE(cPanel.findChild<QtNumericEdit*>("le_offset")->isEnabled(), bFields);
        QCOMPARE(selector(cPanel)->isEnabled(), bSelector);
        GeneralDlg cOther;
        cOther.EnableSensorSel(bSelection);
        cOther.SetDimSettings(bDim);
        QCOMPARE(selector(cOther)->isEnabled(), bSelector);
        QCOMPARE(freq(cOther)->isEnabled(), bFields);
    }

    void statusIcons()
    {
        GeneralDlg cPanel;
        QCOMPARE(iconOf(cPanel, "l_runstatus"), QString(":/22points/stopped.png"));
        QCOMPARE(iconOf(cPanel, "l_logstatus"), QString(":/22points/datalog_inactive.png"));
        // The gamma and S-parameter labels start with their "on" icons before any state has been
        // passed to the panel.
        QCOMPARE(iconOf(cPanel, "l_gamma"), QString(":/22points/gamma-22-on.png"));
        QCOMPARE(iconOf(cPanel, "l_spara"), QString(":/22points/sparam-22-on.png"));
        QVERIFY(!cPanel.GetRunLed());

        // Pairs each setter with its label and two icons. The lambdas hold the panel by reference,
        // so the table must not outlive it.
        const struct {
            std::function<void(bool)> fnSet;
            const char* pLabel;
            const char* pOn;
            const char* pOff;
        } aCases[] = {
            {[&](bool b) { cPanel.SetRunLed(b); }, "l_runstatus", ":/22points/running.png", ":/22points/stopped.png"},
            {[&](bool b) { cPanel.SetLogLed(b); }, "l_logstatus", ":/22points/datalog_active.png",
             ":/22points/datalog_inactive.png"},
            {[&](bool b) { cPanel.slotGammaChanged(b, 0.5, 10); }, "l_gamma", ":/22points/gamma-22-on.png",
             ":/22points/gamma-22-off.png"},
            {[&](bool b) { cPanel.slotSParaChanged(3, b); }, "l_spara", ":/22points/sparam-22-on.png",
             ":/22points/sparam-22-off.png"},
        };
        for (const auto& cCase : aCases) {
            for (bool bOn : {true, false}) {
                cCase.fnSet(bOn);
                QCOMPARE(iconOf(cPanel, cCase.pLabel), QString(bOn ? cCase.pOn : cCase.pOff));
                // The path alone would match even if the resource were absent; a pixmap that is
                // not null shows that the image was loaded. ReturnByValue selects the overload
                // that returns a QPixmap instead of a pointer.
                QVERIFY(!cPanel.findChild<QLabel*>(cCase.pLabel)->pixmap(Qt::ReturnByValue).isNull());
            }
        }
        // The loop ends with each indicator off, so the run state is set again to see the getter
        // return true.
        cPanel.SetRunLed(true);
        QVERIFY(cPanel.GetRunLed());
    }

    void buttons()
    {
        GeneralDlg cPanel;
        // isVisible() is true only when the parents are shown too, so without this call the checks
        // after setFQX() would fail.
        cPanel.show();
        QVERIFY(!cPanel.findChild<QToolButton*>("pb_fqxsettings")->isVisible());
        QVERIFY(!cPanel.findChild<QLabel*>("l_fqxsettings")->isVisible());
        cPanel.setFQX(true);
        QVERIFY(cPanel.findChild<QToolButton*>("pb_fqxsettings")->isVisible());
        QVERIFY(cPanel.findChild<QLabel*>("l_fqxsettings")->isVisible());

        QSignalSpy cCorr(&cPanel, &GeneralDlg::showCorrDlg);
        QSignalSpy cFqx(&cPanel, &GeneralDlg::showFQXDlg);
        QSignalSpy cVisa(&cPanel, &GeneralDlg::showVISAConn);
        QTest::mouseClick(cPanel.findChild<QToolButton*>("pb_menu"), Qt::LeftButton);
        QTest::mouseClick(cPanel.findChild<QToolButton*>("pb_fqxsettings"), Qt::LeftButton);
        QTest::mouseClick(cPanel.findChild<QToolButton*>("tb_manage"), Qt::LeftButton);
        QCOMPARE(cCorr.size(), 1);
        QCOMPARE(cFqx.size(), 1);
        QCOMPARE(cVisa.size(), 1);
    }

    void aliasUpdate()
    {
        GeneralDlg cPanel;
        cPanel.addSensor("ZRM-Z00", "1", "", "");
        cPanel.addSensor("ZRM-S10", "2", "zrm-lab", "");
        // Type and serial belong to no entry, but the host matches entry 1, and with a host given
        // that alone decides.
        cPanel.updateAlias("ZRM-S99", "9", "zrm-lab", "Bench");
        cPanel.updateAlias("ZRM-Z00", "1", "", "Left");
        cPanel.updateAlias("ZRM-Z09", "9", "", "Nobody");
        // Type and serial would fit entry 0, but the host given is not found. There must be no
        // fallback to type and serial, or "Left" would be overwritten by "Wrong".
        cPanel.updateAlias("ZRM-Z00", "1", "other-host", "Wrong");
        QCOMPARE(selector(cPanel)->itemText(0), QString("Left (ZRM-Z00, 1)"));
        QCOMPARE(selector(cPanel)->itemText(1), QString("Bench (zrm-lab)"));
        QCOMPARE(selector(cPanel)->count(), 2);
        // Only the text changes, not the entry's data.
        QCOMPARE(selector(cPanel)->itemData(1, 257).toString(), QString("ZRM-S10"));
    }

    // A sensor with a host is named by it, one without by type and serial; an alias goes in front
    // and moves that name into brackets. The serial is text, so its leading zeros stay.
    void displayName_data()
    {
        QTest::addColumn<QString>("sHost");
        QTest::addColumn<QString>("sAlias");
        QTest::addColumn<QString>("sName");
        QTest::newRow("USB, no alias") << "" << "" << "ZRM-Z00, 000123";
        QTest::newRow("USB, alias") << "" << "Left" << "Left (ZRM-Z00, 000123)";
        QTest::newRow("LAN, no alias") << "zrm-lab" << "" << "zrm-lab";
        QTest::newRow("LAN, alias") << "zrm-lab" << "Antenna" << "Antenna (zrm-lab)";
    }
    void displayName()
    {
        QFETCH(QString, sHost);
        QFETCH(QString, sAlias);
        QFETCH(QString, sName);
        QCOMPARE(sensorSelectionName("ZRM-Z00", "000123", sHost, sAlias), sName);
    }

    void screenshot()
    {
        QMainWindow cWindow;
        QToolBar* pBar = cWindow.addToolBar("toolbar_lower");
        // addToolBar() with a title puts the bar at the top; adding the same bar again with an
        // area moves it to the bottom.
        cWindow.addToolBar(Qt::BottomToolBarArea, pBar);
        auto* pPanel = new GeneralDlg(&cWindow);
        // The toolbar takes ownership of the panel, which is therefore not deleted here.
        pBar->addWidget(pPanel);
        pPanel->clearSensorList();
        // One sensor with an alias and no host and one with a host and no alias, so both kinds of
        // entry are in the list.
        pPanel->addSensor("ZRM-Z00", "000123", "", "Bench left");
        pPanel->addSensor("ZRM-S10", "100001", "zrm-lab", "");
        pPanel->scan_finished();
        pPanel->SetRunLed(true);
        pPanel->setFQX(true);
        cWindow.setCentralWidget(new QWidget);
        cWindow.resize(760, 140);
        cWindow.show();
        QCOMPARE(saveScreenshot(cWindow, QStringLiteral("lower_panel")), QString());
    }
};

QTEST_MAIN(TestGeneralDlg)
#include "tst_generaldlg.moc"
