// Uploads to older signal generators: one block per file behind the mass
// memory, data list or control list header, END on the final chunk only,
// progress, the existing-file note, the GPIB line termination, the ARB
// activation under its own time-out, and failures that send nothing or put
// the session and the instrument back.
#include "GeneratorTest.h"

namespace {

const char* const s_pszUsb = "USB0::0x1D7E::0x0092::100405::INSTR";
const char* const s_pszGpib = "GPIB0::19::INSTR";
// Both resources identify themselves alike, so that the interface is the only thing that differs
// between a USB run and a GPIB run.
const char* const s_pszIdn = "VALDMARK,DAWK,100405,2.10";
const char* const s_pszTarget = "/var/user/wave/new.wv";

// Byte i is (13 * i + 5) mod 256: 5, 18, 31 and so on. As 13 is odd, 256 bytes in a row hold each
// value once, among them zero and the line feed (at i = 217), so the larger files show that no
// byte value upsets the transfer.
QByteArray pattern(int iSize)
{
    QByteArray cData(iSize, '\0');
    for (int i = 0; i < iSize; ++i)
        cData[i] = char((i * 13 + 5) % 256);
    return cData;
}

} // namespace

// Drives the uploads of VisaDevice against a simulated instrument. A test writes a local file,
// uploads it and compares what reached the instrument: the commands in their order, the single
// writes with their END flags, and the file or list the simulator stored. Progress signals and
// traced messages show how far an upload came. Failures are set up through the simulator, either
// as settings at the opening or as a call that fails once.
class TestVisaDawk : public GeneratorTest
{
    Q_OBJECT

private:
    // The writes from the block header on.
    QList<QPair<bool, QByteArray>> blockWrites(const char* pszResource, const QByteArray& cHeaderStart)
    {
        QList<QPair<bool, QByteArray>> cWrites = m_cSim.transcript(pszResource);
        while (!cWrites.isEmpty() && !cWrites.first().second.startsWith(cHeaderStart))
            cWrites.removeFirst();
        return cWrites;
    }

private slots:
    void blocks_data()
    {
        QTest::addColumn<int>("iSize");
        // The block header: '#', the number of length digits, then the length. 9 bytes give "#19",
        // 10 bytes give "#210", 1000 bytes give "#41000".
        QTest::addColumn<QByteArray>("cLength");
        QTest::addColumn<QList<bool>>("cEnds");
        // 0 at the start, the percentage after each chunk and a closing 100, so a file of one
        // chunk reports 100 twice.
        QTest::addColumn<QList<int>>("cProgress");
        const QList<int> cOneChunk { 0, 100, 100 };
        QTest::newRow("1 byte") << 1 << QByteArray("#11") << QList<bool>({ true }) << cOneChunk;
        QTest::newRow("9 bytes") << 9 << QByteArray("#19") << QList<bool>({ true }) << cOneChunk;
        QTest::newRow("10 bytes") << 10 << QByteArray("#210") << QList<bool>({ true }) << cOneChunk;
        QTest::newRow("999 bytes") << 999 << QByteArray("#3999") << QList<bool>({ true }) << cOneChunk;
        QTest::newRow("1000 bytes") << 1000 << QByteArray("#41000") << QList<bool>({ true }) << cOneChunk;
        // The largest file that fits one chunk; it must not be followed by an empty second one.
        QTest::newRow("2048 bytes") << 2048 << QByteArray("#42048") << QList<bool>({ true }) << cOneChunk;
        // The first chunk holds 2048 of 2049 bytes, 99.95 percent, which is cut off to 99. END
        // stays off for it and comes with the single byte of the second chunk.
        QTest::newRow("2049 bytes") << 2049 << QByteArray("#42049") << QList<bool>({ false, true })
                                    << QList<int>({ 0, 99, 100, 100 });
        QTest::newRow("4096 bytes") << 4096 << QByteArray("#44096") << QList<bool>({ false, true })
                                    << QList<int>({ 0, 50, 100, 100 });
    }
    void blocks()
    {
        QFETCH(int, iSize);
        QFETCH(QByteArray, cLength);
        QFETCH(QList<bool>, cEnds);
        QFETCH(QList<int>, cProgress);
        VisaDevice cDevice;
        openGenerator(cDevice, s_pszUsb, s_pszIdn);
        const QByteArray cData = pattern(iSize);
        QSignalSpy cSpy(&cDevice, &VisaDevice::ProgressUpdate);
        QVERIFY(cDevice.DAWK_UploadBinary(localFile("up.wv", cData), s_pszTarget, 0));
        QCOMPARE(progress(cSpy), cProgress);

        const QByteArray cHeader = QByteArray("MMEM:DATA '") + s_pszTarget + "'," + cLength;
        const QList<QPair<bool, QByteArray>> cWrites = blockWrites(s_pszUsb, cHeader);
        // The header is a write of its own without END, so the data that follows still belongs to
        // the same message.
        QCOMPARE(cWrites.value(0), qMakePair(false, cHeader));
        QByteArray cSent;
        for (int i = 0; i < cEnds.size(); ++i) {
            QCOMPARE(cWrites.value(i + 1).first, cEnds.at(i));
            // The size expected for chunk i. For 2049 bytes this is 2048 and then 2049 - 2048 = 1.
            QCOMPARE(cWrites.value(i + 1).second.size(), qMin(2048, iSize - 2048 * i));
            cSent += cWrites.value(i + 1).second;
        }
        QCOMPARE(cSent, cData);
        // The next write after the last chunk is the error query, so the block gets no terminator
        // of its own.
        QCOMPARE(cWrites.value(cEnds.size() + 1).second, QByteArray(":SYST:ERR?"));
        QVERIFY(m_cTrace.texts(Tracer::LevelInfo).contains(QStringLiteral("VISA >> '") + cHeader + "...'"));
        QVERIFY(m_cTrace.texts(Tracer::LevelInfo).contains("Transfer complete."));
        // The chunks before the last one switch END off for the session; it has to be on again for
        // the commands that follow.
        QCOMPARE(sessionValue(s_pszUsb, "send_end"), QString("1"));

        const QString sBack = m_cDir.filePath("back.wv");
        // Reads the file back through the device, which shows that the instrument stored the same
        // bytes as were sent.
        QVERIFY(cDevice.downloadBinaryFile(sBack, s_pszTarget));
        QFile cBack(sBack);
        QVERIFY(cBack.open(QIODevice::ReadOnly));
        QCOMPARE(cBack.readAll(), cData);
    }

    // Kind 7 is a mass-memory file; the list kinds land in the list selected by name.
    void targets_data()
    {
        QTest::addColumn<QString>("sOperation");
        QTest::addColumn<QStringList>("pszTraffic");
        // Where the result is looked up: a key that starts with a slash is a file in the mass
        // memory, the others are entries of the simulator's state.
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<QString>("sValue");
        QTest::newRow("kind 7") << "kind7"
                                << QStringList({ ":MMEM:CAT?", "MMEM:DATA '/var/user/wave/new.wv',#15", "abcde" })
                                << "/var/user/wave/new.wv" << "BIN,5";
        // The list is selected before the catalogue is read, and the header then names no list:
        // the data goes to the selected one. A wrong order would fill another list.
        QTest::newRow("data list") << "data"
                                   << QStringList({ "SOUR:DM:DLIS:SEL 'dl1'; *OPC?", ":MMEM:CAT?",
                                                    "SOUR:DM:DLIS:DATA #15", "abcde" })
                                   << "dlis" << "dl1,5,8587d865";
        QTest::newRow("control list") << "control"
                                      << QStringList({ "SOUR:DM:CLIS:SEL 'cl1'; *OPC?", ":MMEM:CAT?",
                                                       "SOUR:DM:CLIS:DATA #15", "abcde" })
                                      << "clis" << "cl1,5,8587d865";
    }
    void targets()
    {
        QFETCH(QString, sOperation);
        QFETCH(QStringList, pszTraffic);
        QFETCH(QString, sKey);
        QFETCH(QString, sValue);
        VisaDevice cDevice;
        openGenerator(cDevice, s_pszUsb, s_pszIdn);
        const QString sLocal = localFile("list.bin", "abcde");
        bool bDone = false;
        if (sOperation == "kind7")
            bDone = cDevice.DAWK_UploadBinary(sLocal, s_pszTarget, 7);
        else if (sOperation == "data")
            bDone = cDevice.DAWK_UploadDataList(sLocal, "dl1", true);
        else
            bDone = cDevice.DAWK_UploadCtlList(sLocal, "cl1", false);
        QVERIFY(bDone);
        // Just the start of the traffic is compared; what the upload sends after the block is not
        // part of this test.
        QCOMPARE(commands(s_pszUsb).mid(0, pszTraffic.size()), pszTraffic);
        QCOMPARE(sKey.startsWith('/') ? mmemEntry(s_pszUsb, sKey) : m_cSim.stateValue(s_pszUsb, sKey), sValue);
    }

    // Any catalogue entry of the target's name, the first one included, is noted; the upload goes on.
    void existingFile_data()
    {
        QTest::addColumn<QString>("sCatalog");
        QTest::addColumn<bool>("bNoted");
        // A catalogue begins with two numbers, followed by the entries as name, type and size. The
        // first entry stands right behind the numbers, where a wrong start of the search would
        // miss it.
        QTest::newRow("first entry") << "10,20,\"new.wv,BIN,3\",\"x.wv,BIN,7\"" << true;
        QTest::newRow("later entry") << "10,20,\"x.wv,BIN,7\",\"new.wv,BIN,3\"" << true;
        // The whole name has to match: "new.wv.bak" merely begins with it. The next row shows that
        // upper and lower case count as different.
        QTest::newRow("longer name") << "10,20,\"new.wv.bak,BIN,7\"" << false;
        QTest::newRow("other case") << "10,20,\"NEW.WV,BIN,7\"" << false;
        QTest::newRow("empty folder") << "0,20" << false;
    }
    void existingFile()
    {
        QFETCH(QString, sCatalog);
        QFETCH(bool, bNoted);
        VisaDevice cDevice;
        openGenerator(cDevice, s_pszUsb, s_pszIdn, QStringLiteral("answer MMEM:CAT? = %1").arg(sCatalog));
        QVERIFY(cDevice.DAWK_UploadBinary(localFile("up.wv", "abc"), s_pszTarget, 0));
        QCOMPARE(m_cTrace.texts(Tracer::LevelInfo).contains("Overwriting existing file."), bNoted);
        // The upload replaces the file in each row, noted or not: 3 is the length of "abc".
        QCOMPARE(mmemEntry(s_pszUsb, "/var/user/wave/new.wv"), QString("BIN,3"));
    }

    // A catalogue that fails with 469 in the error queue lets the upload go
    // on; any other failure ends it before progress or data.
    void failingCatalog_data()
    {
        QTest::addColumn<int>("iCode");
        QTest::addColumn<bool>("bUploaded");
        QTest::newRow("469") << 469 << true;
        QTest::newRow("-256") << -256 << false;
    }
    void failingCatalog()
    {
        QFETCH(int, iCode);
        QFETCH(bool, bUploaded);
        VisaDevice cDevice;
        // Both folders must exist at the start, so that the instrument can change into the second
        // one before it is removed.
        openGenerator(cDevice, s_pszUsb, s_pszIdn,
                      QStringLiteral("mmem.dirs = /var/user/wave | /var/user/gone\nmmem.caterror = %1").arg(iCode));
        // The current folder vanishes, so that its catalogue fails.
        QVERIFY(cDevice.Write(":MMEM:CDIR '/var/user/gone'; *OPC?"));
        QVERIFY(cDevice.Write(":MMEM:RDIR '/var/user/gone'; *OPC?"));
        // Drops the preparation from the transcript, because the failing row compares the complete
        // list of commands.
        control(QStringLiteral("transcript %1 clear").arg(s_pszUsb));
        m_cTrace.clear();
        QSignalSpy cSpy(&cDevice, &VisaDevice::ProgressUpdate);
        QCOMPARE(cDevice.DAWK_UploadBinary(localFile("up.wv", "abc"), s_pszTarget, 0), bUploaded);
        QCOMPARE(m_cTrace.errors().contains("Cannot read file list from instrument."), !bUploaded);
        // Not even the 0 at the start may be reported when the catalogue ends the upload.
        QCOMPARE(cSpy.isEmpty(), !bUploaded);
        QCOMPARE(mmemEntry(s_pszUsb, "/var/user/wave/new.wv"), bUploaded ? QString("BIN,3") : QString());
        // The whole traffic of the refused upload: the catalogue and two reads of the error queue,
        // but no block header.
        if (!bUploaded)
            QCOMPARE(commands(s_pszUsb), QStringList({ ":MMEM:CAT?", ":SYST:ERR?", ":SYST:ERR?" }));
    }

    void lineTermination_data()
    {
        QTest::addColumn<QString>("sResource");
        QTest::addColumn<bool>("bTypeReadable");
        QTest::addColumn<bool>("bGpib");
        QTest::newRow("GPIB") << s_pszGpib << true << true;
        QTest::newRow("USB") << s_pszUsb << true << false;
        // An interface type that cannot be read does not stop the upload. It goes on as if the
        // interface were not GPIB, without the two termination commands.
        QTest::newRow("GPIB, interface type unreadable") << s_pszGpib << false << false;
    }
    void lineTermination()
    {
        QFETCH(QString, sResource);
        QFETCH(bool, bTypeReadable);
        QFETCH(bool, bGpib);
        VisaDevice cDevice;
        openGenerator(cDevice, sResource, s_pszIdn);
        // The interface type is the first attribute the upload reads.
        if (!bTypeReadable)
            control(QStringLiteral("set %1 fail viGetAttribute = VI_ERROR_IO times 1").arg(sResource));
        QVERIFY(cDevice.DAWK_UploadBinary(localFile("up.wv", "abc"), s_pszTarget, 0));
        const QStringList pszWrites = commands(sResource);
        const int iEoi = pszWrites.indexOf(":SYST:COMM:GPIB:LTER EOI; *OPC?");
        const int iStan = pszWrites.indexOf(":SYST:COMM:GPIB:LTER STAN; *OPC?");
        const int iHeader = pszWrites.indexOf("MMEM:DATA '/var/user/wave/new.wv',#13");
        // Greater than 0 and not just found: the catalogue query comes before the header.
        QVERIFY(iHeader > 0);
        QCOMPARE(iEoi >= 0, bGpib);
        QCOMPARE(iStan >= 0, bGpib);
        if (bGpib) {
            // The termination has to change before the header, as the block starts there, and may
            // change back only after it.
            QVERIFY(iEoi < iHeader);
            QVERIFY(iStan > iHeader);
        }
        // Holds for the other rows as well, where STAN is simply the untouched setting.
        QCOMPARE(m_cSim.stateValue(sResource, "gpib.lter"), QString("STAN"));
    }

    // A data write that fails leaves END on and the instrument back on the standard termination.
    void failedWriteRestores()
    {
        VisaDevice cDevice;
        openGenerator(cDevice, s_pszGpib, s_pszIdn);
        // ":MMEM:CAT?", the EOI command and the header go through; the first data chunk fails.
        control(QStringLiteral("set %1 fail viWrite = VI_ERROR_IO after 3 times 1").arg(s_pszGpib));
        // 4096 bytes make two chunks, so END is already off when the first one fails. A file of
        // one chunk would not show whether END is switched on again. As just one write fails, the
        // command that restores the termination gets through.
        QVERIFY(!cDevice.DAWK_UploadBinary(localFile("up.wv", pattern(4096)), s_pszTarget, 0));
        QCOMPARE(sessionValue(s_pszGpib, "send_end"), QString("1"));
        QCOMPARE(commands(s_pszGpib).last(), QString(":SYST:COMM:GPIB:LTER STAN; *OPC?"));
        QCOMPARE(m_cSim.stateValue(s_pszGpib, "gpib.lter"), QString("STAN"));
        QVERIFY(!m_cTrace.texts(Tracer::LevelInfo).contains("Transfer complete."));
    }

    // Refusals before anything goes to the instrument.
    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("sLocal");
        QTest::addColumn<QString>("sRemote");
        QTest::addColumn<QString>("sError");
        // A missing file counts as one of size zero, so it gives the same message as the empty
        // file below.
        QTest::newRow("missing local file") << "missing.wv" << s_pszTarget << "Local file has zero size.";
        QTest::newRow("empty local file") << "empty.wv" << s_pszTarget << "Local file has zero size.";
        QTest::newRow("no local name") << "" << s_pszTarget << "Local file name cannot be empty.";
        QTest::newRow("no remote name") << "up.wv" << "" << "Remote file name cannot be empty.";
        QTest::newRow("quote in remote name") << "up.wv" << "/var/user/a' b.wv"
                                              << "Invalid character in instrument path '/var/user/a' b.wv'.";
    }
    void refusedBeforeSending()
    {
        QFETCH(QString, sLocal);
        QFETCH(QString, sRemote);
        QFETCH(QString, sError);
        VisaDevice cDevice;
        openGenerator(cDevice, s_pszUsb, s_pszIdn);
        localFile("up.wv", "abc");
        localFile("empty.wv", QByteArray());
        QSignalSpy cSpy(&cDevice, &VisaDevice::ProgressUpdate);
        // An empty name is passed on as it is, since filePath() would turn it into the path of the
        // folder and the check for an empty name would not be reached.
        QVERIFY(!cDevice.DAWK_UploadBinary(sLocal.isEmpty() ? sLocal : m_cDir.filePath(sLocal), sRemote, 0));
        QCOMPARE(m_cTrace.errors(), QStringList({ sError }));
        QVERIFY(writes(s_pszUsb).isEmpty());
        QVERIFY(cSpy.isEmpty());
    }

    // Ten length digits are no block header: such a file is refused unsent.
    void gigabyteRefused()
    {
        VisaDevice cDevice;
        openGenerator(cDevice, s_pszUsb, s_pszIdn);
        QFile cFile(m_cDir.filePath("huge.wv"));
        QVERIFY(cFile.open(QIODevice::WriteOnly));
        // Sets the size without writing any data. 1000000000 has ten digits, while the header has
        // one digit for their number, so 999999999 bytes is the most it can announce.
        QVERIFY(cFile.resize(1000000000));
        cFile.close();
        QVERIFY(!cDevice.DAWK_UploadBinary(cFile.fileName(), s_pszTarget, 0));
        QCOMPARE(m_cTrace.errors().size(), 1);
        // The message names the size, which shows that the length was the ground for the refusal.
        QVERIFY(m_cTrace.errors().first().contains("1000000000 bytes"));
        QVERIFY(writes(s_pszUsb).isEmpty());
    }

    // The activation runs under a time-out of 10 s and puts the old one back.
    void activation_data()
    {
        QTest::addColumn<bool>("bActivate");
        QTest::addColumn<int>("iArbDelayMs");
        QTest::addColumn<bool>("bResult");
        QTest::newRow("not asked") << false << 0 << true;
        // 8 s stays below the 10 s of the activation and succeeds. The 12 s of the next row exceed
        // them, and the whole call then returns false although the file itself has been sent.
        QTest::newRow("ARB on after 8 s") << true << 8000 << true;
        QTest::newRow("ARB on after 12 s") << true << 12000 << false;
    }
    void activation()
    {
        QFETCH(bool, bActivate);
        QFETCH(int, iArbDelayMs);
        QFETCH(bool, bResult);
        VisaDevice cDevice;
        openGenerator(cDevice, s_pszUsb, s_pszIdn, QStringLiteral("arb.delay = %1").arg(iArbDelayMs));
        const QString sTimeout = sessionValue(s_pszUsb, "tmo");
        QCOMPARE(cDevice.DAWK_UploadWaveform(localFile("up.wv", "abc"), s_pszTarget, bActivate), bResult);
        // The old time-out has to be back after the failed activation as well.
        QCOMPARE(sessionValue(s_pszUsb, "tmo"), sTimeout);
        QStringList pszArb = commands(s_pszUsb).filter(QRegularExpression("^ARB:"));
        if (!bActivate) {
            QVERIFY(pszArb.isEmpty());
            return;
        }
        // The row that runs out of time sends both commands too: the delay hits the answer to the
        // second one, after it has gone out.
        QCOMPARE(pszArb, QStringList({ "ARB:WAV:SEL '/var/user/wave/new.wv'; *OPC?", "ARB:STAT ON; *OPC?" }));
        QCOMPARE(m_cSim.stateValue(s_pszUsb, "arb.wav"), QString(s_pszTarget));
        // A failed activation is noted at the info level, so the text is looked up there and not
        // among the errors.
        QCOMPARE(m_cTrace.texts(Tracer::LevelInfo).contains("Error activating ARB."), !bResult);
    }

    // A list whose selection fails gets no block.
    void failedListSelection_data()
    {
        QTest::addColumn<bool>("bControl");
        QTest::addColumn<QString>("sError");
        QTest::newRow("data list") << false << "Error selecting data list.";
        QTest::newRow("control list") << true << "Error selecting control list.";
    }
    void failedListSelection()
    {
        QFETCH(bool, bControl);
        QFETCH(QString, sError);
        VisaDevice cDevice;
        // Each *OPC? query is answered with 0. The selection is judged by that answer, not by the
        // mere fact that one arrived.
        openGenerator(cDevice, s_pszUsb, s_pszIdn, "answer *OPC? = 0");
        QSignalSpy cSpy(&cDevice, &VisaDevice::ProgressUpdate);
        const QString sLocal = localFile("list.bin", "abcde");
        QVERIFY(!(bControl ? cDevice.DAWK_UploadCtlList(sLocal, "l1", false)
                           : cDevice.DAWK_UploadDataList(sLocal, "l1", false)));
        QCOMPARE(m_cTrace.errors().last(), sError);
        // The one write is the selection itself; neither the catalogue query nor a header may
        // follow it.
        QCOMPARE(writes(s_pszUsb).size(), 1);
        QVERIFY(cSpy.isEmpty());
    }

    void closedSession()
    {
        VisaDevice cDevice;
        QVERIFY(!cDevice.DAWK_UploadWaveform(localFile("up.wv", "abc"), s_pszTarget, true));
        // The note about the file comes before the session is checked, so it is traced even though
        // nothing can be sent.
        QCOMPARE(m_cTrace.texts(Tracer::LevelInfo).first(),
                 QStringLiteral("Sending waveform file '%1'").arg(m_cDir.filePath("up.wv")));
        QCOMPARE(m_cTrace.errors(), QStringList({ "Device is not open." }));
    }
};

QTEST_GUILESS_MAIN(TestVisaDawk)
#include "tst_visadawk.moc"
