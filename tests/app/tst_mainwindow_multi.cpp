// The two multi-sensor windows end to end through the main window with their
// real rows: channels on the simulated sensor, a legacy sensor on the
// simulated USB bus and USB-TMC and LAN sensors of the simulated VISA library,
// started with F10, feeding a sink, stopped with F11; the legacy sensor
// unplugged mid-run; zeroing requested from the settings panel and granted by
// the main window, and requests that it drops while measuring; what a
// channel's sensor had to limit is kept across sessions for the sensor that
// allows it.
#include "CMainWindowFixture.h"
#include "CMultiSensorList.h"
#include "CNumericEntry.h"
#include "CScreenshot.h"
#include "MultiDlg.h"
#include "../windows/multi/CMultiSensorTest.h"
#include "OTAMultiDlg.h"
#include "QtNumericEdit.h"
#include "SensorDlg.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace MainWindowFixture;

struct MultiDlgTestAccess
{
    static QVector<MultiDlg::tSensorChannel>& channels(MultiDlg& d) { return d.m_vecChannels; }
    static QVector<CWidgetMulti::tMeasData>& tiles(MultiDlg& d) { return d.m_vecTiles; }
};

namespace {

typedef MultiDlgTestAccess M;

const char* const s_pszMulti = "Multi Channel";
const char* const s_pszOtaMulti = "OTA Multi Sensor";

template <typename T>
T* panelControl(BaseDlg* pWindow, const char* pszName)
{
    T* pControl = pWindow->getSettingsWidget()->findChild<T*>(QLatin1String(pszName));
    if (pControl == nullptr)
        qFatal("no control %s", pszName);
    return pControl;
}

// Shows channel iChannel (from 0) in the panel with pb_up.
bool showChannel(BaseDlg* pWindow, int iChannel)
{
    QLabel* pLabel = panelControl<QLabel>(pWindow, "l_sensor");
    const QString sWanted = QStringLiteral("Ch %1").arg(iChannel + 1);
    for (int k = 0; k < 20 && pLabel->text() != sWanted; ++k)
        panelControl<QToolButton>(pWindow, "pb_up")->click();
    return pLabel->text() == sWanted;
}

// The entry of the window's sensor list for the sensor; -1 when none.
int entryOf(BaseDlg* pWindow, const QString& sType, const QString& sSerial)
{
    QComboBox* pBox = panelControl<QComboBox>(pWindow, "cb_sensor");
    for (int i = 0; i < pBox->count(); ++i) {
        if (pBox->itemData(i, CMultiSensorList::ROLE_TYPE).toString() == sType
            && pBox->itemData(i, CMultiSensorList::ROLE_SERIAL).toString() == sSerial)
            return i;
    }
    return -1;
}

// Assigns the listed sensor to the channel as a user does in the panel.
bool assign(BaseDlg* pWindow, int iChannel, const QString& sType, const QString& sSerial)
{
    const int iEntry = entryOf(pWindow, sType, sSerial);
    if (iEntry < 0 || !showChannel(pWindow, iChannel)) {
        qWarning("cannot assign %s %s to channel %d", qPrintable(sType), qPrintable(sSerial), iChannel + 1);
        return false;
    }
    panelControl<QComboBox>(pWindow, "cb_sensor")->setCurrentIndex(iEntry);
    return true;
}

// The names the sink was told of, in order, that begin with sPrefix.
QStringList announced(const QString& sPrefix)
{
    QStringList lstNames;
    for (const QString& sCall : CRecordingWindow::callsOf(QStringLiteral("Data Log: configure ") + sPrefix))
        lstNames << sCall.mid(QStringLiteral("Data Log: configure ").size());
    return lstNames;
}

bool fedAll(const QStringList& lstFeeds)
{
    return QTest::qWaitFor(
        [&] {
            for (const QString& sFeed : lstFeeds) {
                if (std::isnan(lastFeed(sFeed)))
                    return false;
            }
            return true;
        },
        20000);
}

} // namespace

class TestMainWindowMulti : public CMultiSensorTest
{
    Q_OBJECT

private:
    // The VISA sensors announced by hand, as the sensor window's manual entry does.
    static bool announce(MainDlg& m, const QList<QStringList>& lstSensors)
    {
        for (const QStringList& cSensor : lstSensors) {
            m.sensorDlg()->scan(cSensor.value(0), cSensor.value(1), cSensor.value(2));
            if (!waitForRunFlag(m))
                return false;
        }
        return true;
    }

    // What the frequency-selective sensor was sent from a start of the
    // multi-sensor window up to its first trigger, the window stopped then;
    // empty when that run failed.
    QStringList configurationSentToFqx(MainDlg& m)
    {
        commands(s_pszFqx);
        if (!startWith(m, s_pszMulti))
            return QStringList();
        QStringList lstSent;
        const bool bTriggered = QTest::qWaitFor(
            [&] {
                lstSent << commands(s_pszFqx);
                return lstSent.contains("TRIG:SOUR IMM");
            },
            20000);
        return stopWith(m, s_pszMulti) && bTriggered ? lstSent : QStringList();
    }

private slots:
    void everyKindOfSensor();
    void legacySensorUnpluggedMidRun();
    void zeroingAndIdentification();
    void overTheAirSensors();
    void mathTileAfterRestart();
    void channelValuesLimitedForOneSensorAreKept();
    void countOfFrequencySelectiveSensorWithAutoKept();
};

void TestMainWindowMulti::everyKindOfSensor()
{
    m_cBus.plug("ZRM-Z81", "100001");
    std::unique_ptr<MainDlg> pMain = newMainWindowWith({"MultiDlg", "OTAMultiDlg"});
    QVERIFY(pMain);
    MainDlg& m = *pMain;
    // Every channel's feed is announced, in use or not.
    QStringList lstExpected;
    for (int i = 1; i <= 16; ++i)
        lstExpected << QStringLiteral("Multi:Ch %1:W").arg(i);
    for (int k = 1; k <= 4; ++k)
        lstExpected << QStringLiteral("Multi:Math %1:1").arg(k);
    QCOMPARE(announced(QStringLiteral("Multi:")), lstExpected);
    lstExpected.clear();
    for (int i = 1; i <= 4; ++i) {
        for (int k = 1; k <= 3; ++k)
            lstExpected << QStringLiteral("OTA Multi:Ch %1 Ant %2:W").arg(i).arg(k);
    }
    for (int k = 1; k <= 4; ++k)
        lstExpected << QStringLiteral("OTA Multi:Math %1:1").arg(k);
    QCOMPARE(announced(QStringLiteral("OTA Multi:")), lstExpected);

    // The scan found the legacy sensor; the simulated one comes by hand beside it.
    QVERIFY(announce(m, {{"ZRM-Z00", "000000", ""}, {"ZRM18S", "100937", ""}, {"ZRM18SN", "101010", "127.0.0.5"}}));
    BaseDlg* pWindow = windowNamed(m, s_pszMulti);
    auto& cMulti = *static_cast<MultiDlg*>(pWindow);
    QVERIFY(assign(pWindow, 0, "ZRM-Z00", "000000"));
    QVERIFY(assign(pWindow, 1, "ZRM-Z81", "100001"));
    QVERIFY(assign(pWindow, 2, "ZRM18S", "100937"));
    QVERIFY(assign(pWindow, 3, "ZRM18SN", "101010"));
    for (int i = 0; i < 4; ++i)
        QVERIFY2(M::channels(cMulti)[i].bInUse && M::channels(cMulti)[i].bValid, qPrintable(QString::number(i)));
    // Math channel 1: the ratio of channel 1 over channel 2.
    panelControl<QComboBox>(pWindow, "cb_chan_a")->setCurrentIndex(1);
    panelControl<QComboBox>(pWindow, "cb_chan_b")->setCurrentIndex(1);
    panelControl<QComboBox>(pWindow, "cb_math")->setCurrentIndex(2);

    QVERIFY(measureWith(m, s_pszMulti, "Multi:Ch 1:W"));
    QVERIFY(fedAll({"Multi:Ch 2:W", "Multi:Ch 3:W", "Multi:Ch 4:W", "Multi:Math 1:1"}));
    QVERIFY(std::isnan(lastFeed("Multi:Ch 5:W")) && std::isnan(lastFeed("Multi:Math 2:1")));
    for (int i = 0; i < 4; ++i)
        QVERIFY2(M::tiles(cMulti)[i].dValue > 0.0 && M::tiles(cMulti)[i].bShow, qPrintable(QString::number(i)));
    const CWidgetMulti::tMeasData& cMath = M::tiles(cMulti)[16];
    QCOMPARE(cMath.sUnit, QStringLiteral("PREL"));
    QCOMPARE(cMath.sAlias, QStringLiteral("1/2"));
    QVERIFY(lastFeed("Multi:Math 1:1") > 0.0);
    pWindow->resize(640, 480);
    QTest::qWait(250);
    const QString sProblem = saveScreenshot(pWindow->grab().toImage(), QStringLiteral("mainwindow_multi_measuring"));
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
    QVERIFY(stopWith(m, s_pszMulti));
    QVERIFY(!pWindow->isRunning());
    QVERIFY(panelControl<QWidget>(pWindow, "cb_sensor")->isEnabled());
}

void TestMainWindowMulti::legacySensorUnpluggedMidRun()
{
    const std::string sLegacy = m_cBus.plug("ZRM-Z81", "100001");
    std::unique_ptr<MainDlg> pMain = newMainWindowWith({"MultiDlg"});
    QVERIFY(pMain);
    MainDlg& m = *pMain;
    BaseDlg* pWindow = windowNamed(m, s_pszMulti);
    auto& cMulti = *static_cast<MultiDlg*>(pWindow);
    QVERIFY(announce(m, {{"ZRM-Z00", "000000", ""}}));
    QVERIFY(assign(pWindow, 0, "ZRM-Z81", "100001"));
    QVERIFY(assign(pWindow, 1, "ZRM-Z00", "000000"));
    QVERIFY(measureWith(m, s_pszMulti, "Multi:Ch 1:W"));
    QSignalSpy cMessages(pWindow, SIGNAL(send_message(QString)));
    m_cBus.unplug(sLegacy);
    QVERIFY(waitForRunFlag(m));
    QStringList lstMessages;
    for (const QList<QVariant>& cArgs : cMessages)
        lstMessages << cArgs.at(0).toString();
    QVERIFY2(lstMessages.contains(QStringLiteral("Measurement error. See log for details.")), qPrintable(lstMessages.join('|')));
    QCOMPARE(lstMessages.last(), QStringLiteral("Multi Channel Measurement stopped."));
    QVERIFY(!pWindow->isRunning());
    QCOMPARE(m.subWindows().at(m.windows().indexOf(pWindow))->windowTitle(), QString(s_pszMulti));
    QVERIFY(QTest::qWaitFor([&] { return m.logDlg()->isVisible(); }, 5000));
    QVERIFY(CRecordingWindow::callsOf("Data Log: data Multi:Ch 1:W=").size() >= 2);

    // The next scan no longer finds it: its entry is yellow, the channel not valid.
    m.sensorDlg()->scan();
    QVERIFY(waitForRunFlag(m));
    const int iEntry = entryOf(pWindow, "ZRM-Z81", "100001");
    QVERIFY(iEntry > 0);
    QVERIFY(!panelControl<QComboBox>(pWindow, "cb_sensor")->itemData(iEntry, CMultiSensorList::ROLE_AVAILABLE).toBool());
    QVERIFY(M::channels(cMulti)[0].bInUse && !M::channels(cMulti)[0].bValid);
    QVERIFY(M::channels(cMulti)[1].bValid);
}

void TestMainWindowMulti::zeroingAndIdentification()
{
    std::unique_ptr<MainDlg> pMain = newMainWindowWith({"MultiDlg"});
    QVERIFY(pMain);
    MainDlg& m = *pMain;
    QVERIFY(announce(m, {{"ZRM18S", "100937", ""}, {"ZRM18SN", "101010", "127.0.0.5"}}));
    BaseDlg* pWindow = windowNamed(m, s_pszMulti);
    auto& cMulti = *static_cast<MultiDlg*>(pWindow);
    QVERIFY(assign(pWindow, 0, "ZRM18S", "100937"));
    QVERIFY(assign(pWindow, 1, "ZRM18SN", "101010"));
    commands(s_pszUsb);
    commands(s_pszLan);

    // Zero this (channel 2 is shown), then all.
    panelControl<QToolButton>(pWindow, "pb_zerothis")->click();
    QVERIFY(m.isRunFlagSet());
    QVERIFY(M::tiles(cMulti)[1].bZeroing && !M::tiles(cMulti)[0].bZeroing);
    QVERIFY(waitForRunFlag(m));
    QVERIFY(!commands(s_pszUsb).contains(QStringLiteral("CAL:ZERO:AUTO ONCE")));
    QVERIFY(commands(s_pszLan).contains(QStringLiteral("CAL:ZERO:AUTO ONCE")));
    panelControl<QToolButton>(pWindow, "pb_zeroall")->click();
    QVERIFY(waitForRunFlag(m));
    QVERIFY(commands(s_pszUsb).contains(QStringLiteral("CAL:ZERO:AUTO ONCE")));
    QVERIFY(commands(s_pszLan).contains(QStringLiteral("CAL:ZERO:AUTO ONCE")));
    const QStringList lstLog = logLines(m);
    QCOMPARE(lstLog.filter(QRegularExpression(QStringLiteral("Zeroing complete\\.$"))).size(), 2);
    QVERIFY(panelControl<QWidget>(pWindow, "pb_zeroall")->isEnabled());

    // While measuring the buttons are off and a request is dropped.
    QVERIFY(measureWith(m, s_pszMulti, "Multi:Ch 1:W"));
    QVERIFY(!panelControl<QWidget>(pWindow, "pb_zeroall")->isEnabled());
    QVERIFY(!panelControl<QWidget>(pWindow, "pb_zerothis")->isEnabled());
    emit pWindow->meas_req_start(1);
    QVERIFY(pWindow->isRunning());
    QVERIFY(std::none_of(M::tiles(cMulti).begin(), M::tiles(cMulti).end(),
                         [](const CWidgetMulti::tMeasData& t) { return t.bZeroing; }));

    // Identification of the shown channel's sensor while measuring.
    QVERIFY(showChannel(pWindow, 0));
    commands(s_pszUsb);
    QStringList lstLed;
    QVERIFY2(MultiDlgTestSteps::identifiedThenBack(pWindow->getSettingsWidget(), [&] { return commands(s_pszUsb); }, lstLed),
             qPrintable(lstLed.join('|')));
    QVERIFY(commands(s_pszLan).filter(QStringLiteral("SYST:LED:COL #H02")).isEmpty());
    QVERIFY(stopWith(m, s_pszMulti));
    QVERIFY(!commands(s_pszUsb).contains(QStringLiteral("CAL:ZERO:AUTO ONCE")));
}

void TestMainWindowMulti::overTheAirSensors()
{
    std::unique_ptr<MainDlg> pMain = newMainWindowWith({"OTAMultiDlg"});
    QVERIFY(pMain);
    MainDlg& m = *pMain;
    QVERIFY(announce(m, {{"ZRMM3", "300001", ""}, {"ZRMM3", "300002", ""}}));
    BaseDlg* pWindow = windowNamed(m, s_pszOtaMulti);
    QVERIFY(assign(pWindow, 0, "ZRMM3", "300001"));
    QVERIFY(assign(pWindow, 1, "ZRMM3", "300002"));
    // Math 1: sensor 1 antenna 1 + sensor 2 antenna 3.
    panelControl<QComboBox>(pWindow, "cb_chan_a")->setCurrentIndex(1);
    panelControl<QComboBox>(pWindow, "cb_chan_b")->setCurrentIndex(5);
    QVERIFY(measureWith(m, s_pszOtaMulti, "OTA Multi:Ch 1 Ant 1:W"));
    QVERIFY(fedAll({"OTA Multi:Ch 2 Ant 3:W", "OTA Multi:Math 1:1"}));
    const double dSum = lastFeed("OTA Multi:Math 1:1");
    QVERIFY2(std::fabs(dSum - 7e-5) < 0.2 * 7e-5, qPrintable(QString::number(dSum)));
    QVERIFY(std::isnan(lastFeed("OTA Multi:Ch 3 Ant 1:W")));
    pWindow->resize(640, 480);
    QTest::qWait(250);
    const QString sProblem = saveScreenshot(pWindow->grab().toImage(), QStringLiteral("mainwindow_otamulti_measuring"));
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
    QVERIFY(stopWith(m, s_pszOtaMulti));
}

// Math channel 1 set up in a first session: after a restart its tile stands
// before any run, as the panel shows it.
void TestMainWindowMulti::mathTileAfterRestart()
{
    {
        std::unique_ptr<MainDlg> pMain = newMainWindowWith({"MultiDlg"});
        QVERIFY(pMain);
        QVERIFY(announce(*pMain, {{"ZRM18S", "100937", ""}, {"ZRM18SN", "101010", "127.0.0.5"}}));
        BaseDlg* pWindow = windowNamed(*pMain, s_pszMulti);
        QVERIFY(assign(pWindow, 0, "ZRM18S", "100937"));
        QVERIFY(assign(pWindow, 1, "ZRM18SN", "101010"));
        panelControl<QComboBox>(pWindow, "cb_chan_a")->setCurrentIndex(1);
        panelControl<QComboBox>(pWindow, "cb_chan_b")->setCurrentIndex(1);
        QVERIFY(M::tiles(*static_cast<MultiDlg*>(pWindow))[16].bShow);
        pMain->close();
    }
    std::unique_ptr<MainDlg> pMain(newActiveMainWindow());
    QVERIFY(pMain);
    BaseDlg* pWindow = windowNamed(*pMain, s_pszMulti);
    QCOMPARE(panelControl<QComboBox>(pWindow, "cb_chan_a")->currentIndex(), 1);
    const CWidgetMulti::tMeasData& cMath = M::tiles(*static_cast<MultiDlg*>(pWindow))[16];
    QVERIFY(cMath.bShow && cMath.bAvailable);
    QCOMPARE(cMath.sName, QStringLiteral("M 1"));
    QVERIFY(!pWindow->isRunning());
    pMain->gui_meas_select(pMain->windows().indexOf(pWindow));
    pWindow->resize(640, 360);
    const QString sProblem = saveScreenshot(pWindow->grab().toImage(), QStringLiteral("mainwindow_multi_restarted"));
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
}

// Channel 1 asks 7 GHz, automatic averaging and the largest count of an 8 GHz
// sensor; one session with a frequency-selective 6 GHz sensor on the channel,
// which shows and is sent its limits and says so; the first sensor of the
// third session gets what was asked again.
void TestMainWindowMulti::channelValuesLimitedForOneSensorAreKept()
{
    const QList<QStringList> lstSensors = {{"ZRM18S", "100937", ""}, {"FQX6", "100200", ""}};
    const auto stored = [](const char* pszKey) {
        return QSettings(settingsFile("settings"), QSettings::IniFormat).value(QLatin1String(pszKey));
    };
    {
        std::unique_ptr<MainDlg> pMain = newMainWindowWith({"MultiDlg"});
        QVERIFY(pMain);
        QVERIFY(announce(*pMain, lstSensors));
        BaseDlg* pWindow = windowNamed(*pMain, s_pszMulti);
        QVERIFY(assign(pWindow, 0, "ZRM18S", "100937"));
        panelControl<QComboBox>(pWindow, "cb_filter")->setCurrentIndex(1);
        auto* pCount = panelControl<QComboBox>(pWindow, "cb_avcnt");
        pCount->setCurrentIndex(pCount->count() - 1);
        QCOMPARE(pCount->currentText(), QStringLiteral("1048576"));
        panelControl<QComboBox>(pWindow, "cb_filter")->setCurrentIndex(0);
        QVERIFY(NumericEntry::enter(panelControl<QtNumericEdit>(pWindow, "le_foffset"), NumericEntry::Typed, "7 GHz"));
        pMain->actionExit->trigger();
    }
    QCOMPARE(stored("Multi/multi.val.fofs1").toDouble(), 7e9);
    {
        std::unique_ptr<MainDlg> pMain(newActiveMainWindow());
        QVERIFY(pMain);
        QVERIFY(announce(*pMain, lstSensors));
        BaseDlg* pWindow = windowNamed(*pMain, s_pszMulti);
        QSignalSpy cMessages(pWindow, SIGNAL(send_message(QString)));
        QVERIFY(assign(pWindow, 0, "FQX6", "100200"));
        auto* pFreq = panelControl<QtNumericEdit>(pWindow, "le_foffset");
        QCOMPARE(pFreq->getDoubleValue(), 6e9);
        QVERIFY2(pFreq->toolTip().contains("Limited to the range; asked: 7 GHz"), qPrintable(pFreq->toolTip()));
        auto* pFilter = panelControl<QComboBox>(pWindow, "cb_filter");
        QCOMPARE(pFilter->currentText(), QStringLiteral("Manual"));
        QVERIFY(!pFilter->isEnabled());
        QVERIFY2(pFilter->toolTip().contains("Auto is kept"), qPrintable(pFilter->toolTip()));
        auto* pCount = panelControl<QComboBox>(pWindow, "cb_avcnt");
        QCOMPARE(pCount->currentText(), QStringLiteral("65536"));
        QVERIFY2(pCount->toolTip().contains("1048576 is kept"), qPrintable(pCount->toolTip()));
        // An edit of another field leaves the limited values as they were asked.
        panelControl<QtNumericEdit>(pWindow, "le_offset")->setVal(1.5);
        // Averaging 65536 times takes long: the configuration sent is enough.
        const QStringList lstSent = configurationSentToFqx(*pMain);
        QVERIFY(!lstSent.isEmpty());
        QVERIFY2(lstSent.contains("SENS:FREQ 6e+09") && lstSent.contains("SENS:AVER:COUN 65536")
                     && lstSent.contains("SENS:AVER:COUN:AUTO OFF"),
                 qPrintable(lstSent.join('|')));
        QStringList lstTexts;
        for (const QList<QVariant>& cArgs : qAsConst(cMessages))
            lstTexts << cArgs.at(0).toString();
        QVERIFY2(lstTexts.contains("Correction frequency limit reached. Using maximum value."),
                 qPrintable(lstTexts.join('|')));
        pMain->actionExit->trigger();
    }
    QCOMPARE(stored("Multi/multi.val.fofs1").toDouble(), 7e9);
    QCOMPARE(stored("Multi/multi.index.filter1").toInt(), 0);
    QCOMPARE(stored("Multi/multi.val.filter1").toInt(), 1048576);
    QCOMPARE(stored("Multi/multi.val.ofs1").toDouble(), 1.5);
    std::unique_ptr<MainDlg> pMain(newActiveMainWindow());
    QVERIFY(pMain);
    QVERIFY(announce(*pMain, lstSensors));
    BaseDlg* pWindow = windowNamed(*pMain, s_pszMulti);
    QVERIFY(assign(pWindow, 0, "ZRM18S", "100937"));
    auto* pFreq = panelControl<QtNumericEdit>(pWindow, "le_foffset");
    QCOMPARE(pFreq->getDoubleValue(), 7e9);
    QVERIFY2(!pFreq->toolTip().contains("Limited"), qPrintable(pFreq->toolTip()));
    QCOMPARE(panelControl<QComboBox>(pWindow, "cb_filter")->currentText(), QStringLiteral("Auto"));
    QCOMPARE(panelControl<QComboBox>(pWindow, "cb_avcnt")->currentText(), QStringLiteral("1048576"));
    commands(s_pszUsb);
    QVERIFY(measureWith(*pMain, s_pszMulti, "Multi:Ch 1:W"));
    QVERIFY(stopWith(*pMain, s_pszMulti));
    const QStringList lstSent = commands(s_pszUsb);
    QVERIFY2(lstSent.contains("SENS:FREQ 7e+09") && lstSent.contains("SENS:AVER:COUN:AUTO ON"),
             qPrintable(lstSent.join('|')));
}

// A channel whose record holds automatic averaging shows a
// frequency-selective sensor's forced "Manual": its count is the user's to
// set there, is sent and stored, and the mode asked stays automatic.
void TestMainWindowMulti::countOfFrequencySelectiveSensorWithAutoKept()
{
    {
        std::unique_ptr<MainDlg> pMain = newMainWindowWith({"MultiDlg"});
        QVERIFY(pMain);
        QVERIFY(announce(*pMain, {{"FQX6", "100200", ""}}));
        BaseDlg* pWindow = windowNamed(*pMain, s_pszMulti);
        QVERIFY(assign(pWindow, 0, "FQX6", "100200"));
        QCOMPARE(M::channels(*static_cast<MultiDlg*>(pWindow))[0].iAvMode, 0);
        QCOMPARE(panelControl<QComboBox>(pWindow, "cb_filter")->currentText(), QStringLiteral("Manual"));
        auto* pCount = panelControl<QComboBox>(pWindow, "cb_avcnt");
        QVERIFY(pCount->isEnabled());
        pCount->setCurrentIndex(pCount->findText("4"));
        const QStringList lstSent = configurationSentToFqx(*pMain);
        QVERIFY(!lstSent.isEmpty());
        QVERIFY2(lstSent.contains("SENS:AVER:COUN 4"), qPrintable(lstSent.join('|')));
        pMain->actionExit->trigger();
    }
    QSettings cStored(settingsFile("settings"), QSettings::IniFormat);
    QCOMPARE(cStored.value("Multi/multi.val.filter1").toInt(), 4);
    QCOMPARE(cStored.value("Multi/multi.index.filter1").toInt(), 0);
}

QTEST_MAIN(TestMainWindowMulti)
#include "tst_mainwindow_multi.moc"
