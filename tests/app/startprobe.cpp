// Preloaded into a started program (LD_PRELOAD): prints on standard output,
// flushed, "started <process id>" once, "offered <sensor>" whenever the sensor
// selection of the visible main window shows another entry, "listed <sensor>"
// for each entry that joins that selection, "firmware <file>" whenever the
// visible firmware window shows another file, and "box <text>" (line ends as
// \n) for each message box that opens, so that a test can follow the program
// without any access to its code.
#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QMessageBox>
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

void tell(const char* pszWhat, const QString& sText)
{
    std::printf("%s %s\n", pszWhat, qPrintable(sText));
    std::fflush(stdout);
}

void watchSelection(const QMainWindow& cMain)
{
    static QString s_sShown;
    static QStringList s_lstListed;
    // Other windows have selections of that name too: the one of the lower tool-bar panel.
    for (const QComboBox* pSelection : cMain.findChildren<QComboBox*>(QStringLiteral("cb_sensor"))) {
        if (!inLowerPanel(pSelection))
            continue;
        for (int i = 0; i < pSelection->count(); ++i) {
            if (!s_lstListed.contains(pSelection->itemText(i))) {
                s_lstListed << pSelection->itemText(i);
                tell("listed", pSelection->itemText(i));
            }
        }
        if (pSelection->currentText() != s_sShown) {
            s_sShown = pSelection->currentText();
            tell("offered", s_sShown);
        }
    }
}

void watchFirmware(const QMainWindow& cMain)
{
    static QString s_sShown;
    for (const QWidget* pWindow : cMain.findChildren<QWidget*>()) {
        if (!pWindow->inherits("FirmwareFlashDlg") || !pWindow->isVisible())
            continue;
        const auto* pFile = pWindow->findChild<QComboBox*>(QStringLiteral("cb_zrmfile"));
        if (pFile && pFile->currentText() != s_sShown) {
            s_sShown = pFile->currentText();
            tell("firmware", s_sShown);
        }
    }
}

void watch()
{
    static QList<const QMessageBox*> s_lstBoxes;
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (!pWidget->isVisible())
            continue;
        if (const auto* pBox = qobject_cast<QMessageBox*>(pWidget)) {
            if (!s_lstBoxes.contains(pBox)) {
                s_lstBoxes << pBox;
                tell("box", QString(pBox->text()).replace(QLatin1Char('\n'), QLatin1String("\\n")));
            }
        } else if (const auto* pMain = qobject_cast<QMainWindow*>(pWidget)) {
            watchSelection(*pMain);
            watchFirmware(*pMain);
        }
    }
}

void startProbe()
{
    auto* pApp = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!pApp)
        return;
    tell("started", QString::number(QCoreApplication::applicationPid()));
    auto* pTimer = new QTimer(pApp);
    QObject::connect(pTimer, &QTimer::timeout, pApp, watch);
    pTimer->start(20);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
