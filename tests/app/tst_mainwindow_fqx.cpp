// The frequency-selective windows end to end through the main window with
// their real rows and a sensor of the simulated VISA library, announced by
// hand: started with F10, a change in the frequency-selective settings panel
// while running, stopped with F11; the ACLR feeds reaching a sink; the I/Q
// analyzer's three views, with the option telegram as the sensor window sends it.
#include "CDlgFQXAclr.h"
#include "CDlgFQXAnalyzer.h"
#include "CFQXAnalyzerMeas.h"
#include "CDlgFQXSpectrum.h"
#include "CMainWindowFixture.h"
#include "CQueuedSignalSpy.h"
#include "CVisaSensorTest.h"
#include "DlgFQXSettings.h"
#include "CWidgetConstellation.h"
#include "CWidgetIQTrace.h"
#include "QtWidgetSpectrumEx.h"
#include "SensorDlg.h"

#include <QComboBox>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace MainWindowFixture;

namespace {

struct SpectrumInfo : QtWidgetSpectrumEx
{
    static QStringList lines(const QtWidgetSpectrumEx& c) { return c.*(&SpectrumInfo::m_pszInfoText); }
    static int mode(const QtWidgetSpectrumEx& c) { return c.*(&SpectrumInfo::m_eMode); }
    static QList<QList<double>> history(const QtWidgetSpectrumEx& c) { return c.*(&SpectrumInfo::m_cHistory); }
};

struct TraceInfo : CWidgetIQTrace
{
    static QString yLabel(const CWidgetIQTrace& c) { return c.*(&TraceInfo::m_sYLabel); }
    static int samples(const CWidgetIQTrace& c) { return (c.*(&TraceInfo::m_cData)).size(); }
};

struct ConstellationInfo : CWidgetConstellation
{
    // The density cell of the strongest count, as distance from the centre cell.
    static int peakRadius(CWidgetConstellation& c)
    {
        c.computeDensityPlot();
        const auto& aDensity = c.*(&ConstellationInfo::m_pdDensity);
        int iBest = 0, jBest = 0;
        for (int i = 0; i < s_iCells; ++i)
            for (int j = 0; j < s_iCells; ++j)
                if (aDensity[i][j] > aDensity[iBest][jBest]) {
                    iBest = i;
                    jBest = j;
                }
        const int iCentre = s_iCells / 2;
        return int(std::lround(std::hypot(iBest - iCentre, jBest - iCentre)));
    }
    static bool empty(CWidgetConstellation& c)
    {
        c.computeDensityPlot();
        return (c.*(&ConstellationInfo::m_lPointCount)) == 0;
    }
};

} // namespace

class TestMainWindowFqx : public CVisaSensorTest
{
    Q_OBJECT

private:
    QStringList m_lstSent;

    // Recording windows in every row but the sensor, channel assignment and
    // the three frequency-selective rows.
    static std::unique_ptr<MainDlg> start()
    {
        return newRealTimeMainWindowWith({"CDlgFQXSpectrum", "CDlgFQXAclr", "CDlgFQXAnalyzer"});
    }

    std::unique_ptr<MainDlg> startWithFqx()
    {
        set(s_pszFqx, "cav.meastime = 0.002");
        std::unique_ptr<MainDlg> pMain = start();
        if (!pMain)
            return pMain;
        MainDlg& m = *pMain;
        pickSensor(m, "FQX6", "100200"); // a wrong selection fails the checks that follow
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

    // The analyzer with the I/Q option announced as the sensor window does.
    static CDlgFQXAnalyzer* analyzerWithOption(MainDlg& m)
    {
        auto* pDlg = static_cast<CDlgFQXAnalyzer*>(windowNamed(m, "FQX IQ Analyzer"));
        if (pDlg)
            emit m.sensorDlg()->sensor_info_available(QStringLiteral("fqxiq"), QStringLiteral("1"));
        return pDlg;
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
        QVERIFY(startWith(m, "FQX Signal Check"));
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

        QVERIFY(stopWith(m, "FQX Signal Check"));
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
        QVERIFY(startWith(m, "FQX ACLR"));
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

        QVERIFY(stopWith(m, "FQX ACLR"));
        QVERIFY(!m.isRunFlagSet());
        QVERIFY(commands(s_pszFqx).contains(QStringLiteral("SYST:LED:MODE SENS")));
    }

    void analyzer()
    {
        std::unique_ptr<MainDlg> pMain = startWithFqx();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        CDlgFQXAnalyzer* pDlg = analyzerWithOption(m);
        QVERIFY(pDlg);
        QVERIFY(pDlg->isEnabled());
        auto* pSpectrum = pDlg->findChild<QtWidgetSpectrumEx*>(QStringLiteral("w_spectrum"));
        auto* pTrace = pDlg->findChild<CWidgetIQTrace*>(QStringLiteral("w_iqtrace"));
        auto* pConstellation = pDlg->findChild<CWidgetConstellation*>(QStringLiteral("w_iq"));
        auto* pView = pDlg->getSettingsWidget()->findChild<QComboBox*>(QStringLiteral("cb_sview"));
        QVERIFY(pSpectrum && pTrace && pConstellation && pView);
        pView->setCurrentIndex(1);
        QVERIFY(startWith(m, "FQX IQ Analyzer"));
        QVERIFY(m.isRunFlagSet());
        QTRY_VERIFY_WITH_TIMEOUT(TraceInfo::samples(*pTrace) == 1024, 20000);

        // The tone at an eighth of the sample rate, on 1024 bins around the centre.
        const QList<double> lstLevels = SpectrumInfo::history(*pSpectrum).last();
        QCOMPARE(lstLevels.size(), 1024);
        QCOMPARE(int(std::max_element(lstLevels.cbegin(), lstLevels.cend()) - lstLevels.cbegin()), 512 + 128);
        QVERIFY2(TraceInfo::yLabel(*pTrace).startsWith(QLatin1String("CLK ")), qPrintable(TraceInfo::yLabel(*pTrace)));
        // The samples lie on the tone's circle of 0.32 V, the axis reaching 1 V over 25 cells.
        QVERIFY(!ConstellationInfo::empty(*pConstellation));
        const int iRadius = ConstellationInfo::peakRadius(*pConstellation);
        QVERIFY2(iRadius >= 6 && iRadius <= 10, qPrintable(QString::number(iRadius)));

        // The waterfall, selected while running, fills with the captures.
        pView->setCurrentIndex(0);
        QCOMPARE(SpectrumInfo::mode(*pSpectrum), int(QtWidgetSpectrumEx::SMODE_SPECTROGRAM));
        const int iLines = SpectrumInfo::history(*pSpectrum).size();
        QTRY_VERIFY_WITH_TIMEOUT(SpectrumInfo::history(*pSpectrum).size() >= iLines + 2, 20000);

        QVERIFY(stopWith(m, "FQX IQ Analyzer"));
        QVERIFY(!m.isRunFlagSet());
        QVERIFY(commands(s_pszFqx).contains(QStringLiteral("SYST:LED:MODE SENS")));
    }

    void analyzerWithoutTrigger()
    {
        set(s_pszFqx, "iq.meastime = never");
        std::unique_ptr<MainDlg> pMain = startWithFqx();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        CDlgFQXAnalyzer* pDlg = analyzerWithOption(m);
        QVERIFY(pDlg);
        CQueuedSignalSpy cNoTrigger(pDlg->meas(), &CFQXAnalyzerMeas::no_trigger);
        CQueuedSignalSpy cErrors(pDlg->meas(), &CFQXAnalyzerMeas::meas_error);
        pDlg->setMTimo(1000);
        CClock::setScale(0.01); // a sensor of the simulated VISA library: waits on the test clock
        QVERIFY(startWith(m, "FQX IQ Analyzer"));
        QTRY_VERIFY_WITH_TIMEOUT(cNoTrigger.count() >= 2, 20000);
        QVERIFY(pDlg->isRunning());
        QVERIFY(m.isRunFlagSet());
        QCOMPARE(cErrors.count(), 0);
        QVERIFY(stopWith(m, "FQX IQ Analyzer"));
        QVERIFY(!m.isRunFlagSet());
        CClock::reset();
    }
};

QTEST_MAIN(TestMainWindowFqx)
#include "tst_mainwindow_fqx.moc"
