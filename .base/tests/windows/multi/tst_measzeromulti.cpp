// The multi-sensor zeroing threads on legacy sensors of the simulated bus,
// whose zeroing ends when the test releases the held answer, with the
// program clock stepped by hand.
#include "CClock.h"
#include "CHeldDevice.h"
#include "CLegacyBus.h"
#include "CLogCapture.h"
#include "CMeasZeroMulti.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>

class TestMeasZeroMulti : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void completedChannelsTurnToZero();
    void failedChannelStaysFailed_data();
    void failedChannelStaysFailed();
    void limitPassedWhileZeroing();
    void emptySelection();
    void fewerDevicesThanSelections();
    void sensorInUseEndsWithAnEmptyText();

private:
    // Legacy sensors that hold their zeroing until released; the first one
    // also takes sFirst's plug keys.
    QVector<CDeviceVisa*> plugged(int iCount, const std::string& sFirst = {})
    {
        QVector<CDeviceVisa*> cDevices;
        for (int i = 0; i < iCount; ++i) {
            const std::string sSerial = "81000" + std::to_string(i + 1);
            m_asNames.push_back(m_cBus.plug("ZRM-Z81", sSerial, "hold=CAL:ZERO:AUTO " + (i == 0 ? sFirst : std::string())));
            m_cOwned.emplace_back(new CDeviceVisa);
            m_cOwned.back()->SetSensorType(QStringLiteral("ZRM-Z81"));
            m_cOwned.back()->SetSensorSerial(QString::fromStdString(sSerial));
            cDevices << m_cOwned.back().get();
        }
        return cDevices;
    }
    // Records the thread's reports and starts it. A failed check must not
    // leave the thread waiting on the stopped clock when its object is
    // destroyed: the guard returned lets the clock run again.
    auto startWatched(CMeasZeroMulti& cZero)
    {
        auto cRelease = qScopeGuard([] {
            CClock::setScale(0.0001);
            CClock::setManual(false);
        });
        connect(&cZero, &CMeasZeroMulti::meas_update_state, this, [this](const QString& s) { m_cStates << s; });
        connect(&cZero, &CMeasZeroMulti::meas_error, this, [this] { m_cEvents << "error"; });
        connect(&cZero, &CMeasZeroMulti::meas_ok, this, [this] { m_cEvents << "ok"; });
        cZero.start();
        return cRelease;
    }
    // One poll: the thread's sleep ends and its state string arrives.
    void poll()
    {
        const int iStates = m_cStates.size();
        QElapsedTimer cTimer;
        cTimer.start();
        while (m_cStates.size() == iStates && cTimer.elapsed() < 10000) {
            if (CClock::waitForSleepers(1, 5))
                CClock::advanceMs(100);
            QCoreApplication::processEvents();
        }
        QVERIFY(m_cStates.size() > iStates);
    }
    // Runs the thread to its end, stepping the clock for its sleeps.
    void finish(CMeasZeroMulti& cZero)
    {
        QElapsedTimer cTimer;
        cTimer.start();
        while (!cZero.wait(1) && cTimer.elapsed() < 10000) {
            if (CClock::waitForSleepers(1, 5))
                CClock::advanceMs(100);
        }
        QVERIFY(cZero.isFinished());
        QCoreApplication::processEvents();
    }

    CLegacyBus m_cBus;
    CLogCapture m_cLog;
    std::vector<std::string> m_asNames;
    std::vector<std::unique_ptr<CDeviceVisa>> m_cOwned;
    QStringList m_cStates;
    QStringList m_cEvents;
};

void TestMeasZeroMulti::init()
{
    CClock::reset();
    CSimSensors::control("clock reset");
    CClock::setManual(true);
    m_cStates.clear();
    m_cEvents.clear();
    m_asNames.clear();
    m_cLog.take();
}

void TestMeasZeroMulti::cleanup()
{
    CClock::reset();
    m_cOwned.clear();
    m_cBus.cleanup();
}

void TestMeasZeroMulti::completedChannelsTurnToZero()
{
    QVector<CDeviceVisa*> cDevices = plugged(3);
    CMeasZeroMulti cZero(nullptr, cDevices, {true, false, true});
    const auto cRelease = startWatched(cZero);
    poll();
    QCOMPARE(m_cStates.last(), QStringLiteral("101"));
    QVERIFY(m_cBus.sensors().commands(m_asNames[1]).isEmpty());
    m_cBus.sensors().release(m_asNames[0]);
    // The released answer reaches the library on its own thread.
    for (int i = 0; i < 20 && m_cStates.last() == QLatin1String("101"); ++i)
        poll();
    QCOMPARE(m_cStates.last(), QStringLiteral("001"));
    QVERIFY(!cDevices[0]->CheckConnected()); // disconnected in the pass it completed
    QVERIFY(cDevices[2]->CheckConnected());
    m_cBus.sensors().release(m_asNames[2]);
    finish(cZero);
    QCOMPARE(m_cStates.last(), QStringLiteral("000"));
    QCOMPARE(m_cEvents, QStringList({"ok"}));
    QVERIFY(!cDevices[2]->CheckConnected());
}

void TestMeasZeroMulti::failedChannelStaysFailed_data()
{
    QTest::addColumn<bool>("bUnplug");
    // Channel 0's sensor answers its held zeroing with its zeroing error.
    QTest::newRow("failing query") << false;
    // Channel 0's sensor leaves while it zeroes.
    QTest::newRow("unplugged while zeroing") << true;
}

void TestMeasZeroMulti::failedChannelStaysFailed()
{
    QFETCH(bool, bUnplug);
    QVector<CDeviceVisa*> cDevices = plugged(2, bUnplug ? std::string() : "fail-next=CAL:ZERO:AUTO,0x04");
    CMeasZeroMulti cZero(nullptr, cDevices, {true, true});
    const auto cRelease = startWatched(cZero);
    poll();
    QCOMPARE(m_cStates.last(), QStringLiteral("11"));
    if (bUnplug)
        m_cBus.unplug(m_asNames[0]);
    else
        m_cBus.sensors().release(m_asNames[0]);
    for (int i = 0; i < 20 && m_cStates.last() == QLatin1String("11"); ++i)
        poll();
    QCOMPARE(m_cStates.last(), QStringLiteral("E1"));
    QCOMPARE(m_cEvents, QStringList({"error"}));
    poll();
    QCOMPARE(m_cStates.last(), QStringLiteral("E1"));
    m_cBus.sensors().release(m_asNames[1]);
    finish(cZero);
    QCOMPARE(m_cStates.last(), QStringLiteral("E0"));
    QCOMPARE(m_cEvents, QStringList({"error", "ok"}));
    QString sError;
    cZero.getError(sError);
    QCOMPARE(sError, QString());
    QVERIFY(!cDevices[1]->CheckConnected());
}

void TestMeasZeroMulti::limitPassedWhileZeroing()
{
    QVector<CDeviceVisa*> cDevices = plugged(3);
    // Channel 1 never completes; the others are not selected.
    CMeasZeroMulti cZero(nullptr, cDevices, {false, true, false});
    const auto cRelease = startWatched(cZero);
    poll();
    QCOMPARE(m_cStates.last(), QStringLiteral("010"));
    finish(cZero);
    QCOMPARE(m_cStates.last(), QStringLiteral("0E0"));
    QCOMPARE(m_cEvents.last(), QStringLiteral("error"));
    QVERIFY(!m_cEvents.contains(QStringLiteral("ok")));
    QString sError;
    cZero.getError(sError);
    QCOMPARE(sError, QStringLiteral("Some sensors failed to zero. Timeout!"));
    for (CDeviceVisa* pDevice : cDevices)
        QVERIFY(!pDevice->CheckConnected());
}

void TestMeasZeroMulti::emptySelection()
{
    QVector<CDeviceVisa*> cDevices;
    CMeasZeroOTAMulti cZero(nullptr, cDevices, {});
    const auto cRelease = startWatched(cZero);
    finish(cZero);
    QCOMPARE(m_cStates, QStringList({QString()}));
    QCOMPARE(m_cEvents, QStringList({"ok"}));
}

void TestMeasZeroMulti::fewerDevicesThanSelections()
{
    QVector<CDeviceVisa*> cDevices = plugged(1);
    CMeasZeroMulti cZero(nullptr, cDevices, {true, true});
    const auto cRelease = startWatched(cZero);
    finish(cZero);
    QCOMPARE(m_cEvents, QStringList({"error"}));
    QString sError;
    cZero.getError(sError);
    QCOMPARE(sError, QStringLiteral("Incorrect number of sensor drivers."));
    QVERIFY(m_cBus.sensors().commands(m_asNames[0]).isEmpty());
}

// Channel 1's sensor is held by another application: one error, nothing
// zeroed, channel 0 disconnected again.
void TestMeasZeroMulti::sensorInUseEndsWithAnEmptyText()
{
    QVector<CDeviceVisa*> cDevices = plugged(1);
    m_cOwned.emplace_back(new CHeldDevice);
    cDevices << m_cOwned.back().get();
    CMeasZeroMulti cZero(nullptr, cDevices, {true, true});
    const auto cRelease = startWatched(cZero);
    finish(cZero);
    QCOMPARE(m_cEvents, QStringList({"error"}));
    QCOMPARE(m_cStates, QStringList());
    QString sError = QStringLiteral("untouched");
    cZero.getError(sError);
    QCOMPARE(sError, QString());
    QVERIFY(!cDevices[0]->CheckConnected());
    QVERIFY(m_cBus.sensors().commands(m_asNames[0]).filter("CAL:ZERO").isEmpty());
}

QTEST_GUILESS_MAIN(TestMeasZeroMulti)
#include "tst_measzeromulti.moc"
