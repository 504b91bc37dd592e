// Mass-memory paths, listings and directories against a simulated signal generator.
#include "SimVisaTest.h"

namespace {

// The same string is the section name in define(), the address given to open() and the target of
// the control and transcript calls, so they all reach one simulated device.
const char* const s_pszGenerator = "USB0::0x1D7E::0x0092::100200::INSTR";

} // namespace

// The tests that need a device describe a generator as text, open a VisaDevice on it and then
// compare return values, the commands that reached the simulator, the simulated file tree or the
// log. Comparing whole command lists also fixes how many queries a call costs, so an extra listing
// or error query in VisaDevice breaks a test even if its result stays right. A function ending in
// _data feeds the test of the same name, which runs once per row.
class TestVisaMmem : public SimVisaTest
{
    Q_OBJECT

private slots:
    void splitPath_data();
    void splitPath();
    void instrPaths_data();
    void instrPaths();
    void catalogParsing_data();
    void catalogParsing();
    void catalogFailures_data();
    void catalogFailures();
    void createFileList();
    void pathExists();
    void makePath();
    void createDirectory();
    void removeDirsRecursively();
    void unsafeNamesAreRefused();

private:
    // Opens the simulated generator with the given identification and further keys.
    void openGenerator(VisaDevice& cDevice, const QString& sIdn, const QString& sOptions, const QString& sKeys = QString())
    {
        // All four values go into one arg() call, so a percent sign inside one of them is not
        // taken for a placeholder. Each line in sKeys has to bring its own line break.
        define(QStringLiteral("[%1]\nmodel = generator\nidn = %2\nopt = %3\n%4").arg(s_pszGenerator, sIdn, sOptions, sKeys));
        QVERIFY(cDevice.open(s_pszGenerator, false));
        // Whatever open() sent or logged is dropped here, which lets the tests compare the
        // complete transcript with just the commands of the call under test.
        clearTranscript();
        m_cTrace.clear();
    }
    void clearTranscript() { control(QStringLiteral("transcript %1 clear").arg(s_pszGenerator)); }
};

void TestVisaMmem::splitPath_data()
{
    QTest::addColumn<QString>("sPath");
    QTest::addColumn<QStringList>("pszParts");
    // The expected parts are drive, directory, file name, base name and extension. Backslashes
    // come back as slashes, and the directory keeps its slash at both ends.
    QTest::newRow("drive and backslashes") << "D:\\wave\\test.wv" << QStringList { "D:", "/wave/", "test.wv", "test", "wv" };
    QTest::newRow("dot name has no extension") << "/home/.profile" << QStringList { "", "/home/", ".profile", ".profile", "" };
    // The extension starts after the last dot, so "a.b.c" gives "a.b" and "c". In the row above, a
    // dot at the very start of the name does not count as a separator.
    QTest::newRow("no slash") << "a.b.c" << QStringList { "", "", "a.b.c", "a.b", "c" };
    // A drive is recognised only with the colon as second character. Here it is the third, so
    // "ab:" stays in the directory.
    QTest::newRow("colon not second") << "ab:c/x" << QStringList { "", "ab:c/", "x", "x", "" };
    QTest::newRow("drive only") << "C:" << QStringList { "C:", "", "", "", "" };
}

void TestVisaMmem::splitPath()
{
    QFETCH(QString, sPath);
    QFETCH(QStringList, pszParts);
    // Drive, directory and extension start as "x", so an expected empty part proves that
    // splitPath() cleared the variable and did not just leave it alone.
    QString sDrive = "x", sDir = "x", sFile, sBase, sExt = "x";
    VisaDevice::splitPath(sPath, sDrive, sDir, sFile, sBase, sExt);
    QCOMPARE((QStringList { sDrive, sDir, sFile, sBase, sExt }), pszParts);
}

void TestVisaMmem::instrPaths_data()
{
    QTest::addColumn<QString>("sModel");
    QTest::addColumn<QString>("sFirmware");
    QTest::addColumn<QString>("sOptions");
    QTest::addColumn<QStringList>("pszRoots");
    QTest::addColumn<QString>("sFtp");
    // For KYDO100A the B92 option adds "/hdd/" to the roots. The FTP path depends on the firmware:
    // "/share/hdd" for 4.20.0, "/share" for 4.30.031.
    QTest::newRow("KYDO100A old, no hdd") << "KYDO100A" << "4.20.0" << "KYDO-B10" << QStringList { "/var/user/" } << "/share/hdd";
    QTest::newRow("KYDO100A old, hdd") << "KYDO100A" << "4.20.0" << "KYDO-B92" << QStringList { "/var/user/", "/hdd/" } << "/share/hdd";
    QTest::newRow("KYDO100A new") << "KYDO100A" << "4.30.031" << "KYDO-B92" << QStringList { "/var/user/", "/hdd/" } << "/share";
    // These two rows sit on both sides of a firmware limit: 4.30.030 still gives "/share",
    // 4.30.031 gives "/user".
    QTest::newRow("GUQ200A old") << "GUQ200A" << "4.30.030" << "" << QStringList { "/var/user/" } << "/share";
    QTest::newRow("GUQ200A new") << "GUQ200A" << "4.30.031" << "" << QStringList { "/var/user/" } << "/user";
    QTest::newRow("LUB100A new") << "LUB100A" << "5.0.0" << "" << QStringList { "/var/user/" } << "/share";
    QTest::newRow("KYDO100B old, flash") << "KYDO100B" << "4.30.005.25" << "" << QStringList { "/var/user" } << "/share/flash";
    QTest::newRow("KYDO100B old, hdd") << "KYDO100B" << "4.30.005.25" << "KYDOB-B80" << QStringList { "/var/user", "/hdd/" } << "/share/hdd";
    QTest::newRow("KYDO100B window start") << "KYDO100B" << "4.30.005.26" << "KYDOB-B80" << QStringList { "/var/user" } << "/user";
    QTest::newRow("KYDO100B window end") << "KYDO100B" << "4.30.006" << "KYDOB-B80" << QStringList { "/var/user", "/hdd/" } << "/share/hdd";
    QTest::newRow("two-number firmware is new") << "KYDO100B" << "4.30" << "" << QStringList { "/var/user" } << "/user";
    QTest::newRow("QOD100A old") << "QOD100A" << "4.20.0" << "" << QStringList { "D:" } << "";
    QTest::newRow("QOD100A new") << "QOD100A" << "4.30.031" << "" << QStringList { "D:" } << "/share";
    QTest::newRow("KUX200A new") << "KUX200A" << "4.30.031" << "" << QStringList { "D:" } << "/share";
    QTest::newRow("instrument not in the table") << "" << "4.30.031" << "" << QStringList() << "";
}

void TestVisaMmem::instrPaths()
{
    QFETCH(QString, sModel);
    QFETCH(QString, sFirmware);
    QFETCH(QString, sOptions);
    QFETCH(QStringList, pszRoots);
    QFETCH(QString, sFtp);
    VisaDevice cDevice;
    // An empty model leaves the device unopened, which is the case of the last row: no roots and
    // an empty FTP path. An empty option column is sent as "0".
    if (!sModel.isEmpty())
        openGenerator(cDevice, QStringLiteral("VALDMARK,%1,100200,%2").arg(sModel, sFirmware), sOptions.isEmpty() ? "0" : sOptions);
    // For these two models the expected roots come from the drives column of the device's own
    // table, split at "|". The "D:" in their rows is replaced before the comparison, so a change
    // of the table needs no change here.
    if (sModel == QLatin1String("QOD100A") || sModel == QLatin1String("KUX200A"))
        pszRoots = QString::fromLatin1(VisaDevice::cInstrIDs[cDevice.getInstrType()][VisaDevice::COL_DRIVES]).split('|');
    QCOMPARE(cDevice.getInstrPaths(), pszRoots);
    QCOMPARE(cDevice.getFtpPath(), sFtp);
}

void TestVisaMmem::catalogParsing_data()
{
    QTest::addColumn<QString>("sAnswer");
    QTest::addColumn<QStringList>("pszEntries");
    // A listing starts with two numbers, followed by quoted entries of name, type and size. With
    // the numbers alone the result is an empty list, not a failure.
    QTest::newRow("counts only") << "0,1000" << QStringList();
    // Names starting with a dot are left out, which covers ".", ".." and ".hidden". Folders stay
    // in the list with their type DIR.
    QTest::newRow("dot names and a file")
        << "10,99,\".,DIR,0\",\"..,DIR,0\",\".hidden,BIN,3\",\"a.wv,BIN,10\",\"sub,DIR,0\""
        << QStringList { "a.wv|BIN|10", "sub|DIR|0" };
    // Type and size are the last two fields, and everything before them is the name.
    // "a,b,c.wv,BIN,7" therefore gives the name "a,b,c.wv".
    QTest::newRow("names with commas") << "0,0,\"a,b,c.wv,BIN,7\",\"x,y,DIR,0\"" << QStringList { "a,b,c.wv|BIN|7", "x,y|DIR|0" };
    // An entry is dropped without failing the whole listing if its size is no number, if the name
    // or type is empty, or if a field is missing. A negative size is still a number, so "e" stays
    // with -2.
    QTest::newRow("bad sizes and fields") << "0,0,\"a,BIN,12k\",\"b,BIN,\",\",BIN,3\",\"c,,3\",\"d,BIN\",\"e,BIN,-2\""
                                          << QStringList { "e|BIN|-2" };
    QTest::newRow("no quotes at all") << "n,BIN,5" << QStringList { "n|BIN|5" };
}

void TestVisaMmem::catalogParsing()
{
    QFETCH(QString, sAnswer);
    QFETCH(QStringList, pszEntries);
    VisaDevice cDevice;
    // The answer key replaces the simulator's own listing, so replies can be tested that no
    // simulated tree would produce.
    openGenerator(cDevice, "VALDMARK,KYDO100A,100200,4.30.031", "0",
                  QStringLiteral("answer MMEM:CAT? = %1\n").arg(sAnswer));
    QList<VisaDevice::DirEntry> cEntries;
    QVERIFY(cDevice.readDirectory(cEntries, "/var/user"));
    QStringList pszGot;
    for (const VisaDevice::DirEntry& cEntry : cEntries)
        pszGot.append(QStringLiteral("%1|%2|%3").arg(cEntry.sName, cEntry.sType).arg(cEntry.lSize));
    QCOMPARE(pszGot, pszEntries);
    // One query has to be enough for a listing that succeeds; no error query follows it.
    QCOMPARE(sentCommands(s_pszGenerator), QStringList { ":MMEM:CAT? '/var/user'" });
}

void TestVisaMmem::catalogFailures_data()
{
    QTest::addColumn<QString>("sErrorCode");
    QTest::addColumn<bool>("bResult");
    // Instrument error 469 is reported as success with an empty list, whereas -256 makes
    // readDirectory() return false.
    QTest::newRow("469 counts as empty") << "469" << true;
    QTest::newRow("plain failure") << "-256" << false;
}

void TestVisaMmem::catalogFailures()
{
    QFETCH(QString, sErrorCode);
    QFETCH(bool, bResult);
    VisaDevice cDevice;
    openGenerator(cDevice, "VALDMARK,KYDO100A,100200,4.30.031", "0", "mmem.caterror = " + sErrorCode + "\n");
    QVERIFY(cDevice.setTimeout(3000));
    // The list starts with one entry, so the check for an empty list shows that old content is
    // removed on success and on failure alike.
    QList<VisaDevice::DirEntry> cEntries { VisaDevice::DirEntry() };
    QCOMPARE(cDevice.readDirectory(cEntries, "/var/user/missing"), bResult);
    QVERIFY(cEntries.isEmpty());
    // The caller's timeout of 3000 has to be in force again after the call, on the failing path
    // too.
    QCOMPARE(cDevice.timeout(), 3000);
    // The error is logged exactly when the call returns false. Error 469 must leave no such
    // message behind.
    QCOMPARE(m_cTrace.texts(Tracer::LevelError).contains("Cannot read files list from instrument."), !bResult);
    QVERIFY(cDevice.getLastErrText().isEmpty());
}

void TestVisaMmem::createFileList()
{
    VisaDevice cDevice;
    // Each file is given as path and size, and the folders on its way need no entry of their own.
    // The name "c,d.wv" carries a comma through the recursion.
    openGenerator(cDevice, "VALDMARK,KYDO100A,100200,4.30.031", "0",
                  "mmem.files = /var/user/w/a.wv:10|/var/user/w/s/b.wv:20|/var/user/w/t/u/c,d.wv:5|/var/user/w/z.wv:1\n");
    QStringList pszFiles;
    qint64 lTotal = -1;
    QVERIFY(cDevice.createFileList(pszFiles, lTotal, "/var/user/w/"));
    // The list holds full paths, and the files of the subfolders s and t/u stand between a.wv and
    // z.wv, not behind the files of w itself.
    QCOMPARE(pszFiles, (QStringList { "/var/user/w/a.wv", "/var/user/w/s/b.wv", "/var/user/w/t/u/c,d.wv", "/var/user/w/z.wv" }));
    // 10 + 20 + 5 + 1 = 36. The total starts at -1, so a call that added to the old value without
    // resetting it would give 35.
    QCOMPARE(lTotal, qint64(36));
    // Only one trailing "/" goes.
    clearTranscript();
    QVERIFY(cDevice.createFileList(pszFiles, lTotal, "/var/user/w/t//"));
    QCOMPARE(sentCommands(s_pszGenerator).first(), QStringLiteral(":MMEM:CAT? '/var/user/w/t/'"));
}

void TestVisaMmem::pathExists()
{
    VisaDevice cDevice;
    openGenerator(cDevice, "VALDMARK,KYDO100A,100200,4.30.031", "0", "mmem.dirs = /var/user/a/b\n");
    // A name without any separator counts as existing without asking the instrument, while an
    // empty path counts as missing.
    QVERIFY(cDevice.pathExists("single"));
    QVERIFY(sentCommands(s_pszGenerator).isEmpty());
    QVERIFY(!cDevice.pathExists(""));
    QVERIFY(cDevice.pathExists("\\var\\user\\a\\b\\"));
    // Each folder is looked up in the listing of its parent: "a" in /var/user, then "b" in
    // /var/user/a. The first two levels are taken as given, so "/var" is not listed. The exact
    // list also shows that the empty path sent nothing.
    QCOMPARE(sentCommands(s_pszGenerator), (QStringList { ":MMEM:CAT? '/var/user'", ":MMEM:CAT? '/var/user/a'" }));
    QVERIFY(!cDevice.pathExists("/var/user/a/c"));
    // A failing listing is not a missing folder: it is logged.
    m_cTrace.clear();
    QVERIFY(!cDevice.pathExists("/var/nouser/a"));
    QVERIFY(m_cTrace.texts(Tracer::LevelError).contains("Cannot read directory structure from instrument."));
}

void TestVisaMmem::makePath()
{
    VisaDevice cDevice;
    openGenerator(cDevice, "VALDMARK,KYDO100A,100200,4.30.031", "0", "mmem.dirs = /var/user/a\n");
    QVERIFY(cDevice.makePath("/var/user", "a\\b/c"));
    // Existing levels are found by listing. Once "b" is missing from /var/user/a, the rest is
    // created without further listings, and each MDIR is followed by its own error query.
    QCOMPARE(sentCommands(s_pszGenerator), (QStringList { ":MMEM:CAT? '/var/user'", ":MMEM:CAT? '/var/user/a'",
                                    ":MMEM:MDIR '/var/user/a/b'; *OPC?", ":SYST:ERR?",
                                    ":MMEM:MDIR '/var/user/a/b/c'; *OPC?", ":SYST:ERR?" }));
    QVERIFY(mmemTree(s_pszGenerator).contains("/var/user/a/b/c,DIR"));
    clearTranscript();
    // With nothing to create the call succeeds without contacting the instrument.
    QVERIFY(cDevice.makePath("/var/user", ""));
    QVERIFY(sentCommands(s_pszGenerator).isEmpty());
    QVERIFY(!cDevice.makePath("/var/none", "x"));
    QVERIFY(m_cTrace.texts(Tracer::LevelError).contains("Cannot read directory structure from instrument."));
}

void TestVisaMmem::createDirectory()
{
    VisaDevice cDevice;
    openGenerator(cDevice, "VALDMARK,KYDO100A,100200,4.30.031", "0", "mmem.dirs = /var/user/a\n");
    // Surplus separators at the joint are removed and the single quote is dropped from the name,
    // so "//it's" becomes "its".
    QVERIFY(cDevice.createDirectory("\\var\\user\\a\\\\", "//it's"));
    QCOMPARE(sentCommands(s_pszGenerator).first(), QStringLiteral(":MMEM:MDIR '/var/user/a/its'; *OPC?"));
    // Refused by the instrument: it exists already.
    QVERIFY(!cDevice.createDirectory("/var/user/a", "its"));
    clearTranscript();
    // "/" shrinks to an empty name and the parent is empty as well, so the call stops before
    // sending anything.
    QVERIFY(!cDevice.createDirectory("", "/"));
    QVERIFY(m_cTrace.texts(Tracer::LevelError).contains("Directory path cannot be empty."));
    QVERIFY(sentCommands(s_pszGenerator).isEmpty());
}

void TestVisaMmem::removeDirsRecursively()
{
    VisaDevice cDevice;
    openGenerator(cDevice, "VALDMARK,KYDO100A,100200,4.30.031", "0", "mmem.dirs = /var/user/t/a/b|/var/user/t/c\n");
    QVERIFY(cDevice.removeDirsRecursively("/var/user", "t"));
    QStringList pszRdir;
    for (const QString& sCommand : sentCommands(s_pszGenerator)) {
        if (sCommand.startsWith(QLatin1String(":MMEM:RDIR")))
            pszRdir.append(sCommand);
    }
    // Folders go from the inside out: a/b before a, and t last. The listings sent in between are
    // filtered out above.
    QCOMPARE(pszRdir, (QStringList { ":MMEM:RDIR '/var/user/t/a/b'; *OPC?", ":MMEM:RDIR '/var/user/t/a'; *OPC?",
                                     ":MMEM:RDIR '/var/user/t/c'; *OPC?", ":MMEM:RDIR '/var/user/t'; *OPC?" }));
    QCOMPARE(mmemTree(s_pszGenerator), (QStringList { "/var,DIR", "/var/user,DIR" }));
}

void TestVisaMmem::unsafeNamesAreRefused()
{
    VisaDevice cDevice;
    openGenerator(cDevice, "VALDMARK,KYDO100A,100200,4.30.031", "0", "mmem.dirs = /var/user\n");
    QList<VisaDevice::DirEntry> cEntries;
    // The path is sent between single quotes. A quote inside it would end the string early and
    // turn "*RST" into a command of its own.
    QVERIFY(!cDevice.readDirectory(cEntries, "/var/user'; *RST; '"));
    QVERIFY(!cDevice.createDirectory("/var/user", "a\"b"));
    QVERIFY(!cDevice.createDirectory("/var/user", "a\nb"));
    // In this call and in makePath() below the bad character comes after harmless levels. The
    // whole path must be checked first, or a listing of /var/user would already be in the
    // transcript.
    QVERIFY(!cDevice.pathExists("/var/user/x\r/y"));
    QVERIFY(!cDevice.makePath("/var/user", "x/'y"));
    QVERIFY(sentCommands(s_pszGenerator).isEmpty());
    QVERIFY(m_cTrace.texts(Tracer::LevelError).join('\n').contains("Invalid character in instrument path"));
}

QTEST_GUILESS_MAIN(TestVisaMmem)
#include "tst_visammem.moc"
