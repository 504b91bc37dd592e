// The script window offscreen: feeds and run control with real scripts, the
// sensor refusal, fonts, its own undo and redo, read-only, the hide warning,
// the settings with the project beside them, script files and the output.
#include "CFileDialogs.h"
#include "CMeasScripting.h"
#include "CMessageBoxes.h"
#include "CColorRepository.h"
#include "CScreenshot.h"
#include "CWidgetBasicNumeric.h"
#include "CWidgetTimeslot.h"
#include "CWidgetTrace.h"
#include "CodeEditor.h"
#include "EditWidget.h"
#include "PanelLayout.h"
#include "TerminalDlg.h"
#include "Tracer.h"

#include <QCheckBox>
#include <QDir>
#include <QDomDocument>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Reaches a protected function of the bar widget. Naming it through the derived struct satisfies
// the access rule, while the resulting member pointer belongs to the base class and works on an
// ordinary CWidgetTimeslot. No BarsPeek object is ever made, and no cast is needed.
struct BarsPeek : CWidgetTimeslot
{
    static int count(const CWidgetTimeslot& cBars) { return (cBars.*(&BarsPeek::slotCount))(); }
};

// The same way into the trace widget, this time for a data member: the pointer selects the array
// of names, and index 0 takes the name of the first trace.
struct TracePeek : CWidgetTrace
{
    static QString name(const CWidgetTrace& cTrace) { return (cTrace.*(&TracePeek::sTraceName))[0]; }
};

template <typename T>
T* child(QWidget& cWindow, const char* pName)
{
    // Searches the children at any depth by object name and type. A miss gives a warning with the
    // name and then null; most callers dereference the result at once, so the name has to match
    // the window's form.
    T* pChild = cWindow.findChild<T*>(QLatin1String(pName));
    if (!pChild)
        qWarning("no %s", pName);
    return pChild;
}

CodeEditor& editor(TerminalDlg& w) { return *child<CodeEditor>(w, "te_commands"); }
QTextEdit& output(TerminalDlg& w) { return *child<QTextEdit>(w, "te_output"); }
// The widget inside the scroll area, below which the tests look for the panels that loadLayout()
// creates.
QWidget& panelArea(TerminalDlg& w) { return *child<QScrollArea>(w, "scrollArea")->widget(); }

// The output as the user reads it: non-breaking spaces as blanks.
QStringList shownLines(TerminalDlg& w)
{
    return output(w).toPlainText().replace(QChar(0xa0), QLatin1Char(' ')).split(QLatin1Char('\n'));
}

// Runs the editor's script to its end; false when it did not end in time.
bool runToEnd(TerminalDlg& w, const QString& sScript)
{
    editor(w).setPlainText(sScript);
    // The spy is in place before start(), and wait() counts signals from its own call on, so the
    // end of the script has to be reported through the event loop and not from within start().
    QSignalSpy cStopped(&w, &BaseDlg::stopped);
    w.start();
    return cStopped.wait(20000) && !w.isRunning();
}

// Takes the error texts out of the trace. GetTraceData() hands over the entries gathered since its
// last call and forgets them, so a second call sees only newer ones. A test that needs the lines
// twice has to keep the returned list.
QStringList errorLines(Tracer& cLog)
{
    QStringList lstLines;
    for (const Tracer::TraceEntry& cEntry : cLog.GetTraceData()) {
        if (cEntry.iLevel == Tracer::LevelError)
            lstLines << cEntry.sText;
    }
    return lstLines;
}

bool writeFile(const QString& sName, const QByteArray& baBytes)
{
    QFile cFile(sName);
    // A short write counts as a failure. The file is flushed and closed when cFile goes out of
    // scope, so the bytes are on disk once the function has returned.
    return cFile.open(QIODevice::WriteOnly) && cFile.write(baBytes) == baBytes.size();
}

QByteArray readFile(const QString& sName)
{
    QFile cFile(sName);
    // A file that cannot be opened and an empty one both give an empty array, so tests that care
    // about the difference check for existence as well.
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
}

// Builds a minimal project with one text panel, which is why loading it leaves exactly one layout
// element. The script goes in without escaping, so callers pass text that is valid XML content, or
// malformed on purpose.
QByteArray project(const QString& sVersion, const QString& sScript, const QString& sProtect = QStringLiteral("0"))
{
    // The three values are filled in by one arg() call, which replaces the markers in a single
    // pass. A script that itself contained %1 or %3 would therefore stay as it is.
    return QStringLiteral("<!DOCTYPE LMA-Scripting>\n<SCP>\n <Version Script=\"%1\"/>\n <Script protect=\"%3\">\n"
                          "  <Main>%2</Main>\n </Script>\n <Settings>\n  <Window/>\n </Settings>\n"
                          " <Panel>\n  <Entry Type=\"Text\" Ref=\"r\" Comm=\"c\" Rx=\"0\" Ry=\"20\" Rw=\"80\" Rh=\"60\"/>\n"
                          " </Panel>\n</SCP>\n")
        .arg(sVersion, sScript, sProtect)
        .toUtf8();
}

} // namespace

// Each test builds its own window, and a second one where a saved script has to prove that it
// loads again. The tests share the folder and the trace, so a file written by one test or data row
// is still there for the next unless it is removed first.
class TestTerminalDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void feedsAndCapabilities();
    void runControl();
    void sensorRefusedWhileRunning();
    void hideWarningOnce();
    void fonts();
    void undoAndRedo();
    void caretAfterUndo();
    void readOnly();
    void settingsAndTheAutomaticProject();
    void projectRoundTrip();
    void fileKinds_data();
    void fileKinds();
    void versionsAndMalformedXml();
    void lineLimit();
    void refusedEditIsTakenBack_data();
    void refusedEditIsTakenBack();
    void failedSave();
    void scriptWithoutAProjectForm_data();
    void scriptWithoutAProjectForm();
    void savedScriptLoadsAgain();
    void saveRefusesWhatIsNotTheUsersFile_data();
    void saveRefusesWhatIsNotTheUsersFile();
    void automaticSaveOnlyIntoTheLoadedTarget_data();
    void automaticSaveOnlyIntoTheLoadedTarget();
    void openDialog();
    void refusedLoadKeepsTheCurrentFile_data();
    void refusedLoadKeepsTheCurrentFile();
    void refusedLoadKeepsTheScript_data();
    void refusedLoadKeepsTheScript();
    void outputLines_data();
    void outputLines();
    void panelDispatch();
    void tableCellsReadBack_data();
    void tableCellsReadBack();
    void textPanelShowsMarkupAsText_data();
    void textPanelShowsMarkupAsText();
    void screenshot();

private:
    // One folder for the whole run. Tests that reuse a file name with another kind of file delete
    // the old one first, and automaticSaveOnlyIntoTheLoadedTarget() makes a folder of its own.
    QTemporaryDir m_cDir;
    Tracer m_cLog;
};

void TestTerminalDlg::init()
{
    QVERIFY(m_cDir.isValid());
    m_cLog.SetTrcFlags(Tracer::LevelInfo | Tracer::LevelWarning | Tracer::LevelError);
    // Throws away what earlier tests traced. Qt Test calls init() before each data row too, so the
    // error counts in the tests start at zero for every row.
    m_cLog.GetTraceData();
}

void TestTerminalDlg::feedsAndCapabilities()
{
    TerminalDlg w;
    // Connected before the request, since the window announces its channels from within the call.
    QSignalSpy cConfigure(&w, &TerminalDlg::datasink_configure);
    w.req_datasink_channels();
    QStringList lstNames;
    for (const QList<QVariant>& lstArgs : cConfigure)
        lstNames << lstArgs.at(0).toString();
    QCOMPARE(lstNames, QStringList({"Script:Ch1:1", "Script:Ch2:1", "Script:Ch3:1", "Script:Ch4:1", "Script:Ch5:1",
                                    "Script:Ch6:1", "Script:Ch7:1", "Script:Ch8:1"}));
    QCOMPARE(w.getMyName(), QStringLiteral("Script Based"));
    QVERIFY(!w.getIcon().isNull());
    QVERIFY(w.isMeasurementWindow() && w.hasMenuEntry() && w.hasToolbarButton() && w.isEnabled());
    QVERIFY(!w.isDataSink() && !w.hasSettings() && !w.getSettingsWidget() && !w.canSaveData() && !w.canPrint());
    // The list offers six kinds of panel, and index 5 is the last of them, the text view.
    QCOMPARE(child<QListWidget>(w, "lw_items")->count(), 6);
    QCOMPARE(child<QListWidget>(w, "lw_items")->item(5)->toolTip(), QStringLiteral("Add Text View"));
}

void TestTerminalDlg::runControl()
{
    TerminalDlg w;
    QSignalSpy cStopped(&w, &BaseDlg::stopped);
    // Stopping a window that runs nothing must not report an end. Otherwise a caller waiting for
    // running measurements would count one too many.
    w.stop();
    QCOMPARE(cStopped.count(), 0);
    QVERIFY(runToEnd(w, QStringLiteral("lma.print('first');")));
    // Compared by its end because a column with the time comes first.
    QVERIFY(shownLines(w).last().endsWith(QStringLiteral(" first")));
    QVERIFY(child<QToolButton>(w, "pb_load")->isEnabled());

    // An endless script that sleeps in short steps, so it keeps running until it is told to stop
    // and takes the stop soon.
    editor(w).setPlainText(QStringLiteral("lma.print('looping'); while (true) { lma.sleep(5); }"));
    w.start();
    QVERIFY(w.isRunning());
    // Load and Save are locked during a run, while Save As stays open.
    QVERIFY(!child<QToolButton>(w, "pb_load")->isEnabled() && !child<QToolButton>(w, "pb_save")->isEnabled());
    QVERIFY(child<QToolButton>(w, "pb_saveas")->isEnabled());
    // The script runs beside the test, so the test waits for its first output before it goes on.
    QTRY_VERIFY(shownLines(w).last().endsWith(QStringLiteral(" looping")));
    editor(w).setPlainText(QStringLiteral("lma.print('second');"));
    // A start during a run is ignored: the new text stays in the editor, and the output still ends
    // with the line of the running script.
    w.start();
    QVERIFY(shownLines(w).last().endsWith(QStringLiteral(" looping")));
    // The spy has already seen the end of the first script. Cleared, it can show that the stop
    // below gives exactly one signal.
    cStopped.clear();
    w.stop();
    QVERIFY(cStopped.wait(20000));
    QCOMPARE(cStopped.count(), 1);
    QVERIFY(!w.isRunning());
    QVERIFY(child<QToolButton>(w, "pb_load")->isEnabled());
    // These two calls lock and free the file buttons without a script of this window running, as
    // happens when a measurement is started elsewhere.
    w.start_req();
    QVERIFY(!child<QToolButton>(w, "pb_save")->isEnabled());
    w.all_stopped();
    QVERIFY(child<QToolButton>(w, "pb_save")->isEnabled());
}

void TestTerminalDlg::sensorRefusedWhileRunning()
{
    TerminalDlg w;
    // The same call is accepted while idle, so the refusal below comes from the running script and
    // not from the arguments.
    QVERIFY(w.setSensor(QStringLiteral("ZRM-Z81"), QStringLiteral("100001"), QString()));
    editor(w).setPlainText(QStringLiteral("while (true) { lma.sleep(5); }"));
    w.start();
    QVERIFY(!w.setSensor(QStringLiteral("ZRM-Z82"), QStringLiteral("100002"), QString()));
    QVERIFY(errorLines(m_cLog).join('\n').contains(
        QStringLiteral("Sensor change not allowed because measurement is running.")));
    // Ends the endless script before the window goes out of scope.
    w.wait_for_stop_and_terminate(20000);
    QTRY_VERIFY(!w.isRunning());
}

void TestTerminalDlg::hideWarningOnce()
{
    // Records the message boxes and answers them in place of a user. It has to exist before the
    // window asks, as a real box would block the test.
    CScriptedMessageBoxes cBoxes;
    TerminalDlg w;
    w.show();
    w.hide();
    // Hiding an idle window asks nothing.
    QVERIFY(cBoxes.requests().isEmpty());
    editor(w).setPlainText(QStringLiteral("while (true) { lma.sleep(5); }"));
    w.show();
    w.start();
    // Waits for the script engine itself, because the warning depends on a script that is really
    // running.
    QTRY_VERIFY(w.findChild<CMeasScripting*>()->isRunning());
    w.hide();
    w.show();
    w.hide();
    // Hidden twice during one run, but warned once.
    QCOMPARE(cBoxes.requests().size(), 1);
    QCOMPARE(cBoxes.requests().first().sTitle, QStringLiteral("Lumetra"));
    QVERIFY(cBoxes.requests().first().sText.startsWith(QStringLiteral("Sensors may still be connected")));
    QSignalSpy cStopped(&w, &BaseDlg::stopped);
    w.stop();
    QVERIFY(cStopped.wait(20000));
}

void TestTerminalDlg::fonts()
{
    TerminalDlg w;
    QCOMPARE(editor(w).font().pointSize(), 12);
    QVERIFY(!editor(w).font().kerning());
    // The buttons move in steps of one between 8 and 48. At 8 the minus button changes nothing,
    // and at 48 the plus button does the same.
    w.setEditFont(8);
    child<QToolButton>(w, "pb_minus")->click();
    QCOMPARE(editor(w).font().pointSize(), 8);
    child<QToolButton>(w, "pb_plus")->click();
    QCOMPARE(editor(w).font().pointSize(), 9);
    w.setEditFont(48);
    child<QToolButton>(w, "pb_plus")->click();
    QCOMPARE(editor(w).font().pointSize(), 48);
    child<QToolButton>(w, "pb_minus")->click();
    QCOMPARE(editor(w).font().pointSize(), 47);
    // The tab width is four average characters of the current font, so it has to be set anew with
    // each change of size; here it must fit size 47.
    QCOMPARE(editor(w).tabStopDistance(), 4 * QFontMetricsF(editor(w).font()).averageCharWidth());

    QSettings cSettings(m_cDir.filePath(QStringLiteral("fonts.ini")), QSettings::IniFormat);
    cSettings.setValue(QStringLiteral("Script/script.editfont"), 60);
    w.readSettings(&cSettings);
    // The stored size is used as it is: 60 lies beyond the 48 that the plus button reaches.
    QCOMPARE(editor(w).font().pointSize(), 60);
}

void TestTerminalDlg::undoAndRedo()
{
    TerminalDlg w;
    QPushButton* pUndo = child<QPushButton>(w, "pb_undo");
    QPushButton* pRedo = child<QPushButton>(w, "pb_redo");
    QVERIFY(!pUndo->isEnabled() && !pRedo->isEnabled());
    // Seventy different texts, more than the history holds, so the oldest steps must drop out.
    for (int i = 1; i <= 70; ++i)
        editor(w).setPlainText(QStringLiteral("edit %1").arg(i));
    // A change of format only leaves the text and records nothing.
    QTextCursor cCursor(editor(w).document());
    cCursor.select(QTextCursor::Document);
    QTextCharFormat cBold;
    cBold.setFontWeight(QFont::Bold);
    // The document reports this as a change although the text is the same. If it were recorded,
    // the undo steps below would end at another text.
    cCursor.mergeCharFormat(cBold);
    int iSteps = 0;
    // The limit of 100 ends the loop if the button should stay enabled.
    while (pUndo->isEnabled() && iSteps < 100) {
        pUndo->click();
        ++iSteps;
    }
    // The history holds 65 steps, so undoing all of them leads from "edit 70" back to "edit 5".
    // Two redos then give "edit 7".
    QCOMPARE(iSteps, 65);
    QCOMPARE(editor(w).toPlainText(), QStringLiteral("edit 5"));
    QVERIFY(pRedo->isEnabled());
    pRedo->click();
    pRedo->click();
    QCOMPARE(editor(w).toPlainText(), QStringLiteral("edit 7"));
    QVERIFY(pUndo->isEnabled());
    // An edit made after an undo starts a new branch: the redo steps are dropped, and undoing it
    // returns to "edit 7", the text it replaced.
    editor(w).setPlainText(QStringLiteral("new"));
    QVERIFY(!pRedo->isEnabled());
    pUndo->click();
    QCOMPARE(editor(w).toPlainText(), QStringLiteral("edit 7"));
}

void TestTerminalDlg::caretAfterUndo()
{
    TerminalDlg w;
    editor(w).setPlainText(QStringLiteral("0123456789abcdef"));
    editor(w).setPlainText(QStringLiteral("0123456789ABCDEF"));
    QTextCursor cCursor = editor(w).textCursor();
    // After the undo the caret stands one before its old place, 10 giving 9, as long as the
    // restored text is long enough.
    cCursor.setPosition(10);
    editor(w).setTextCursor(cCursor);
    w.slot_undo();
    QCOMPARE(editor(w).textCursor().position(), 9);
    editor(w).setPlainText(QStringLiteral("long text here"));
    editor(w).setPlainText(QStringLiteral("short"));
    editor(w).setPlainText(QStringLiteral("long text again"));
    cCursor = editor(w).textCursor();
    // From 14 the caret would come to 13, but the restored text "short" has five characters, so it
    // ends at 5.
    cCursor.setPosition(14);
    editor(w).setTextCursor(cCursor);
    w.slot_undo();
    QCOMPARE(editor(w).toPlainText(), QStringLiteral("short"));
    QCOMPARE(editor(w).textCursor().position(), 5);
}

void TestTerminalDlg::readOnly()
{
    TerminalDlg w;
    QCheckBox* pBox = child<QCheckBox>(w, "cb_readonly");
    pBox->setChecked(true);
    // The whole editor is disabled, not just its typing, which the round trip of a protected
    // project checks again after loading.
    QVERIFY(!editor(w).isEnabled());
    pBox->setChecked(false);
    QVERIFY(editor(w).isEnabled());
}

void TestTerminalDlg::settingsAndTheAutomaticProject()
{
    // Two settings files in one folder. Writing settings.ini also saves a script project under the
    // plain name, and writing bench.ini one whose name starts with "bench.", so both scripts can
    // live side by side.
    const QString sSettings = m_cDir.filePath(QStringLiteral("settings.ini"));
    const QString sProject = m_cDir.filePath(QStringLiteral("bench.ini"));
    {
        TerminalDlg w;
        w.setEditFont(15);
        editor(w).setPlainText(QStringLiteral("lma.print('kept');"));
        loadLayout(*child<EditWidget>(w, "w_edit"), {{QStringLiteral("Numeric"), QRect(20, 40, 80, 60)}});
        QSettings cSettings(sSettings, QSettings::IniFormat);
        w.writeSettings(&cSettings);
        editor(w).setPlainText(QStringLiteral("lma.print('project');"));
        QSettings cProject(sProject, QSettings::IniFormat);
        w.writeSettings(&cProject);
        // A call without settings must be harmless: both projects are read back below with the
        // texts saved before it.
        w.writeSettings(nullptr);
    }
    QVERIFY(QFileInfo::exists(m_cDir.filePath(QStringLiteral("Lumetra.scp"))));
    QVERIFY(QFileInfo::exists(m_cDir.filePath(QStringLiteral("bench.Lumetra.scp"))));
    QSettings cRead(sSettings, QSettings::IniFormat);
    cRead.beginGroup(QStringLiteral("Script"));
    // The number of stored keys is part of the check, so a new setting has to be counted here.
    QCOMPARE(cRead.childKeys().size(), 5);
    QCOMPARE(cRead.value(QStringLiteral("script.editfont")).toInt(), 15);
    QCOMPARE(cRead.value(QStringLiteral("script.folder")).toString(), TerminalDlg::defaultFolder());
    QVERIFY(TerminalDlg::defaultFolder().endsWith(QStringLiteral("/Valdmark/Lumetra/Script Measurements")));
    // The group has to be left before the object is handed on, or readSettings() would look for
    // its own keys below it.
    cRead.endGroup();

    TerminalDlg w;
    w.readSettings(&cRead);
    QCOMPARE(editor(w).font().pointSize(), 15);
    QCOMPARE(editor(w).toPlainText(), QStringLiteral("lma.print('kept');"));
    QCOMPARE(child<EditWidget>(w, "w_edit")->elements().size(), 1);
    // The layout is restored twice over: as an element of the edit widget and as a live panel in
    // the scroll area.
    QCOMPARE(panelArea(w).findChildren<CWidgetBasicNumeric*>().size(), 1);
    QSettings cReadProject(sProject, QSettings::IniFormat);
    w.readSettings(&cReadProject);
    QCOMPARE(editor(w).toPlainText(), QStringLiteral("lma.print('project');"));
    // A project without its own script project falls back to the folder's.
    QSettings cOther(m_cDir.filePath(QStringLiteral("other.ini")), QSettings::IniFormat);
    w.readSettings(&cOther);
    QCOMPARE(editor(w).toPlainText(), QStringLiteral("lma.print('kept');"));
}

void TestTerminalDlg::projectRoundTrip()
{
    const QString sName = m_cDir.filePath(QStringLiteral("round.scp"));
    // Holds characters that XML reserves, "<", "&" and quotes, as well as line breaks, so it
    // returns unchanged only if saving escapes them and loading undoes that.
    const QString sScript = QStringLiteral("var a = 1 < 2 && \"x\";\n// comment & more\nlma.print(a);");
    {
        TerminalDlg w;
        editor(w).setPlainText(sScript);
        child<QCheckBox>(w, "cb_readonly")->setChecked(true);
        loadLayout(*child<EditWidget>(w, "w_edit"),
                   {{QStringLiteral("Trace"), QRect(20, 40, 160, 80), QStringLiteral("t"), QStringLiteral("A trace")},
                    {QStringLiteral("Table"), QRect(200, 40, 100, 60), QStringLiteral("tab"), QStringLiteral("B")}});
        w.slot_saveas(sName);
        QVERIFY(m_cLog.GetTraceData().last().sText.contains(QStringLiteral("Saving script project to file '") + sName
                                                            + QLatin1Char('\'')));
    }
    const QByteArray baBytes = readFile(sName);
    // The start of the file is compared byte for byte, so the order of the elements and the
    // indentation are fixed too. The value 1 for protect comes from the read-only box set above.
    QVERIFY2(baBytes.startsWith("<!DOCTYPE LMA-Scripting>\n<SCP>\n <Version Script=\"2\"/>\n <Script protect=\"1\">\n  <Main>"),
             baBytes.constData());
    QDomDocument cDocument;
    QVERIFY(cDocument.setContent(baBytes));
    QCOMPARE(cDocument.doctype().name(), QStringLiteral("LMA-Scripting"));
    const QDomElement eRoot = cDocument.documentElement();
    QCOMPARE(eRoot.tagName(), QStringLiteral("SCP"));
    QStringList lstTags;
    for (QDomElement e = eRoot.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        lstTags << e.tagName();
    QCOMPARE(lstTags, QStringList({"Version", "Script", "Settings", "Panel"}));
    QVERIFY(!eRoot.firstChildElement("Settings").firstChildElement("Window").isNull());

    TerminalDlg w;
    // Gives the window an undo step, so the disabled Undo button after the load proves that
    // loading clears the history.
    editor(w).setPlainText(QStringLiteral("before"));
    w.slot_load(sName);
    QCOMPARE(editor(w).toPlainText(), sScript);
    QVERIFY(child<QCheckBox>(w, "cb_readonly")->isChecked());
    QVERIFY(!editor(w).isEnabled());
    QVERIFY(!child<QPushButton>(w, "pb_undo")->isEnabled());
    const QList<cItem>& lstItems = child<EditWidget>(w, "w_edit")->elements();
    QCOMPARE(lstItems.size(), 2);
    // The second and third layout texts are reference and comment, and the two elements have to
    // come back in the order in which they were saved.
    QCOMPARE(lstItems.at(0).rect, QRect(20, 40, 160, 80));
    QCOMPARE(lstItems.at(0).comment, QStringLiteral("A trace"));
    QCOMPARE(lstItems.at(1).reference, QStringLiteral("tab"));
    QCOMPARE(panelArea(w).findChildren<QTableWidget*>().size(), 1);
    // A given name leaves the current file alone.
    QVERIFY(child<QLabel>(w, "l_file")->text().isEmpty());
}

void TestTerminalDlg::fileKinds_data()
{
    // The extension decides how a file is read and how large it may be: ".txt" is plain text of up
    // to 10240 bytes, the other names here are projects of up to 102400. Rows sit on each limit
    // and one byte above it.
    QTest::addColumn<QString>("sName");
    QTest::addColumn<QByteArray>("baBytes");
    QTest::addColumn<QString>("sStart"); // of the loaded text; empty when nothing loads
    const QByteArray baHead = project(QStringLiteral("2"), QString());
    QByteArray baPlain(10240, 'x');
    // Marks the beginning of the text, so that the expected start "Axxx" shows that nothing was
    // lost in front.
    baPlain[0] = 'A';
    QByteArray baProject = baHead;
    // Fills the script until the file has exactly the limit: the frame of baHead.size() bytes plus
    // 102400 - baHead.size() letters.
    baProject.insert(baProject.indexOf("</Main>"), QByteArray(102400 - baHead.size(), 'y'));
    QTest::newRow("plain of 10240 bytes") << "RUN.TXT" << baPlain << "Axxx";
    QTest::newRow("plain of 10241 bytes") << "big.txt" << (baPlain + 'x') << "";
    QTest::newRow("project of 102400 bytes") << "full.scp" << baProject << "yyyy";
    // A line break after the closing tag is still valid XML, so the size is the one reason left to
    // refuse this file.
    QTest::newRow("project of 102401 bytes") << "over.scp" << (baProject + '\n') << "";
    QTest::newRow("xml is a project") << "run.xml" << project(QStringLiteral("2"), QStringLiteral("A")) << "A";
    QTest::newRow("no extension is a project") << "run" << project(QStringLiteral("2"), QStringLiteral("A")) << "A";
    // Under a ".txt" name the project is not parsed, and its markup becomes the script.
    QTest::newRow("project read as plain") << "proj.txt" << project(QStringLiteral("2"), QStringLiteral("A"))
                                           << "<!DOCTYPE LMA-Scripting>";
    // XML parsers turn CR LF into a single LF, so the script must come out with plain line breaks.
    const QByteArray baCrlf = project(QStringLiteral("2"), QStringLiteral("A\nB")).replace("\n", "\r\n");
    QTest::newRow("project with CR LF") << "crlf.scp" << baCrlf << "A\nB";
    QTest::newRow("project with a byte order mark")
        << "bom.scp" << QByteArray("\xef\xbb\xbf") + project(QStringLiteral("2"), QStringLiteral("A")) << "A";
}

void TestTerminalDlg::fileKinds()
{
    QFETCH(QString, sName);
    QFETCH(QByteArray, baBytes);
    QFETCH(QString, sStart);
    const QString sPath = m_cDir.filePath(sName);
    QVERIFY(writeFile(sPath, baBytes));
    TerminalDlg w;
    // Text that is in no test file, so a refused load can be told from one that emptied the
    // editor.
    editor(w).setPlainText(QStringLiteral("unchanged"));
    w.slot_load(sPath);
    const QString sText = editor(w).toPlainText();
    if (sStart.isEmpty()) {
        QCOMPARE(sText, QStringLiteral("unchanged"));
        const QStringList lstErrors = errorLines(m_cLog);
        // A refusal gives one error line, and it names the file.
        QCOMPARE(lstErrors.size(), 1);
        QVERIFY(lstErrors.first().contains(sPath));
        return;
    }
    QVERIFY(errorLines(m_cLog).isEmpty());
    QVERIFY2(sText.startsWith(sStart), qPrintable(sText.left(40)));
}

void TestTerminalDlg::versionsAndMalformedXml()
{
    const QString sOld = m_cDir.filePath(QStringLiteral("old.scp"));
    const QString sNew = m_cDir.filePath(QStringLiteral("new.scp"));
    const QString sBad = m_cDir.filePath(QStringLiteral("bad.scp"));
    QVERIFY(writeFile(sOld, project(QStringLiteral("1"), QStringLiteral("old"))));
    // A higher version number than the 2 that the window writes loads without a word, while
    // version 1 loads too but reports an incompatibility.
    QVERIFY(writeFile(sNew, project(QStringLiteral("3"), QStringLiteral("new"))));
    // The Main element is not closed before Script ends, so the parser stops inside the first
    // line.
    QVERIFY(writeFile(sBad, "<SCP><Script><Main>x</Script></SCP>"));
    TerminalDlg w;
    w.slot_load(sOld);
    QCOMPARE(editor(w).toPlainText(), QStringLiteral("old"));
    QStringList lstErrors = errorLines(m_cLog);
    QCOMPARE(lstErrors.size(), 1);
    QVERIFY(lstErrors.first().contains(
        QStringLiteral("The script you are trying to load is not compatible with this software version.")));
    w.slot_load(sNew);
    QCOMPARE(editor(w).toPlainText(), QStringLiteral("new"));
    QVERIFY(errorLines(m_cLog).isEmpty());
    w.slot_load(sBad);
    QCOMPARE(editor(w).toPlainText(), QStringLiteral("new"));
    // The single panel comes from the project loaded before. A parse error must leave text and
    // layout as they were, not half replaced.
    QCOMPARE(child<EditWidget>(w, "w_edit")->elements().size(), 1);
    lstErrors = errorLines(m_cLog);
    QCOMPARE(lstErrors.size(), 2);
    QVERIFY(lstErrors.at(0).contains(QStringLiteral("Invalid content in script project file.")));
    QVERIFY(lstErrors.at(1).contains(QRegularExpression(QStringLiteral("Line 1:\\d+: \\S"))));
}

void TestTerminalDlg::lineLimit()
{
    QStringList lstLines;
    for (int i = 0; i < 512; ++i)
        lstLines << QStringLiteral("x%1").arg(i);
    const QString sFull = lstLines.join(QLatin1Char('\n'));
    const QString sPlain = m_cDir.filePath(QStringLiteral("long.txt"));
    // A plain script of 513 lines with about 2500 bytes, far below the 10240 allowed, so the
    // refusal must come from the line count.
    QVERIFY(writeFile(sPlain, (sFull + QStringLiteral("\nlast")).toUtf8()));
    TerminalDlg w;
    editor(w).setPlainText(sFull);
    QCOMPARE(editor(w).document()->blockCount(), 512);
    editor(w).appendPlainText(QStringLiteral("one more"));
    QCOMPARE(editor(w).toPlainText(), sFull);
    // The first call takes the error out of the trace, and the second shows that refusing the line
    // reported it once.
    QCOMPARE(errorLines(m_cLog).size(), 1);
    QVERIFY(errorLines(m_cLog).isEmpty());
    w.slot_load(sPlain);
    QCOMPARE(editor(w).toPlainText(), sFull);
    QVERIFY(errorLines(m_cLog).join('\n').contains(QStringLiteral("Script has more than 512 lines.")));
    // 300 lines of the editor that a save would write as 600.
    const QString sSeparated = m_cDir.filePath(QStringLiteral("separated.scp"));
    // U+2028 breaks a line inside an editor block. Three hundred repeats are 300 blocks but 600
    // lines in the saved file, so the limit has to count lines as they are written.
    QVERIFY(writeFile(sSeparated, project(QStringLiteral("2"), QString(QStringLiteral("a\u2028b\n")).repeated(300))));
    w.slot_load(sSeparated);
    QCOMPARE(editor(w).toPlainText(), sFull);
    QVERIFY(errorLines(m_cLog).join('\n').contains(QStringLiteral("Script has more than 512 lines.")));
}

void TestTerminalDlg::refusedEditIsTakenBack_data()
{
    // The text to paste; an empty one makes the test press Return instead.
    QTest::addColumn<QString>("sPasted");
    QTest::newRow("a new line typed") << QString();
    QTest::newRow("lines pasted") << QStringLiteral("a\nb");
    // One line in the editor, two in the saved project.
    QTest::newRow("a line separator pasted") << QStringLiteral("a\u2028b");
}

// An edit beyond 512 lines, as the save writes them, is taken back alone: the
// caret stays where it was and the editor's own undo history survives.
void TestTerminalDlg::refusedEditIsTakenBack()
{
    QFETCH(QString, sPasted);
    QStringList lstLines;
    for (int i = 0; i < 512; ++i)
        lstLines << QStringLiteral("x%1").arg(i);
    const QString sFull = lstLines.join(QLatin1Char('\n'));
    TerminalDlg w;
    CodeEditor& cEditor = editor(w);
    cEditor.setPlainText(sFull);
    QTextCursor cCursor = cEditor.textCursor();
    cCursor.setPosition(5);
    cEditor.setTextCursor(cCursor);
    // An edit that adds no line is accepted in a full script. It gives the editor an undo step
    // that the refused edit must not destroy, and it moves the caret from 5 to 7.
    QTest::keyClicks(&cEditor, QStringLiteral("ok"));
    const QString sAccepted = cEditor.toPlainText();
    QCOMPARE(sAccepted, QString(sFull).insert(5, QStringLiteral("ok")));
    QCOMPARE(cEditor.textCursor().position(), 7);
    if (!sPasted.isEmpty())
        cEditor.insertPlainText(sPasted);
    else
        QTest::keyClick(&cEditor, Qt::Key_Return);
    // The refused edit falls into the middle of "x0" and "x1" where the caret stands, so comparing
    // the whole text shows that just this edit went and "ok" stayed.
    QCOMPARE(cEditor.toPlainText(), sAccepted);
    QCOMPARE(cEditor.textCursor().position(), 7);
    QVERIFY(errorLines(m_cLog).join('\n').contains(QStringLiteral("Script has more than 512 lines.")));
    // No redo step may remain, as redoing it would bring the refused text back past the check.
    QVERIFY(!cEditor.document()->isRedoAvailable());
    QVERIFY(cEditor.document()->isUndoAvailable());
    // The one step left is the typing of "ok", and undoing it gives the text from before.
    cEditor.undo();
    QCOMPARE(cEditor.toPlainText(), sFull);
}

void TestTerminalDlg::scriptWithoutAProjectForm_data()
{
    QTest::addColumn<QString>("sCharacter");
    // XML 1.0 allows none of these characters, not even as a numeric reference, so escaping is no
    // way out.
    QTest::newRow("a zero character") << QString(QChar(0));
    QTest::newRow("U+FFFE") << QString(QChar(0xFFFE));
    QTest::newRow("U+FFFF") << QString(QChar(0xFFFF));
    QTest::newRow("half of a surrogate pair") << QString(QChar(0xD800));
}

// A project holds no character that its XML cannot carry: a plain script
// with one is refused and changes nothing, an edit that brings one is taken
// back, so that no project is saved that does not load again.
void TestTerminalDlg::scriptWithoutAProjectForm()
{
    QFETCH(QString, sCharacter);
    const QString sPlain = m_cDir.filePath(QStringLiteral("odd.txt"));
    // UTF-8 has no form for half of a surrogate pair, so Qt writes a replacement character. In
    // that row the file holds nothing forbidden, and it is the edit below that brings the
    // character in.
    QVERIFY(writeFile(sPlain, (QStringLiteral("lma.print('a") + sCharacter + QStringLiteral("b');")).toUtf8()));
    TerminalDlg w;
    editor(w).setPlainText(QStringLiteral("lma.print(1);"));
    w.slot_load(sPlain);
    // One insertion with a good and a bad character: it is taken back as a whole or not at all, so
    // the check below does not look for the "x" by itself.
    editor(w).insertPlainText(QStringLiteral("x") + sCharacter);
    const QString sName = m_cDir.filePath(QStringLiteral("odd.scp"));
    w.slot_saveas(sName);
    // A second window loads the saved file, so the comparison goes through the file and not
    // through state that the first window kept.
    TerminalDlg cAgain;
    cAgain.slot_load(sName);
    QCOMPARE(editor(cAgain).toPlainText(), editor(w).toPlainText());
    QVERIFY(!editor(w).toPlainText().contains(sCharacter));
    QVERIFY(errorLines(m_cLog).join('\n').contains(QStringLiteral("cannot hold")));
}

void TestTerminalDlg::failedSave()
{
    const QString sFolderAsFile = m_cDir.filePath(QStringLiteral("folder.scp"));
    // A folder that already has the name of the file makes the save fail without relying on
    // permissions, which a privileged user would pass.
    QVERIFY(QDir().mkpath(sFolderAsFile));
    const QString sPlain = m_cDir.filePath(QStringLiteral("plain.txt"));
    TerminalDlg w;
    editor(w).setPlainText(QStringLiteral("lma.print(1);"));
    w.slot_saveas(sFolderAsFile);
    const QStringList lstErrors = errorLines(m_cLog);
    QCOMPARE(lstErrors.size(), 1);
    QVERIFY(lstErrors.first().contains(sFolderAsFile));
    // The failed save must not have replaced or removed what stood there.
    QVERIFY(QFileInfo(sFolderAsFile).isDir());
    // A plain script keeps the text alone.
    w.slot_saveas(sPlain);
    // Exactly the text of the editor, with neither markup nor a closing line break. The trace then
    // tells the user what a plain script does not keep.
    QCOMPARE(readFile(sPlain), QByteArray("lma.print(1);"));
    QVERIFY(m_cLog.GetTraceData().last().sText.contains(QStringLiteral("not kept")));
}

// The editor takes no edit that would make a project too large to load, so
// that what is saved loads again; a layout that grows the project beyond the
// limit is not saved, and the file saved before stays.
void TestTerminalDlg::savedScriptLoadsAgain()
{
    const QString sName = m_cDir.filePath(QStringLiteral("full.scp"));
    TerminalDlg w;
    // 400 lines of 255 characters: more than a project can hold.
    QStringList lstLines;
    // 400 * 255 characters and 399 line breaks make 102399 bytes. With the tags of the project
    // around them that is above 102400, although the number of lines is allowed.
    for (int i = 0; i < 400; ++i)
        lstLines << QString(255, QLatin1Char('x'));
    const QString sLong = lstLines.join(QLatin1Char('\n'));
    editor(w).setPlainText(sLong.left(101000));
    QTextCursor cCursor = editor(w).textCursor();
    cCursor.movePosition(QTextCursor::End);
    // The caret is moved to the end so that the pieces below are appended in order.
    editor(w).setTextCursor(cCursor);
    // Goes on in steps of 100 from 101000 up to the end of the text. The exact point where the
    // project becomes too large depends on its frame, so the test crosses it in small pieces and
    // does not name it.
    for (int i = 0; i < 14; ++i)
        editor(w).insertPlainText(sLong.mid(101000 + 100 * i, 100));
    QVERIFY(errorLines(m_cLog).join('\n').contains(QStringLiteral("Script project would have more than 102400 bytes.")));
    const QString sKept = editor(w).toPlainText();
    // Some pieces were taken and some refused, which shows that the limit was met on the way and
    // not by the first text.
    QVERIFY(sKept.size() > 101000 && sKept.size() < sLong.size());
    w.slot_saveas(sName);
    // The size is measured on the file, since the check in the editor has to foresee what the save
    // will write, escapes and layout included.
    QVERIFY(QFileInfo(sName).size() <= TerminalDlg::s_iMaxProjectBytes);
    TerminalDlg cAgain;
    cAgain.slot_load(sName);
    QCOMPARE(editor(cAgain).toPlainText(), sKept);

    // Panels added beyond the limit: the project is not saved over the file.
    m_cLog.GetTraceData();
    const QByteArray baSaved = readFile(sName);
    QList<LayoutEntry> lstEntries;
    // Forty entries of layout, each a line of XML, on a project that is already nearly full. The
    // editor's check does not see them, so the save has to make its own.
    for (int i = 0; i < 40; ++i)
        lstEntries.append({QStringLiteral("Numeric"), QRect(0, 20 * i, 100, 40)});
    loadLayout(*w.findChild<EditWidget*>(), lstEntries);
    w.slot_saveas(sName);
    // The old file must survive byte for byte, so the size is checked before the file is replaced.
    QCOMPARE(readFile(sName), baSaved);
    const QStringList lstErrors = errorLines(m_cLog);
    QCOMPARE(lstErrors.size(), 1);
    QVERIFY2(lstErrors.first().contains(sName) && lstErrors.first().contains(QStringLiteral("102400")),
             qPrintable(lstErrors.first()));
}

void TestTerminalDlg::saveRefusesWhatIsNotTheUsersFile_data()
{
    QTest::addColumn<QString>("sKind");
    QTest::addColumn<bool>("bSaved");
    QTest::newRow("a link to a file") << "link" << true;
    QTest::newRow("a link to a pipe") << "link to pipe" << false;
    QTest::newRow("a pipe") << "pipe" << false;
    QTest::newRow("a link to nothing") << "dangling link" << false;
    QTest::newRow("a file made read-only") << "read-only" << false;
}

// A save through a link writes the file it leads to and keeps the link; a
// pipe, a file made read-only or a missing target is refused with the name.
void TestTerminalDlg::saveRefusesWhatIsNotTheUsersFile()
{
    QFETCH(QString, sKind);
    QFETCH(bool, bSaved);
    const QString sName = m_cDir.filePath(QStringLiteral("saved.scp"));
    const QString sTarget = m_cDir.filePath(QStringLiteral("target"));
    // The folder is shared by the rows, so the pipe, link or file of the previous row has to go
    // first. QFile::remove() deletes a link itself, not what it leads to.
    QFile::remove(sName);
    QFile::remove(sTarget);
    // Sets up the five kinds. The pipe stands at the name itself or at the target behind the link,
    // the file likewise, and a dangling link gets no target at all.
    if (sKind.contains(QLatin1String("pipe")))
        QCOMPARE(::mkfifo(QFile::encodeName(sKind == QLatin1String("pipe") ? sName : sTarget).constData(), 0600), 0);
    else if (sKind != QLatin1String("dangling link"))
        QVERIFY(writeFile(sKind == QLatin1String("read-only") ? sName : sTarget, "the user's notes\n"));
    if (sKind.contains(QLatin1String("link")))
        QVERIFY(QFile::link(sTarget, sName));
    if (sKind == QLatin1String("read-only"))
        QVERIFY(QFile::setPermissions(sName, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    TerminalDlg w;
    editor(w).setPlainText(QStringLiteral("lma.print('saved');"));
    w.slot_saveas(sName);
    // Where the bytes would end up: behind the link if there is one, otherwise under the name
    // given.
    const QString sWritten = sKind.contains(QLatin1String("link")) ? sTarget : sName;
    const QStringList lstErrors = errorLines(m_cLog);
    if (bSaved) {
        QVERIFY2(lstErrors.isEmpty(), qPrintable(lstErrors.join('\n')));
        QVERIFY(readFile(sWritten).contains("lma.print('saved');"));
    } else {
        // The error names the path that the user chose, even where the link's target is at fault.
        QCOMPARE(lstErrors.size(), 1);
        QVERIFY2(lstErrors.first().contains(sName), qPrintable(lstErrors.first()));
        // Skips pipes and the missing target. Reading a pipe that nobody writes to would block the
        // test.
        if (QFileInfo(sWritten).isFile())
            QCOMPARE(readFile(sWritten), QByteArray("the user's notes\n"));
    }
    // A save that writes a new file and renames it over the name would turn the link into a plain
    // file; this check catches that.
    QCOMPARE(QFileInfo(sName).isSymLink(), sKind.contains(QLatin1String("link")));
    struct stat cStat = {};
    if (sKind.contains(QLatin1String("pipe"))) {
        // stat() follows links, so for both pipe rows it describes the pipe and shows that it is
        // still one.
        QCOMPARE(::stat(QFile::encodeName(sWritten).constData(), &cStat), 0);
        QVERIFY(S_ISFIFO(cStat.st_mode));
    }
    if (sKind == QLatin1String("dangling link"))
        QVERIFY(!QFile::exists(sTarget));
    QFile::setPermissions(sName, QFile::ReadOwner | QFile::WriteOwner);
}

void TestTerminalDlg::automaticSaveOnlyIntoTheLoadedTarget_data()
{
    QTest::addColumn<bool>("bLinkAtStart");
    QTest::addColumn<bool>("bRepointed");
    // The first row is the normal case. In the second the link changes between load and exit, and
    // in the third it appears after a start that found no project, so no target was ever loaded.
    QTest::newRow("the link as it was loaded") << true << false;
    QTest::newRow("the link led elsewhere after the load") << true << true;
    QTest::newRow("a link made after a start without a project") << false << true;
}

// The exit writes through the automatic project's link only into the file the
// script was loaded from, never into a file the link was turned to since; the
// script written is then kept beside it.
void TestTerminalDlg::automaticSaveOnlyIntoTheLoadedTarget()
{
    QFETCH(bool, bLinkAtStart);
    QFETCH(bool, bRepointed);
    // A folder of its own, because the shared one may hold an automatic project from another test,
    // and the count of kept files below has to start at zero.
    QTemporaryDir cDir;
    const QString sSettings = cDir.filePath(QStringLiteral("settings.ini"));
    const QString sProject = cDir.filePath(QStringLiteral("Lumetra.scp"));
    const QString sLoaded = cDir.filePath(QStringLiteral("loaded.scp"));
    const QString sNotes = cDir.filePath(QStringLiteral("notes.txt"));
    const QByteArray baLoaded = project(QStringLiteral("2"), QStringLiteral("loaded"));
    QVERIFY(writeFile(sLoaded, baLoaded));
    QVERIFY(writeFile(sNotes, "the user's notes\n"));
    if (bLinkAtStart)
        QVERIFY(QFile::link(sLoaded, sProject));

    TerminalDlg w;
    // The settings file need not exist. Its path tells the window in which folder to look for the
    // automatic project.
    QSettings cSettings(sSettings, QSettings::IniFormat);
    w.readSettings(&cSettings);
    QCOMPARE(editor(w).toPlainText(), bLinkAtStart ? QStringLiteral("loaded") : QString());
    editor(w).setPlainText(QStringLiteral("edited"));
    if (bRepointed) {
        // Removes the link and leaves the loaded file alone, then makes a new link of the same
        // name to the notes.
        QFile::remove(sProject);
        QVERIFY(QFile::link(sNotes, sProject));
    }
    w.writeSettings(&cSettings);

    // The notes must be untouched in all three rows, and the link must still be a link.
    QCOMPARE(readFile(sNotes), QByteArray("the user's notes\n"));
    QVERIFY(QFileInfo(sProject).isSymLink());
    if (bRepointed) {
        // The write goes neither through the new link nor back into the file loaded earlier.
        QCOMPARE(readFile(sLoaded), baLoaded);
        const Tracer::TraceEntry cLast = m_cLog.GetTraceData().last();
        // A warning, not an error, since the script is not lost: it is kept in a file of its own.
        QCOMPARE(cLast.iLevel, Tracer::LevelWarning);
        QVERIFY2(cLast.sText.contains(sProject), qPrintable(cLast.sText));
        // The script written is kept beside the link.
        const QStringList lstKept = QDir(cDir.path()).entryList({QStringLiteral("Lumetra-*.scp")}, QDir::Files);
        // One new file with a name derived from the project's, holding the edited script.
        QCOMPARE(lstKept.size(), 1);
        QVERIFY(readFile(cDir.filePath(lstKept.first())).contains("<Main>edited</Main>"));
    } else {
        QVERIFY(readFile(sLoaded).contains("<Main>edited</Main>"));
    }
}

void TestTerminalDlg::openDialog()
{
    const QString sName = m_cDir.filePath(QStringLiteral("picked.scp"));
    QVERIFY(writeFile(sName, project(QStringLiteral("2"), QStringLiteral("picked"))));
    // Takes the place of the file dialog: it records each request and answers with the next pushed
    // name, or as cancelled when there is none.
    CScriptedFileDialogs cDialogs;
    TerminalDlg w;
    editor(w).setPlainText(QStringLiteral("one"));
    // A second text, so that there is an undo step whose survival can be checked after the
    // cancelled dialog.
    editor(w).setPlainText(QStringLiteral("two"));
    // Nothing has been pushed yet, so this dialog counts as cancelled.
    child<QToolButton>(w, "pb_load")->click();
    QCOMPARE(cDialogs.requests().size(), 1);
    QCOMPARE(cDialogs.requests().first().sTitle, QStringLiteral("Open Script Project"));
    QCOMPARE(cDialogs.requests().first().sFilter, QStringLiteral("Script Project Files (*.scp);;Plain Script Files (*.txt)"));
    // With no current file the dialog starts in the default folder;
    // refusedLoadKeepsTheCurrentFile() covers the case with one.
    QCOMPARE(cDialogs.requests().first().sFolder, TerminalDlg::defaultFolder());
    // Cancelled: the histories stay.
    QVERIFY(child<QPushButton>(w, "pb_undo")->isEnabled());
    cDialogs.push(sName);
    child<QToolButton>(w, "pb_load")->click();
    QCOMPARE(editor(w).toPlainText(), QStringLiteral("picked"));
    QVERIFY(!child<QPushButton>(w, "pb_undo")->isEnabled());
    // The label shows the name alone and its tool tip the full path. Other tests read the tool tip
    // to learn which file is current.
    QCOMPARE(child<QLabel>(w, "l_file")->text(), QStringLiteral("picked.scp"));
    QCOMPARE(child<QLabel>(w, "l_file")->toolTip(), sName);
    // Save writes to the current file without asking.
    editor(w).setPlainText(QStringLiteral("changed"));
    child<QToolButton>(w, "pb_save")->click();
    // Still two, both from the Load button: Save did not ask for a name.
    QCOMPARE(cDialogs.requests().size(), 2);
    QVERIFY(readFile(sName).contains("<Main>changed</Main>"));
    // Loading while a script runs changes nothing.
    editor(w).setPlainText(QStringLiteral("while (true) { lma.sleep(5); }"));
    w.start();
    // Called directly because the Load button is disabled during a run; the slot has to refuse by
    // itself.
    w.slot_load(sName);
    QCOMPARE(editor(w).toPlainText(), QStringLiteral("while (true) { lma.sleep(5); }"));
    QVERIFY(child<QPushButton>(w, "pb_undo")->isEnabled());
    QSignalSpy cStopped(&w, &BaseDlg::stopped);
    w.stop();
    QVERIFY(cStopped.wait(20000));
}

void TestTerminalDlg::refusedLoadKeepsTheCurrentFile_data()
{
    QTest::addColumn<QString>("sName");
    QTest::addColumn<QByteArray>("baBytes"); // null: no such file
    // Filled in only by refusedLoadKeepsTheScript_data(), which reuses these rows. The test right
    // below does not fetch it.
    QTest::addColumn<QString>("sSpecial");   // not a file: "pipe", or the device linked to
    QStringList lstLines;
    // 513 lines of one letter with 512 breaks are 1025 bytes, so these rows fail on the number of
    // lines and not on the size.
    for (int i = 0; i < 513; ++i)
        lstLines << QStringLiteral("x");
    const QString sLong = lstLines.join(QLatin1Char('\n'));
    QTest::newRow("missing") << "missing.scp" << QByteArray() << QString();
    QTest::newRow("plain script too large") << "large.txt" << QByteArray(10241, 'x') << QString();
    QTest::newRow("project too large") << "large.scp" << QByteArray(102401, 'x') << QString();
    QTest::newRow("plain script too long") << "long.txt" << sLong.toUtf8() << QString();
    QTest::newRow("project too long") << "long.scp" << project(QStringLiteral("2"), sLong) << QString();
    QTest::newRow("malformed project") << "bad.scp" << QByteArray("<SCP><Script><Main>x</Script></SCP>") << QString();
}

// A file that the open dialog picked but that cannot be loaded never becomes the
// current file: Save still writes to the file loaded before.
void TestTerminalDlg::refusedLoadKeepsTheCurrentFile()
{
    QFETCH(QString, sName);
    QFETCH(QByteArray, baBytes);
    const QString sGood = m_cDir.filePath(QStringLiteral("good.scp"));
    QVERIFY(writeFile(sGood, project(QStringLiteral("2"), QStringLiteral("good"))));
    // The refused files lie in a folder of their own, so the start folder of the last dialog tells
    // which file the window holds as current.
    QVERIFY(QDir(m_cDir.path()).mkpath(QStringLiteral("refused")));
    const QString sRefused = m_cDir.filePath(QStringLiteral("refused/") + sName);
    QFile::remove(sRefused);
    // A null array stands for a file that is not there; the test relies on null and empty being
    // different here.
    if (!baBytes.isNull())
        QVERIFY(writeFile(sRefused, baBytes));
    CScriptedFileDialogs cDialogs;
    TerminalDlg w;
    cDialogs.push(sGood);
    child<QToolButton>(w, "pb_load")->click();
    QCOMPARE(editor(w).toPlainText(), QStringLiteral("good"));
    // Edited after the load, so the final Save has something new to write and its target can be
    // recognised.
    editor(w).setPlainText(QStringLiteral("edited"));
    cDialogs.push(sRefused);
    child<QToolButton>(w, "pb_load")->click();
    QCOMPARE(editor(w).toPlainText(), QStringLiteral("edited"));
    QVERIFY(!errorLines(m_cLog).isEmpty());
    QCOMPARE(child<QLabel>(w, "l_file")->text(), QStringLiteral("good.scp"));
    QCOMPARE(child<QLabel>(w, "l_file")->toolTip(), sGood);
    child<QToolButton>(w, "pb_save")->click();
    QCOMPARE(cDialogs.requests().size(), 2);
    QVERIFY(readFile(sGood).contains("<Main>edited</Main>"));
    // The refused file is neither changed by Save nor, where it was missing, created by it.
    if (baBytes.isNull())
        QVERIFY(!QFileInfo::exists(sRefused));
    else
        QCOMPARE(readFile(sRefused), baBytes);
    // The next open dialog starts beside the current file.
    child<QToolButton>(w, "pb_load")->click();
    QCOMPARE(cDialogs.requests().size(), 3);
    // Nothing was pushed for this dialog, so it is cancelled, but the folder it was given is
    // recorded.
    QCOMPARE(cDialogs.requests().last().sFolder, QFileInfo(sGood).absolutePath());
}

// The refused files of refusedLoadKeepsTheCurrentFile, and a pipe and a device
// picked in the open dialog, which are refused without being read.
void TestTerminalDlg::refusedLoadKeepsTheScript_data()
{
    // Calling the other data function adds its columns and rows to this test, so both tests stay
    // on the same list of refused files.
    refusedLoadKeepsTheCurrentFile_data();
    QTest::newRow("pipe") << "pipe.scp" << QByteArray() << "pipe";
    // A link with a harmless ".txt" name to a device: the name passes as a plain script, so it is
    // the kind of file that has to be noticed.
    QTest::newRow("device") << "null.txt" << QByteArray() << "/dev/null";
}

// A refused load leaves the editor, its caret and both histories as they were:
// the next edit of a full script is taken back to it, and Undo steps back
// through the script that was there before the load.
void TestTerminalDlg::refusedLoadKeepsTheScript()
{
    QFETCH(QString, sName);
    QFETCH(QByteArray, baBytes);
    QFETCH(QString, sSpecial);
    const QString sGood = m_cDir.filePath(QStringLiteral("good.scp"));
    QVERIFY(writeFile(sGood, project(QStringLiteral("2"), QStringLiteral("good"))));
    QVERIFY(QDir(m_cDir.path()).mkpath(QStringLiteral("refused")));
    const QString sRefused = m_cDir.filePath(QStringLiteral("refused/") + sName);
    QFile::remove(sRefused);
    if (sSpecial == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(sRefused).constData(), 0600), 0);
    else if (!sSpecial.isEmpty())
        QVERIFY(QFile::link(sSpecial, sRefused));
    else if (!baBytes.isNull())
        QVERIFY(writeFile(sRefused, baBytes));
    QStringList lstLines;
    for (int i = 0; i < 512; ++i)
        lstLines << QStringLiteral("x%1").arg(i);
    const QString sFull = lstLines.join(QLatin1Char('\n'));
    // Same number of lines as the full script, with a different first line, so both texts sit
    // exactly on the limit of 512.
    lstLines[0] = QStringLiteral("first");
    const QString sFirst = lstLines.join(QLatin1Char('\n'));

    CScriptedFileDialogs cDialogs;
    TerminalDlg w;
    CodeEditor& cEditor = editor(w);
    QPushButton* pUndo = child<QPushButton>(w, "pb_undo");
    QPushButton* pRedo = child<QPushButton>(w, "pb_redo");
    cDialogs.push(sGood);
    child<QToolButton>(w, "pb_load")->click();
    // Builds the history "good", first, full. The undo below then leaves the middle text in the
    // editor with a step on either side, so a load that touched either history would show.
    cEditor.setPlainText(sFirst);
    cEditor.setPlainText(sFull);
    pUndo->click();
    QCOMPARE(cEditor.toPlainText(), sFirst);
    QTextCursor cCursor = cEditor.textCursor();
    // The end of "first", where typing and Return have a visible place.
    cCursor.setPosition(5);
    cEditor.setTextCursor(cCursor);

    cDialogs.push(sRefused);
    child<QToolButton>(w, "pb_load")->click();
    const QString sErrors = errorLines(m_cLog).join('\n');
    QVERIFY(!sErrors.isEmpty());
    // A pipe or device must be refused by its kind. Trying to read the pipe would block, and the
    // device would pass as an empty script.
    if (!sSpecial.isEmpty())
        QVERIFY2(sErrors.contains(QStringLiteral("The script '%1' is not a regular file.").arg(sRefused)),
                 qPrintable(sErrors));
    QCOMPARE(cEditor.toPlainText(), sFirst);
    QCOMPARE(cEditor.textCursor().position(), 5);
    QCOMPARE(child<QLabel>(w, "l_file")->toolTip(), sGood);

    // One more line is taken back to the 512 lines.
    QTest::keyClick(&cEditor, Qt::Key_Return);
    // The editor goes back to the last accepted text. Had the refused load overwritten that text,
    // the rejected line would bring the wrong script back.
    QCOMPARE(cEditor.toPlainText(), sFirst);
    QCOMPARE(cEditor.textCursor().position(), 5);
    QVERIFY(errorLines(m_cLog).join('\n').contains(QStringLiteral("Script has more than 512 lines.")));
    // Neither the refused load nor the line taken back may use up an undo or redo step.
    QVERIFY(pUndo->isEnabled());
    QVERIFY(pRedo->isEnabled());
    // Typing and Undo give back the script, and the history before the load.
    QTest::keyClicks(&cEditor, QStringLiteral("y"));
    // Position 5 is the end of the first line, so the "y" follows "first". This accepted edit ends
    // the redo steps.
    QCOMPARE(cEditor.toPlainText(), QString(sFirst).insert(5, QLatin1Char('y')));
    pUndo->click();
    QCOMPARE(cEditor.toPlainText(), sFirst);
    // The second step goes past the refused load to the script of the last successful one, where
    // the history begins.
    pUndo->click();
    QCOMPARE(cEditor.toPlainText(), QStringLiteral("good"));
    QVERIFY(!pUndo->isEnabled());
    // Save still writes the script to the file loaded before.
    pRedo->click();
    // After one redo the editor holds the middle text again. Finding it in good.scp shows that the
    // file dialog's refused choice did not become the target.
    child<QToolButton>(w, "pb_save")->click();
    QVERIFY(readFile(sGood).contains("<Main>first\n"));
}

void TestTerminalDlg::outputLines_data()
{
    QTest::addColumn<int>("iKind");
    // The time is given in seconds and shown in milliseconds, right-aligned in six places: 0.05
    // appears as "50" and 1.234 as "1234". A negative time leaves the column blank.
    QTest::addColumn<double>("dTime");
    QTest::addColumn<QString>("sShown");
    // Markup characters, both kinds of quotes and a backslash followed by an n, which must appear
    // as typed and not as formatting or a line break. The test function repeats this text, so the
    // two have to stay alike.
    const QString sText = QStringLiteral("a & <b> \"q\" 'p' \\n x_y");
    QTest::newRow("plain") << 0 << 0.05 << (QStringLiteral("    50 ") + sText);
    QTest::newRow("plain, no time") << 0 << -1.0 << (QStringLiteral("       ") + sText);
    // Errors and status lines carry the line of the script in front; the plain kind drops it
    // although it is passed in.
    QTest::newRow("error") << 1 << 1.234 << (QStringLiteral("Line 7:   1234 ") + sText);
    QTest::newRow("status") << 2 << 0.0 << (QStringLiteral("Line 7:      0 ") + sText);
}

void TestTerminalDlg::outputLines()
{
    QFETCH(int, iKind);
    QFETCH(double, dTime);
    QFETCH(QString, sShown);
    TerminalDlg w;
    const QString sText = QStringLiteral("a & <b> \"q\" 'p' \\n x_y");
    if (iKind == 0)
        w.add_log_text(7, sText, dTime);
    else if (iKind == 1)
        w.add_log_err(7, sText, dTime);
    else
        w.add_log_status(7, sText, dTime);
    QCOMPARE(shownLines(w), QStringList({sShown}));
    const QString sHtml = output(w).toHtml();
    // Errors and status lines are told apart by colour alone. It is taken from the repository here
    // as well, so a new palette does not break the test.
    if (iKind == 1)
        QVERIFY(sHtml.contains(CColorRepository().GetColor(CColorRepository::PeakTrace, true).name()));
    if (iKind == 2)
        QVERIFY(sHtml.contains(CColorRepository().GetColor(CColorRepository::RandomTrace, true).name()));
}

void TestTerminalDlg::panelDispatch()
{
    TerminalDlg w;
    // Two numeric panels and two traces share a reference on purpose, to show how a name that
    // occurs twice is served. findChildren() returns the panels in order of creation, so the
    // indices below follow this list.
    loadLayout(*child<EditWidget>(w, "w_edit"),
               {{QStringLiteral("Numeric"), QRect(0, 20, 80, 60), QStringLiteral("n")},
                {QStringLiteral("Numeric"), QRect(100, 20, 80, 60), QStringLiteral("n")},
                {QStringLiteral("Trace"), QRect(0, 100, 160, 80), QStringLiteral("t")},
                {QStringLiteral("Trace"), QRect(200, 100, 160, 80), QStringLiteral("t")},
                {QStringLiteral("Trace"), QRect(400, 100, 160, 80), QStringLiteral("empty")},
                {QStringLiteral("Bar"), QRect(0, 200, 160, 80), QStringLiteral("b")},
                {QStringLiteral("Table"), QRect(200, 200, 160, 80), QStringLiteral("tab")},
                {QStringLiteral("Text"), QRect(400, 200, 160, 80), QStringLiteral("x")}});
    QSignalSpy cFeeds(&w, &TerminalDlg::datasink_send_data);
    // Each call tests one path. Some are meant to fail, and the script has to run on to the last
    // line after them.
    const QString sScript = QStringLiteral(
        "lma.sendScalarToNumericField(0.5, 'n', 'W');\n"
        "lma.sendScalarToNumericField(1, 'missing', 'W');\n"
        "lma.sendArrayToTrace('1,2,3', 't');\n"
        "lma.sendArrayToTrace('', 'empty');\n"
        "lma.sendArrayToBars('1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17', 'b');\n"
        "lma.sendArrayToBars('1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16', 'b');\n"
        "lma.sendArrayToTable('1.5,2,word', 'tab');\n"
        "lma.sendStringToTextField('hello', 'x');\n"
        "lma.sendScalarToSink(3.5, 1);\n"
        "lma.sendScalarToSink(4.5, 8);\n");
    QVERIFY(runToEnd(w, sScript));
    const QString sOutput = shownLines(w).join('\n');
    // The missing panel is reported with the number of its script line, the second.
    QVERIFY2(sOutput.contains(QStringLiteral("Line 2:")) && sOutput.contains(QStringLiteral(
                 "Numeric target panel 'missing' not found.")), qPrintable(sOutput));
    // Seventeen values are refused and sixteen are taken, so the message appears once.
    QCOMPARE(sOutput.count(QStringLiteral("Too many points in array. Maximum is 16.")), 1);

    QWidget& cArea = panelArea(w);
    const auto lstNumeric = cArea.findChildren<CWidgetBasicNumeric*>();
    // For numeric fields the first panel with the reference gets the value, and the second keeps
    // 0.
    QCOMPARE(lstNumeric.at(0)->m_dMean, 0.5);
    QCOMPARE(lstNumeric.at(1)->m_dMean, 0.0);
    const auto lstTraces = cArea.findChildren<CWidgetTrace*>();
    // The empty trace is included, since saving it must succeed as well.
    for (int i = 0; i < 3; ++i) {
        const QString sFile = m_cDir.filePath(QStringLiteral("trace%1.csv").arg(i));
        QVERIFY(lstTraces.at(i)->save_data(sFile, QStringLiteral(";")));
    }
    // Traces differ from numeric fields: both panels with the same reference receive the data.
    QCOMPARE(TracePeek::name(*lstTraces.at(0)), QStringLiteral("t"));
    QCOMPARE(TracePeek::name(*lstTraces.at(1)), QStringLiteral("t"));
    QCOMPARE(BarsPeek::count(*cArea.findChildren<CWidgetTimeslot*>().first()), 16);
    const QTableWidget* pTable = cArea.findChildren<QTableWidget*>().first();
    QCOMPARE(pTable->rowCount(), 3);
    QStringList lstCells;
    for (int i = 0; i < 3; ++i)
        lstCells << pTable->item(i, 0)->text() + QLatin1Char('=') + pTable->item(i, 1)->text();
    // Rows are numbered from 1, and a part that is not a number becomes 0 instead of being
    // skipped, so later values keep their places.
    QCOMPARE(lstCells, QStringList({"1=1.5", "2=2", "3=0"}));
    QCOMPARE(cArea.findChildren<QTextEdit*>().first()->toPlainText(), QStringLiteral("hello"));
    // Sink numbers 1 and 8 map to the first and last of the eight channels that
    // req_datasink_channels() announces.
    QCOMPARE(cFeeds.count(), 2);
    QCOMPARE(cFeeds.at(0).at(0).toString(), QStringLiteral("Script:Ch1:1"));
    QCOMPARE(cFeeds.at(0).at(1).toDouble(), 3.5);
    QVERIFY(cFeeds.at(0).at(2).toDouble() >= 0.0);
    // The third argument is a time that must not be negative or run backwards between two values.
    QVERIFY(cFeeds.at(1).at(2).toDouble() >= cFeeds.at(0).at(2).toDouble());
    QCOMPARE(cFeeds.at(1).at(0).toString(), QStringLiteral("Script:Ch8:1"));
}

void TestTerminalDlg::tableCellsReadBack_data()
{
    QTest::addColumn<QString>("sValues");
    QTest::addColumn<QStringList>("lstCells");
    QTest::newRow("ten digits") << "1234567890" << QStringList({"1234567890"});
    QTest::newRow("a third") << "0.3333333333333333" << QStringList({"0.3333333333333333"});
    // Some doubles need 17 significant digits to come back unchanged, while 0.1 must not grow to
    // 17. The cell therefore needs the shortest text that still gives the same value.
    QTest::newRow("seventeen digits") << "0.30000000000000004" << QStringList({"0.30000000000000004"});
    // The text may differ from what was sent: "-2.5e20" is shown as "-2.5e+20", which is the same
    // number.
    QTest::newRow("exponents") << "1e-300,-2.5e20,0.1" << QStringList({"1e-300", "-2.5e+20", "0.1"});
}

// Every table cell reads back as the value the script sent.
void TestTerminalDlg::tableCellsReadBack()
{
    QFETCH(QString, sValues);
    QFETCH(QStringList, lstCells);
    TerminalDlg w;
    loadLayout(*child<EditWidget>(w, "w_edit"), {{QStringLiteral("Table"), QRect(0, 20, 160, 80), QStringLiteral("tab")}});
    QVERIFY(runToEnd(w, QStringLiteral("lma.sendArrayToTable('%1', 'tab');").arg(sValues)));
    const QTableWidget* pTable = panelArea(w).findChildren<QTableWidget*>().first();
    QStringList lstShown;
    for (int i = 0; i < pTable->rowCount(); ++i)
        lstShown << pTable->item(i, 1)->text();
    // Comparing the texts is the strict part, as QCOMPARE allows doubles a small relative
    // difference in the loop below.
    QCOMPARE(lstShown, lstCells);
    const QStringList lstSent = sValues.split(QLatin1Char(','));
    for (int i = 0; i < lstSent.size(); ++i)
        QCOMPARE(lstShown.at(i).toDouble(), lstSent.at(i).toDouble());
}

void TestTerminalDlg::textPanelShowsMarkupAsText_data()
{
    QTest::addColumn<QString>("sText");
    QTest::newRow("bold") << "<b>bold</b>";
    QTest::newRow("image") << "<img src=\":/32points/document.png\">";
    QTest::newRow("paragraphs") << "<p>one</p><p>two</p>";
    QTest::newRow("markup and an ampersand") << "<i>x</i> & <u>y</u>";
}

// A text that looks like markup is shown as the script sent it.
void TestTerminalDlg::textPanelShowsMarkupAsText()
{
    QFETCH(QString, sText);
    TerminalDlg w;
    loadLayout(*child<EditWidget>(w, "w_edit"), {{QStringLiteral("Text"), QRect(0, 20, 160, 80), QStringLiteral("x")}});
    // The text is put between single quotes in the script, so a row must not contain one.
    QVERIFY(runToEnd(w, QStringLiteral("lma.sendStringToTextField('%1', 'x');").arg(sText)));
    const QTextEdit* pText = panelArea(w).findChildren<QTextEdit*>().first();
    // Had the panel read the text as rich text, the tags would be missing here, and the image row
    // would be a picture without text.
    QCOMPARE(pText->toPlainText(), sText);
    // In the panel's own HTML the brackets must be escaped, so a real image tag would mean that
    // the markup had been carried out.
    QVERIFY(!pText->toHtml().contains(QLatin1String("<img")));
}

void TestTerminalDlg::screenshot()
{
    TerminalDlg w;
    w.resize(832, 600);
    // Fixed sizes for window and splitter keep the picture the same from run to run.
    child<QSplitter>(w, "sp_meas")->setSizes({300, 200});
    loadLayout(*child<EditWidget>(w, "w_edit"),
               {{QStringLiteral("Numeric"), QRect(20, 20, 160, 80), QStringLiteral("n"), QStringLiteral("Power")},
                {QStringLiteral("Trace"), QRect(200, 20, 300, 120), QStringLiteral("t"), QStringLiteral("Trace")},
                {QStringLiteral("Table"), QRect(520, 20, 200, 120), QStringLiteral("tab"), QStringLiteral("Values")}});
    w.show();
    // The window has to be on screen before it is captured, so its layout and first painting are
    // done.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The script fills the three panels and ends with an error line, so the picture shows both
    // colours of output. An error line does not stop the script from ending normally.
    QVERIFY(runToEnd(w, QStringLiteral("lma.print('Measuring');\nlma.sendScalarToNumericField(0.00123, 'n', 'W');\n"
                                       "lma.sendArrayToTrace('0.001,0.002,0.004,0.002,0.001', 't');\n"
                                       "lma.sendArrayToTable('1.5,2,3', 'tab');\nlma.error('done');")));
    // Returns a description of what went wrong, or an empty string when the picture was saved.
    const QString sProblem = saveScreenshot(w, QStringLiteral("script_window"));
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
}

// Creates a full application with widgets, unlike the guiless main of the driver tests, since the
// window cannot exist without one.
QTEST_MAIN(TestTerminalDlg)
#include "tst_terminaldlg.moc"
