// The list of VISA connections and the LAN configuration window in the main
// window with their real rows: the lower panel's button opens the list, and a
// LAN sensor added there reaches the panel's sensor selector at once, without
// a scan, until it is switched off; picked in the panel, the sensor's network
// settings fill the LAN window, whose Apply writes them back.
#include "CMainWindowFixture.h"
#include "CTextInput.h"
#include "CVisaSensorTest.h"
#include "DlgLanSensCfg.h"
#include "DlgVisaConnections.h"
#include "QMdiSubWindowX.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace MainWindowFixture;

// Both tests go through start() for a main window of their own, drive it through child widgets
// found by object name, and wait with polling checks wherever the panel or a window is refreshed
// later than the click that caused it.
class TestMainWindowSensorTools : public CVisaSensorTest
{
    Q_OBJECT

private:
    static std::unique_ptr<MainDlg> start()
    {
        // The static copy is filled in the first call only, before installInTable() has touched
        // the table, so a second test still gets the rows the table started with.
        static const QList<MainDlg::CWindowRow> s_lstRows = MainDlg::windowTable();
        CRecordingWindow::installInTable();
        // Rows 2 and 3 go back in from the copy. The tests rely on these positions, comparing them
        // with windows().indexOf(), and their casts to the real dialog classes give null on any
        // other window.
        MainDlg::windowTable()[2] = s_lstRows.at(2);
        MainDlg::windowTable()[3] = s_lstRows.at(3);
        // Has to come before the window is built, so that settings left by an earlier test cannot
        // shape this one.
        removeSettingsFiles();
        return std::unique_ptr<MainDlg>(newMainWindow());
    }

    static QStringList selectorTexts(MainDlg& m)
    {
        QStringList lstTexts;
        auto* pCombo = m.generalDlg()->findChild<QComboBox*>(QStringLiteral("cb_sensor"));
        // A missing combo box ends the loop at once and gives an empty list instead of a crash.
        for (int i = 0; pCombo && i < pCombo->count(); ++i)
            lstTexts << pCombo->itemText(i);
        return lstTexts;
    }

private slots:
    void panelButtonOpensTheListAndSensorsFollowIt()
    {
        std::unique_ptr<MainDlg> pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        auto* pWindow = qobject_cast<DlgVisaConnections*>(windowNamed(m, QStringLiteral("VISA Connections")));
        QVERIFY(pWindow);
        QCOMPARE(m.windows().indexOf(pWindow), 2);
        QMdiSubWindowX* pSub = m.subWindows().at(2);
        QVERIFY(!pSub->isVisible());
        // The sub-window is polled after the click, since it need not be visible yet when click()
        // returns.
        m.generalDlg()->findChild<QToolButton*>(QStringLiteral("tb_manage"))->click();
        QTRY_VERIFY(pSub->isVisible());

        QVERIFY(selectorTexts(m).filter(QStringLiteral("127.0.0.5")).isEmpty());
        {
            // The answer is queued before the click that asks for it, and the scripted input lives
            // only as long as this block.
            CScriptedTextInput cInput;
            cInput.push(QStringLiteral("127.0.0.5"));
            pWindow->findChild<QPushButton*>(QStringLiteral("pb_addmanual"))->click();
        }
        QCOMPARE(m.visaSensors().size(), 1);
        // The sensor is in visaSensors() as soon as the click returns, but the selector is given
        // time to follow.
        QTRY_COMPARE(selectorTexts(m).filter(QStringLiteral("127.0.0.5")).size(), 1);
        QVERIFY(!m.isRunFlagSet());

        QAbstractItemModel* pModel = pWindow->findChild<QTreeView*>(QStringLiteral("tw_instruments"))->model();
        // Writing 0 to row 0, column 1 in the edit role clears m_bEnabled of the first sensor. The
        // entry stays in the list and only drops out of the selector.
        QVERIFY(pModel->setData(pModel->index(0, 1), 0, Qt::EditRole));
        QVERIFY(!m.visaSensors().first().m_bEnabled);
        QTRY_VERIFY(selectorTexts(m).filter(QStringLiteral("127.0.0.5")).isEmpty());
    }

    void lanWindowShowsAndWritesTheSelectedSensor()
    {
        set(s_pszLan, "info = Type:ZRM18SN\\nSerial:101010\\nSW Build:16.01.00");
        // Reaching a LAN sensor first probes its port mapper.
        QTcpServer cPortMapper;
        if (!cPortMapper.listen(QHostAddress("127.0.0.5"), 111))
            QSKIP(qPrintable("no port mapper stand-in on 127.0.0.5:111: " + cPortMapper.errorString()));
        {
            // The device is configured over a connection of its own, closed before the main window
            // starts. The host name and mode written here are the ones expected in the LAN window
            // further down.
            CVisaTestDevice cDevice;
            QVERIFY(connectTo(cDevice, "ZRM18SN", "101010", "127.0.0.5"));
            QVERIFY(cDevice.setNetworkConfig("Bench", "zrm-lab", "LAB", "10.0.0.7", "255.0.0.0", "10.0.0.1", 1));
            cDevice.device_disconnect();
        }
        std::unique_ptr<MainDlg> pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        auto* pLan = qobject_cast<DlgLanSensCfg*>(windowNamed(m, QStringLiteral("LAN Configuration")));
        QVERIFY(pLan);
        QCOMPARE(m.windows().indexOf(pLan), 3);
        auto* pList = qobject_cast<DlgVisaConnections*>(windowNamed(m, QStringLiteral("VISA Connections")));
        {
            CScriptedTextInput cInput;
            cInput.push(QStringLiteral("127.0.0.5"));
            pList->findChild<QPushButton*>(QStringLiteral("pb_addmanual"))->click();
        }
        auto* pCombo = m.generalDlg()->findChild<QComboBox*>(QStringLiteral("cb_sensor"));
        // findText() gives -1 while the entry is missing, and setting that index would clear the
        // selection, so the entry is awaited first.
        QTRY_VERIFY(pCombo->findText(QStringLiteral("127.0.0.5")) >= 0);
        pCombo->setCurrentIndex(pCombo->findText(QStringLiteral("127.0.0.5")));
        auto* pHost = pLan->findChild<QLineEdit*>(QStringLiteral("le_hostname"));
        // Waits up to 10 seconds and keeps the result, so that a failure can report the field's
        // text together with the log.
        const bool bFilled = QTest::qWaitFor([pHost] { return pHost->text() == QLatin1String("zrm-lab"); }, 10000);
        QVERIFY2(bFilled, qPrintable(pHost->text() + '\n' + logLines(m).join('\n')));
        QVERIFY(waitForRunFlag(m));
        // Index 1 is the mode passed last to setNetworkConfig() above.
        QCOMPARE(pLan->findChild<QComboBox*>(QStringLiteral("cb_mode"))->currentIndex(), 1);

        pHost->setText(QStringLiteral("zrm-lab2"));
        // The result is dropped: the call reads off what was sent so far, leaving the later one
        // with what Apply sends.
        commands(s_pszLan);
        // The spy has to exist before the click, or a quick stop would be missed.
        QSignalSpy cStopped(pLan, &BaseDlg::stopped);
        pLan->findChild<QPushButton*>(QStringLiteral("pb_apply"))->click();
        QTRY_COMPARE(cStopped.count(), 1);
        QVERIFY(waitForRunFlag(m));
        const QStringList lstSent = commands(s_pszLan).filter(QStringLiteral("SYST:COMM:NETW:HOST"));
        QCOMPARE(lstSent.size(), 1);
        QVERIFY2(lstSent.first().contains(QStringLiteral("SYST:COMM:NETW:HOST \"zrm-lab2\"")), qPrintable(lstSent.first()));
        QVERIFY(lstSent.first().contains(QStringLiteral("SYST:COMM:NETW:IPAD \"10.0.0.7\"")));
        // The message ends with the mode: index 1 in the combo box is sent as STAT.
        QVERIFY(lstSent.first().endsWith(QStringLiteral("MODE STAT")));
    }
};

QTEST_MAIN(TestMainWindowSensorTools)
#include "tst_mainwindow_sensortools.moc"
