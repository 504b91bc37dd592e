// The simulated signal generator's mass memory: the tree seeded by keys, the
// catalog answer, the folder and file commands with their refusals, the
// current folder, and the tree as the control request lists it.
#include "SimVisaFixture.h"

#include <QtTest>

namespace {

// Generator with paths from a root folder. The seeded sizes and the free space of 5000 are the
// numbers that the catalog answers below are made of.
const char* const s_pszLinux = "USB0::0x1D7E::0x0092::100202::INSTR";
// Generator with drive letters, used for backslash paths and for an error code of its own on a
// missing folder.
const char* const s_pszDrives = "USB0::0x1D7E::0x0085::100300::INSTR";

// Files are written as path:size and separated by a bar, since a comma can be part of a name, as
// in "a,b.wv". Parent folders needn't be listed: /var, /var/user and /var/user/wave come into
// being through the entries below them. The second generator sets no mmem.free and so shows the
// default in its catalog. These names and sizes recur in the expected values of most tests here,
// so a change has to be carried through.
const char* const s_pszInstruments = "define\n"
                                     "[USB0::0x1D7E::0x0092::100202::INSTR]\n"
                                     "model = generator\n"
                                     "idn = VALDMARK,KYDO100A,100202,4.30.031\n"
                                     "mmem.dirs = /var/user/empty\n"
                                     "mmem.files = /var/user/wave/a,b.wv:100 | /var/user/wave/c.wv:20 | /var/user/x.bin:7\n"
                                     "mmem.free = 5000\n"
                                     "[USB0::0x1D7E::0x0085::100300::INSTR]\n"
                                     "model = generator\n"
                                     "idn = VALDMARK,QOD100A,100300,4.30.031\n"
                                     "mmem.dirs = D:\\wave\\sub\n"
                                     "mmem.caterror = 469\n";

} // namespace

class TestSimVisaGenerator : public SimVisaFixture
{
    Q_OBJECT

public:
    TestSimVisaGenerator()
        : SimVisaFixture(s_pszInstruments)
    {
    }

private:
    // Keeps the lines of the state answer that start with "mmem", which covers the folders, the
    // files and the current folder, and leaves out the rest of the instrument's state.
    QStringList tree(const char* pszResource)
    {
        QStringList pszLines;
        for (const QString& sLine : m_cApi.reply(QStringLiteral("state ") + pszResource).split('\n')) {
            if (sLine.startsWith(QLatin1String("mmem")))
                pszLines.append(sLine);
        }
        return pszLines;
    }
    // The code of the next error queue entry.
    int nextError(ViSession iSession)
    {
        // Reading takes the entry out of the queue, so two calls in a row look at two entries. The
        // text before the first comma is the code: an answer starting with -256 gives -256, and
        // "No error" gives 0.
        return m_cApi.query(iSession, "SYST:ERR?").split(',').value(0).toInt();
    }

private slots:
    void seededTree()
    {
        // The order counts here: folders and files come sorted by path, with the current folder
        // last. It starts as the root.
        QCOMPARE(tree(s_pszLinux),
                 QStringList({ "mmem=/var,DIR", "mmem=/var/user,DIR", "mmem=/var/user/empty,DIR",
                               "mmem=/var/user/wave,DIR", "mmem=/var/user/wave/a,b.wv,BIN,100",
                               "mmem=/var/user/wave/c.wv,BIN,20", "mmem=/var/user/x.bin,BIN,7", "mmem.cwd=/" }));
        // Backslashes from the key are stored as forward slashes, and the drive itself gets no
        // line.
        QCOMPARE(tree(s_pszDrives), QStringList({ "mmem=D:/wave,DIR", "mmem=D:/wave/sub,DIR", "mmem.cwd=/" }));
    }

    void catalog_data()
    {
        QTest::addColumn<QString>("sResource");
        QTest::addColumn<QByteArray>("cQuery");
        QTest::addColumn<QByteArray>("cAnswer");
        // The first number counts only the files directly in the folder: 7 for x.bin, without the
        // 120 bytes inside wave. The second is the free space.
        QTest::newRow("files and folders, used bytes of this folder")
            << s_pszLinux << QByteArray(":MMEM:CAT? '/var/user'")
            << QByteArray("7,5000,\".,DIR,0\",\"..,DIR,0\",\"empty,DIR,0\",\"wave,DIR,0\",\"x.bin,BIN,7\"\n");
        // 100 + 20 gives 120. The comma in "a,b.wv" isn't escaped, so an entry can only be split
        // from its end, where type and size stand. The long command form and the trailing slash
        // are accepted as well.
        QTest::newRow("name with a comma, double quotes, trailing slash")
            << s_pszLinux << QByteArray("MMEMory:CATalog? \"/var/user/wave/\"")
            << QByteArray("120,5000,\".,DIR,0\",\"..,DIR,0\",\"a,b.wv,BIN,100\",\"c.wv,BIN,20\"\n");
        QTest::newRow("empty folder") << s_pszLinux << QByteArray(":MMEM:CAT? '/var/user/empty'")
                                      << QByteArray("0,5000,\".,DIR,0\",\"..,DIR,0\"\n");
        // 1000000000 is the free space when mmem.free isn't set.
        QTest::newRow("drive with backslashes") << s_pszDrives << QByteArray(":MMEM:CAT? 'D:\\'")
                                                << QByteArray("0,1000000000,\".,DIR,0\",\"..,DIR,0\",\"wave,DIR,0\"\n");
        // Without an argument the current folder is listed. That is the root in a fresh session,
        // hence the single entry var.
        QTest::newRow("current folder without argument")
            << s_pszLinux << QByteArray(":MMEM:CAT?") << QByteArray("0,5000,\".,DIR,0\",\"..,DIR,0\",\"var,DIR,0\"\n");
    }
    void catalog()
    {
        QFETCH(QString, sResource);
        QFETCH(QByteArray, cQuery);
        QFETCH(QByteArray, cAnswer);
        const ViSession iSession = openSession(qPrintable(sResource));
        QCOMPARE(m_cApi.query(iSession, cQuery), cAnswer);
        // An answer alone isn't enough: a correct catalog must leave the error queue empty too.
        QCOMPARE(nextError(iSession), 0);
    }

    // A missing folder queues no answer, only the error that the key chooses.
    void catalogOfMissingFolder_data()
    {
        QTest::addColumn<QString>("sResource");
        QTest::addColumn<QByteArray>("cQuery");
        QTest::addColumn<int>("iError");
        QTest::newRow("default error") << s_pszLinux << QByteArray(":MMEM:CAT? '/var/user/none'") << -256;
        QTest::newRow("a file is no folder") << s_pszLinux << QByteArray(":MMEM:CAT? '/var/user/x.bin'") << -256;
        // The code comes from mmem.caterror of this generator; the other one doesn't set the key
        // and reports -256.
        QTest::newRow("error chosen by key") << s_pszDrives << QByteArray(":MMEM:CAT? 'E:\\wave'") << 469;
        // The folder exists, but the missing quotes are refused first, with a different code than
        // a missing folder.
        QTest::newRow("unquoted argument") << s_pszLinux << QByteArray(":MMEM:CAT? /var/user") << -224;
    }
    void catalogOfMissingFolder()
    {
        QFETCH(QString, sResource);
        QFETCH(QByteArray, cQuery);
        QFETCH(int, iError);
        const ViSession iSession = openSession(qPrintable(sResource));
        ViStatus iStatus = VI_SUCCESS;
        QCOMPARE(m_cApi.query(iSession, cQuery, &iStatus), QByteArray());
        // No answer is queued, so the read runs into the timeout instead of returning an empty
        // line.
        QCOMPARE(iStatus, VI_ERROR_TMO);
        QCOMPARE(nextError(iSession), iError);
        // The second read makes sure that the failure left exactly one entry.
        QCOMPARE(nextError(iSession), 0);
    }

    // The two lists hold the lines that the command adds to the seeded tree and takes from it.
    // Refused commands leave both empty, which makes the test check that a refusal changes
    // nothing.
    void commands_data()
    {
        QTest::addColumn<QByteArray>("cCommand");
        QTest::addColumn<int>("iError");
        QTest::addColumn<QStringList>("pszAdded");
        QTest::addColumn<QStringList>("pszRemoved");
        const QStringList pszNone;
        QTest::newRow("MDIR") << QByteArray(":MMEM:MDIR '/var/user/new'") << 0
                              << QStringList("mmem=/var/user/new,DIR") << pszNone;
        QTest::newRow("MDIR existing") << QByteArray(":MMEM:MDIR '/var/user/wave'") << -257 << pszNone << pszNone;
        // Missing parents aren't created along the way.
        QTest::newRow("MDIR without parent") << QByteArray(":MMEM:MDIR '/var/none/new'") << -256 << pszNone << pszNone;
        QTest::newRow("MDIR below a file") << QByteArray(":MMEM:MDIR '/var/user/x.bin/new'") << -256 << pszNone << pszNone;
        QTest::newRow("RDIR empty") << QByteArray(":MMEM:RDIR '/var/user/empty'") << 0 << pszNone
                                    << QStringList("mmem=/var/user/empty,DIR");
        QTest::newRow("RDIR not empty") << QByteArray(":MMEM:RDIR '/var/user/wave'") << -250 << pszNone << pszNone;
        QTest::newRow("RDIR of a file") << QByteArray(":MMEM:RDIR '/var/user/x.bin'") << -256 << pszNone << pszNone;
        QTest::newRow("DEL single quotes") << QByteArray(":MMEM:DEL '/var/user/x.bin'") << 0 << pszNone
                                           << QStringList("mmem=/var/user/x.bin,BIN,7");
        QTest::newRow("DEL double quotes, comma in name")
            << QByteArray(":MMEM:DEL \"/var/user/wave/a,b.wv\"") << 0 << pszNone
            << QStringList("mmem=/var/user/wave/a,b.wv,BIN,100");
        QTest::newRow("DEL of a folder") << QByteArray(":MMEM:DEL '/var/user/empty'") << -256 << pszNone << pszNone;
        QTest::newRow("DEL two arguments") << QByteArray(":MMEM:DEL '/var/user/x.bin','/var/user/wave/c.wv'") << -224
                                           << pszNone << pszNone;
        // Moving a folder renames each line below it as well, so one command takes out three lines
        // and adds three. The target's parent has to exist, which is why the empty folder serves
        // here.
        QTest::newRow("MOVE a folder with its files")
            << QByteArray(":MMEM:MOVE '/var/user/wave','/var/user/empty/w'") << 0
            << QStringList({ "mmem=/var/user/empty/w,DIR", "mmem=/var/user/empty/w/a,b.wv,BIN,100",
                             "mmem=/var/user/empty/w/c.wv,BIN,20" })
            << QStringList({ "mmem=/var/user/wave,DIR", "mmem=/var/user/wave/a,b.wv,BIN,100",
                             "mmem=/var/user/wave/c.wv,BIN,20" });
        QTest::newRow("MOVE onto an entry") << QByteArray(":MMEM:MOVE '/var/user/x.bin','/var/user/wave'") << -257
                                            << pszNone << pszNone;
        // A target inside the moved folder is refused with the same code as one that is already
        // taken.
        QTest::newRow("MOVE into itself") << QByteArray(":MMEM:MOVE '/var/user/wave','/var/user/wave/in'") << -257
                                          << pszNone << pszNone;
        QTest::newRow("MOVE of nothing") << QByteArray(":MMEM:MOVE '/var/user/none','/var/user/n'") << -256 << pszNone
                                         << pszNone;
        QTest::newRow("MOVE one argument") << QByteArray(":MMEM:MOVE '/var/user/x.bin'") << -224 << pszNone << pszNone;
        QTest::newRow("unquoted") << QByteArray(":MMEM:MDIR /var/user/new") << -224 << pszNone << pszNone;
    }
    void commands()
    {
        QFETCH(QByteArray, cCommand);
        QFETCH(int, iError);
        QFETCH(QStringList, pszAdded);
        QFETCH(QStringList, pszRemoved);
        // Taken before the command, so the expected tree is the seeded one plus and minus the
        // row's lines.
        const QStringList pszBefore = tree(s_pszLinux);
        const ViSession iSession = openSession(s_pszLinux);
        // In the same message *OPC? answers 1 after a command that was carried out and 0 after a
        // refused one. The query also ensures that the command is done before the tree is read
        // again.
        QCOMPARE(m_cApi.query(iSession, cCommand + ";*OPC?"), QByteArray(iError ? "0\n" : "1\n"));
        QCOMPARE(nextError(iSession), iError);
        QStringList pszExpected = pszBefore;
        // removeOne returns false for a line that isn't there, so a misspelled line in the data
        // fails here and not in the final comparison.
        for (const QString& sLine : pszRemoved)
            QVERIFY2(pszExpected.removeOne(sLine), qPrintable(sLine));
        pszExpected += pszAdded;
        // Added lines were appended at the end, so both lists are sorted before they are compared.
        pszExpected.sort();
        QStringList pszAfter = tree(s_pszLinux);
        pszAfter.sort();
        QCOMPARE(pszAfter, pszExpected);
    }

    // Both block headers carry any bytes into the file; ":MMEM:DATA?" gives them back.
    void fileData_data()
    {
        QTest::addColumn<QByteArray>("cCommand");
        QTest::addColumn<QByteArray>("cBlock");
        // In "#14" the 1 says that one digit follows and the 4 that four bytes do: a, semicolon,
        // newline and b. The separators inside belong to the file, and only the semicolon after b
        // starts the next command.
        QTest::newRow("digit count") << QByteArray(":MMEM:DATA '/var/user/n.bin',#14a;\nb;*OPC?\n") << QByteArray("#14a;\nb\n");
        // The three bytes are a single quote, a newline and a double quote. The answer always uses
        // the digit count form, however the block was sent.
        QTest::newRow("length in parentheses") << QByteArray(":MMEM:DATA '/var/user/n.bin',#(3)'\n\";*OPC?\n")
                                               << QByteArray("#13'\n\"\n");
        // A seeded file of size 3 holds the bytes 0, 1 and 2. The explicit length of 7 is needed
        // because the literal contains a zero byte, at which QByteArray would otherwise stop.
        QTest::newRow("seeded file") << QByteArray("*OPC?\n") << QByteArray("#13\0\1\2\n", 7);
    }
    void fileData()
    {
        QFETCH(QByteArray, cCommand);
        QFETCH(QByteArray, cBlock);
        // Seeds the file with three bytes first, so the other rows write over an existing file:
        // the four-byte block has to come back whole.
        QCOMPARE(m_cApi.reply(QStringLiteral("set %1 mmem.files = /var/user/n.bin:3").arg(s_pszLinux)), QString());
        const ViSession iSession = openSession(s_pszLinux);
        QCOMPARE(m_cApi.query(iSession, cCommand), QByteArray("1\n"));
        QCOMPARE(m_cApi.query(iSession, ":MMEM:DATA? '/var/user/n.bin'"), cBlock);
        QCOMPARE(nextError(iSession), 0);
    }

    // A block that END cuts short leaves the bytes that came and is refused.
    void fileDataCutShort()
    {
        const ViSession iSession = openSession(s_pszLinux);
        // Ten bytes are announced and three arrive. The write itself succeeds, and the refusal
        // shows only in the error queue.
        QCOMPARE(m_cApi.writeBytes(iSession, ":MMEM:DATA '/var/user/n.bin',#(10)abc"), VI_SUCCESS);
        QCOMPARE(nextError(iSession), -161);
        QVERIFY(tree(s_pszLinux).contains("mmem=/var/user/n.bin,BIN,3"));
        // A folder can't be the target of file data.
        QCOMPARE(m_cApi.query(iSession, ":MMEM:DATA '/var/user/wave',#11x;*OPC?"), QByteArray("0\n"));
        QCOMPARE(nextError(iSession), -256);
    }

    // The refusal belongs to its message: the next "*OPC?" answers 1 again.
    void refusalEndsWithItsMessage()
    {
        const ViSession iSession = openSession(s_pszLinux);
        QCOMPARE(m_cApi.writeBytes(iSession, ":MMEM:RDIR '/var/user/wave'\n"), VI_SUCCESS);
        // The first *OPC? after the refused command answers 0 and the one after it 1, although
        // nothing has read the error queue in between.
        QCOMPARE(m_cApi.query(iSession, "*OPC?"), QByteArray("0\n"));
        QCOMPARE(m_cApi.query(iSession, "*OPC?"), QByteArray("1\n"));
    }

    // MSIS and CDIR set the folder that relative paths and a bare catalog use.
    void currentFolder()
    {
        const ViSession iSession = openSession(s_pszDrives);
        QCOMPARE(m_cApi.query(iSession, ":MMEM:MSIS 'D:';*OPC?"), QByteArray("1\n"));
        // The relative path starts from the drive that MSIS has just set, which gives D:/wave.
        QCOMPARE(m_cApi.query(iSession, ":MMEM:CDIR 'wave';*OPC?"), QByteArray("1\n"));
        QCOMPARE(m_cApi.stateValue(s_pszDrives, "mmem.cwd"), QString("D:/wave"));
        QCOMPARE(m_cApi.query(iSession, ":MMEM:MDIR 'new';*OPC?"), QByteArray("1\n"));
        // The new folder landed in D:/wave beside sub. There are no files, so the used bytes are
        // 0.
        QCOMPARE(m_cApi.query(iSession, ":MMEM:CAT?"),
                 QByteArray("0,1000000000,\".,DIR,0\",\"..,DIR,0\",\"new,DIR,0\",\"sub,DIR,0\"\n"));
        QCOMPARE(m_cApi.query(iSession, ":MMEM:CDIR 'D:\\none';*OPC?"), QByteArray("0\n"));
        QCOMPARE(nextError(iSession), -256);
        // A refused CDIR leaves the current folder as it was.
        QCOMPARE(m_cApi.stateValue(s_pszDrives, "mmem.cwd"), QString("D:/wave"));
    }

    // Signal commands: what each sets, and what each refuses.
    void signalCommands_data()
    {
        QTest::addColumn<QByteArray>("cCommand");
        QTest::addColumn<int>("iError");
        QTest::addColumn<QStringList>("pszState");
        // Data goes into the selected list, so without a selection there is nowhere to put it.
        // Each row starts from freshly defined instruments, so a selection made in another row
        // doesn't count.
        QTest::newRow("data list without selection") << QByteArray("SOUR:DM:DLIS:DATA #13abc") << -221 << QStringList();
        // The colon after the semicolon starts again from the root of the command tree; without it
        // the second header would be read relative to the first. The state line begins with the
        // list's name and its 3 bytes.
        QTest::newRow("data list") << QByteArray("SOUR:DM:DLIS:SEL 'd1';:SOUR:DM:DLIS:DATA #13abc") << 0
                                   << QStringList({ "dlis.sel=d1", "dlis=d1,3,352441c2" });
        QTest::newRow("control list, unprefixed") << QByteArray("DM:CLIS:SEL \"c1\";:DM:CLIS:DATA #11x") << 0
                                                  << QStringList({ "clis.sel=c1", "clis=c1,1,8cdc1683" });
        // Long and short spellings reach the same entity, so ENTity3:SOURce1 and ENT3:SOUR1 both
        // end up under the short form in the state.
        QTest::newRow("baseband ARB behind an entity")
            << QByteArray("ENTity3:SOURce1:BB:ARB:WAV:SEL 'w.wv';:ENT3:SOUR1:BB:ARB:STAT 1") << 0
            << QStringList({ "bb.ENT3:SOUR1.arb.stat=ON", "bb.ENT3:SOUR1.arb.wav=w.wv" });
        QTest::newRow("preset counted") << QByteArray("SOUR2:BB:ARB:PRES;:SOUR2:BB:ARB:PRES") << 0
                                        << QStringList({ "bb.SOUR2.arb.presets=2" });
        QTest::newRow("state neither on nor off") << QByteArray("SOUR:BB:ESEQ:STAT maybe") << -224 << QStringList();
        // The number behind SEQuencer picks the entry: 4 becomes seq4.
        QTest::newRow("sequencer file") << QByteArray("SOURce1:BB:ESEQ:PSEQ:SEQuencer4:FILE:SEL 'q'") << 0
                                        << QStringList({ "eseq.SOUR1.seq4.file=q" });
        // Selecting a list that doesn't exist creates an empty file, so it shows up in the mass
        // memory with size 0. The folder must exist, as the next row checks.
        QTest::newRow("list file created on selection")
            << QByteArray("SOUR1:LIST:SEL '/var/user/empty/l.lsw'") << 0
            << QStringList({ "list.sel=/var/user/empty/l.lsw", "mmem=/var/user/empty/l.lsw,BIN,0" });
        QTest::newRow("list in a missing folder") << QByteArray("SOUR1:LIST:SEL '/var/none/l.lsw'") << -256
                                                  << QStringList();
        // "#216" announces 16 bytes in two digits: two little-endian doubles of 8 bytes, 1.5 and
        // -10. The question mark and the dollar sign are bytes of these numbers. The zero bytes
        // are written as escapes, since a real one would end the literal's conversion to
        // QByteArray.
        QTest::newRow("list column of doubles")
            << QByteArray("SOUR1:LIST:POW #216\\x00\\x00\\x00\\x00\\x00\\x00\\xf8?\\x00\\x00\\x00\\x00\\x00\\x00$\\xc0") << 0
            << QStringList({ "list.pow=1.5,-10" });
        // Three bytes don't make up a whole double of 8 bytes.
        QTest::newRow("list column not of doubles") << QByteArray("SOUR1:LIST:FREQ #13abc") << -161 << QStringList();
    }
    void signalCommands()
    {
        QFETCH(QByteArray, cCommand);
        QFETCH(int, iError);
        QFETCH(QStringList, pszState);
        const ViSession iSession = openSession(s_pszLinux);
        std::string sBytes;
        // Turns the escapes of the rows into real bytes. The result may contain zeros, so it is
        // handed on with its length.
        QVERIFY(simvisa::unescapeBytes(cCommand.toStdString(), sBytes));
        QCOMPARE(m_cApi.writeBytes(iSession, QByteArray(sBytes.data(), int(sBytes.size()))), VI_SUCCESS);
        QCOMPARE(nextError(iSession), iError);
        const QStringList pszLines = m_cApi.reply(QStringLiteral("state ") + s_pszLinux).split('\n');
        // Only the listed lines have to be present; other state is ignored. Rows with an empty
        // list check just the error code.
        for (const QString& sLine : pszState)
            QVERIFY2(pszLines.contains(sLine), qPrintable(sLine));
    }

    // "STAT:OPER:COND?" answers its sequence in turn and then keeps the last value;
    // a delayed progress answer comes only to a read that waits long enough.
    void scriptedAnswers()
    {
        QCOMPARE(m_cApi.reply(QStringLiteral("set %1 stat.oper.cond = 2|3|0").arg(s_pszLinux)), QString());
        QCOMPARE(m_cApi.reply(QStringLiteral("set %1 bb.prog.mcod = 77").arg(s_pszLinux)), QString());
        QCOMPARE(m_cApi.reply(QStringLiteral("set %1 bb.prog.delay = 30000").arg(s_pszLinux)), QString());
        const ViSession iSession = openSession(s_pszLinux);
        QByteArray cAnswers;
        // Five reads of a sequence of three: 2, 3, 0 and then twice more the last value.
        for (int i = 0; i < 5; ++i)
            cAnswers += m_cApi.query(iSession, "STAT:OPER:COND?");
        QCOMPARE(cAnswers, QByteArray("2\n3\n0\n0\n0\n"));

        // The answer is due after 30000, so a timeout of 20000 misses it and one of 40000 gets it.
        QCOMPARE(m_cApi.setAttribute(iSession, VI_ATTR_TMO_VALUE, 20000), VI_SUCCESS);
        ViStatus iStatus = VI_SUCCESS;
        QCOMPARE(m_cApi.query(iSession, "SOUR2:BB:PROG:MCOD?", &iStatus), QByteArray());
        QCOMPARE(iStatus, VI_ERROR_TMO);
        // Drops the query that timed out, so its late answer can't be taken for the answer to the
        // next one.
        QCOMPARE(m_cApi.clear(iSession), VI_SUCCESS);
        QCOMPARE(m_cApi.setAttribute(iSession, VI_ATTR_TMO_VALUE, 40000), VI_SUCCESS);
        QCOMPARE(m_cApi.query(iSession, "SOUR2:BB:PROG:MCOD?"), QByteArray("77\n"));
    }

    // The expected text holds both the key and the refused value in quotes, so a message that
    // names only one of them fails.
    void badKeys_data()
    {
        QTest::addColumn<QString>("sAssignment");
        QTest::addColumn<QString>("sError");
        QTest::newRow("file without size") << "mmem.files = /var/user/a.wv" << "mmem.files: '/var/user/a.wv'";
        // A missing number after the colon isn't taken as size 0.
        QTest::newRow("file with empty size") << "mmem.files = /var/user/a.wv:" << "mmem.files: '/var/user/a.wv:'";
        QTest::newRow("negative size") << "mmem.files = /var/user/a.wv:-1" << "mmem.files: '/var/user/a.wv:-1'";
        QTest::newRow("free not a number") << "mmem.free = lots" << "mmem.free: 'lots'";
        QTest::newRow("error code empty") << "mmem.caterror = " << "mmem.caterror: ''";
        QTest::newRow("negative ARB delay") << "arb.delay = -5" << "arb.delay: '-5'";
        QTest::newRow("progress delay not a number") << "bb.prog.delay = soon" << "bb.prog.delay: 'soon'";
    }
    void badKeys()
    {
        QFETCH(QString, sAssignment);
        QFETCH(QString, sError);
        // The row already carries key and value, so only the instrument is put in front.
        const QString sReply = m_cApi.reply(QStringLiteral("set %1 %2").arg(QLatin1String(s_pszLinux), sAssignment));
        QVERIFY2(sReply.startsWith(QStringLiteral("FAILED: ")) && sReply.contains(sError), qPrintable(sReply));
    }
};

QTEST_GUILESS_MAIN(TestSimVisaGenerator)
#include "tst_simvisa_generator.moc"
