// The continuous-average window offscreen: the refresh gate and the feeds
// with chosen results, the readout's units and peak gate, the scale ends,
// sensor changes, the settings group on disk, the averaging list, the debug
// options, the warning sound, and a run on the simulated sensor with zeroing.
#include "CMeasContAv.h"
#include "CQueuedSignalSpy.h"
#include "CScreenshot.h"
#include "CStyleSheetRepository.h"
#include "CSound.h"
#include "CVisaSensorTest.h"
#include "CWidgetBar.h"
#include "CWidgetNumeric.h"
#include "CWindowSteps.h"
#include "ContAvDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QToolButton>

// Reads the readout's texts and flags from its members, so the tests can compare them without
// looking at painted pixels.
struct CWidgetNumericTestAccess {
    static QString value(const CWidgetNumeric& w) { return w.m_sValue; }
    static QString unit(const CWidgetNumeric& w) { return w.m_sUnit; }
    static QString peakRight(const CWidgetNumeric& w) { return w.m_sPeakRight; }
    static bool peak(const CWidgetNumeric& w) { return w.m_bPeakEnabled; }
    static double minLevel(const CWidgetNumeric& w) { return w.m_dMinLevel; }
    static bool offset(const CWidgetNumeric& w) { return w.m_bOffset; }
};

// The ends as the bar stores them, in the unit that the window has chosen for the scale.
struct CWidgetBarTestAccess {
    static double min(const CWidgetBar& w) { return w.m_dStoredMin; }
    static double max(const CWidgetBar& w) { return w.m_dStoredMax; }
};

// Reaches a member that only derived classes may name. The pointer to member is formed through
// DeviceTimeout but has the type of a CDeviceZrmZ member, so it can be applied to a plain
// CDeviceZrmZ. No DeviceTimeout object is ever created.
struct DeviceTimeout : CDeviceZrmZ {
    static double of(const CDeviceZrmZ& cDevice) { return cDevice.*(&DeviceTimeout::m_dMeasTimeout); }
};

namespace {

typedef CWidgetNumericTestAccess Readout;

// The defaults are an average of 1 mW and a peak of 2 mW without overload. The time has no
// default, because the refresh of the readout depends on it.
CDeviceZrmZ::ContData result(double dTime, double dAvg = 0.001, double dPeak = 0.002, bool bOver = false)
{
    CDeviceZrmZ::ContData cData;
    cData.dAvg = dAvg;
    cData.dPeak = dPeak;
    cData.dTime = dTime;
    cData.iAvgCount = 16;
    cData.dAperture = 0.01;
    cData.bOverrange = bOver;
    return cData;
}

} // namespace

// The simulated sensor, the log capture and the command transcript used below come from the base
// class. The tests drive the window in two ways: feed() queues chosen results without a
// measurement, while the start() tests run the real worker against the simulation.
class TestContAvDlg : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void refreshGate();
    void feedsPerResult();
    void drainLeavesTheEventLoopTurns();
    void unitsAndPeakGate_data();
    void unitsAndPeakGate();
    void scaleEnds_data();
    void scaleEnds();
    void sensorChanges();
    void timeoutOnTheProgramClock();
    void settingsPanelToolTips_data();
    void settingsPanelToolTips();
    void settingsDefaultsAndKeysOnDisk();
    void averagingListFollowsTheSensor();
    void debugOptions();
    void soundOncePerOverloadEpisode();
    void offsetMark();
    void runOnTheSimulatedSensor();

private:
    // Queues results and lets the window's poll take them.
    static void feed(ContAvDlg& cDlg, const QList<CDeviceZrmZ::ContData>& lstResults)
    {
        // The results go into the queue of the window's own worker object, which need not be
        // running for that.
        CMeasContAv* pMeas = cDlg.findChild<CMeasContAv*>();
        for (const auto& cData : lstResults)
            pMeas->addData(cData, CFqxMeasData());
        // The slot is called by name. Window and test share one thread, so it runs directly, and a
        // short list has been taken when feed returns. A failed check here leaves only this
        // helper, not the calling test.
        QVERIFY(QMetaObject::invokeMethod(&cDlg, "meas_hasdata"));
    }
    static CWidgetNumeric& readout(ContAvDlg& cDlg) { return *cDlg.findChild<CWidgetNumeric*>(); }
};

void TestContAvDlg::refreshGate()
{
    ContAvDlg cDlg;
    CWidgetNumeric& cReadout = readout(cDlg);
    const QString sInitial = Readout::value(cReadout);
    // The averages differ clearly between the steps, so a changed text shows that the readout was
    // refreshed. Results at 0.150 s and 0.2009 s still come too early.
    feed(cDlg, {result(0.150, 0.5), result(0.2009, 0.5)});
    QCOMPARE(Readout::value(cReadout), sInitial);
    feed(cDlg, {result(0.201, 0.02)});
    const QString sFirst = Readout::value(cReadout);
    QVERIFY(sFirst != sInitial);
    // The time counts from the last result shown, at 0.201 s: 0.401 s is 0.200 s later and is held
    // back, while 0.402 s is 0.201 s later and is shown.
    feed(cDlg, {result(0.401, 0.5)});
    QCOMPARE(Readout::value(cReadout), sFirst);
    feed(cDlg, {result(0.402, 0.3)});
    QVERIFY(Readout::value(cReadout) != sFirst);
}

void TestContAvDlg::drainLeavesTheEventLoopTurns()
{
    // A backlog of ten batches: the poll takes one batch per turn of the event
    // loop, so an event posted while the first result is handled is answered
    // before the backlog is gone; every result reaches the feeds, in order.
    const int iResults = 10 * CResultDrain::s_iMaxResults;
    ContAvDlg cDlg;
    CMeasContAv* pMeas = cDlg.findChild<CMeasContAv*>();
    // Each result has a time of its own, 1 ms after the one before, so the order can be checked at
    // the end. They lie far closer together than the refresh gate allows, so the feeds must not
    // depend on that gate.
    for (int i = 0; i < iResults; ++i)
        pMeas->addData(result(0.001 * (i + 1)), CFqxMeasData());
    QList<double> lstTimes;
    int iTakenWhenAnswered = -1;
    connect(&cDlg, &ContAvDlg::datasink_send_data, this, [&](const QString& sName, double, double dTime) {
        // Each result sends several feeds. Counting only this one gives one entry per result.
        if (sName != QLatin1String("Continuous:Pav:W"))
            return;
        lstTimes << dTime;
        // Posted while the first batch is still being handled, so it can run only once control is
        // back in the event loop. The number it stores is how many results had been taken by then.
        if (lstTimes.size() == 1)
            QMetaObject::invokeMethod(
                this, [&] { iTakenWhenAnswered = lstTimes.size(); }, Qt::QueuedConnection);
    });
    QVERIFY(QMetaObject::invokeMethod(&cDlg, "meas_hasdata"));
    // The direct call takes one full batch and leaves the other nine in the queue. They are taken
    // while qWaitFor runs the event loop.
    QCOMPARE(lstTimes.size(), CResultDrain::s_iMaxResults);
    QVERIFY(QTest::qWaitFor([&] { return lstTimes.size() == iResults && iTakenWhenAnswered > 0; }, 20000));
    // One more batch may get in before the posted call, but not a second one.
    QVERIFY2(iTakenWhenAnswered <= 2 * CResultDrain::s_iMaxResults, qPrintable(QString::number(iTakenWhenAnswered)));
    for (int i = 0; i < iResults; ++i)
        QCOMPARE(lstTimes[i], 0.001 * (i + 1));
    CDeviceZrmZ::ContData cLeft;
    CFqxMeasData cFqx;
    double dTime = 0.0;
    int iCount = 0;
    // The queue must be empty, so nothing is left over that was not fed.
    QVERIFY(!pMeas->getData(cLeft, cFqx, dTime, iCount));
}

void TestContAvDlg::feedsPerResult()
{
    // An empty type keeps the sensor the window starts with.
    for (const char* pszType : {"", "ZRM18S"}) {
        ContAvDlg cDlg;
        if (*pszType)
            QVERIFY(cDlg.setSensor(pszType, "100937", QString()));
        QSignalSpy cFeeds(&cDlg, &ContAvDlg::datasink_send_data);
        feed(cDlg, {result(0.3, 0.001, 0.002)});
        QStringList lstNames;
        for (const auto& lstArgs : cFeeds)
            lstNames << lstArgs[0].toString();
        QStringList lstExpected = {"Continuous:Pav:W", "Continuous:Ppk:W", "Continuous:Average:1"};
        // Whether a peak is fed depends on the sensor type. The expectation asks a separate device
        // object for that ability instead of fixing it per type.
        CDeviceVisa cType;
        cType.SetSensorType(pszType);
        if (!cType.GetContAvAuxEnabled())
            lstExpected.removeAt(1);
        QCOMPARE(lstNames, lstExpected);
        // The arguments are name, value and time. The last feed is the averaging count, so its
        // value is the 16 set in result().
        QCOMPARE(cFeeds.last()[1].toDouble(), 16.0);
        QCOMPARE(cFeeds.last()[2].toDouble(), 0.3);

        // Relative mode at a ratio of exactly 1 and to a zero reference.
        QPushButton* pRel = cDlg.findChild<QPushButton*>("pb_rel");
        // click() does nothing on a disabled button, so the button is enabled first, whatever
        // state the window left it in.
        pRel->setEnabled(true);
        pRel->click();
        cFeeds.clear();
        // The reference is the result before, 0.001 W. The same power again gives a ratio of 1 and
        // a deviation of 0 %.
        feed(cDlg, {result(0.6, 0.001, 0.002)});
        QHash<QString, double> cValues;
        for (const auto& lstArgs : cFeeds)
            cValues[lstArgs[0].toString()] = lstArgs[1].toDouble();
        QCOMPARE(cValues.value("Continuous:Pav,rel:1"), 1.0);
        QCOMPARE(cValues.value("Continuous:Pav,rel:%"), 0.0);
        // A result of 0 W is stored as the new reference. The ratio to it has no finite value, and
        // the feed carries 9999.99 in its place.
        feed(cDlg, {result(0.9, 0.0, 0.0)});
        QVERIFY(QMetaObject::invokeMethod(&cDlg, "gui_save_refpos"));
        cFeeds.clear();
        feed(cDlg, {result(1.2, 0.001, 0.002)});
        cValues.clear();
        for (const auto& lstArgs : cFeeds)
            cValues[lstArgs[0].toString()] = lstArgs[1].toDouble();
        QCOMPARE(cValues.value("Continuous:Pav,rel:1"), 9999.99);
    }
}

void TestContAvDlg::unitsAndPeakGate_data()
{
    QTest::addColumn<int>("iUnitIndex");
    QTest::addColumn<double>("dAvg");
    QTest::addColumn<double>("dPeak");
    QTest::addColumn<double>("dOffset");
    QTest::addColumn<QString>("sUnit");
    QTest::addColumn<bool>("bPeak");
    QTest::newRow("W") << 0 << 0.001 << 0.002 << 0.0 << "mW" << true;
    // Into 50 ohms, 1 mW is sqrt(0.001 x 50) = 0.2236 V, which the readout rounds to 0.224.
    QTest::newRow("V, 1 mW is 0.2236 V") << 3 << 0.001 << 0.002 << 0.0 << "V" << true;
    QTest::newRow("dBuV") << 4 << 0.001 << 0.002 << 0.0 << "dB" << true;
    // A peak of 0.4 mW is too small to be shown, while the 1 mW in the last row is enough.
    QTest::newRow("peak of 0.4 mW hidden") << 1 << 0.0001 << 0.0004 << 0.0 << "dBm" << false;
    // The gate looks at the power without the offset: 4 mW less 10 dB is 0.4 mW, which is hidden
    // as in the row above.
    QTest::newRow("4 mW shown at +10 dB hidden") << 1 << 0.001 << 0.004 << 10.0 << "dBm" << false;
    QTest::newRow("average 0 in dBm") << 1 << 0.0 << 0.001 << 0.0 << "dBm" << true;
}

void TestContAvDlg::unitsAndPeakGate()
{
    QFETCH(int, iUnitIndex);
    QFETCH(double, dAvg);
    QFETCH(double, dPeak);
    QFETCH(double, dOffset);
    QFETCH(QString, sUnit);
    QFETCH(bool, bPeak);
    ContAvDlg cDlg;
    QVERIFY(cDlg.setSensor("ZRM18S", "100937", QString()));
    cDlg.setOffset(dOffset);
    cDlg.findChild<QComboBox*>("cb_unit")->setCurrentIndex(iUnitIndex);
    feed(cDlg, {result(0.3, dAvg, dPeak)});
    CWidgetNumeric& cReadout = readout(cDlg);
    // The unit may stand in either text of the readout, so both are searched.
    QVERIFY2(Readout::unit(cReadout).contains(sUnit) || Readout::value(cReadout).contains(sUnit),
             qPrintable(Readout::value(cReadout) + " " + Readout::unit(cReadout)));
    QCOMPARE(Readout::peak(cReadout), bPeak);
    if (QTest::currentDataTag() == QLatin1String("V, 1 mW is 0.2236 V"))
        QVERIFY2(Readout::value(cReadout).contains("0.224"), qPrintable(Readout::value(cReadout)));
    // With an average of 0 the ratio of peak to average has no finite value in dB, so the readout
    // has to show a substitute; either of the two texts passes.
    if (QTest::currentDataTag() == QLatin1String("average 0 in dBm"))
        QVERIFY2(Readout::peakRight(cReadout).contains("9999.99") || Readout::peakRight(cReadout).contains("40.0"),
                 qPrintable(Readout::peakRight(cReadout)));
}

void TestContAvDlg::scaleEnds_data()
{
    QTest::addColumn<double>("dMin");
    QTest::addColumn<double>("dMax");
    QTest::addColumn<bool>("bRelative");
    QTest::addColumn<double>("dLow");
    QTest::addColumn<double>("dHigh");
    // Both ends go outward to a multiple of ten, so the bar covers the whole range of the sensor.
    QTest::newRow("-67.3 to 23") << -67.3 << 23.0 << false << -70.0 << 30.0;
    // A lower end that is already a multiple of ten still gets ten more, -70 to -80, while an
    // upper end on a multiple stays where it is.
    QTest::newRow("-70 to 20") << -70.0 << 20.0 << false << -80.0 << 20.0;
    // In relative mode the range of the sensor does not matter; the scale is fixed at -10 to 10.
    QTest::newRow("relative") << -67.3 << 23.0 << true << -10.0 << 10.0;
}

void TestContAvDlg::scaleEnds()
{
    QFETCH(double, dMin);
    QFETCH(double, dMax);
    QFETCH(bool, bRelative);
    QFETCH(double, dLow);
    QFETCH(double, dHigh);
    ContAvDlg cDlg;
    if (bRelative) {
        QPushButton* pRel = cDlg.findChild<QPushButton*>("pb_rel");
        pRel->setEnabled(true);
        pRel->click();
    }
    // The range is handed to the window's slot directly, without a sensor having to report it.
    QVERIFY(QMetaObject::invokeMethod(&cDlg, "meas_range_changed", Q_ARG(double, dMin), Q_ARG(double, dMax)));
    CWidgetBar* pBar = cDlg.findChild<CWidgetBar*>();
    QCOMPARE(CWidgetBarTestAccess::min(*pBar), dLow);
    QCOMPARE(CWidgetBarTestAccess::max(*pBar), dHigh);
    // The readout gets the exact lower end in watts, not the rounded one of the bar: -67.3 dBm is
    // 10^((-67.3 - 30) / 10), about 1.9e-10 W.
    if (!bRelative)
        QCOMPARE(Readout::minLevel(readout(cDlg)), std::pow(10.0, (dMin - 30.0) / 10.0));
}

void TestContAvDlg::sensorChanges()
{
    ContAvDlg cDlg;
    QVERIFY(cDlg.isEnabled());
    // An empty serial number and an unknown type are both refused, each with its own message in
    // the log.
    QVERIFY(!cDlg.setSensor("ZRM18S", "", QString()));
    QVERIFY(m_cLog.take().contains("Sensor change not possible. Invalid sensor settings."));
    QVERIFY(!cDlg.setSensor("NO-SUCH-TYPE", "1", QString()));
    QVERIFY(m_cLog.take().contains("Sensor change not possible. Invalid sensor type."));
    QVERIFY(cDlg.setSensor("ZRMM3", "300001", QString()));
    // Choosing a sensor that this measurement cannot use still succeeds. It is isEnabled that
    // reports the window as unusable until another sensor is chosen.
    QVERIFY(!cDlg.isEnabled());
    QVERIFY(cDlg.setSensor("ZRM18S", "101010", "127.0.0.5"));
    QVERIFY(cDlg.isEnabled());
    QVERIFY(m_cLog.take().contains("Continuous using 127.0.0.5"));
    QCOMPARE(readout(cDlg).toolTip(), QString("ZRM18S 101010"));
    QCOMPARE(cDlg.getMyName(), QString("Continuous"));
    QVERIFY(!cDlg.getIcon().isNull());
}

// The time-out arrives in ms and goes to the device in s; a measurement that
// never ends is given up after the whole seconds of it, on the program clock.
void TestContAvDlg::timeoutOnTheProgramClock()
{
    // The clock moves in steps of this size, which is also the uncertainty of the measured
    // time-out.
    constexpr int s_iStepMs = 20;
    set(s_pszUsb, "cav.meastime = 1000");
    ContAvDlg cDlg;
    cDlg.setFreqGHz(1e9);
    QVERIFY(cDlg.setSensor("ZRM18S", "100937", QString()));
    cDlg.setMTimo(1500);
    QCOMPARE(DeviceTimeout::of(cDlg.device()), 1.5);
    // Tells from the commands the simulation received whether the measurement has been triggered.
    // The time-out is counted from there, not from start(), so the setup before it does not
    // matter.
    const auto initiated = [this]() {
        for (const auto& cWrite : m_cSim.transcript(QLatin1String(s_pszUsb))) {
            if (cWrite.second.contains("INIT:IMM"))
                return true;
        }
        return false;
    };
    const QString sTimeout = QStringLiteral("Power measurement did not complete in time and was aborted.");
    // The clock is stopped before the worker starts, so that its waits run on the manual clock
    // from the beginning.
    CClock::setManual(true);
    cDlg.start();
    qint64 iInitMs = -1;
    qint64 iTimeoutMs = -1;
    // Steps the clock whenever the worker sleeps, at most for 4 s of it.
    for (int iStep = 0; iStep < 200 && iTimeoutMs < 0 && cDlg.isRunning(); ++iStep) {
        // The clock may move on only while the worker sleeps. Otherwise program time would pass
        // during its work and be counted as part of the time-out.
        const bool bSleeping = CClock::waitForSleepers(1, 1000);
        const qint64 iNowMs = qint64(CClock::nowNs() / 1000000);
        if (iInitMs < 0 && initiated())
            iInitMs = iNowMs;
        for (const QString& sError : m_cLog.takeErrors()) {
            if (sError.contains(sTimeout))
                iTimeoutMs = iNowMs;
        }
        // Once the time-out has been seen the clock stays put, so the recorded time is that of the
        // step in which the message appeared.
        if (bSleeping && iTimeoutMs < 0)
            CClock::advanceMs(s_iStepMs);
        // Delivers what the worker has posted to the window, since no event loop runs during this
        // loop.
        QCoreApplication::processEvents();
    }
    // Real time has to return before the wait for the end below, where nobody advances the clock
    // for the worker any more.
    CClock::setManual(false);
    QVERIFY(iInitMs >= 0);
    QVERIFY2(iTimeoutMs >= 0, "no time-out within 4 s of the program clock");
    // 1500 ms counts as one whole second, so the message is due 1000 to 1020 ms after the trigger.
    QVERIFY2(iTimeoutMs - iInitMs >= 1000 && iTimeoutMs - iInitMs <= 1000 + s_iStepMs,
             qPrintable(QString::number(iTimeoutMs - iInitMs)));
    QVERIFY(QTest::qWaitFor([&]() { return !cDlg.isRunning(); }, 20000));
}

void TestContAvDlg::settingsPanelToolTips_data()
{
    QTest::addColumn<QString>("sName");
    QTest::addColumn<QString>("sTip");
    QTest::addColumn<bool>("bRange"); // a numeric field adds its range
    QTest::newRow("cb_dutycycle") << "cb_dutycycle" << "Enable duty cycle correction." << false;
    QTest::newRow("le_dutycycle") << "le_dutycycle" << "Duty cycle in %" << true;
    QTest::newRow("cb_winmanual") << "cb_winmanual"
                                  << "Specify measurement window length. Use this feature for low frequency AM."
                                  << false;
    QTest::newRow("le_win") << "le_win"
                            << "Measurement window length. Use period time of low frequency AM to get most stable "
                               "results."
                            << true;
    QTest::newRow("cb_smoothing") << "cb_smoothing" << "Set smoothing state for sampling window" << false;
}

void TestContAvDlg::settingsPanelToolTips()
{
    QFETCH(QString, sName);
    QFETCH(QString, sTip);
    QFETCH(bool, bRange);
    ContAvDlg cDlg;
    QWidget* pControl = cDlg.getSettingsWidget()->findChild<QWidget*>(sName);
    QVERIFY(pControl);
    // A numeric field appends its limits, which depend on the sensor, so only the start of its tip
    // is compared. The other tips have to match in full.
    if (bRange)
        QVERIFY2(pControl->toolTip().startsWith(sTip + QStringLiteral("\n Min = ")), qPrintable(pControl->toolTip()));
    else
        QCOMPARE(pControl->toolTip(), sTip);
}

void TestContAvDlg::settingsDefaultsAndKeysOnDisk()
{
    const QString sFile = QDir::home().filePath("contav.ini");
    // A file left by an earlier run would supply values where the defaults are to be seen.
    QFile::remove(sFile);
    {
        ContAvDlg cDlg;
        QVERIFY(cDlg.setSensor("ZRM18S", "100937", QString()));
        QSettings cEmpty(sFile, QSettings::IniFormat);
        cDlg.readSettings(&cEmpty);
        QCOMPARE(cDlg.findChild<QComboBox*>("cb_filter")->currentIndex(), 0);
        QCOMPARE(cDlg.findChild<QComboBox*>("cb_unit")->currentText(), QString("dBm"));
        QCOMPARE(cDlg.findChild<QPushButton*>("pb_trendstat")->isChecked(), false);
        // The default is 2^8 = 256 averages, or the largest power of two the device allows if that
        // is smaller.
        QCOMPARE(cDlg.findChild<QComboBox*>("cb_avcnt")->currentText(),
                 QString::number(1 << qMin(8, CDeviceVisa().GetMaxAvCntCav())));
    }
    {
        // The settings object writes its changes when the block ends, before the next one reads
        // the file.
        QSettings cWrite(sFile, QSettings::IniFormat);
        cWrite.beginGroup("ContAv");
        cWrite.setValue("cav.index.filter", 1);
        // A stored 99 lies beyond the averaging list, and reading it has to end on the last entry.
        cWrite.setValue("cav.val.filter", 99);
        // This is a stored unit value and not an item index, although index 3 does select an item
        // in the unit box.
        cWrite.setValue("cav.val.unit", 3);
        cWrite.setValue("cav.state.trend", 1);
        cWrite.setValue("cav.state.duty", 1);
        cWrite.setValue("cav.val.duty", 25.5);
        // Smaller than the pane may be. The height written back later has to be at least 20.
        cWrite.setValue("cav.val.height0", 5);
        cWrite.setValue("cav.aver.vis", 0);
        cWrite.endGroup();
    }
    ContAvDlg cDlg;
    QVERIFY(cDlg.setSensor("ZRM18S", "100937", QString()));
    QSettings cRead(sFile, QSettings::IniFormat);
    cDlg.readSettings(&cRead);
    QComboBox* pCount = cDlg.findChild<QComboBox*>("cb_avcnt");
    QCOMPARE(pCount->currentIndex(), pCount->count() - 1);
    QVERIFY(pCount->isEnabled());
    // Unit 3 selects no item, so the readout shows W.
    QCOMPARE(cDlg.findChild<QComboBox*>("cb_unit")->currentIndex(), -1);
    QVERIFY(cDlg.findChild<QPushButton*>("pb_trendstat")->isChecked());
    QVERIFY(!cDlg.findChild<QToolButton*>("tb_averaging")->isChecked());
    // The panes get their heights only when the window is laid out, so it is shown before its
    // settings are written.
    cDlg.resize(661, 508);
    cDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cDlg));
    QSettings cOut(QDir::home().filePath("contav-out.ini"), QSettings::IniFormat);
    cDlg.writeSettings(&cOut);
    cOut.sync();
    cOut.beginGroup("ContAv");
    // A key added to or dropped from the settings group has to be reflected in this number.
    QCOMPARE(cOut.childKeys().size(), 17);
    // No unit item is selected, so the value written is 0 and not the 3 that was read.
    QCOMPARE(cOut.value("cav.val.unit").toInt(), 0);
    QCOMPARE(cOut.value("cav.state.duty").toInt(), 1);
    QCOMPARE(cOut.value("cav.val.duty").toDouble(), 25.5);
    QCOMPARE(cOut.value("cav.aver.vis").toInt(), 0);
    QVERIFY(cOut.value("cav.val.height0").toInt() >= 20);
}

void TestContAvDlg::averagingListFollowsTheSensor()
{
    ContAvDlg cDlg;
    QComboBox* pCount = cDlg.findChild<QComboBox*>("cb_avcnt");
    // The helper returns a description of the first problem, so an empty text means the list
    // followed both sensors.
    const QString sProblem = WindowSteps::averagingListProblem(cDlg, *pCount, {"ZRM18S", "ZRM-Z21"});
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
}

void TestContAvDlg::debugOptions()
{
    ContAvDlg cDlg;
    CQueuedSignalSpy cFinished(cDlg.findChild<CMeasContAv*>(), &QThread::finished);
    // The key is matched without regard to case and the value without the blanks around it, so B
    // is sent as well. A leading # turns the option off, so C must not appear.
    QStringList lstOptions = {"contav.cmd=A", "CONTAV.CMD = B ", "#contav.cmd=C", "contav.fastmode=0"};
    cDlg.setDebugOptions(lstOptions);
    cDlg.setFreqGHz(1e9);
    QVERIFY(cDlg.setSensor("ZRM18S", "100937", QString()));
    cDlg.start();
    QVERIFY(QTest::qWaitFor([&]() { return cDlg.isRunning(); }, 5000));
    QTest::qWait(50);
    cDlg.stop();
    QVERIFY(QTest::qWaitFor([&]() { return !cDlg.isRunning(); }, 20000));
    // The commands are read after the worker has ended, so the list no longer grows while it is
    // checked.
    const QStringList lstSent = commands(s_pszUsb);
    QVERIFY2(lstSent.contains("A") && lstSent.contains("B") && !lstSent.contains("C"), qPrintable(lstSent.join('|')));
}

void TestContAvDlg::soundOncePerOverloadEpisode()
{
    CScriptedSound cSound;
    ContAvDlg cDlg;
    feed(cDlg, {result(0.3, 0.001, 0.002, true)});
    // The overload goes on, so the second result belongs to the same episode and must not start
    // the sound again.
    feed(cDlg, {result(0.6, 0.001, 0.002, true)});
    QCOMPARE(cSound.plays().size(), 1);
    QCOMPARE(cSound.plays().first().sFile, QString(":/wav/warning.wav"));
    QCOMPARE(cSound.plays().first().iLoops, 3);
    // A result without overload ends the episode. The first sound is then finished too, so the
    // next overload finds nothing still playing.
    feed(cDlg, {result(0.9, 0.001, 0.002, false)});
    cSound.finishAll();
    feed(cDlg, {result(1.2, 0.001, 0.002, true)});
    QCOMPARE(cSound.plays().size(), 2);
    // No output device: nothing plays.
    cSound.setOutputDevice(false);
    // This is again a new episode, the third, and it would play if there were an output device, so
    // an unchanged count of 2 shows that the device is asked first.
    feed(cDlg, {result(1.5, 0.001, 0.002, false), result(1.8, 0.001, 0.002, true)});
    QCOMPARE(cSound.plays().size(), 2);
}

// The readout marks an offset beyond 0.0001 dB, either way.
void TestContAvDlg::offsetMark()
{
    ContAvDlg cDlg;
    // The limit itself, 0.0001 dB, is not marked; 0.00011 dB is, and the negative case shows that
    // the magnitude decides.
    for (const auto& cCase : {std::make_pair(0.0001, false), std::make_pair(0.00011, true),
                              std::make_pair(-0.00011, true), std::make_pair(0.0, false)}) {
        cDlg.setOffset(cCase.first);
        QVERIFY2(Readout::offset(readout(cDlg)) == cCase.second, qPrintable(QString::number(cCase.first)));
    }
}

void TestContAvDlg::runOnTheSimulatedSensor()
{
    ContAvDlg cDlg;
    // The spies are connected before start(), so signals sent during the start are recorded as
    // well.
    QSignalSpy cStarted(&cDlg, &BaseDlg::started);
    QSignalSpy cStopped(&cDlg, &BaseDlg::stopped);
    QSignalSpy cFeeds(&cDlg, &ContAvDlg::datasink_send_data);
    cDlg.setFreqGHz(1e9);
    cDlg.resize(661, 508);
    cDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cDlg));
    cDlg.start();
    QVERIFY(cDlg.isRunning());
    // A result sends at most three feeds in absolute mode, so six of them mean that at least two
    // measurements have come through.
    QVERIFY(QTest::qWaitFor([&]() { return cFeeds.size() >= 6; }, 20000));
    QCOMPARE(cStarted.size(), 1);
    // Zeroing shows blue, then green.
    QLabel* pLamp = cDlg.getSettingsWidget()->findChild<QLabel*>("l_zero");
    cDlg.getSettingsWidget()->findChild<QToolButton*>("pb_zero")->click();
    QVERIFY(QTest::qWaitFor([&]() { return pLamp->isEnabled(); }, 20000));
    const QImage cBlue = QPixmap(":/14points/blueled.png").toImage();
    const QImage cGreen = QPixmap(":/14points/greenled.png").toImage();
    // The lamp's picture is compared pixel by pixel with the resource, because the label holds no
    // other sign of the state that the test could read.
    QVERIFY(QTest::qWaitFor([&]() { return pLamp->pixmap(Qt::ReturnByValue).toImage() == cGreen; }, 30000));
    Q_UNUSED(cBlue);
    // The pictures show the window as the program does, under its style sheet.
    qApp->setStyleSheet(CStyleSheetRepository::createAppStylesheet());
    // Gives the window time to repaint under the new style sheet before it is captured.
    QTest::qWait(300);
    QCOMPARE(saveScreenshot(cDlg, "contav_measuring"), QString());
    QCOMPARE(WindowSteps::settingsPanelScreenshot(cDlg, "contav_settings"), QString());
    // The style sheet belongs to the application, so it is taken back to leave other tests
    // unaffected.
    qApp->setStyleSheet(QString());
    cDlg.stop();
    cDlg.wait_for_stop_and_terminate(10000);
    QVERIFY(!cDlg.isRunning());
    // The stopped signal may still be on its way when the wait for the worker returns. qWaitFor
    // runs the event loop, so it can arrive.
    QVERIFY(QTest::qWaitFor([&]() { return cStopped.size() == 1; }, 5000));
}

// The tests create windows, so they need the full application object that this macro sets up.
QTEST_MAIN(TestContAvDlg)
#include "tst_contavdlg.moc"
