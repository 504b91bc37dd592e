// Continuous average end to end through the main window with its real rows:
// a legacy sensor on the simulated USB bus, found by the scan, and a sensor of
// the simulated VISA library, announced by hand; each picked in the lower
// panel, started with F10 and stopped with F11, its feeds reaching a sink.
// What the user chose and a sensor in use had to limit (the frequency, the
// averaging mode of a frequency-selective sensor) is kept across sessions
// and given back to the sensor that allows it. An aperture entered at its
// limit is one the sensor's own range check takes.
#include "CLegacyBus.h"
#include "CMainWindowFixture.h"
#include "CNumericEntry.h"
#include "CVisaSensorTest.h"
#include "CWidgetNumeric.h"
#include "QtNumericEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QtTest>

using namespace MainWindowFixture;

struct CWidgetNumericTestAccess {
    static QString value(const CWidgetNumeric& w) { return w.m_sValue; }
};

class TestMainWindowContAv : public CVisaSensorTest
{
    Q_OBJECT

private:
    // Measurements run on real time: their time-outs must outlast a busy machine.
    static std::unique_ptr<MainDlg> start()
    {
        return newRealTimeMainWindowWith({"ContAvDlg"});
    }
    static bool measure(MainDlg& m) { return measureWith(m, "Continuous", "Continuous:Pav:W"); }
    static bool stop(MainDlg& m) { return stopWith(m, "Continuous"); }

    // The readout shows a number at its first refresh.
    static bool showsValue(MainDlg& m)
    {
        const CWidgetNumeric* pReadout = windowNamed(m, "Continuous")->findChild<CWidgetNumeric*>();
        bool bNumber = false;
        const bool bShown = QTest::qWaitFor([&] {
            CWidgetNumericTestAccess::value(*pReadout).toDouble(&bNumber);
            return bNumber;
        }, 20000);
        if (!bShown)
            qWarning("readout %s", qPrintable(CWidgetNumericTestAccess::value(*pReadout)));
        return bShown;
    }

    // One more session with the same settings; null when its scan did not end.
    static std::unique_ptr<MainDlg> nextSession() { return std::unique_ptr<MainDlg>(newActiveMainWindow()); }

    static QComboBox* filter(MainDlg& m)
    {
        return windowNamed(m, "Continuous")->getSettingsWidget()->findChild<QComboBox*>(QStringLiteral("cb_filter"));
    }

    static QVariant stored(const char* pszKey)
    {
        return QSettings(settingsFile("settings"), QSettings::IniFormat).value(QLatin1String(pszKey));
    }

    static QtNumericEdit* frequency(MainDlg& m)
    {
        return m.generalDlg()->findChild<QtNumericEdit*>(QStringLiteral("le_freq"));
    }

    // The sensors tell their ranges as the sensor database has them.
    static std::string sensor40GHz()
    {
        return "info=\"Type:ZRM-Z85\\nSerial:100085\\nSW Build:1.20\\nMinFreq:5e7\\nMaxFreq:4e10\\n\"";
    }
    static std::string sensor8GHz()
    {
        return "info=\"Type:ZRM-Z11\\nSerial:100011\\nSW Build:4.10\\nMinFreq:1e7\\nMaxFreq:8e9\\n\"";
    }

    // sSensor unplugged and the 40 GHz sensor plugged in its place: the next
    // session; null when its scan did not end.
    std::unique_ptr<MainDlg> nextSessionWith40GHz(std::string& sSensor)
    {
        m_cBus.unplug(sSensor);
        sSensor = m_cBus.plug("ZRM-Z85", "100085", sensor40GHz());
        return nextSession();
    }

    CLegacyBus m_cBus;

private slots:
    void cleanup()
    {
        m_cBus.cleanup();
        CVisaSensorTest::cleanup();
    }

    void legacySensorFoundByTheScan()
    {
        m_cBus.plug("ZRM-Z81", "100001");
        std::unique_ptr<MainDlg> pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QCOMPARE(selection(m), QString("ZRM-Z81, 100001"));
        QVERIFY(measure(m));
        QCOMPARE(CRecordingWindow::callsOf("Data Log: init from ").size(), 1);
        QVERIFY(CRecordingWindow::calls().contains("Data Log: headline Continuous"));
        QVERIFY(m.isRunFlagSet());
        QVERIFY(showsValue(m));
        QVERIFY(zeroShowsBlueThenGreen(windowNamed(m, "Continuous")));
        QVERIFY(stop(m));
        QVERIFY(!windowNamed(m, "Continuous")->isRunning());
        m_cBus.cleanup();
    }

    void visaSensorAnnouncedByHand()
    {
        std::unique_ptr<MainDlg> pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        commands(s_pszUsb);
        QVERIFY(pickSensor(m, "ZRM18S", "100937"));
        QVERIFY(measure(m));
        QVERIFY(showsValue(m));
        QVERIFY(stop(m));
        const QStringList lstSent = commands(s_pszUsb);
        QVERIFY2(lstSent.filter("FREQ", Qt::CaseInsensitive).size() > 0, qPrintable(lstSent.join('|')));

        // Exit during a run joins the worker before the window goes.
        QVERIFY(measure(m));
        m.close();
        QVERIFY(!windowNamed(m, "Continuous")->isRunning());
        QVERIFY(!m.isRunFlagSet());
    }

    // 24 GHz with a 40 GHz sensor; one session with only an 8 GHz sensor,
    // which shows and sends 8 GHz and says so; the 40 GHz sensor of the
    // third session has 24 GHz again.
    void frequencyLimitedForOneSensorIsKept()
    {
        std::string sSensor = m_cBus.plug("ZRM-Z85", "100085", sensor40GHz());
        {
            std::unique_ptr<MainDlg> pMain = start();
            QVERIFY(pMain);
            QCOMPARE(selection(*pMain), QString("ZRM-Z85, 100085"));
            frequency(*pMain)->setVal(24e9);
            pMain->actionExit->trigger();
        }
        QCOMPARE(stored("Global/misc.rf.freq").toDouble(), 24e9);
        m_cBus.unplug(sSensor);
        sSensor = m_cBus.plug("ZRM-Z11", "100011", sensor8GHz());
        {
            std::unique_ptr<MainDlg> pMain = nextSession();
            QVERIFY(pMain);
            QCOMPARE(selection(*pMain), QString("ZRM-Z11, 100011"));
            QtNumericEdit* pField = frequency(*pMain);
            QCOMPARE(pField->getDoubleValue(), 8e9);
            QVERIFY2(pField->toolTip().contains("Limited to the range; asked: 24 GHz"), qPrintable(pField->toolTip()));
            QVERIFY(logLines(*pMain).join('\n').contains("The frequency 24 GHz is beyond the range"));
            m_cBus.sensors().clear(sSensor);
            QVERIFY(measure(*pMain));
            QVERIFY(stop(*pMain));
            const QStringList lstSent = m_cBus.sensors().commands(sSensor).filter("FREQ");
            QVERIFY2(!lstSent.isEmpty() && lstSent.filter("2.4e+10").isEmpty(), qPrintable(lstSent.join('|')));
            pMain->actionExit->trigger();
        }
        QCOMPARE(stored("Global/misc.rf.freq").toDouble(), 24e9);
        std::unique_ptr<MainDlg> pMain = nextSessionWith40GHz(sSensor);
        QVERIFY(pMain);
        QCOMPARE(selection(*pMain), QString("ZRM-Z85, 100085"));
        QCOMPARE(frequency(*pMain)->getDoubleValue(), 24e9);
        // The simulated wideband sensor takes its frequency as a binary
        // parameter of at most 18 GHz, so no text of it is recorded; the
        // field that every window takes its frequency from shows 24 GHz.
        QVERIFY(!frequency(*pMain)->isLimited());
        pMain.reset();
        m_cBus.cleanup();
    }

    // 24 GHz kept from before; the user types 6 GHz while the first scan
    // runs, which finds only an 8 GHz sensor: its range, taken when the scan
    // ends, does not replace the typed text, Return takes it, and the next
    // session, with a wider sensor, has it.
    void frequencyTypedDuringTheFirstScanIsKept()
    {
        std::string sSensor = m_cBus.plug("ZRM-Z11", "100011", sensor8GHz());
        installRecordingWindowsExcept({"ContAvDlg"});
        removeSettingsFiles();
        QSettings(settingsFile("settings"), QSettings::IniFormat).setValue("Global/misc.rf.freq", 24e9);
        CClock::reset();
        {
            std::unique_ptr<MainDlg> pMain(new MainDlg());
            QtNumericEdit* pField = frequency(*pMain);
            pField->selectAll();
            QTest::keyClicks(pField, "6 GHz");
            QVERIFY(waitForRunFlag(*pMain));
            QCOMPARE(selection(*pMain), QString("ZRM-Z11, 100011"));
            QCOMPARE(pField->text(), QString("6 GHz"));
            QTest::keyClick(pField, Qt::Key_Return);
            QCOMPARE(pMain->generalDlg()->getRf(), 6e9);
            pMain->actionExit->trigger();
        }
        QCOMPARE(stored("Global/misc.rf.freq").toDouble(), 6e9);
        std::unique_ptr<MainDlg> pMain = nextSessionWith40GHz(sSensor);
        QVERIFY(pMain);
        QCOMPARE(selection(*pMain), QString("ZRM-Z85, 100085"));
        QCOMPARE(frequency(*pMain)->getDoubleValue(), 6e9);
        pMain->actionExit->trigger();
        QCOMPARE(stored("Global/misc.rf.freq").toDouble(), 6e9);
        pMain.reset();
        m_cBus.cleanup();
    }

    // Automatic averaging on a sensor that has it survives a frequency-selective
    // sensor, which averages by a fixed count: in one session and across sessions.
    void averagingModeSurvivesAFrequencySelectiveSensor()
    {
        {
            std::unique_ptr<MainDlg> pMain = start();
            QVERIFY(pMain);
            MainDlg& m = *pMain;
            QVERIFY(pickSensor(m, "ZRM18S", "100937"));
            filter(m)->setCurrentIndex(1);
            filter(m)->setCurrentIndex(0);
            QVERIFY(pickSensor(m, "FQX6", "100200"));
            QCOMPARE(filter(m)->currentIndex(), 1);
            QVERIFY(!filter(m)->isEnabled());
            QVERIFY2(filter(m)->toolTip().contains("Auto is kept"), qPrintable(filter(m)->toolTip()));
            QVERIFY(pickSensor(m, "ZRM18S", "100937"));
            QCOMPARE(filter(m)->currentText(), QString("Auto"));
            QVERIFY(filter(m)->isEnabled());
            commands(s_pszUsb);
            QVERIFY(measure(m));
            QVERIFY(stop(m));
            QVERIFY2(commands(s_pszUsb).contains("SENS:AVER:COUN:AUTO ON"), "automatic averaging not sent");
            // A session that ends with the frequency-selective sensor.
            QVERIFY(pickSensor(m, "FQX6", "100200"));
            m.actionExit->trigger();
        }
        QCOMPARE(stored("ContAv/cav.index.filter").toInt(), 0);
        {
            std::unique_ptr<MainDlg> pMain = nextSession();
            QVERIFY(pMain);
            QVERIFY(pickSensor(*pMain, "FQX6", "100200"));
            QCOMPARE(filter(*pMain)->currentIndex(), 1);
            pMain->actionExit->trigger();
        }
        std::unique_ptr<MainDlg> pMain = nextSession();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(pickSensor(m, "ZRM18S", "100937"));
        QCOMPARE(filter(m)->currentText(), QString("Auto"));
        commands(s_pszUsb);
        QVERIFY(measure(m));
        QVERIFY(stop(m));
        const QStringList lstSent = commands(s_pszUsb);
        QVERIFY2(lstSent.contains("SENS:AVER:COUN:AUTO ON"), qPrintable(lstSent.filter("AVER").join('|')));
    }

    // The manual aperture at its shortest, 10 us, by each entry of the field,
    // with a legacy sensor on the simulated bus and one of the simulated VISA
    // library: the field shows the limit, and the start passes the sensor's
    // range check and gives results.
    void apertureAtItsLimitPassesTheSensorsCheck_data()
    {
        QTest::addColumn<bool>("bVisa");
        QTest::addColumn<int>("iEntry");
        QTest::addColumn<QString>("sTyped");
        QTest::addColumn<QString>("sShown");
        for (const bool bVisa : {false, true}) {
            const char* pszSensor = bVisa ? "ZRM18S" : "ZRM-Z81";
            QTest::addRow("%s Set to Min", pszSensor) << bVisa << int(NumericEntry::SetToMin) << QString() << "10 us";
            QTest::addRow("%s typed 0", pszSensor) << bVisa << int(NumericEntry::Typed) << "0" << "10 us";
            QTest::addRow("%s typed 10 us", pszSensor) << bVisa << int(NumericEntry::Typed) << "10 us" << "10 us";
        }
    }
    void apertureAtItsLimitPassesTheSensorsCheck()
    {
        QFETCH(bool, bVisa);
        QFETCH(int, iEntry);
        QFETCH(QString, sTyped);
        QFETCH(QString, sShown);
        if (!bVisa)
            m_cBus.plug("ZRM-Z81", "100001");
        std::unique_ptr<MainDlg> pMain = bVisa ? newRealTimeMainWindowSelecting({"ContAvDlg"}, "ZRM18S", "100937")
                                               : newRealTimeMainWindowSelecting({"ContAvDlg"}, "ZRM-Z81", "100001");
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QWidget* pSettings = windowNamed(m, "Continuous")->getSettingsWidget();
        pSettings->findChild<QCheckBox*>(QStringLiteral("cb_winmanual"))->click();
        QtNumericEdit* pField = pSettings->findChild<QtNumericEdit*>(QStringLiteral("le_win"));
        QVERIFY(pField->isEnabled());
        QVERIFY(NumericEntry::enter(pField, NumericEntry::EKind(iEntry), sTyped));
        QCOMPARE(pField->text().trimmed(), sShown);
        const bool bMeasured = measure(m);
        QVERIFY(stop(m));
        const QStringList lstRefused = logLines(m).filter("out of range");
        QVERIFY2(lstRefused.isEmpty(), qPrintable(lstRefused.join('\n')));
        QVERIFY(bMeasured);
    }
};

QTEST_MAIN(TestMainWindowContAv)
#include "tst_mainwindow_contav.moc"
