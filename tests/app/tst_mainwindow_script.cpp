// The script window end to end through the main window with its real row: a
// script opens the selected sensor of the simulated VISA library as device 0,
// queries it, fills a numeric panel and feeds "Script:Ch1:1" to the sinks; an
// endless loop is stopped with Stop and the sensor is closed again; the
// script of a first session is there after a restart, and a project beside
// the settings that could not be loaded is left as the user made it, with
// the script written in each session kept in a new file beside it, as is one
// that the program would not write back as it found it, or that another
// program changed during the session; Save Project As asks before it
// replaces a project or the script project beside it.
#include "CFileDialogs.h"
#include "CLogCapture.h"
#include "CMessageBoxes.h"
#include "CMainWindowFixture.h"
#include "CMessageBoxes.h"
#include "CVisaSensorTest.h"
#include "CWidgetBasicNumeric.h"
#include "CodeEditor.h"
#include "PanelLayout.h"
#include "TerminalDlg.h"

#include <QAction>
#include <QMap>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

using namespace MainWindowFixture;

class TestMainWindowScript : public CVisaSensorTest
{
    Q_OBJECT

private:
    // Scripts run on real time.
    static std::unique_ptr<MainDlg> start()
    {
        return newRealTimeMainWindowWith({"TerminalDlg"});
    }

    // Runs the script in the script window, started through the main window.
    static bool run(MainDlg& m, TerminalDlg& cScript, const QString& sText)
    {
        cScript.findChild<CodeEditor*>(QStringLiteral("te_commands"))->setPlainText(sText);
        m.gui_meas_select(m.windows().indexOf(&cScript));
        CRecordingWindow::calls().clear();
        m.actionMeasStart->trigger();
        return cScript.isRunning();
    }

    bool sensorOpen() { return sessionTimeout(s_pszUsb) != -1; }

    static QByteArray project(const QString& sScript)
    {
        return QStringLiteral("<!DOCTYPE LMA-Scripting>\n<SCP>\n <Version Script=\"2\"/>\n <Script protect=\"0\">\n"
                              "  <Main>%1</Main>\n </Script>\n <Settings>\n  <Window/>\n </Settings>\n <Panel/>\n</SCP>\n")
            .arg(sScript)
            .toUtf8();
    }

    static bool writeFile(const QString& sName, const QByteArray& baBytes)
    {
        QFile cFile(sName);
        return cFile.open(QIODevice::WriteOnly) && cFile.write(baBytes) == baBytes.size();
    }

    static QByteArray readFile(const QString& sName)
    {
        QFile cFile(sName);
        return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
    }

    // What stands at sName: its kind, and the bytes of a regular file.
    static QString state(const QString& sName)
    {
        struct stat cStat = {};
        if (::lstat(QFile::encodeName(sName).constData(), &cStat) != 0)
            return QStringLiteral("missing");
        if (S_ISLNK(cStat.st_mode)) {
            // One step only: a loop of links ends here.
            const QString sTarget = QFile::symLinkTarget(sName);
            return QStringLiteral("link to ") + sTarget + QStringLiteral(": ")
                   + (QFileInfo(sTarget).isSymLink() ? QStringLiteral("a link") : state(sTarget));
        }
        if (S_ISFIFO(cStat.st_mode))
            return QStringLiteral("pipe");
        if (S_ISDIR(cStat.st_mode))
            return QStringLiteral("folder of ") + QString::number(QDir(sName).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
        return QStringLiteral("file %1: ").arg(cStat.st_mode & 0777, 0, 8) + QString::fromUtf8(readFile(sName).toHex());
    }

    // One session of the main window with the same settings: the script it
    // starts with, then sScript typed and Exit; what the exit leaves for the
    // box at the program's end goes into pNotices.
    static bool session(const QString& sScript, QString& sStarted, QString& sOutput, QStringList* pNotices = nullptr)
    {
        std::unique_ptr<MainDlg> pMain(newMainWindow());
        if (!pMain)
            return false;
        auto* pScript = qobject_cast<TerminalDlg*>(windowNamed(*pMain, "Script Based"));
        if (!pScript)
            return false;
        auto* pEditor = pScript->findChild<CodeEditor*>(QStringLiteral("te_commands"));
        sStarted = pEditor->toPlainText();
        sOutput = pScript->findChild<QTextEdit*>(QStringLiteral("te_output"))->toPlainText();
        pEditor->setPlainText(sScript);
        pMain->actionExit->trigger();
        if (pNotices)
            *pNotices = pMain->exitNotices();
        return true;
    }

private slots:
    void scriptMeasuresTheSelectedSensor()
    {
        std::unique_ptr<MainDlg> pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        commands(s_pszUsb);
        QVERIFY(pickSensor(m, "ZRM18S", "100937"));
        auto* pScript = qobject_cast<TerminalDlg*>(windowNamed(m, "Script Based"));
        QVERIFY(pScript);
        loadLayout(*pScript->findChild<EditWidget*>(), {{QStringLiteral("Numeric"), QRect(20, 40, 160, 80),
                                                          QStringLiteral("power")}});

        set(s_pszUsb, QStringLiteral("answer MEAS:POW? = 0.00125"));
        // The debug options that the main window applies let a script open another maker's instrument.
        control(QStringLiteral("define\n[TCPIP0::127.0.0.9::inst0::INSTR]\nidn = ACME,BOX100,17,1.0\n"));
        QSignalSpy cStopped(pScript, &BaseDlg::stopped);
        QVERIFY(run(m, *pScript,
                    QStringLiteral("lma.defineDevice(0, 'selected');\n"
                                   "var p = parseFloat(lma.scpi(0, 'MEAS:POW?'));\n"
                                   "lma.print('power ' + p);\n"
                                   "lma.sendScalarToNumericField(p, 'power', 'W');\n"
                                   "lma.sendScalarToSink(p, 1);\n"
                                   "lma.print('other ' + lma.defineDevice(1, 'TCPIP0::127.0.0.9::inst0::INSTR'));\n")));
        QVERIFY(cStopped.wait(20000));
        QVERIFY(waitForRunFlag(m));
        const QStringList lstFeeds = CRecordingWindow::callsOf("Data Log: data Script:Ch1:1=");
        QVERIFY2(lstFeeds.size() == 1, qPrintable(CRecordingWindow::calls().join('|')));
        QCOMPARE(lstFeeds.first(), QStringLiteral("Data Log: data Script:Ch1:1=0.00125"));
        QCOMPARE(commands(s_pszUsb).filter(QStringLiteral("MEAS:POW?")).size(), 1);
        QWidget* pArea = pScript->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->widget();
        const auto lstNumeric = pArea->findChildren<CWidgetBasicNumeric*>();
        QCOMPARE(lstNumeric.size(), 1);
        QCOMPARE(lstNumeric.first()->m_sUnit, QStringLiteral("W"));
        QCOMPARE(lstNumeric.first()->m_dMean, 0.00125);
        QVERIFY(!sensorOpen());
        const QString sOutput = pScript->findChild<QTextEdit*>(QStringLiteral("te_output"))->toPlainText();
        QVERIFY2(sOutput.contains(QStringLiteral("other true")), qPrintable(sOutput));

        // An endless loop ends with Stop; the sensor closes with it.
        cStopped.clear();
        QVERIFY(run(m, *pScript,
                    QStringLiteral("lma.defineDevice(0, 'selected');\n"
                                   "while (true) { lma.scpi(0, '*IDN?'); lma.sleep(5); }\n")));
        QTRY_VERIFY_WITH_TIMEOUT(sensorOpen(), 20000);
        m.actionMeasStop->trigger();
        QVERIFY(cStopped.count() == 1 || cStopped.wait(20000));
        QVERIFY(waitForRunFlag(m));
        QVERIFY(!pScript->isRunning());
        QVERIFY(!sensorOpen());
    }

    // A first session, without the settings folder: Exit saves the script
    // beside the settings file, and the next start shows it again.
    void firstSessionKeepsItsScript()
    {
        const QString sFolder = QFileInfo(settingsFile("settings")).absolutePath();
        QVERIFY(QDir(sFolder).removeRecursively());
        const QString sScript = QStringLiteral("lma.print('first session');");
        {
            std::unique_ptr<MainDlg> pMain = start();
            QVERIFY(pMain);
            auto* pScript = qobject_cast<TerminalDlg*>(windowNamed(*pMain, "Script Based"));
            QVERIFY(pScript);
            pScript->findChild<CodeEditor*>(QStringLiteral("te_commands"))->setPlainText(sScript);
            pMain->actionExit->trigger();
        }
        // Readable by the user alone, like the settings files.
        QVERIFY(state(sFolder + QStringLiteral("/Lumetra.scp")).startsWith(QStringLiteral("file 600: ")));
        std::unique_ptr<MainDlg> pMain(newMainWindow());
        QVERIFY(pMain);
        auto* pScript = qobject_cast<TerminalDlg*>(windowNamed(*pMain, "Script Based"));
        QVERIFY(pScript);
        QCOMPARE(pScript->findChild<CodeEditor*>(QStringLiteral("te_commands"))->toPlainText(), sScript);
    }

    void projectNotLoadedIsLeftAsItWas_data()
    {
        QTest::addColumn<QString>("sKind");
        QTest::addColumn<QString>("sLoaded");
        const QString sLong = QStringLiteral("// ") + QString(102400, QLatin1Char('x'));
        QTest::newRow("over the load limit") << "file:" + sLong << QString();
        QTest::newRow("cut XML") << "cut:lma.print('cut');" << QString();
        QTest::newRow("a pipe") << "pipe" << QString();
        QTest::newRow("a link to the user's notes") << "link:my notes" << QString();
        QTest::newRow("a link to a project") << "link project:lma.print('linked');" << "lma.print('linked');";
        QTest::newRow("a link to a pipe") << "link:pipe" << QString();
        QTest::newRow("a folder") << "folder" << QString();
        QTest::newRow("a file made read-only") << "read-only:lma.print('kept');" << "lma.print('kept');";
        QTest::newRow("a link to a missing file") << "dangling" << QString();
        QTest::newRow("a link in a loop") << "loop" << QString();
    }

    // The projects kept beside sProject, by name, with their bytes.
    static QMap<QString, QByteArray> keptBeside(const QString& sProject)
    {
        QMap<QString, QByteArray> mapKept;
        const QFileInfo cInfo(sProject);
        for (const QString& sName : cInfo.dir().entryList({cInfo.completeBaseName() + "-*.scp"}, QDir::Files))
            mapKept.insert(sName, readFile(cInfo.dir().filePath(sName)));
        return mapKept;
    }

    // Three sessions over a project beside the settings that the first start
    // finds: none is emptied, shortened or replaced at exit, and a link's
    // target takes the user's script only when it was loaded. Where the
    // script could not be saved into the project, the script of each
    // session is kept in a new file beside it that loads; a session that
    // wrote nothing adds none.
    void projectNotLoadedIsLeftAsItWas()
    {
        QFETCH(QString, sKind);
        QFETCH(QString, sLoaded);
        installRecordingWindowsExcept({"TerminalDlg"});
        const QString sFolder = QFileInfo(settingsFile("settings")).absolutePath();
        QVERIFY(QDir(sFolder).removeRecursively());
        QVERIFY(QDir().mkpath(sFolder));
        QTemporaryDir cDir;
        const QString sProject = sFolder + QStringLiteral("/Lumetra.scp");
        const QString sTarget = cDir.filePath(QStringLiteral("target"));
        const QString sText = sKind.section(QLatin1Char(':'), 1);
        const QString sAt = sKind.startsWith(QLatin1String("link")) ? sTarget : sProject;
        if (sKind == QLatin1String("pipe") || sText == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(sAt).constData(), 0600), 0);
        else if (sKind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(sProject));
        else if (sKind == QLatin1String("dangling"))
            QVERIFY(QFile::link(cDir.filePath(QStringLiteral("missing")), sProject));
        else if (sKind == QLatin1String("loop"))
            QVERIFY(QFile::link(sProject, sTarget) && QFile::link(sTarget, sProject));
        else if (sKind.startsWith(QLatin1String("cut")))
            QVERIFY(writeFile(sAt, project(sText).left(60)));
        else if (sKind.startsWith(QLatin1String("link:")))
            QVERIFY(writeFile(sAt, sText.toUtf8()));
        else
            QVERIFY(writeFile(sAt, project(sText)));
        if (sKind.startsWith(QLatin1String("link")))
            QVERIFY(QFile::link(sTarget, sProject));
        if (sKind.startsWith(QLatin1String("read-only")))
            QVERIFY(QFile::setPermissions(sProject, QFile::ReadOwner | QFile::ReadGroup));
        const QString sBefore = state(sProject);

        QString sStarted, sOutput;
        QStringList lstNotices;
        QVERIFY(session(QStringLiteral("lma.print('session one');"), sStarted, sOutput, &lstNotices));
        QCOMPARE(sStarted, sLoaded);
        // Said at the exit, when the message log is closed.
        QVERIFY2(lstNotices.filter(QStringLiteral("The script of this session is saved in '")).size()
                     == int(!sKind.startsWith(QLatin1String("link project"))),
                 qPrintable(lstNotices.join('\n')));
        if (sLoaded.isEmpty())
            QVERIFY2(sOutput.contains(QStringLiteral("could not be loaded")), qPrintable(sOutput));
        if (sKind.startsWith(QLatin1String("link project"))) {
            // Loaded through the link: the script goes to the link's target.
            QCOMPARE(state(sProject), QStringLiteral("link to ") + sTarget + QStringLiteral(": ") + state(sTarget));
            QVERIFY(readFile(sTarget).contains("lma.print('session one');"));
            QVERIFY(session(QStringLiteral("lma.print('session two');"), sStarted, sOutput));
            QCOMPARE(sStarted, QStringLiteral("lma.print('session one');"));
            QVERIFY(readFile(sTarget).contains("lma.print('session two');"));
            return;
        }
        QCOMPARE(state(sProject), sBefore);
        QVERIFY(session(QStringLiteral("lma.print('session two');"), sStarted, sOutput));
        QCOMPARE(sStarted, sLoaded);
        if (sLoaded.isEmpty())
            QVERIFY2(sOutput.contains(QStringLiteral("saved at exit in a new file beside it")), qPrintable(sOutput));
        keptBesideLoads(sProject, sBefore, sLoaded);
    }

private:
    // After sessions one and two over sProject, which was kept as it was
    // (sBefore) and loads as sLoaded: the script of each session is kept in
    // a new file beside it that loads, and a session that wrote nothing
    // adds none.
    void keptBesideLoads(const QString& sProject, const QString& sBefore, const QString& sLoaded)
    {
        QCOMPARE(state(sProject), sBefore);
        const QMap<QString, QByteArray> mapKept = keptBeside(sProject);
        QCOMPARE(mapKept.size(), 2);
        const QByteArrayList lstKept = mapKept.values();
        for (const char* pszScript : {"lma.print('session one');", "lma.print('session two');"})
            QCOMPARE(std::count_if(lstKept.cbegin(), lstKept.cend(),
                                   [&](const QByteArray& ba) { return ba.contains(pszScript); }),
                     1);
        std::unique_ptr<MainDlg> pMain(newMainWindow());
        QVERIFY(pMain);
        auto* pScript = qobject_cast<TerminalDlg*>(windowNamed(*pMain, "Script Based"));
        QVERIFY(pScript);
        const QString sFolder = QFileInfo(sProject).absolutePath();
        for (const QString& sName : mapKept.keys()) {
            pScript->slot_load(sFolder + QLatin1Char('/') + sName);
            QVERIFY(pScript->findChild<CodeEditor*>(QStringLiteral("te_commands"))
                        ->toPlainText()
                        .startsWith(QStringLiteral("lma.print('session")));
        }
        pMain->actionExitNoSave->trigger();
        pMain.reset();
        QString sStarted, sOutput;
        QVERIFY(session(sLoaded, sStarted, sOutput));
        QCOMPARE(state(sProject), sBefore);
        QCOMPARE(keptBeside(sProject), mapKept);
        QFile::setPermissions(sProject, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(sProject);
    }

private slots:
    void projectUnlikeItsSaveIsKept_data()
    {
        QTest::addColumn<QByteArray>("baProject");
        QTest::addColumn<QString>("sLoaded");
        QTest::addColumn<QString>("sNotice");
        QTest::newRow("Main directly under SCP")
            << QByteArray("<!DOCTYPE LMA-Scripting>\n<SCP>\n <Version Script=\"2\"/>\n"
                          " <Main>lma.print('mine');</Main>\n</SCP>\n")
            << QString() << "its script is not where this program writes it";
        QTest::newRow("another root element")
            << QByteArray("<!DOCTYPE LMA-Scripting>\n<Project>\n <Version Script=\"2\"/>\n <Script protect=\"0\">\n"
                          "  <Main>lma.print('mine');</Main>\n </Script>\n</Project>\n")
            << QString() << "its script is not where this program writes it";
        // The byte far into the file, beyond the parser's first buffer.
        QTest::newRow("ISO-8859-1 without a declaration")
            << project(QStringLiteral("// %1\nlma.print('5 \u00b5W');").arg(QString(60000, QLatin1Char('x'))))
                   .replace("\xc2\xb5", "\xb5")
            << QString() << "could not be loaded";
        // A codec outside Unicode's own marks bytes it lacks by U+FFFD alone.
        QTest::newRow("Shift_JIS declared, a byte it lacks")
            << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
                   + project(QStringLiteral("lma.print('5 W');")).replace("5 W", "5\xffW")
            << QString() << "could not be loaded";
        QTest::newRow("ISO-2022-JP declared, UTF-8 bytes")
            << "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?>\n" + project(QStringLiteral("lma.print('5 \u00b5W');"))
            << QString() << "could not be loaded";
        QTest::newRow("a line separator")
            << project(QStringLiteral("lma.print('a');\u2028lma.print('b');")) << "lma.print('a');\nlma.print('b');"
            << "does not keep its character U+2028 in line 1";
        QTest::newRow("a paragraph separator")
            << project(QStringLiteral("lma.print('a');\n\u2029lma.print('b');")) << "lma.print('a');\n\nlma.print('b');"
            << "does not keep its character U+2029 in line 2";
        // Parts of the project that the loader passes over and a save would drop.
        QTest::newRow("an element of its own")
            << project(QStringLiteral("lma.print('mine');")).replace("<Panel/>", "<Notes>calibrated</Notes>\n <Panel/>")
            << "lma.print('mine');" << "this program does not write back its SCP/Notes";
        QTest::newRow("a window setting")
            << project(QStringLiteral("lma.print('mine');")).replace("<Window/>", "<Window w=\"640\"/>")
            << "lma.print('mine');" << "this program does not write back its SCP/Settings/Window/@w";
        QTest::newRow("a newer version")
            << project(QStringLiteral("lma.print('mine');")).replace("Script=\"2\"", "Script=\"3\"")
            << "lma.print('mine');" << "this program does not write back its SCP/Version/@Script";
        QTest::newRow("a panel too narrow to load")
            << project(QStringLiteral("lma.print('mine');"))
                   .replace("<Panel/>",
                            "<Panel>\n  <Entry Type=\"Numeric\" Ref=\"a\" Comm=\"A\" Rx=\"0\" Ry=\"0\" Rw=\"80\" "
                            "Rh=\"40\"/>\n  <Entry Type=\"Numeric\" Ref=\"b\" Comm=\"B\" Rx=\"0\" Ry=\"50\" "
                            "Rw=\"19\" Rh=\"40\"/>\n </Panel>")
            << "lma.print('mine');" << "this program does not write back its SCP/Panel/Entry[2]";
        QTest::newRow("markup in the script") << project(QStringLiteral("lma.print(<b>'mine'</b>);"))
                                              << "lma.print('mine');"
                                              << "this program does not write back its SCP/Script/Main/b";
        QTest::newRow("a comment in the script") << project(QStringLiteral("lma.print('mine');<!-- tested -->"))
                                                 << "lma.print('mine');"
                                                 << "this program does not write back its SCP/Script/Main/comment()";
        QTest::newRow("a non-breaking space") << project(QStringLiteral("lma.print('5\u00a0W');"))
                                               << "lma.print('5 W');"
                                               << "does not keep its character U+00a0 in line 1";
        // 94 KB that would expand to 120 million characters.
        QByteArray baEntity = "<!DOCTYPE LMA-Scripting [\n<!ENTITY e \"" + QByteArray(4000, 'x')
                              + "\">\n]>\n<SCP>\n <Version Script=\"2\"/>\n <Script protect=\"0\">\n  <Main>";
        for (int i = 0; i < 30000; ++i)
            baEntity += "&e;";
        baEntity += "</Main>\n </Script>\n</SCP>\n";
        QTest::newRow("an internal entity used 30000 times") << baEntity << QString() << "could not be loaded";
    }

    // A project beside the settings whose script the program would not
    // write back as it found it is kept as it is, named at the start; the
    // script of each session goes into a new file beside it.
    void projectUnlikeItsSaveIsKept()
    {
        QFETCH(QByteArray, baProject);
        QFETCH(QString, sLoaded);
        QFETCH(QString, sNotice);
        QVERIFY(baProject.size() <= TerminalDlg::s_iMaxProjectBytes);
        installRecordingWindowsExcept({"TerminalDlg"});
        const QString sFolder = QFileInfo(settingsFile("settings")).absolutePath();
        QVERIFY(QDir(sFolder).removeRecursively());
        QVERIFY(QDir().mkpath(sFolder));
        const QString sProject = sFolder + QStringLiteral("/Lumetra.scp");
        QVERIFY(writeFile(sProject, baProject));
        const QString sBefore = state(sProject);
        QString sStarted, sOutput;
        for (const char* pszScript : {"lma.print('session one');", "lma.print('session two');"}) {
            QVERIFY(session(QLatin1String(pszScript), sStarted, sOutput));
            QCOMPARE(sStarted, sLoaded);
            QVERIFY2(sOutput.contains(sNotice) && sOutput.contains(sProject)
                         && sOutput.contains(QStringLiteral("saved at exit in a new file beside it")),
                     qPrintable(sOutput));
            QCOMPARE(state(sProject), sBefore);
        }
        keptBesideLoads(sProject, sBefore, sLoaded);
    }

    // A project that declares ISO-8859-1 reads as it is written; saved
    // again, it keeps its text.
    void declaredEncodingIsRead()
    {
        installRecordingWindowsExcept({"TerminalDlg"});
        const QString sFolder = QFileInfo(settingsFile("settings")).absolutePath();
        QVERIFY(QDir(sFolder).removeRecursively());
        QVERIFY(QDir().mkpath(sFolder));
        const QString sProject = sFolder + QStringLiteral("/Lumetra.scp");
        const QString sScript = QStringLiteral("lma.print('5 \u00b5W at 20 \u00b0C, \u00e4');");
        QVERIFY(writeFile(sProject, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + project(sScript)
                                                 .replace("\xc2\xb5", "\xb5")
                                                 .replace("\xc2\xb0", "\xb0")
                                                 .replace("\xc3\xa4", "\xe4")));
        QString sStarted, sOutput;
        for (int i = 0; i < 2; ++i) {
            QVERIFY(session(sScript, sStarted, sOutput));
            QCOMPARE(sStarted, sScript);
            QVERIFY2(!sOutput.contains(sProject), qPrintable(sOutput));
        }
        QVERIFY(keptBeside(sProject).isEmpty());
        QVERIFY(readFile(sProject).contains(sScript.toUtf8()));
    }

    void projectChangedOnDiskIsKept_data()
    {
        QTest::addColumn<bool>("bAtStart");
        QTest::newRow("edited during the session") << true;
        QTest::newRow("made during the session") << false;
    }

    // A project beside the settings that another program writes while this
    // one runs is not written over at exit: the session's script goes into
    // a new file beside it, and the log says so.
    void projectChangedOnDiskIsKept()
    {
        QFETCH(bool, bAtStart);
        installRecordingWindowsExcept({"TerminalDlg"});
        const QString sFolder = QFileInfo(settingsFile("settings")).absolutePath();
        QVERIFY(QDir(sFolder).removeRecursively());
        QVERIFY(QDir().mkpath(sFolder));
        const QString sProject = sFolder + QStringLiteral("/Lumetra.scp");
        if (bAtStart)
            QVERIFY(writeFile(sProject, project(QStringLiteral("lma.print('at start');"))));
        const QByteArray baEdited = project(QStringLiteral("lma.print('edited elsewhere');"));
        CLogCapture cLog;
        CScriptedMessageBoxes cBoxes;
        QStringList lstNotices;
        {
            std::unique_ptr<MainDlg> pMain(newMainWindow());
            QVERIFY(pMain);
            auto* pScript = qobject_cast<TerminalDlg*>(windowNamed(*pMain, "Script Based"));
            QVERIFY(pScript);
            pScript->findChild<CodeEditor*>(QStringLiteral("te_commands"))
                ->setPlainText(QStringLiteral("lma.print('session');"));
            QVERIFY(writeFile(sProject, baEdited));
            pMain->actionExit->trigger();
            lstNotices = pMain->exitNotices();
        }
        QCOMPARE(readFile(sProject), baEdited);
        const QMap<QString, QByteArray> mapKept = keptBeside(sProject);
        QCOMPARE(mapKept.size(), 1);
        QVERIFY(mapKept.first().contains("lma.print('session');"));
        const QString sWhy =
            QStringLiteral("The script project '%1' was changed on disk since it was read; the script is not saved "
                           "over it.")
                .arg(sProject);
        const QString sWhere = QStringLiteral("The script of this session is saved in '%1', beside the script project "
                                              "'%2'.")
                                   .arg(sFolder + QLatin1Char('/') + mapKept.firstKey(), sProject);
        const QStringList lstLog = cLog.take();
        QVERIFY2(lstLog.contains(sWhy) && lstLog.contains(sWhere), qPrintable(lstLog.join('\n')));
        // The message log is closed at exit: the box at the program's end
        // says it, once every file is written.
        QCOMPARE(lstNotices, QStringList({sWhy, sWhere}));
        QCOMPARE(cBoxes.requests().size(), 0);
    }

    void saveProjectAsAsks_data()
    {
        QTest::addColumn<QString>("sTyped");
        QTest::addColumn<QStringList>("lstPresent");
        QTest::addColumn<int>("eAnswer");
        QTest::newRow("proj over proj.ini, No") << "proj" << QStringList{"proj.ini"} << int(QMessageBox::No);
        QTest::newRow("proj over proj.Lumetra.scp, No")
            << "proj" << QStringList{"proj.Lumetra.scp"} << int(QMessageBox::No);
        QTest::newRow("proj.ini over both, dismissed")
            << "proj.ini" << QStringList{"proj.ini", "proj.Lumetra.scp"} << int(QMessageBox::Escape);
        QTest::newRow("proj over both, Yes")
            << "proj" << QStringList{"proj.ini", "proj.Lumetra.scp"} << int(QMessageBox::Yes);
        QTest::newRow("a new name") << "proj" << QStringList() << int(QMessageBox::NoButton);
    }

    // Save Project As asks before it replaces any file it writes, judged on
    // the names it writes; only Yes writes, and a new name asks nothing.
    void saveProjectAsAsks()
    {
        QFETCH(QString, sTyped);
        QFETCH(QStringList, lstPresent);
        QFETCH(int, eAnswer);
        installRecordingWindowsExcept({"TerminalDlg"});
        QTemporaryDir cDir;
        QMap<QString, QByteArray> mapBefore;
        for (const QString& sName : lstPresent) {
            const QByteArray baOld = "the user's " + sName.toUtf8();
            QVERIFY(writeFile(cDir.filePath(sName), baOld));
            mapBefore.insert(sName, baOld);
        }
        std::unique_ptr<MainDlg> pMain(newMainWindow());
        QVERIFY(pMain);
        auto* pScript = qobject_cast<TerminalDlg*>(windowNamed(*pMain, "Script Based"));
        QVERIFY(pScript);
        pScript->findChild<CodeEditor*>(QStringLiteral("te_commands"))
            ->setPlainText(QStringLiteral("lma.print('new');"));
        CScriptedFileDialogs cDialogs;
        cDialogs.push(cDir.filePath(sTyped));
        CScriptedMessageBoxes cBoxes;
        if (eAnswer != QMessageBox::NoButton)
            cBoxes.push(QMessageBox::StandardButton(eAnswer));
        pMain->gui_savesettings();
        QCOMPARE(cDialogs.requests().size(), 1);
        QCOMPARE(cDialogs.requests().first().eOverwrite, CFileDialogs::CallerAsks);
        QCOMPARE(cBoxes.requests().size(), lstPresent.isEmpty() ? 0 : 1);
        if (!lstPresent.isEmpty()) {
            const CMessageBoxes::Request& cQuestion = cBoxes.requests().first();
            QCOMPARE(cQuestion.eKind, CMessageBoxes::Question);
            QCOMPARE(cQuestion.eDefault, QMessageBox::No);
            for (const QString& sName : lstPresent)
                QVERIFY2(cQuestion.sText.contains(cDir.filePath(sName)), qPrintable(cQuestion.sText));
        }
        const bool bWritten = eAnswer == QMessageBox::Yes || lstPresent.isEmpty();
        if (bWritten) {
            QVERIFY(QSettings(cDir.filePath("proj.ini"), QSettings::IniFormat).contains("MainWindow/size"));
            QVERIFY(readFile(cDir.filePath("proj.Lumetra.scp")).contains("lma.print('new');"));
        } else {
            QStringList lstFiles = QDir(cDir.path()).entryList(QDir::Files);
            lstFiles.sort();
            QCOMPARE(lstFiles, QStringList(mapBefore.keys()));
            for (auto it = mapBefore.cbegin(); it != mapBefore.cend(); ++it)
                QCOMPARE(readFile(cDir.filePath(it.key())), it.value());
        }
        pMain->actionExitNoSave->trigger();
    }

    // Where no project can be made at all (a file in the place of the
    // settings folder), a session that wrote nothing tells of no script lost;
    // one that wrote a script says it could not be kept, in the box at its
    // end too.
    void nothingWrittenIsNothingLost()
    {
        installRecordingWindowsExcept({"TerminalDlg"});
        const QString sFolder = QFileInfo(settingsFile("settings")).absolutePath();
        QVERIFY(QDir(sFolder).removeRecursively());
        QVERIFY(writeFile(sFolder, "not a folder"));
        const auto cRemove = qScopeGuard([&sFolder]() { QFile::remove(sFolder); });
        const auto lost = [](const QStringList& lstLog) {
            return std::count_if(lstLog.cbegin(), lstLog.cend(), [](const QString& sText) {
                return sText.contains(QStringLiteral("could not be saved beside"));
            });
        };
        CLogCapture cLog;
        // Each exit leaves for the box at the end that the settings were not written.
        QString sStarted, sOutput;
        const QString sSettingsLost = "Cannot write the settings to '" + settingsFile("settings") + "': ";
        QStringList lstNotices;
        QVERIFY(session(QString(), sStarted, sOutput, &lstNotices));
        QCOMPARE(lost(cLog.take()), 0);
        QVERIFY2(lost(lstNotices) == 0 && !lstNotices.filter(sSettingsLost).isEmpty(),
                 qPrintable(lstNotices.join('\n')));
        QVERIFY(session(QStringLiteral("lma.print('written');"), sStarted, sOutput, &lstNotices));
        QCOMPARE(lost(cLog.take()), 1);
        QCOMPARE(readFile(sFolder), QByteArray("not a folder"));
        QVERIFY2(lost(lstNotices) == 1 && !lstNotices.filter(sSettingsLost).isEmpty(),
                 qPrintable(lstNotices.join('\n')));
    }
};

QTEST_MAIN(TestMainWindowScript)
#include "tst_mainwindow_script.moc"
