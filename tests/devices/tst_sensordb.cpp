/*
 * Checks how the sensor database is encoded, found, rebuilt from text and queried. Most tests call
 * CSensorDbLoader directly on temporary folders, with files made by the codec, and then look at
 * the entries, the files written and the captured log. Lookups through CZrmZDeviceDb load the
 * database once per process, so tests that need a fresh load start a copy of this binary as a
 * child. The environment tells main() to run childMain(), which answers the queries passed to it
 * and prints answers and log as JSON for runChild() to read. The current folder, the home
 * variables and the log are shared by all tests, so the setup slots reset or redirect them.
 */
#include "CLogCapture.h"
#include "CSensorDbCodec.h"
#include "CSensorDbLoader.h"
#include "CSensorDbParser.h"
#include "CZrmZDeviceDb.h"
#include "QArguments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <thread>
#include <vector>

typedef QList<CZrmZDeviceDb::DbEntry> Entries;

namespace {

// The first variable makes main() act as the child, whatever its value. The second holds the
// queries, separated by semicolons, so a query cannot contain one.
const char s_pszChildVariable[] = "TST_SENSORDB_CHILD";
const char s_pszQueriesVariable[] = "TST_SENSORDB_QUERIES";

// The list has a line of names, a line of types and five rows. "DBL,9" scales by 10^9, so 18 reads
// as 18e9. LABEL holds several spellings of false and one of true, and the type XYZ of EMPTY
// leaves its values empty.
const QByteArray s_cText = ".PRODUCT Lumetra\n"
                           ".FILE Sensor DB\n"
                           ".LIST\n"
                           "NAME       FRQHI  MAXAVN  NEWGEN  LABEL    EMPTY\n"
                           "STR        DBL,9  INT     INT     STR      XYZ\n"
                           "\"ZRM-Z00\", 18,    20,     0,      \"\",      x\n"
                           "\"ZRM-Z81\", 18,    20,     0,      false,   x\n"
                           "\"ZRM18SN\", 18,    20,     1,      FALSE,   x\n"
                           "\"FQX6\",    6,     16,     1,      0,       x\n"
                           "\"ZRMM3\",   44,    20,     1,      yes,     x\n";
// A second database, told apart by its first name.
const QByteArray s_cOtherText = ".LIST\nNAME\nSTR\nOTHER-Z00\n";

// Succeeds only when all bytes were accepted. The folder must exist already, as opening a file
// does not create it.
bool writeFile(const QString& sPath, const QByteArray& cData)
{
    QFile cFile(sPath);
    return cFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && cFile.write(cData) == cData.size();
}

// A missing file and an empty one both give an empty array, so a test that must tell them apart
// asks QFileInfo.
QByteArray readFile(const QString& sPath)
{
    QFile cFile(sPath);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
}

// Gives an empty string when there is no column or no value, so a failed load shows up as a wrong
// name and not as a crash in first().
QString firstName(const Entries& cEntries)
{
    return (cEntries.isEmpty() || cEntries.first().cValues.isEmpty()) ? QString()
                                                                        : cEntries.first().cValues.first().toString();
}

// Answers one query of the child: "s|d|i|b <key> <index>" or "f <key> <value>".
QString answer(const QString& sQuery)
{
    // Split at each space, so keys and values must not contain any. value() gives an empty string
    // for a missing part, and a missing index then reads as 0.
    const QStringList cParts = sQuery.split(' ');
    const CZrmZDeviceDb cDb;
    const QString& sKey = cParts.value(1);
    const int iIndex = cParts.value(2).toInt();
    const QString sOp = cParts.value(0);
    if (sOp == "s")
        return cDb.getStringEntry(sKey, iIndex);
    if (sOp == "f")
        return QString::number(cDb.findIndex(sKey, cParts.value(2)));
    if (sOp == "d") {
        // The start value tells two failures apart: -7.5 means getEntry() left the variable alone,
        // 0 means it wrote a 0 although it reported failure.
        double dValue = -7.5;
        const bool bOk = cDb.getEntry(sKey, iIndex, dValue);
        return QString("%1 %2").arg(bOk).arg(dValue);
    }
    if (sOp == "i") {
        int iValue = -7;
        const bool bOk = cDb.getEntry(sKey, iIndex, iValue);
        return QString("%1 %2").arg(bOk).arg(iValue);
    }
    // Booleans start false and true, so that an untouched value shows.
    bool bFromFalse = false;
    bool bFromTrue = true;
    // Any operation not handled above ends here as a boolean query.
    const bool bOk = cDb.getEntry(sKey, iIndex, bFromFalse);
    cDb.getEntry(sKey, iIndex, bFromTrue);
    return QString("%1 %2 %3").arg(bOk).arg(bFromFalse).arg(bFromTrue);
}

// The child: builds the option list, looks the database up from four threads
// at once, answers the queries and prints the answers and the log as JSON. A
// query "copy <from> <to>" copies a file between the lookups.
int childMain(int argc, char** argv)
{
    // The application object comes first, since the program's folder is derived from it. The log
    // capture must exist before the threads start, or the messages of the load would be lost.
    QCoreApplication cApp(argc, argv);
    QArguments cArguments;
    CLogCapture cLog;
    std::vector<std::thread> cThreads;
    // The threads race for the first lookup, each with an object of its own. Their results are
    // dropped; what counts is how often the log shows a load.
    for (int i = 0; i < 4; ++i)
        cThreads.emplace_back([] { CZrmZDeviceDb().findIndex("NAME", "ZRM-Z00"); });
    for (std::thread& cThread : cThreads)
        cThread.join();

    QJsonArray cAnswers;
    for (const QString& sQuery : qEnvironmentVariable(s_pszQueriesVariable).split(';', Qt::SkipEmptyParts)) {
        // A copy gives no answer, so the answers line up with the remaining queries only. The
        // paths are cut at spaces and must not contain any.
        if (sQuery.startsWith("copy ")) {
            QFile::copy(sQuery.section(' ', 1, 1), sQuery.section(' ', 2, 2));
            continue;
        }
        cAnswers.append(answer(sQuery));
    }
    QJsonObject cResult;
    cResult["answers"] = cAnswers;
    // Taken after the last query, so that messages from the lookups are included as well.
    cResult["log"] = QJsonArray::fromStringList(cLog.take());
    const QByteArray cJson = QJsonDocument(cResult).toJson(QJsonDocument::Compact);
    // Standard output carries nothing but this JSON. Any other text printed there would make the
    // parent's parse fail.
    std::fwrite(cJson.constData(), 1, size_t(cJson.size()), stdout);
    return 0;
}

} // namespace

class TestSensorDb : public QObject
{
    Q_OBJECT

private:
    CLogCapture m_cLog;
    // Lives as long as the test object, and its folder is removed with it. It stands in for the
    // home folder in this process; children get the root of their own Folders.
    QTemporaryDir m_cHome;
    QString m_sStartFolder;

    // One temporary tree per test, removed when the object goes out of scope.
    struct Folders
    {
        QTemporaryDir cRoot;
        QString program() const { return cRoot.filePath("program"); }
        // The constructor does not create this folder. A test makes it when it needs a file there,
        // otherwise the loader has to.
        QString user() const { return cRoot.filePath("user"); }
        QString work() const { return cRoot.filePath("work"); }
        Folders()
        {
            QDir(cRoot.path()).mkdir("program");
            QDir(cRoot.path()).mkdir("work");
        }
    };

    // Passes no installed folder, so just the program and user folders are searched for a
    // database.
    static CSensorDbLoader loader(const Folders& cFolders)
    {
        return CSensorDbLoader(cFolders.program(), cFolders.user(), CSensorDbCodec::defaultKey());
    }

    static QByteArray encoded(const QByteArray& cText)
    {
        return CSensorDbCodec(CSensorDbCodec::defaultKey()).encode(cText);
    }

    // After a failed run cAnswers is empty and cLog holds one line with the child's error output,
    // so the comparison in the test fails and shows why.
    struct ChildResult
    {
        QStringList cAnswers;
        QStringList cLog;
    };

    // Runs a copy of this binary from cFolders.program() in cFolders.work().
    static ChildResult runChild(const Folders& cFolders, const QStringList& cArgs, const QStringList& cQueries)
    {
        // The copy has to lie in the program folder, because the child derives its database
        // folders from where it was started.
        const QString sProgram = cFolders.program() + "/child";
        // Copied once per Folders object; a second run in the same tree uses the copy already
        // there.
        if (!QFileInfo::exists(sProgram))
            QFile::copy(QCoreApplication::applicationFilePath(), sProgram);
        QProcess cChild;
        QProcessEnvironment cEnv = QProcessEnvironment::systemEnvironment();
        cEnv.insert(s_pszChildVariable, "1");
        cEnv.insert(s_pszQueriesVariable, cQueries.join(';'));
        // Settings, data and the options file are all looked up below the test's own root, so
        // nothing from the user's account takes part.
        cEnv.insert("HOME", cFolders.cRoot.path());
        cEnv.insert("XDG_CONFIG_HOME", cFolders.cRoot.filePath("config"));
        cEnv.insert("XDG_DATA_HOME", cFolders.cRoot.filePath("data"));
        // The copy's run path no longer leads to the build's shared libraries.
        const QString sLibraries = QCoreApplication::applicationDirPath() + "/../lib/lumetra";
        const QString sSearchPath = cEnv.value("LD_LIBRARY_PATH");
        // The build's libraries go in front of a search path that is already set, and that path is
        // kept behind them.
        cEnv.insert("LD_LIBRARY_PATH", sSearchPath.isEmpty() ? sLibraries : sLibraries + ':' + sSearchPath);
        cChild.setProcessEnvironment(cEnv);
        cChild.setWorkingDirectory(cFolders.work());
        cChild.start(sProgram, cArgs);
        ChildResult cResult;
        // Waits without a time limit. The call returns false if the child could not be started,
        // and an exit code other than 0 counts as a failure too.
        if (!cChild.waitForFinished(-1) || cChild.exitCode() != 0) {
            cResult.cLog << "child failed: " + QString::fromLocal8Bit(cChild.readAllStandardError());
            return cResult;
        }
        const QJsonObject cJson = QJsonDocument::fromJson(cChild.readAllStandardOutput()).object();
        for (const QJsonValue& cValue : cJson["answers"].toArray())
            cResult.cAnswers << cValue.toString();
        for (const QJsonValue& cValue : cJson["log"].toArray())
            cResult.cLog << cValue.toString();
        return cResult;
    }

private slots:
    void initTestCase()
    {
        // Settings and data folders of this test only, also when run by hand.
        QVERIFY(m_cHome.isValid());
        // QSettings and the standard folders are derived from these variables, so they are set
        // before any test touches either.
        qputenv("HOME", m_cHome.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_cHome.filePath("config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_cHome.filePath("data").toLocal8Bit());
        // Remembered for cleanup(), as many tests move into a temporary working folder.
        m_sStartFolder = QDir::currentPath();
    }

    // Throws away messages left by earlier tests, since many checks count the lines of one load.
    void init() { m_cLog.take(); }
    // Runs after the test's Folders object is gone, when the current folder may no longer exist.
    // Without the way back the next test would start in a deleted folder.
    void cleanup() { QDir::setCurrent(m_sStartFolder); }

    // Blocks are 8 bytes long, so 13 bytes are filled up with 3 spaces to 16. Decoding does not
    // remove them, and the text parser has to cope with trailing blanks. Empty input stays empty
    // and gets no block.
    void codecPadsToWholeBlocksAndRoundTrips()
    {
        const QByteArray cText = "0123456789abc"; // 13 bytes
        const CSensorDbCodec cCodec(CSensorDbCodec::defaultKey());
        const QByteArray cData = cCodec.encode(cText);
        QCOMPARE(cData.size(), 16);
        QVERIFY(!cData.contains("0123"));
        QCOMPARE(cCodec.decode(cData), cText + "   ");
        QVERIFY(CSensorDbCodec(QByteArray("another key")).encode(cText) != cData);
        QCOMPARE(cCodec.encode(QByteArray()), QByteArray());
    }

    // A setting that cannot be used leads to the default key and one log message. A missing one
    // leads to the default key silently.
    void keySetting_data()
    {
        QTest::addColumn<QVariant>("cSetting");
        QTest::addColumn<QByteArray>("cKey");
        QTest::addColumn<bool>("bError");
        QTest::newRow("missing") << QVariant() << CSensorDbCodec::defaultKey() << false;
        // The stored text has 10 characters and the key ends with a zero byte, which makes 11. The
        // explicit length is needed, because QByteArray would otherwise stop at that zero.
        QTest::newRow("own key") << QVariant("Own-Key!42") << QByteArray("Own-Key!42\0", 11) << false;
        QTest::newRow("too short") << QVariant("Z!") << CSensorDbCodec::defaultKey() << true;
        QTest::newRow("too long") << QVariant(QString(56, 'k')) << CSensorDbCodec::defaultKey() << true;
        QTest::newRow("not printable") << QVariant("key\twith tab") << CSensorDbCodec::defaultKey() << true;
    }
    void keySetting()
    {
        QFETCH(QVariant, cSetting);
        QFETCH(QByteArray, cKey);
        QFETCH(bool, bError);
        {
            // The inner scope matters: the destructor of cSettings writes the file before
            // keyFromSettings() opens its own settings.
            QSettings cSettings(QSettings::IniFormat, QSettings::UserScope, "Valdmark/Lumetra", "settings");
            if (cSetting.isValid())
                cSettings.setValue("SensorDatabase/sensordb.key", cSetting);
            else
                cSettings.remove("SensorDatabase/sensordb.key");
        }
        const QByteArray cRead = CSensorDbCodec::keyFromSettings();
        // Removed before the first comparison. A failing QCOMPARE leaves the function at once, and
        // the key would then stay for the tests that follow.
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Valdmark/Lumetra", "settings")
            .remove("SensorDatabase/sensordb.key");
        QCOMPARE(cRead, cKey);
        QCOMPARE(CSensorDbCodec::defaultKey().size(), 35);
        const QStringList cLog = m_cLog.take();
        QCOMPARE(cLog.size(), bError ? 1 : 0);
        if (bError) // the rejected text is not shown
            QVERIFY(!cLog.first().contains(cSetting.toString()));
    }

    // No binary file exists at first, so the loader encodes the text, stores it in the program
    // folder and then reads it.
    void missingFileIsBuiltFromTheWorkingFolder()
    {
        Folders cFolders;
        QVERIFY(writeFile(cFolders.work() + "/_sensordb.txt", s_cText));
        QVERIFY(QDir::setCurrent(cFolders.work()));
        const QString sFile = cFolders.program() + "/sensordb.bin";

        const Entries cEntries = loader(cFolders).load({"lumetra"}, false);
        QCOMPARE(firstName(cEntries), QString("ZRM-Z00"));
        // There is one entry per column, not per row: six names head the list, and each entry
        // holds the five values below its name.
        QCOMPARE(cEntries.size(), 6);
        QCOMPARE(readFile(sFile), encoded(s_cText));
        const QStringList cLog = m_cLog.take();
        const int iLoading = cLog.indexOf("Loading sensor database " + sFile + ".");
        const int iBuilding = cLog.indexOf("Building binary sensor database.");
        const int iReading = cLog.indexOf("Reading sensor database.");
        // indexOf() gives -1 for a missing line. With the first index at least 0 and the others
        // larger, all three messages are present and in order.
        QVERIFY(iLoading >= 0 && iLoading < iBuilding && iBuilding < iReading);
        QVERIFY(cLog.contains("Product: Lumetra"));
    }

    void dbFileArgumentNamesTheText_data()
    {
        QTest::addColumn<QString>("sOption");
        QTest::newRow("as documented") << "--db-file=";
        QTest::newRow("upper case") << "--DB-FILE=";
    }
    void dbFileArgumentNamesTheText()
    {
        QFETCH(QString, sOption);
        Folders cFolders;
        const QString sText = cFolders.cRoot.filePath("my db.txt");
        QVERIFY(writeFile(sText, s_cText));
        // A different text waits in the working folder, so the first name shows that the option
        // was preferred to it.
        QVERIFY(writeFile(cFolders.work() + "/_sensordb.txt", s_cOtherText));
        QVERIFY(QDir::setCurrent(cFolders.work()));
        // "--db-file" without a value is passed over, and the first option with a value wins over
        // the later "--db-file=x".
        const Entries cEntries = loader(cFolders).load({"lumetra", "--db-file", sOption + sText, "--db-file=x"}, false);
        QCOMPARE(firstName(cEntries), QString("ZRM-Z00"));
        QVERIFY(m_cLog.take().contains("Using text database file " + sText));
    }

    // Existing binary files are read as they are, even though a text that differs from them lies
    // in the working folder.
    void existingFilesAreReadNotRebuilt()
    {
        Folders cFolders;
        QVERIFY(writeFile(cFolders.work() + "/_sensordb.txt", s_cOtherText));
        QVERIFY(QDir::setCurrent(cFolders.work()));
        QVERIFY(QDir().mkpath(cFolders.user()));
        QVERIFY(writeFile(cFolders.user() + "/sensordb.bin", encoded(s_cText)));
        // Only the user's copy: it serves.
        QCOMPARE(firstName(loader(cFolders).load({}, false)), QString("ZRM-Z00"));
        // Reading the user's copy must not create a file in the program folder.
        QVERIFY(!QFileInfo::exists(cFolders.program() + "/sensordb.bin"));
        // The program's file comes first.
        QVERIFY(writeFile(cFolders.program() + "/sensordb.bin", encoded(s_cOtherText)));
        QCOMPARE(firstName(loader(cFolders).load({}, false)), QString("OTHER-Z00"));
        // Covers both loads above, since the log was last emptied before the test began.
        QVERIFY(!m_cLog.take().contains("Building binary sensor database."));
    }

    // Installed, the database of the program's data folder serves until the
    // user has a copy of its own; a rebuild never writes there.
    void installedDatabaseComesAfterTheUsersCopy()
    {
        Folders cFolders;
        QVERIFY(QDir::setCurrent(cFolders.work()));
        const QString sInstalled = cFolders.cRoot.filePath("installed");
        QVERIFY(QDir().mkpath(sInstalled));
        QVERIFY(writeFile(sInstalled + "/sensordb.bin", encoded(s_cText)));
        // The program folder cannot be written: the rebuild below goes to the user folder.
        QVERIFY(writeFile(cFolders.cRoot.filePath("plain"), "x"));
        // The program folder is named below a plain file, so it can be neither created nor
        // written. The fourth argument is the installed folder, searched after the program and
        // user folders.
        const CSensorDbLoader cLoader(cFolders.cRoot.filePath("plain/bin"), cFolders.user(),
                                      CSensorDbCodec::defaultKey(), sInstalled);

        // Neither of the first two folders has a file, so the installed one is read, and reading
        // it makes no copy for the user.
        QCOMPARE(firstName(cLoader.load({}, false)), QString("ZRM-Z00"));
        QVERIFY(!m_cLog.take().contains("Building binary sensor database."));
        QVERIFY(!QFileInfo::exists(cFolders.user() + "/sensordb.bin"));

        QVERIFY(writeFile(cFolders.work() + "/_sensordb.txt", s_cOtherText));
        // The flag true asks for a rebuild. It takes the text from the working folder and ends up
        // in the user folder, which then hides the installed file.
        QCOMPARE(firstName(cLoader.load({}, true)), QString("OTHER-Z00"));
        QCOMPARE(readFile(cFolders.user() + "/sensordb.bin"), encoded(s_cOtherText));
        QCOMPARE(readFile(sInstalled + "/sensordb.bin"), encoded(s_cText));
        // The next start reads the user's rebuilt copy.
        QCOMPARE(firstName(cLoader.load({}, false)), QString("OTHER-Z00"));
    }

    // The program itself looks in "../share/lumetra" beside its folder.
    void programFindsTheInstalledDatabase()
    {
        // The program folder is root/program, so "../share/lumetra" leads to root/share/lumetra.
        // No other folder holds a file, which makes OTHER-Z00 proof of the place.
        Folders cFolders;
        const QString sInstalled = cFolders.cRoot.filePath("share/lumetra");
        QVERIFY(QDir().mkpath(sInstalled));
        QVERIFY(writeFile(sInstalled + "/sensordb.bin", encoded(s_cOtherText)));
        const ChildResult cResult = runChild(cFolders, {}, {"s NAME 0"});
        QCOMPARE(cResult.cAnswers, QStringList({"OTHER-Z00"}));
        QVERIFY(!cResult.cLog.contains("Building binary sensor database."));
        QVERIFY(!QFileInfo::exists(cFolders.program() + "/sensordb.bin"));
    }

    // A rebuild that finds no text does not fall back to the binary file: the result is empty. The
    // file on disk stays as it was, so a later start without the flag can still read it.
    void rebuildWithoutTextLeavesTheDatabaseEmpty()
    {
        Folders cFolders;
        QVERIFY(QDir::setCurrent(cFolders.work()));
        const QString sFile = cFolders.program() + "/sensordb.bin";
        QVERIFY(writeFile(sFile, encoded(s_cText)));
        QVERIFY(loader(cFolders).load({}, true).isEmpty());
        QCOMPARE(m_cLog.take().count("Sensor database is not available."), 1);
        QCOMPARE(readFile(sFile), encoded(s_cText));
    }

    // With neither text nor binary file there is one message, and no rebuild is announced.
    void noFilesAtAll()
    {
        Folders cFolders;
        QVERIFY(QDir::setCurrent(cFolders.work()));
        QVERIFY(loader(cFolders).load({}, false).isEmpty());
        const QStringList cLog = m_cLog.take();
        QCOMPARE(cLog.count("Sensor database is not available."), 1);
        QVERIFY(!cLog.contains("Building binary sensor database."));
    }

    void unwritableProgramFolderKeepsTheDatabaseInTheUserFolder()
    {
        Folders cFolders;
        // Not even root can create a folder below a plain file.
        QVERIFY(writeFile(cFolders.cRoot.filePath("plain"), "x"));
        const QString sProgram = cFolders.cRoot.filePath("plain/bin");
        QVERIFY(writeFile(cFolders.work() + "/_sensordb.txt", s_cText));
        QVERIFY(QDir::setCurrent(cFolders.work()));
        const CSensorDbLoader cLoader(sProgram, cFolders.user(), CSensorDbCodec::defaultKey());

        // The write to the program folder fails, the user folder is created and takes the file,
        // and the load goes on from there. Hence one message about writing and not two.
        QCOMPARE(firstName(cLoader.load({}, false)), QString("ZRM-Z00"));
        const QStringList cLog = m_cLog.take();
        QCOMPARE(cLog.count("Cannot write binary sensor database."), 1);
        QVERIFY(cLog.contains("Reading sensor database."));
        QCOMPARE(readFile(cFolders.user() + "/sensordb.bin"), encoded(s_cText));

        // The next start reads that copy, with no text around.
        QVERIFY(QFile::remove(cFolders.work() + "/_sensordb.txt"));
        // The text is gone by now, so the entries can come from the user's file alone.
        QCOMPARE(firstName(cLoader.load({}, false)), QString("ZRM-Z00"));
        QVERIFY(!m_cLog.take().contains("Building binary sensor database."));
    }

    void nowhereToWriteStillServesTheText()
    {
        Folders cFolders;
        QVERIFY(writeFile(cFolders.cRoot.filePath("plain"), "x"));
        QVERIFY(writeFile(cFolders.work() + "/_sensordb.txt", s_cText));
        QVERIFY(QDir::setCurrent(cFolders.work()));
        // Both target folders lie below the plain file, so both writes fail and are reported. The
        // entries are still returned, parsed from the text itself.
        const CSensorDbLoader cLoader(cFolders.cRoot.filePath("plain/bin"), cFolders.cRoot.filePath("plain/user"),
                                      CSensorDbCodec::defaultKey());
        QCOMPARE(cLoader.load({}, false).size(), 6);
        QCOMPARE(m_cLog.take().count("Cannot write binary sensor database."), 2);
    }

    // A damaged or empty file is named with what is wrong with it.
    void unreadableFilesAreNamed_data()
    {
        QTest::addColumn<QByteArray>("cData");
        QTest::addColumn<QString>("sError");
        QTest::newRow("length not a multiple of 8") << encoded(s_cText) + "12345" << ": Invalid file content. Line 1.";
        QTest::newRow("other key") << CSensorDbCodec(QByteArray("other key")).encode(s_cText)
                                   << ": Invalid file content. Line 1.";
        QTest::newRow("empty") << QByteArray() << " is empty.";
    }
    void unreadableFilesAreNamed()
    {
        QFETCH(QByteArray, cData);
        QFETCH(QString, sError);
        Folders cFolders;
        const QString sFile = cFolders.program() + "/sensordb.bin";
        QVERIFY(writeFile(sFile, cData));
        // There is no text to rebuild from, so the damaged file leads to an empty result and a
        // message with its full path.
        QVERIFY(loader(cFolders).load({}, false).isEmpty());
        const QStringList cLog = m_cLog.take();
        QVERIFY2(cLog.contains("Sensor database " + sFile + sError), qPrintable(cLog.join('\n')));
    }

    // The lazy load of the class, in a program started from its own folder.
    void firstLookupLoadsOnceForAllThreads()
    {
        Folders cFolders;
        // The cases below fix what a lookup does at its edges. Column names and values are case
        // sensitive, and an index outside the rows gives an empty string or leaves the variable
        // alone. Reading text as a number reports failure but writes 0, hence "0 0" and not "0
        // -7.5". 44 in the scaled column reads as 4.4e+10.
        QVERIFY(writeFile(cFolders.work() + "/_sensordb.txt", s_cText));
        // Query and answer: "<result> <value>" for getEntry, booleans read into false and into true.
        const QVector<QPair<QString, QString>> cCases = {
            {"s NAME 1", "ZRM-Z81"}, {"s NAME 5", ""}, {"s NAME -1", ""}, {"s name 1", ""},
            {"s MAXAVN 0", "20"}, {"s EMPTY 0", ""},
            {"d FRQHI 4", "1 4.4e+10"}, {"d NAME 1", "0 0"}, {"d FRQHI -1", "0 -7.5"},
            {"d FRQHI 5", "0 -7.5"}, {"d MISSING 0", "0 -7.5"},
            {"i MAXAVN 3", "1 16"}, {"i NAME 0", "0 0"}, {"i MAXAVN 9", "0 -7"},
            {"b NEWGEN 2", "1 1 1"}, {"b NEWGEN 0", "1 0 0"}, {"b FRQHI 3", "1 1 1"},
            {"b LABEL 0", "1 0 0"}, {"b LABEL 1", "1 0 0"}, {"b LABEL 2", "1 0 0"}, {"b LABEL 3", "1 0 0"},
            {"b LABEL 4", "1 1 1"}, {"b EMPTY 0", "1 0 0"}, {"b LABEL -1", "0 0 1"}, {"b MISSING 0", "0 0 1"},
            {"f NAME ZRM-Z81", "1"}, {"f NAME zrm-z81", "-1"}, {"f MAXAVN 16", "3"}, {"f MISSING x", "-1"},
            {"f EMPTY x", "-1"}};
        // Both lists are filled in step, so an answer at some position belongs to the query at the
        // same position.
        QStringList cQueries, cExpected;
        for (const auto& cCase : cCases) {
            cQueries << cCase.first;
            cExpected << cCase.second;
        }
        const ChildResult cResult = runChild(cFolders, {}, cQueries);
        QCOMPARE(cResult.cAnswers, cExpected);
        // Four threads ask at the same time in childMain(), and still the database is built once
        // and read once.
        QCOMPARE(cResult.cLog.count("Building binary sensor database."), 1);
        QCOMPARE(cResult.cLog.count("Reading sensor database."), 1);
        QCOMPARE(readFile(cFolders.program() + "/sensordb.bin"), encoded(s_cText));
    }

    void commandLineAndOptionsFileSteerTheLoad()
    {
        Folders cFolders;
        const QString sText = cFolders.cRoot.filePath("db.txt");
        QVERIFY(writeFile(sText, s_cOtherText));
        // A valid database with other content is in place, so OTHER-Z00 can appear only if the
        // rebuild really took place.
        QVERIFY(writeFile(cFolders.program() + "/sensordb.bin", encoded(s_cText)));
        // The root serves as HOME for the child, which is where the options file is looked for.
        // The upper case spelling also checks that letter case does not matter there.
        QVERIFY(writeFile(cFolders.cRoot.filePath(".lmaoptions.txt"), "--UPDATE-DB\n"));
        // "--update-db" from the options file, the text named on the command line.
        const ChildResult cResult = runChild(cFolders, {"--Db-File=" + sText}, {"s NAME 0"});
        QCOMPARE(cResult.cAnswers, QStringList({"OTHER-Z00"}));
        QVERIFY(cResult.cLog.contains("Using text database file " + sText));
        // The rebuild replaced the earlier file in the program folder, not just the entries in
        // memory.
        QCOMPARE(readFile(cFolders.program() + "/sensordb.bin"), encoded(s_cOtherText));
    }

    // The first lookup fails for lack of any file. The text is then copied into the working
    // folder, but the later lookups must still find nothing, because the failed load counts as
    // done for the life of the process.
    void failedLoadIsNotTriedAgain()
    {
        Folders cFolders;
        const QString sText = cFolders.cRoot.filePath("db.txt");
        QVERIFY(writeFile(sText, s_cText));
        const ChildResult cResult = runChild(
            cFolders, {}, {"f NAME ZRM-Z00", "copy " + sText + " " + cFolders.work() + "/_sensordb.txt", "f NAME ZRM-Z00",
                           "s NAME 0"});
        // Three answers for four queries, as the copy gives none.
        QCOMPARE(cResult.cAnswers, QStringList({"-1", "-1", ""}));
        QCOMPARE(cResult.cLog.count("Sensor database is not available."), 1);
        QVERIFY(!QFileInfo::exists(cFolders.program() + "/sensordb.bin"));
    }

    // The database that the build writes next to the program, read by this
    // test binary, carries what the text in the resources says.
    void shippedDatabaseMatchesItsText()
    {
        // The build defines LUMETRA_SENSORDB_TEXT as the path of the source text, so the test
        // compares with the text the database was made from.
        QFile cText(QStringLiteral(LUMETRA_SENSORDB_TEXT));
        QVERIFY(cText.open(QIODevice::ReadOnly));
        Entries cEntries;
        QString sError;
        QVERIFY2(CSensorDbParser::parse(QString::fromLocal8Bit(cText.readAll()), cEntries, sError), qPrintable(sError));

        // Here the lookup runs in the test process itself and reads the database next to this
        // binary. The home folder is a temporary one, so no copy from the user's account can get
        // in the way.
        const CZrmZDeviceDb cDb;
        for (const CZrmZDeviceDb::DbEntry& cEntry : cEntries) {
            // Values are compared as text, which covers the columns of every type with one call.
            for (int i = 0; i < cEntry.cValues.size(); ++i)
                QCOMPARE(cDb.getStringEntry(cEntry.sName, i), cEntry.cValues.at(i).toString());
        }
        QVERIFY(!m_cLog.take().contains("Building binary sensor database."));
    }

    // Checks the content of the real database and not the loader: each device needs a value in
    // each listed column, and lower limits must not exceed upper ones.
    void shippedDatabaseCarriesEveryCapability()
    {
        const QStringList cKeys = {"NEWGEN", "FQX", "USB_ID", "FW", "FRQLO", "FRQHI", "CAVLO", "CAVHI", "TRGLO",
                                   "TRGHI", "MAXAVN", "CAVAUX", "OTASNG", "TSL", "WIDTHLO", "EXCLHI", "STAT", "TRC",
                                   "TRCAUX", "TRCPULS", "TRCDRP", "APERLO", "APERHI", "APER", "VIDBW", "TRCOFS",
                                   "TIMELO", "TIMEHI", "SAMPLO", "NOHRES"};
        const CZrmZDeviceDb cDb;
        QCOMPARE(cDb.findIndex("NAME", "ZRM-Z00"), 0);
        QStringList cNames;
        // The list ends at the first empty name, since a lookup past the last row gives an empty
        // string.
        for (int i = 0; !cDb.getStringEntry("NAME", i).isEmpty(); ++i)
            cNames << cDb.getStringEntry("NAME", i);
        QVERIFY(cNames.size() > 5);
        // removeDuplicates() returns how many names it took out, so 0 means that they were unique.
        // A duplicate would also shift the indexes used below.
        QCOMPARE(cNames.removeDuplicates(), 0);

        // The value at i, or tMissing when there is none.
        const auto value = [&cDb](const char* pszKey, int i, auto tMissing) {
            // The type of tMissing picks the getEntry() overload. It is passed by value, so it
            // serves as the working copy and keeps its start value when there is no entry.
            cDb.getEntry(pszKey, i, tMissing);
            return tMissing;
        };
        // NaN stands for a missing number. Every comparison with it is false, so a missing limit
        // fails the range checks below.
        const auto number = [&value](const char* pszKey, int i) { return value(pszKey, i, qQNaN()); };
        const auto flag = [&value](const char* pszKey, int i) { return value(pszKey, i, false); };
        // Set once any device has the feature; the test asks that each occurs at least once in the
        // database.
        bool bLan = false, bFqx = false, bOta = false;
        for (int i = 0; i < cNames.size(); ++i) {
            const QString& sName = cNames.at(i);
            for (const QString& sKey : cKeys)
                QVERIFY2(!cDb.getStringEntry(sKey, i).isEmpty(), qPrintable(sKey + " of " + sName));
            // Lookups by this text need one spelling: "0x" and exactly four hexadecimal digits in
            // lower case.
            QVERIFY2(QRegularExpression("^0x[0-9a-f]{4}$").match(cDb.getStringEntry("USB_ID", i)).hasMatch(),
                     qPrintable(sName));
            QVERIFY2(number("FRQLO", i) < number("FRQHI", i), qPrintable(sName));
            QVERIFY2(number("CAVLO", i) < number("CAVHI", i), qPrintable(sName));
            QVERIFY2(number("APERLO", i) <= number("APER", i) && number("APER", i) <= number("APERHI", i),
                     qPrintable(sName));
            // Looks for an N behind the ZRM prefix in the name of a new generation device:
            // "ZRM18SN" is searched as "18SN". Names without the prefix are searched whole.
            bLan |= flag("NEWGEN", i) && sName.mid(sName.startsWith("ZRM") ? 3 : 0).contains('N', Qt::CaseInsensitive);
            bFqx |= flag("FQX", i);
            bOta |= flag("OTASNG", i);
        }
        QVERIFY(!flag("NEWGEN", 0));
        // An unknown name gives index -1, for which flag() returns false as well. The frequency
        // check at the end fails in that case, because number() then returns NaN.
        QVERIFY(!flag("NEWGEN", cNames.indexOf("ZRM-Z81")));
        QVERIFY(bLan && bFqx && bOta);
        QCOMPARE(number("FRQHI", cNames.indexOf("ZRM-Z81")), 18e9);
    }
};

// Written out instead of using a QTest macro, because the same binary also serves as the child.
// That has to be decided before the test object exists, or the child would run the tests and start
// children itself.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(s_pszChildVariable))
        return childMain(argc, argv);
    QCoreApplication cApp(argc, argv);
    TestSensorDb cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_sensordb.moc"
