// Renaming, deleting and the default folder on a simulated signal generator.
#include "SimVisaTest.h"

#include "CMessageBoxes.h"
#include "VisaDeleteQuestion.h"

namespace {

const char* const s_pszGenerator = "USB0::0x1D7E::0x0092::100201::INSTR";

} // namespace

// These tests change the simulated tree and check it afterwards with mmemTree(), because a return
// value of true does not always mean that something was deleted. Deleting is covered for a single
// folder, a whole tree and a single file, with and without a question to the user. Each test opens
// its own device, so the order of the tests does not matter to the tree.
class TestVisaMmemFiles : public SimVisaTest
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the question is in place when deleteFile()
    // is called with true.
    void initTestCase() { installVisaDeleteQuestion(); }
    void renameEntry();
    void deleteDirectory();
    void treeDeletionProgress_data();
    void treeDeletionProgress();
    void failureStopsTreeDeletion();
    void deleteFile_data();
    void deleteFile();
    void deleteFileAsks();
    void setDirectory();
    void unsafeNamesAreRefused();

private:
    // The identification is fixed here, unlike in the path tests, so callers pass only the
    // simulated files and folders.
    void openGenerator(VisaDevice& cDevice, const QString& sKeys)
    {
        define(QStringLiteral("[%1]\nmodel = generator\nidn = VALDMARK,KYDO100A,100201,4.30.031\n%2").arg(s_pszGenerator, sKeys));
        QVERIFY(cDevice.open(s_pszGenerator, false));
        clearTranscript();
        m_cTrace.clear();
    }
    void clearTranscript() { control(QStringLiteral("transcript %1 clear").arg(s_pszGenerator)); }
};

void TestVisaMmemFiles::renameEntry()
{
    VisaDevice cDevice;
    openGenerator(cDevice, "mmem.files = /var/user/a.wv:3\n");
    // Separators at the joint are removed and the single quote is dropped from the new name, so
    // "b'.wv" arrives as "b.wv". Both names are sent as full paths.
    QVERIFY(cDevice.renameEntry("\\var\\user\\", "/a.wv", "b'.wv"));
    QCOMPARE(sentCommands(s_pszGenerator, ":MMEM:MOVE"), QStringList { ":MMEM:MOVE '/var/user/a.wv','/var/user/b.wv'; *OPC?" });
    QVERIFY(mmemTree(s_pszGenerator).contains("/var/user/b.wv,BIN,3"));
    clearTranscript();
    // An empty new name is sent; the instrument refuses it.
    QVERIFY(!cDevice.renameEntry("/var/user", "b.wv", ""));
    QCOMPARE(sentCommands(s_pszGenerator, ":MMEM:MOVE"), QStringList { ":MMEM:MOVE '/var/user/b.wv','/var/user/'; *OPC?" });
    clearTranscript();
    // "/" leaves no old name, and this is refused before anything is sent. An empty new name, as
    // above, is left to the instrument.
    QVERIFY(!cDevice.renameEntry("", "/", "x"));
    QVERIFY(m_cTrace.texts(Tracer::LevelError).contains("Entry name cannot be empty."));
    QVERIFY(sentCommands(s_pszGenerator).isEmpty());
}

void TestVisaMmemFiles::deleteDirectory()
{
    VisaDevice cDevice;
    openGenerator(cDevice, "mmem.dirs = /var/user/e|/var/user/f/g\n");
    QVERIFY(cDevice.deleteDirectory("/var/user", "e"));
    // Folder f still holds g, so the instrument refuses and both stay. Deleting a tree therefore
    // has to empty a folder before removing it.
    QVERIFY(!cDevice.deleteDirectory("/var/user", "f"));
    QCOMPARE(mmemTree(s_pszGenerator), (QStringList { "/var,DIR", "/var/user,DIR", "/var/user/f,DIR", "/var/user/f/g,DIR" }));
}

void TestVisaMmemFiles::treeDeletionProgress_data()
{
    QTest::addColumn<bool>("bKeepDirs");
    QTest::newRow("deleteDirectoryRec") << false;
    QTest::newRow("deleteFiles") << true;
}

void TestVisaMmemFiles::treeDeletionProgress()
{
    QFETCH(bool, bKeepDirs);
    VisaDevice cDevice;
    // Four files of different sizes lie on two levels, next to an empty folder that has no file to
    // lead to it.
    openGenerator(cDevice, "mmem.files = /var/user/t/1:1|/var/user/t/s/2:2|/var/user/t/s/3:3|/var/user/t/4:4\n"
                           "mmem.dirs = /var/user/t/empty\n");
    QSignalSpy cSpy(&cDevice, &VisaDevice::ProgressUpdate);
    QVERIFY(bKeepDirs ? cDevice.deleteFiles("/var/user/t/") : cDevice.deleteDirectoryRec("/var/user", "t"));
    // After the starting 0, the values are the share of files already done: 0/4, 1/4, 2/4 and 3/4.
    // Sizes do not count, since 1, 2, 3 and 4 of 10 would give 0, 10, 30 and 60. A final 100 is
    // not sent.
    QCOMPARE(progress(cSpy), (QList<int> { 0, 0, 25, 50, 75 }));
    const QStringList pszKept { "/var,DIR", "/var/user,DIR", "/var/user/t,DIR", "/var/user/t/empty,DIR", "/var/user/t/s,DIR" };
    // deleteFiles() leaves each folder standing, while deleteDirectoryRec() removes t as well, so
    // only the first two entries remain.
    QCOMPARE(mmemTree(s_pszGenerator), bKeepDirs ? pszKept : QStringList(pszKept.mid(0, 2)));
}

void TestVisaMmemFiles::failureStopsTreeDeletion()
{
    VisaDevice cDevice;
    openGenerator(cDevice, "mmem.files = /var/user/t/1:1|/var/user/t/2:1|/var/user/t/3:1|/var/user/t/4:1|/var/user/t/5:1\n");
    // The error check, the listing and two deletions with their checks pass; the third deletion fails.
    control(QStringLiteral("set %1 fail viWrite = VI_ERROR_TMO after 6 times 1").arg(s_pszGenerator));
    QVERIFY(!cDevice.deleteDirectoryRec("/var/user", "t"));
    QCOMPARE(mmemTree(s_pszGenerator), (QStringList { "/var,DIR", "/var/user,DIR", "/var/user/t,DIR", "/var/user/t/3,BIN,1",
                                    "/var/user/t/4,BIN,1", "/var/user/t/5,BIN,1" }));
    // After a failed file no folder removal may even be tried.
    QVERIFY(sentCommands(s_pszGenerator, ":MMEM:RDIR").isEmpty());
}

void TestVisaMmemFiles::deleteFile_data()
{
    QTest::addColumn<QString>("sPath");
    QTest::addColumn<bool>("bResult");
    QTest::addColumn<QString>("sError");
    QTest::addColumn<bool>("bDeleted");
    // A missing folder counts as success, since there is nothing to delete. A missing file in an
    // existing folder is an error, as the last row shows.
    QTest::newRow("missing folder") << "/var/user/none/x.wv" << true << "" << false;
    // The file exists under this path written with slashes, but the backslash form is not matched
    // with it.
    QTest::newRow("backslash path") << "\\var\\user\\w\\x.wv" << false << "File does not exist on instrument." << false;
    QTest::newRow("deep in the tree") << "/var/user/w/d/e/y.wv" << true << "" << true;
    QTest::newRow("not listed") << "/var/user/w/z.wv" << false << "File does not exist on instrument." << false;
}

void TestVisaMmemFiles::deleteFile()
{
    QFETCH(QString, sPath);
    QFETCH(bool, bResult);
    QFETCH(QString, sError);
    QFETCH(bool, bDeleted);
    VisaDevice cDevice;
    openGenerator(cDevice, "mmem.files = /var/user/w/x.wv:1|/var/user/w/d/e/y.wv:2\n");
    QCOMPARE(cDevice.deleteFile(sPath, false), bResult);
    if (!sError.isEmpty())
        QVERIFY(m_cTrace.texts(Tracer::LevelError).contains(sError));
    // The result alone cannot tell a deletion from a missing folder, as both return true. The DEL
    // commands are counted for that reason.
    QCOMPARE(sentCommands(s_pszGenerator, "MMEM:DEL").size(), bDeleted ? 1 : 0);
    if (bDeleted)
        QCOMPARE(sentCommands(s_pszGenerator, "MMEM:DEL").first(), "MMEM:DEL \"" + sPath + "\"; *OPC?");
    QCOMPARE(mmemTree(s_pszGenerator).contains("/var/user/w/d/e/y.wv,BIN,2"), !(bDeleted));
}

void TestVisaMmemFiles::deleteFileAsks()
{
    VisaDevice cDevice;
    openGenerator(cDevice, "mmem.files = /var/user/w/x.wv:1\n");
    CScriptedMessageBoxes cBoxes;
    // The answers are used up in this order: the first deleteFile() gets No, the second gets Yes.
    cBoxes.push(QMessageBox::No);
    cBoxes.push(QMessageBox::Yes);
    // Answering No is not a failure: the call returns true and sends no DEL.
    QVERIFY(cDevice.deleteFile("/var/user/w/x.wv", true));
    QVERIFY(sentCommands(s_pszGenerator, "MMEM:DEL").isEmpty());
    QVERIFY(cDevice.deleteFile("/var/user/w/x.wv", true));
    QCOMPARE(sentCommands(s_pszGenerator, "MMEM:DEL").size(), 1);
    QCOMPARE(cBoxes.requests().size(), 2);
    QCOMPARE(cBoxes.requests().first().sTitle, QStringLiteral("WARNING"));
    QCOMPARE(cBoxes.requests().first().sText, QStringLiteral("File exists on instrument. Delete ?"));
    QVERIFY(!mmemTree(s_pszGenerator).contains("/var/user/w/x.wv,BIN,1"));

    // A listing that fails inside the folder test is no missing folder.
    control(QStringLiteral("set %1 fail viRead = VI_ERROR_TMO").arg(s_pszGenerator));
    QVERIFY(!cDevice.deleteFile("/var/user/w/x.wv", false));
}

void TestVisaMmemFiles::setDirectory()
{
    VisaDevice cDevice;
    openGenerator(cDevice, "mmem.dirs = /var/user\n");
    // Empty arguments mean that there is nothing to set, which is a success without any command.
    QVERIFY(cDevice.setDirectory("", ""));
    QVERIFY(sentCommands(s_pszGenerator).isEmpty());
    QVERIFY(cDevice.setDirectory("/var", "/var/user/new"));
    // The first argument goes out as MSIS, the second as CDIR. Since /var/user/new does not exist
    // yet, CDIR fails, the folder is created and CDIR is sent again.
    QCOMPARE(sentCommands(s_pszGenerator, ":MMEM"), (QStringList { ":MMEM:MSIS '/var'; *OPC?", ":MMEM:CDIR '/var/user/new'; *OPC?",
                                           ":MMEM:MDIR '/var/user/new'; *OPC?", ":MMEM:CDIR '/var/user/new'; *OPC?" }));
    QCOMPARE(m_cSim.stateValue(s_pszGenerator, "mmem.cwd"), QStringLiteral("/var/user/new"));
    QVERIFY(m_cTrace.texts(Tracer::LevelInfo).contains("Setting default path to  : /var/user/new"));
    // The parent /nope is missing, so the folder can neither be entered nor created, and the call
    // fails.
    QVERIFY(!cDevice.setDirectory("", "/nope/x"));
    QVERIFY(m_cTrace.texts(Tracer::LevelError).contains("Error creating default path."));
}

void TestVisaMmemFiles::unsafeNamesAreRefused()
{
    VisaDevice cDevice;
    openGenerator(cDevice, "mmem.dirs = /var/user\n");
    // A double quote is refused, whereas renameEntry() merely drops a single quote.
    QVERIFY(!cDevice.renameEntry("/var/user", "a", "b\"; *RST"));
    QVERIFY(!cDevice.deleteDirectory("/var/user", "a\r"));
    QVERIFY(!cDevice.deleteDirectoryRec("/var/user", "a\""));
    QVERIFY(!cDevice.deleteFile("/var/user/a\"", false));
    QVERIFY(!cDevice.deleteFiles("/var/user/\n"));
    // setDirectory() refuses the single quote, and it checks the first argument too.
    QVERIFY(!cDevice.setDirectory("D:'", ""));
    // Not even a listing may go out, so the names are checked before the first query.
    QVERIFY(sentCommands(s_pszGenerator).isEmpty());
}

// The message box test needs a GUI application, which the guiless variant would not create.
QTEST_MAIN(TestVisaMmemFiles)
#include "tst_visammemfiles.moc"
