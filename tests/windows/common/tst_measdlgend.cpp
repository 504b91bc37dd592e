// The wait for a window's worker at exit: a worker that ends on its stop, one
// that only termination ends, and one that not even termination ends, which
// the window leaves running rather than destroying it, so that the wait
// returns and the program can go on, with the device it drives.
#include "CClock.h"
#include "CLogCapture.h"
#include "CMeasDlg.h"
#include "CMeasWorker.h"
#include "CMessageBoxes.h"
#include "CStubbornRun.h"

#include <QPointer>
#include <QtTest>

namespace {

typedef CStubbornRun::EKind EWorker;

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
    Texts texts() const override { return {QString(), QString(), QStringLiteral("Stubborn measurement was forced to terminate.")}; }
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
};

void TestMeasDlgEnd::waitForTheWorker_data()
{
    QTest::addColumn<int>("iKind");
    QTest::addColumn<bool>("bBox");
    QTest::addColumn<bool>("bLeftRunning");
    QTest::newRow("ends on its stop") << int(CStubbornRun::ENDS_ON_STOP) << false << false;
    QTest::newRow("ended by termination") << int(CStubbornRun::ENDS_WHEN_TERMINATED) << true << false;
    QTest::newRow("termination cannot end it") << int(CStubbornRun::NEVER_ENDS) << true << true;
}

void TestMeasDlgEnd::waitForTheWorker()
{
    QFETCH(int, iKind);
    QFETCH(bool, bBox);
    QFETCH(bool, bLeftRunning);
    CScriptedMessageBoxes cBoxes;
    CLogCapture cLog;
    auto* pDlg = new CStubbornDlg(EWorker(iKind));
    CStubbornWorker* pWorker = pDlg->m_pWorker;
    const QPointer<CDeviceVisa> pDevice(&pDlg->device());
    const QString sType = pDevice->GetSensorType();
    const QString sSerial = pDevice->GetSensorSerial();
    pWorker->start();
    QVERIFY(QTest::qWaitFor([&] { return pWorker->m_bRunning.load(); }, 10000));
    pDlg->stop();
    // Returns, within the bounded wait after the termination, also when the
    // worker does not end; a second of real time for the one that ends.
    pDlg->wait_for_stop_and_terminate(10000);
    QCOMPARE(cBoxes.requests().size(), bBox ? 1 : 0);
    if (bBox) {
        QCOMPARE(cBoxes.requests().at(0).eKind, CMessageBoxes::Warning);
        QCOMPARE(cBoxes.requests().at(0).sText, QStringLiteral("Stubborn measurement was forced to terminate."));
    }
    const QStringList lstLog = cLog.take();
    QCOMPARE(lstLog.contains(QStringLiteral("Stubborn measurement was forced to terminate.")), bBox);
    QCOMPARE(lstLog.contains(QStringLiteral("Timeslot: the worker thread did not end when terminated and is left running.")),
             bLeftRunning);
    QCOMPARE(pWorker->isRunning(), bLeftRunning);
    QCOMPARE(pDlg->worker() == nullptr, bLeftRunning);
    QVERIFY(!pDlg->isRunning());
    // A window that left its worker running goes on with a fresh device
    // for the same sensor.
    QCOMPARE(&pDlg->device() != pDevice.data(), bLeftRunning);
    QCOMPARE(pDlg->device().GetSensorType(), sType);
    QCOMPARE(pDlg->device().GetSensorSerial(), sSerial);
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

QTEST_MAIN(TestMeasDlgEnd)
#include "tst_measdlgend.moc"
