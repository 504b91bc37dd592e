// Files to and from a simulated generator's mass memory as ":MMEM:DATA" blocks:
// headers, END on the last write only, the target deleted first, the line
// termination on GPIB, failures and a user break; downloads with bad headers
// that leave the local file alone.
#include "SimVisaTest.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const char* const s_pszUsb = "USB0::0x1D7E::0x0092::100205::INSTR";
const char* const s_pszGpib = "GPIB0::28::INSTR";

QByteArray pattern(int iSize)
{
    QByteArray cData(iSize, '\0');
    for (int i = 0; i < iSize; ++i)
        cData[i] = char((i * 7 + 3) % 256);
    return cData;
}

} // namespace

// Each test opens a simulated generator with a small file tree and moves files through
// uploadBinaryFile() and downloadBinaryFile(). Uploads are judged by the recorded writes with
// their END flags and by the tree the simulator reports, downloads by the local file and the
// traced errors. Faults are switched on only after opening, as their counts refer to the library
// calls of the transfer itself. The local files of all tests share one temporary directory.
class TestVisaTransfer : public SimVisaTest
{
    Q_OBJECT

private:
    void openGenerator(VisaDevice& cDevice, const char* pszResource, const QString& sKeys = QString())
    {
        // The closing pause of an upload runs on the program clock.
        CClock::setScale(0.01);
        // The tree holds two traps: a.wv is a folder despite its name, and b.wv is a file of 5
        // bytes. Additional keys go into the same section, which lets a test define its own
        // answers.
        define(QStringLiteral("[%1]\nmodel = generator\nidn = VALDMARK,KYDO100A,100205,4.30.031\n"
                              "mmem.dirs = /var/user/wave/a.wv\nmmem.files = /var/user/wave/b.wv:5\n%2")
                   .arg(pszResource, sKeys));
        QVERIFY(cDevice.open(pszResource, false));
        // The traffic of opening is dropped, so that the writes seen later belong to the transfer.
        control(QStringLiteral("transcript %1 clear").arg(pszResource));
    }
    QString localFile(const QString& sName, const QByteArray& cData)
    {
        const QString sPath = m_cDir.filePath(sName);
        QFile cFile(sPath);
        // A null path tells the caller of a failed write. Opening with WriteOnly empties an
        // existing file, so a name can be used again by a later row.
        if (!cFile.open(QIODevice::WriteOnly) || cFile.write(cData) != cData.size())
            return QString();
        return sPath;
    }
    QString treeLine(const char* pszResource, const QString& sPath)
    {
        for (const QString& sLine : m_cSim.reply(QStringLiteral("state ") + pszResource).split('\n')) {
            // The comma belongs to the comparison: without it a path would also match a longer one
            // that begins the same way.
            if (sLine.startsWith(QStringLiteral("mmem=") + sPath + ','))
                return sLine;
        }
        // A null string means that the instrument has no such entry, which is how the tests check
        // that a partial file is gone.
        return QString();
    }
    // The writes that carried the block: the header write and the data writes after it.
    QList<QPair<bool, QByteArray>> blockWrites(const char* pszResource)
    {
        // The pair holds the END flag and the bytes of a write. Only what comes before the header
        // is removed, so commands sent after the last data block are still in the list.
        QList<QPair<bool, QByteArray>> cWrites = m_cSim.transcript(pszResource);
        while (!cWrites.isEmpty() && !cWrites.first().second.startsWith(":MMEM:DATA '"))
            cWrites.removeFirst();
        return cWrites;
    }

    QTemporaryDir m_cDir;

private slots:
    void uploadRoundTrip_data()
    {
        QTest::addColumn<int>("iSize");
        QTest::addColumn<QByteArray>("cHeader");
        QTest::addColumn<QList<bool>>("cEnds");
        // The flags are those of the data writes only. The header itself goes out without END in
        // every row, because the message continues with the data.
        QTest::newRow("one byte, one write with END") << 1 << QByteArray(":MMEM:DATA '/var/user/wave/new.wv',#11")
                                                      << QList<bool>({ true });
        // 3072 is exactly 3 * 1024. The third block must carry END, as no shorter block follows
        // that could.
        QTest::newRow("three full blocks, END on the last")
            << 3072 << QByteArray(":MMEM:DATA '/var/user/wave/new.wv',#43072") << QList<bool>({ false, false, true });
        // 2500 bytes are two blocks of 1024 and a last one of 452.
        QTest::newRow("short last block") << 2500 << QByteArray(":MMEM:DATA '/var/user/wave/new.wv',#42500")
                                          << QList<bool>({ false, false, true });
    }
    void uploadRoundTrip()
    {
        QFETCH(int, iSize);
        QFETCH(QByteArray, cHeader);
        QFETCH(QList<bool>, cEnds);
        VisaDevice cDevice;
        openGenerator(cDevice, s_pszUsb);
        // Sets the size of the data blocks, on which the expected flags depend.
        cDevice.setTxBufSize(1024);
        const QByteArray cData = pattern(iSize);
        QSignalSpy cProgress(&cDevice, &VisaDevice::ProgressUpdate);
        QVERIFY(cDevice.uploadBinaryFile(localFile("up.wv", cData), "/var/user/wave/new.wv"));
        QCOMPARE(cProgress.first().first().toInt(), 0);
        QCOMPARE(cProgress.last().first().toInt(), 100);

        const QList<QPair<bool, QByteArray>> cWrites = blockWrites(s_pszUsb);
        // There must be more writes than data blocks, as the header comes in front of them; this
        // also keeps the indexes below in range.
        QVERIFY(cWrites.size() > cEnds.size());
        QCOMPARE(cWrites.first(), qMakePair(false, cHeader));
        QByteArray cSent;
        for (int i = 0; i < cEnds.size(); ++i) {
            // Index 0 is the header, so data block i is write i + 1.
            QCOMPARE(cWrites.at(i + 1).first, cEnds.at(i));
            cSent += cWrites.at(i + 1).second;
        }
        QCOMPARE(cSent, cData);
        QCOMPARE(treeLine(s_pszUsb, "/var/user/wave/new.wv"), QStringLiteral("mmem=/var/user/wave/new.wv,BIN,%1").arg(iSize));

        const QString sBack = m_cDir.filePath("back.wv");
        // The same file comes back through the download, so the two directions must agree on
        // headers and bytes.
        QVERIFY(cDevice.downloadBinaryFile(sBack, "/var/user/wave/new.wv"));
        QFile cBack(sBack);
        QVERIFY(cBack.open(QIODevice::ReadOnly));
        QCOMPARE(cBack.readAll(), cData);
    }

    // Only the first file of that name is deleted, never a folder of that name.
    void existingTargetDeletedFirst()
    {
        VisaDevice cDevice;
        openGenerator(cDevice, s_pszUsb);
        QVERIFY(cDevice.uploadBinaryFile(localFile("b.wv", "12"), "/var/user/wave/b.wv"));
        // The file listed with 5 bytes is deleted before the 2 new ones are stored, and the tree
        // then shows the new size.
        QVERIFY(writes(s_pszUsb).contains(":MMEM:DEL '/var/user/wave/b.wv'; *OPC?"));
        QCOMPARE(treeLine(s_pszUsb, "/var/user/wave/b.wv"), QStringLiteral("mmem=/var/user/wave/b.wv,BIN,2"));

        // Without clearing, the delete from the first upload would be found in the check of the
        // second.
        control(QStringLiteral("transcript %1 clear").arg(s_pszUsb));
        QVERIFY(!cDevice.uploadBinaryFile(localFile("a.wv", "12"), "/var/user/wave/a.wv"));
        for (const QByteArray& cWrite : writes(s_pszUsb))
            QVERIFY2(!cWrite.startsWith(":MMEM:DEL"), cWrite.constData());
        // The folder must still be there, as a folder, after the failed upload.
        QCOMPARE(treeLine(s_pszUsb, "/var/user/wave/a.wv"), QStringLiteral("mmem=/var/user/wave/a.wv,DIR"));
    }

    void uploadRefusedBeforeSending_data()
    {
        QTest::addColumn<QString>("sLocal");
        QTest::addColumn<QString>("sRemote");
        QTest::addColumn<QString>("sError");
        QTest::newRow("empty local name") << "" << "/var/user/wave/x.wv" << "Local file name cannot be empty.";
        QTest::newRow("empty remote name") << "up.wv" << "" << "Remote file name cannot be empty.";
        // A local file that does not exist is reported like an empty one, because its size is 0 as
        // well.
        QTest::newRow("missing local file") << "none.wv" << "/var/user/wave/x.wv" << "Local file has zero size.";
        // The path is sent between single quotes, so a quote inside it would end the text early
        // and turn the rest into a command.
        QTest::newRow("quote in the remote path") << "up.wv" << "/var/user/wave/x.wv';*RST;'"
                                                 << "Invalid character in instrument path '/var/user/wave/x.wv';*RST;''.";
        // The folder is listed first to learn whether the target exists. When the listing fails,
        // the upload stops and does not guess.
        QTest::newRow("unlistable folder") << "up.wv" << "/var/user/none/x.wv" << "Cannot read files list from instrument.";
    }
    void uploadRefusedBeforeSending()
    {
        QFETCH(QString, sLocal);
        QFETCH(QString, sRemote);
        QFETCH(QString, sError);
        VisaDevice cDevice;
        openGenerator(cDevice, s_pszUsb);
        // An empty name has to stay empty; joined with the directory it would become a real path
        // and miss the check.
        const QString sLocalPath = sLocal.isEmpty() ? QString() : m_cDir.filePath(sLocal);
        // Only "up.wv" is created, so "none.wv" names a file that is missing.
        if (sLocal == QLatin1String("up.wv"))
            QVERIFY(!localFile(sLocal, "abc").isEmpty());
        m_cTrace.clear();
        QVERIFY(!cDevice.uploadBinaryFile(sLocalPath, sRemote));
        QVERIFY2(m_cTrace.errors().contains(sError), qPrintable(m_cTrace.errors().join('\n')));
        // Neither data nor a delete may be sent, as a refused upload must leave the file on the
        // instrument alone.
        for (const QByteArray& cWrite : writes(s_pszUsb))
            QVERIFY2(!cWrite.startsWith(":MMEM:DATA") && !cWrite.startsWith(":MMEM:DEL"), cWrite.constData());
    }

    // The first data write fails: only the header moves, the remote file is deleted.
    void largeHeaders_data()
    {
        QTest::addColumn<qint64>("lSize");
        QTest::addColumn<QByteArray>("cHeader");
        // Nine digits are the most that a single digit can announce. 1000000000 needs ten, so its
        // header changes to the bracket form.
        QTest::newRow("999,999,999") << qint64(999999999) << QByteArray(":MMEM:DATA '/var/user/wave/big.wv',#9999999999");
        QTest::newRow("1,000,000,000") << qint64(1000000000) << QByteArray(":MMEM:DATA '/var/user/wave/big.wv',#(1000000000)");
    }
    void largeHeaders()
    {
        QFETCH(qint64, lSize);
        QFETCH(QByteArray, cHeader);
        const QString sLocal = m_cDir.filePath("big.wv");
        QFile cFile(sLocal);
        // resize() sets the length without the test writing a gigabyte of data.
        QVERIFY(cFile.open(QIODevice::WriteOnly) && cFile.resize(lSize));
        cFile.close();
        VisaDevice cDevice;
        openGenerator(cDevice, s_pszUsb);
        // The catalog and the header get through, the first data block does not.
        control(QStringLiteral("set %1 fail viWrite = VI_ERROR_IO after 2 times 1").arg(s_pszUsb));
        // Only the third write fails. Those after it pass again, which lets the upload finish the
        // message and delete the partial file.
        QVERIFY(!cDevice.uploadBinaryFile(sLocal, "/var/user/wave/big.wv"));
        const QList<QPair<bool, QByteArray>> cWrites = blockWrites(s_pszUsb);
        QVERIFY(!cWrites.isEmpty());
        QCOMPARE(cWrites.first(), qMakePair(false, cHeader));
        // The header went out without END, so the instrument is still waiting for data. One blank
        // with END closes the message before the next command is sent.
        QCOMPARE(cWrites.at(1), qMakePair(true, QByteArray(" ")));
        // The clean-up after a failure uses double quotes and no leading colon, while the delete
        // ahead of an upload has single quotes and a colon. The texts tell the two apart.
        QVERIFY(writes(s_pszUsb).contains("MMEM:DEL \"/var/user/wave/big.wv\"; *OPC?"));
        QCOMPARE(treeLine(s_pszUsb, "/var/user/wave/big.wv"), QString());
        // END is turned off for all but the last block, so a failure halfway must turn it on again
        // for later commands.
        QVERIFY(sessionLine(s_pszUsb).contains("send_end=1"));
    }

    void lineTerminationOnGpibOnly_data()
    {
        QTest::addColumn<QString>("sResource");
        QTest::addColumn<bool>("bGpib");
        QTest::newRow("GPIB") << s_pszGpib << true;
        QTest::newRow("USB") << s_pszUsb << false;
    }
    void lineTerminationOnGpibOnly()
    {
        QFETCH(QString, sResource);
        QFETCH(bool, bGpib);
        VisaDevice cDevice;
        openGenerator(cDevice, qPrintable(sResource));
        QVERIFY(cDevice.uploadBinaryFile(localFile("up.wv", "abc"), "/var/user/wave/up.wv"));
        const QList<QByteArray> cWrites = writes(sResource);
        QCOMPARE(cWrites.contains(":SYST:COMM:GPIB:LTER EOI; *OPC?"), bGpib);
        QCOMPARE(cWrites.contains(":SYST:COMM:GPIB:LTER STAN; *OPC?"), bGpib);
        // The termination has to change before the header: from then on only END closes a message,
        // and a line feed inside the data does not.
        if (bGpib)
            QVERIFY(cWrites.indexOf(":SYST:COMM:GPIB:LTER EOI; *OPC?")
                    < cWrites.indexOf(":MMEM:DATA '/var/user/wave/up.wv',#13"));
        // Both rows end with STAN, on GPIB because it was set back and on USB because it was not
        // changed.
        QCOMPARE(m_cSim.stateValue(sResource, "gpib.lter"), QString("STAN"));
    }

    // A cancel from a progress slot deletes the partial file and is signalled once.
    void cancelFromProgress()
    {
        VisaDevice cDevice;
        openGenerator(cDevice, s_pszUsb);
        cDevice.setTxBufSize(1024);
        // At this speed hardly any real time is needed for a progress step, so a signal above 0
        // comes while blocks are still to be sent; 1 MiB makes 1024 of them.
        CClock::setScale(1e-6);
        QSignalSpy cAbort(&cDevice, &VisaDevice::signalTransferAbort);
        connect(&cDevice, &VisaDevice::ProgressUpdate, &cDevice, [&cDevice](int iPercent) {
            // The signal with 0 comes at the start and is passed over, so the cancel falls into
            // the running transfer. The slot runs within the upload, as sender and receiver live
            // in the same thread.
            if (iPercent > 0)
                cDevice.cancel();
        });
        m_cTrace.clear();
        QVERIFY(!cDevice.uploadBinaryFile(localFile("up.wv", pattern(1 << 20)), "/var/user/wave/up.wv"));
        QCOMPARE(cAbort.count(), 1);
        QVERIFY(m_cTrace.texts(Tracer::LevelInfo).contains("*** Transfer aborted by user."));
        QVERIFY(writes(s_pszUsb).contains("MMEM:DEL \"/var/user/wave/up.wv\"; *OPC?"));
        QCOMPARE(treeLine(s_pszUsb, "/var/user/wave/up.wv"), QString());
    }

    void downloadRefused_data()
    {
        QTest::addColumn<QString>("sAnswer");
        QTest::addColumn<QString>("sError");
        // One length digit with the value 0: an empty block is an error for a download, while
        // ReadBin() accepts one.
        QTest::newRow("length 0") << "#10" << "Invalid length information received from instrument.";
        // The bracket form that ReadBin() takes is refused here.
        QTest::newRow("large form") << "#(5)abcde" << "Invalid or no character received from instrument. Expected character was '#'.";
        QTest::newRow("sign in the length") << "#3-12" << "Invalid length information received from instrument.";
        QTest::newRow("no block") << "12345" << "Invalid or no character received from instrument. Expected character was '#'.";
        // Ten bytes are announced and "abc" is all the data that follows.
        QTest::newRow("block cut short") << "#210abc" << "Reading binary data block failed.";
    }
    void downloadRefused()
    {
        QFETCH(QString, sAnswer);
        QFETCH(QString, sError);
        VisaDevice cDevice;
        // The fixed answer replaces the one the simulator would build from b.wv, whatever path is
        // asked for.
        openGenerator(cDevice, s_pszUsb, QStringLiteral("answer MMEMory:DATA? = bytes:%1\n").arg(sAnswer));
        const QString sLocal = localFile("kept.wv", "old contents");
        m_cTrace.clear();
        QVERIFY(!cDevice.downloadBinaryFile(sLocal, "/var/user/wave/b.wv"));
        QVERIFY2(m_cTrace.errors().contains(sError), qPrintable(m_cTrace.errors().join('\n')));
        QFile cFile(sLocal);
        QVERIFY(cFile.open(QIODevice::ReadOnly));
        // The local file may be replaced only by a complete download, so its old contents must
        // survive every one of these answers.
        QCOMPARE(cFile.readAll(), QByteArray("old contents"));
    }

    // Short data reads: three in a row are retried, the fourth fails the
    // download; a full read in between starts the count again. The first two
    // reads carry the "#4" and the length digits.
    void downloadShortReads_data()
    {
        QTest::addColumn<QString>("sRule");
        QTest::addColumn<bool>("bDone");
        // The first two reads pass whole, and the next three deliver at most 512 bytes of the 1024
        // asked for.
        QTest::newRow("three short reads") << "512 after 2 times 3" << true;
        QTest::newRow("four short reads") << "512 after 2 times 4" << false;
        // Six reads are short in total, but the full one after the third resets the count, so four
        // in a row are never reached.
        QTest::newRow("a full read between") << "512 after 2 times 3, 512 after 1 times 3" << true;
    }
    void downloadShortReads()
    {
        QFETCH(QString, sRule);
        QFETCH(bool, bDone);
        VisaDevice cDevice;
        openGenerator(cDevice, s_pszUsb);
        cDevice.setTxBufSize(1024);
        const QByteArray cData = pattern(8192);
        QVERIFY(cDevice.uploadBinaryFile(localFile("up.wv", cData), "/var/user/wave/big.wv"));
        control(QStringLiteral("set %1 short viRead = %2").arg(s_pszUsb, sRule));
        const QString sLocal = localFile("back.wv", "old");
        m_cTrace.clear();
        QCOMPARE(cDevice.downloadBinaryFile(sLocal, "/var/user/wave/big.wv"), bDone);
        QFile cFile(sLocal);
        QVERIFY(cFile.open(QIODevice::ReadOnly));
        // A failed download must leave "old" in place, although several blocks had already arrived
        // by then.
        QCOMPARE(cFile.readAll(), bDone ? cData : QByteArray("old"));
        QCOMPARE(m_cTrace.errors().contains("viRead(): Binary data transfer incomplete."), !bDone);
    }

    // No terminating byte after the block (the fourth read times out): logged,
    // the file is still taken.
    void downloadWithoutTerminatingByte()
    {
        VisaDevice cDevice;
        openGenerator(cDevice, s_pszUsb);
        // For the 5 bytes of b.wv the reads are "#1", the length "5", the data and the terminating
        // byte, so failing after three hits only the last.
        control(QStringLiteral("set %1 fail viRead = VI_ERROR_TMO after 3 times 1").arg(s_pszUsb));
        const QString sLocal = m_cDir.filePath("end.wv");
        m_cTrace.clear();
        QVERIFY(cDevice.downloadBinaryFile(sLocal, "/var/user/wave/b.wv"));
        QVERIFY2(m_cTrace.errors().contains("No terminating character received."), qPrintable(m_cTrace.errors().join('\n')));
        QCOMPARE(QFileInfo(sLocal).size(), 5);
    }

    // A file the instrument does not have: the error queue fails the download, nothing is written.
    void downloadOfMissingFile()
    {
        VisaDevice cDevice;
        openGenerator(cDevice, s_pszUsb);
        const QString sLocal = localFile("kept.wv", "old");
        QVERIFY(!cDevice.downloadBinaryFile(sLocal, "/var/user/wave/none.wv"));
        QFile cFile(sLocal);
        QVERIFY(cFile.open(QIODevice::ReadOnly));
        QCOMPARE(cFile.readAll(), QByteArray("old"));
        // A quote in the path is refused for downloads too; the loop below checks that its text
        // was not sent.
        QVERIFY(!cDevice.downloadBinaryFile(m_cDir.filePath("x.wv"), "/var/user/wave/x';*RST;'"));
        for (const QByteArray& cWrite : writes(s_pszUsb))
            QVERIFY2(!cWrite.contains("*RST"), cWrite.constData());
    }
};

// No widgets are used, so a plain QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestVisaTransfer)
#include "tst_visatransfer.moc"
