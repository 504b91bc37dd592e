// The list of VISA connections in the main window with its real row: the
// lower panel's button opens it, and a LAN sensor added there reaches the
// panel's sensor selector at once, without a scan, until it is switched off.
#include "CMainWindowFixture.h"
#include "CTextInput.h"
#include "CVisaSensorTest.h"
#include "DlgVisaConnections.h"
#include "QMdiSubWindowX.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace MainWindowFixture;

// Runs the main window with one genuine table row, the VISA connection list, and follows a sensor
// from that list into the panel's selector. The single test adds an address by scripted input,
// then disables it through the list's model. It checks the stored sensors directly but polls the
// selector, which may follow later through the event loop.
class TestMainWindowVisaConn : public CVisaSensorTest
{
    Q_OBJECT

private:
    static std::unique_ptr<MainDlg> start()
    {
        // Being static, the copy is taken on the first call only, before installInTable() touches
        // the table, so row 2 can be put back from it.
        static const QList<MainDlg::CWindowRow> s_lstRows = MainDlg::windowTable();
        CRecordingWindow::installInTable();
        MainDlg::windowTable()[2] = s_lstRows.at(2);
        // Must precede the window's creation, so that no stored sensor upsets the later count of
        // 1.
        removeSettingsFiles();
        return std::unique_ptr<MainDlg>(newMainWindow());
    }

    static QStringList selectorTexts(MainDlg& m)
    {
        QStringList lstTexts;
        auto* pCombo = m.generalDlg()->findChild<QComboBox*>(QStringLiteral("cb_sensor"));
        // A missing combo box yields an empty list, just like an empty selector.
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
        // Ties the window to row 2 restored in start() and to the subwindow taken next.
        QCOMPARE(m.windows().indexOf(pWindow), 2);
        QMdiSubWindowX* pSub = m.subWindows().at(2);
        QVERIFY(!pSub->isVisible());
        m.generalDlg()->findChild<QToolButton*>(QStringLiteral("tb_manage"))->click();
        QTRY_VERIFY(pSub->isVisible());

        QVERIFY(selectorTexts(m).filter(QStringLiteral("127.0.0.5")).isEmpty());
        {
            CScriptedTextInput cInput;
            // Queued before the click, since click() runs directly connected slots before
            // returning.
            cInput.push(QStringLiteral("127.0.0.5"));
            pWindow->findChild<QPushButton*>(QStringLiteral("pb_addmanual"))->click();
        }
        QCOMPARE(m.visaSensors().size(), 1);
        QTRY_COMPARE(selectorTexts(m).filter(QStringLiteral("127.0.0.5")).size(), 1);
        QVERIFY(!m.isRunFlagSet());

        QAbstractItemModel* pModel = pWindow->findChild<QTreeView*>(QStringLiteral("tw_instruments"))->model();
        // Writing 0 to column 1 clears m_bEnabled, yet the sensor stays in visaSensors().
        QVERIFY(pModel->setData(pModel->index(0, 1), 0, Qt::EditRole));
        QVERIFY(!m.visaSensors().first().m_bEnabled);
        QTRY_VERIFY(selectorTexts(m).filter(QStringLiteral("127.0.0.5")).isEmpty());
    }
};

QTEST_MAIN(TestMainWindowVisaConn)
#include "tst_mainwindow_visaconn.moc"
