// The data logger window offscreen: its answers to the main window, the
// source and channel lists, the start checks, the receive rules, the settings
// group on disk, the enabling rules, the feed boxes and the chart.
#include "CLayoutCheck.h"
#include "CMessageBoxes.h"
#include "CScreenshot.h"
#include "CStyleSheetRepository.h"
#include "DataLogDlgCase.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using namespace DataLogFixture;

namespace {

// One step of a receive case. receiveRules() first moves the program clock by iAdvanceMs and then
// delivers the value with the source's own stamp dTime, so a row can let the two times drift
// apart.
struct CTelegram
{
    QString sName;
    double dValue;
    double dTime;
    qint64 iAdvanceMs; // program clock step before the telegram
};

// The averages of the fresh (not old) channels of every line, in order.
QList<double> freshAverages(const CLogTable& cTable, int iChannels)
{
    // Lines are walked in file order and the channels within a line in ascending order, so an
    // expected list has to be written line by line, not in the order the telegrams were sent.
    QList<double> lstAverages;
    for (int iRow = 0; iRow < cTable.lstValues.size(); ++iRow) {
        // A status such as "Old Data 1 3" loses its first nine characters, "Old Data ", and splits
        // into "1" and "3". An empty status gives an empty list, which makes all channels of that
        // line fresh.
        const QStringList lstOld = cTable.lstStatus[iRow].mid(9).split(' ', Qt::SkipEmptyParts);
        for (int k = 0; k < iChannels; ++k) {
            // Column 0 holds the interval end, followed by minimum, maximum and average per
            // channel. Channel 2 (k = 1) thus has its average in column 1 + 3 + 2 = 6. Old
            // averages only repeat an earlier interval and are left out.
            if (!lstOld.contains(QString::number(k + 1)))
                lstAverages << cTable.lstValues[iRow].value(1 + 3 * k + 2);
        }
    }
    return lstAverages;
}

} // namespace

// Lets the telegram list travel as a test data column, which QtTest keeps by meta type. It has to
// stand at global scope, after CTelegram and before the first addColumn or QFETCH with this type.
Q_DECLARE_METATYPE(QList<CTelegram>)

class TestDataLogDlg : public QObject, private CDataLogDlgCase
{
    Q_OBJECT

private slots:
    // QtTest calls init() and cleanup() around each test function and each data row, so begin()
    // and end() of the fixture bracket a row, not the whole run.
    void init() { begin(); }
    void cleanup() { end(); }
    void answersTheMainWindow();
    void sourcesAndChannelItems();
    void refusedStartsKeepThePreviousLog_data();
    void refusedStartsKeepThePreviousLog();
    void receiveRules_data();
    void receiveRules();
    void allStoppedAndClearingStop();
    void chartWithoutStoreStopsWithError();
    void settingsDefaultsAndRoundTrip();
    void boxNamesTheSourceAndTheLogStart();
    void enablingRules();
    void feedBoxesShowTheirEntries();
    void chartGivesEachChannelRoom();
    void chartAtTheNarrowestWindow();
    void screenshots();
};

void TestDataLogDlg::answersTheMainWindow()
{
    // The parent gets its size before the dialog is built, because the dialog is expected to have
    // taken over 700 x 500 by the end of its constructor.
    QWidget cParent;
    cParent.resize(700, 500);
    DataLogDlg cDlg(&cParent);
    QCOMPARE(cDlg.size(), QSize(700, 500));
    QCOMPARE(cDlg.getMyName(), QString("Data Log"));
    QVERIFY(cDlg.getIcon().isNull());
    // Compared by position with the expected list below, so a question added here needs its answer
    // at the same place there. The answers that are true belong to the menu entry, settings, save
    // data, print, clipboard and data sink.
    const QList<bool> lstFlags = {cDlg.isRunning(),      cDlg.isEnabled(),           cDlg.hasMenuEntry(),
                                  cDlg.hasSettings(),    cDlg.hasToolbarButton(),    cDlg.canSaveData(),
                                  cDlg.canPrint(),       cDlg.canCopyToClipboard(),  cDlg.canSaveToFile(),
                                  cDlg.isMeasurementWindow(), cDlg.isDataSink(), cDlg.dimGeneralSettings()};
    QCOMPARE(lstFlags, (QList<bool>{false, false, true, true, false, true, true, true, false, false, true, false}));
    QVERIFY(cDlg.getSettingsWidget());
    // Finding the eighth channel box below the settings widget shows that the channel choice sits
    // on the settings page, which the main window can host apart from the dialog.
    QVERIFY(cDlg.getSettingsWidget()->findChild<QComboBox*>("cb_ch_8"));
    QVERIFY(control<QToolButton>(cDlg, "pb_start")->isEnabled());
    QVERIFY(!control<QToolButton>(cDlg, "pb_stop")->isEnabled());
    // This minimum of one minute keeps a capture time of zero out of the editor. The "time" case
    // of the refused starts has to lower it before it can enter 0:00.
    QCOMPARE(control<QTimeEdit>(cDlg, "te_logtime")->minimumTime(), QTime(0, 1));
    QtNumericEdit* pStep = control<QtNumericEdit>(cDlg, "le_timestep");
    QCOMPARE(pStep->getMinVal(), 0.1);
    QCOMPARE(pStep->getMaxVal(), 600.0);
    QCOMPARE(pStep->getDoubleValue(), 1.0);
    // Before a source is known the boxes have no current entry at all, hence -1. "OFF" comes with
    // the first source's list, where it stands at index 0.
    for (int i = 1; i <= 8; ++i) {
        QCOMPARE(channel(cDlg, i)->currentIndex(), -1);
        QCOMPARE(channel(cDlg, i)->toolTip(), QString("Feed for channel %1").arg(i));
    }
    // The main window's headline and the start of a source leave the log idle.
    cDlg.slot_datasink_setHeadline("Continuous");
    cDlg.slot_datasink_init();
    QVERIFY(!cDlg.logRunning());
    // At least the chart's minimum; wider and higher where its strips' texts need it.
    const QSize cHint = cDlg.chart()->minimumSizeHint();
    QVERIFY2(cHint.width() >= 200 && cHint.height() >= 200,
             qPrintable(QString("%1 x %2").arg(cHint.width()).arg(cHint.height())));
}

void TestDataLogDlg::sourcesAndChannelItems()
{
    DataLogDlg cDlg;
    // The source box fills itself from the configure calls: a name "source:feed:unit" adds the
    // source when it is new and collects the feed for it.
    QComboBox* pSource = control<QComboBox>(cDlg, "cb_measurement");
    // The first source is chosen with the feeds known by then.
    cDlg.slot_datasink_configure("M1:Pav:W");
    QCOMPARE(pSource->currentText(), QString("M1"));
    // Two entries are "OFF" and "Pav [W]", the one feed known when M1 became the current source.
    QCOMPARE(channel(cDlg, 1)->count(), 2);
    // Feeds that arrive after the choice are collected but do not touch the lists on display, so
    // the count is still 2 after these calls. They appear once the source is selected again.
    cDlg.slot_datasink_configure("M1:Average:1");
    cDlg.slot_datasink_configure("M1:Pav:W");
    for (int i = 2; i <= 12; ++i)
        cDlg.slot_datasink_configure(QString("M%1:x:dB").arg(i));
    // Twelve sources were announced, M1 to M12, but the box takes eleven. The last index, 10, is
    // M11; M12 is missing from the box although its feeds are kept.
    QCOMPARE(pSource->count(), 11);
    QCOMPARE(pSource->itemText(10), QString("M11"));
    QCOMPARE(channel(cDlg, 1)->count(), 2);

    // A new choice lists every feed of the source, duplicates counted.
    cDlg.selectMeasurement("M1");
    for (int i = 1; i <= 8; ++i) {
        QComboBox* pChannel = channel(cDlg, i);
        // The capacity follows the list: "OFF" plus the three collected feeds of M1 make 4. The
        // repeated "Pav:W" counts as a feed of its own.
        QCOMPARE(pChannel->maxCount(), 4);
        QCOMPARE(pChannel->currentIndex(), 0);
        QStringList lstTexts, lstNames, lstUnits;
        for (int k = 0; k < pChannel->count(); ++k) {
            lstTexts << pChannel->itemText(k);
            // Name and unit are kept apart in the item data, while the visible text joins them as
            // "Pav [W]". The unit "1" is left out of the text, so "Average" stands alone. The
            // settings store name and unit from this pair.
            lstNames << pChannel->itemData(k, Qt::UserRole).toString();
            lstUnits << pChannel->itemData(k, Qt::UserRole + 1).toString();
        }
        QCOMPARE(lstTexts, (QStringList{"OFF", "Pav [W]", "Average", "Pav [W]"}));
        QCOMPARE(lstNames, (QStringList{"OFF", "Pav", "Average", "Pav"}));
        QCOMPARE(lstUnits, (QStringList{"1", "W", "1", "W"}));
    }
    // The twelfth measurement's feeds were collected all the same.
    cDlg.selectMeasurement("M12");
    // Index 1 is the first entry after "OFF". That it holds M12's feed shows selectMeasurement()
    // works from the collected feeds, not from what the source box offers.
    QCOMPARE(channel(cDlg, 3)->itemText(1), QString("x [dB]"));
}

void TestDataLogDlg::refusedStartsKeepThePreviousLog_data()
{
    // sCase picks the obstacle built in the test function. lstErrors holds the messages with a
    // fixed text; the two open failures raise a second one with the system's reason, which is
    // checked separately.
    QTest::addColumn<QString>("sCase");
    QTest::addColumn<QStringList>("lstErrors");
    QTest::newRow("capture time 0") << "time" << QStringList{"Invalid max. data log time specified."};
    QTest::newRow("interval") << "interval" << QStringList{"Invalid value for time step specified."};
    QTest::newRow("empty name") << "empty" << QStringList{"Log file name cannot be empty."};
    QTest::newRow("missing folder") << "missing" << QStringList{"Failed to open target file."};
    QTest::newRow("through a regular file") << "through" << QStringList{"Failed to open target file."};
}

void TestDataLogDlg::refusedStartsKeepThePreviousLog()
{
    QFETCH(QString, sCase);
    QFETCH(QStringList, lstErrors);
    DataLogDlg cDlg;
    prepare(cDlg);
    // A complete first log gives the refused start something to lose: four values at 0, 0.5, 1.0
    // and 1.5 s, so the chart's newest time is 1.5.
    cDlg.gui_start();
    for (int i = 0; i < 4; ++i)
        cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.5, i * 0.5);
    cDlg.gui_stop();
    const double dNewest = cDlg.chart()->newestTime();
    QCOMPARE(dNewest, 1.5);

    // A regular file that is later used as if it were a folder. "plain/log.csv" cannot be opened
    // because one part of its path is not a directory.
    const QString sPlain = m_cDir.filePath("plain");
    QFile cPlain(sPlain);
    QVERIFY(cPlain.open(QIODevice::WriteOnly));
    cPlain.close();
    QString sFile = m_cDir.filePath("log.csv");
    if (sCase == "missing")
        sFile = m_cDir.filePath("missing/log.csv");
    else if (sCase == "through")
        sFile = sPlain + "/log.csv";
    else if (sCase == "empty")
        sFile.clear();
    // For the "empty" case the dialog is prepared with the name "x" and the field is cleared
    // afterwards, so that the start meets an empty name with the remaining controls set as in the
    // other cases.
    prepare(cDlg, sFile.isEmpty() ? QString("x") : sFile);
    if (sCase == "empty")
        control<QPlainTextEdit>(cDlg, "le_filename")->clear();
    if (sCase == "time") {
        // The editor does not take 0:00 while its minimum is 0:01, so the minimum has to go first.
        // The start check is thereby tested by itself, without the control's own limit in front of
        // it.
        control<QTimeEdit>(cDlg, "te_logtime")->setMinimumTime(QTime(0, 0));
        control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(0, 0));
    }
    if (sCase == "interval") {
        // Same order as for the time: 0.05 s lies below the field's minimum of 0.1 s and can be
        // entered only after the limit is lowered.
        control<QtNumericEdit>(cDlg, "le_timestep")->setMinVal(0.0);
        control<QtNumericEdit>(cDlg, "le_timestep")->setVal(0.05);
    }
    QSignalSpy cStarted(&cDlg, &DataLogDlg::log_started);
    // Called for its side effect. It takes away the messages gathered so far, so that lstGot holds
    // those of the refused start alone.
    errors();
    cDlg.gui_start();
    QStringList lstGot = errors();
    if (sCase == "missing" || sCase == "through") {
        QCOMPARE(lstGot.size(), 2);
        // takeLast() removes the detailed message from the list while checking it, which leaves
        // the fixed text for the comparison below. Just its beginning is compared, since the
        // reason after the colon comes from the system.
        QVERIFY2(lstGot.takeLast().startsWith("Cannot open log file '" + sFile + "': "), qPrintable(sFile));
    }
    QCOMPARE(lstGot, lstErrors);
    QVERIFY(!cDlg.logRunning());
    QCOMPARE(cStarted.size(), 0);
    // Still 1.5: a start must pass its checks, the opening of the file included, before the chart
    // gives up the previous log.
    QCOMPARE(cDlg.chart()->newestTime(), dNewest);
    QVERIFY(control<QToolButton>(cDlg, "pb_start")->isEnabled());
    QVERIFY(control<QComboBox>(cDlg, "cb_measurement")->isEnabled());
}

void TestDataLogDlg::receiveRules_data()
{
    // The columns give the telegrams, the power option, the one expected message (empty when the
    // log must run on), the fresh averages as freshAverages() orders them, and the chart's newest
    // time in seconds since the log's start.
    QTest::addColumn<QList<CTelegram>>("lstSent");
    QTest::addColumn<bool>("bLogPower");
    QTest::addColumn<QString>("sError");
    QTest::addColumn<QList<double>>("lstLogged");
    QTest::addColumn<double>("dNewest");
    const QString sPav = "Continuous:Pav:W";
    // With intervals of 0.1 s, 0.001 and 16 fall into the first line and 0.002, at 0.25 s, into
    // the third. The second line holds old data alone and adds nothing to the expected list.
    QTest::newRow("W and 1 as they come")
        << QList<CTelegram>{{sPav, 0.001, 0.0, 0}, {"Continuous:Average:1", 16, 0.0625, 0}, {sPav, 0.002, 0.25, 0}}
        << false << QString() << QList<double>{0.001, 16, 0.002} << 0.25;
    // 1 W is 1000 mW and becomes 30 dBm; the unitless 0.01 becomes -20 dB. 0 W has no logarithm
    // and gets the floor, and -250 dBm is raised to the same floor. The level was sent before the
    // average but is on channel 3, so it comes after it in the line.
    QTest::newRow("log power: 0 W and -250 dBm give -199.99")
        << QList<CTelegram>{{sPav, 0.0, 0.0, 0}, {"Continuous:Lev:dBm", -250, 0.0625, 0},
                            {"Continuous:Average:1", 0.01, 0.0625, 0}, {sPav, 1.0, 0.25, 0}}
        << true << QString() << QList<double>{-199.99, -20, -199.99, 30} << 0.25;
    QTest::newRow("other source ignored")
        << QList<CTelegram>{{"Trace:Pav:W", 5, 0.0, 0}, {sPav, 1, 0.0, 0}} << false << QString()
        << QList<double>{1} << 0.0;
    // The ignored Ppk telegram must not set the time origin either. The first value that counts is
    // stamped 0.125 and lands at 0.0; counted from the Ppk stamp it would land at 0.125.
    QTest::newRow("feed on no channel ignored")
        << QList<CTelegram>{{"Continuous:Ppk:W", 5, 0.0, 0}, {sPav, 2, 0.125, 0}} << false << QString()
        << QList<double>{2} << 0.0;
    // "Other:only" lacks its third part. It stops the log although telegrams of another source are
    // otherwise ignored, so the form of the name is checked before the source. The value 1 is not
    // in the file, because its interval was still open at the stop.
    QTest::newRow("malformed name stops, whatever the source")
        << QList<CTelegram>{{sPav, 1, 0.0, 0}, {"Other:only", 1, 0.25, 0}} << false
        << "Invalid data telegram send to data log." << QList<double>{} << 0.0;
    // Stamps 1.0 and 1.25 become 0 and 0.25 s. The second closes the line with value 1; value 2 is
    // lost with its open interval when 1.125 stops the log, and the newest time remains 0.25.
    QTest::newRow("older time stamp stops")
        << QList<CTelegram>{{sPav, 1, 1.0, 0}, {sPav, 2, 1.25, 0}, {sPav, 3, 1.125, 0}} << false
        << "Data log telegrams received in wrong order." << QList<double>{1} << 0.25;
    // Both values share one stamp and one interval, so they are logged as their mean, (1 + 3) / 2
    // = 2.
    QTest::newRow("equal time stamp accepted")
        << QList<CTelegram>{{sPav, 1, 1.0, 0}, {sPav, 3, 1.0, 0}} << false << QString() << QList<double>{2} << 0.0;
    // The first stamp, 10.0, arrives 2 s after the start and is placed at 2.0, an offset of 8. The
    // next, 10.5, keeps this offset and lands at 2.5 although the program clock has not moved.
    QTest::newRow("first value aligned to its arrival")
        << QList<CTelegram>{{sPav, 1, 10.0, 2000}, {sPav, 2, 10.5, 0}} << false << QString()
        << QList<double>{1, 2} << 2.5;
    // Stamp 1.0 arrives at 3.0 s, which makes the offset -2. A fixed offset would put 1.25 at
    // 3.25; placed by its own arrival, 125 ms later, it lands at 3.125.
    QTest::newRow("negative offset aligns every value anew")
        << QList<CTelegram>{{sPav, 1, 1.0, 3000}, {sPav, 2, 1.25, 125}} << false << QString()
        << QList<double>{1, 2} << 3.125;
}

void TestDataLogDlg::receiveRules()
{
    QFETCH(QList<CTelegram>, lstSent);
    QFETCH(bool, bLogPower);
    QFETCH(QString, sError);
    QFETCH(QList<double>, lstLogged);
    QFETCH(double, dNewest);
    // With the manual clock, time passes through advanceMs() alone, which makes the arrival times
    // exact. It has to be switched before the start, since the log counts from there.
    CClock::setManual(true);
    const QString sFile = m_cDir.filePath("receive.csv");
    DataLogDlg cDlg;
    prepare(cDlg, sFile, 0.1, bLogPower);
    cDlg.gui_start();
    QVERIFY(cDlg.logRunning());
    errors();
    for (const CTelegram& c : lstSent) {
        CClock::advanceMs(c.iAdvanceMs);
        cDlg.slot_datasink_receive_data(c.sName, c.dValue, c.dTime);
    }
    // An empty sError stands for two expectations at once: the log is still running and no message
    // was raised.
    QCOMPARE(cDlg.logRunning(), sError.isEmpty());
    QCOMPARE(errors(), sError.isEmpty() ? QStringList() : QStringList{sError});
    QCOMPARE(cDlg.chart()->newestTime(), dNewest);
    if (cDlg.logRunning()) {
        // One more value a second later closes the intervals before it.
        CClock::advanceMs(1000);
        // The stamp moves on by the same second as the clock, which keeps the telegram in order
        // under either way of aligning. Its 0.0 opens an interval that gui_stop() drops, so the
        // value appears in no expected list.
        cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.0, lstSent.last().dTime + 1.0);
        cDlg.gui_stop();
    }
    // Read after the log has ended in both branches: by gui_stop() above or by the dialog itself
    // when a telegram was refused.
    const CLogTable cTable = readLog(sFile);
    QVERIFY2(cTable.sError.isEmpty(), qPrintable(cTable.sError));
    QCOMPARE(freshAverages(cTable, 3), lstLogged);
}

void TestDataLogDlg::allStoppedAndClearingStop()
{
    DataLogDlg cDlg;
    prepare(cDlg);
    QSignalSpy cStarted(&cDlg, &DataLogDlg::log_started);
    QSignalSpy cStopped(&cDlg, &DataLogDlg::log_stopped);
    cDlg.gui_start();
    QCOMPARE(cStarted.size(), 1);
    // isRunning() answers for a measurement and stays false during a log. logRunning() is the
    // question to ask about the log itself.
    QVERIFY(!cDlg.isRunning());
    // The end of the measurements ends the log as well, with one log_stopped signal, just as the
    // user's stop would.
    cDlg.all_stopped();
    QVERIFY(!cDlg.logRunning());
    QCOMPARE(cStopped.size(), 1);
    // A second end reported changes nothing, and nothing starts the log again.
    cDlg.all_stopped();
    cDlg.slot_datasink_init();
    QCOMPARE(cStopped.size(), 1);
    QVERIFY(!cDlg.logRunning());

    // The answers are used up in the order pushed: No for the first clearing and Yes for the
    // second. They have to be in place before ClearAction() asks.
    CScriptedMessageBoxes cBoxes;
    cBoxes.push(QMessageBox::No);
    cBoxes.push(QMessageBox::Yes);
    cDlg.gui_start();
    cDlg.slot_datasink_receive_data("Continuous:Pav:W", 1.0, 0.0);
    // Clearing the chart during a log asks first. No leaves the log running; Yes, at the next
    // call, stops it and counts as a second log_stopped.
    cDlg.chart()->ClearAction();
    QVERIFY(cDlg.logRunning());
    cDlg.chart()->ClearAction();
    QVERIFY(!cDlg.logRunning());
    QCOMPARE(cStopped.size(), 2);
    QCOMPARE(cBoxes.requests().size(), 2);
}

void TestDataLogDlg::chartWithoutStoreStopsWithError()
{
    CScriptedMessageBoxes cBoxes;
    // The allocator is shared by all charts, so the replacement is in force just while this dialog
    // builds its chart. It is put back at once, before any check could leave the function early.
    const CWidgetLog::Allocator pfnSaved = CWidgetLog::storeAllocator();
    CWidgetLog::storeAllocator() = [](std::size_t) -> void* { return nullptr; };
    DataLogDlg cDlg;
    CWidgetLog::storeAllocator() = pfnSaved;
    QVERIFY(cDlg.chart()->storeMissing());
    prepare(cDlg);
    cDlg.gui_start();
    // A missing store does not prevent the start. It is noticed when the first telegram is to be
    // added, which then ends the log with the message below.
    QVERIFY(cDlg.logRunning());
    errors();
    cDlg.slot_datasink_receive_data("Continuous:Pav:W", 1.0, 0.0);
    QVERIFY(!cDlg.logRunning());
    QCOMPARE(errors(), QStringList{"Cannot add data telegram to log memory."});
}

void TestDataLogDlg::settingsDefaultsAndRoundTrip()
{
    const QString sIni = m_cDir.filePath("settings.ini");
    {
        DataLogDlg cDlg;
        for (const QString& sFeed : feeds())
            cDlg.slot_datasink_configure(sFeed);
        // A settings file without keys makes readSettings() fall back to its defaults. The feeds
        // were announced before, because the source and channel boxes can select only what they
        // list.
        QSettings cEmpty(m_cDir.filePath("empty.ini"), QSettings::IniFormat);
        cDlg.readSettings(&cEmpty);
        QCOMPARE(control<QTimeEdit>(cDlg, "te_logtime")->time(), QTime(0, 5));
        QCOMPARE(control<QSpinBox>(cDlg, "sb_days")->value(), 0);
        QCOMPARE(control<QComboBox>(cDlg, "cb_measurement")->currentText(), QString("Continuous"));
        QCOMPARE(channel(cDlg, 1)->currentText(), QString("OFF"));
        QVERIFY(!control<QCheckBox>(cDlg, "cb_logfile")->isChecked());
        QCOMPARE(control<QPlainTextEdit>(cDlg, "le_filename")->toPlainText(), QString("lma-%m-%d-%t.csv"));
        QCOMPARE(control<QtNumericEdit>(cDlg, "le_timestep")->getDoubleValue(), 1.0);
        QVERIFY(control<QCheckBox>(cDlg, "cb_logpower")->isChecked());

        // Values unlike the defaults checked above, so that a setting that is not stored or not
        // read back shows as a difference.
        prepare(cDlg, "$h/x.csv", 2.5, true);
        control<QComboBox>(cDlg, "cb_measurement")->setCurrentText("Trace");
        // Choosing "Trace" rebuilt the channel lists and set them to "OFF". The channel therefore
        // has to be chosen after the source; index 1 is Trace's first feed.
        channel(cDlg, 2)->setCurrentIndex(1);
        control<QSpinBox>(cDlg, "sb_days")->setValue(3);
        control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(7, 42));
        // QSettings writes its changes out at the latest when it is destroyed, which the end of
        // this scope brings about before the file is read below.
        QSettings cOut(sIni, QSettings::IniFormat);
        cDlg.writeSettings(&cOut);
    }
    QSettings cRaw(sIni, QSettings::IniFormat);
    cRaw.beginGroup("Log");
    QCOMPARE(cRaw.value("log.val.meas").toString(), QString("Trace"));
    // A channel is stored as "name:unit" from its item data, not by index or visible text. "OFF"
    // carries the unit 1 and is stored like a feed.
    QCOMPARE(cRaw.value("log.val.ch1").toString(), QString("OFF:1"));
    QCOMPARE(cRaw.value("log.val.ch2").toString(), QString("Pav:W"));
    // The capture time is split over three keys: 7 hours, 42 minutes and, from the separate box, 3
    // days.
    QCOMPARE(cRaw.value("log.val.h").toInt(), 7);
    QCOMPARE(cRaw.value("log.val.m").toInt(), 42);
    QCOMPARE(cRaw.value("log.val.d").toInt(), 3);
    QCOMPARE(cRaw.value("log.state.file").toInt(), 1);
    QCOMPARE(cRaw.value("log.val.file").toString(), QString("$h/x.csv"));
    QCOMPARE(cRaw.value("log.val.step").toDouble(), 2.5);
    QCOMPARE(cRaw.value("log.val.logpow").toInt(), 1);
    cRaw.endGroup();
    QVERIFY(cRaw.childGroups().contains("LogView"));

    // Read back into a window whose source offers the stored channels, and
    // one that offers none of them.
    cRaw.setValue("Log/log.val.ch3", "Gone:W");
    // Brings the foreign channel "Gone:W" to disk before the second window reads. Trace does not
    // offer it, so channel 3 has to come back as "OFF" while channel 2 finds its feed.
    cRaw.sync();
    DataLogDlg cBack;
    for (const QString& sFeed : feeds())
        cBack.slot_datasink_configure(sFeed);
    QSettings cIn(sIni, QSettings::IniFormat);
    cBack.readSettings(&cIn);
    QCOMPARE(control<QComboBox>(cBack, "cb_measurement")->currentText(), QString("Trace"));
    QCOMPARE(channel(cBack, 2)->currentText(), QString("Pav [W]"));
    QCOMPARE(channel(cBack, 3)->currentText(), QString("OFF"));
    QCOMPARE(control<QTimeEdit>(cBack, "te_logtime")->time(), QTime(7, 42));
    QCOMPARE(control<QSpinBox>(cBack, "sb_days")->value(), 3);
    QVERIFY(control<QCheckBox>(cBack, "cb_logfile")->isChecked());
    QCOMPARE(control<QtNumericEdit>(cBack, "le_timestep")->getDoubleValue(), 2.5);
}

// The chart's box names the log's source and the start of the last log:
// before the first start none, whatever the main window started, and after
// a restart the source read from the settings.
void TestDataLogDlg::boxNamesTheSourceAndTheLogStart()
{
    const QString sIni = m_cDir.filePath("box.ini");
    {
        DataLogDlg cDlg;
        QCOMPARE(cDlg.chart()->headLine(), QString("---"));
        QVERIFY(!cDlg.chart()->startTime().isValid());
        prepare(cDlg);
        // The headline of the main window names what was started there. The chart's box keeps the
        // log's own source, "Continuous", and goes on doing so during a log.
        cDlg.slot_datasink_setHeadline("Multi Channel");
        QCOMPARE(cDlg.chart()->headLine(), QString("Continuous"));
        QVERIFY(!cDlg.chart()->startTime().isValid());
        control<QComboBox>(cDlg, "cb_measurement")->setCurrentText("Trace");
        QCOMPARE(cDlg.chart()->headLine(), QString("Trace"));
        // The change of source put the channels back to "OFF", so one is given a feed again before
        // the start.
        channel(cDlg, 1)->setCurrentIndex(1);

        const QDateTime cBefore = QDateTime::currentDateTime();
        cDlg.gui_start();
        QVERIFY(cDlg.logRunning());
        const QDateTime cStart = cDlg.chart()->startTime();
        // The start must lie between the two clock readings around gui_start(), with one
        // millisecond allowed at the lower end.
        QVERIFY(cStart >= cBefore.addMSecs(-1) && cStart <= QDateTime::currentDateTime());
        cDlg.slot_datasink_setHeadline("Multi Channel");
        QCOMPARE(cDlg.chart()->headLine(), QString("Trace"));
        cDlg.gui_stop();
        // The chart keeps the last log, and names it until another source is chosen.
        QCOMPARE(cDlg.chart()->startTime(), cStart);
        QCOMPARE(cDlg.chart()->headLine(), QString("Trace"));
        QSettings cOut(sIni, QSettings::IniFormat);
        cDlg.writeSettings(&cOut);
    }
    DataLogDlg cBack;
    for (const QString& sFeed : feeds())
        cBack.slot_datasink_configure(sFeed);
    QSettings cIn(sIni, QSettings::IniFormat);
    cBack.readSettings(&cIn);
    QCOMPARE(cBack.chart()->headLine(), QString("Trace"));
    // The settings bring back the source but not the time of the last log, so a new window names
    // "Trace" with no start.
    QVERIFY(!cBack.chart()->startTime().isValid());
    cBack.resize(615, 545);
    cBack.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cBack));
    QCOMPARE(saveScreenshot(cBack, "datalog_before_start"), QString());
}

void TestDataLogDlg::enablingRules()
{
    DataLogDlg cDlg;
    prepare(cDlg);
    // These three follow the log file box while no log runs. The controls in the next list are
    // enabled whatever that box says, and a running log disables both groups.
    const QList<QWidget*> lstFileControls = {control<QPlainTextEdit>(cDlg, "le_filename"),
                                             control<QPushButton>(cDlg, "pb_selectfile"),
                                             control<QtNumericEdit>(cDlg, "le_timestep")};
    const QList<QWidget*> lstOthers = {control<QComboBox>(cDlg, "cb_measurement"), channel(cDlg, 1),
                                       channel(cDlg, 8), control<QToolButton>(cDlg, "pb_start"),
                                       control<QSpinBox>(cDlg, "sb_days"), control<QTimeEdit>(cDlg, "te_logtime"),
                                       control<QCheckBox>(cDlg, "cb_logpower"), control<QCheckBox>(cDlg, "cb_logfile")};
    // Returns the states as one vector, so a single comparison covers a whole group and a control
    // that differs shows by its position.
    const auto enabled = [](const QList<QWidget*>& lst) {
        QVector<bool> lstOn;
        for (QWidget* p : lst)
            lstOn << p->isEnabled();
        return lstOn;
    };
    QCheckBox* pLogFile = control<QCheckBox>(cDlg, "cb_logfile");
    QToolButton* pStop = control<QToolButton>(cDlg, "pb_stop");
    QCOMPARE(enabled(lstFileControls), QVector<bool>(3, false));
    pLogFile->setChecked(true);
    QCOMPARE(enabled(lstFileControls), QVector<bool>(3, true));
    pLogFile->setChecked(false);
    QCOMPARE(enabled(lstFileControls), QVector<bool>(3, false));

    control<QToolButton>(cDlg, "pb_start")->click();
    QVERIFY(cDlg.logRunning());
    QCOMPARE(enabled(lstFileControls), QVector<bool>(3, false));
    QCOMPARE(enabled(lstOthers), QVector<bool>(lstOthers.size(), false));
    QVERIFY(pStop->isEnabled());
    pStop->click();
    QVERIFY(!cDlg.logRunning());
    // After a stop the file controls are enabled whatever the box says ...
    QCOMPARE(enabled(lstFileControls), QVector<bool>(3, true));
    QCOMPARE(enabled(lstOthers), QVector<bool>(lstOthers.size(), true));
    QVERIFY(!pStop->isEnabled());
    // ... until the box is toggled.
    pLogFile->setChecked(true);
    // The enabling hangs on the box changing its state. It was already off after the stop, and
    // setting it off again would change nothing, so it is switched on first.
    pLogFile->setChecked(false);
    QCOMPARE(enabled(lstFileControls), QVector<bool>(3, false));
}

void TestDataLogDlg::feedBoxesShowTheirEntries()
{
    // The settings page as the main window hosts it, in a scroll area under
    // the application style sheet; the feeds of the multi-channel, trace and
    // over-the-air windows, some wider than the page.
    qApp->setStyleSheet(CStyleSheetRepository::createAppStylesheet());
    // The area owns the page from setWidget() on, although the page belongs to the dialog. It has
    // to be taken out and handed back at the end.
    QScrollArea cArea;
    cArea.setWidgetResizable(true);
    cArea.resize(300, 500);
    DataLogDlg cDlg;
    QWidget& cPage = *cDlg.getSettingsWidget();
    cArea.setWidget(&cPage);
    QStringList lstFeeds;
    for (int i = 1; i <= 16; ++i)
        lstFeeds << QStringLiteral("Multi:Ch %1:W").arg(i);
    lstFeeds << "Multi:Math 2:1" << "Trace:Gate Pav:W" << "Trace:Mkr D4 dP:1" << "Trace:Pulse Ptop:dBm"
             << "Trace:Falling Edge:s";
    for (int i = 1; i <= 4; ++i)
        for (int a = 1; a <= 3; ++a)
            lstFeeds << QStringLiteral("OTA Multi:Ch %1 Ant %2:W").arg(i).arg(a);
    for (const QString& sFeed : qAsConst(lstFeeds))
        cDlg.slot_datasink_configure(sFeed);
    cArea.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cArea));
    for (const QString& sSource : {QStringLiteral("Multi"), QStringLiteral("Trace"), QStringLiteral("OTA Multi")}) {
        control<QComboBox>(cDlg, "cb_measurement")->setCurrentText(sSource);
        QVERIFY(channel(cDlg, 1)->count() > 1);
        // The layout follows the new entries through the event loop, so the width is waited for
        // and not read once. Texts measured earlier would be judged at the old width.
        QTRY_VERIFY(cPage.width() >= cPage.minimumSizeHint().width());
        for (int k = 1; k <= 8; ++k) {
            QComboBox* pBox = channel(cDlg, k);
            for (int j = 0; j < pBox->count(); ++j) {
                // Each entry is made the current one, since a box shows just this text;
                // comboTexts() then names the texts that do not fit.
                pBox->setCurrentIndex(j);
                const QString sCut = LayoutCheck::comboTexts(cPage).join(QLatin1Char('\n'));
                QVERIFY2(sCut.isEmpty(), qPrintable(QStringLiteral("%1, channel %2: %3").arg(sSource).arg(k).arg(sCut)));
            }
        }
    }
    // A page wider than the area scrolls sideways.
    QTRY_COMPARE(cArea.horizontalScrollBar()->isVisible(), cPage.width() > cArea.viewport()->width());
    // The result is kept and tested last. A failing check leaves the function at once and would
    // skip handing back the page and resetting the style sheet.
    const QString sError = saveScreenshot(cArea.grab().toImage(), "datalog_settings_feeds");
    cArea.takeWidget()->setParent(&cDlg);
    // The style sheet belongs to the application and would otherwise change the sizes and pictures
    // of the tests that follow.
    qApp->setStyleSheet(QString());
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
}

void TestDataLogDlg::chartGivesEachChannelRoom()
{
    // Eight channels in a small window: the chart grows to what its strips
    // need and the window scrolls, rather than the strips squeezing their texts.
    DataLogDlg cDlg;
    for (int i = 1; i <= 8; ++i)
        cDlg.slot_datasink_configure(QStringLiteral("Multi:Ch %1:dBm").arg(i));
    control<QComboBox>(cDlg, "cb_measurement")->setCurrentText("Multi");
    // Index 0 is "OFF", so index i on channel i gives the eight channels eight different feeds.
    for (int i = 1; i <= 8; ++i)
        channel(cDlg, i)->setCurrentIndex(i);
    control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(0, 10));
    cDlg.resize(500, 400);
    cDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cDlg));
    cDlg.gui_start();
    QVERIFY(cDlg.logRunning());
    // Read after the start, with eight channels in use. The check that it exceeds the window's 400
    // pixels makes sure that the window is too small for it.
    const int iNeeded = cDlg.chart()->minimumSizeHint().height();
    QVERIFY2(iNeeded > 400, qPrintable(QString::number(iNeeded)));
    QTRY_COMPARE(cDlg.chart()->height(), iNeeded);
    cDlg.gui_stop();
}

// The window at the smallest width its chart allows: the chart keeps the
// width at which its strips hold MAX and the whole legend side by side,
// and a narrower window scrolls.
void TestDataLogDlg::chartAtTheNarrowestWindow()
{
    DataLogDlg cDlg;
    prepare(cDlg);
    control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(0, 1));
    cDlg.resize(200, 545);
    cDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cDlg));
    cDlg.gui_start();
    // Lev runs for 300 values, up to 29.9 s. Pav ends after its first 100, having risen from 0.001
    // to 0.1 W, so one strip has values up to the end and the other does not.
    for (int i = 0; i < 300; ++i) {
        cDlg.slot_datasink_receive_data("Continuous:Lev:dBm", -30 + 2 * std::sin(i * 0.2), i * 0.1);
        if (i < 100)
            cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.001 * (1 + i), i * 0.1);
    }
    QVERIFY(cDlg.logRunning());
    const int iNeeded = cDlg.chart()->minimumSizeHint().width();
    QVERIFY2(iNeeded > 200, qPrintable(QString::number(iNeeded)));
    QTRY_COMPARE(cDlg.chart()->width(), iNeeded);
    QCOMPARE(saveScreenshot(*cDlg.chart(), "datalog_chart_narrowest"), QString());
    cDlg.gui_stop();
}

void TestDataLogDlg::screenshots()
{
    DataLogDlg cDlg;
    prepare(cDlg);
    cDlg.slot_datasink_setHeadline("Continuous");
    cDlg.resize(615, 545);
    cDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cDlg));
    control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(0, 1));
    cDlg.gui_start();
    // 600 steps of 0.1 s reach 59.9 s and so fill the capture time of one minute without arriving
    // at its end.
    for (int i = 0; i < 600; ++i) {
        const double t = 0.1 * i;
        cDlg.slot_datasink_receive_data("Continuous:Pav:W", 0.001 * (1.5 + std::sin(t)), t);
        cDlg.slot_datasink_receive_data("Continuous:Average:1", 4 + 4 * std::cos(t / 3), t);
        cDlg.slot_datasink_receive_data("Continuous:Lev:dBm", -30 + 2 * std::sin(t * 2), t);
    }
    // Runs the event loop for a moment so that pending repaints are done before the picture is
    // taken.
    QTest::qWait(100);
    QCOMPARE(saveScreenshot(cDlg, "datalog"), QString());
    QWidget* pSettings = cDlg.getSettingsWidget();
    // Without a parent the page becomes a window of its own and can be sized freely. setParent()
    // hides a widget, hence the show() after it. Giving it back at the end leaves its deletion to
    // the dialog.
    pSettings->setParent(nullptr);
    pSettings->resize(383, 711);
    pSettings->show();
    QVERIFY(QTest::qWaitForWindowExposed(pSettings));
    QCOMPARE(saveScreenshot(*pSettings, "datalog_settings", QColor(255, 255, 255)), QString());
    pSettings->setParent(&cDlg);
}

QTEST_MAIN(TestDataLogDlg)

#include "tst_datalogdlg.moc"
