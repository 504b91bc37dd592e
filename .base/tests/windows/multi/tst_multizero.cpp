// Zeroing in the two multi-sensor windows: the choice of channels, the marks
// on the tiles, one end after the thread has finished also when a channel
// failed, requests that find the window busy, a Start whose transfer fails,
// the custom commands reaching the sensor, and the panel held back while the
// zeroing thread drives the devices.
#include "CMeasMulti.h"
#include "CMeasOTAMulti.h"
#include "CMultiSensorTest.h"
#include "MultiDlg.h"
#include "MultiDlgTestSteps.h"
#include "OTAMultiDlg.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>

#include <thread>

struct MultiDlgTestAccess
{
    static QVector<MultiDlg::tSensorChannel>& channels(MultiDlg& d) { return d.m_vecChannels; }
    static QVector<CWidgetMulti::tMeasData>& tiles(MultiDlg& d) { return d.m_vecTiles; }
    static int& current(MultiDlg& d) { return d.m_iCurChannel; }
    static void update(MultiDlg& d) { d.gui_update_settings(); }
    static void validate(MultiDlg& d) { d.gui_validate_sensors(); }
    static void states(MultiDlg& d, const QString& s) { d.zero_update_state(s); }
    static CMeasZeroMulti* zero(MultiDlg& d) { return d.m_pZero; }
    static CDeviceVisa& device(MultiDlg& d, int i) { return *d.m_vecDevices[i]; }
};

struct OTAMultiDlgTestAccess
{
    static int& current(OTAMultiDlg& d) { return d.m_iCurChannel; }
    static void update(OTAMultiDlg& d) { d.gui_update_settings(); }
    static QVector<CWidgetOTAMulti::COTAMeasData>& tiles(OTAMultiDlg& d) { return d.m_vecTiles; }
};

using MultiDlgTestSteps::child;
using MultiDlgTestSteps::scanAndAssign;

namespace {

typedef MultiDlgTestAccess M;
typedef OTAMultiDlgTestAccess O;

} // namespace

class TestMultiZero : public CMultiSensorTest
{
    Q_OBJECT

private slots:
    void selection_data();
    void selection();
    void stateStringsMarkTheirChannels();
    void failedChannelEndsOnce();
    void emptyErrorLineIsLogged();
    void overTheAirWindow();
    void requestsThatFindTheWindowBusy();
    void transferFailureStartsNoWorker();
    void customCommandReachesTheSensor();
    void waitingForTheEndWaitsForZeroing();
    void panelWaitsForZeroing();

private:
    // Channels 1 to 3 on the simulated, USB and LAN sensors.
    static void threeChannels(MultiDlg& cMulti)
    {
        scanAndAssign<MultiDlg, M>(
            cMulti, {{"ZRM-Z00", "100", "", ""}, {"ZRM18S", "100937", "", ""}, {"ZRM18SN", "101010", "127.0.0.5", ""}});
    }
    // And channel 4 on a USB sensor that is not there (in use, not valid).
    static void fourChannels(MultiDlg& cMulti)
    {
        threeChannels(cMulti);
        M::channels(cMulti)[3].sType = QStringLiteral("ZRM18S");
        M::channels(cMulti)[3].sSerial = QStringLiteral("100999");
        M::validate(cMulti);
    }
    // Waits for the one stopped of the zeroing, and a little longer for a second.
    static bool endedOnce(QSignalSpy& cStopped)
    {
        if (!QTest::qWaitFor([&] { return cStopped.size() >= 1; }, 20000))
            return false;
        QTest::qWait(50);
        return cStopped.size() == 1;
    }
};

void TestMultiZero::selection_data()
{
    QTest::addColumn<long>("lCode");
    QTest::addColumn<int>("iCurrent");
    QTest::addColumn<QString>("sSelected"); // channels 1 to 5
    QTest::newRow("all: in use and valid") << 1L << 0 << "11100";
    QTest::newRow("this: the current channel") << 0L << 2 << "00100";
    QTest::newRow("this: in use, not valid") << 0L << 3 << "00000";
    QTest::newRow("this: no sensor") << 0L << 4 << "00000";
    QTest::newRow("other codes do nothing") << 2L << 1 << "";
}

void TestMultiZero::selection()
{
    QFETCH(long, lCode);
    QFETCH(int, iCurrent);
    QFETCH(QString, sSelected);
    MultiDlg cMulti;
    fourChannels(cMulti);
    QVERIFY(M::channels(cMulti)[3].bInUse && !M::channels(cMulti)[3].bValid);
    M::current(cMulti) = iCurrent;
    M::update(cMulti);
    commands(s_pszUsb);
    commands(s_pszLan);
    QSignalSpy cStarted(&cMulti, &BaseDlg::started);
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    QSignalSpy cMessages(&cMulti, &MultiDlg::send_message);
    m_cLog.take();
    cMulti.meas_ack_start(lCode);
    if (sSelected.isEmpty()) {
        QTest::qWait(20);
        QVERIFY(cStarted.isEmpty() && cStopped.isEmpty() && M::zero(cMulti) == nullptr);
        return;
    }
    QCOMPARE(cStarted.size(), 1);
    QString sMarked;
    for (int i = 0; i < 5; ++i)
        sMarked += M::tiles(cMulti)[i].bZeroing ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(sMarked, sSelected);
    QWidget* pZeroAll = child<QWidget>(cMulti.getSettingsWidget(), "pb_zeroall");
    QVERIFY(!pZeroAll->isEnabled());
    QVERIFY(endedOnce(cStopped));
    QVERIFY(pZeroAll->isEnabled());
    QVERIFY(child<QWidget>(cMulti.getSettingsWidget(), "pb_zerothis")->isEnabled());
    for (int i = 0; i < 5; ++i)
        QVERIFY(!M::tiles(cMulti)[i].bZeroing && !M::tiles(cMulti)[i].bZeroError);
    QCOMPARE(cMessages.first().at(0).toString(), QStringLiteral("Zeroing..."));
    const QStringList lstLog = m_cLog.take();
    QCOMPARE(lstLog.first(), lCode == 1 ? QStringLiteral("Zeroing all sensors...") : QStringLiteral("Zeroing sensor..."));
    QCOMPARE(lstLog.count(QStringLiteral("Zeroing complete.")), 1);
    // Only the selected sensors were told to zero.
    QCOMPARE(commands(s_pszUsb).contains(QStringLiteral("CAL:ZERO:AUTO ONCE")), sSelected[1] == QLatin1Char('1'));
    QCOMPARE(commands(s_pszLan).contains(QStringLiteral("CAL:ZERO:AUTO ONCE")), sSelected[2] == QLatin1Char('1'));
}

void TestMultiZero::stateStringsMarkTheirChannels()
{
    MultiDlg cMulti;
    for (int i = 0; i < 16; ++i) {
        M::tiles(cMulti)[i].bZeroing = i % 2 == 0;
        M::tiles(cMulti)[i].bZeroError = i % 2 == 1;
    }
    M::states(cMulti, QStringLiteral("1E0"));
    QString sFlags;
    for (int i = 0; i < 5; ++i)
        sFlags += QString::number(int(M::tiles(cMulti)[i].bZeroing)) + QString::number(int(M::tiles(cMulti)[i].bZeroError));
    // The first three from the text, the rest as they were.
    QCOMPARE(sFlags, QStringLiteral("10" "01" "00" "01" "10"));
    // A longer text than there are channels.
    M::states(cMulti, QString(20, QLatin1Char('E')));
    QVERIFY(M::tiles(cMulti)[15].bZeroError && !M::tiles(cMulti)[16].bZeroError);
}

void TestMultiZero::failedChannelEndsOnce()
{
    MultiDlg cMulti;
    fourChannels(cMulti);
    // The LAN sensor's zeroing outlasts the wait for its end.
    set(s_pszLan, QStringLiteral("zero.duration = 100000"));
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    m_cLog.take();
    cMulti.meas_ack_start(1);
    QVERIFY(endedOnce(cStopped));
    QVERIFY(!M::zero(cMulti)->isRunning());
    QVERIFY(M::tiles(cMulti)[2].bZeroError);
    QVERIFY(!M::tiles(cMulti)[1].bZeroError && !M::tiles(cMulti)[0].bZeroError);
    QVERIFY(!M::tiles(cMulti)[2].bZeroing);
    QCOMPARE(m_cLog.take().count(QStringLiteral("Zeroing complete.")), 1);
    QVERIFY(child<QWidget>(cMulti.getSettingsWidget(), "pb_zeroall")->isEnabled());
    // The mark stays until the channel's next zeroing or result; the next
    // request replaces the finished thread (the new one may take its address).
    QPointer<CMeasZeroMulti> pFirst = M::zero(cMulti);
    set(s_pszLan, QStringLiteral("zero.duration = 10"));
    cStopped.clear();
    cMulti.meas_ack_start(1);
    QVERIFY(pFirst.isNull());
    QVERIFY(M::zero(cMulti) != nullptr);
    QVERIFY(endedOnce(cStopped));
    QVERIFY(!M::tiles(cMulti)[2].bZeroError);
}

void TestMultiZero::emptyErrorLineIsLogged()
{
    MultiDlg cMulti;
    threeChannels(cMulti);
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    cMulti.meas_ack_start(0);
    QVERIFY(endedOnce(cStopped));
    // A failure report whose text is empty (the thread's text was taken).
    QSignalSpy cMessages(&cMulti, &MultiDlg::send_message);
    m_cLog.take();
    emit M::zero(cMulti)->meas_error();
    QCOMPARE(m_cLog.takeErrors(), QStringList{QString()});
    QCOMPARE(cMessages.size(), 1);
    QCOMPARE(cMessages.first().at(0).toString(), QString());
}

void TestMultiZero::overTheAirWindow()
{
    OTAMultiDlg cOta;
    scanAndAssign<OTAMultiDlg, O>(cOta, {{"ZRMM3", "300001", "", ""}, {"ZRMM3", "300002", "", ""}});
    O::current(cOta) = 1;
    O::update(cOta);
    const char* apszOta[] = {"USB0::0x1D7E::0x0195::300001::INSTR", "USB0::0x1D7E::0x0195::300002::INSTR"};
    commands(apszOta[0]);
    commands(apszOta[1]);
    QSignalSpy cStopped(&cOta, &BaseDlg::stopped);
    QSignalSpy cMessages(&cOta, &OTAMultiDlg::send_message);
    m_cLog.take();
    child<QToolButton>(cOta.getSettingsWidget(), "pb_zerothis")->click(); // a request: no main window grants it
    QVERIFY(cStopped.isEmpty());
    cOta.meas_ack_start(0);
    QVERIFY(O::tiles(cOta)[1].bZeroing && !O::tiles(cOta)[0].bZeroing);
    QVERIFY(endedOnce(cStopped));
    QCOMPARE(cMessages.first().at(0).toString(), QStringLiteral("Zeroing OTA..."));
    const QStringList lstLog = m_cLog.take();
    QCOMPARE(lstLog.first(), QStringLiteral("Zeroing OTA sensor..."));
    QCOMPARE(lstLog.count(QStringLiteral("OTA zeroing complete.")), 1);
    QVERIFY(!commands(apszOta[0]).contains(QStringLiteral("CAL:ZERO:AUTO ONCE")));
    QVERIFY(commands(apszOta[1]).contains(QStringLiteral("CAL:ZERO:AUTO ONCE")));
}

void TestMultiZero::requestsThatFindTheWindowBusy()
{
    MultiDlg cMulti;
    threeChannels(cMulti);
    QSignalSpy cRequests(&cMulti, &BaseDlg::meas_req_start);
    child<QToolButton>(cMulti.getSettingsWidget(), "pb_zeroall")->click();
    child<QToolButton>(cMulti.getSettingsWidget(), "pb_zerothis")->click();
    QCOMPARE(cRequests.size(), 2);
    QCOMPARE(cRequests[0][0].toLongLong(), 1LL);
    QCOMPARE(cRequests[1][0].toLongLong(), 0LL);

    QSignalSpy cStarted(&cMulti, &BaseDlg::started);
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    cMulti.start();
    QTRY_COMPARE_WITH_TIMEOUT(cStarted.size(), 1, 10000);
    QVERIFY(!child<QWidget>(cMulti.getSettingsWidget(), "pb_zeroall")->isEnabled());
    // A grant while measuring zeroes nothing but releases the run flag it took.
    commands(s_pszUsb);
    cMulti.meas_ack_start(1);
    QCOMPARE(cStopped.size(), 1);
    QCOMPARE(cStarted.size(), 1);
    QVERIFY(M::zero(cMulti) == nullptr);
    QVERIFY(cMulti.isRunning());
    cMulti.stop();
    QTRY_COMPARE_WITH_TIMEOUT(cStopped.size(), 2, 10000);
    QVERIFY(!commands(s_pszUsb).contains(QStringLiteral("CAL:ZERO:AUTO ONCE")));
}

void TestMultiZero::transferFailureStartsNoWorker()
{
    MultiDlg cMulti;
    threeChannels(cMulti);
    M::channels(cMulti)[5] = M::channels(cMulti)[1];
    M::channels(cMulti)[5].sType = QStringLiteral("NOSUCH");
    QSignalSpy cStarted(&cMulti, &BaseDlg::started);
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    QSignalSpy cShowLog(&cMulti, &BaseDlg::showLog);
    m_cLog.take();
    cMulti.start();
    QCOMPARE(cStopped.size(), 1);
    QCOMPARE(cShowLog.size(), 1);
    QVERIFY(m_cLog.takeErrors().contains(QStringLiteral("Multi Channel Measurement: Sensor 'NOSUCH' is not supported!")));
    QVERIFY(child<QWidget>(cMulti.getSettingsWidget(), "pb_zeroall")->isEnabled());
    QTest::qWait(50);
    QVERIFY(cStarted.isEmpty());
    QVERIFY(!cMulti.isRunning());
}

void TestMultiZero::customCommandReachesTheSensor()
{
    MultiDlg cMulti;
    threeChannels(cMulti);
    QStringList lstOptions = {"multi.cmd2=SYST:LED:MODE USER", "multi.cmd2 = SYST:LED:COL  #H00123456"};
    cMulti.setDebugOptions(lstOptions);
    commands(s_pszUsb);
    QSignalSpy cFeeds(&cMulti, &MultiDlg::datasink_send_data);
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    cMulti.start();
    QTRY_VERIFY_WITH_TIMEOUT(!cFeeds.isEmpty(), 20000);
    cMulti.stop();
    QTRY_COMPARE_WITH_TIMEOUT(cStopped.size(), 1, 10000);
    const QStringList lstSent = commands(s_pszUsb);
    const int iMode = lstSent.indexOf(QStringLiteral("SYST:LED:MODE USER"));
    QVERIFY2(iMode >= 0, qPrintable(lstSent.join('|')));
    QVERIFY2(lstSent.indexOf(QStringLiteral("SYST:LED:COL #H00123456"), iMode) > iMode, qPrintable(lstSent.join('|')));
    QVERIFY(!commands(s_pszLan).contains(QStringLiteral("SYST:LED:COL #H00123456")));
}

void TestMultiZero::waitingForTheEndWaitsForZeroing()
{
    // The legacy sensor's zeroing ends when released.
    const std::string sName = m_cBus.plug("ZRM-Z81", "810001", "hold=CAL:ZERO:AUTO");
    MultiDlg cMulti;
    scanAndAssign<MultiDlg, M>(cMulti, {{"ZRM-Z81", "810001", "", ""}});
    QVERIFY(M::channels(cMulti)[0].bValid);
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    cMulti.meas_ack_start(1);
    QVERIFY(M::zero(cMulti)->isRunning());
    QElapsedTimer cTimer;
    cTimer.start();
    std::thread cRelease([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        m_cBus.sensors().release(sName);
    });
    // The window's devices outlive the thread driving them.
    cMulti.wait_for_stop_and_terminate(20);
    cRelease.join();
    QVERIFY(!M::zero(cMulti)->isRunning());
    QVERIFY(cTimer.elapsed() >= 300);
    QVERIFY(endedOnce(cStopped));
    QVERIFY(!M::tiles(cMulti)[0].bZeroError);
}

void TestMultiZero::panelWaitsForZeroing()
{
    // Channel 1's legacy sensor zeroes until released; channel 2 has the USB
    // sensor, and the LAN sensor is offered but not assigned.
    const std::string sName = m_cBus.plug("ZRM-Z81", "810001", "hold=CAL:ZERO:AUTO");
    MultiDlg cMulti;
    MultiDlgTestSteps::scan(cMulti, {{"ZRM-Z81", "810001", "", ""},
                                     {"ZRM18S", "100937", "", ""},
                                     {"ZRM18SN", "101010", "127.0.0.5", ""}});
    MultiDlgTestSteps::assign<MultiDlg, M>(cMulti, 0, 1);
    MultiDlgTestSteps::assign<MultiDlg, M>(cMulti, 1, 2);
    QVERIFY(M::channels(cMulti)[0].bValid && M::channels(cMulti)[1].bValid);
    QWidget* pPanel = cMulti.getSettingsWidget();
    auto* pSensor = child<QComboBox>(pPanel, "cb_sensor");
    auto* pFilter = child<QComboBox>(pPanel, "cb_filter");
    auto* pIdent = child<QToolButton>(pPanel, "pb_ident");
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    cMulti.meas_ack_start(1);
    QVERIFY(M::zero(cMulti)->isRunning());
    QVERIFY(!pSensor->isEnabled() && !pFilter->isEnabled() && !pIdent->isEnabled());
    // The legacy sensor zeroes: its answer is held.
    QVERIFY(QTest::qWaitFor(
        [&] { return !m_cBus.sensors().commands(sName).filter(QStringLiteral("CAL:ZERO:AUTO")).isEmpty(); }, 10000));
    commands(s_pszUsb);
    commands(s_pszLan);
    m_cLog.take();

    // What would reconfigure or identify the devices meanwhile: a click on the
    // disabled button, the identification and its timer's end, an edit and a
    // sensor chosen for channel 2, as the controls' signals bring them.
    pIdent->click();
    cMulti.ident_this();
    cMulti.ident_off();
    pFilter->setCurrentIndex(1);
    pSensor->setCurrentIndex(3);
    QCOMPARE(M::channels(cMulti)[1].sHost, QStringLiteral("127.0.0.5"));
    QCoreApplication::processEvents();
    QVERIFY(M::zero(cMulti)->isRunning());
    QCOMPARE(M::device(cMulti, 1).GetSensorType(), QStringLiteral("ZRM18S"));
    QCOMPARE(M::device(cMulti, 1).GetSensorSerial(), QStringLiteral("100937"));
    QCOMPARE(M::device(cMulti, 0).GetSensorType(), QStringLiteral("ZRM-Z81"));
    QVERIFY(commands(s_pszLan).isEmpty());

    m_cBus.sensors().release(sName);
    QVERIFY2(endedOnce(cStopped), qPrintable(m_cLog.take().join(QLatin1Char('|'))));
    const QStringList lstErrors = m_cLog.takeErrors();
    QVERIFY2(lstErrors.isEmpty(), qPrintable(lstErrors.join('|')));
    QVERIFY(!M::tiles(cMulti)[0].bZeroError && !M::tiles(cMulti)[1].bZeroError);
    // The choice and the edit are applied now: channel 2 has the LAN sensor,
    // which the validation has connected.
    QVERIFY(pSensor->isEnabled() && pIdent->isEnabled());
    QCOMPARE(M::device(cMulti, 1).GetSensorType(), QStringLiteral("ZRM18SN"));
    QCOMPARE(M::channels(cMulti)[1].iAvMode, 1);
    QVERIFY(M::channels(cMulti)[1].bValid);
    QVERIFY(!commands(s_pszLan).isEmpty());
}

QTEST_MAIN(TestMultiZero)
#include "tst_multizero.moc"
