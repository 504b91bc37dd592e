// The analysis, gauge and bar-chart panels end to end through the main window
// with their real rows and the continuous-average window's: the settings
// file names their feeds and checks autorun, a sensor of the simulated VISA
// library is measured with F10, the panels start with its first value and
// show its levels, and stop with the measurement.
#include "AnalysisDlg.h"
#include "BarChartDlg.h"
#include "CMainWindowFixture.h"
#include "CVisaSensorTest.h"
#include "CWidgetBasicNumeric.h"
#include "CWidgetTrend.h"
#include "GaugeDlg.h"
#include "SensorDlg.h"

#include <QAction>
#include <QComboBox>
#include <QtTest>

#include <memory>

struct CWidgetTrendTestAccess {
    static int count(const CWidgetTrend& w) { return int(w.m_cValues.size()); }
    static double last(const CWidgetTrend& w) { return w.m_cValues[w.m_cValues.size() - 1]; }
};

using namespace MainWindowFixture;

class TestMainWindowPanels : public CVisaSensorTest
{
    Q_OBJECT

private:
    // The real rows of the continuous-average window and the three panels, recording windows elsewhere.
    static std::unique_ptr<MainDlg> start()
    {
        CClock::reset();
        installRecordingWindowsExcept({"ContAvDlg", "AnalysisDlg", "GaugeDlg", "BarChartDlg"});
        removeSettingsFiles();
        {
            // Channel 1 of each panel on the average power, autorun on.
            QSettings cSettings(settingsFile("settings"), QSettings::IniFormat);
            for (const char* pszPanel : {"Analysis", "Gauge", "BarChart"}) {
                const QString sPrefix = QString::fromLatin1(pszPanel).toLower() + QLatin1Char('.');
                cSettings.beginGroup(QLatin1String(pszPanel));
                cSettings.setValue(sPrefix + "stat.autorun", 1);
                cSettings.setValue(sPrefix + "val.meas", "Continuous");
                cSettings.setValue(sPrefix + "val.ch1", "Pav:W");
                cSettings.endGroup();
            }
        }
        return std::unique_ptr<MainDlg>(newActiveMainWindow());
    }

    template <typename TPanel>
    static TPanel* panel(MainDlg& m, const char* pszName)
    {
        return qobject_cast<TPanel*>(windowNamed(m, QLatin1String(pszName)));
    }

private slots:
    void continuousAverageFeedsThePanels()
    {
        std::unique_ptr<MainDlg> pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        auto* pAnalysis = panel<AnalysisDlg>(m, "Analysis");
        auto* pGauge = panel<GaugeDlg>(m, "Gauge");
        auto* pBars = panel<BarChartDlg>(m, "Bar Chart");
        QVERIFY(pAnalysis && pGauge && pBars);
        // The panels sit in the "Data Processing" menu with a settings page and no tool-bar button.
        const QStringList lstProcessing = [&] {
            QStringList lst;
            for (QAction* pAction : m.menuProcessing->actions())
                lst << pAction->text();
            return lst;
        }();
        for (SinkPanelDlg* pPanel : std::initializer_list<SinkPanelDlg*>{pAnalysis, pGauge, pBars}) {
            QVERIFY2(lstProcessing.contains(pPanel->getMyName()), qPrintable(lstProcessing.join('|')));
            QVERIFY(!pPanel->running());
            QVERIFY(pPanel->getSettingsWidget()->findChild<QToolButton*>("pb_autorun")->isChecked());
            QCOMPARE(pPanel->getSettingsWidget()->findChild<QComboBox*>("cb_ch_1")->currentText(),
                     QString("Pav [W]"));
        }

        commands(s_pszUsb);
        set(s_pszUsb, "cav.meastime = 0");
        set(s_pszUsb, "cav.level=0.001");
        m.generalDlg()->SetPrefSensor("ZRM18S", "100937", QString());
        m.sensorDlg()->scan("ZRM18S", "100937", QString());
        QVERIFY(waitForRunFlag(m));
        BaseDlg* pSource = windowNamed(m, "Continuous");
        m.gui_meas_select(m.windows().indexOf(pSource));
        m.actionMeasStart->trigger();
        QVERIFY(pSource->isRunning());

        // The first values start the panels; after 200 ms the bar chart takes a record.
        const CWidgetTrend& cTrend = *pAnalysis->trend(0);
        const bool bFed = QTest::qWaitFor(
            [&] {
                return CWidgetTrendTestAccess::count(cTrend) >= 3 && pGauge->gauge(0)->m_sUnit == "dBm"
                       && !pBars->bars().cAvg.isEmpty() && pBars->bars().cAvg.first() > 0.0;
            },
            20000);
        QVERIFY2(bFed, qPrintable(logLines(m).join('\n')));
        QVERIFY(pAnalysis->running() && pGauge->running() && pBars->running());
        // About 1 mW, 0 dBm, with the simulation's noise.
        QVERIFY2(qAbs(CWidgetTrendTestAccess::last(cTrend) - 0.001) < 0.0003,
                 qPrintable(QString::number(CWidgetTrendTestAccess::last(cTrend))));
        QVERIFY2(qAbs(pGauge->gauge(0)->m_dMean) < 1.5, qPrintable(QString::number(pGauge->gauge(0)->m_dMean)));
        QCOMPARE(pBars->bars().iSlots, 1);
        QVERIFY(logLines(m).contains("Starting analysis.") && logLines(m).contains("Enabling gauges."));

        // Stopping the measurement stops the panels.
        m.actionMeasStop->trigger();
        QVERIFY(waitForRunFlag(m));
        QVERIFY(QTest::qWaitFor([&] { return !pAnalysis->running() && !pGauge->running() && !pBars->running(); },
                                20000));
        QVERIFY(!pSource->isRunning());
        m.close();
    }
};

QTEST_MAIN(TestMainWindowPanels)
#include "tst_mainwindow_panels.moc"
