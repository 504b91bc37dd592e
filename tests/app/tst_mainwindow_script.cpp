// The script window end to end through the main window with its real row: a
// script opens the selected sensor of the simulated VISA library as device 0,
// queries it, fills a numeric panel and feeds "Script:Ch1:1" to the sinks; an
// endless loop is stopped with Stop and the sensor is closed again; the
// script of a first session is there after a restart.
#include "CMainWindowFixture.h"
#include "CVisaSensorTest.h"
#include "CWidgetBasicNumeric.h"
#include "CodeEditor.h"
#include "PanelLayout.h"
#include "TerminalDlg.h"

#include <QAction>
#include <QScrollArea>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using namespace MainWindowFixture;

class TestMainWindowScript : public CVisaSensorTest
{
    Q_OBJECT

private:
    // Scripts run on real time.
    static std::unique_ptr<MainDlg> start()
    {
        return newRealTimeMainWindowWith({"TerminalDlg"});
    }

    // Runs the script in the script window, started through the main window.
    static bool run(MainDlg& m, TerminalDlg& cScript, const QString& sText)
    {
        cScript.findChild<CodeEditor*>(QStringLiteral("te_commands"))->setPlainText(sText);
        m.gui_meas_select(m.windows().indexOf(&cScript));
        CRecordingWindow::calls().clear();
        m.actionMeasStart->trigger();
        return cScript.isRunning();
    }

    bool sensorOpen() { return sessionTimeout(s_pszUsb) != -1; }

private slots:
    void scriptMeasuresTheSelectedSensor()
    {
        std::unique_ptr<MainDlg> pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        commands(s_pszUsb);
        QVERIFY(pickSensor(m, "ZRM18S", "100937"));
        auto* pScript = qobject_cast<TerminalDlg*>(windowNamed(m, "Script Based"));
        QVERIFY(pScript);
        loadLayout(*pScript->findChild<EditWidget*>(), {{QStringLiteral("Numeric"), QRect(20, 40, 160, 80),
                                                          QStringLiteral("power")}});

        set(s_pszUsb, QStringLiteral("answer MEAS:POW? = 0.00125"));
        // The debug options that the main window applies let a script open another maker's instrument.
        control(QStringLiteral("define\n[TCPIP0::127.0.0.9::inst0::INSTR]\nidn = ACME,BOX100,17,1.0\n"));
        QSignalSpy cStopped(pScript, &BaseDlg::stopped);
        QVERIFY(run(m, *pScript,
                    QStringLiteral("lma.defineDevice(0, 'selected');\n"
                                   "var p = parseFloat(lma.scpi(0, 'MEAS:POW?'));\n"
                                   "lma.print('power ' + p);\n"
                                   "lma.sendScalarToNumericField(p, 'power', 'W');\n"
                                   "lma.sendScalarToSink(p, 1);\n"
                                   "lma.print('other ' + lma.defineDevice(1, 'TCPIP0::127.0.0.9::inst0::INSTR'));\n")));
        QVERIFY(cStopped.wait(20000));
        QVERIFY(waitForRunFlag(m));
        const QStringList lstFeeds = CRecordingWindow::callsOf("Data Log: data Script:Ch1:1=");
        QVERIFY2(lstFeeds.size() == 1, qPrintable(CRecordingWindow::calls().join('|')));
        QCOMPARE(lstFeeds.first(), QStringLiteral("Data Log: data Script:Ch1:1=0.00125"));
        QCOMPARE(commands(s_pszUsb).filter(QStringLiteral("MEAS:POW?")).size(), 1);
        QWidget* pArea = pScript->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->widget();
        const auto lstNumeric = pArea->findChildren<CWidgetBasicNumeric*>();
        QCOMPARE(lstNumeric.size(), 1);
        QCOMPARE(lstNumeric.first()->m_sUnit, QStringLiteral("W"));
        QCOMPARE(lstNumeric.first()->m_dMean, 0.00125);
        QVERIFY(!sensorOpen());
        const QString sOutput = pScript->findChild<QTextEdit*>(QStringLiteral("te_output"))->toPlainText();
        QVERIFY2(sOutput.contains(QStringLiteral("other true")), qPrintable(sOutput));

        // An endless loop ends with Stop; the sensor closes with it.
        cStopped.clear();
        QVERIFY(run(m, *pScript,
                    QStringLiteral("lma.defineDevice(0, 'selected');\n"
                                   "while (true) { lma.scpi(0, '*IDN?'); lma.sleep(5); }\n")));
        QTRY_VERIFY_WITH_TIMEOUT(sensorOpen(), 20000);
        m.actionMeasStop->trigger();
        QVERIFY(cStopped.count() == 1 || cStopped.wait(20000));
        QVERIFY(waitForRunFlag(m));
        QVERIFY(!pScript->isRunning());
        QVERIFY(!sensorOpen());
    }

    // A first session, without the settings folder: Exit saves the script
    // beside the settings file, and the next start shows it again.
    void firstSessionKeepsItsScript()
    {
        const QString sFolder = QFileInfo(settingsFile("settings")).absolutePath();
        QVERIFY(QDir(sFolder).removeRecursively());
        const QString sScript = QStringLiteral("lma.print('first session');");
        {
            std::unique_ptr<MainDlg> pMain = start();
            QVERIFY(pMain);
            auto* pScript = qobject_cast<TerminalDlg*>(windowNamed(*pMain, "Script Based"));
            QVERIFY(pScript);
            pScript->findChild<CodeEditor*>(QStringLiteral("te_commands"))->setPlainText(sScript);
            pMain->actionExit->trigger();
        }
        QVERIFY(QFile::exists(sFolder + QStringLiteral("/Lumetra.scp")));
        std::unique_ptr<MainDlg> pMain(newMainWindow());
        QVERIFY(pMain);
        auto* pScript = qobject_cast<TerminalDlg*>(windowNamed(*pMain, "Script Based"));
        QVERIFY(pScript);
        QCOMPARE(pScript->findChild<CodeEditor*>(QStringLiteral("te_commands"))->toPlainText(), sScript);
    }
};

QTEST_MAIN(TestMainWindowScript)
#include "tst_mainwindow_script.moc"
