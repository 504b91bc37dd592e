// The over-the-air single-sensor window offscreen: the refresh gate and the
// feeds with chosen results, NaN and masked antennas, the antenna boxes of
// the sensor information and the antenna mask, the frequency limits, sensor
// changes, the units, the settings group on disk, the averaging list, the
// debug options, the warning sound, and runs on the simulated sensor and the
// three-antenna sensor of the simulated VISA library.
#include "CMeasOTASingle.h"
#include "CQueuedSignalSpy.h"
#include "CScreenshot.h"
#include "CSound.h"
#include "CVisaSensorTest.h"
#include "CWidgetNumeric3Ch.h"
#include "CWindowSteps.h"
#include "OTASingleDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>

#include <cmath>
#include <limits>

// Tests the over-the-air single-sensor window from its feeds and settings up to complete runs.
// Some tests put chosen results into the idle worker's queue and call the window's slot for new
// data, while others start the worker on a simulated sensor and wait for its signals. Panel boxes,
// sensor information and stored settings all end in one configuration, which the tests read
// through an access struct after the slot for changed settings, a setter or a settings read has
// rebuilt it. Commands sent to the sensor are read back to see what reached it.
struct CWidgetNumeric3ChTestAccess {
    static QString value(const CWidgetNumeric3Ch& w, int i) { return w.shownValue(i); }
    static double minLevel(const CWidgetNumeric3Ch& w) { return w.m_dMinLevel; }
    static bool hold(const CWidgetNumeric3Ch& w) { return w.m_bHold; }
};

// The two values can differ: while a run is on, a new frequency is kept in m_dFreq, and the
// configuration takes it over when it is next built.
struct OTASingleDlgTestAccess {
    static const CDeviceZrmZ::ContConfig& config(const OTASingleDlg& d) { return d.m_cConfig; }
    static double frequency(const OTASingleDlg& d) { return d.m_dFreq; }
};

namespace {

typedef CWidgetNumeric3ChTestAccess Readout;
typedef OTASingleDlgTestAccess Window;

// Hidden on purpose, not only because the panel is not on screen.
bool hidden(const QWidget* pWidget)
{
    // Each half alone is not enough: a child of a panel that was not shown yet counts as hidden
    // too, and an explicit show() sets the attribute as well.
    return pWidget->isHidden() && pWidget->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

const char* const s_pszOta = "USB0::0x1D7E::0x0195::300001::INSTR";
constexpr double s_dNaN = std::numeric_limits<double>::quiet_NaN();

// The measurement time-out that the device holds, s.
struct DeviceTimeout : CDeviceZrmZ {
    // The member is reached through a derived struct. The pointer to it has the type of a
    // CDeviceZrmZ member, so it works on any such device without a cast and without a
    // DeviceTimeout object.
    static double of(const CDeviceZrmZ& cDevice) { return cDevice.*(&DeviceTimeout::m_dMeasTimeout); }
};

// The antenna values are powers in W and differ from each other, so a mix-up of antennas would
// show. The time decides whether the display is refreshed.
CDeviceZrmZ::ContData3Ch result(double dTime, double dAnt1 = 0.001, double dAnt2 = 0.002, double dAnt3 = 0.003,
                                bool bOver = false)
{
    CDeviceZrmZ::ContData3Ch cData;
    cData.dAvg1 = dAnt1;
    cData.dAvg2 = dAnt2;
    cData.dAvg3 = dAnt3;
    cData.dTime = dTime;
    cData.iAvgCount = 16;
    cData.dAperture = 0.01;
    cData.bOverrange = bOver;
    return cData;
}

// Stands in for the main window: its frequency field and frequency signal.
class CFakeMain : public QWidget
{
    Q_OBJECT

public:
    // Q_INVOKABLE makes the method callable by name. The list records each call, so a test can
    // also see that there was none.
    Q_INVOKABLE void updateGeneralFrequency(double dHz) { lstShown << dHz; }
    QList<double> lstShown;

signals:
    // Emitting this reaches the window that was created with this object as its parent.
    void rffreq_changed(double dHz);
};

} // namespace

class TestOTASingleDlg : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void init();
    void refreshGateAndFeeds();
    void antennaBoxes();
    void antennaMask_data();
    void antennaMask();
    void frequencyLimits();
    void restoredFrequencyFollowsTheSensor();
    void sensorChanges();
    void units_data();
    void units();
    void settingsDefaultsAndKeysOnDisk();
    void averagingListFollowsTheSensor();
    void debugOptions();
    void soundOncePerOverloadEpisode();
    void runOnTheSimulatedSensor();
    void runOnTheThreeAntennaSensor();
    void sensorVanishingMidRun();

private:
    // Puts the results into the worker's queue from the test's own thread and calls the slot that
    // handles new data. The call is direct, so readout and feeds are up to date on return. The
    // list must fit into the queue, because addData() blocks when it is full and nobody would
    // empty it.
    static void feed(OTASingleDlg& cDlg, const QList<CDeviceZrmZ::ContData3Ch>& lstResults)
    {
        CMeasOTASingle* pMeas = cDlg.findChild<CMeasOTASingle*>();
        for (const auto& cData : lstResults)
            pMeas->addData(cData);
        QVERIFY(QMetaObject::invokeMethod(&cDlg, "meas_hasdata"));
    }
    static CWidgetNumeric3Ch& readout(OTASingleDlg& cDlg) { return *cDlg.findChild<CWidgetNumeric3Ch*>(); }
    template <typename T>
    static T* panel(OTASingleDlg& cDlg, const char* pszName)
    {
        // The boxes are looked up on the settings panel and not in the window itself. A wrong name
        // gives a null pointer.
        return cDlg.getSettingsWidget()->findChild<T*>(QLatin1String(pszName));
    }
    // Checking a box from a test does not stand for a finished configuration; this call builds it
    // from the panel's present state.
    static void applySettings(OTASingleDlg& cDlg)
    {
        QVERIFY(QMetaObject::invokeMethod(&cDlg, "gui_settings_changed"));
    }
    // The first argument of a feed is its name; the order of arrival is kept.
    static QStringList feedNames(const QSignalSpy& cFeeds)
    {
        QStringList lstNames;
        for (const auto& lstArgs : cFeeds)
            lstNames << lstArgs[0].toString();
        return lstNames;
    }
};

void TestOTASingleDlg::init()
{
    CVisaSensorTest::init();
    // The antenna levels and the range from 23.5 to 44 GHz are the numbers that the run and
    // frequency tests compare with.
    control(QStringLiteral("define\n[%1]\nmodel = sensor\nidn = VALDMARK,ZRMM3,1426.0001K02/300001,16.01.00\n"
                           "ota.levels = 1e-5,2e-5,3e-5\ncav.meastime = 0\n"
                           "frequency.min = 23.5e9\nfrequency.max = 44e9\n")
                .arg(QLatin1String(s_pszOta)));
}

// The display is refreshed once more than 200 ms have passed, while the feeds get each result
// regardless of that.
void TestOTASingleDlg::refreshGateAndFeeds()
{
    OTASingleDlg cDlg;
    applySettings(cDlg);
    CWidgetNumeric3Ch& cReadout = readout(cDlg);
    QSignalSpy cFeeds(&cDlg, &OTASingleDlg::datasink_send_data);
    const QString sInitial = Readout::value(cReadout, 0);
    // Both come too early, so the display must stay as it was; 0.5 W would be easy to see.
    feed(cDlg, {result(0.150, 0.5), result(0.2009, 0.5)});
    QCOMPARE(Readout::value(cReadout, 0), sInitial);
    // 201 ms from the start is enough, and the next interval counts from here.
    feed(cDlg, {result(0.201, 0.02)});
    const QString sFirst = Readout::value(cReadout, 0);
    QVERIFY(sFirst != sInitial);
    // 0.401 - 0.201 is 200 ms, which is still too early; 0.402 below makes 201 ms and is shown.
    feed(cDlg, {result(0.401, 0.5)});
    QCOMPARE(Readout::value(cReadout, 0), sFirst);
    feed(cDlg, {result(0.402, 0.3)});
    QVERIFY(Readout::value(cReadout, 0) != sFirst);
    // Every result is fed, with its count and time.
    QCOMPARE(feedNames(cFeeds).count("OTA Single:Average:1"), 5);
    QCOMPARE(feedNames(cFeeds).count("OTA Single:Antenna 3:W"), 5);
    // The average feed comes last for a result and carries the averaging count as its value.
    QCOMPARE(cFeeds.last()[1].toDouble(), 16.0);
    QCOMPARE(cFeeds.last()[2].toDouble(), 0.402);

    // A NaN antenna and a masked one are neither shown nor fed.
    QCheckBox* pAnt3 = panel<QCheckBox>(cDlg, "cb_ant3");
    pAnt3->setChecked(false);
    // Unchecking the box does not do it alone for the test; the mask changes when the
    // configuration is rebuilt.
    applySettings(cDlg);
    cFeeds.clear();
    // Antenna 2 gives NaN. Antenna 3 has a usable value but is masked, so it must be missing as
    // well.
    feed(cDlg, {result(0.7, 0.001, s_dNaN, 0.004)});
    QCOMPARE(feedNames(cFeeds), QStringList({"OTA Single:Antenna 1:W", "OTA Single:Average:1"}));
    QCOMPARE(cFeeds.first()[1].toDouble(), 0.001);
    QVERIFY(Readout::value(cReadout, 0).contains(QLatin1Char('0')));
    QCOMPARE(Readout::value(cReadout, 1), QString("- - - "));
    QCOMPARE(Readout::value(cReadout, 2), QString("- - - "));
}

void TestOTASingleDlg::antennaBoxes()
{
    OTASingleDlg cDlg;
    const char* const apszBoxes[] = {"cb_ant1", "cb_ant2", "cb_ant3", "cb_tx1", "cb_tx2", "cb_tx3"};
    // One sign for each box, the three antennas first and then the three transmit paths.
    const auto shown = [&]() {
        QString sShown;
        for (const char* pszBox : apszBoxes)
            sShown += hidden(panel<QCheckBox>(cDlg, pszBox)) ? '-' : '+';
        return sShown;
    };
    // Before any sensor information has come, the three antennas are offered and the transmit
    // paths are not.
    QCOMPARE(shown(), QString("+++---"));
    // 119 is 0x77: bits 0 to 2 offer the antennas and bits 4 to 6 their transmit paths.
    cDlg.sensor_info_receive("ota", "119");
    QCOMPARE(shown(), QString("++++++"));
    cDlg.sensor_info_receive("ota", "7");
    QCOMPARE(shown(), QString("+++---"));
    cDlg.sensor_info_receive("ota", "0");
    QCOMPARE(shown(), QString("------"));
    // Bits 3 and 7 are set too, but no box belongs to them.
    cDlg.sensor_info_receive("ota", "255");
    QCOMPARE(shown(), QString("++++++"));
    // Keys are compared case-sensitively; other keys change nothing.
    cDlg.sensor_info_receive("OTA", "0");
    cDlg.sensor_info_receive("Type", "ZRMM3");
    QCOMPARE(shown(), QString("++++++"));
    // This key starts a new sensor's information: the boxes are hidden until its "ota" value
    // arrives.
    cDlg.sensor_info_receive("_INIT_", QString());
    QCOMPARE(shown(), QString("------"));
}

// Each hexadecimal digit of the mask holds three antennas: the lowest those measured, the next
// those with a transmit path offered, the third those whose path is switched on. An antenna that
// is off clears its bit in all three, so 0x777 without antenna 2 is 0x555.
void TestOTASingleDlg::antennaMask_data()
{
    QTest::addColumn<QString>("sOta");
    QTest::addColumn<QString>("sAntennas");
    QTest::addColumn<QString>("sTransmit");
    QTest::addColumn<int>("iMask");
    QTest::newRow("three antennas") << "7" << "111" << "000" << 0x007;
    QTest::newRow("one antenna unchecked") << "7" << "101" << "000" << 0x005;
    QTest::newRow("transmit paths offered") << "119" << "111" << "000" << 0x077;
    QTest::newRow("transmit paths on") << "119" << "111" << "111" << 0x777;
    QTest::newRow("TX without its antenna") << "119" << "101" << "111" << 0x555;
    // 5 offers antennas 1 and 3. The box of antenna 2 is still checked, but being hidden it does
    // not count.
    QTest::newRow("hidden but checked") << "5" << "111" << "000" << 0x005;
    QTest::newRow("TX checked but hidden") << "7" << "111" << "111" << 0x007;
    QTest::newRow("nothing offered") << "0" << "111" << "111" << 0x000;
}

void TestOTASingleDlg::antennaMask()
{
    QFETCH(QString, sOta);
    QFETCH(QString, sAntennas);
    QFETCH(QString, sTransmit);
    QFETCH(int, iMask);
    // The panel is never shown.
    OTASingleDlg cDlg;
    // Hides the boxes first, as for a newly selected sensor, so that the value after it alone
    // decides what is offered.
    cDlg.sensor_info_receive("_INIT_", QString());
    cDlg.sensor_info_receive("ota", sOta);
    for (int i = 0; i < 3; ++i) {
        // The row's texts have one digit for each antenna, with 1 for checked.
        panel<QCheckBox>(cDlg, qPrintable(QString("cb_ant%1").arg(i + 1)))->setChecked(sAntennas[i] == '1');
        panel<QCheckBox>(cDlg, qPrintable(QString("cb_tx%1").arg(i + 1)))->setChecked(sTransmit[i] == '1');
    }
    // The boxes were set one after the other; this builds the configuration from their final
    // state.
    applySettings(cDlg);
    QCOMPARE(Window::config(cDlg).iChannelMask, iMask);
    // A TX box can be switched only while its antenna is checked.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(panel<QCheckBox>(cDlg, qPrintable(QString("cb_tx%1").arg(i + 1)))->isEnabled(), sAntennas[i] == '1');
    // The offset setter rebuilds the configuration too, with the same mask.
    cDlg.setOffset(1.0);
    QCOMPARE(Window::config(cDlg).iChannelMask, iMask);
}

void TestOTASingleDlg::frequencyLimits()
{
    CFakeMain cMain;
    // The parent deletes the window, so there is no delete here.
    OTASingleDlg* pDlg = new OTASingleDlg(&cMain);
    OTASingleDlg& cDlg = *pDlg;
    QVERIFY(cDlg.setSensor("ZRMM3", "300001", QString()));
    QSignalSpy cMessages(&cDlg, &OTASingleDlg::send_message);
    // The argument is in Hz despite the method's name: 1e9 is 1 GHz and is raised to the sensor's
    // minimum.
    cDlg.setFreqGHz(1e9);
    QCOMPARE(Window::frequency(cDlg), 23.5e9);
    // The main window's signal takes the same path with the same limits.
    emit cMain.rffreq_changed(50e9);
    QCOMPARE(Window::frequency(cDlg), 44e9);
    cDlg.setFreqGHz(28e9);
    QCOMPARE(Window::frequency(cDlg), 28e9);
    // One message for each limited value and none for 28 GHz, which is in range.
    QCOMPARE(cMessages.size(), 2);
    QCOMPARE(cMessages[0][0].toString(), QString("Correction frequency limit reached. Using minimum value."));
    QCOMPARE(cMessages[1][0].toString(), QString("Correction frequency limit reached. Using maximum value."));
    // Stopped: the main window's field is left alone.
    QVERIFY(cMain.lstShown.isEmpty());

    CMeasOTASingle* pMeas = cDlg.findChild<CMeasOTASingle*>();
    CQueuedSignalSpy cApplied(pMeas, &CMeasOTASingle::settings_applied);
    cDlg.start();
    // The start's own set-up has to be through before the frequency is changed, or its signal
    // would be counted for the change.
    QVERIFY(QTest::qWaitFor([&]() { return cApplied.size() == 1; }, 20000));
    // Takes the commands sent so far, so that the check after the stop sees later ones only.
    commands(s_pszOta);
    cDlg.setFreqGHz(50e9);
    // While a run is on, the main window is told the limited frequency, not the 50 GHz asked for.
    QCOMPARE(cMain.lstShown, QList<double>({44e9}));
    QCOMPARE(Window::frequency(cDlg), 44e9);
    // Stored for the next configuration, not sent now.
    QTest::qWait(100);
    QCOMPARE(cApplied.size(), 1);
    QCOMPARE(Window::config(cDlg).dFreq, 28e9);
    cDlg.stop();
    QVERIFY(QTest::qWaitFor([&]() { return !cDlg.isRunning(); }, 20000));
    QVERIFY(commands(s_pszOta).filter("SENS:FREQ").isEmpty());
    // Now the stored frequency enters a configuration.
    applySettings(cDlg);
    QCOMPARE(Window::config(cDlg).dFreq, 44e9);
}

// The frequency read from the settings at start reaches the window while only
// the simulated sensor (up to 18 GHz) is known: the three-antenna sensor
// selected later limits the frequency asked for, and 24 GHz is sent.
void TestOTASingleDlg::restoredFrequencyFollowsTheSensor()
{
    CFakeMain cMain;
    OTASingleDlg* pDlg = new OTASingleDlg(&cMain);
    OTASingleDlg& cDlg = *pDlg;
    QSignalSpy cMessages(&cDlg, &OTASingleDlg::send_message);
    // The same signal also carries other messages, such as those for start and stop, so only texts
    // about the frequency are kept.
    const auto limits = [&cMessages] {
        QStringList lstTexts;
        for (const QList<QVariant>& lstArgs : qAsConst(cMessages))
            lstTexts << lstArgs.at(0).toString();
        return lstTexts.filter("frequency");
    };
    const QString sMaximum = "Correction frequency limit reached. Using maximum value.";
    // The window limits the value in use to 18 GHz but has to remember the 24 GHz asked for.
    emit cMain.rffreq_changed(24e9);
    QCOMPARE(Window::frequency(cDlg), 18e9);
    QCOMPARE(limits(), QStringList({sMaximum}));
    QVERIFY(cDlg.setSensor("ZRMM3", "300001", QString()));
    QCOMPARE(Window::frequency(cDlg), 24e9);
    // 24 GHz fits the new sensor, so no second message appears.
    QCOMPARE(limits(), QStringList({sMaximum}));
    CMeasOTASingle* pMeas = cDlg.findChild<CMeasOTASingle*>();
    CQueuedSignalSpy cApplied(pMeas, &CMeasOTASingle::settings_applied);
    // Takes the earlier commands out of the way, so the list below belongs to this run.
    commands(s_pszOta);
    cDlg.start();
    QVERIFY(QTest::qWaitFor([&]() { return cApplied.size() == 1; }, 20000));
    // A busy machine lets the run write more than the thousand writes a
    // sensor keeps by default before the stop; the frequency is still seen.
    QVERIFY(QTest::qWaitFor([&]() { return m_cSim.stateValue(s_pszOta, "writes").toInt() > 1200; }, 20000));
    cDlg.stop();
    QVERIFY(QTest::qWaitFor([&]() { return !cDlg.isRunning(); }, 20000));
    // The blank at the end of the pattern leaves out a query, which has a question mark in its
    // place.
    const QStringList lstSent = commands(s_pszOta).filter(QRegularExpression("^SENS:FREQ "));
    // Without this, an empty list would pass the loop below unnoticed.
    QVERIFY(!lstSent.isEmpty());
    // The part after the first blank is the number that was sent.
    for (const QString& sSent : lstSent)
        QVERIFY2(sSent.section(' ', 1).toDouble() == 24e9, qPrintable(sSent));
    // A sensor with a narrower range limits it again, and says so.
    QVERIFY(cDlg.setSensor("ZRM18S", "100937", QString()));
    QCOMPARE(Window::frequency(cDlg), 18e9);
    QCOMPARE(limits(), QStringList({sMaximum, sMaximum}));
}

void TestOTASingleDlg::sensorChanges()
{
    OTASingleDlg cDlg;
    QVERIFY(cDlg.isEnabled());
    QCOMPARE(cDlg.getMyName(), QString("OTA Single"));
    QVERIFY(!cDlg.getIcon().isNull());
    QVERIFY(!cDlg.setSensor("ZRMM3", "", QString()));
    QVERIFY(m_cLog.take().contains("Sensor change not possible. Invalid sensor settings."));
    QVERIFY(!cDlg.setSensor("", "1", QString()));
    QVERIFY(m_cLog.take().contains("Sensor change not possible. Invalid sensor settings."));
    QVERIFY(!cDlg.setSensor("NO-SUCH-TYPE", "1", QString()));
    QVERIFY(m_cLog.take().contains("Sensor change not possible. Invalid sensor type."));
    // The change itself succeeds, but this type has no place in a three-antenna window, so the
    // window is disabled.
    QVERIFY(cDlg.setSensor("ZRM18S", "100937", QString()));
    QVERIFY(!cDlg.isEnabled());
    QVERIFY(cDlg.setSensor("ZRMM3", "300001", "127.0.0.9"));
    QVERIFY(cDlg.isEnabled());
    QVERIFY(m_cLog.take().contains("OTA Single using 127.0.0.9"));
    QCOMPARE(readout(cDlg).toolTip(), QString("ZRMM3 300001"));
    // -50 dBm in W: (-50 - 30) / 10 = -8, so the lowest level is 1e-8 W.
    QCOMPARE(Readout::minLevel(readout(cDlg)), std::pow(10.0, (-50.0 - 30.0) / 10.0));

    // Refused while measuring; the displays stay as they were.
    cDlg.setSensor("ZRMM3", "300001", QString());
    cDlg.setFreqGHz(28e9);
    cDlg.start();
    QVERIFY(cDlg.isRunning());
    QVERIFY(!cDlg.setSensor("ZRM18S", "100937", QString()));
    QVERIFY(m_cLog.take().contains("Sensor change not allowed because measurement is running."));
    QCOMPARE(readout(cDlg).toolTip(), QString("ZRMM3 300001"));
    cDlg.stop();
    QVERIFY(QTest::qWaitFor([&]() { return !cDlg.isRunning(); }, 20000));

    // The measurement time-out arrives in ms and goes to the device in s.
    cDlg.setMTimo(1500);
    QCOMPARE(DeviceTimeout::of(cDlg.device()), 1.5);
}

// The numbers follow from 50 ohms: 1 mW is the root of 0.001 * 50 = 0.2236 V, and 20 *
// log10(0.2236 / 1e-6) = 106.99 dBuV.
void TestOTASingleDlg::units_data()
{
    QTest::addColumn<int>("iUnitIndex");
    QTest::addColumn<double>("dAnt1");
    QTest::addColumn<QString>("sValue");
    QTest::newRow("dBm") << 1 << 0.001 << "0.00";
    QTest::newRow("W") << 0 << 0.001 << "1.000";
    QTest::newRow("V, 1 mW is 0.2236 V") << 3 << 0.001 << "0.224";
    // A negative power has no real root, so the voltage is taken from its size and the sign is put
    // back; units() checks the sign separately.
    QTest::newRow("V of a negative power") << 3 << -0.001 << "0.224";
    QTest::newRow("dBuV") << 4 << 0.001 << "106.99";
}

void TestOTASingleDlg::units()
{
    QFETCH(int, iUnitIndex);
    QFETCH(double, dAnt1);
    QFETCH(QString, sValue);
    OTASingleDlg cDlg;
    applySettings(cDlg);
    cDlg.findChild<QComboBox*>("cb_unit")->setCurrentIndex(iUnitIndex);
    // The time of 0.3 s is past the refresh interval, so this single result is displayed.
    feed(cDlg, {result(0.3, dAnt1)});
    const QString sShown = Readout::value(readout(cDlg), 0);
    QVERIFY2(sShown.contains(sValue), qPrintable(sShown));
    // The minus sign may be the plain hyphen or the typographic character 0x2212.
    const bool bNegative = sShown.contains(QLatin1Char('-')) || sShown.contains(QChar(0x2212));
    QCOMPARE(bNegative, dAnt1 < 0.0);
}

// Has three parts: an empty file must give the defaults, a written file must be taken over, and
// the window's own file must hold the expected keys.
void TestOTASingleDlg::settingsDefaultsAndKeysOnDisk()
{
    const QString sFile = QDir::home().filePath("otasingle.ini");
    QFile::remove(sFile);
    {
        OTASingleDlg cDlg;
        QVERIFY(cDlg.setSensor("ZRMM3", "300001", QString()));
        // Moved away from the defaults, so that the read has something to restore.
        panel<QCheckBox>(cDlg, "cb_ant2")->setChecked(false);
        panel<QToolButton>(cDlg, "tb_channels")->setChecked(false);
        QSettings cEmpty(sFile, QSettings::IniFormat);
        cDlg.readSettings(&cEmpty);
        QCOMPARE(panel<QComboBox>(cDlg, "cb_filter")->currentIndex(), 1);
        QCOMPARE(panel<QComboBox>(cDlg, "cb_avcnt")->currentText(), QString("256"));
        QVERIFY(panel<QCheckBox>(cDlg, "cb_ant2")->isChecked());
        QVERIFY(panel<QToolButton>(cDlg, "tb_channels")->isChecked());
        QVERIFY(!hidden(panel<QWidget>(cDlg, "w_channels")));
        QCOMPARE(cDlg.findChild<QComboBox*>("cb_unit")->currentText(), QString("dBm"));
        const CDeviceZrmZ::ContConfig& cConfig = Window::config(cDlg);
        QVERIFY(!cConfig.bAvgAuto);
        QCOMPARE(cConfig.lAvgCount, quint64(256));
        QVERIFY(!cConfig.bDutyCycle);
        QCOMPARE(cConfig.dDutyCycle, 10.0);
        // Compared with a new device's own optimum, so the check follows the device if that value
        // changes.
        QCOMPARE(cConfig.dAperture, CDeviceVisa().GetContAvOptAperT());
        QCOMPARE(cConfig.iChannelMask, 0x07);
    }
    {
        // The inner block ends this object's life and so writes the file before it is read below.
        QSettings cWrite(sFile, QSettings::IniFormat);
        cWrite.beginGroup("OTASingle");
        // Index 0 is automatic averaging, while the default checked above is index 1, a fixed
        // count.
        cWrite.setValue("otas.index.filter", 0);
        cWrite.setValue("otas.val.filter", 99);
        cWrite.setValue("otas.val.duty", 25.5);
        cWrite.setValue("otas.step.duty", 0.5);
        cWrite.setValue("otas.state.duty", 1);
        cWrite.setValue("otas.val.unit", 3);
        cWrite.setValue("otas.state.win", 1);
        cWrite.setValue("otas.val.win", 0.02);
        cWrite.setValue("otas.step.win", 0.002);
        cWrite.setValue("otas.state.smooth", 1);
        cWrite.setValue("otas.state.ant1", 1);
        cWrite.setValue("otas.state.ant2", 0);
        cWrite.setValue("otas.state.ant3", 1);
        cWrite.setValue("otas.aver.vis", 0);
        cWrite.setValue("otas.other.vis", 1);
        cWrite.setValue("otas.chan.vis", 0);
        cWrite.endGroup();
    }
    OTASingleDlg cDlg;
    QVERIFY(cDlg.setSensor("ZRMM3", "300001", QString()));
    cDlg.sensor_info_receive("ota", "119");
    // The group has no key for the transmit paths, so this check mark must survive the read.
    panel<QCheckBox>(cDlg, "cb_tx1")->setChecked(true);
    QSettings cRead(sFile, QSettings::IniFormat);
    cDlg.readSettings(&cRead);
    QComboBox* pCount = panel<QComboBox>(cDlg, "cb_avcnt");
    // 99 lies past the end of the list, so the last entry is selected.
    QCOMPARE(pCount->currentIndex(), pCount->count() - 1);
    // With automatic averaging there is no count to choose.
    QVERIFY(!pCount->isEnabled());
    // Unit 3 selects no item, so the readout shows W.
    QCOMPARE(cDlg.findChild<QComboBox*>("cb_unit")->currentIndex(), -1);
    QVERIFY(hidden(panel<QWidget>(cDlg, "w_channels")));
    QVERIFY(hidden(panel<QWidget>(cDlg, "w_averaging")));
    const CDeviceZrmZ::ContConfig& cConfig = Window::config(cDlg);
    QVERIFY(cConfig.bAvgAuto);
    // The count is a power of two given by the list index; index 8, for example, is 256.
    QCOMPARE(cConfig.lAvgCount, quint64(1) << (pCount->count() - 1));
    QVERIFY(cConfig.bDutyCycle);
    QCOMPARE(cConfig.dDutyCycle, 25.5);
    QCOMPARE(cConfig.dAperture, 0.02);
    QVERIFY(cConfig.bSmoothing);
    // Antenna 2 off; the transmit path of antenna 1 on, as checked before.
    QCOMPARE(cConfig.iChannelMask, 0x015 | 0x040 | 0x100);

    QSettings cOut(QDir::home().filePath("otasingle-out.ini"), QSettings::IniFormat);
    cDlg.writeSettings(&cOut);
    // The file is read through a second object while this one still exists, so the changes must be
    // on the disk.
    cOut.sync();
    QSettings cBack(QDir::home().filePath("otasingle-out.ini"), QSettings::IniFormat);
    cBack.beginGroup("OTASingle");
    QStringList lstKeys = cBack.childKeys();
    lstKeys.sort();
    // The whole list is compared, so a key that is added, renamed or dropped shows here; it has no
    // key for a transmit path.
    QCOMPARE(lstKeys, QStringList({"otas.aver.vis", "otas.chan.vis", "otas.index.filter", "otas.other.vis",
                                   "otas.state.ant1", "otas.state.ant2", "otas.state.ant3", "otas.state.duty",
                                   "otas.state.smooth", "otas.state.win", "otas.step.duty", "otas.step.win",
                                   "otas.val.duty", "otas.val.filter", "otas.val.unit", "otas.val.win"}));
    // With no item selected the unit is stored as 0, which is W, so the invalid 3 does not stay in
    // the file.
    QCOMPARE(cBack.value("otas.val.unit").toInt(), 0);
    // Stored as asked: the list shows its last entry, the next sensor may allow more.
    QCOMPARE(cBack.value("otas.val.filter").toInt(), 99);
    QCOMPARE(cBack.value("otas.state.ant2").toInt(), 0);
    QCOMPARE(cBack.value("otas.step.duty").toDouble(), 0.5);
    QCOMPARE(cBack.value("otas.step.win").toDouble(), 0.002);
    QCOMPARE(cBack.value("otas.chan.vis").toInt(), 0);
}

void TestOTASingleDlg::averagingListFollowsTheSensor()
{
    OTASingleDlg cDlg;
    QComboBox* pCount = panel<QComboBox>(cDlg, "cb_avcnt");
    // The helper returns a description of what went wrong, and an empty text means the list was
    // right for both types.
    const QString sProblem = WindowSteps::averagingListProblem(cDlg, *pCount, {"ZRMM3", "FQX6"});
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
}

void TestOTASingleDlg::debugOptions()
{
    OTASingleDlg cDlg;
    // Covers the reading rules: upper or lower case does not matter, blanks around the value are
    // cut off, a line with # in front is skipped, a value ends at a second equals sign, and
    // options of another window are ignored.
    QStringList lstOptions = {"otasingle.cmd=X", "OTASINGLE.CMD = Y ", "#otasingle.cmd=Z", "otasingle.fastmode= 0 ",
                              "otasingle.cmd=a=b", "contav.cmd=W"};
    cDlg.setDebugOptions(lstOptions);
    applySettings(cDlg);
    // Commands are joined in the order of the options; "a=b" gives "a".
    QCOMPARE(Window::config(cDlg).sCommands, QString("X;Y;a"));
    // The options are read afresh each time: fast mode on, no commands.
    QStringList lstNone;
    // An empty list has to remove the commands of the call before, not add to them.
    cDlg.setDebugOptions(lstNone);
    applySettings(cDlg);
    QCOMPARE(Window::config(cDlg).sCommands, QString());

    // The commands reach the sensor with its set-up.
    set(s_pszOta, "accept = SYST:BEEP");
    QStringList lstCommand = {"otasingle.cmd=SYST:BEEP"};
    cDlg.setDebugOptions(lstCommand);
    QVERIFY(cDlg.setSensor("ZRMM3", "300001", QString()));
    // The frequency has to lie in the sensor's range, or the set-up that carries the command would
    // be refused.
    cDlg.setFreqGHz(28e9);
    CMeasOTASingle* pMeas = cDlg.findChild<CMeasOTASingle*>();
    CQueuedSignalSpy cApplied(pMeas, &CMeasOTASingle::settings_applied);
    cDlg.start();
    QVERIFY(QTest::qWaitFor([&]() { return cApplied.size() == 1; }, 20000));
    cDlg.stop();
    QVERIFY(QTest::qWaitFor([&]() { return !cDlg.isRunning(); }, 20000));
    const QStringList lstSent = commands(s_pszOta);
    // One set-up was applied, so the command must appear exactly once.
    QVERIFY2(lstSent.filter("SYST:BEEP").size() == 1, qPrintable(lstSent.join('|')));
}

// The warning belongs to the change into overload. It sounds again only after a result without
// overload has ended the episode. The times are 0.3 s apart, so each result also passes the
// refresh interval.
void TestOTASingleDlg::soundOncePerOverloadEpisode()
{
    CScriptedSound cSound;
    OTASingleDlg cDlg;
    feed(cDlg, {result(0.3, 0.001, 0.002, 0.003, true)});
    // Still the same overload, so no second sound.
    feed(cDlg, {result(0.6, 0.001, 0.002, 0.003, true)});
    QCOMPARE(cSound.plays().size(), 1);
    QCOMPARE(cSound.plays().first().sFile, QString(":/wav/warning.wav"));
    QCOMPARE(cSound.plays().first().iLoops, 3);
    // A normal result ends the episode.
    feed(cDlg, {result(0.9)});
    // Lets the first sound come to its end, so that it does not stand in the way of the next.
    cSound.finishAll();
    feed(cDlg, {result(1.2, 0.001, 0.002, 0.003, true)});
    QCOMPARE(cSound.plays().size(), 2);
}

void TestOTASingleDlg::runOnTheSimulatedSensor()
{
    OTASingleDlg cDlg;
    QSignalSpy cStarted(&cDlg, &BaseDlg::started);
    QSignalSpy cStopped(&cDlg, &BaseDlg::stopped);
    QSignalSpy cFeeds(&cDlg, &OTASingleDlg::datasink_send_data);
    // The simulated sensor reaches up to 18 GHz, so 1 GHz is in range.
    cDlg.setFreqGHz(1e9);
    QVERIFY(cDlg.isEnabled());
    cDlg.resize(520, 260);
    cDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cDlg));
    cDlg.start();
    QVERIFY(cDlg.isRunning());
    QVERIFY(QTest::qWaitFor([&]() { return feedNames(cFeeds).count("OTA Single:Average:1") >= 3; }, 20000));
    QCOMPARE(cStarted.size(), 1);
    // The simulated sensor's three antennas near their levels.
    QHash<QString, double> cLast;
    // Later feeds overwrite earlier ones, which leaves the latest value for each name.
    for (const auto& lstArgs : cFeeds)
        cLast[lstArgs[0].toString()] = lstArgs[1].toDouble();
    // The second antenna's level is 1e-4 W, and 2e-5 allows 20 % for the noise.
    QVERIFY2(std::fabs(cLast["OTA Single:Antenna 2:W"] - 1e-4) < 2e-5, qPrintable(QString::number(cLast["OTA Single:Antenna 2:W"])));
    cDlg.stop();
    QVERIFY(QTest::qWaitFor([&]() { return !cDlg.isRunning(); }, 20000));
    QVERIFY(QTest::qWaitFor([&]() { return cStopped.size() == 1; }, 5000));
    // After the stop the readout keeps its last values and is marked as held.
    QVERIFY(Readout::hold(readout(cDlg)));
}

void TestOTASingleDlg::runOnTheThreeAntennaSensor()
{
    OTASingleDlg cDlg;
    QSignalSpy cStopped(&cDlg, &BaseDlg::stopped);
    QSignalSpy cInit(&cDlg, &OTASingleDlg::datasink_init);
    QSignalSpy cMessages(&cDlg, &OTASingleDlg::send_message);
    // A recording sink, as the main window connects one.
    QList<QPair<QString, double>> lstSink;
    connect(&cDlg, &OTASingleDlg::datasink_send_data, &cDlg,
            [&](const QString& sName, double dValue, double) { lstSink << qMakePair(sName, dValue); });
    QVERIFY(cDlg.setSensor("ZRMM3", "300001", QString()));
    // Stands in for the sensor information that comes from outside the window; 7 offers the three
    // antennas without transmit paths.
    cDlg.sensor_info_receive("_INIT_", QString());
    cDlg.sensor_info_receive("ota", "7");
    cDlg.setFreqGHz(28e9);
    cDlg.setDisableLCD(false);
    cDlg.resize(520, 260);
    cDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cDlg));
    cDlg.start();
    // A result gives four feeds, three antennas and the average, so 12 entries mean three results.
    QVERIFY(QTest::qWaitFor([&]() { return lstSink.size() >= 12; }, 20000));
    QCOMPARE(cInit.size(), 1);
    QCOMPARE(cMessages.first()[0].toString(), QString("OTA Single measurement started."));
    const double adLevels[] = {1e-5, 2e-5, 3e-5};
    for (int i = 0; i < 3; ++i) {
        const QString sFeed = QString("OTA Single:Antenna %1:W").arg(i + 1);
        double dValue = 0.0;
        // No break on a match, so the latest value of the antenna remains.
        for (const auto& cEntry : lstSink) {
            if (cEntry.first == sFeed)
                dValue = cEntry.second;
        }
        QVERIFY2(std::fabs(dValue - adLevels[i]) < 0.2 * adLevels[i], qPrintable(sFeed + QString::number(dValue)));
    }

    // Zeroing shows blue, then green.
    QLabel* pLamp = panel<QLabel>(cDlg, "l_zero");
    // The lamp has no state to ask for, so its picture is compared with the images of the
    // resources.
    const QImage cBlue = QPixmap(":/14points/blueled.png").toImage();
    const QImage cGreen = QPixmap(":/14points/greenled.png").toImage();
    CMeasOTASingle* pMeas = cDlg.findChild<CMeasOTASingle*>();
    QList<bool> lstBlueAtBegin;
    // The window connected its own slot earlier, and slots run in the order of their connection,
    // so the lamp has already changed when this one looks. The window as context makes it run in
    // the window's thread, where widgets may be used.
    connect(pMeas, &CMeasOTASingle::zero_begin, &cDlg, [&]() {
        lstBlueAtBegin << (pLamp->pixmap(Qt::ReturnByValue).toImage() == cBlue && pLamp->isEnabled());
    });
    CQueuedSignalSpy cZeroEnd(pMeas, &CMeasOTASingle::zero_end);
    panel<QToolButton>(cDlg, "pb_zero")->click();
    QVERIFY(QTest::qWaitFor([&]() { return cZeroEnd.size() == 1; }, 30000));
    QCoreApplication::processEvents();
    // Exactly one start of zeroing, with the lamp blue and enabled at that moment.
    QCOMPARE(lstBlueAtBegin, QList<bool>({true}));
    QVERIFY(pLamp->pixmap(Qt::ReturnByValue).toImage() == cGreen);
    // Lets some results come in after the zeroing, so that the picture shows a running
    // measurement.
    QTest::qWait(300);
    QCOMPARE(saveScreenshot(cDlg, "otasingle_measuring"), QString());
    QCOMPARE(WindowSteps::settingsPanelScreenshot(cDlg, "otasingle_settings"), QString());
    cDlg.stop();
    QVERIFY(QTest::qWaitFor([&]() { return !cDlg.isRunning(); }, 20000));
    QVERIFY(QTest::qWaitFor([&]() { return cStopped.size() == 1; }, 5000));
    QCOMPARE(cMessages.last()[0].toString(), QString("OTA Single measurement stopped."));
}

// Nobody calls stop() here: the window has to notice the failure, end the run by itself and ask
// for the log to be shown.
void TestOTASingleDlg::sensorVanishingMidRun()
{
    OTASingleDlg cDlg;
    QSignalSpy cStopped(&cDlg, &BaseDlg::stopped);
    QSignalSpy cShowLog(&cDlg, &BaseDlg::showLog);
    QSignalSpy cFeeds(&cDlg, &OTASingleDlg::datasink_send_data);
    QVERIFY(cDlg.setSensor("ZRMM3", "300001", QString()));
    cDlg.setFreqGHz(28e9);
    cDlg.start();
    // Four feeds are one complete result, so the sensor is known to be measuring before it goes
    // away.
    QVERIFY(QTest::qWaitFor([&]() { return cFeeds.size() >= 4; }, 20000));
    // Clears the messages of the start, so the errors below belong to the loss of the sensor.
    m_cLog.take();
    set(s_pszOta, "present = no");
    QVERIFY(QTest::qWaitFor([&]() { return cStopped.size() == 1; }, 20000));
    QVERIFY(!cDlg.isRunning());
    QVERIFY(cShowLog.size() >= 1);
    // The device's error block, and no empty line after it.
    const QStringList lstErrors = m_cLog.takeErrors();
    // The loop below would pass on an empty list, so there must be at least one error.
    QVERIFY(!lstErrors.isEmpty());
    for (const QString& sError : lstErrors)
        QVERIFY2(!sError.trimmed().isEmpty(), qPrintable(lstErrors.join('|')));
}

QTEST_MAIN(TestOTASingleDlg)
#include "tst_otasingledlg.moc"
