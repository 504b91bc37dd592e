// The statistics window offscreen: its identity, the distribution modes and
// what they configure, its settings group in the INI file, the feeds, the
// sensor selection, the run control with the zeroing lamp and the forced
// end, and the printout and graphics and data exports.
#include "CCcdfPlot.h"
#include "CFileDialogs.h"
#include "CGraphicsExport.h"
#include "CMeasCcdf.h"
#include "CQueuedSignalSpy.h"
#include "CWindowSteps.h"
#include "CMessageBoxes.h"
#include "CPrintDialogs.h"
#include "CRecordingPlot.h"
#include "CScreenshot.h"
#include "CToolRun.h"
#include "CVisaSensorTest.h"
#include "CWindowIdentity.h"
#include "CWindowReport.h"
#include "CZeroLamp.h"
#include "StatisticsDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>

namespace {

// Gives n levels upwards from -30 in steps of 50 / n, with the upper end 20 left out: levels(4) is
// -30, -17.5, -5 and 7.5. For n = 0 the loop does not run, so there is no division by zero and the
// list is empty.
QList<double> levels(int n)
{
    QList<double> lst;
    for (int i = 0; i < n; ++i)
        lst << -30.0 + 50.0 * i / n;
    return lst;
}

} // namespace

using WindowSteps::finished;

// Each case builds its own window with window(), scripts the answers of the sensor at s_pszUsb
// where it needs one, and then drives the window through its public calls and its named controls.
// Results are read back from the CRecordingPlot that the window was given, from signal spies and
// from the log. Cases that measure follow one order: answers, setSensor, start, wait for the plot
// or a signal, stop, finished().
class TestStatisticsDlg : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void identities();
    void modesScaleThePlotAndConfigureTheSensor_data();
    void modesScaleThePlotAndConfigureTheSensor();
    void offsetMovesTheAxisAndTheReference();
    void settingsDefaultsAndRoundTrip();
    void feedsInOrderAndOverloadThenNormal();
    void sensorSelection();
    void runControlAndLamp();
    void forcedEnd();
    void printout();
    void imageFilesAndClipboard();
    void dataFile();
    void visaSensorGivesNoAverage();
    void liveScreenshot();

private:
    StatisticsDlg* window();
    // The cast is unchecked, so this is valid only for windows built while the factory makes a
    // CRecordingPlot. visaSensorGivesNoAverage builds its window with another plot and therefore
    // calls pDlg->plot() directly.
    CRecordingPlot* plot(StatisticsDlg& cDlg) { return static_cast<CRecordingPlot*>(cDlg.plot()); }
    // The lamp is looked up by its object name; findChild gives null when no label on the settings
    // page carries it.
    QLabel* lamp(StatisticsDlg& cDlg) { return cDlg.getSettingsWidget()->findChild<QLabel*>(QStringLiteral("l_zero")); }
    void answerDistributions(int iPoints = 500);
};

// Runs once before all cases. The factory is shared by the whole program and is asked while a
// window is being built, so it must be set before the first call of window().
void TestStatisticsDlg::initTestCase()
{
    CStatisticsPlot::factory() = [](QWidget* pParent) { return new CRecordingPlot(pParent); };
}

void TestStatisticsDlg::init()
{
    CVisaSensorTest::init();
    // Empties the stored settings before each case, so that none starts from what an earlier one
    // wrote. settingsDefaultsAndRoundTrip relies on this when it reads defaults from the same
    // settings. The temporary object writes the change out as it is destroyed at the end of the
    // statement.
    QSettings(QSettings::UserScope, QStringLiteral("Valdmark/Lumetra"), QStringLiteral("settings")).clear();
}

void TestStatisticsDlg::cleanup()
{
    CVisaSensorTest::cleanup();
}

// The window has no parent, so the caller owns it; the cases hold it in a QScopedPointer. It is
// never shown here, only resized.
StatisticsDlg* TestStatisticsDlg::window()
{
    auto* pDlg = new StatisticsDlg;
    pDlg->resize(640, 480);
    // The main window's carrier frequency, in Hz.
    pDlg->setFreqGHz(1e9);
    return pDlg;
}

// Scripts a sensor that finishes at once and returns a falling curve of iPoints values as one
// answer joined by semicolons. It sets the answer to STAT:OPER:COND? as well, so a case that wants
// another one, like forcedEnd, must set it after this call.
void TestStatisticsDlg::answerDistributions(int iPoints)
{
    QStringList lstValues;
    // Each value is 0.97 times the one before: 100, 97, 94.09 and so on, down to about 2.5e-5 at
    // the 500th. The curve thus starts at the top of the logarithmic axis, which runs from 1e-5 to
    // 100, and stays inside it.
    for (int i = 0; i < iPoints; ++i)
        lstValues << QString::number(100.0 * std::pow(0.97, i));
    set(s_pszUsb, "cav.meastime = 0");
    set(s_pszUsb, "answer STAT:OPER:COND? = 0");
    set(s_pszUsb, "answer FETCH? = " + lstValues.join(';'));
}

void TestStatisticsDlg::identities()
{
    // The expected values are written out here instead of being taken from the identities, so a
    // changed name or flag fails the case. Of the four windows only Timeslot cannot save data.
    const struct
    {
        CWindowIdentity::EWindow eWindow;
        const char* pszName;
        bool bSaveData;
    } acWindows[] = {{CWindowIdentity::Timeslot, "Timeslot", false},
                     {CWindowIdentity::Statistics, "Statistics", true},
                     {CWindowIdentity::Trace, "Trace", true},
                     {CWindowIdentity::OTATrace, "OTA Trace", true}};
    for (const auto& cWindow : acWindows) {
        const CWindowIdentity& cIdentity = CWindowIdentity::of(cWindow.eWindow);
        QCOMPARE(cIdentity.name(), QLatin1String(cWindow.pszName));
        QCOMPARE(cIdentity.bCanSaveData, cWindow.bSaveData);
        QCOMPARE(cIdentity.icon().size(), QSize(32, 32));
    }
    // The dialog has to give the same name and icon size as the Statistics entry checked in the
    // loop above.
    QScopedPointer<StatisticsDlg> pDlg(window());
    QCOMPARE(pDlg->getMyName(), QStringLiteral("Statistics"));
    QCOMPARE(pDlg->getIcon().size(), QSize(32, 32));
    QVERIFY(pDlg->hasMenuEntry() && pDlg->hasSettings() && pDlg->hasToolbarButton() && pDlg->canSaveData()
            && pDlg->canPrint() && pDlg->canCopyToClipboard() && pDlg->canSaveToFile() && pDlg->isMeasurementWindow());
    QVERIFY(!pDlg->isDataSink() && !pDlg->dimGeneralSettings());
    QCOMPARE(pDlg->objectName(), QStringLiteral("win_statistics"));
    QVERIFY(pDlg->findChild<QGridLayout*>(QStringLiteral("statisticsLayout")));
    QVERIFY(plot(*pDlg)->bMenu);
    // The trace windows' preferences start as the window is built.
    const CTracePreferences cPreferences;
    QVERIFY(!cPreferences.bDisableTransparency && !cPreferences.bDisableAntiAliasing);
    QCOMPARE(cPreferences.iTrcPoints, 500);
    QCOMPARE(cPreferences.iURate, 0);
}

// iIndex is the row in the mode list and iPlotMode the plot's own number for the mode; the two are
// not the same. Both CCDF rows map to plot mode 0, PDF in row 2 to mode 2, and CDF in row 3 to
// mode 1. Reordering the list therefore needs a change here and in the cases that pick a mode by
// its row.
void TestStatisticsDlg::modesScaleThePlotAndConfigureTheSensor_data()
{
    QTest::addColumn<int>("iIndex");
    QTest::addColumn<int>("iPlotMode");
    QTest::addColumn<bool>("bLinear");
    QTest::addColumn<QString>("sUnit");
    QTest::addColumn<double>("dXStep");
    QTest::addColumn<bool>("bPkToAv");
    QTest::addColumn<bool>("bRelative");
    QTest::addColumn<QString>("sFunction");
    QTest::newRow("CCDF (abs.)") << 0 << 0 << false << "%" << 5.0 << true << false << "XPOW:CCDF";
    QTest::newRow("CCDF (rel.)") << 1 << 0 << false << "%" << 1.0 << true << true << "XPOW:CCDF";
    QTest::newRow("PDF") << 2 << 2 << true << "" << 5.0 << false << false << "XPOW:PDF";
    QTest::newRow("CDF") << 3 << 1 << false << "%" << 5.0 << true << false << "XPOW:CDF";
}

// First checks what the choice in the list does to the plot while nothing runs, then makes one
// measurement to see that the same choice reaches the sensor as its SENS:FUNC command.
void TestStatisticsDlg::modesScaleThePlotAndConfigureTheSensor()
{
    QFETCH(int, iIndex);
    QFETCH(int, iPlotMode);
    QFETCH(bool, bLinear);
    QFETCH(QString, sUnit);
    QFETCH(double, dXStep);
    QFETCH(bool, bPkToAv);
    QFETCH(bool, bRelative);
    QFETCH(QString, sFunction);
    answerDistributions();
    QScopedPointer<StatisticsDlg> pDlg(window());
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    auto* pCombo = pDlg->getSettingsWidget()->findChild<QComboBox*>(QStringLiteral("cb_statmode"));
    pCombo->setCurrentIndex(iIndex);
    CRecordingPlot* pPlot = plot(*pDlg);
    QCOMPARE(int(pPlot->eMode), iPlotMode);
    QCOMPARE(pPlot->bYLin, bLinear);
    QCOMPARE(pPlot->sYUnit, sUnit);
    QCOMPARE(pPlot->dXStep, dXStep);
    QCOMPARE(pPlot->bPkToAv, bPkToAv);
    QCOMPARE(pPlot->bXRel, bRelative);
    // Only the PDF is linear, from 0 to 1 in steps of 0.1. The other modes are in percent on a
    // logarithmic axis, which cannot begin at 0 and so begins at 1e-5.
    QCOMPARE(pPlot->dYMin, bLinear ? 0.0 : 1e-5);
    QCOMPARE(pPlot->dYMax, bLinear ? 1.0 : 100.0);
    QCOMPARE(pPlot->dYStep, bLinear ? 0.1 : 10.0);
    // The upper end of the relative axis matters only in the relative mode, so the other rows do
    // not check it.
    if (bRelative)
        QCOMPARE(pPlot->dXRelMax, 15.0);
    CQueuedSignalSpy cData(pDlg->worker(), &CMeasWorker::data_available);
    // This read is dropped; the check at the end uses a second read, taken after the run.
    commands(s_pszUsb);
    pDlg->start();
    // qWaitFor keeps the event loop turning, which the results from the worker need to reach the
    // plot. It gives up after 20 seconds.
    QVERIFY(QTest::qWaitFor([&]() { return pPlot->iData > 0; }, 20000));
    pDlg->stop();
    // stop() only asks for the end, and the worker may still be in its pass. The wait is needed
    // before the commands are judged and before the window is destroyed.
    QVERIFY(finished(*pDlg));
    QVERIFY(commands(s_pszUsb).contains(QStringLiteral("SENS:FUNC \"%1\"").arg(sFunction)));
}

// The offset has to move the plot and the sensor together. With 10 the axis runs from -20 to 30,
// still 50 wide, and its lower end -20 is also what the sensor gets as the reference level, next
// to the offset itself. If only one of them moved, the curve would be drawn at the wrong levels.
void TestStatisticsDlg::offsetMovesTheAxisAndTheReference()
{
    answerDistributions();
    QScopedPointer<StatisticsDlg> pDlg(window());
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    pDlg->setOffset(10.0);
    QCOMPARE(plot(*pDlg)->dXMin, -20.0);
    QCOMPARE(plot(*pDlg)->dXMax, 30.0);
    commands(s_pszUsb);
    pDlg->start();
    QVERIFY(QTest::qWaitFor([&]() { return plot(*pDlg)->iData > 0; }, 20000));
    pDlg->stop();
    QVERIFY(finished(*pDlg));
    const QStringList lstSent = commands(s_pszUsb);
    QVERIFY2(lstSent.contains(QStringLiteral("SENS:STAT:SCALE:X:RLEV -20")), qPrintable(lstSent.join('|')));
    QVERIFY(lstSent.contains(QStringLiteral("SENS:CORR:OFFS 10")));
}

void TestStatisticsDlg::settingsDefaultsAndRoundTrip()
{
    QScopedPointer<StatisticsDlg> pDlg(window());
    QWidget* pPage = pDlg->getSettingsWidget();
    auto* pCombo = pPage->findChild<QComboBox*>(QStringLiteral("cb_statmode"));
    auto* pPoints = pPage->findChild<QtNumericEdit*>(QStringLiteral("le_points"));
    auto* pAwgn = pPage->findChild<QCheckBox*>(QStringLiteral("cb_awgnref"));
    auto* pFunction = pPage->findChild<QToolButton*>(QStringLiteral("tb_function"));
    auto* pReference = pPage->findChild<QToolButton*>(QStringLiteral("tb_reference"));
    QWidget* pFunctionPart = pPage->findChild<QWidget*>(QStringLiteral("w_function"));
    QWidget* pReferencePart = pPage->findChild<QWidget*>(QStringLiteral("w_reference"));
    {
        // The mode and the check box are first moved away from their defaults. Reading the empty
        // settings must then set them back, which a reader that skips missing keys would not do.
        QSettings cSettings(QSettings::UserScope, QStringLiteral("Valdmark/Lumetra"), QStringLiteral("settings"));
        pCombo->setCurrentIndex(2);
        pAwgn->setChecked(true);
        pDlg->readSettings(&cSettings);
    }
    QCOMPARE(pCombo->currentIndex(), 0);
    QCOMPARE(pPoints->getLongValue(), 1000000LL);
    QVERIFY(!pAwgn->isChecked() && !plot(*pDlg)->bAwgn);
    QVERIFY(pFunction->isChecked() && pReference->isChecked());
    QVERIFY(!pFunctionPart->isHidden() && !pReferencePart->isHidden());
    QCOMPARE(plot(*pDlg)->iRead, 1);

    pCombo->setCurrentIndex(3);
    pPoints->setVal(250000);
    pAwgn->setChecked(true);
    // Folds away only the function part, so the two visibility keys differ on disk, 0 and 1, and a
    // mix-up between them would show.
    pFunction->click();
    QVERIFY(pFunctionPart->isHidden());
    QString sFile;
    {
        // The inner block destroys this object before the file is opened again below; its
        // destructor writes pending changes to disk.
        QSettings cSettings(QSettings::UserScope, QStringLiteral("Valdmark/Lumetra"), QStringLiteral("settings"));
        sFile = cSettings.fileName();
        pDlg->writeSettings(&cSettings);
    }
    // Opened by file name and read with the full keys, so the names of the group and the keys are
    // checked along with the values. Renaming a key would lose the settings that users have
    // stored.
    QSettings cDisk(sFile, QSettings::IniFormat);
    QCOMPARE(cDisk.value(QStringLiteral("Stat/stat.index.mode")).toInt(), 3);
    QCOMPARE(cDisk.value(QStringLiteral("Stat/stat.val.points")).toInt(), 250000);
    QCOMPARE(cDisk.value(QStringLiteral("Stat/stat.val.awgnref")).toInt(), 1);
    QCOMPARE(cDisk.value(QStringLiteral("Stat/stat.func.vis")).toInt(), 0);
    QCOMPARE(cDisk.value(QStringLiteral("Stat/stat.ref.vis")).toInt(), 1);
    QCOMPARE(cDisk.value(QStringLiteral("StatisticsView/written")).toInt(), 1);

    // A second window that never saw the choices above: whatever it shows after readSettings must
    // come from the file.
    QScopedPointer<StatisticsDlg> pOther(window());
    pOther->readSettings(&cDisk);
    QWidget* pOtherPage = pOther->getSettingsWidget();
    QCOMPARE(pOtherPage->findChild<QComboBox*>(QStringLiteral("cb_statmode"))->currentIndex(), 3);
    QCOMPARE(pOtherPage->findChild<QtNumericEdit*>(QStringLiteral("le_points"))->getLongValue(), 250000LL);
    QVERIFY(pOtherPage->findChild<QCheckBox*>(QStringLiteral("cb_awgnref"))->isChecked());
    QVERIFY(plot(*pOther)->bAwgn);
    // Row 3 of the list must also reach the plot as its CDF mode, not only be selected in the
    // list.
    QCOMPARE(int(plot(*pOther)->eMode), int(CStatisticsPlot::CDF));
    QVERIFY(pOtherPage->findChild<QWidget*>(QStringLiteral("w_function"))->isHidden());
}

void TestStatisticsDlg::feedsInOrderAndOverloadThenNormal()
{
    answerDistributions();
    QScopedPointer<StatisticsDlg> pDlg(window());
    // The spy has to exist before the request, because the names are sent during the call. Each is
    // built as measurement, feed and unit, joined by colons, and their order is part of the check.
    QSignalSpy cConfigure(pDlg.data(), &StatisticsDlg::datasink_configure);
    pDlg->req_datasink_channels();
    QStringList lstNames;
    for (const QList<QVariant>& lstArgs : cConfigure)
        lstNames << lstArgs.at(0).toString();
    QCOMPARE(lstNames, QStringList({"Statistics:Pav:W", "Statistics:Reading@10%:dB", "Statistics:Reading@1%:dB",
                                    "Statistics:Reading@0.1%:dB", "Statistics:Reading@0.01%:dB",
                                    "Statistics:Reading@0.001%:dB", "Statistics:Reading@0.0001%:dB"}));

    // The first result reports an overload, the next ones not.
    set(s_pszUsb, "serr.queue = 1,\"Sensor overload\"");
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    CRecordingPlot* pPlot = plot(*pDlg);
    // Index 2 is the third reading, 0.1 %, counted in the order of the names above. Marking it
    // invalid shows that a gap in the middle is left out without shifting the name or value of the
    // readings after it.
    pPlot->abValid[2] = false;
    QSignalSpy cFeeds(pDlg.data(), &StatisticsDlg::datasink_send_data);
    QSignalSpy cMessages(pDlg.data(), &StatisticsDlg::send_message);
    QSignalSpy cInit(pDlg.data(), &StatisticsDlg::datasink_init);
    pDlg->start();
    QVERIFY(QTest::qWaitFor([&]() { return !pPlot->sCenter.isEmpty(); }, 20000));
    QCOMPARE(pPlot->sCenter, QStringLiteral("! Level Overrange !"));
    // The overloaded result puts the warning on the plot but no data. The next wait is for a
    // normal result, which must also clear the warning.
    QCOMPARE(pPlot->iData, 0);
    QVERIFY(QTest::qWaitFor([&]() { return pPlot->iData > 0; }, 20000));
    pDlg->stop();
    QVERIFY(finished(*pDlg));
    QCOMPARE(pPlot->sCenter, QString());
    // The sinks are initialised once per start, not once per result.
    QCOMPARE(cInit.size(), 1);
    QStringList lstMessages;
    for (const QList<QVariant>& lstArgs : cMessages)
        lstMessages << lstArgs.at(0).toString();
    QVERIFY(lstMessages.contains(QStringLiteral("Level overrange. Reduce power immediately!")));
    QCOMPARE(lstMessages.first(), QStringLiteral("Statistics measurement started."));
    QCOMPARE(lstMessages.last(), QStringLiteral("Statistics measurement stopped."));
    // Per result the readings the plot marks valid (0.1 % is not); no Pav,
    // which this sensor does not give.
    QVERIFY(cFeeds.size() >= 5);
    // Six readings are announced and one is marked invalid, so a result sends five at most. The
    // third one sent is therefore 0.01 %, not 0.1 %.
    QCOMPARE(cFeeds.at(0).at(0).toString(), QStringLiteral("Statistics:Reading@10%:dB"));
    QCOMPARE(cFeeds.at(1).at(0).toString(), QStringLiteral("Statistics:Reading@1%:dB"));
    QCOMPARE(cFeeds.at(2).at(0).toString(), QStringLiteral("Statistics:Reading@0.01%:dB"));
    QCOMPARE(cFeeds.at(2).at(1).toDouble(), 7.0);
    QVERIFY(cFeeds.at(0).at(2).toDouble() > 0.0);
    // The readings of one result carry the same third argument, so a sink can tell that they
    // belong together.
    QCOMPARE(cFeeds.at(0).at(2).toDouble(), cFeeds.at(1).at(2).toDouble());
}

void TestStatisticsDlg::sensorSelection()
{
    QScopedPointer<StatisticsDlg> pDlg(window());
    CRecordingPlot* pPlot = plot(*pDlg);
    // An empty serial number is refused with a log entry. Each refusal in this case has its own
    // text, and the log is taken after each one, so a text left from an earlier step cannot
    // satisfy a later check.
    QVERIFY(!pDlg->setSensor(QStringLiteral("ZRM18S"), QString(), QString()));
    QVERIFY(m_cLog.take().contains(QStringLiteral("Sensor change not possible. Invalid sensor settings.")));
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    QVERIFY(!pPlot->bSimulation);
    QVERIFY(pDlg->isEnabled());
    // A type the database does not know: the device serves the simulated sensor, which the plot shows.
    QVERIFY(!pDlg->setSensor(QStringLiteral("NO-SUCH-TYPE"), QStringLiteral("1"), QString()));
    QVERIFY(m_cLog.take().contains(QStringLiteral("Sensor change not possible. Invalid sensor type.")));
    QVERIFY(pPlot->bSimulation);
    QVERIFY(pDlg->device().IsSimulation());
    QVERIFY(pDlg->isEnabled());

    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM-Z00"), QStringLiteral("1"), QString()));
    pDlg->start();
    // The window counts as running as soon as start() returns, without a turn of the event loop.
    // This is what makes the setSensor call that follows fail, although its type and serial number
    // were accepted above.
    QVERIFY(pDlg->isRunning());
    QVERIFY(!pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    QVERIFY(m_cLog.take().contains(QStringLiteral("Sensor change not allowed because measurement is running.")));
    pDlg->stop();
    QVERIFY(finished(*pDlg));
}

// Follows one window through its states: stopped, running, zeroed, stopping and stopped again. The
// failed zeroing and the measurement error are then raised by hand, as the simulated sensor is not
// scripted to fail.
void TestStatisticsDlg::runControlAndLamp()
{
    QScopedPointer<StatisticsDlg> pDlg(window());
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM-Z00"), QStringLiteral("1"), QString()));
    QLabel* pLamp = lamp(*pDlg);
    auto* pZero = pDlg->getSettingsWidget()->findChild<QToolButton*>(QStringLiteral("pb_zero"));
    QVERIFY(!pZero->isEnabled() && !pLamp->isEnabled());
    const QImage cBlue = pLamp->pixmap(Qt::ReturnByValue).toImage();
    // Compares the images pixel by pixel, since QPixmap has no comparison of its own.
    const auto shows = [&](const char* pszImage) {
        return pLamp->pixmap(Qt::ReturnByValue).toImage() == QPixmap(QLatin1String(pszImage)).toImage();
    };
    QVERIFY(shows(":/14points/blueled.png"));

    // A zero request while stopped is ignored; an error leaves the lamp alone.
    pZero->setEnabled(true);
    // click() does nothing on a disabled button. Without the enabling above, the request would
    // never reach the window and its being ignored would not be tested.
    pZero->click();
    QSignalSpy cStarted(pDlg.data(), &StatisticsDlg::started);
    QSignalSpy cStopped(pDlg.data(), &StatisticsDlg::stopped);
    QSignalSpy cShowLog(pDlg.data(), &StatisticsDlg::showLog);
    QSignalSpy cMessages(pDlg.data(), &StatisticsDlg::send_message);
    CQueuedSignalSpy cZeroBegin(pDlg->worker(), &CMeasWorker::zero_begin);
    // Calling meas_error by name raises it without a real failure. The checks follow with no event
    // loop in between, so the window must answer within the call.
    QMetaObject::invokeMethod(pDlg->worker(), "meas_error");
    QCOMPARE(cShowLog.size(), 1);
    QCOMPARE(cMessages.last().at(0).toString(), QStringLiteral("Measurement error. See log for details."));
    QVERIFY(m_cLog.takeErrors().isEmpty());
    QVERIFY(shows(":/14points/blueled.png") && !pLamp->isEnabled());

    pDlg->start();
    QVERIFY(pZero->isEnabled());
    pZero->click();
    QVERIFY(QTest::qWaitFor([&]() { return shows(":/14points/greenled.png"); }, 20000));
    // Exactly one zeroing began. A request kept from the click while stopped would have made a
    // second one.
    QCOMPARE(cZeroBegin.size(), 1);
    QVERIFY(pLamp->isEnabled());
    pDlg->stop();
    QVERIFY(!pZero->isEnabled());
    // Still running until the worker's pass has ended.
    QVERIFY(pDlg->isRunning());
    QCOMPARE(cStopped.size(), 0);
    QVERIFY(finished(*pDlg));
    // The stopped signal may arrive a little after finished() returns, hence the retry. It must
    // not come from stop() itself, as the check for 0 above shows.
    QTRY_COMPARE(cStopped.size(), 1);
    QCOMPARE(cStarted.size(), 1);

    // A failed zeroing blinks on the timer and ends red and lit; the next begin stops it.
    QMetaObject::invokeMethod(pDlg->worker(), "zero_error");
    QVERIFY(shows(":/14points/redled.png"));
    // Blinking starts with the red image on a disabled label; enabling and disabling the label is
    // what lights and darkens the lamp.
    QVERIFY(!pLamp->isEnabled());
    CZeroLamp* pBlink = pLamp->findChild<CZeroLamp*>();
    QVERIFY(pBlink && pBlink->isBlinking());
    // Nothing stops the blinking from here: it has to end by itself within the five seconds that
    // QTRY_VERIFY allows by default.
    QTRY_VERIFY(!pBlink->isBlinking());
    QVERIFY(shows(":/14points/redled.png") && pLamp->isEnabled());
    QMetaObject::invokeMethod(pDlg->worker(), "zero_error");
    QMetaObject::invokeMethod(pDlg->worker(), "zero_begin");
    // Gives a blink timer that was left running the time to fire. It would turn the lamp red or
    // dark again and fail the next check.
    QTest::qWait(50);
    QVERIFY(shows(":/14points/blueled.png") && pLamp->isEnabled());
    // A new sensor: blue and dark again.
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM-Z00"), QStringLiteral("2"), QString()));
    QVERIFY(!pLamp->isEnabled());
    Q_UNUSED(cBlue);
}

void TestStatisticsDlg::forcedEnd()
{
    // Takes the place of the real message boxes and records the requests, so a warning does not
    // hold up the case waiting for a click.
    CScriptedMessageBoxes cBoxes;
    {
        // Idle: returns at once without a box.
        QScopedPointer<StatisticsDlg> pDlg(window());
        pDlg->wait_for_stop_and_terminate(10000);
        QCOMPARE(cBoxes.requests().size(), 0);
    }
    // The sensor never finishes its measurement: the worker waits in the device.
    answerDistributions();
    set(s_pszUsb, "answer STAT:OPER:COND? = 2");
    CClock::setScale(1.0);
    QScopedPointer<StatisticsDlg> pDlg(window());
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    // A long measurement timeout, so that the worker is still waiting for the sensor when the
    // forced end comes and does not give up by itself first.
    pDlg->setMTimo(120000);
    CQueuedSignalSpy cApplied(pDlg->worker(), &CMeasWorker::settings_applied);
    pDlg->start();
    // Waits until the settings are applied, and then a little longer, so that the forced end meets
    // the worker in the measurement and not during the set-up.
    QVERIFY(QTest::qWaitFor([&]() { return cApplied.size() == 1; }, 20000));
    QTest::qWait(100);
    // With a wait of 0 the window does not give the worker time to end by itself. The idle call
    // above passes 10000 and still has to return at once, because nothing runs.
    pDlg->wait_for_stop_and_terminate(0);
    QVERIFY(!pDlg->isRunning());
    QCOMPARE(cBoxes.requests().size(), 1);
    QCOMPARE(cBoxes.requests().at(0).eKind, CMessageBoxes::Warning);
    QCOMPARE(cBoxes.requests().at(0).sTitle, QStringLiteral("Error"));
    QCOMPARE(cBoxes.requests().at(0).sText, QStringLiteral("Statistics measurement was forced to terminate."));
    QVERIFY(m_cLog.take().contains(QStringLiteral("Statistics measurement was forced to terminate.")));

    // The program lives on and the sensor can be reached again.
    control(QStringLiteral("clear"));
    CVisaSensorTest::init();
    // Puts the answer to STAT:OPER:COND? back to 0; with the 2 from above the second run would
    // never deliver data.
    answerDistributions();
    CClock::setScale(0.001);
    QScopedPointer<StatisticsDlg> pAgain(window());
    QVERIFY(pAgain->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    pAgain->start();
    QVERIFY(QTest::qWaitFor([&]() { return plot(*pAgain)->iData > 0; }, 20000));
    pAgain->stop();
    QVERIFY(finished(*pAgain));
}

void TestStatisticsDlg::printout()
{
    QScopedPointer<StatisticsDlg> pDlg(window());
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM-Z00"), QStringLiteral("4711"), QString()));
    plot(*pDlg)->setData({100, 10, 1, 0.1}, levels(4), 1e-3);
    QTemporaryDir cDir;
    const QString sPdf = cDir.filePath(QStringLiteral("report.pdf"));
    CScriptedPrintDialogs cDialogs;
    // A cancelled dialog prints nothing.
    pDlg->hardcopy(false, 800, 600);
    // The scripted dialog has no answer queued, which counts as cancelled, but the request is
    // still recorded. After the push below, the next dialog returns the file name.
    QCOMPARE(cDialogs.requests().size(), 1);
    QVERIFY(!QFile::exists(sPdf));
    cDialogs.push(sPdf);
    pDlg->hardcopy(false, 800, 600);
    QVERIFY(QFile::exists(sPdf));
    // The plot went back to its screen colours.
    QCOMPARE(plot(*pDlg)->lstColours, QList<bool>({true, false}));

    const QString sPages = WindowSteps::onePageProblem(sPdf);
    QVERIFY2(sPages.isEmpty(), qPrintable(sPages));
    // The PDF is read back with separate tools, so the creator entry and the texts are checked as
    // another program sees them.
    const QString sInfo = runTool(QStringLiteral("pdfinfo"), {sPdf});
    QVERIFY2(sInfo.contains(QRegularExpression(QStringLiteral("Creator:\\s+V&K Lumetra"))), qPrintable(sInfo));
    const QString sText = runTool(QStringLiteral("pdftotext"), {sPdf, QStringLiteral("-")});
    for (const char* pszPart : {"Statistics Printout", "V&K Lumetra", "Settings", "Points:", "1000 k",
                                "ZRM-Z00 4711", "FW"})
        QVERIFY2(sText.contains(QLatin1String(pszPart)), qPrintable(pszPart + QStringLiteral(" in ") + sText));
    const QString sProblem = WindowSteps::pageScreenshotProblem(sPdf, QStringLiteral("statistics-printout"));
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));

    // The plot box keeps 4:3: as wide as the page between the margins, or as
    // high as a short page leaves.
    CWindowReport cReport;
    cReport.lstRows << CWindowReport::Row() << CWindowReport::Row();
    // The side margins are 20 mm: 20 * 2480 / 210 is 236 pixels after truncation, so the box is
    // 2480 - 472 = 2008 wide and 2008 * 3 / 4 = 1506 high.
    const QRect cA4 = cReport.plotBox(QRect(0, 0, 2480, 3508), QSizeF(210, 297), 50);
    QCOMPARE(cA4.width(), 2480 - 2 * int(20 * 2480 / 210.0));
    QCOMPARE(cA4.height(), cA4.width() * 3 / 4);
    const QRect cShort = cReport.plotBox(QRect(0, 0, 2480, 1200), QSizeF(210, 100), 50);
    // Here the height is the limit. The bottom margin of 15 mm on a page of 100 mm and 1200 pixels
    // is 180, so the box ends at 1020. QRect::bottom() is the last row inside the box, hence the +
    // 1.
    QCOMPARE(cShort.bottom() + 1, 1200 - int(15 * 1200 / 100.0));
    QCOMPARE(cShort.width(), cShort.height() * 4 / 3);
    QVERIFY(cShort.width() < cA4.width());
}

void TestStatisticsDlg::imageFilesAndClipboard()
{
    QScopedPointer<StatisticsDlg> pDlg(window());
    plot(*pDlg)->setData({100, 10, 1, 0.1}, levels(4), 1e-3);
    QSignalSpy cMessages(pDlg.data(), &StatisticsDlg::send_message);
    const QString sDesktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QDir(sDesktop).removeRecursively();
    const QString sDay = QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    const QString sHome = QDir::homePath() + QLatin1Char('/');
    // The plain name must be free, since a second file of the same day gets a number, as the _2
    // below shows.
    QFile::remove(sHome + sDay + QStringLiteral(".png"));

    // No desktop folder: the home folder.
    pDlg->savetofile(false, false, 0, 0);
    QCOMPARE(cMessages.last().at(0).toString(), QStringLiteral("Graphics saved to %1.").arg(sHome + sDay + ".png"));
    QVERIFY(QFile::remove(sHome + sDay + QStringLiteral(".png")));

    QVERIFY(QDir().mkpath(sDesktop));
    const QString sFolder = sDesktop + QLatin1Char('/');
    pDlg->savetofile(false, false, 0, 0);
    // The first flag keeps the screen colours and the second goes with a size of the caller's own.
    // Here both are set, so the image is 320 by 100 on the dark background, while the call before
    // gives 800 by 600 on white.
    pDlg->savetofile(true, true, 320, 100);
    QCOMPARE(cMessages.last().at(0).toString(), QStringLiteral("Graphics saved to %1.").arg(sFolder + sDay + "_2.png"));
    const QImage cFirst(sFolder + sDay + QStringLiteral(".png"));
    const QImage cSecond(sFolder + sDay + QStringLiteral("_2.png"));
    QCOMPARE(cFirst.size(), QSize(800, 600));
    QCOMPARE(cSecond.size(), QSize(320, 100));
    // Print colours for the first, the screen's for the second.
    QCOMPARE(cFirst.pixelColor(10, 10), QColor(Qt::white));
    QCOMPARE(cSecond.pixelColor(10, 10), QColor(20, 30, 40));
    for (const QString& sFile : {sFolder + sDay + ".png", sFolder + sDay + "_2.png"}) {
        int iExit = -1;
        const QString sCheck = runTool(QStringLiteral("pngcheck"), {sFile}, &iExit);
        QVERIFY2(iExit == 0 && sCheck.startsWith(QStringLiteral("OK")), qPrintable(sCheck));
    }
    // A folder that cannot be written to.
    QFile::setPermissions(sDesktop, QFile::ReadOwner | QFile::ExeOwner);
    pDlg->savetofile(false, false, 0, 0);
    // The write permission is given back before any check can leave the case, and the removal of
    // the folder below needs it too.
    QFile::setPermissions(sDesktop, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // An account that may write regardless of permissions, such as root, still gets its file. The
    // failure message is expected only when no third file appeared.
    if (!QFileInfo(sFolder + sDay + QStringLiteral("_3.png")).exists())
        QCOMPARE(cMessages.last().at(0).toString(), QStringLiteral("Failed to save image."));
    QDir(sDesktop).removeRecursively();

    pDlg->copytoclipboard(false, true, 400, 300);
    QCOMPARE(cMessages.last().at(0).toString(), QStringLiteral("Graphics copied to clipboard"));
    const QImage cClip = QApplication::clipboard()->image();
    QCOMPARE(cClip.size(), QSize(400, 300));
    QCOMPARE(cClip.pixelColor(5, 5), QColor(Qt::white));
    // Copying in print colours must leave the plot in its screen colours.
    QCOMPARE(plot(*pDlg)->bPrint, false);
}

void TestStatisticsDlg::dataFile()
{
    QScopedPointer<StatisticsDlg> pDlg(window());
    plot(*pDlg)->setData({100, 10, 1}, {-30, -20, -10}, 2e-3);
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath(QStringLiteral("stat.csv"));
    CScriptedFileDialogs cDialogs;
    pDlg->savedata(QStringLiteral(";"));
    QVERIFY(!QFile::exists(sFile));
    cDialogs.push(sFile);
    m_cLog.take();
    pDlg->savedata(QStringLiteral(";"));
    // Index 1 is the second request; the cancelled one before it is index 0.
    QCOMPARE(cDialogs.requests().at(1).sTitle, QStringLiteral("Save data as"));
    QCOMPARE(cDialogs.requests().at(1).sFolder, QStringLiteral("/home/"));
    QCOMPARE(cDialogs.requests().at(1).sFilter, QStringLiteral("*.csv"));
    QCOMPARE(m_cLog.take(), QStringList({"Saving statistics data...", "Done."}));
    // Python's csv module reads the file independently. The four rows are a header and the three
    // points; the first level, -30, and the last value, 1, show that both columns are in order.
    const QString sRows = runTool(QStringLiteral("python3"),
                              {QStringLiteral("-c"),
                               QStringLiteral("import csv,sys\nrows=list(csv.reader(open(sys.argv[1]),delimiter=';'))\n"
                                              "print(len(rows), rows[0][0], float(rows[1][0]), float(rows[3][1]))"),
                               sFile});
    QCOMPARE(sRows.trimmed(), QStringLiteral("4 Pav -30.0 1.0"));
    // The folder does not exist, so opening the file fails, which must be logged as an error.
    cDialogs.push(cDir.filePath(QStringLiteral("missing/stat.csv")));
    pDlg->savedata(QStringLiteral(";"));
    QVERIFY(m_cLog.takeErrors().contains(QStringLiteral("Failed.")));
}

// A sensor of the new generation gives the curve but no average power (0 W):
// the plot's boxes and table, the printout and the data file show no level
// for it, and no reading made relative to it goes to the feeds.
void TestStatisticsDlg::visaSensorGivesNoAverage()
{
    // This case runs the window's own plot.
    const CStatisticsPlot::Factory fnRecording = CStatisticsPlot::factory();
    // The other factory is in place only while the window is built and is put back right after,
    // before any check can leave the case. Otherwise later windows would hold a CCcdfPlot, and the
    // cast in plot() would be wrong for them.
    CStatisticsPlot::factory() = [](QWidget* pParent) { return new CCcdfPlot(pParent); };
    QScopedPointer<StatisticsDlg> pDlg(window());
    CStatisticsPlot::factory() = fnRecording;
    answerDistributions();
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    auto* pMode = pDlg->getSettingsWidget()->findChild<QComboBox*>(QStringLiteral("cb_statmode"));
    QVERIFY(pMode);
    QTemporaryDir cDir;
    // Covers one mode for each function sent to the sensor: CCDF, PDF and CDF. The spies are made
    // anew in each pass, so they see only the results of that mode.
    for (const int iMode : {0, 2, 3}) {
        const QString sMode = pMode->itemText(iMode);
        pMode->setCurrentIndex(iMode);
        QSignalSpy cFeeds(pDlg.data(), &StatisticsDlg::datasink_send_data);
        CQueuedSignalSpy cResults(pDlg->worker(), &CMeasWorker::data_available);
        pDlg->start();
        QVERIFY2(QTest::qWaitFor([&]() { return cResults.size() > 1; }, 20000), qPrintable(sMode));
        pDlg->stop();
        QVERIFY(finished(*pDlg));
        for (const QList<QVariant>& lstArgs : cFeeds)
            QVERIFY2(!lstArgs.at(0).toString().startsWith(QLatin1String("Statistics:Reading"))
                         && lstArgs.at(0).toString() != QLatin1String("Statistics:Pav:W"),
                     qPrintable(sMode + ": " + lstArgs.at(0).toString()));

        // What the screen, the clipboard and the printout paint of the plot, as text of a PDF.
        const QString sPdf = cDir.filePath(QStringLiteral("plot%1.pdf").arg(iMode));
        {
            // The block ends the painter and then the writer, in reverse order of their
            // declaration. Only then is the PDF complete and ready for pdftotext.
            QPdfWriter cWriter(sPdf);
            QPainter cPainter(&cWriter);
            QRect cRect(0, 0, 900, 500);
            // Maps the 900 units of the plot's width to the width of the page and uses the same
            // factor for the height, so the proportions stay.
            cPainter.scale(cWriter.width() / 900.0, cWriter.width() / 900.0);
            pDlg->plot()->PaintToObj(cPainter, cRect);
        }
        const QString sText = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), sPdf, QStringLiteral("-")});
        // The curve of 500 points is there; its boxes show no level.
        QVERIFY2(sText.contains(QLatin1String("500 pnts")) && sText.contains(QLatin1String("Pav"))
                     && sText.contains(QLatin1String("---")),
                 qPrintable(sMode + ": " + sText));
        QVERIFY2(!sText.contains(QLatin1String("290")) && !sText.contains(QLatin1String("308")), qPrintable(sMode + ": " + sText));

        // The data file: an empty field for the average.
        const QString sFile = cDir.filePath(QStringLiteral("stat%1.csv").arg(iMode));
        CScriptedFileDialogs cDialogs;
        cDialogs.push(sFile);
        pDlg->savedata(QStringLiteral(";"));
        QFile cFile(sFile);
        QVERIFY(cFile.open(QIODevice::ReadOnly));
        QVERIFY2(cFile.readAll().startsWith("Average Power /dBm \n\nLevel /dBm"), qPrintable(sMode));
    }
    const QString sPdf = cDir.filePath(QStringLiteral("report.pdf"));
    CScriptedPrintDialogs cDialogs;
    cDialogs.push(sPdf);
    pDlg->hardcopy(false, 800, 600);
    const QString sProblem = WindowSteps::pageScreenshotProblem(sPdf, QStringLiteral("statistics-printout-no-average"));
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
}

// The counterpart of visaSensorGivesNoAverage: with a sensor that gives an average, the Pav feed
// has to be sent, come first and be above 0. The picture is taken after the stop, with the last
// result still on the plot.
void TestStatisticsDlg::liveScreenshot()
{
    QScopedPointer<StatisticsDlg> pDlg(window());
    QVERIFY(pDlg->setSensor(QStringLiteral("ZRM-Z00"), QStringLiteral("1"), QString()));
    QSignalSpy cFeeds(pDlg.data(), &StatisticsDlg::datasink_send_data);
    pDlg->start();
    QVERIFY(QTest::qWaitFor([&]() { return plot(*pDlg)->iData > 0; }, 20000));
    pDlg->stop();
    QVERIFY(finished(*pDlg));
    // The simulated sensor gives an average: each result sends it first.
    QVERIFY(!cFeeds.isEmpty());
    QCOMPARE(cFeeds.at(0).at(0).toString(), QStringLiteral("Statistics:Pav:W"));
    QVERIFY(cFeeds.at(0).at(1).toDouble() > 0.0);
    const QString sProblem = WindowSteps::screenshotWithSettings(*pDlg, QSize(920, 520), QStringLiteral("statistics"));
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
}

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestStatisticsDlg)
#include "tst_statisticsdlg.moc"
