// RF lists: both columns as blocks of doubles behind "SOUR1:LIST", the
// frequencies turned into Hz in the caller's record, the traffic with and
// without activation, the pause before list mode, the dwell text, a new list
// file, and records that are refused before anything is sent.
#include "GeneratorTest.h"

#include <cstring>
#include <thread>
#include <vector>

namespace {

const char* const s_pszUsb = "USB0::0x1D7E::0x0084::100611::INSTR";
const char* const s_pszIdn = "VALDMARK,TOV100A,100611,4.70.026";
const char* const s_pszList = "/var/user/lists/rf.lsw";

QString doubleText(double dValue)
{
    // Seventeen significant digits tell any two different doubles apart, so equal texts mean equal
    // values.
    return QString::asprintf("%.17g", dValue);
}

QString joined(const std::vector<double>& cValues)
{
    QStringList pszValues;
    for (const double dValue : cValues)
        pszValues.append(doubleText(dValue));
    return pszValues.join(',');
}

// Block writes shortened to their command, so that traffic compares as text.
QStringList withoutBlockData(const QStringList& pszWrites)
{
    QStringList pszShort;
    for (const QString& sWrite : pszWrites) {
        // Catalog and error queries are left out, so the expected traffic lists only the commands
        // that change the instrument.
        if (sWrite.startsWith(QLatin1String(":MMEM:CAT?")) || sWrite == QLatin1String(":SYST:ERR?"))
            continue;
        const int iBlock = sWrite.indexOf(QLatin1String(" #"));
        // "SOUR1:LIST:FREQ #224..." becomes "SOUR1:LIST:FREQ". The selection command has the same
        // prefix but no " #", so indexOf() gives -1 and it stays whole.
        pszShort.append(sWrite.startsWith(QLatin1String("SOUR1:LIST:")) && iBlock > 0 ? sWrite.left(iBlock) : sWrite);
    }
    return pszShort;
}

// A record with the data it points to. pdFreq and pdPower point into the two vectors of the same
// object, so it must outlive the call that uses the record, and neither vector may be resized
// afterwards. A copy would still point into the vectors of the original.
struct RfList
{
    explicit RfList(int iCount, double dDwell = 10.0)
        : cFreq(size_t(iCount)), cPower(size_t(iCount))
    {
        for (int i = 0; i < iCount; ++i) {
            // Three points give 1.5, 1.51 and 1.52 GHz with levels of -10, -9.75 and -9.5.
            cFreq[size_t(i)] = 1.5 + 0.01 * i;
            cPower[size_t(i)] = -10.0 + 0.25 * i;
        }
        cRecord.iCount = iCount;
        cRecord.pdFreq = cFreq.data();
        cRecord.pdPower = cPower.data();
        cRecord.dDwell = dDwell;
    }
    std::vector<double> cFreq;
    std::vector<double> cPower;
    VisaDevice::T_RF_DATA cRecord;
};

} // namespace

// Each test opens its own device on the simulated generator, builds an RfList and passes its
// record to TOV_GenerateRFList(). The outcome is then read from three places: the state the
// simulator took over, the commands it recorded, and the caller's own vectors, which a successful
// call changes. Only calls with activation reach the pause and the switch to list mode, so those
// tests control the clock where the wait matters.
class TestVisaRfList : public GeneratorTest
{
    Q_OBJECT

private:
    void openTov(VisaDevice& cDevice, const QString& sKeys = QString())
    {
        // The catalog starts with rf.lsw in it, so a list written to that path replaces a file and
        // its traffic contains a delete. newListFile() uses another path for the opposite case.
        openGenerator(cDevice, s_pszUsb, s_pszIdn, QStringLiteral("mmem.files = /var/user/lists/rf.lsw:64\n") + sKeys);
    }

private slots:
    void blocks_data()
    {
        QTest::addColumn<int>("iCount");
        QTest::addColumn<QByteArray>("cLength");
        // The digit after "#" tells how many length digits follow, and a point takes 8 bytes. One
        // point is 8 bytes, so "#1" and "8"; three points are 24 bytes, so "#2" and "24".
        QTest::newRow("1 point") << 1 << QByteArray("#18");
        QTest::newRow("3 points") << 3 << QByteArray("#224");
        QTest::newRow("124 points") << 124 << QByteArray("#3992");
        // 124 points are 992 bytes and 125 are 1000, so the length grows from three digits to four
        // between these two rows.
        QTest::newRow("125 points") << 125 << QByteArray("#41000");
        QTest::newRow("200 points") << 200 << QByteArray("#41600");
    }
    void blocks()
    {
        QFETCH(int, iCount);
        QFETCH(QByteArray, cLength);
        VisaDevice cDevice;
        openTov(cDevice);
        RfList cList(iCount);
        // The expected values must be worked out before the call, because the call overwrites
        // cFreq with the values in Hz.
        std::vector<double> cHz;
        for (const double dGHz : cList.cFreq)
            cHz.push_back(dGHz * 1e9);
        QVERIFY(cDevice.TOV_GenerateRFList(&cList.cRecord, s_pszList, false));
        // The caller's record and the simulator must both hold the frequencies in Hz; the levels
        // go out as they are.
        QCOMPARE(joined(cList.cFreq), joined(cHz));
        QCOMPARE(m_cSim.stateValue(s_pszUsb, "list.freq"), joined(cHz));
        QCOMPARE(m_cSim.stateValue(s_pszUsb, "list.pow"), joined(cList.cPower));

        const QList<QByteArray> cWrites = writes(s_pszUsb);
        for (const char* pszColumn : { "SOUR1:LIST:FREQ ", "SOUR1:LIST:POW " }) {
            const QByteArray cHeader = pszColumn + cLength;
            // The write is searched by header, as its position depends on the catalog and delete
            // commands around it.
            const auto it = std::find_if(cWrites.cbegin(), cWrites.cend(),
                                         [&](const QByteArray& cWrite) { return cWrite.startsWith(cHeader); });
            QVERIFY2(it != cWrites.cend(), cHeader.constData());
            // Header and data travel in one write with nothing behind them. For three points
            // "SOUR1:LIST:FREQ #224" has 20 characters and the data 24 bytes, so the write has 44.
            QCOMPARE(it->size(), cHeader.size() + 8 * iCount);
        }
    }

    // 1.5 GHz goes out as the double 1500000000, byte for byte, and stays so in the record.
    void frequencyInHz()
    {
        VisaDevice cDevice;
        openTov(cDevice);
        RfList cList(1);
        QVERIFY(cDevice.TOV_GenerateRFList(&cList.cRecord, s_pszList, false));
        QCOMPARE(cList.cFreq[0], 1.5e9);
        const double dHz = 1.5e9;
        QByteArray cBytes(8, '\0');
        // The bytes are copied as they lie in memory, so the block is expected in the byte order
        // of the machine that runs the test.
        std::memcpy(cBytes.data(), &dHz, 8);
        // contains() compares whole writes, which makes this check exact to the last bit, unlike
        // QCOMPARE on doubles, which allows a small relative difference.
        QVERIFY(writes(s_pszUsb).contains(QByteArray("SOUR1:LIST:FREQ #18") + cBytes));
    }

    void traffic_data()
    {
        QTest::addColumn<bool>("bActivate");
        QTest::addColumn<QStringList>("pszTraffic");
        // These four commands are common to both rows. The old file is deleted before the list is
        // selected, and the selection comes before the columns, which carry no file name
        // themselves.
        const QStringList pszList = { "MMEM:DEL \"/var/user/lists/rf.lsw\"; *OPC?",
                                      "SOUR1:LIST:SEL '/var/user/lists/rf.lsw'; *OPC?", "SOUR1:LIST:FREQ",
                                      "SOUR1:LIST:POW" };
        QTest::newRow("list only") << false << QStringList({ ":MMEM:CDIR '/var/user/lists/'; *OPC?" }) + pszList;
        // Activation wraps the same commands: CW mode and output off come before the list is
        // touched, output on and the list settings after it. The list is learnt before the
        // frequency mode changes to LIST, and the trigger comes last.
        QTest::newRow("activated") << true
                                   << QStringList({ ":MMEM:CDIR '/var/user/lists/'; *OPC?", "SOUR1:FREQ:MODE CW; *OPC?",
                                                    "SOUR1:STAT OFF; *OPC?" })
                + pszList
                + QStringList({ "SOUR1:STAT ON; *OPC?", "SOUR1:LIST:DWEL 10 ms; *OPC?", "SOUR1:LIST:MODE AUTO; *OPC?",
                                "SOUR1:LIST:TRIG:SOUR AUTO; *OPC?", "SOUR1:LIST:LEAR; *OPC?",
                                "SOUR1:FREQ:MODE LIST; *OPC?", "SOUR1:LIST:TRIG:EXEC; *OPC?" });
    }
    void traffic()
    {
        QFETCH(bool, bActivate);
        QFETCH(QStringList, pszTraffic);
        VisaDevice cDevice;
        openTov(cDevice);
        RfList cList(3);
        QVERIFY(cDevice.TOV_GenerateRFList(&cList.cRecord, s_pszList, bActivate));
        // commands() is compared as a whole, so an additional command, a missing one or a changed
        // order fails the row.
        QCOMPARE(withoutBlockData(commands(s_pszUsb)), pszTraffic);
        QCOMPARE(m_cSim.stateValue(s_pszUsb, "list.sel"), QString(s_pszList));
        QCOMPARE(m_cSim.stateValue(s_pszUsb, "freq.mode"), bActivate ? QString("LIST") : QString());
        QCOMPARE(m_cSim.stateValue(s_pszUsb, "rf.stat"), bActivate ? QString("ON") : QString());
        QCOMPARE(m_cSim.stateValue(s_pszUsb, "list.executed"), bActivate ? QString("1") : QString());
        QVERIFY(m_cTrace.texts(Tracer::LevelInfo).contains("Creating RF list file '/var/user/lists/rf.lsw'"));
    }

    // The list is learnt, then 500 ms pass before list mode.
    void pauseBeforeListMode()
    {
        VisaDevice cDevice;
        openTov(cDevice);
        RfList cList(3);
        // With the clock set by hand, the pause ends only when the test advances it. The call
        // therefore has to run in a second thread, or it would block the test for good.
        CClock::setManual(true);
        bool bDone = false;
        std::thread cThread([&] { bDone = cDevice.TOV_GenerateRFList(&cList.cRecord, s_pszList, true); });
        // Waits until the worker sleeps on the clock. Advancing earlier could pass the time before
        // the pause has begun.
        CClock::waitForSleepers(1);
        QCOMPARE(commands(s_pszUsb).last(), QString("SOUR1:LIST:LEAR; *OPC?"));
        CClock::advanceMs(499);
        // Twenty real milliseconds give the worker a chance to go on too early, which the next
        // comparison would then show.
        QTest::qWait(20);
        QCOMPARE(commands(s_pszUsb).last(), QString("SOUR1:LIST:LEAR; *OPC?"));
        // 499 + 1 makes the full 500 ms and releases the worker.
        CClock::advanceMs(1);
        // The worker writes bDone without a lock, so it may be read only after the join.
        cThread.join();
        QVERIFY(bDone);
        QCOMPARE(commands(s_pszUsb).mid(commands(s_pszUsb).size() - 2),
                 QStringList({ "SOUR1:FREQ:MODE LIST; *OPC?", "SOUR1:LIST:TRIG:EXEC; *OPC?" }));
    }

    void dwell_data()
    {
        QTest::addColumn<double>("dDwell");
        QTest::addColumn<QString>("sCommand");
        QTest::newRow("10") << 10.0 << "SOUR1:LIST:DWEL 10 ms; *OPC?";
        QTest::newRow("2.5") << 2.5 << "SOUR1:LIST:DWEL 2.5 ms; *OPC?";
        QTest::newRow("0.001") << 0.001 << "SOUR1:LIST:DWEL 0.001 ms; *OPC?";
        // The number is written with six significant digits, so 9876543 turns into 9.87654e+06,
        // while the shorter values above stay exact.
        QTest::newRow("9876543") << 9876543.0 << "SOUR1:LIST:DWEL 9.87654e+06 ms; *OPC?";
    }
    void dwell()
    {
        QFETCH(double, dDwell);
        QFETCH(QString, sCommand);
        VisaDevice cDevice;
        openTov(cDevice);
        // The clock runs a thousand times faster, so the 500 ms pause of an activated list costs
        // about half a millisecond per row.
        CClock::setScale(0.001);
        RfList cList(2, dDwell);
        QVERIFY(cDevice.TOV_GenerateRFList(&cList.cRecord, s_pszList, true));
        QVERIFY(commands(s_pszUsb).contains(sCommand));
    }

    // A list file not on the instrument yet is created; there is nothing to delete.
    void newListFile()
    {
        VisaDevice cDevice;
        openTov(cDevice);
        RfList cList(2);
        QVERIFY(cDevice.TOV_GenerateRFList(&cList.cRecord, "/var/user/new/fresh.lsw", false));
        QVERIFY(commands(s_pszUsb).filter("MMEM:DEL").isEmpty());
        // The entry has a size of 0 because the simulator keeps the columns as list state, checked
        // below, and not as file contents.
        QCOMPARE(mmemEntry(s_pszUsb, "/var/user/new/fresh.lsw"), QString("BIN,0"));
        QCOMPARE(m_cSim.stateValue(s_pszUsb, "list.sel"), QString("/var/user/new/fresh.lsw"));
        // The two points of RfList, 1.5 and 1.51 GHz, in Hz.
        QCOMPARE(m_cSim.stateValue(s_pszUsb, "list.freq"), joined({ 1.5e9, 1.51e9 }));
        QVERIFY(!m_cTrace.errors().contains("File does not exist on instrument."));
    }

    // Records that cannot be sent are refused before any traffic, the frequencies untouched.
    void refused_data()
    {
        QTest::addColumn<QString>("sCase");
        QTest::addColumn<QString>("sError");
        // An empty error text means that no error may be traced; refused() then also expects no
        // other line for this row.
        QTest::newRow("null record") << "record" << "";
        QTest::newRow("no frequencies") << "freq" << "RF list '/var/user/lists/rf.lsw' has no frequency or level values.";
        QTest::newRow("no levels") << "power" << "RF list '/var/user/lists/rf.lsw' has no frequency or level values.";
        // The limits are 1 and 268435455. At 8 bytes a point the upper one gives 2147483640 bytes,
        // which still fits a signed 32-bit count; one point more gives 2147483648, which does not.
        QTest::newRow("no points") << "0"
                                   << "RF list '/var/user/lists/rf.lsw' has 0 points; a list holds 1 to 268435455 points.";
        QTest::newRow("negative count") << "-1"
                                        << "RF list '/var/user/lists/rf.lsw' has -1 points; a list holds 1 to 268435455 "
                                           "points.";
        QTest::newRow("too many points") << "268435456"
                                         << "RF list '/var/user/lists/rf.lsw' has 268435456 points; a list holds 1 to "
                                            "268435455 points.";
        QTest::newRow("quote in path") << "path" << "Invalid character in instrument path '/var/user/it's.lsw'.";
    }
    void refused()
    {
        QFETCH(QString, sCase);
        QFETCH(QString, sError);
        VisaDevice cDevice;
        openTov(cDevice);
        RfList cList(2);
        VisaDevice::T_RF_DATA* pRecord = &cList.cRecord;
        QString sPath = s_pszList;
        bool bNumber = false;
        // The case text has two uses: "0", "-1" and "268435456" convert and become the point
        // count, while a word leaves bNumber false and selects what to spoil.
        const int iCount = sCase.toInt(&bNumber);
        // The vectors keep their two points whatever count is set, so the record must be refused
        // on its count before the columns are read.
        if (bNumber)
            cList.cRecord.iCount = iCount;
        else if (sCase == "record")
            pRecord = nullptr;
        else if (sCase == "freq")
            cList.cRecord.pdFreq = nullptr;
        else if (sCase == "power")
            cList.cRecord.pdPower = nullptr;
        else
            sPath = "/var/user/it's.lsw";
        QVERIFY(!cDevice.TOV_GenerateRFList(pRecord, sPath, false));
        QCOMPARE(m_cTrace.errors(), sError.isEmpty() ? QStringList() : QStringList({ sError }));
        if (!pRecord)
            QVERIFY(m_cTrace.all().isEmpty());
        QVERIFY(writes(s_pszUsb).isEmpty());
        // Still 1.5, thus GHz: a refusal must come before the conversion in place, or a second
        // attempt with the same record would convert twice.
        QCOMPARE(cList.cFreq[0], 1.5);
    }

    void closedSession()
    {
        VisaDevice cDevice;
        m_cTrace.clear();
        RfList cList(2);
        QVERIFY(!cDevice.TOV_GenerateRFList(&cList.cRecord, s_pszList, true));
        // The creation is announced before the session is checked, so the info line appears even
        // though nothing is sent.
        QCOMPARE(m_cTrace.all(), QStringList({ "Creating RF list file '/var/user/lists/rf.lsw'", "Device is not open." }));
        QCOMPARE(cList.cFreq[0], 1.5);
    }
};

QTEST_GUILESS_MAIN(TestVisaRfList)
#include "tst_visarflist.moc"
