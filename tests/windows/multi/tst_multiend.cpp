// The wait of the multi-sensor windows for their worker at exit: a worker
// that ends on its stop, one that only termination ends, and one that not even
// termination ends, which the window leaves running with its devices rather
// than destroying it, so that the wait returns and the program can go on.
#include "CClock.h"
#include "CLogCapture.h"
#include "CMeasMulti.h"
#include "CMeasOTAMulti.h"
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

} // namespace

// The window's worker replaced by a stubborn one of the same class.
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
};

class TestMultiEnd : public QObject
{
    Q_OBJECT

private slots:
    void init() { CClock::setScale(0.1); }
    void cleanup() { CClock::setScale(1.0); }
    void waitForTheWorker_data();
    void waitForTheWorker();

private:
    template <typename TAccess>
    void waitFor(EWorker eKind, bool bBox, bool bLeftRunning, const QString& sText, const QString& sStuck);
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
