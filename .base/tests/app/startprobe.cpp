// Preloaded into a started program (LD_PRELOAD): prints "offered <sensor>" on
// standard output, flushed, whenever the sensor selection of the visible main
// window shows another entry, so that a test can wait for the program to offer
// a sensor without any access to its code.
#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

namespace {

bool inLowerPanel(const QObject* pObject)
{
    for (const QObject* p = pObject->parent(); p; p = p->parent()) {
        if (p->inherits("GeneralDlg"))
            return true;
    }
    return false;
}

void watchSelection()
{
    static QString s_sShown;
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        auto* pMain = qobject_cast<QMainWindow*>(pWidget);
        if (!pMain || !pMain->isVisible())
            continue;
        // Other windows have selections of that name too: the one of the lower tool-bar panel.
        for (const QComboBox* pSelection : pMain->findChildren<QComboBox*>(QStringLiteral("cb_sensor"))) {
            if (!inLowerPanel(pSelection) || pSelection->currentText() == s_sShown)
                continue;
            s_sShown = pSelection->currentText();
            std::printf("offered %s\n", qPrintable(s_sShown));
            std::fflush(stdout);
        }
    }
}

void startProbe()
{
    auto* pApp = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!pApp)
        return;
    auto* pTimer = new QTimer(pApp);
    QObject::connect(pTimer, &QTimer::timeout, pApp, watchSelection);
    pTimer->start(20);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
