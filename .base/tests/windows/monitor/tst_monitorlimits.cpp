// The limit monitor judging feed values offscreen: conversion, the limit
// states and their events, the event line bytes, the message list, the
// status table, the event file, the warning sound and states across runs.
#include "CLogCapture.h"
#include "CScreenshot.h"
#include "CSound.h"
#include "MonitorDlg.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

// Hands out references to the dialog's own records, so a test's writes change the live dialog at
// once and bypass its form. The form learns of them through refresh().
struct MonitorDlgTestAccess {
    static MonitorDlg::ChannelData& channel(MonitorDlg& d, int i) { return d.m_vecChannels[i]; }
    static CDlgMonitorFile::FileSettings& file(MonitorDlg& d) { return d.m_cFileSettings; }
    static void refresh(MonitorDlg& d) { d.gui_update_settings(); }
};

namespace {

typedef MonitorDlgTestAccess Access;

const char* const s_pszFeed = "Continuous:Pav:W";

// A monitor watching "Continuous" with channel iCh on Pav /W, monitoring on,
// file and sound off, started.
struct Monitor {
    MonitorDlg cDlg;
    // The order matters: the feeds are announced before the measurement that groups them is
    // selected, the switches and the channel record come next, and the run starts last. The
    // switches are found by object name, so renaming one in the form makes findChild return null
    // and the fixture crash.
    explicit Monitor(int iCh = 0, bool bWarn = true, bool bErr = true)
    {
        cDlg.slot_datasink_configure(s_pszFeed);
        cDlg.slot_datasink_configure("Continuous:Lvl:dBm");
        // A second measurement with the same quantity and unit, so that a test can send a value
        // that differs from the watched feed only in its first part.
        cDlg.slot_datasink_configure("Other:Pav:W");
        cDlg.selectMeasurement("Continuous");
        cDlg.findChild<QCheckBox*>("cb_wrfile")->setChecked(false);
        cDlg.findChild<QCheckBox*>("cb_beep")->setChecked(false);
        cDlg.findChild<QCheckBox*>("cb_enable")->setChecked(true);
        auto& cChannel = Access::channel(cDlg, iCh);
        cChannel.sMeasurand = "Pav /W";
        cChannel.bWarn = bWarn;
        // The warning band 1..5 lies inside the error band 0..6. So 3 is ok, 5.5 breaks only the
        // warning limit and 6.5 breaks both; the tests below reuse these three values.
        cChannel.dWarnLo = 1.0;
        cChannel.dWarnUp = 5.0;
        cChannel.bErr = bErr;
        cChannel.dErrLo = 0.0;
        cChannel.dErrUp = 6.0;
        // The form shows the records, so that later edits write them back unchanged.
        Access::refresh(cDlg);
        cDlg.slot_datasink_init();
    }
    MonitorDlg::ChannelData& channel(int iCh = 0) { return Access::channel(cDlg, iCh); }
    QListWidget* list() { return cDlg.findChild<QListWidget*>("lv_messages"); }
    QTableWidget* table() { return cDlg.findChild<QTableWidget*>("tw_status"); }
    // dTime is in seconds from the start of the run. Tests that don't look at times leave it at 0.
    void send(double dValue, double dTime = 0.0, const char* pszFeed = s_pszFeed)
    {
        cDlg.slot_datasink_receive_data(pszFeed, dValue, dTime);
    }
    // The message list from top to bottom, oldest event first. A new run empties it, so this
    // covers the current run only.
    QStringList lines()
    {
        QStringList lst;
        for (int i = 0; i < list()->count(); ++i)
            lst << list()->item(i)->text();
        return lst;
    }
    // The status field of each event line.
    QStringList statuses()
    {
        QStringList lst;
        // An event line has the time in columns 0 to 7, the name in 10 to 17 and the status in 20
        // to 31, with two blanks between fields. A change of the line layout must be followed
        // here.
        for (const QString& sLine : lines())
            lst << sLine.mid(20, 12).trimmed();
        return lst;
    }
};

// A file that can't be opened gives the same empty result as an empty file.
QByteArray fileBytes(const QString& sFile)
{
    QFile cFile(sFile);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
}

} // namespace

typedef QList<double> Values;
// Qt Test needs the metatype to hold a list of values in a data column and fetch it again by this
// type.
Q_DECLARE_METATYPE(Values)

class TestMonitorLimits : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs each _data slot with the test of the same name and runs the test once per row,
    // so the two must be renamed together.
    void limitStates_data();
    void limitStates();
    void lastingViolation();
    void monitoringOffFreezesStates();
    void valuesThatAreIgnored();
    void conversion_data();
    void conversion();
    void statesAcrossRuns();
    void eventLine_data();
    void eventLine();
    void messageListKeepsTheLast51();
    void tableRowsFollowTheirChannel();
    void eventFileInLatin1();
    void warningSound();
    void screenshot();
};

// Each row gives the limits, the values sent in turn and the events expected. An event is due only
// when the state changes, so the event list may be shorter than the value list.
void TestMonitorLimits::limitStates_data()
{
    QTest::addColumn<bool>("bWarn");
    QTest::addColumn<double>("dWarnLo");
    QTest::addColumn<double>("dWarnUp");
    QTest::addColumn<bool>("bErr");
    QTest::addColumn<double>("dErrLo");
    QTest::addColumn<double>("dErrUp");
    QTest::addColumn<Values>("lstValues");
    QTest::addColumn<QStringList>("lstEvents");
    const double dNaN = std::numeric_limits<double>::quiet_NaN();
    // 3 and 5 leave the initial ok state alone. 5.5 is a warning, 6.5 an error, 5.5 falls back to
    // a warning and 3 is ok again: six values, four events.
    QTest::newRow("warning 1..5, error 0..6") << true << 1.0 << 5.0 << true << 0.0 << 6.0
                                              << Values{3, 5, 5.5, 6.5, 5.5, 3}
                                              << QStringList{"WARN HIGH", "ERROR HIGH", "WARN HIGH", "OK"};
    QTest::newRow("low side") << true << 1.0 << 5.0 << true << 0.0 << 6.0 << Values{0.5, -1, 1}
                              << QStringList{"WARN LOW", "ERROR LOW", "OK"};
    // 1 and 5 sit on the warning limits and log nothing. 0 and 6 sit on the error limits, so they
    // break only the warning limits.
    QTest::newRow("equal to a limit is inside") << true << 1.0 << 5.0 << true << 0.0 << 6.0
                                                << Values{1, 5, 0, 6} << QStringList{"WARN LOW", "WARN HIGH"};
    // Comparisons with NaN are false, so it is neither above nor below a limit and ends the
    // violation that 7 began.
    QTest::newRow("NaN is inside") << true << 1.0 << 5.0 << false << 0.0 << 0.0 << Values{7, dNaN}
                                   << QStringList{"WARN HIGH", "OK"};
    // With lower 5 and upper 1, the value 3 is above the upper and below the lower limit at once,
    // and both directions are reported. 0 is only below the lower one.
    QTest::newRow("warning upper below lower") << true << 5.0 << 1.0 << false << 0.0 << 0.0 << Values{3, 0}
                                               << QStringList{"WARN HIGH LO", "WARN LOW"};
    // The full text would be one character too long for the 12-character status field, hence the
    // missing last letter.
    QTest::newRow("error upper below lower") << true << 1.0 << 5.0 << true << 6.0 << 0.0 << Values{3}
                                             << QStringList{"ERROR HIGH L"};
    QTest::newRow("error limits only") << false << 1.0 << 5.0 << true << 0.0 << 6.0 << Values{5.5, 7}
                                       << QStringList{"ERROR HIGH"};
}

// The limits go straight into the record after the run has started and without a refresh, so this
// also requires that each value is judged by the record's current limits.
void TestMonitorLimits::limitStates()
{
    QFETCH(bool, bWarn);
    QFETCH(double, dWarnLo);
    QFETCH(double, dWarnUp);
    QFETCH(bool, bErr);
    QFETCH(double, dErrLo);
    QFETCH(double, dErrUp);
    QFETCH(Values, lstValues);
    QFETCH(QStringList, lstEvents);
    Monitor m;
    auto& c = m.channel();
    c.bWarn = bWarn;
    c.dWarnLo = dWarnLo;
    c.dWarnUp = dWarnUp;
    c.bErr = bErr;
    c.dErrLo = dErrLo;
    c.dErrUp = dErrUp;
    for (double dValue : lstValues)
        m.send(dValue);
    QCOMPARE(m.statuses(), lstEvents);
}

void TestMonitorLimits::lastingViolation()
{
    Monitor m;
    m.send(5.5, 1.2);
    QCOMPARE(m.lines().size(), 1);
    QTableWidget* pTable = m.table();
    // The start time of the run is worked back from the first incident: the value came at 1.2 s,
    // which counts as one whole second. The later times are checked against this start.
    const QTime cStart = m.channel().cIncident.addSecs(-1);
    QCOMPARE(pTable->item(0, 2)->text(), QStringLiteral("HIGH "));
    QCOMPARE(pTable->item(0, 3)->text(), cStart.addSecs(1).toString("HH:mm:ss"));
    // Further violations: no line, but Last Incident follows the time stamp.
    m.send(5.7, 7.9);
    m.send(5.6, 9.0);
    QCOMPARE(m.lines().size(), 1);
    QCOMPARE(pTable->item(0, 3)->text(), cStart.addSecs(9).toString("HH:mm:ss"));
    // Back to ok: the time of the last incident stays.
    m.send(3.0, 12.0);
    QCOMPARE(m.statuses(), QStringList({"WARN HIGH", "OK"}));
    QCOMPARE(pTable->item(0, 2)->text(), QStringLiteral("OK"));
    QCOMPARE(pTable->item(0, 3)->text(), cStart.addSecs(9).toString("HH:mm:ss"));
    // The line for the return to ok carries its own time, 12 s, while the table still shows the
    // last violation at 9 s.
    QCOMPARE(m.lines().last().left(8), cStart.addSecs(12).toString("HH:mm:ss"));
}

// With monitoring off, neither the error value 7 nor the ok value 3 may touch the stored state.
// Had that 3 been judged, the flag would be clear and the second 3 would log no OK after switching
// on again.
void TestMonitorLimits::monitoringOffFreezesStates()
{
    Monitor m;
    m.send(5.5);
    m.cDlg.findChild<QCheckBox*>("cb_enable")->setChecked(false);
    m.send(7.0);
    m.send(3.0);
    QCOMPARE(m.statuses(), QStringList({"WARN HIGH"}));
    QVERIFY(m.channel().bHighWarn);
    m.cDlg.findChild<QCheckBox*>("cb_enable")->setChecked(true);
    m.send(3.0);
    QCOMPARE(m.statuses(), QStringList({"WARN HIGH", "OK"}));
}

void TestMonitorLimits::valuesThatAreIgnored()
{
    Monitor m;
    // Other measurements, unmapped feeds, empty fields; a channel without limits.
    m.send(9.0, 0.0, "Other:Pav:W");
    m.send(9.0, 0.0, "Continuous:Ppk:W");
    m.send(9.0, 0.0, "Continuous::W");
    m.send(9.0, 0.0, ":Pav:W");
    // Quantity and measurement match the watched channel here; only the unit differs, and that is
    // enough for no match.
    m.send(9.0, 0.0, "Continuous:Pav:dBm");
    QVERIFY(m.lines().isEmpty());
    m.channel().bWarn = false;
    m.channel().bErr = false;
    m.send(9.0);
    QVERIFY(m.lines().isEmpty());
    QVERIFY(!m.channel().anyViolation());
    // Two channels on one feed are judged each.
    m.channel().bWarn = true;
    // The copy takes over the state flags too. They are still clear, so the 9 is a new warning for
    // both channels and gives one line each.
    m.channel(5) = m.channel(0);
    Access::refresh(m.cDlg);
    m.send(9.0);
    QCOMPARE(m.lines().size(), 2);
}

// iPwrUnit selects 0 for W, 1 for dBm and 2 for dBW. For example, 0.001 W is 10 * log10(0.001) =
// -30 dBW, and 30 more gives 0 dBm.
void TestMonitorLimits::conversion_data()
{
    QTest::addColumn<QString>("sFeed");
    QTest::addColumn<QString>("sMeasurand");
    QTest::addColumn<int>("iPwrUnit");
    QTest::addColumn<double>("dValue");
    QTest::addColumn<double>("dShown");
    QTest::newRow("W as W") << s_pszFeed << "Pav /W" << 0 << 0.001 << 0.001;
    QTest::newRow("W as dBm") << s_pszFeed << "Pav /W" << 1 << 0.001 << 0.0;
    QTest::newRow("W as dBW") << s_pszFeed << "Pav /W" << 2 << 0.001 << -30.0;
    // Zero has no logarithm; the expected results equal those for 1e-32 W, which is -320 dBW or
    // -290 dBm.
    QTest::newRow("0 W as dBm") << s_pszFeed << "Pav /W" << 1 << 0.0 << -290.0;
    QTest::newRow("0 W as dBW") << s_pszFeed << "Pav /W" << 2 << 0.0 << -320.0;
    // The sign is dropped before the logarithm: -0.01 W counts as 0.01 W, which is -20 dBW or 10
    // dBm.
    QTest::newRow("negative by magnitude") << s_pszFeed << "Pav /W" << 1 << -0.01 << 10.0;
    QTest::newRow("dBm feed unconverted") << "Continuous:Lvl:dBm" << "Lvl /dBm" << 1 << -3.5 << -3.5;
    // The power unit applies to feeds in W only, so a dBm value stays as it is even when dBW is
    // selected.
    QTest::newRow("dBm feed shown in dBW") << "Continuous:Lvl:dBm" << "Lvl /dBm" << 2 << -3.5 << -3.5;
}

void TestMonitorLimits::conversion()
{
    QFETCH(QString, sFeed);
    QFETCH(QString, sMeasurand);
    QFETCH(int, iPwrUnit);
    QFETCH(double, dValue);
    QFETCH(double, dShown);
    Monitor m;
    m.channel().sMeasurand = sMeasurand;
    m.channel().iPwrUnit = iPwrUnit;
    m.cDlg.slot_datasink_receive_data(sFeed, dValue, 0.5);
    // The record holds the value after conversion. The small tolerance allows for rounding in the
    // logarithm.
    QVERIFY2(std::fabs(m.channel().dValue - dShown) < 1e-9, qPrintable(QString::number(m.channel().dValue)));
    QCOMPARE(m.channel().dTime, 0.5);
}

// Stopping and starting again clears the list and the shown status, but the violation flags in the
// record survive. That is why 6.7 adds no line in the second run and 3 still logs the OK that ends
// the first run's violation.
void TestMonitorLimits::statesAcrossRuns()
{
    Monitor m;
    m.send(6.5);
    QCOMPARE(m.statuses(), QStringList({"ERROR HIGH"}));
    m.cDlg.all_stopped();
    m.cDlg.slot_datasink_init();
    QVERIFY(m.lines().isEmpty());
    QCOMPARE(m.table()->item(0, 2)->text(), QStringLiteral("---"));
    // The lasting violation is not logged again; its status shows with the first value.
    m.send(6.7);
    QVERIFY(m.lines().isEmpty());
    QCOMPARE(m.table()->item(0, 2)->text(), QStringLiteral("HIGH "));
    m.send(3.0);
    QCOMPARE(m.statuses(), QStringList({"OK"}));
}

void TestMonitorLimits::eventLine_data()
{
    QTest::addColumn<QString>("sMeasurand");
    QTest::addColumn<QString>("sName");
    QTest::addColumn<int>("iPwrUnit");
    QTest::addColumn<int>("iFlags");
    QTest::addColumn<double>("dValue");
    QTest::addColumn<QString>("sLine");
    // The bit values must match the masks in eventLine(), which can't see this local enum.
    enum { HighWarn = 1, LowWarn = 2, HighErr = 4, LowErr = 8 };
    // With an error and a warning flag both set, the error is named. The value is printed as
    // stored: iPwrUnit only supplies the unit text here and converts nothing.
    QTest::newRow("error high in dBm") << "Pav /W" << "" << 1 << int(HighErr | HighWarn) << -3.5
                                       << "12:00:05  Pav /W    ERROR HIGH    -3.5 dBm";
    QTest::newRow("small watts") << "Pav /W" << "" << 0 << int(HighWarn) << 0.000015
                                 << "12:00:05  Pav /W    WARN HIGH     1.5e-05 W";
    QTest::newRow("alias cut to 8") << "Pav /W" << "Forward power" << 0 << 0 << 0.25
                                    << "12:00:05  Forward   OK            0.25 W";
    // The name field holds 8 characters, so "Average count /1" leaves "Average" and a blank. The
    // unit 1 prints as nothing, which leaves the line ending in a blank, and the value is rounded
    // to six significant digits.
    QTest::newRow("measurand cut to 8") << "Average count /1" << "" << 0 << int(LowWarn) << 1234567.0
                                        << "12:00:05  Average   WARN LOW      1.23457e+06 ";
    QTest::newRow("both ways") << "x /s" << "" << 0 << int(HighWarn | LowWarn) << 100.0
                               << "12:00:05  x /s      WARN HIGH LO  100 s";
    QTest::newRow("error both ways") << "x /s" << "" << 2 << int(HighErr | LowErr | HighWarn) << -0.0001
                                     << "12:00:05  x /s      ERROR HIGH L  -0.0001 s";
}

// Formats a bare record without a dialog. The time in the line comes from cIncident, so it is set
// to a fixed 12:00:05.
void TestMonitorLimits::eventLine()
{
    QFETCH(QString, sMeasurand);
    QFETCH(QString, sName);
    QFETCH(int, iPwrUnit);
    QFETCH(int, iFlags);
    QFETCH(double, dValue);
    QFETCH(QString, sLine);
    MonitorDlg::ChannelData c;
    c.sMeasurand = sMeasurand;
    c.sName = sName;
    c.iPwrUnit = iPwrUnit;
    c.bHighWarn = iFlags & 1;
    c.bLowWarn = iFlags & 2;
    c.bHighErr = iFlags & 4;
    c.bLowErr = iFlags & 8;
    c.dValue = dValue;
    c.cIncident = QTime(12, 0, 5);
    QCOMPARE(monitorEventLine(c), sLine);
}

void TestMonitorLimits::messageListKeepsTheLast51()
{
    Monitor m;
    // Odd steps send 101 and more, an error; even steps send just over 3, which is ok. Each value
    // thus flips the state and logs one event, 60 in all, and the value tells which event a line
    // belongs to.
    for (int i = 1; i <= 60; ++i)
        m.send(i % 2 ? 100.0 + i : 3.0 + i * 0.001);
    const QStringList lstLines = m.lines();
    QCOMPARE(lstLines.size(), 51);
    // Event 10 is the first kept: an ok value of 3.01.
    QVERIFY2(lstLines.first().contains("  3.01 W"), qPrintable(lstLines.first()));
    QVERIFY2(lstLines.last().contains("  3.06 W"), qPrintable(lstLines.last()));
    QVERIFY2(lstLines[1].contains("  111 W"), qPrintable(lstLines[1]));
}

// Only channels with a measurand get a row, in channel order and numbered from 1: channels 2 and 6
// show as "3" and "7" in rows 0 and 1. A value for one feed must leave the other channel's row
// alone.
void TestMonitorLimits::tableRowsFollowTheirChannel()
{
    Monitor m(6);
    m.channel(2).sMeasurand = "Lvl /dBm";
    m.channel(2).bWarn = true;
    m.channel(2).dWarnUp = -10.0;
    m.channel(2).dWarnLo = -100.0;
    Access::refresh(m.cDlg);
    m.send(6.5, 3.0);
    QTableWidget* pTable = m.table();
    QCOMPARE(pTable->rowCount(), 2);
    QCOMPARE(pTable->item(0, 0)->text(), QStringLiteral("3"));
    QCOMPARE(pTable->item(0, 2)->text(), QStringLiteral("---"));
    QCOMPARE(pTable->item(1, 0)->text(), QStringLiteral("7"));
    QCOMPARE(pTable->item(1, 2)->text(), QStringLiteral("HIGH "));
    QVERIFY(!pTable->item(1, 2)->icon().isNull());
    QVERIFY(pTable->item(1, 3)->text() != QStringLiteral("---"));
    // -20 lies within -100..-10, so the row turns from "---" to OK, while its incident column
    // stays empty because no limit was broken.
    m.cDlg.slot_datasink_receive_data("Continuous:Lvl:dBm", -20.0, 3.0);
    QCOMPARE(pTable->item(0, 2)->text(), QStringLiteral("OK"));
    QCOMPARE(pTable->item(0, 3)->text(), QStringLiteral("---"));
}

void TestMonitorLimits::eventFileInLatin1()
{
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath("events.txt");
    Monitor m;
    // The fixture has already started a run with the file off. It is ended here so that the file
    // name, the switch and the channel name are in place before the next start.
    m.cDlg.all_stopped();
    Access::file(m.cDlg).sFileName = sFile;
    m.cDlg.findChild<QCheckBox*>("cb_wrfile")->setChecked(true);
    m.channel().sName = QString::fromUtf8("\xC2\xB5W \xE2\x82\xAC");
    m.cDlg.slot_datasink_init();
    m.send(5.5);
    m.send(3.0);
    m.cDlg.all_stopped();
    const QByteArray cBytes = fileBytes(sFile);
    const QList<QByteArray> lstLines = cBytes.split('\n');
    // Two lines, each closed by a newline, split into three parts with the last one empty.
    QCOMPARE(lstLines.size(), 3);
    QVERIFY(lstLines[2].isEmpty());
    QVERIFY(!cBytes.contains('\r'));
    // The micro sign is the single byte B5 in Latin-1. The euro sign has no Latin-1 code and
    // becomes a question mark, so the name is four bytes padded to eight.
    QCOMPARE(lstLines[0].mid(10, 8), QByteArray("\xB5W ?    "));
    QCOMPARE(lstLines[0].mid(20), QByteArray("WARN HIGH     5.5 W"));
    QCOMPARE(lstLines[1].mid(20), QByteArray("OK            3 W"));
    // File switch off: nothing written; the list still shows the events.
    m.cDlg.findChild<QCheckBox*>("cb_wrfile")->setChecked(false);
    m.cDlg.slot_datasink_init();
    m.send(5.5);
    m.cDlg.all_stopped();
    QCOMPARE(fileBytes(sFile), cBytes);
    // The new start emptied the list, so only this run's event is left in it.
    QCOMPARE(m.lines().size(), 1);
}

void TestMonitorLimits::warningSound()
{
    // Declared before the monitor, so it is destroyed after it and stays in place for the dialog's
    // whole life.
    CScriptedSound cSound;
    Monitor m;
    m.cDlg.findChild<QCheckBox*>("cb_beep")->setChecked(true);
    m.send(3.0);
    QVERIFY(cSound.plays().isEmpty());
    m.send(5.5);
    QCOMPARE(cSound.plays().size(), 1);
    QCOMPARE(cSound.plays()[0].sFile, QStringLiteral(":/wav/warning.wav"));
    QCOMPARE(cSound.plays()[0].iLoops, 3);
    // Not restarted while playing; the first value after the end starts the next.
    m.send(5.6);
    QCOMPARE(cSound.plays().size(), 1);
    cSound.finishAll();
    m.send(5.7);
    QCOMPARE(cSound.plays().size(), 2);
    // The sound is ended first, so the ok value has nothing playing that could hide a wrong start.
    // The same holds for the two silent cases that follow.
    cSound.finishAll();
    m.send(3.0);
    QCOMPARE(cSound.plays().size(), 2);
    // No output device, or the switch off: no sound.
    cSound.setOutputDevice(false);
    m.send(5.5);
    QCOMPARE(cSound.plays().size(), 2);
    cSound.setOutputDevice(true);
    m.cDlg.findChild<QCheckBox*>("cb_beep")->setChecked(false);
    // 6.5 raises the warning to an error with the device present again, so only the switch can
    // keep it silent.
    m.send(6.5);
    QCOMPARE(cSound.plays().size(), 2);
}

// Three channels on one feed go through warning, error, ok and warning together. Then the limits
// part them: at 5.5 the channel with upper limit 4 stays in warning, while the one with 10 returns
// to ok, so the picture shows both states.
void TestMonitorLimits::screenshot()
{
    Monitor m(0);
    m.channel(1) = m.channel(0);
    m.channel(1).sName = "Reverse";
    m.channel(3) = m.channel(0);
    m.channel(3).sName = "Idle";
    Access::refresh(m.cDlg);
    m.send(5.5, 1.0);
    m.send(6.5, 2.0);
    m.send(3.0, 3.0);
    m.send(5.5, 4.0);
    m.channel(1).dWarnUp = 4.0;
    m.channel(3).dWarnUp = 10.0;
    m.send(5.5, 5.0);
    m.cDlg.resize(615, 545);
    const QString sError = saveScreenshot(m.cDlg, "monitor_events");
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
}

QTEST_MAIN(TestMonitorLimits)
#include "tst_monitorlimits.moc"
