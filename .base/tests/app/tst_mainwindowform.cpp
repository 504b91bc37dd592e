/*
 * Checks the object tree that Ui_MainWindow::setupUi() builds: window properties, actions, menus
 * and the central splitter. One window and one form are set up in initTestCase() and shared by the
 * test functions after it, so a test that changes them has to put them back. Actions are compared
 * by position with a table of expected values, and menus are flattened to lists of object names.
 * The check of a name given beforehand needs a window of its own, because the name must be there
 * before setupUi() runs. The shared window is shown only in the last test, after its size has been
 * checked.
 */
#include "MainWindowForm.h"
#include "CScreenshot.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Expected properties of one action. Null and the empty string differ here: a null tool tip or
// icon selects another check in actions(), while an empty shortcut is compared like any other.
struct SAction
{
    // The object name, used both for the position check and as the key for findChild().
    const char* pszName;
    const char* pszText;
    // An empty string makes an empty QKeySequence, which equals the shortcut of an action that has
    // none.
    const char* pszShortcut;
    const char* pszToolTip;  // null: Qt's default from the text
    const char* pszIcon;     // null: no icon
    bool bCheckable;
    // Can be true only with bCheckable, since an action that is not checkable reports itself as
    // unchecked.
    bool bChecked;
};

// The rows stand in the order in which the form creates its actions, because actions() compares
// row i with the i-th named child. A new action needs its row at the same place and a higher count
// in actions(), now 23.
const SAction s_aActions[] = {
    {"actionAbout", "About This Software...", "Ctrl+A", nullptr, ":/new/prefix1/info.png", false, false},
    {"actionExit", "Exit", "Ctrl+X", nullptr, ":/new/prefix1/exit.png", false, false},
    {"actionRead_Info", "Get Extended Information", "Ctrl+I", "Get extended sensor information", nullptr, false,
     false},
    {"actionMeasStart", "Start", "F10", nullptr, ":/32points/meas_start.png", false, false},
    {"actionMeasStop", "Stop", "F11", nullptr, ":/32points/meas_stop.png", false, false},
    {"actionDataSave", "Save Measurement Data...", "", nullptr, ":/32points/spreadsheet.png", false, false},
    {"actionHardcopy", "Print Report...", "Ctrl+R", nullptr, ":/32points/printreport.png", false, false},
    {"actionCopyToClipboard", "Copy Graphics to Clipboard", "Ctrl+C", nullptr, ":/32points/snapshot.png", false,
     false},
    {"actionLoadSettings", "Open Project...", "Ctrl+O", "Open Project", ":/new/prefix1/fileopen.png", false, false},
    {"actionSaveSettings", "Save Project As...", "Ctrl+S", nullptr, ":/new/prefix1/filesaveas.png", false, false},
    {"actionTile", "Tile", "Alt+T", nullptr, ":/new/prefix1/view_left_right.png", false, false},
    {"actionCascade", "Cascade", "Alt+C", nullptr, ":/new/prefix1/kwin.png", false, false},
    {"actionSettings", "Toggle Settings Panel", "Alt+S", nullptr, ":/new/prefix1/configure.png", true, false},
    {"actionSelfTest", "Run Self Test (signal off!)", "Ctrl+T", nullptr, nullptr, false, false},
    {"actionConfiguration", "Preferences...", "", "Preferences Dialog", ":/32points/message_log.png", false, false},
    {"actionColors", "Colors...", "", nullptr, ":/32points/colors.png", false, false},
    {"actionSaveImage", "Save Graphics to File", "Ctrl+F", nullptr, ":/32points/screenshot.png", false, false},
    {"actionLog", "Message Log...", "Ctrl+L", "Show Message Log Window", ":/32points/logbook.png", false, false},
    {"actionProperties", "Get Properties", "Ctrl+P", "Get sensor properties", nullptr, false, false},
    {"actionMeasDefault", "Reset to Defaults", "", nullptr, ":/32points/rebuild.png", false, false},
    {"actionExitNoSave", "Exit Without Saving", "", nullptr, nullptr, false, false},
    {"actionToolBar", "Show Tool Bar", "", nullptr, nullptr, true, true},
    {"action_ReadApp", "Legacy Sensors in Use...", "",
     "List all USB power sensors currently used by an application.", nullptr, false, false},
};

// A menu's entries as action object names, "-" for a separator.
QStringList entries(const QMenu* pMenu)
{
    // Order and separators are part of the result: a menu with Open, a separator and Exit gives
    // three entries with "-" in the middle. An action without an object name gives an empty
    // string, which matches no expected list.
    QStringList lstEntries;
    for (const QAction* pAction : pMenu->actions())
        lstEntries << (pAction->isSeparator() ? QString("-") : pAction->objectName());
    return lstEntries;
}

} // namespace

class TestMainWindowForm : public QObject
{
    Q_OBJECT

    QMainWindow m_cWindow;
    // Holds bare pointers to widgets owned by m_cWindow; they are set once initTestCase() has run.
    Ui_MainWindow m_cForm;

private slots:
    void initTestCase()
    {
        // Comes before setupUi(), because the icons are read from resource paths while the form is
        // built.
        initMainWindowResources();
        m_cForm.setupUi(&m_cWindow);
    }

    void window()
    {
        QCOMPARE(m_cWindow.objectName(), QString("MainWindow"));
        QCOMPARE(m_cWindow.windowTitle(), QString("V&K Lumetra"));
        // Compared while the window is still hidden, so no window manager has had a chance to
        // resize it.
        QCOMPARE(m_cWindow.size(), QSize(877, 673));
        QCOMPARE(m_cWindow.minimumSize(), QSize(500, 400));
        QCOMPARE(m_cWindow.windowModality(), Qt::NonModal);
        // An icon made from a missing file is not null by itself; only asking it for a pixmap
        // shows whether there is a picture.
        QVERIFY(!m_cWindow.windowIcon().pixmap(32, 32).isNull());
        QCOMPARE(m_cWindow.statusBar(), m_cForm.statusBar);
        QCOMPARE(m_cWindow.menuBar(), m_cForm.menubar);
        QCOMPARE(m_cWindow.centralWidget(), m_cForm.centralwidget);
    }

    void keepsAnObjectNameItHas()
    {
        QMainWindow cNamed;
        // The name is set first: setupUi() may fill in "MainWindow" only where the name is still
        // empty.
        cNamed.setObjectName("MainDlg");
        Ui_MainWindow cForm;
        cForm.setupUi(&cNamed);
        QCOMPARE(cNamed.objectName(), QString("MainDlg"));
    }

    void actions()
    {
        // Only direct children count, which leaves out actions owned by the menus, such as
        // separators. Qt returns the children in the order they were added, and the table depends
        // on that.
        const QList<QAction*> lstActions = m_cWindow.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
        QStringList lstNames;
        for (const QAction* pAction : lstActions) {
            // Actions without a name do not belong to the table and would shift the positions.
            if (!pAction->objectName().isEmpty())
                lstNames << pAction->objectName();
        }
        // Checked before the loop, so that lstNames[i] cannot run past the end.
        QCOMPARE(lstNames.size(), 23);
        for (int i = 0; i < 23; ++i) {
            const SAction& cExpected = s_aActions[i];
            const QString sName = cExpected.pszName;
            QCOMPARE(lstNames[i], sName);
            const QAction* pAction = m_cWindow.findChild<QAction*>(sName);
            QCOMPARE(pAction->parent(), &m_cWindow);
            QCOMPARE(pAction->text(), QString(cExpected.pszText));
            QCOMPARE(pAction->shortcut(), QKeySequence(cExpected.pszShortcut));
            if (cExpected.pszToolTip) {
                QCOMPARE(pAction->toolTip(), QString(cExpected.pszToolTip));
            } else {
                // Qt derives the default tool tip from the text, for example dropping the dots of
                // "Exit..."; an action with nothing but the text gives the value to expect without
                // repeating that rule here.
                QAction cPlain(cExpected.pszText, nullptr);
                QCOMPARE(pAction->toolTip(), cPlain.toolTip());
            }
            QCOMPARE(pAction->isCheckable(), cExpected.bCheckable);
            QCOMPARE(pAction->isChecked(), cExpected.bChecked);
            if (cExpected.pszIcon) {
                // A misspelt path fails here with the path in the message, before the size check
                // would report an empty image.
                QVERIFY2(QFile::exists(cExpected.pszIcon), cExpected.pszIcon);
                QCOMPARE(QImage(cExpected.pszIcon).size(), QSize(32, 32));
                QVERIFY(!pAction->icon().pixmap(32, 32).isNull());
            } else {
                QVERIFY2(pAction->icon().isNull(), cExpected.pszName);
            }
        }
    }

    void menus()
    {
        QStringList lstTitles;
        QStringList lstNames;
        for (const QAction* pAction : m_cForm.menubar->actions()) {
            lstTitles << pAction->text();
            // Relies on each entry of the bar being a menu; a plain action there would have a null
            // menu().
            lstNames << pAction->menu()->objectName();
        }
        QCOMPARE(lstTitles, QStringList({"File", "Sensor", "Info", "Measurement", "Data Processing", "Configure",
                                         "Window", "Help"}));
        QCOMPARE(lstNames, QStringList({"menuFile", "menuSensor", "menuInfo", "menuMeasurement", "menuProcessing",
                                        "menuSettings", "menuView", "menuHelp"}));
        QCOMPARE(entries(m_cForm.menuFile),
                 QStringList({"actionLoadSettings", "actionSaveSettings", "-", "actionExitNoSave", "actionExit"}));
        // The separator at the end and the empty menuProcessing below are expected as they stand:
        // the form itself adds nothing after or into them.
        QCOMPARE(entries(m_cForm.menuSensor), QStringList({"action_ReadApp", "-"}));
        QCOMPARE(entries(m_cForm.menuInfo), QStringList({"actionProperties", "actionRead_Info", "actionSelfTest"}));
        QCOMPARE(entries(m_cForm.menuMeasurement),
                 QStringList({"actionMeasStart", "actionMeasStop", "-", "actionMeasDefault", "-"}));
        QCOMPARE(entries(m_cForm.menuProcessing), QStringList());
        QCOMPARE(entries(m_cForm.menuSettings), QStringList({"actionConfiguration", "actionColors"}));
        QCOMPARE(entries(m_cForm.menuView),
                 QStringList({"actionCopyToClipboard", "actionSaveImage", "actionHardcopy", "actionDataSave", "-",
                              "actionTile", "actionCascade", "-", "actionToolBar", "actionSettings", "actionLog"}));
        QCOMPARE(entries(m_cForm.menuHelp), QStringList({"actionAbout"}));
        // The search goes through all levels, so a submenu owned by another menu would fail here
        // too.
        for (QMenu* pMenu : m_cForm.menubar->findChildren<QMenu*>())
            QCOMPARE(pMenu->parent(), m_cForm.menubar);
    }

    void centralSplitter()
    {
        QCOMPARE(m_cForm.sp_main->orientation(), Qt::Horizontal);
        QCOMPARE(m_cForm.sp_main->count(), 2);
        QCOMPARE(m_cForm.sp_main->widget(0), m_cForm.w_main);
        // The cast gives both sides the same pointer type, which QCOMPARE needs.
        QCOMPARE(m_cForm.sp_main->widget(1), static_cast<QWidget*>(m_cForm.w_stacked));
        QCOMPARE(m_cForm.w_main->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(m_cForm.w_main->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(m_cForm.w_stacked->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(m_cForm.w_stacked->minimumSize(), QSize(50, 50));
        QCOMPARE(m_cForm.w_stacked->count(), 2);
        QCOMPARE(m_cForm.w_stacked->widget(0), m_cForm.page);
        QCOMPARE(m_cForm.w_stacked->widget(1), m_cForm.page_2);
        // A settings panel added later is the third page.
        QWidget* pPanel = new QWidget;
        // addWidget() returns the new index: pages 0 and 1 are taken, so it is 2.
        QCOMPARE(m_cForm.w_stacked->addWidget(pPanel), 2);
        // removeWidget() takes the page out without deleting it, hence the delete that follows.
        // The shared form is back to two pages for the next test.
        m_cForm.w_stacked->removeWidget(pPanel);
        delete pPanel;
        QCOMPARE(m_cForm.gridLayout->spacing(), 0);
        QCOMPARE(m_cForm.gridLayout->contentsMargins(), QMargins(0, 0, 0, 0));
    }

    // Stays last, as Qt Test runs the functions in the order of declaration and showing the window
    // may change its size.
    void screenshot()
    {
        m_cWindow.show();
        // An empty string is the expected result; other text would appear in the failure message.
        QCOMPARE(saveScreenshot(m_cWindow, "mainwindowform"), QString());
    }
};

QTEST_MAIN(TestMainWindowForm)
#include "tst_mainwindowform.moc"
