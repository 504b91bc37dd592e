/*
 * Pins down the contract of BaseDlg through the minimal CTestWindow: start values, default
 * answers, signals, setters and the slots found by name. Each test function builds its own window
 * on the stack, so no state passes from one to the next. Direct calls check the C++ side, while
 * the meta-object and string connect tests check what a host relies on that connects with SIGNAL
 * and SLOT. Widgets need a QApplication, which QTEST_MAIN creates. The moc include at the end is
 * needed because classes with Q_OBJECT are declared in this source file.
 */
#include "CFqxSettings.h"
#include "CTestWindow.h"

#include <QtTest>
#include <QtWidgets>

#include <functional>

namespace {

// Sends the four strings of a scan result the way the sensor window does.
class CScanSource : public QObject
{
    Q_OBJECT

signals:
    void addSensor(QString sType, QString sSerial, QString sHost, QString sAlias);
};

class CStateWindow : public CTestWindow
{
    Q_OBJECT

public:
    int m_iAdded = 0;
    // Starts as false, so a true seen later can only come from the slot call.
    bool m_bState = false;

public slots:
    // Because of the default argument moc registers two signatures, one with four strings and one
    // with the bool added. A call through the shorter one leaves bState to its default, true.
    void slot_addSensor(QString, QString, QString, QString, bool bState = true) override
    {
        ++m_iAdded;
        m_bState = bState;
    }
};

} // namespace

class TestBaseDlg : public QObject
{
    Q_OBJECT

private slots:
    void startValues()
    {
        CTestWindow cWindow;
        QCOMPARE(cWindow.offset(), 0.0);
        QCOMPARE(cWindow.freq(), 1.0);
        QCOMPARE(cWindow.sParaEnable(), false);
        QCOMPARE(cWindow.sParaDevice(), 1);
        QCOMPARE(cWindow.gammaEnable(), false);
        QCOMPARE(cWindow.gammaMag(), 0.0);
        QCOMPARE(cWindow.gammaPhase(), 0.0);
        QVERIFY(!cWindow.fqxSettings());
    }

    void defaultAnswers()
    {
        CTestWindow cWindow;
        BaseDlg& cBase = cWindow;
        // Each row pairs a call with its expected answer, and its text becomes the failure
        // message, so a failing row names itself.
        const struct {
            const char* pszQuery;
            std::function<bool()> fAnswer;
            bool bExpected;
        } aQueries[] = {
            {"hasMenuEntry", [&] { return cBase.hasMenuEntry(); }, true},
            {"getSettingsWidget is null", [&] { return cBase.getSettingsWidget() == nullptr; }, true},
            {"getIcon is null", [&] { return cBase.getIcon().isNull(); }, true},
            {"hasSettings", [&] { return cBase.hasSettings(); }, false},
            {"hasToolbarButton", [&] { return cBase.hasToolbarButton(); }, true},
            {"canSaveData", [&] { return cBase.canSaveData(); }, false},
            {"canPrint", [&] { return cBase.canPrint(); }, false},
            {"canCopyToClipboard", [&] { return cBase.canCopyToClipboard(); }, false},
            {"canSaveToFile", [&] { return cBase.canSaveToFile(); }, false},
            {"isMeasurementWindow", [&] { return cBase.isMeasurementWindow(); }, true},
            {"isDataSink", [&] { return cBase.isDataSink(); }, false},
            {"dimGeneralSettings", [&] { return cBase.dimGeneralSettings(); }, false},
            {"setSensor accepts any sensor", [&] { return cBase.setSensor("ZRM-S 1", "123", "host"); }, true},
        };
        for (const auto& cQuery : aQueries)
            QVERIFY2(cQuery.fAnswer() == cQuery.bExpected, cQuery.pszQuery);
    }

    void startAndStopOnlyReport()
    {
        CTestWindow cWindow;
        QStringList lstSeen;
        // Functor connections without a context object run directly inside the emit, so the list
        // is complete without an event loop.
        connect(&cWindow, &BaseDlg::started, [&] { lstSeen << "started"; });
        connect(&cWindow, &BaseDlg::stopped, [&] { lstSeen << "stopped"; });
        connect(&cWindow, &BaseDlg::meas_req_start, [&] { lstSeen << "meas_req_start"; });
        connect(&cWindow, &BaseDlg::showLog, [&] { lstSeen << "showLog"; });
        connect(&cWindow, &BaseDlg::refreshSensor, [&] { lstSeen << "refreshSensor"; });
        cWindow.start_req();
        cWindow.start();
        cWindow.meas_ack_start(1);
        cWindow.stop();
        cWindow.all_stopped();
        // Five calls may leave just these two signals: an extra one, a missing one or a changed
        // order fails the comparison.
        QCOMPARE(lstSeen, QStringList({"started", "stopped"}));
    }

    // Each setter stores and asks the window to apply, unchanged values too.
    void settersStoreAndApplyEveryTime()
    {
        CTestWindow cWindow;
        for (int iRound = 1; iRound <= 2; ++iRound) {
            cWindow.setOffset(-3.5);
            cWindow.setFreqGHz(2.4e9);
            cWindow.slotSParaChanged(4, true);
            cWindow.slotGammaChanged(true, 0.25, -30.0);
            cWindow.updateFQXSettings();
            // Five calls per round give 5 and then 10. A setter that skipped an equal value would
            // make round two fall short.
            QCOMPARE(cWindow.m_iSettingsChanged, 5 * iRound);
        }
        QCOMPARE(cWindow.offset(), -3.5);
        QCOMPARE(cWindow.freq(), 2.4e9);
        QCOMPARE(cWindow.sParaDevice(), 4);
        QVERIFY(cWindow.sParaEnable());
        QVERIFY(cWindow.gammaEnable());
        QCOMPARE(cWindow.gammaMag(), 0.25);
        QCOMPARE(cWindow.gammaPhase(), -30.0);

        CFqxSettings cFqx;
        cWindow.setFqxSettings(&cFqx);
        QCOMPARE(cWindow.fqxSettings(), &cFqx);
        // Handing over the pointer stores it without asking for an apply, so the count stays at
        // 10.
        QCOMPARE(cWindow.m_iSettingsChanged, 10);
    }

    // The main window connects by name: these signatures must stay reachable.
    void signaturesReachableByName()
    {
        CTestWindow cWindow;
        const QMetaObject* pMeta = cWindow.metaObject();
        // Renaming a slot or changing a parameter type still compiles but breaks string
        // connections at run time, so such a change has to fail here. slot_addSensor appears twice
        // because its default argument yields two signatures.
        const char* const apszSlots[] = {
            "req_datasink_channels()", "start_req()", "start()", "stop()", "all_stopped()",
            "wait_for_stop_and_terminate(int)", "setSensor(QString,QString,QString)", "slot_RefreshSensor()",
            "sensor_info_receive(QString,QString)", "slot_clearSensorList()", "slot_scan_finished()",
            "slot_addSensor(QString,QString,QString,QString)", "slot_addSensor(QString,QString,QString,QString,bool)",
            "slot_updateAlias(QString,QString,QString,QString)", "slot_datasink_setHeadline(QString)",
            "slot_datasink_init()", "slot_datasink_configure(QString)",
            "slot_datasink_receive_data(QString,double,double)", "setDisableTransparency(bool)",
            "setDisableLCD(bool)", "setDisableAntiAliasing(bool)", "setTrcPoints(int)", "setURate(int)",
            "setMTimo(int)", "setDebugOptions(QStringList&)", "writeSettings(QSettings*)",
            "readSettings(QSettings*)", "hardcopy(bool,int,int)", "savedata(QString)",
            "copytoclipboard(bool,bool,int,int)", "savetofile(bool,bool,int,int)", "setOffset(double)",
            "setFreqGHz(double)", "slotSParaChanged(int,bool)", "slotGammaChanged(bool,double,double)",
            "updateFQXSettings()", "gui_settings_changed()",
        };
        // indexOfSlot searches the base classes too and returns -1 for an unknown signature. It
        // expects the normalized spelling.
        for (const char* pszSlot : apszSlots)
            QVERIFY2(pMeta->indexOfSlot(QMetaObject::normalizedSignature(pszSlot)) >= 0, pszSlot);
        const char* const apszSignals[] = {"meas_req_start(long)", "started()", "stopped()", "showLog()",
                                           "refreshSensor()"};
        for (const char* pszSignal : apszSignals)
            QVERIFY2(pMeta->indexOfSignal(pszSignal) >= 0, pszSignal);
    }

    void fourStringScanResultArrivesWithStateTrue()
    {
        CScanSource cSource;
        CStateWindow cWindow;
        QVERIFY(connect(&cSource, SIGNAL(addSensor(QString, QString, QString, QString)), &cWindow,
                        SLOT(slot_addSensor(QString, QString, QString, QString))));
        // Sender and receiver share a thread, so the slot has already run when emit returns.
        emit cSource.addSensor("ZRM-S 1", "000123", "", "bench");
        QCOMPARE(cWindow.m_iAdded, 1);
        QVERIFY(cWindow.m_bState);
    }
};

QTEST_MAIN(TestBaseDlg)
#include "tst_basedlg.moc"
