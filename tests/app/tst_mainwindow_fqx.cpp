// The frequency-selective windows end to end through the main window with
// their real rows and a sensor of the simulated VISA library, announced by
// hand: started with F10, a change in the frequency-selective settings panel
// while running, stopped with F11; the ACLR feeds reaching a sink.
#include "CDlgFQXAclr.h"
#include "CDlgFQXSpectrum.h"
#include "CMainWindowFixture.h"
#include "CVisaSensorTest.h"
#include "DlgFQXSettings.h"
#include "QMdiSubWindowX.h"
#include "QtWidgetSpectrumEx.h"
#include "SensorDlg.h"

#include <QAction>
#include <QComboBox>
#include <QtTest>

#include <memory>

using namespace MainWindowFixture;

namespace {

struct SpectrumInfo : QtWidgetSpectrumEx
{
    static QStringList lines(const QtWidgetSpectrumEx& c) { return c.*(&SpectrumInfo::m_pszInfoText); }
};

} // namespace

class TestMainWindowFqx : public CVisaSensorTest
{
    Q_OBJECT

private:
    // Recording windows in every row but the sensor, channel assignment and
    // the two frequency-selective rows.
    QStringList m_lstSent;

    static std::unique_ptr<MainDlg> start()
    {
        CClock::reset();
        static const QList<MainDlg::CWindowRow> s_lstRows = MainDlg::windowTable();
        CRecordingWindow::installInTable();
        for (int i = 0; i < s_lstRows.size(); ++i) {
            const QLatin1String sClass(s_lstRows.at(i).pszClass);
            if (sClass == QLatin1String("CDlgFQXSpectrum") || sClass == QLatin1String("CDlgFQXAclr"))
                MainDlg::windowTable()[i] = s_lstRows.at(i);
        }
        removeSettingsFiles();
        std::unique_ptr<MainDlg> pMain(newMainWindow());
        if (pMain) {
            pMain->activateWindow();
            if (!QTest::qWaitForWindowActive(pMain.get()))
                qWarning("the main window did not become active");
        }
        return pMain;
    }

    std::unique_ptr<MainDlg> startWithFqx()
    {
        set(s_pszFqx, "cav.meastime = 0.002");
        std::unique_ptr<MainDlg> pMain = start();
        if (!pMain)
            return pMain;
        MainDlg& m = *pMain;
        m.generalDlg()->SetPrefSensor("FQX6", "100200", QString());
        m.sensorDlg()->scan("FQX6", "100200", QString());
        if (!waitForRunFlag(m) || selection(m) != QLatin1String("FQX6, 100200"))
            qWarning("selection %s", qPrintable(selection(m)));
        commands(s_pszFqx);
        return pMain;
    }

    // The sensor has received a command that starts with the text since the last start.
    bool received(const QString& sStart)
    {
        m_lstSent += commands(s_pszFqx);
        for (const QString& sCommand : qAsConst(m_lstSent)) {
            if (sCommand.startsWith(sStart))
                return true;
        }
        return false;
    }

    static int indexOf(MainDlg& m, const QString& sName) { return m.windows().indexOf(windowNamed(m, sName)); }

    static bool startWindow(MainDlg& m, const QString& sName)
    {
        const int i = indexOf(m, sName);
        m.gui_meas_select(i);
        if (m.actionMeasStart->shortcut() != QKeySequence(Qt::Key_F10)) {
            qWarning("Start is not on F10");
            return false;
        }
        m.actionMeasStart->trigger();
        const QString sTitle = m.subWindows().at(i)->windowTitle();
        if (sTitle != sName + QLatin1String("  RUNNING")) {
            qWarning("title %s", qPrintable(sTitle));
            return false;
        }
        return true;
    }

    static bool stopWindow(MainDlg& m, const QString& sName)
    {
        if (m.actionMeasStop->shortcut() != QKeySequence(Qt::Key_F11))
            return false;
        m.actionMeasStop->trigger();
        return waitForRunFlag(m) && m.subWindows().at(indexOf(m, sName))->windowTitle() == sName;
    }

    // A panel change: the attenuator to 30 dB.
    static void changePanel(MainDlg& m)
    {
        auto* pPanel = m.findChild<DlgFQXSettings*>();
        auto* pAttenuator = pPanel ? pPanel->findChild<QComboBox*>(QStringLiteral("cb_attenuator")) : nullptr;
        if (!pAttenuator) {
            qWarning("no attenuator in the panel");
            return;
        }
        pAttenuator->setCurrentIndex(CFqxSettings::ATT_30DB);
    }

private slots:
    void signalCheck()
    {
        std::unique_ptr<MainDlg> pMain = startWithFqx();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        auto* pDlg = static_cast<CDlgFQXSpectrum*>(windowNamed(m, "FQX Signal Check"));
        QVERIFY(pDlg);
        QVERIFY(startWindow(m, "FQX Signal Check"));
        QVERIFY(m.isRunFlagSet());
        QTRY_VERIFY_WITH_TIMEOUT(SpectrumInfo::lines(*pDlg->view()).size() >= 2, 20000);
        QVERIFY(SpectrumInfo::lines(*pDlg->view()).at(0).startsWith(QLatin1String("ATT|")));

        // The first configuration of the run has been applied.
        QTRY_VERIFY_WITH_TIMEOUT(received(QStringLiteral("SENS:TRAC:IQ:RLEN")), 20000);
        QString sShown;
        connect(pDlg, &CDlgFQXSpectrum::send_message, this, [&](const QString& s) { sShown += s + '\n'; });
        m_lstSent.clear();
        commands(s_pszFqx);
        changePanel(m);
        QTRY_VERIFY_WITH_TIMEOUT(sShown.contains(QLatin1String("Settings changed.")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(received(QStringLiteral("SENS:INP:ATT 30")), 20000);

        QVERIFY(stopWindow(m, "FQX Signal Check"));
        QVERIFY(!m.isRunFlagSet());
        const QStringList lstEnd = commands(s_pszFqx);
        const int iAbort = lstEnd.lastIndexOf(QStringLiteral("ABOR"));
        QVERIFY2(iAbort >= 0 && lstEnd.mid(iAbort).contains(QStringLiteral("SYST:LED:MODE SENS")),
                 qPrintable(lstEnd.join('|')));
    }

    void aclr()
    {
        set(s_pszFqx, "aclr.values = 0.002,2e-06,3e-06,4e-08,5e-08");
        std::unique_ptr<MainDlg> pMain = startWithFqx();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(windowNamed(m, "FQX ACLR"));
        CRecordingWindow::calls().clear();
        QVERIFY(startWindow(m, "FQX ACLR"));
        const QStringList lstFeeds = {"ACLR:Channel:W=0.002", "ACLR:Adj L:W=2e-06", "ACLR:Adj H:W=3e-06",
                                      "ACLR:Alt L:W=4e-08", "ACLR:Alt H:W=5e-08"};
        QTRY_VERIFY_WITH_TIMEOUT(CRecordingWindow::callsOf("Data Log: data ACLR:").size() >= 10, 20000);
        QStringList lstFirst = CRecordingWindow::callsOf("Data Log: data ACLR:").mid(0, 5);
        for (QString& sCall : lstFirst)
            sCall.remove(QStringLiteral("Data Log: data "));
        QCOMPARE(lstFirst, lstFeeds);
        QVERIFY(CRecordingWindow::calls().contains("Data Log: headline FQX ACLR"));

        auto* pDlg = static_cast<CDlgFQXAclr*>(windowNamed(m, "FQX ACLR"));
        QString sShown;
        connect(pDlg, &CDlgFQXAclr::send_message, this, [&](const QString& s) { sShown += s + '\n'; });
        m_lstSent.clear();
        commands(s_pszFqx);
        changePanel(m);
        QTRY_VERIFY_WITH_TIMEOUT(sShown.contains(QLatin1String("Settings changed.")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(received(QStringLiteral("SENS:INP:ATT 30")), 20000);

        QVERIFY(stopWindow(m, "FQX ACLR"));
        QVERIFY(!m.isRunFlagSet());
        QVERIFY(commands(s_pszFqx).contains(QStringLiteral("SYST:LED:MODE SENS")));
    }
};

QTEST_MAIN(TestMainWindowFqx)
#include "tst_mainwindow_fqx.moc"
