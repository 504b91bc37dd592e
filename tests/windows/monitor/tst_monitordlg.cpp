// The limit monitor window offscreen: its settings group on disk with the
// password form, the feed announcements and the source selection, channel
// editing and the unit rule, the status table, the run cycle with the event
// file, and the file and server settings dialogs.
#include "CDlgMonitorFile.h"
#include "CDlgServer.h"
#include "CFileDialogs.h"
#include "CLogCapture.h"
#include "CMonitorPassword.h"
#include "CNumericEntry.h"
#include "CScreenshot.h"
#include "MonitorDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// The accessors hand out references to the dialog's own records, so a test both seeds state and
// checks it. Tests keep such a reference across edits of the form, so the records must stay in
// place while the dialog lives.
struct MonitorDlgTestAccess {
    // The index counts from 0 and is not checked here, while keys and labels count from 1: index
    // 15 is "Ch 16" on screen and "ch16." on disk.
    static MonitorDlg::ChannelData& channel(MonitorDlg& d, int i) { return d.m_vecChannels[i]; }
    static CDlgServer::ServerSettings& server(MonitorDlg& d) { return d.m_cServerSettings; }
    static CDlgMonitorFile::FileSettings& file(MonitorDlg& d) { return d.m_cFileSettings; }
    static CMonitorEventFile& eventFile(MonitorDlg& d) { return d.m_cEventFile; }
    static QString source(MonitorDlg& d) { return d.m_sSourceMeas; }
    static int current(MonitorDlg& d) { return d.m_iChannel; }
    // Rebuilds the status table directly, so that its content can be tested without starting a
    // run.
    static void setupTable(MonitorDlg& d) { d.setupTable(); }
};

namespace {

typedef MonitorDlgTestAccess Access;

// Finds a widget by type and object name at any depth below the parent. A missing one ends the
// whole program with its name, because going on would dereference null in the calling test.
template <typename T>
T* child(QObject& cParent, const char* pszName)
{
    T* pChild = cParent.findChild<T*>(QLatin1String(pszName));
    if (!pChild)
        qFatal("no child %s", pszName);
    return pChild;
}

// Feeds arrive one by one in list order, each as "measurement:measurand:unit". The order matters:
// the first measurement offered becomes the source when none is stored.
void announce(MonitorDlg& cDlg, const QStringList& lstFeeds)
{
    for (const QString& sFeed : lstFeeds)
        cDlg.slot_datasink_configure(sFeed);
}

// Keeps order and duplicates, so a comparison also shows a feed that is listed twice.
QStringList items(QComboBox* pCombo)
{
    QStringList lst;
    for (int i = 0; i < pCombo->count(); ++i)
        lst << pCombo->itemText(i);
    return lst;
}

// The "Monitor" group of an INI file as written on disk.
QMap<QString, QString> monitorKeys(const QString& sFile)
{
    // Reads the raw lines rather than going through QSettings, so that the test sees the text as
    // it stands in the file, including any quoting or escapes.
    QFile cFile(sFile);
    // QVERIFY contains a plain return and so does not compile in a function with a result; qFatal
    // stops the program instead.
    if (!cFile.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(sFile));
    QMap<QString, QString> mapKeys;
    bool bInGroup = false;
    // The split is at the first '=', so a value may contain more of them: "mon.port.val=16000"
    // gives the key "mon.port.val" and the value "16000". Lines before the group or in another
    // group are skipped, and a repeated key keeps its last value.
    for (const QByteArray& cLine : cFile.readAll().split('\n')) {
        if (cLine.startsWith('['))
            bInGroup = cLine.trimmed() == "[Monitor]";
        else if (bInGroup && cLine.contains('='))
            mapKeys.insert(QString::fromUtf8(cLine.left(cLine.indexOf('='))),
                           QString::fromUtf8(cLine.mid(cLine.indexOf('=') + 1)));
    }
    return mapKeys;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray fileBytes(const QString& sFile)
{
    QFile cFile(sFile);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
}

// QSettings merges into a file that already exists: keys the dialog neither writes nor removes
// stay there. Tests that want only the dialog's own output remove the file first; the password
// tests write over the old file on purpose.
void writeTo(MonitorDlg& cDlg, const QString& sFile)
{
    QSettings cSettings(sFile, QSettings::IniFormat);
    cDlg.writeSettings(&cSettings);
    // Brings the keys to disk before the caller looks at the raw file.
    cSettings.sync();
}

void readFrom(MonitorDlg& cDlg, const QString& sFile)
{
    QSettings cSettings(sFile, QSettings::IniFormat);
    cDlg.readSettings(&cSettings);
}

// Replaces the whole file and puts the group line in front, so callers pass only "key=value"
// lines. A failing QVERIFY leaves just this helper: the test is marked failed, but its caller runs
// on.
void writeIni(const QString& sFile, const QByteArray& cText)
{
    QFile cFile(sFile);
    QVERIFY(cFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cFile.write("[Monitor]\n" + cText);
}

// A cell without an item counts as an empty text, so the length of the list is still the number of
// rows.
QStringList rowTexts(QTableWidget* pTable, int iColumn)
{
    QStringList lst;
    for (int i = 0; i < pTable->rowCount(); ++i)
        lst << (pTable->item(i, iColumn) ? pTable->item(i, iColumn)->text() : QString());
    return lst;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in "_data" supplies
// the rows for the test of the same name. The tests share only the temporary folder, so each one
// uses file names of its own there.
class TestMonitorDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void identity();
    void defaultsWithoutGroup();
    void allChannelsRoundTripOnDisk();
    void plainPasswordBecomesItsForm();
    void unreadablePasswordFormMeansNone();
    void feedsAndSourceSelection();
    void storedSourceSelection();
    void unitRule_data();
    void unitRule();
    void limitFieldsFollowTheUnit_data();
    void limitFieldsFollowTheUnit();
    void fillingTheFormWritesNothingBack();
    void enteredLimitIsTaken_data();
    void enteredLimitIsTaken();
    void limitTypedInWattsSurvivesDecibels();
    void navigationWraps();
    void statusTable();
    void runLocksControlsAndOpensTheEventFile();
    void eventFileThatCannotBeOpened_data();
    void eventFileThatCannotBeOpened();
    void fileDialog();
    void serverDialog();
    void serverPasswordField();
    void hidingTheWindowHidesTheDialogs();
    void screenshots();

private:
    // The result refers into the dialog passed in and is valid only as long as that dialog lives.
    static MonitorDlg::ChannelData& channelBeyondTheRange(MonitorDlg& cDlg);
    // The folder and everything in it is deleted together with the test object.
    QTemporaryDir m_cDir;
    QString path(const QString& sName) const { return m_cDir.filePath(sName); }
};

// Qt Test runs no test function when initTestCase fails, so the others can rely on a usable
// folder.
void TestMonitorDlg::initTestCase()
{
    QVERIFY(m_cDir.isValid());
}

void TestMonitorDlg::identity()
{
    MonitorDlg cDlg;
    QCOMPARE(cDlg.getMyName(), QStringLiteral("Limit Monitor"));
    QVERIFY(cDlg.isDataSink());
    QVERIFY(cDlg.hasSettings());
    QVERIFY(cDlg.hasMenuEntry());
    // A comparison of pointers: the settings widget handed to the main program must be the very
    // object that lives below the dialog, since the other tests reach its controls through the
    // dialog.
    QCOMPARE(cDlg.getSettingsWidget(), child<QWidget>(cDlg, "win_monitor_settings"));
    QVERIFY(!cDlg.isRunning());
    QVERIFY(!cDlg.isEnabled());
    QVERIFY(!cDlg.isMeasurementWindow());
    QVERIFY(!cDlg.hasToolbarButton());
    // Nothing to save, print or copy: those commands stay disabled.
    QVERIFY(!cDlg.canSaveData());
    QVERIFY(!cDlg.canPrint());
    QVERIFY(!cDlg.canCopyToClipboard());
    QVERIFY(!cDlg.canSaveToFile());
    QVERIFY(cDlg.getIcon().isNull());
    // The label has this text from construction on, before any settings are read or a run starts.
    QCOMPARE(child<QLabel>(cDlg, "l_server")->text(), QStringLiteral("TCP/IP Server: OFF"));
    QCOMPARE(child<QTableWidget>(cDlg, "tw_status")->columnCount(), 4);
    QVERIFY(child<QListWidget>(cDlg, "lv_messages")->font().fixedPitch());
}

void TestMonitorDlg::defaultsWithoutGroup()
{
    const QString sFile = path("defaults.ini");
    // With no file there is no group to read, so what writeTo then stores are the defaults of the
    // reading code.
    QFile::remove(sFile);
    MonitorDlg cDlg;
    readFrom(cDlg, sFile);
    writeTo(cDlg, sFile);
    const auto mapKeys = monitorKeys(sFile);
    // The first and the last channel stand in for all sixteen, with one key from channel 9.
    const QList<QPair<const char*, const char*>> lstExpected = {
        {"mon.meas.val", ""}, {"mon.state.en", "0"}, {"mon.file.state", "1"}, {"mon.beep.state", "1"},
        {"mon.tcpip.state", "0"}, {"mon.file.val", "monitor.txt"}, {"mon.host.val", "127.0.0.1"},
        {"mon.port.val", "16000"}, {"mon.auth.en", "0"}, {"mon.login.val", "kilo"}, {"mon.conn.deny", "all"},
        {"mon.conn.allow", "127.0.0.1"}, {"mon.conn.denyfirst", "1"}, {"mon.idle.val", "600"}, {"ch1.measurand.val", "OFF"},
        {"ch16.measurand.val", "OFF"}, {"ch16.warn.state", "0"}, {"ch16.errlo.val", "0"}, {"ch9.pwrunit.val", "0"}};
    // The fallback "missing" tells an absent key from an empty value; without it the expected ""
    // of mon.meas.val would also match a key that was never written.
    for (const auto& cPair : lstExpected)
        QCOMPARE(mapKeys.value(cPair.first, "missing"), QString::fromLatin1(cPair.second));
    // Without a password neither key is written, not even with an empty value.
    QVERIFY(!mapKeys.contains("mon.passwd.val"));
    QVERIFY(!mapKeys.contains("mon.passwd.hash"));
    QVERIFY(Access::server(cDlg).sPassword.isEmpty());
    QCOMPARE(child<QCheckBox>(cDlg, "cb_wrfile")->isChecked(), true);
    QCOMPARE(child<QCheckBox>(cDlg, "cb_beep")->isChecked(), true);
    QCOMPARE(child<QCheckBox>(cDlg, "cb_enable")->isChecked(), false);

    // An idle limit that is no number is the default one.
    writeIni(sFile, "mon.idle.val=ten\n");
    MonitorDlg cOdd;
    readFrom(cOdd, sFile);
    QCOMPARE(Access::server(cOdd).iIdleSeconds, 600);
}

void TestMonitorDlg::allChannelsRoundTripOnDisk()
{
    const QString sFile = path("channels.ini");
    QFile::remove(sFile);
    QStringList lstFeeds;
    // Sixteen measurands of one measurement, one for each channel, so that a mix-up between
    // channels shows in the names.
    for (int i = 1; i <= 16; ++i)
        lstFeeds << QStringLiteral("Multi:Ch %1:W").arg(i);
    {
        // The switches are stored as 2, -1 and 5 on purpose: a number other than 0 reads as on,
        // and the copy written later must hold 1.
        QByteArray cText = "mon.meas.val=Multi\nmon.state.en=2\nmon.tcpip.state=-1\nmon.file.state=0\n"
                           "mon.beep.state=0\nmon.file.val=/tmp/ev.txt\nmon.port.val=17001\nmon.auth.en=5\n"
                           "mon.idle.val=45\n";
        for (int i = 1; i <= 16; ++i) {
            // Each arg() call replaces all occurrences of the lowest marker left, so "%1" takes
            // the channel number everywhere and "%3" fills both the upper and the negated lower
            // limit. Channel 12 gets warn.state 0, warnup 3, err.state 0, errup 0.018 and pwrunit
            // 0.
            cText += QStringLiteral("ch%1.measurand.val=Ch %1 /W\nch%1.name.val=N%1\nch%1.warn.state=%2\n"
                                    "ch%1.warnup.val=%3\nch%1.warnlo.val=-%3\nch%1.err.state=%4\n"
                                    "ch%1.errup.val=%5\nch%1.errlo.val=-%5\nch%1.pwrunit.val=%6\n")
                         .arg(i)
                         .arg(i % 2 ? 7 : 0)
                         .arg(i * 0.25)
                         .arg(i % 3 ? 1 : 0)
                         .arg(i * 1.5e-3)
                         .arg(i % 3)
                         .toUtf8();
        }
        writeIni(sFile, cText);
    }
    MonitorDlg cDlg;
    // The feeds come first, because a stored source that is not among those offered counts as none
    // and switches all channels off; see the "Gone" case of storedSourceSelection.
    announce(cDlg, lstFeeds);
    readFrom(cDlg, sFile);
    for (int i = 0; i < 16; ++i) {
        const auto& cChannel = Access::channel(cDlg, i);
        QCOMPARE(cChannel.sMeasurand, QStringLiteral("Ch %1 /W").arg(i + 1));
        QCOMPARE(cChannel.sName, QStringLiteral("N%1").arg(i + 1));
        // The loop counts from 0, the file from 1, so i + 1 repeats the formulas used to write the
        // text.
        QCOMPARE(cChannel.bWarn, (i + 1) % 2 != 0);
        // QCOMPARE compares doubles with a small relative tolerance, so a last bit changed by the
        // way through decimal text does not fail the test.
        QCOMPARE(cChannel.dWarnUp, (i + 1) * 0.25);
        QCOMPARE(cChannel.dWarnLo, -(i + 1) * 0.25);
        QCOMPARE(cChannel.bErr, (i + 1) % 3 != 0);
        QCOMPARE(cChannel.dErrUp, (i + 1) * 1.5e-3);
        QCOMPARE(cChannel.dErrLo, -(i + 1) * 1.5e-3);
        QCOMPARE(cChannel.iPwrUnit, (i + 1) % 3);
    }
    const QString sCopy = path("channels-copy.ini");
    // The maps compared below must hold only what the dialog wrote, with nothing left over from an
    // earlier file.
    QFile::remove(sCopy);
    writeTo(cDlg, sCopy);
    const auto mapKeys = monitorKeys(sCopy);
    QCOMPARE(mapKeys.value("mon.meas.val"), QStringLiteral("Multi"));
    QCOMPARE(mapKeys.value("mon.state.en"), QStringLiteral("1"));
    QCOMPARE(mapKeys.value("mon.tcpip.state"), QStringLiteral("1"));
    QCOMPARE(mapKeys.value("mon.auth.en"), QStringLiteral("1"));
    QCOMPARE(mapKeys.value("mon.file.state"), QStringLiteral("0"));
    QCOMPARE(mapKeys.value("mon.beep.state"), QStringLiteral("0"));
    QCOMPARE(mapKeys.value("mon.file.val"), QStringLiteral("/tmp/ev.txt"));
    QCOMPARE(mapKeys.value("mon.port.val"), QStringLiteral("17001"));
    QCOMPARE(mapKeys.value("mon.idle.val"), QStringLiteral("45"));
    QCOMPARE(mapKeys.value("ch1.warn.state"), QStringLiteral("1"));
    QCOMPARE(mapKeys.value("ch2.warn.state"), QStringLiteral("0"));
    // 12 * 1.5e-3, written in short form and without rounding noise such as 0.018000000000000002.
    QCOMPARE(mapKeys.value("ch12.errup.val"), QStringLiteral("0.018"));
    QCOMPARE(mapKeys.value("ch16.measurand.val"), QStringLiteral("Ch 16 /W"));
    // Every key read comes back with the same text, the booleans as 0 or 1.
    MonitorDlg cAgain;
    announce(cAgain, lstFeeds);
    readFrom(cAgain, sCopy);
    const QString sSecond = path("channels-second.ini");
    QFile::remove(sSecond);
    writeTo(cAgain, sSecond);
    // Compares the complete maps, so a key that is lost, added or written differently on the
    // second pass fails, also one that is not checked singly above.
    QCOMPARE(monitorKeys(sSecond), mapKeys);
}

void TestMonitorDlg::plainPasswordBecomesItsForm()
{
    // Created before the dialog, so that messages logged while it is built and reads its settings
    // are caught too.
    CLogCapture cLog;
    const QString sFile = path("password.ini");
    writeIni(sFile, "mon.auth.en=1\nmon.passwd.val=secret\n");
    MonitorDlg cDlg;
    readFrom(cDlg, sFile);
    // Reading already turns the plain text into the form; the record does not hold the password
    // itself at any point the test can see.
    const QString sForm = Access::server(cDlg).sPassword;
    QVERIFY(CMonitorPassword::isForm(sForm));
    QVERIFY(CMonitorPassword::matches(sForm, QStringLiteral("secret")));
    // The comparison is case-sensitive, and an empty password does not match either.
    QVERIFY(!CMonitorPassword::matches(sForm, QStringLiteral("Secret")));
    QVERIFY(!CMonitorPassword::matches(sForm, QString()));
    // Written over the file that still holds the plain password: since QSettings keeps unknown
    // keys, the text disappears only if writeSettings removes the old key.
    writeTo(cDlg, sFile);
    QVERIFY(!fileBytes(sFile).contains("secret"));
    const auto mapKeys = monitorKeys(sFile);
    QVERIFY(!mapKeys.contains("mon.passwd.val"));
    QVERIFY(mapKeys.contains("mon.passwd.hash"));
    // Read through QSettings, because the raw line may carry quoting that is not part of the form.
    QCOMPARE(QSettings(sFile, QSettings::IniFormat).value("Monitor/mon.passwd.hash").toString(), sForm);

    // The form's key wins over a plain password beside it.
    writeIni(sFile, "mon.passwd.val=other\nmon.passwd.hash=" + sForm.toLatin1() + "\n");
    MonitorDlg cBoth;
    readFrom(cBoth, sFile);
    QCOMPARE(Access::server(cBoth).sPassword, sForm);
    writeTo(cBoth, sFile);
    QVERIFY(!fileBytes(sFile).contains("other"));
    // Looks through all that was logged by both dialogs; on failure the offending line is printed.
    for (const QString& sLine : cLog.take())
        QVERIFY2(!sLine.contains("secret") && !sLine.contains("other"), qPrintable(sLine));
}

void TestMonitorDlg::unreadablePasswordFormMeansNone()
{
    CLogCapture cLog;
    const QString sFile = path("badform.ini");
    writeIni(sFile, "mon.passwd.hash=pbkdf2-sha256$0$AAAA$BBBB\n");
    MonitorDlg cDlg;
    readFrom(cDlg, sFile);
    QVERIFY(Access::server(cDlg).sPassword.isEmpty());
    const QStringList lstLog = cLog.take();
    // The message names the key once, so the user knows which entry was dropped, while the stored
    // value itself stays out of the log.
    QCOMPARE(lstLog.filter("mon.passwd.hash").size(), 1);
    QVERIFY(lstLog.filter("AAAA").isEmpty());
}

void TestMonitorDlg::feedsAndSourceSelection()
{
    MonitorDlg cDlg;
    auto* pMeas = child<QComboBox>(cDlg, "cb_measurement");
    auto* pMeasurand = child<QComboBox>(cDlg, "cb_measurand");
    // "A:y:dBm" makes "A" an entry of the measurement list and, while A is the source, "y /dBm" an
    // entry of the measurand list. B is announced twice and still appears once among the
    // measurements.
    announce(cDlg, {"A:x:W", "A:y:dBm", "B:z:s", "B:z:s"});
    QCOMPARE(items(pMeas), QStringList({"A", "B"}));
    // The first measurement offered became the source.
    QCOMPARE(Access::source(cDlg), QStringLiteral("A"));
    pMeas->setCurrentIndex(1);
    // A feed announced twice is offered twice.
    QCOMPARE(items(pMeasurand), QStringList({"OFF", "z /s", "z /s"}));
    // The maximum follows the content: "OFF" plus two feeds is 3. If it stayed at an older,
    // smaller number the combo box would drop entries silently.
    QCOMPARE(pMeasurand->maxCount(), 3);
    pMeas->setCurrentIndex(0);
    QCOMPARE(items(pMeasurand), QStringList({"OFF", "x /W", "y /dBm"}));

    // Channels mapped on A, with aliases and limits.
    pMeasurand->setCurrentIndex(1);
    child<QLineEdit>(cDlg, "le_name")->setText("Fwd");
    // setText() does not emit editingFinished, which comes only from a user's Return or from
    // leaving the field, so the test emits it itself.
    emit child<QLineEdit>(cDlg, "le_name")->editingFinished();
    child<QCheckBox>(cDlg, "cb_warning")->setChecked(true);
    QVERIFY(NumericEntry::enter(child<QtNumericEdit>(cDlg, "le_warnmax"), NumericEntry::Typed, "0.5 W"));
    child<QToolButton>(cDlg, "pb_next")->click();
    // After the step to the next channel the same combo box edits channel 2; channel 1 must keep
    // "x /W".
    pMeasurand->setCurrentIndex(2);
    QCOMPARE(Access::channel(cDlg, 0).sMeasurand, QStringLiteral("x /W"));
    QCOMPARE(Access::channel(cDlg, 1).sMeasurand, QStringLiteral("y /dBm"));
    QCOMPARE(child<QTableWidget>(cDlg, "tw_status")->rowCount(), 2);

    // Another source switches all channels off; aliases and limits stay, the
    // table follows at the next refresh.
    pMeas->setCurrentIndex(1);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(Access::channel(cDlg, i).sMeasurand, QStringLiteral("OFF"));
    QCOMPARE(Access::channel(cDlg, 0).sName, QStringLiteral("Fwd"));
    QVERIFY(Access::channel(cDlg, 0).bWarn);
    QCOMPARE(Access::channel(cDlg, 0).dWarnUp, 0.5);
    // The form follows the change at once, although the status table does not.
    QCOMPARE(pMeasurand->currentText(), QStringLiteral("OFF"));
    QCOMPARE(child<QTableWidget>(cDlg, "tw_status")->rowCount(), 2);
    cDlg.gui_update_settings();
    QCOMPARE(child<QTableWidget>(cDlg, "tw_status")->rowCount(), 0);
}

void TestMonitorDlg::storedSourceSelection()
{
    const QString sFile = path("source.ini");
    struct Case {
        const char* pszStored;
        const char* pszSource;
        const char* pszCh1;
    };
    // No stored source: the first offered; a stored one not offered: none, all off.
    for (const Case& c : {Case{"", "A", "OFF"}, Case{"B", "B", "z /s"}, Case{"Gone", "", "OFF"}}) {
        // Channel 1 is mapped on "z /s", which only B offers. With "B" stored the mapping
        // survives; with nothing stored the source becomes A, where "z /s" does not exist, so the
        // channel goes to "OFF".
        writeIni(sFile, QByteArray("mon.meas.val=") + c.pszStored + "\nch1.measurand.val=z /s\n");
        MonitorDlg cDlg;
        announce(cDlg, {"A:x:W", "B:z:s"});
        readFrom(cDlg, sFile);
        QCOMPARE(Access::source(cDlg), QString::fromLatin1(c.pszSource));
        QCOMPARE(child<QComboBox>(cDlg, "cb_measurement")->currentText(), QString::fromLatin1(c.pszSource));
        QCOMPARE(Access::channel(cDlg, 0).sMeasurand, QString::fromLatin1(c.pszCh1));
        // Writes over the same file, so for "Gone" the old source must be replaced by an empty one
        // and not left standing.
        writeTo(cDlg, sFile);
        QCOMPARE(monitorKeys(sFile).value("mon.meas.val"), QString::fromLatin1(c.pszSource));
    }
}

void TestMonitorDlg::unitRule_data()
{
    // The unit is the text between the first slash and the next one, with blanks simplified, and
    // "1" means none. Only an exact "W" follows the power unit, where 0 leaves it, 1 gives dBm and
    // 2 gives dBW. So "a / W " with 1 is first trimmed to "W" and then becomes "dBm", while "w"
    // stays as it is.
    QTest::addColumn<QString>("sMeasurand");
    QTest::addColumn<int>("iPwrUnit");
    QTest::addColumn<QString>("sUnit");
    QTest::newRow("x /W Watts") << "x /W" << 0 << "W";
    QTest::newRow("x /W dBm") << "x /W" << 1 << "dBm";
    QTest::newRow("x /W dBW") << "x /W" << 2 << "dBW";
    QTest::newRow("y /dBm in dBW") << "y /dBm" << 2 << "dBm";
    QTest::newRow("no unit") << "Average /1" << 1 << "";
    QTest::newRow("blanks simplified") << "a /  k   W  " << 0 << "k W";
    QTest::newRow("padded W converted") << "a / W " << 1 << "dBm";
    QTest::newRow("second slash") << "a /mW/x" << 0 << "mW";
    QTest::newRow("case-sensitive") << "a /w" << 1 << "w";
    QTest::newRow("no slash") << "OFF" << 1 << "";
}

void TestMonitorDlg::unitRule()
{
    QFETCH(QString, sMeasurand);
    QFETCH(int, iPwrUnit);
    QFETCH(QString, sUnit);
    // The record works out its unit from these two fields alone, so no dialog is needed.
    MonitorDlg::ChannelData cChannel;
    cChannel.sMeasurand = sMeasurand;
    cChannel.iPwrUnit = iPwrUnit;
    QCOMPARE(cChannel.unitText(), sUnit);
}

void TestMonitorDlg::limitFieldsFollowTheUnit_data()
{
    QTest::addColumn<QString>("sFeed");
    QTest::addColumn<int>("iPwrUnit");
    QTest::addColumn<QString>("sSuffix");
    QTest::addColumn<double>("dMax");
    // Watts and plain numbers allow limits up to 1e9 either way, decibel units up to 200. The
    // fourth row has power unit 0 but a feed in dBm: the unit shown decides the range, not the
    // selection.
    QTest::newRow("W in W") << "A:x:W" << 0 << "W" << 1e9;
    QTest::newRow("W in dBm") << "A:x:W" << 1 << "dBm" << 200.0;
    QTest::newRow("W in dBW") << "A:x:W" << 2 << "dBW" << 200.0;
    QTest::newRow("dBm in W") << "A:y:dBm" << 0 << "dBm" << 200.0;
    QTest::newRow("no unit") << "A:n:1" << 0 << "" << 1e9;
}

void TestMonitorDlg::limitFieldsFollowTheUnit()
{
    QFETCH(QString, sFeed);
    QFETCH(int, iPwrUnit);
    QFETCH(QString, sSuffix);
    QFETCH(double, dMax);
    MonitorDlg cDlg;
    announce(cDlg, {sFeed});
    cDlg.selectMeasurement("A");
    // Index 1 is the single feed announced, behind "OFF".
    child<QComboBox>(cDlg, "cb_measurand")->setCurrentIndex(1);
    child<QComboBox>(cDlg, "cb_pwrunit")->setCurrentIndex(iPwrUnit);
    QCOMPARE(Access::channel(cDlg, 0).iPwrUnit, iPwrUnit);
    // All four limit fields are checked, since each has its own suffix and range to be set when
    // the unit changes.
    for (const char* pszField : {"le_warnmax", "le_warnmin", "le_errormax", "le_errormin"}) {
        auto* pField = child<QtNumericEdit>(cDlg, pszField);
        QCOMPARE(pField->getSuffix(), sSuffix);
        QCOMPARE(pField->getMaxVal(), dMax);
        QCOMPARE(pField->getMinVal(), -dMax);
    }
}

// Channel 1 in dBm with error limits beyond the unit's range, shown in the form.
MonitorDlg::ChannelData& TestMonitorDlg::channelBeyondTheRange(MonitorDlg& cDlg)
{
    // The feed has to be offered before the form is filled, or the measurand list would have no "x
    // /W" to select.
    announce(cDlg, {"A:x:W"});
    auto& cChannel = Access::channel(cDlg, 0);
    cChannel.sMeasurand = "x /W";
    cChannel.iPwrUnit = 1;
    cChannel.bErr = true;
    // Both error limits lie outside the range of -200 to 200 that dBm allows; the warning limit of
    // 12.5 lies inside it and serves as the value that needs no clamping.
    cChannel.dErrUp = 500.0;
    cChannel.dErrLo = -1e12;
    cChannel.dWarnUp = 12.5;
    // The record was changed behind the form's back, so the form must be filled from it
    // explicitly.
    cDlg.gui_update_settings();
    return cChannel;
}

void TestMonitorDlg::fillingTheFormWritesNothingBack()
{
    MonitorDlg cDlg;
    auto& cChannel = channelBeyondTheRange(cDlg);
    // 500 shows as 200 and -1e12 as -200. Setting a field by program must not count as an entry,
    // or these shown values would replace the stored ones.
    QCOMPARE(child<QtNumericEdit>(cDlg, "le_errormax")->getDoubleValue(), 200.0);
    QCOMPARE(child<QtNumericEdit>(cDlg, "le_errormin")->getDoubleValue(), -200.0);
    QCOMPARE(child<QComboBox>(cDlg, "cb_measurand")->currentText(), QStringLiteral("x /W"));
    QVERIFY(child<QCheckBox>(cDlg, "cb_error")->isChecked());
    // Shown clamped, stored unchanged, also when another control of the channel is edited.
    QCOMPARE(cChannel.dErrUp, 500.0);
    QCOMPARE(cChannel.dErrLo, -1e12);
    // A change to one control must store that control only; storing the whole form here would
    // write 200 and -200 into the record.
    child<QCheckBox>(cDlg, "cb_warning")->setChecked(true);
    QCOMPARE(cChannel.dErrUp, 500.0);
    QCOMPARE(cChannel.dErrLo, -1e12);
    QCOMPARE(cChannel.dWarnUp, 12.5);
    QVERIFY(cChannel.bWarn);
}

void TestMonitorDlg::enteredLimitIsTaken_data()
{
    // The kind travels as an int and is cast back at the call, so the enumeration need not be
    // declared as a meta type for the test table.
    QTest::addColumn<int>("eKind");
    QTest::newRow("typed as shown") << int(NumericEntry::Typed);
    QTest::newRow("Set to Max") << int(NumericEntry::SetToMax);
}

// A stored limit beyond the decibel unit's range is shown clamped; the user
// enters just that: the channel takes it.
void TestMonitorDlg::enteredLimitIsTaken()
{
    QFETCH(int, eKind);
    MonitorDlg cDlg;
    auto& cChannel = channelBeyondTheRange(cDlg);
    auto* pField = child<QtNumericEdit>(cDlg, "le_errormax");
    QCOMPARE(pField->getDoubleValue(), 200.0);
    // The field already shows 200, so entering 200 does not change its value. The limit is
    // therefore stored because the user made an entry, not because the value differs; a handler
    // that waits for a change would leave 500 in the record.
    QVERIFY(NumericEntry::enter(pField, NumericEntry::EKind(eKind), pField->text().trimmed()));
    QCOMPARE(cChannel.dErrUp, 200.0);
}

// 500 W typed; the unit switched to dBm, whose range shows 200; another
// control of the channel edited, the settings written and read by the next
// session: back in W, the limit is 500 W, not the 200 that dBm showed.
void TestMonitorDlg::limitTypedInWattsSurvivesDecibels()
{
    const QString sFile = path("limit.ini");
    {
        MonitorDlg cDlg;
        announce(cDlg, {"A:x:W"});
        cDlg.selectMeasurement("A");
        child<QComboBox>(cDlg, "cb_measurand")->setCurrentIndex(1);
        auto* pUnit = child<QComboBox>(cDlg, "cb_pwrunit");
        pUnit->setCurrentIndex(0);
        auto* pField = child<QtNumericEdit>(cDlg, "le_errormax");
        QVERIFY(NumericEntry::enter(pField, NumericEntry::Typed, "500 W"));
        QCOMPARE(Access::channel(cDlg, 0).dErrUp, 500.0);
        // Switching the unit does not convert a limit: the number 500 stays in the record and only
        // the field is clamped to 200.
        pUnit->setCurrentIndex(1);
        QCOMPARE(pField->getDoubleValue(), 200.0);
        child<QCheckBox>(cDlg, "cb_warning")->setChecked(true);
        // An entry in a neighbouring field stores its own 10 and must not carry along the 200
        // shown in le_errormax.
        QVERIFY(NumericEntry::enter(child<QtNumericEdit>(cDlg, "le_warnmax"), NumericEntry::Typed, "10 dBm"));
        QCOMPARE(Access::channel(cDlg, 0).dErrUp, 500.0);
        QCOMPARE(Access::channel(cDlg, 0).dWarnUp, 10.0);
        writeTo(cDlg, sFile);
    }
    MonitorDlg cDlg;
    // Here the settings are read before any feed is known, the reverse of the other tests, so the
    // stored channel must also survive until its feed is announced.
    readFrom(cDlg, sFile);
    announce(cDlg, {"A:x:W"});
    QCOMPARE(Access::channel(cDlg, 0).dErrUp, 500.0);
    // Back in W the range reaches 1e9 again, so the field can show the full 500 from the record.
    child<QComboBox>(cDlg, "cb_pwrunit")->setCurrentIndex(0);
    QCOMPARE(child<QtNumericEdit>(cDlg, "le_errormax")->getDoubleValue(), 500.0);
    QCOMPARE(Access::channel(cDlg, 0).dErrUp, 500.0);
}

void TestMonitorDlg::navigationWraps()
{
    MonitorDlg cDlg;
    auto* pFeed = child<QLabel>(cDlg, "l_feed");
    QCOMPARE(pFeed->text(), QStringLiteral("Ch 1"));
    // Set in the record while channel 1 is shown, so the name can only appear in the field if the
    // step to channel 16 fills the form from the record.
    Access::channel(cDlg, 15).sName = "last";
    child<QToolButton>(cDlg, "pb_prev")->click();
    // One step back from index 0 leads to 15, and the next step forward leads from 15 to 0.
    QCOMPARE(Access::current(cDlg), 15);
    QCOMPARE(pFeed->text(), QStringLiteral("Ch 16"));
    QCOMPARE(child<QLineEdit>(cDlg, "le_name")->text(), QStringLiteral("last"));
    child<QToolButton>(cDlg, "pb_next")->click();
    QCOMPARE(Access::current(cDlg), 0);
    QCOMPARE(pFeed->text(), QStringLiteral("Ch 1"));
    child<QToolButton>(cDlg, "pb_next")->click();
    QCOMPARE(pFeed->text(), QStringLiteral("Ch 2"));
}

void TestMonitorDlg::statusTable()
{
    MonitorDlg cDlg;
    // Channel 7 is set before channel 3, yet the rows come in the order of the channels; channels
    // that are "OFF" get no row.
    Access::channel(cDlg, 6).sMeasurand = "Pav /W";
    Access::channel(cDlg, 6).bErr = true;
    Access::channel(cDlg, 2).sMeasurand = "Ppk /W";
    Access::channel(cDlg, 2).sName = "Peak";
    Access::setupTable(cDlg);
    auto* pTable = child<QTableWidget>(cDlg, "tw_status");
    QCOMPARE(rowTexts(pTable, 0), QStringList({"3", "7"}));
    // The second column shows the name if there is one, otherwise the measurand.
    QCOMPARE(rowTexts(pTable, 1), QStringList({"Peak", "Pav /W"}));
    QCOMPARE(rowTexts(pTable, 2), QStringList({"---", "---"}));
    QCOMPARE(rowTexts(pTable, 3), QStringList({"---", "---"}));
    // Without limits the channel carries the warning sign.
    QVERIFY(!pTable->item(0, 0)->icon().isNull());
    QVERIFY(pTable->item(1, 0)->icon().isNull());
    // Exactly enabled: the cell can be neither selected nor edited.
    QCOMPARE(pTable->item(0, 1)->flags(), Qt::ItemIsEnabled);
    QCOMPARE(pTable->item(0, 1)->textAlignment(), int(Qt::AlignCenter));
    // Values as a run would leave them; building the table again must put both columns back to
    // "---".
    pTable->item(1, 2)->setText("HIGH ");
    pTable->item(1, 3)->setText("12:00:00");
    Access::setupTable(cDlg);
    QCOMPARE(rowTexts(pTable, 2), QStringList({"---", "---"}));
    QCOMPARE(rowTexts(pTable, 3), QStringList({"---", "---"}));
}

void TestMonitorDlg::runLocksControlsAndOpensTheEventFile()
{
    CLogCapture cLog;
    MonitorDlg cDlg;
    const QString sFile = path("events.txt");
    {
        QFile cFile(sFile);
        QVERIFY(cFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Existing content, to show below that a run appends to the file.
        cFile.write("earlier run\n");
    }
    Access::file(cDlg).sFileName = sFile;
    child<QCheckBox>(cDlg, "cb_enable")->setChecked(true);
    child<QCheckBox>(cDlg, "cb_wrfile")->setChecked(true);
    auto* pMessages = child<QListWidget>(cDlg, "lv_messages");
    pMessages->addItem("old event");
    // Both dialogs are open when the run starts, because the start has to close them: their
    // settings are locked while it lasts.
    cDlg.gui_filesettings();
    cDlg.gui_serversettings();
    // These controls decide where events go and in which unit limits are read, so they are locked
    // together during a run. The enable box is not among them and can be used at any time.
    const QList<QWidget*> lstLocked = {child<QWidget>(cDlg, "cb_wrfile"), child<QWidget>(cDlg, "pb_selectfile"),
                                       child<QWidget>(cDlg, "cb_socket"), child<QWidget>(cDlg, "pb_settings"),
                                       child<QWidget>(cDlg, "cb_pwrunit")};

    // Starts the run: locks the controls, hides the dialogs, clears the old messages and opens the
    // event file.
    cDlg.slot_datasink_init();
    for (QWidget* pControl : lstLocked)
        QVERIFY2(!pControl->isEnabled(), qPrintable(pControl->objectName()));
    QVERIFY(child<QWidget>(cDlg, "cb_enable")->isEnabled());
    QVERIFY(!cDlg.findChild<CDlgMonitorFile*>()->isVisible());
    QVERIFY(!cDlg.findChild<CDlgServer*>()->isVisible());
    QCOMPARE(pMessages->count(), 0);
    CMonitorEventFile& cEvents = Access::eventFile(cDlg);
    QVERIFY(cEvents.isOpen());
    // Continued, not replaced.
    QVERIFY(cEvents.writeLine("next run"));
    // The event file is still open at this point, so writeLine must have passed the line on and
    // not kept it in a buffer.
    QCOMPARE(fileBytes(sFile), QByteArray("earlier run\nnext run\n"));

    // The counterpart of slot_datasink_init: closes the file and releases the controls.
    cDlg.all_stopped();
    QVERIFY(!cEvents.isOpen());
    for (QWidget* pControl : lstLocked)
        QVERIFY2(pControl->isEnabled(), qPrintable(pControl->objectName()));
    QCOMPARE(cLog.takeErrors(), QStringList());

    // An empty name opens nothing, silently; monitoring off opens nothing either.
    Access::file(cDlg).sFileName.clear();
    cDlg.slot_datasink_init();
    QVERIFY(!cEvents.isOpen());
    cDlg.all_stopped();
    // The valid name is put back so that the disabled monitoring is the only reason left for
    // opening nothing.
    Access::file(cDlg).sFileName = sFile;
    child<QCheckBox>(cDlg, "cb_enable")->setChecked(false);
    pMessages->addItem("old event");
    cDlg.slot_datasink_init();
    QVERIFY(!cEvents.isOpen());
    // Clearing the messages and locking the controls belong to every start, also with monitoring
    // off.
    QCOMPARE(pMessages->count(), 0);
    QVERIFY(!child<QWidget>(cDlg, "cb_pwrunit")->isEnabled());
    cDlg.all_stopped();
    QCOMPARE(cLog.takeErrors(), QStringList());
}

void TestMonitorDlg::eventFileThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("sName");
    QTest::addColumn<QString>("sReason");
    const QString sRegular = path("regular-file");
    QFile cFile(sRegular);
    // Creates the empty file that the second row then uses as if it were a folder.
    cFile.open(QIODevice::WriteOnly);
    // A path through a regular file fails for root as well.
    QTest::newRow("missing folder") << path("no-such-folder/monitor.txt") << "No such file or directory";
    QTest::newRow("through a file") << sRegular + "/monitor.txt" << "Not a directory";
}

void TestMonitorDlg::eventFileThatCannotBeOpened()
{
    QFETCH(QString, sName);
    QFETCH(QString, sReason);
    CLogCapture cLog;
    MonitorDlg cDlg;
    Access::file(cDlg).sFileName = sName;
    // One mapped channel, so that a filled status table can show later that the start was carried
    // through.
    Access::channel(cDlg, 0).sMeasurand = "Pav /W";
    child<QCheckBox>(cDlg, "cb_enable")->setChecked(true);
    child<QCheckBox>(cDlg, "cb_wrfile")->setChecked(true);
    cDlg.slot_datasink_init();
    const QStringList lstErrors = cLog.takeErrors();
    // Two entries: a fixed headline, then the file name with the reason of the system. Other
    // errors during the start would change the count.
    QCOMPARE(lstErrors.size(), 2);
    QCOMPARE(lstErrors[0], QStringLiteral("Cannot open monitor log file."));
    QVERIFY2(lstErrors[1].startsWith(sName + ": ") && lstErrors[1].contains(sReason), qPrintable(lstErrors[1]));
    QVERIFY(!Access::eventFile(cDlg).isOpen());
    // The run goes on.
    QCOMPARE(child<QTableWidget>(cDlg, "tw_status")->rowCount(), 1);
    QVERIFY(!child<QWidget>(cDlg, "cb_wrfile")->isEnabled());
    cDlg.all_stopped();
    QVERIFY(child<QWidget>(cDlg, "cb_wrfile")->isEnabled());
}

void TestMonitorDlg::fileDialog()
{
    MonitorDlg cDlg;
    // Set before the dialog opens; it takes its text from the record at each opening.
    Access::file(cDlg).sFileName = "stored.txt";
    auto* pDlg = cDlg.findChild<CDlgMonitorFile*>();
    QVERIFY(!pDlg->isVisible());
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("Limit Monitor File Settings"));
    cDlg.gui_filesettings();
    QVERIFY(pDlg->isVisible());
    auto* pName = child<QLineEdit>(*pDlg, "le_filename");
    QCOMPARE(pName->text(), QStringLiteral("stored.txt"));
    QVERIFY(child<QPushButton>(*pDlg, "pb_apply")->isDefault());
    QSignalSpy cChanged(pDlg, &CDlgMonitorFile::settingsChanged);

    // Return applies, exactly as typed, and the dialog stays open.
    pName->setText(" typed.txt ");
    // Return in the field has to act like the default button.
    QTest::keyClick(pName, Qt::Key_Return);
    QCOMPARE(Access::file(cDlg).sFileName, QStringLiteral(" typed.txt "));
    // A count of one also shows that a single Return is not handled twice, once by the field and
    // once by the button.
    QCOMPARE(cChanged.count(), 1);
    QVERIFY(pDlg->isVisible());

    // Cancel restores the field and hides.
    pName->setText("dropped.txt");
    child<QPushButton>(*pDlg, "pb_cancel")->click();
    QCOMPARE(pName->text(), QStringLiteral(" typed.txt "));
    QCOMPARE(Access::file(cDlg).sFileName, QStringLiteral(" typed.txt "));
    QVERIFY(!pDlg->isVisible());

    // Browse, then Cancel: the stored name stays; a chosen file fills the field only.
    cDlg.gui_filesettings();
    {
        // Answers the file selection with the names pushed, in place of a real dialog that would
        // wait for a user. Each name serves one request; with none left the request counts as
        // cancelled, which the second click below uses.
        CScriptedFileDialogs cFiles;
        cFiles.push("/data/chosen.txt");
        child<QToolButton>(*pDlg, "pb_selectfile")->click();
        QCOMPARE(cFiles.requests().size(), 1);
        QCOMPARE(cFiles.requests()[0].eKind, CFileDialogs::Open);
        QCOMPARE(cFiles.requests()[0].sTitle, QStringLiteral("Select Log File"));
        QCOMPARE(cFiles.requests()[0].sFolder, QDir::homePath());
        QVERIFY(cFiles.requests()[0].pParent.isNull());
        QCOMPARE(pName->text(), QStringLiteral("/data/chosen.txt"));
        // Choosing a file is not yet applying it, so Cancel still drops the choice.
        child<QPushButton>(*pDlg, "pb_cancel")->click();
        QCOMPARE(Access::file(cDlg).sFileName, QStringLiteral(" typed.txt "));
        // A cancelled browse leaves the field.
        cDlg.gui_filesettings();
        pName->setText("kept.txt");
        child<QToolButton>(*pDlg, "pb_selectfile")->click();
        QCOMPARE(pName->text(), QStringLiteral("kept.txt"));
    }

    // OK stores an empty name and closes; the title-bar close discards edits.
    pName->clear();
    child<QPushButton>(*pDlg, "pb_ok")->click();
    QVERIFY(Access::file(cDlg).sFileName.isEmpty());
    QVERIFY(!pDlg->isVisible());
    cDlg.gui_filesettings();
    pName->setText("closed.txt");
    pDlg->close();
    // The earlier OK stored an empty name, so the empty field shows that "closed.txt" was
    // discarded and the record read again.
    cDlg.gui_filesettings();
    QVERIFY(pName->text().isEmpty());
}

void TestMonitorDlg::serverDialog()
{
    MonitorDlg cDlg;
    auto* pDlg = cDlg.findChild<CDlgServer*>();
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("Server Settings"));
    cDlg.gui_serversettings();
    QVERIFY(pDlg->isVisible());
    auto* pHost = child<QLineEdit>(*pDlg, "le_host");
    auto* pPort = child<QLineEdit>(*pDlg, "le_port");
    auto* pOrder = child<QComboBox>(*pDlg, "cb_order");
    QCOMPARE(pHost->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(pPort->text(), QStringLiteral("16000"));
    QCOMPARE(child<QLineEdit>(*pDlg, "le_deny")->text(), QStringLiteral("all"));
    QCOMPARE(child<QLineEdit>(*pDlg, "le_allow")->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(pOrder->currentText(), QStringLiteral("Deny, Allow"));
    QVERIFY(!child<QCheckBox>(*pDlg, "cb_auth")->isChecked());
    QCOMPARE(child<QLineEdit>(*pDlg, "le_login")->text(), QStringLiteral("kilo"));
    QVERIFY(child<QLineEdit>(*pDlg, "le_password")->text().isEmpty());
    QVERIFY(child<QPushButton>(*pDlg, "pb_apply")->isDefault());

    struct Port {
        const char* pszTyped;
        int iStored;
    };
    // The text is stored as a number without a check of the range: "007" becomes 7, text that is
    // no number becomes 0, and 70000 is kept although ports end at 65535. Afterwards the field
    // shows the stored number, so "007" turns into "7".
    for (const Port& c : {Port{"007", 7}, Port{"abc", 0}, Port{"70000", 70000}, Port{"", 0}}) {
        pPort->setText(c.pszTyped);
        QTest::keyClick(pPort, Qt::Key_Return);
        QCOMPARE(Access::server(cDlg).iPort, c.iStored);
        QCOMPARE(pPort->text(), QString::number(c.iStored));
    }

    // Every field goes into the record; Cancel brings the record back.
    pHost->setText("::");
    child<QLineEdit>(*pDlg, "le_login")->setText("operator");
    child<QLineEdit>(*pDlg, "le_deny")->setText("127.0.0.7");
    child<QLineEdit>(*pDlg, "le_allow")->setText("127.0.0");
    child<QCheckBox>(*pDlg, "cb_auth")->setChecked(true);
    // Index 0 is "Deny, Allow" and index 1 the opposite order, stored as bDenyFirst = false.
    pOrder->setCurrentIndex(1);
    child<QPushButton>(*pDlg, "pb_apply")->click();
    // A reference to the live record, so the later checks of sHost see whether Cancel or close
    // changed it.
    const auto& cServer = Access::server(cDlg);
    QCOMPARE(cServer.sHost, QStringLiteral("::"));
    QCOMPARE(cServer.sLogin, QStringLiteral("operator"));
    QCOMPARE(cServer.sDeny, QStringLiteral("127.0.0.7"));
    QCOMPARE(cServer.sAllow, QStringLiteral("127.0.0"));
    QVERIFY(cServer.bAuth);
    QVERIFY(!cServer.bDenyFirst);
    pHost->setText("10.1.1.1");
    pOrder->setCurrentIndex(0);
    child<QCheckBox>(*pDlg, "cb_auth")->setChecked(false);
    child<QPushButton>(*pDlg, "pb_cancel")->click();
    QVERIFY(!pDlg->isVisible());
    QCOMPARE(pHost->text(), QStringLiteral("::"));
    QCOMPARE(pOrder->currentIndex(), 1);
    QVERIFY(child<QCheckBox>(*pDlg, "cb_auth")->isChecked());
    QCOMPARE(cServer.sHost, QStringLiteral("::"));

    // The close button discards the edits; the next opening shows the record.
    cDlg.gui_serversettings();
    pHost->setText("10.1.1.1");
    pDlg->close();
    QCOMPARE(cServer.sHost, QStringLiteral("::"));
    cDlg.gui_serversettings();
    QCOMPARE(pHost->text(), QStringLiteral("::"));
}

void TestMonitorDlg::serverPasswordField()
{
    CLogCapture cLog;
    MonitorDlg cDlg;
    auto* pDlg = cDlg.findChild<CDlgServer*>();
    auto* pPassword = child<QLineEdit>(*pDlg, "le_password");
    QCOMPARE(pPassword->echoMode(), QLineEdit::Password);
    cDlg.gui_serversettings();
    auto& cServer = Access::server(cDlg);

    pPassword->setText("first");
    child<QPushButton>(*pDlg, "pb_apply")->click();
    // A copy, needed for comparison after the record is overwritten.
    const QString sFirst = cServer.sPassword;
    QVERIFY(CMonitorPassword::matches(sFirst, "first"));
    // The field is emptied after each apply, and since an empty field means no change, applying
    // again cannot turn a leftover text into a new password.
    QVERIFY(pPassword->text().isEmpty());
    // An empty field keeps the password.
    child<QPushButton>(*pDlg, "pb_apply")->click();
    QCOMPARE(cServer.sPassword, sFirst);
    pPassword->setText("second");
    child<QPushButton>(*pDlg, "pb_ok")->click();
    QVERIFY(CMonitorPassword::matches(cServer.sPassword, "second"));
    QVERIFY(!CMonitorPassword::matches(cServer.sPassword, "first"));
    cDlg.gui_serversettings();
    QVERIFY(pPassword->text().isEmpty());

    const QString sFile = path("server.ini");
    QFile::remove(sFile);
    writeTo(cDlg, sFile);
    // Checks the raw bytes of the whole file, so the plain text would be found under any key.
    QVERIFY(!fileBytes(sFile).contains("second"));
    // A fresh dialog has only the file to go by, so the stored form alone must be enough to check
    // the password.
    MonitorDlg cRead;
    readFrom(cRead, sFile);
    QVERIFY(CMonitorPassword::matches(Access::server(cRead).sPassword, "second"));
    for (const QString& sLine : cLog.take())
        QVERIFY2(!sLine.contains("first") && !sLine.contains("second"), qPrintable(sLine));
}

void TestMonitorDlg::hidingTheWindowHidesTheDialogs()
{
    MonitorDlg cDlg;
    // Hiding a window that was never shown sends no hide event, so it has to be visible first.
    cDlg.show();
    cDlg.gui_filesettings();
    cDlg.gui_serversettings();
    QVERIFY(cDlg.findChild<CDlgMonitorFile*>()->isVisible());
    QVERIFY(cDlg.findChild<CDlgServer*>()->isVisible());
    cDlg.hide();
    QVERIFY(!cDlg.findChild<CDlgMonitorFile*>()->isVisible());
    QVERIFY(!cDlg.findChild<CDlgServer*>()->isVisible());
}

void TestMonitorDlg::screenshots()
{
    MonitorDlg cDlg;
    announce(cDlg, {"Continuous:Pav:W", "Continuous:Ppk:W", "Continuous:Average:1"});
    const QStringList lstMeasurands = {"Pav /W", "Ppk /W", "Average /1"};
    for (int i = 0; i < 3; ++i) {
        // Fills channels 1, 3 and 5, so that the picture shows numbers with gaps in the status
        // table. The last one has no warning and so carries the sign for a channel without limits.
        auto& cChannel = Access::channel(cDlg, i * 2);
        cChannel.sMeasurand = lstMeasurands[i];
        cChannel.bWarn = i != 2;
        cChannel.dWarnUp = 0.001;
    }
    Access::channel(cDlg, 2).sName = "Peak";
    cDlg.gui_update_settings();
    // Entered by hand, because no run takes place that could produce an event.
    child<QListWidget>(cDlg, "lv_messages")->addItem("12:00:05  Pav /W    WARN HIGH     0.0012 W");
    // Fixed sizes keep the pictures independent of the size a window would choose for itself.
    cDlg.resize(615, 545);
    // The result is empty on success and otherwise the reason, which becomes the failure message.
    QString sError = saveScreenshot(cDlg, "monitor");
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
    QWidget* pSettings = cDlg.getSettingsWidget();
    pSettings->resize(369, 670);
    sError = saveScreenshot(*pSettings, "monitor_settings");
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
    auto* pFile = cDlg.findChild<CDlgMonitorFile*>();
    pFile->resize(504, 200);
    sError = saveScreenshot(*pFile, "monitor_file");
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
    auto* pServer = cDlg.findChild<CDlgServer*>();
    // Opening the dialog fills its fields from the record before the picture is taken.
    cDlg.gui_serversettings();
    pServer->resize(504, 425);
    sError = saveScreenshot(*pServer, "monitor_server");
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
}

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestMonitorDlg)
#include "tst_monitordlg.moc"
