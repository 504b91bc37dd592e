/*
 * Checks how the option list is built from the command line and the options file in the home
 * folder, and how it is searched. The binary plays two roles: with the child variable set, main
 * builds the list once and prints it, otherwise it runs the tests. The test process has a single
 * list of its own as well, which the tests share, so their order matters: the empty list is
 * checked first, then it is filled and searched, and last comes the proof that it no longer
 * changes.
 */
#include "QArguments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

// The option list is filled once per process, so every filling scenario runs
// this binary again as a child with the command line under test; the child
// prints the list it built as a JSON array.
static const char* const s_pszChildVariable = "TST_ARGUMENTS_CHILD";

class TestArguments : public QObject
{
    Q_OBJECT

private:
    // The home folder of the test process itself; the child processes get folders of their own. It
    // keeps the user's real options file out of the tests.
    QTemporaryDir m_cHome;

    static void writeOptions(const QString& sHome, const QByteArray& cContent)
    {
        // Truncate makes a second call replace the earlier lines instead of adding to them.
        QFile cFile(sHome + "/.lmaoptions.txt");
        QVERIFY(cFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cFile.write(cContent);
    }

    // The list that a program started with cArgs in the home folder sHome builds.
    static QStringList childList(const QString& sHome, const QStringList& cArgs)
    {
        QProcess cChild;
        QProcessEnvironment cEnv = QProcessEnvironment::systemEnvironment();
        // HOME changes in the child's environment alone, so the list of the test process is not
        // affected.
        cEnv.insert("HOME", sHome);
        cEnv.insert(s_pszChildVariable, "1");
        cChild.setProcessEnvironment(cEnv);
        cChild.start(QCoreApplication::applicationFilePath(), cArgs);
        // Waits without a time limit. A failure comes back as a one-element list, so that the
        // caller's comparison fails and shows the child's error output.
        if (!cChild.waitForFinished(-1) || cChild.exitCode() != 0)
            return {"child failed: " + QString::fromLocal8Bit(cChild.readAllStandardError())};
        QStringList cList;
        for (const QJsonValue& cValue : QJsonDocument::fromJson(cChild.readAllStandardOutput()).array())
            cList << cValue.toString();
        return cList;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_cHome.isValid());
        qputenv("HOME", m_cHome.path().toLocal8Bit());
    }

    // Has to stay ahead of the tests that construct a QArguments in this process, for the list
    // cannot be emptied again.
    void emptyBeforeFilling()
    {
        QVERIFY(QArguments::getArguments().isEmpty());
        QVERIFY(!QArguments::contains(QCoreApplication::applicationFilePath()));
    }

    void commandLineThenNewFileLines()
    {
        QTemporaryDir cHome;
        writeOptions(cHome.path(),
                     "--update-db\n--update-db\n--SENSOR\n--debug\n --NO-SPLASH\n\n\n--NO-TRACE\n# kept as written\n"
                     "--last-without-line-end");
        const QStringList cList =
            childList(cHome.path(), {"--DEBUG", "--SENSOR", "ZRM-Z81", "--SENSOR", "ZRM-Z81"});
        // The command line is kept whole, with its repeated sensor. A file line is dropped if the
        // list already holds exactly that text: the second --update-db, --SENSOR and the second
        // empty line go, but --debug stays beside --DEBUG because the case differs. The leading
        // blank and the last line without a line end survive.
        const QStringList cExpected = {QCoreApplication::applicationFilePath(),
                                       "--DEBUG", "--SENSOR", "ZRM-Z81", "--SENSOR", "ZRM-Z81",
                                       "--update-db", "--debug", " --NO-SPLASH", "", "--NO-TRACE",
                                       "# kept as written", "--last-without-line-end"};
        QCOMPARE(cList, cExpected);
    }

    void missingOrUnusableFileLeavesTheCommandLine_data()
    {
        QTest::addColumn<bool>("bDirectory");
        QTest::newRow("no file") << false;
        QTest::newRow("folder in its place") << true;
    }
    void missingOrUnusableFileLeavesTheCommandLine()
    {
        QFETCH(bool, bDirectory);
        QTemporaryDir cHome;
        if (bDirectory)
            QVERIFY(QDir(cHome.path()).mkdir(".lmaoptions.txt"));
        QCOMPARE(childList(cHome.path(), {"--NO-OTA"}),
                 QStringList({QCoreApplication::applicationFilePath(), "--NO-OTA"}));
    }

    void containsMatchesWholeElementsInAnyCase()
    {
        writeOptions(m_cHome.path(), "--Update-Db\n --NO-SPLASH\n");
        // The first QArguments of this process fills the shared list, so the options file must be
        // written before this line.
        QArguments cArguments;
        QVERIFY(QArguments::contains("--update-db"));
        QVERIFY(QArguments::contains("--UPDATE-DB"));
        QVERIFY(!QArguments::contains("--update"));     // a prefix does not count
        QVERIFY(!QArguments::contains("--update-db2"));
        QVERIFY(!QArguments::contains("--NO-SPLASH"));  // the file line keeps its blank
        QVERIFY(QArguments::contains(" --no-splash"));
    }

    void laterObjectsChangeNothing()
    {
        const QStringList cBefore = QArguments::getArguments();
        // Proves that the previous test has filled the list; without it the comparison below could
        // pass on an empty list.
        QVERIFY(cBefore.contains("--Update-Db"));
        writeOptions(m_cHome.path(), "--NO-GAUGES\n");
        {
            QArguments cSecond;
        }
        QCOMPARE(QArguments::getArguments(), cBefore);
        QVERIFY(!QArguments::contains("--NO-GAUGES"));
    }
};

int main(int argc, char** argv)
{
    // Decided before anything else, because a child that ran the tests would start children
    // itself.
    if (qEnvironmentVariableIsSet(s_pszChildVariable)) {
        QCoreApplication cApp(argc, argv);
        QArguments cArguments;
        // JSON carries empty strings and leading blanks through the pipe unchanged, which the
        // exact comparison in the parent depends on.
        const QByteArray cJson =
            QJsonDocument(QJsonArray::fromStringList(QArguments::getArguments())).toJson(QJsonDocument::Compact);
        std::fwrite(cJson.constData(), 1, size_t(cJson.size()), stdout);
        return 0;
    }
    QCoreApplication cApp(argc, argv);
    TestArguments cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_arguments.moc"
