// The wait for a window's worker at exit: a worker that ends on its stop, one
// that only termination ends, and one that not even termination ends, which
// the window leaves running rather than destroying it, so that the wait
// returns and the program can go on, with the device it drives. Both window
// frames are shown: the one of the trace, timeslot and statistics windows and
// the one of the two single-sensor continuous windows.
#include "CClock.h"
#include "CLogCapture.h"
#include "CMeasDlg.h"
#include "CMeasSingle.h"
#include "CMeasTimeslot.h"
#include "CMeasWorker.h"
#include "CMessageBoxes.h"
#include "CSingleSensorDlg.h"
#include "CStubbornRun.h"
#include "TimeslotDlg.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

namespace {

typedef CStubbornRun::EKind EWorker;

const QString s_sTerminated = QStringLiteral("Stubborn measurement was forced to terminate.");

class CStubbornWorker : public CMeasWorker, public CStubbornRun
{
public:
    CStubbornWorker(QObject* pParent, CDeviceVisa* pDevice, EWorker eKind)
        : CMeasWorker(pParent, pDevice), CStubbornRun(eKind)
    {
    }
    ~CStubbornWorker() override { stopAndWait(); }

protected:
    void run() override { CStubbornRun::run(m_bStop); }
    bool configure() override { return true; }
    void measure(CPrecisionTimer&) override {}
    int pauseMs() const override { return 1; }
    QString workerName() const override { return QStringLiteral("stubborn"); }
};

class CStubbornDlg : public CMeasDlg
{
public:
    explicit CStubbornDlg(EWorker eKind) : CMeasDlg(CWindowIdentity::Timeslot, nullptr, Qt::WindowFlags())
    {
        m_pWorker = new CStubbornWorker(this, &device(), eKind);
        setWorker(m_pWorker, false);
    }
    ~CStubbornDlg() override { deleteWorker(); }
    bool isEnabled() override { return true; }

    CStubbornWorker* m_pWorker;

protected:
    Texts texts() const override { return {QString(), QString(), s_sTerminated}; }
};

// A single-sensor worker with a stubborn run.
class CStubbornSingleWorker : public CMeasSingle, public CStubbornRun
{
public:
    CStubbornSingleWorker(QObject* pParent, CDeviceVisa* pDevice, EWorker eKind)
        : CMeasSingle(pParent, pDevice), CStubbornRun(eKind)
    {
    }
    ~CStubbornSingleWorker() override { finish(); }
    void clearBuffer() override {}

protected:
    void run() override { CStubbornRun::run(m_bStop); }
    bool setupDevice() override { return true; }
    int measure(CPrecisionTimer&) override { return 0; }
    void queueResult() override {}
    QString configuringText() const override { return QString(); }
    QString timeoutText() const override { return QString(); }
};

class CStubbornSingleDlg : public CSingleSensorDlg
{
public:
    explicit CStubbornSingleDlg(EWorker eKind)
        : CSingleSensorDlg(nullptr, Qt::WindowFlags(), QStringLiteral("Stubborn"))
    {
        m_pWorker = new CStubbornSingleWorker(this, &device(), eKind);
        attachWorker(m_pWorker, new QLabel(this), new QToolButton(this));
    }
    bool isEnabled() override { return true; }
    QString getMyName() override { return QStringLiteral("Single"); }
    void meas_update() override {}
    // The poll of the queue runs while the worker measures.
    bool polling() const { return m_cTimer.isActive(); }

    CStubbornSingleWorker* m_pWorker;

protected:
    void meas_hasdata() override {}
    void meas_range_changed(double, double) override {}
    void holdReadout() override {}
};

// A timeslot window whose worker, of the window's worker class, has a
// stubborn run.
class CStubbornTimeslotWorker : public CMeasTimeslot, public CStubbornRun
{
public:
    CStubbornTimeslotWorker(QObject* pParent, CDeviceVisa* pDevice, EWorker eKind)
        : CMeasTimeslot(pParent, pDevice), CStubbornRun(eKind)
    {
    }
    bool reconfigureMarked() const { return m_bReconfigure; }
    void clearReconfigure() { m_bReconfigure = false; }

protected:
    void run() override { CStubbornRun::run(m_bStop); }
};

class CStubbornTimeslotDlg : public TimeslotDlg
{
public:
    explicit CStubbornTimeslotDlg(EWorker eKind)
    {
        deleteWorker();
        m_pWorker = new CStubbornTimeslotWorker(this, &device(), eKind);
        setWorker(m_pWorker, false);
    }

    CStubbornTimeslotWorker* m_pWorker;
};

} // namespace

class TestMeasDlgEnd : public QObject
{
    Q_OBJECT

private slots:
    void init() { CClock::setScale(0.1); }
    void cleanup() { CClock::setScale(1.0); }
    void waitForTheWorker_data();
    void waitForTheWorker();
    // A window that left its worker running no longer reaches it: a
    // settings change, a start or a stop goes nowhere.
    void leftWorkerIsNotReached();

private:
    template <typename TDlg>
    void waitFor(EWorker eKind, bool bBox, bool bLeftRunning, const QString& sText, const QString& sStuck);
};

void TestMeasDlgEnd::waitForTheWorker_data()
{
    QTest::addColumn<bool>("bSingle");
    QTest::addColumn<int>("iKind");
    QTest::addColumn<bool>("bBox");
    QTest::addColumn<bool>("bLeftRunning");
    for (const bool bSingle : {false, true}) {
        const char* pszFrame = bSingle ? "single sensor" : "trace, timeslot, statistics";
        QTest::addRow("%s: ends on its stop", pszFrame) << bSingle << int(CStubbornRun::ENDS_ON_STOP) << false << false;
        QTest::addRow("%s: ended by termination", pszFrame)
            << bSingle << int(CStubbornRun::ENDS_WHEN_TERMINATED) << true << false;
        QTest::addRow("%s: termination cannot end it", pszFrame)
            << bSingle << int(CStubbornRun::NEVER_ENDS) << true << true;
    }
}

void TestMeasDlgEnd::waitForTheWorker()
{
    QFETCH(bool, bSingle);
    QFETCH(int, iKind);
    QFETCH(bool, bBox);
    QFETCH(bool, bLeftRunning);
    if (bSingle) {
        waitFor<CStubbornSingleDlg>(
            EWorker(iKind), bBox, bLeftRunning, s_sTerminated,
            QStringLiteral("Single: the worker thread did not end when terminated and is left running."));
    } else {
        waitFor<CStubbornDlg>(
            EWorker(iKind), bBox, bLeftRunning, s_sTerminated,
            QStringLiteral("Timeslot: the worker thread did not end when terminated and is left running."));
    }
}

template <typename TDlg>
void TestMeasDlgEnd::waitFor(EWorker eKind, bool bBox, bool bLeftRunning, const QString& sText, const QString& sStuck)
{
    CScriptedMessageBoxes cBoxes;
    CLogCapture cLog;
    auto* pDlg = new TDlg(eKind);
    auto* pWorker = pDlg->m_pWorker;
    QVERIFY(pDlg->device().SetSensorType(QStringLiteral("ZRM18S")));
    pDlg->device().SetSensorSerial(QStringLiteral("100937"));
    pDlg->device().setHostName(QStringLiteral("sensor.lan"));
    const QPointer<CDeviceVisa> pDevice(&pDlg->device());
    pDlg->start();
    QVERIFY(QTest::qWaitFor([&] { return pWorker->m_bRunning.load(); }, 10000));
    QVERIFY(pDlg->isRunning());
    pDlg->stop();
    // Returns, within the bounded wait after the termination, also when the
    // worker does not end; a second of real time for the one that ends.
    pDlg->wait_for_stop_and_terminate(10000);
    QCOMPARE(cBoxes.requests().size(), bBox ? 1 : 0);
    if (bBox) {
        QCOMPARE(cBoxes.requests().at(0).eKind, CMessageBoxes::Warning);
        QCOMPARE(cBoxes.requests().at(0).sText, sText);
    }
    const QStringList lstLog = cLog.take();
    QCOMPARE(lstLog.contains(sText), bBox);
    QCOMPARE(lstLog.contains(sStuck), bLeftRunning);
    QCOMPARE(pWorker->isRunning(), bLeftRunning);
    QCOMPARE(pDlg->worker() == nullptr, bLeftRunning);
    QVERIFY(!pDlg->isRunning());
    if constexpr (std::is_same_v<TDlg, CStubbornSingleDlg>) {
        if (bLeftRunning)
            QVERIFY(!pDlg->polling());
    }
    // A window that left its worker running goes on with a fresh device
    // for the same sensor.
    QCOMPARE(&pDlg->device() != pDevice.data(), bLeftRunning);
    QCOMPARE(pDlg->device().GetSensorType(), QStringLiteral("ZRM18S"));
    QCOMPARE(pDlg->device().GetSensorSerial(), QStringLiteral("100937"));
    QCOMPARE(pDlg->device().getHostName(), QStringLiteral("sensor.lan"));
    // The window goes without its worker when it left it running, and the
    // worker's device stays with it; the worker is ended here.
    delete pDlg;
    QCOMPARE(pDevice.isNull(), !bLeftRunning);
    if (bLeftRunning) {
        QVERIFY(pWorker->parent() == nullptr);
        pWorker->m_bRelease = true;
        QVERIFY(pWorker->wait(10000));
        delete pWorker;
        QVERIFY(pDevice.isNull());
    }
}

void TestMeasDlgEnd::leftWorkerIsNotReached()
{
    CScriptedMessageBoxes cBoxes;
    auto* pDlg = new CStubbornTimeslotDlg(CStubbornRun::NEVER_ENDS);
    CStubbornTimeslotWorker* pWorker = pDlg->m_pWorker;
    pDlg->start();
    QVERIFY(QTest::qWaitFor([&] { return pWorker->m_bRunning.load(); }, 10000));
    pDlg->stop();
    pDlg->wait_for_stop_and_terminate(0);
    QVERIFY(pDlg->worker() == nullptr);
    pWorker->clearReconfigure();
    QVERIFY(QMetaObject::invokeMethod(pDlg, "gui_settings_changed"));
    pDlg->start();
    pDlg->stop();
    QVERIFY(!pWorker->reconfigureMarked());
    QVERIFY(!pDlg->isRunning());
    delete pDlg;
    pWorker->m_bRelease = true;
    QVERIFY(pWorker->wait(10000));
    delete pWorker;
}

QTEST_MAIN(TestMeasDlgEnd)
#include "tst_measdlgend.moc"
