// The wait of the multi-sensor windows for their worker and their zeroing
// thread at exit: a thread that ends, one that only termination ends, and one
// that not even termination ends, which the window leaves running with its
// devices rather than destroying it, so that the wait returns and the program
// can go on.
#include "CClock.h"
#include "CLogCapture.h"
#include "CMeasMulti.h"
#include "CMeasOTAMulti.h"
#include "CMeasZeroMulti.h"
#include "CMessageBoxes.h"
#include "CStubbornRun.h"
#include "MultiDlg.h"
#include "OTAMultiDlg.h"

#include <QtTest>

namespace {

typedef CStubbornRun::EKind EWorker;

// A window's worker of the same class with a stubborn run.
template <typename TWorker>
class CStubbornWorker : public TWorker, public CStubbornRun
{
public:
    CStubbornWorker(QObject* pParent, QVector<CDeviceVisa*>& cDevices, EWorker eKind)
        : TWorker(pParent, cDevices), CStubbornRun(eKind)
    {
    }

    const QVector<CDeviceVisa*>& devices() const { return this->m_cDevices; }

protected:
    void run() override { CStubbornRun::run(this->m_bStop); }
};

// A zeroing thread of the window's class with a stubborn run, which has no
// stop but ends by itself once m_bDone is set.
template <typename TZero>
class CStubbornZero : public TZero, public CStubbornRun
{
public:
    CStubbornZero(QObject* pParent, QVector<CDeviceVisa*>& cDevices, EWorker eKind)
        : TZero(pParent, cDevices, QVector<bool>(cDevices.size(), false)), CStubbornRun(eKind)
    {
    }

    std::atomic<bool> m_bDone{false};

protected:
    void run() override { CStubbornRun::run(m_bDone); }
};

} // namespace

// The window's worker or zeroing thread replaced by a stubborn one of the
// same class.
struct MultiDlgTestAccess
{
    typedef MultiDlg Window;
    typedef CStubbornWorker<CMeasMulti> Worker;
    static Worker* stubborn(MultiDlg& d, EWorker eKind)
    {
        auto* pWorker = new Worker(&d, d.m_vecDevices, eKind);
        delete d.m_pMeas;
        d.m_pMeas = pWorker;
        d.setWorker(pWorker);
        return pWorker;
    }
    static QThread* worker(MultiDlg& d) { return d.m_pMeas; }
    typedef CStubbornZero<CMeasZeroMulti> Zero;
    static Zero* stubbornZero(MultiDlg& d, EWorker eKind)
    {
        auto* pZero = new Zero(&d, d.m_vecDevices, eKind);
        d.m_pZero = pZero;
        return pZero;
    }
    static QThread* zero(MultiDlg& d) { return d.m_pZero; }
    static QVector<CDeviceVisa*> devices(MultiDlg& d) { return d.m_vecDevices; }
};

struct OTAMultiDlgTestAccess
{
    typedef OTAMultiDlg Window;
    typedef CStubbornWorker<CMeasOTAMulti> Worker;
    static Worker* stubborn(OTAMultiDlg& d, EWorker eKind)
    {
        auto* pWorker = new Worker(&d, d.m_vecDevices, eKind);
        delete d.m_pMeas;
        d.m_pMeas = pWorker;
        d.setWorker(pWorker);
        return pWorker;
    }
    static QThread* worker(OTAMultiDlg& d) { return d.m_pMeas; }
    typedef CStubbornZero<CMeasZeroOTAMulti> Zero;
    static Zero* stubbornZero(OTAMultiDlg& d, EWorker eKind)
    {
        auto* pZero = new Zero(&d, d.m_vecDevices, eKind);
        d.m_pZero = pZero;
        return pZero;
    }
    static QThread* zero(OTAMultiDlg& d) { return d.m_pZero; }
    static QVector<CDeviceVisa*> devices(OTAMultiDlg& d) { return d.m_vecDevices; }
};

class TestMultiEnd : public QObject
{
    Q_OBJECT

private slots:
    void init() { CClock::setScale(0.1); }
    void cleanup() { CClock::setScale(1.0); }
    void waitForTheWorker_data();
    void waitForTheWorker();
    // No box: the measurement was not running.
    void waitForTheZeroing_data();
    void waitForTheZeroing();

private:
    template <typename TAccess>
    void waitFor(EWorker eKind, bool bBox, bool bLeftRunning, const QString& sText, const QString& sStuck);
    template <typename TAccess>
    void waitForZeroing(EWorker eKind, bool bTerminated, bool bLeftRunning, const QString& sWindow);
};

void TestMultiEnd::waitForTheWorker_data()
{
    QTest::addColumn<bool>("bOverTheAir");
    QTest::addColumn<int>("iKind");
    QTest::addColumn<bool>("bBox");
    QTest::addColumn<bool>("bLeftRunning");
    for (const bool bOverTheAir : {false, true}) {
        const char* pszWindow = bOverTheAir ? "over the air" : "multi channel";
        QTest::addRow("%s: ends on its stop", pszWindow) << bOverTheAir << int(CStubbornRun::ENDS_ON_STOP) << false << false;
        QTest::addRow("%s: ended by termination", pszWindow)
            << bOverTheAir << int(CStubbornRun::ENDS_WHEN_TERMINATED) << true << false;
        QTest::addRow("%s: termination cannot end it", pszWindow) << bOverTheAir << int(CStubbornRun::NEVER_ENDS) << true << true;
    }
}

void TestMultiEnd::waitForTheWorker()
{
    QFETCH(bool, bOverTheAir);
    QFETCH(int, iKind);
    QFETCH(bool, bBox);
    QFETCH(bool, bLeftRunning);
    if (bOverTheAir) {
        waitFor<OTAMultiDlgTestAccess>(EWorker(iKind), bBox, bLeftRunning,
                                       QStringLiteral("OTA multi channel measurement was forced to terminate."),
                                       QStringLiteral("OTA Multi Sensor: the worker thread did not end when "
                                                      "terminated and is left running."));
    } else {
        waitFor<MultiDlgTestAccess>(EWorker(iKind), bBox, bLeftRunning,
                                    QStringLiteral("Multi Channel measurement was forced to terminate."),
                                    QStringLiteral("Multi Channel: the worker thread did not end when terminated "
                                                   "and is left running."));
    }
}

void TestMultiEnd::waitForTheZeroing_data()
{
    QTest::addColumn<bool>("bOverTheAir");
    QTest::addColumn<int>("iKind");
    QTest::addColumn<bool>("bTerminated");
    QTest::addColumn<bool>("bLeftRunning");
    for (const bool bOverTheAir : {false, true}) {
        const char* pszWindow = bOverTheAir ? "over the air" : "multi channel";
        QTest::addRow("%s: ends within the wait", pszWindow)
            << bOverTheAir << int(CStubbornRun::ENDS_ON_STOP) << false << false;
        QTest::addRow("%s: ended by termination", pszWindow)
            << bOverTheAir << int(CStubbornRun::ENDS_WHEN_TERMINATED) << true << false;
        QTest::addRow("%s: termination cannot end it", pszWindow)
            << bOverTheAir << int(CStubbornRun::NEVER_ENDS) << true << true;
    }
}

void TestMultiEnd::waitForTheZeroing()
{
    QFETCH(bool, bOverTheAir);
    QFETCH(int, iKind);
    QFETCH(bool, bTerminated);
    QFETCH(bool, bLeftRunning);
    if (bOverTheAir)
        waitForZeroing<OTAMultiDlgTestAccess>(EWorker(iKind), bTerminated, bLeftRunning, QStringLiteral("OTA Multi Sensor"));
    else
        waitForZeroing<MultiDlgTestAccess>(EWorker(iKind), bTerminated, bLeftRunning, QStringLiteral("Multi Channel"));
}

template <typename TAccess>
void TestMultiEnd::waitForZeroing(EWorker eKind, bool bTerminated, bool bLeftRunning, const QString& sWindow)
{
    CScriptedMessageBoxes cBoxes;
    CLogCapture cLog;
    auto* pDlg = new typename TAccess::Window;
    typename TAccess::Zero* pZero = TAccess::stubbornZero(*pDlg, eKind);
    pZero->start();
    QVERIFY(QTest::qWaitFor([&] { return pZero->m_bRunning.load(); }, 10000));
    // The one that ends does so within the wait.
    pZero->m_bDone = true;
    pDlg->wait_for_stop_and_terminate(10000);
    QCOMPARE(cBoxes.requests().size(), 0);
    const QStringList lstLog = cLog.take();
    QCOMPARE(lstLog.contains(sWindow + QStringLiteral(": the zeroing thread did not end in time and was terminated.")),
             bTerminated);
    QCOMPARE(lstLog.contains(sWindow
                             + QStringLiteral(": the zeroing thread did not end when terminated and is left running.")),
             bLeftRunning);
    QCOMPARE(pZero->isRunning(), bLeftRunning);
    QCOMPARE(TAccess::zero(*pDlg) == nullptr, bLeftRunning);
    QVERIFY(TAccess::worker(*pDlg) != nullptr);
    if (!bLeftRunning) {
        delete pDlg;
        return;
    }
    // The window goes without the zeroing thread it left running, which
    // keeps the devices it drives; both are ended here.
    const QVector<CDeviceVisa*> vecDevices = TAccess::devices(*pDlg);
    const QString sType = vecDevices.at(0)->GetSensorType();
    delete pDlg;
    QVERIFY(pZero->parent() == nullptr);
    QCOMPARE(vecDevices.at(0)->GetSensorType(), sType);
    pZero->m_bRelease = true;
    QVERIFY(pZero->wait(10000));
    delete pZero;
    qDeleteAll(vecDevices);
}

template <typename TAccess>
void TestMultiEnd::waitFor(EWorker eKind, bool bBox, bool bLeftRunning, const QString& sText, const QString& sStuck)
{
    CScriptedMessageBoxes cBoxes;
    CLogCapture cLog;
    auto* pDlg = new typename TAccess::Window;
    typename TAccess::Worker* pWorker = TAccess::stubborn(*pDlg, eKind);
    pWorker->resetStop();
    pWorker->start();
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
    QCOMPARE(TAccess::worker(*pDlg) == nullptr, bLeftRunning);
    QVERIFY(!pDlg->isRunning());
    if (!bLeftRunning) {
        delete pDlg;
        return;
    }
    // Start finds no worker to start.
    pDlg->start();
    QVERIFY(!pDlg->isRunning());
    // The window goes without the worker it left running, which keeps the
    // devices it drives; both are ended here.
    const QVector<CDeviceVisa*> vecDevices = pWorker->devices();
    const QString sType = vecDevices.at(0)->GetSensorType();
    delete pDlg;
    QVERIFY(pWorker->parent() == nullptr);
    QCOMPARE(vecDevices.at(0)->GetSensorType(), sType);
    pWorker->m_bRelease = true;
    QVERIFY(pWorker->wait(10000));
    delete pWorker;
    qDeleteAll(vecDevices);
}

QTEST_MAIN(TestMultiEnd)
#include "tst_multiend.moc"
