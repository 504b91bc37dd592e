// Preloaded into a started program (LD_PRELOAD) beside the start probe: does
// what a user does with the mouse and keyboard, step by step, as the
// environment variable TST_USER_STEPS lists the steps, one a line:
//   menu <menu>/<entry>   triggers the entry of the visible main window's menu
//   click <text>          clicks the visible, enabled button of that text
//   enter <text>          types the text into the open input dialog and accepts it
//   type <name> <text>    types the text over what the enabled text editor of
//                         that object name in the visible main window holds
//                         (its tab need not be in front)
// Texts are compared without their "&" marks. Each step waits until it can be
// done (a button stays disabled while a run holds the program, say) and
// prints "done <step>" on standard output, flushed, so that a test can follow.
// Steps act through the event loop, so that a dialog that a step opens runs
// its own loop while the next step waits for it.
#include "ProbeWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdio>

namespace {

QStringList s_lstSteps;

QString plain(QString sText)
{
    return sText.remove(QLatin1Char('&'));
}

bool triggerMenu(const QString& sPath)
{
    QMainWindow* pMain = visibleMainWindow();
    const QString sMenu = sPath.section(QLatin1Char('/'), 0, 0);
    const QString sEntry = sPath.section(QLatin1Char('/'), 1);
    if (!pMain || !pMain->menuBar())
        return false;
    for (QAction* pMenuAction : pMain->menuBar()->actions()) {
        if (!pMenuAction->menu() || plain(pMenuAction->text()) != sMenu)
            continue;
        for (QAction* pAction : pMenuAction->menu()->actions()) {
            if (plain(pAction->text()) == sEntry && pAction->isEnabled()) {
                QMetaObject::invokeMethod(pAction, [pAction] { pAction->trigger(); }, Qt::QueuedConnection);
                return true;
            }
        }
    }
    return false;
}

bool click(const QString& sText)
{
    for (QWidget* pWindow : QApplication::topLevelWidgets()) {
        if (!pWindow->isVisible())
            continue;
        for (QAbstractButton* pButton : pWindow->findChildren<QAbstractButton*>()) {
            if (pButton->isVisible() && pButton->isEnabled() && plain(pButton->text()) == sText) {
                QMetaObject::invokeMethod(pButton, [pButton] { pButton->click(); }, Qt::QueuedConnection);
                return true;
            }
        }
    }
    return false;
}

bool enter(const QString& sText)
{
    for (QWidget* pWindow : QApplication::topLevelWidgets()) {
        auto* pDialog = qobject_cast<QInputDialog*>(pWindow);
        if (pDialog && pDialog->isVisible()) {
            pDialog->setTextValue(sText);
            QMetaObject::invokeMethod(pDialog, [pDialog] { pDialog->accept(); }, Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}

bool type(const QString& sArgument)
{
    QMainWindow* pMain = visibleMainWindow();
    auto* pEditor = pMain ? pMain->findChild<QPlainTextEdit*>(sArgument.section(QLatin1Char(' '), 0, 0)) : nullptr;
    if (!pEditor || !pEditor->isEnabled())
        return false;
    const QString sText = sArgument.section(QLatin1Char(' '), 1);
    QMetaObject::invokeMethod(
        pEditor,
        [pEditor, sText] {
            pEditor->selectAll();
            pEditor->insertPlainText(sText);
        },
        Qt::QueuedConnection);
    return true;
}

bool doStep(const QString& sStep)
{
    const QString sKind = sStep.section(QLatin1Char(' '), 0, 0);
    const QString sArgument = sStep.section(QLatin1Char(' '), 1);
    if (sKind == QLatin1String("menu"))
        return triggerMenu(sArgument);
    if (sKind == QLatin1String("click"))
        return click(sArgument);
    if (sKind == QLatin1String("enter"))
        return enter(sArgument);
    if (sKind == QLatin1String("type"))
        return type(sArgument);
    std::printf("unknown step %s\n", qPrintable(sStep));
    std::fflush(stdout);
    s_lstSteps.clear();
    return false;
}

void nextStep()
{
    if (s_lstSteps.isEmpty() || !doStep(s_lstSteps.first()))
        return;
    std::printf("done %s\n", qPrintable(s_lstSteps.takeFirst()));
    std::fflush(stdout);
}

void userProbe()
{
    auto* pApp = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!pApp)
        return;
    s_lstSteps = qEnvironmentVariable("TST_USER_STEPS").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    auto* pTimer = new QTimer(pApp);
    QObject::connect(pTimer, &QTimer::timeout, pApp, nextStep);
    pTimer->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(userProbe)
