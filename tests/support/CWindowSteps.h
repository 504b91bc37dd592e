#pragma once

#include "CDeviceVisa.h"
#include "CMeasDlg.h"
#include "CMeasWorker.h"
#include "CQueuedSignalSpy.h"
#include "CScreenshot.h"
#include "CToolRun.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// Steps of the tests of the measurement windows offscreen. The checks return
// an empty text when all was so, else what was not.
namespace WindowSteps {

// The first argument of every signal the spy caught, as text.
inline QStringList texts(const QSignalSpy& cSpy)
{
    QStringList lst;
    for (const QList<QVariant>& lstArgs : cSpy)
        lst << lstArgs.at(0).toString();
    return lst;
}

// Waits until the window's run has ended: the thread's end, then its finished() report.
inline bool finished(CMeasDlg& cDlg)
{
    const bool bEnded = QTest::qWaitFor([&]() { return !cDlg.isRunning(); }, 20000);
    QTest::qWait(20);
    return bEnded;
}

// Starts the window, waits until its worker has configured the sensor and
// stops it again; false when the worker did not configure within 20 s.
inline bool startUntilConfigured(CMeasDlg& cDlg)
{
    CQueuedSignalSpy cApplied(cDlg.worker(), &CMeasWorker::settings_applied);
    cDlg.start();
    if (!QTest::qWaitFor([&]() { return cApplied.size() >= 1; }, 20000))
        return false;
    cDlg.stop();
    finished(cDlg);
    return true;
}

// The printed PDF file has one page.
inline QString onePageProblem(const QString& sPdf)
{
    int iExit = -1;
    const QString sInfo = runTool(QStringLiteral("pdfinfo"), {sPdf}, &iExit);
    if (iExit != 0 || !sInfo.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
        return QStringLiteral("pdfinfo %1 (exit %2): %3").arg(sPdf).arg(iExit).arg(sInfo);
    return QString();
}

// The first page of the PDF file, rendered beside it, saved as the screenshot sName.
inline QString pageScreenshotProblem(const QString& sPdf, const QString& sName)
{
    const QString sStem = QFileInfo(sPdf).dir().filePath(QStringLiteral("page"));
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                         QStringLiteral("-singlefile"), sPdf, sStem});
    return saveScreenshot(QImage(sStem + QStringLiteral(".png")), sName);
}

// The window's graphics copied to the clipboard in print colours at 400 x 300
// and in the screen's at 800 x 600, then saved to today's image file on an
// empty desktop, which is removed again.
inline QString clipboardAndImageFileProblem(CMeasDlg& cDlg)
{
    QSignalSpy cMessages(&cDlg, &CMeasDlg::send_message);
    cDlg.copytoclipboard(false, true, 400, 300);
    if (texts(cMessages).value(cMessages.size() - 1) != QLatin1String("Graphics copied to clipboard"))
        return QStringLiteral("copy: %1").arg(texts(cMessages).join(QLatin1Char('|')));
    // Print colours: a white background; the screen's are dark.
    const QImage cClip = QApplication::clipboard()->image();
    if (cClip.size() != QSize(400, 300) || cClip.pixelColor(2, 2) != QColor(Qt::white))
        return QStringLiteral("print colours: %1 x %2").arg(cClip.width()).arg(cClip.height());
    cDlg.copytoclipboard(true, false, 0, 0);
    const QImage cScreen = QApplication::clipboard()->image();
    if (cScreen.size() != QSize(800, 600) || cScreen.pixelColor(2, 2) == QColor(Qt::white))
        return QStringLiteral("screen colours: %1 x %2").arg(cScreen.width()).arg(cScreen.height());

    const QString sDesktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QDir(sDesktop).removeRecursively();
    if (!QDir().mkpath(sDesktop))
        return QStringLiteral("cannot create %1").arg(sDesktop);
    const QString sFile = sDesktop + QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("yyMMdd"))
                          + QStringLiteral(".png");
    cDlg.savetofile(false, false, 0, 0);
    QString sProblem;
    int iExit = -1;
    const QString sCheck = runTool(QStringLiteral("pngcheck"), {sFile}, &iExit);
    if (texts(cMessages).last() != QStringLiteral("Graphics saved to %1.").arg(sFile))
        sProblem = QStringLiteral("save: %1").arg(texts(cMessages).last());
    else if (iExit != 0 || !sCheck.startsWith(QStringLiteral("OK")))
        sProblem = sCheck;
    else if (QImage(sFile).size() != QSize(800, 600))
        sProblem = QStringLiteral("%1 is not 800 x 600").arg(sFile);
    QDir(sDesktop).removeRecursively();
    return sProblem;
}

// The window beside its settings page in a frame of the size given, saved as
// the screenshot sName; the window leaves the frame again.
inline QString screenshotWithSettings(CMeasDlg& cDlg, const QSize& cSize, const QString& sName)
{
    QWidget cFrame;
    auto* pLayout = new QHBoxLayout(&cFrame);
    pLayout->addWidget(&cDlg);
    QWidget* pPage = cDlg.getSettingsWidget();
    pPage->setParent(&cFrame);
    pPage->show();
    pLayout->addWidget(pPage);
    cFrame.resize(cSize);
    cFrame.show();
    const QString sProblem = QTest::qWaitForWindowExposed(&cFrame) ? saveScreenshot(cFrame, sName)
                                                                     : QStringLiteral("%1 not exposed").arg(sName);
    pLayout->removeWidget(&cDlg);
    cDlg.setParent(nullptr);
    return sProblem;
}

// The averaging list follows each sensor type set: the counts 1, 2, 4, ... up
// to the largest the type measures, at most 2^31, the choice the largest again.
inline QString averagingListProblem(BaseDlg& cDlg, QComboBox& cCount, std::initializer_list<const char*> lstTypes)
{
    for (const char* pszType : lstTypes) {
        CDeviceVisa cType;
        cType.SetSensorType(pszType);
        const int iMax = cType.GetMaxAvCntCav();
        cCount.setCurrentIndex(cCount.count() - 1);
        if (!cDlg.setSensor(pszType, QStringLiteral("1"), QString()))
            return QStringLiteral("%1 not taken").arg(pszType);
        const int iLast = cCount.count() - 1;
        if (cCount.count() != qBound(1, iMax + 1, 32) || cCount.itemText(0) != QLatin1String("1")
            || cCount.itemText(iLast) != QString::number(quint64(1) << iLast) || cCount.currentIndex() != iLast)
            return QStringLiteral("%1 (largest 2^%2): %3 entries from %4 to %5, entry %6 chosen")
                .arg(pszType)
                .arg(iMax)
                .arg(cCount.count())
                .arg(cCount.itemText(0), cCount.itemText(iLast))
                .arg(cCount.currentIndex());
    }
    return QString();
}

// The window's settings panel on its own, at the size the main window gives
// it, saved on white as the screenshot sName; the panel goes back to the window.
inline QString settingsPanelScreenshot(BaseDlg& cDlg, const QString& sName)
{
    QWidget* pSettings = cDlg.getSettingsWidget();
    pSettings->setParent(nullptr);
    pSettings->resize(292, 585);
    pSettings->show();
    const QString sProblem = QTest::qWaitForWindowExposed(pSettings)
        ? saveScreenshot(*pSettings, sName, QColor(255, 255, 255))
        : QStringLiteral("%1 not exposed").arg(sName);
    pSettings->hide();
    pSettings->setParent(&cDlg);
    return sProblem;
}

} // namespace WindowSteps
