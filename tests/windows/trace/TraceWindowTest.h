#pragma once

#include "CMeasWorker.h"
#include "CNumericEntry.h"
#include "CPrintDialogs.h"
#include "CQueuedSignalSpy.h"
#include "CToolRun.h"
#include "CTraceWindow.h"
#include "CWidgetTrace.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// What the tests of both trace windows share: the chart's state opened, the
// texts of a message spy, the printout, the chart's images on the clipboard
// and in the image folder and the runs of a window.

// Opens the trace chart's state to the tests; the window tests build their
// windows on it through the window's chartFactory() (installChartProbe).
class CTraceChartProbe : public CWidgetTrace
{
public:
    using CWidgetTrace::CWidgetTrace;
    using CWidgetTrace::bCsrVEn;
    using CWidgetTrace::bInfoMeasTime;
    using CWidgetTrace::bMarkerDisplay;
    using CWidgetTrace::bStarted;
    using CWidgetTrace::bTraceEnable;
    using CWidgetTrace::bTrgLineDim;
    using CWidgetTrace::bTrigWaiting;
    using CWidgetTrace::bViewPulseMeas;
    using CWidgetTrace::dCsrV;
    using CWidgetTrace::dDropOut;
    using CWidgetTrace::dMaxTrgLev;
    using CWidgetTrace::dMinTrgLev;
    using CWidgetTrace::dOffsetdB;
    using CWidgetTrace::dTDiv;
    using CWidgetTrace::dTStart;
    using CWidgetTrace::dTrigLevdBm;
    using CWidgetTrace::dYMax;
    using CWidgetTrace::dYMin;
    using CWidgetTrace::dtTrigWaitStart;
    using CWidgetTrace::hasData;
    using CWidgetTrace::iScanCounter;
    using CWidgetTrace::sCenterText;
    using CWidgetTrace::sTraceName;
    using CWidgetTrace::tPulseMeas;
};

// New windows of TDlg draw on a TProbe.
template <class TDlg, class TProbe>
void installChartProbe()
{
    TDlg::chartFactory() = [](QWidget* pParent) { return new TProbe(pParent); };
}

inline QStringList texts(const QSignalSpy& cSpy)
{
    QStringList lst;
    for (const QList<QVariant>& lstArgs : cSpy)
        lst << lstArgs.at(0).toString();
    return lst;
}

// The chart on the clipboard in print colours at 400 x 300 and in screen
// colours at 800 x 600, each with its message (the last of cMessages).
inline void checkClipboardImages(CTraceWindow& cDlg, const QSignalSpy& cMessages)
{
    cDlg.copytoclipboard(false, true, 400, 300);
    QCOMPARE(texts(cMessages).last(), QStringLiteral("Graphics copied to clipboard"));
    const QImage cClip = QApplication::clipboard()->image();
    QCOMPARE(cClip.size(), QSize(400, 300));
    QCOMPARE(cClip.pixelColor(2, 2), QColor(Qt::white));
    cDlg.copytoclipboard(true, false, 0, 0);
    const QImage cScreen = QApplication::clipboard()->image();
    QCOMPARE(cScreen.size(), QSize(800, 600));
    QVERIFY(cScreen.pixelColor(2, 2) != QColor(Qt::white));
}

// The image folder emptied (the test's desktop), and the name that today's
// first image file takes in it.
inline QString emptiedImageFolder(QString* psFirstImage)
{
    const QString sDesktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QDir(sDesktop).removeRecursively();
    QDir().mkpath(sDesktop);
    *psFirstImage = sDesktop + QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("yyMMdd"))
                    + QStringLiteral(".png");
    return sDesktop;
}

// The run of cDlg ended within 20 s, its last reports taken.
inline bool runEnded(CMeasDlg& cDlg)
{
    const bool bEnded = QTest::qWaitFor([&]() { return !cDlg.isRunning(); }, 20000);
    QTest::qWait(20);
    return bEnded;
}

// One run of cDlg until its worker has applied the configuration: what
// fnCommands (the sensor's commands since it last ran) returns after it.
template <class TCommands>
QStringList configuredCommands(CMeasDlg& cDlg, TCommands fnCommands)
{
    CQueuedSignalSpy cApplied(cDlg.worker(), &CMeasWorker::settings_applied);
    fnCommands();
    cDlg.start();
    if (!QTest::qWaitFor([&]() { return cApplied.size() >= 1; }, 20000))
        return {QStringLiteral("not configured")};
    cDlg.stop();
    runEnded(cDlg);
    return fnCommands();
}

// The printout of cDlg: nothing while the print dialog is cancelled, then
// one page into sPdf; *psText takes its text.
inline void printOnePage(CMeasDlg& cDlg, const QString& sPdf, QString* psText)
{
    CScriptedPrintDialogs cDialogs;
    cDlg.hardcopy(false, 800, 600);
    QVERIFY(!QFile::exists(sPdf));
    cDialogs.push(sPdf);
    cDlg.hardcopy(false, 800, 600);
    int iExit = -1;
    const QString sInfo = runTool(QStringLiteral("pdfinfo"), {sPdf}, &iExit);
    QCOMPARE(iExit, 0);
    QVERIFY2(sInfo.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(sInfo));
    *psText = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), sPdf, QStringLiteral("-")})
                  .normalized(QString::NormalizationForm_KC);
}

// A sensor by type and serial number.
struct CTraceSensor
{
    QString sType;
    QString sSerial;
};

// The entries of the trigger position's limit that the check below makes.
inline void addTriggerPositionEntryRows()
{
    QTest::addColumn<int>("eKind");
    QTest::addColumn<QString>("sText");
    QTest::newRow("typed with its unit") << int(NumericEntry::Typed) << "1 ms";
    QTest::newRow("typed bare, in the prefix shown") << int(NumericEntry::Typed) << "1";
    QTest::newRow("Set to Max") << int(NumericEntry::SetToMax) << QString();
}

// The trigger position of 5 ms, the middle of ten 1 ms divisions on the
// sensor cWide, is shown as the 1 ms limit of the sensor cLimiting; the user
// enters just that (eKind, sText): 1 ms, a tenth of the trace, is asked from
// then on, by the time base, in the settings group sGroup and by cWide again.
inline void checkTriggerPositionEnteredOnALimit(CTraceWindow& cDlg, const CTraceSensor& cWide,
                                                const CTraceSensor& cLimiting, const QString& sGroup,
                                                NumericEntry::EKind eKind, const QString& sText)
{
    const auto near = [](double dA, double dB) { return std::fabs(dA - dB) <= 1e-9 * std::fabs(dB); };
    QWidget* pPanel = cDlg.getSettingsWidget();
    auto* pPos = pPanel->findChild<QtNumericEdit*>(QStringLiteral("le_trigpos"));
    auto* pXDiv = pPanel->findChild<QtNumericEdit*>(QStringLiteral("le_xdiv"));
    QVERIFY(pPos && pXDiv);
    QVERIFY(cDlg.setSensor(cWide.sType, cWide.sSerial, QString()));
    pXDiv->setVal(1e-3);
    QVERIFY(near(pPos->getDoubleValue(), 5e-3));
    QVERIFY(cDlg.setSensor(cLimiting.sType, cLimiting.sSerial, QString()));
    QVERIFY(near(pPos->getDoubleValue(), 1e-3) && pPos->isLimited());
    QVERIFY(NumericEntry::enter(pPos, eKind, sText));
    QVERIFY(near(pPos->getAskedValue(), 1e-3));
    pXDiv->setVal(1e-4);
    QVERIFY2(near(pPos->getDoubleValue(), 1e-4), qPrintable(pPos->text()));
    pXDiv->setVal(1e-3);
    QVERIFY(near(pPos->getDoubleValue(), 1e-3) && !pPos->isLimited());
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath(QStringLiteral("settings.ini"));
    {
        QSettings cSettings(sFile, QSettings::IniFormat);
        cDlg.writeSettings(&cSettings);
    }
    const QSettings cDisk(sFile, QSettings::IniFormat);
    QVERIFY(near(cDisk.value(sGroup + QStringLiteral("/trc.val.xofspercent")).toDouble(), 10.0));
    QVERIFY(cDlg.setSensor(cWide.sType, cWide.sSerial, QString()));
    QVERIFY(near(pPos->getDoubleValue(), 1e-3));
}
