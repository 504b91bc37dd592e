/*
 * Calls the maintenance functions of the driver's C interface on a simulated sensor and checks the
 * returned status, the outputs and the commands that the simulator recorded. init() plugs and
 * opens a sensor and keeps its name in m_sName, which addresses the simulator, while the driver is
 * addressed by the literal session 1 and channel 1. Functions ending in _data fill a table, and Qt
 * Test runs the function of the same base name once per row. The helpers at the end pair setters
 * with getters and mark a command as unsupported in the driver's channel record.
 */
#include "DriverTest.h"
#include "FirmwareVersion.h"

#include <QtTest>

#include <climits>
#include <functional>
#include <map>
#include <string>

// Lets std::string serve as a QTest column type. The macro has to stand at global scope, before
// the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(std::string)

// The maintenance calls against a simulated sensor: the firmware check, the
// calibration data sets, the restart, the name, the LED and the trigger ports.

namespace {

// The calibration data and user data calls share these two signatures, session and channel first,
// so one test body can run both pairs.
typedef qint32 (*ReadSet)(qint32, qint32, const char**, qint32*);
typedef qint32 (*WriteSet)(qint32, qint32, const char*, qint32);

// Fills byte i with i * iSeed + 3, cut to eight bits. With seed 13 the bytes run 3, 16, 29 and so
// on; byte 99 comes from 1290, a line feed, and byte 177 from 2304, a zero. A transfer that
// treated such a set as text would stop short and fail the comparison.
QByteArray pattern(int iSize, int iSeed)
{
    QByteArray cBytes(iSize, '\0');
    for (int i = 0; i < iSize; ++i)
        cBytes[i] = char(i * iSeed + 3);
    return cBytes;
}

} // namespace

class TestMaintenance : public CDriverTest
{
    Q_OBJECT

public:
    // The 60 s waits for a calibration data set pass in 0.6 s.
    TestMaintenance() : CDriverTest(0.01) {}

private slots:
    // Qt Test calls this before every test function and before every row of a table, so each row
    // works on a sensor opened for it.
    void init() { m_sName = m_pFixture->plugAndOpen(); }

    void parsesVersions_data()
    {
        QTest::addColumn<QByteArray>("cText");
        QTest::addColumn<int>("iMajor");
        QTest::addColumn<int>("iMinor");
        QTest::addColumn<int>("iBuild");
        QTest::newRow("three numbers") << QByteArray("04.09.50") << 4 << 9 << 50;
        QTest::newRow("two numbers") << QByteArray("1.20") << 1 << 20 << 0;
        QTest::newRow("empty") << QByteArray() << 0 << 0 << 0;
        // A third number of six digits is split into pairs that replace all three parts: 150312
        // gives 15, 3 and 12, and the leading 1.2 is dropped.
        QTest::newRow("date code") << QByteArray("1.2.150312") << 15 << 3 << 12;
        // Of eight digits the first six count: 15031299 gives the same 15, 3 and 12, and the 99 is
        // ignored.
        QTest::newRow("long date code") << QByteArray("02.00.15031299") << 15 << 3 << 12;
        // Five digits are still an ordinary build number, so the leading 3 and 1 are kept.
        QTest::newRow("build below a date code") << QByteArray("3.1.99999") << 3 << 1 << 99999;
        // A number too large for int is held at INT_MAX instead of wrapping.
        QTest::newRow("overlong digits") << QByteArray("99999999999999.1") << INT_MAX << 1 << 0;
    }
    void parsesVersions()
    {
        QFETCH(QByteArray, cText);
        QFETCH(int, iMajor);
        QFETCH(int, iMinor);
        QFETCH(int, iBuild);
        // constData() of an empty QByteArray points to a terminating zero, so the empty row passes
        // empty text and not a null pointer.
        const CVersionTriple cVersion = ParseVersion(cText.constData());
        QCOMPARE(cVersion.iMajor, iMajor);
        QCOMPARE(cVersion.iMinor, iMinor);
        QCOMPARE(cVersion.iBuild, iBuild);
    }

    void checksFirmware_data()
    {
        QTest::addColumn<QByteArray>("cType");
        QTest::addColumn<QByteArray>("cBuild");
        QTest::addColumn<qint32>("iStatus");
        QTest::addColumn<QByteArray>("cRequired");
        QTest::addColumn<int>("iCurrent");
        QTest::newRow("current") << QByteArray("ZRM-Z81") << QByteArray("1.20.5") << 0 << QByteArray("1.20") << 1;
        // Old firmware is an answer and not an error: the status stays 0 and the flag alone tells
        // it.
        QTest::newRow("older") << QByteArray("ZRM-Z81") << QByteArray("1.19") << 0 << QByteArray("1.20") << 0;
        QTest::newRow("type in lower case") << QByteArray("zrm-z81") << QByteArray("1.20") << 0 << QByteArray("1.20")
                                            << 1;
        // The date code decides here: 02.00.150312 counts as 15.3.12 and meets the minimum 15.03,
        // though its leading 2 is below 15.
        QTest::newRow("date-coded build") << QByteArray("ZRM18S") << QByteArray("02.00.150312") << 0
                                          << QByteArray("15.03") << 1;
        QTest::newRow("model without a minimum") << QByteArray("ZRM-Z99") << QByteArray("1.0")
                                                 << VKZRMZ_WARNING_SENSOR_TYPE_UNKNOWN << QByteArray("undefined")
                                                 << 0;
        // The build has 23 characters, of which 15 fit beside the terminator. The call still
        // succeeds and returns 4.08.1234567890.
        QTest::newRow("build cut to the buffer") << QByteArray("ZRM-Z11") << QByteArray("4.08.123456789012345678")
                                                 << 0 << QByteArray("4.08") << 1;
    }
    void checksFirmware()
    {
        QFETCH(QByteArray, cType);
        QFETCH(QByteArray, cBuild);
        QFETCH(qint32, iStatus);
        QFETCH(QByteArray, cRequired);
        QFETCH(int, iCurrent);
        // The backslash is escaped, so the fields are separated by the two characters \n and not
        // by a line break. The first row passes info="Type:ZRM-Z81\nSW Build:1.20.5".
        sensors().set(m_sName, "info=\"Type:" + cType.toStdString() + "\\nSW Build:" + cBuild.toStdString() + "\"");
        char szFirmware[16];
        char szRequired[16];
        // Neither 0 nor 1, so a call that leaves the flag alone fails the last comparison.
        quint16 bCurrent = 7;
        QCOMPARE(vkzrmz_fw_version_check(1, 16, szFirmware, szRequired, &bCurrent), iStatus);
        QCOMPARE(QByteArray(szFirmware), cBuild.left(15));
        QCOMPARE(QByteArray(szRequired), cRequired);
        QCOMPARE(int(bCurrent), iCurrent);
    }

    void firmwareCheckNeedsRoomAndAType()
    {
        char szFirmware[16];
        char szRequired[16];
        // One byte below the accepted 16 is refused, with nothing sent to the sensor.
        QCOMPARE(vkzrmz_fw_version_check(1, 15, szFirmware, szRequired, nullptr), VKZRMZ_ERROR_PARAMETER2);
        QVERIFY(sensors().commands(m_sName).isEmpty());
        sensors().set(m_sName, "info=\"Manufacturer:Valdmark\\nSW Build:1.0\"");
        QCOMPARE(vkzrmz_fw_version_check(1, 16, szFirmware, szRequired, nullptr), VKZRMZ_WARNING_SENSOR_TYPE_UNKNOWN);
        // Session 2 is not open. The call answers with the same warning as for a missing type and
        // not with a parameter error.
        QCOMPARE(vkzrmz_fw_version_check(2, 16, szFirmware, szRequired, nullptr), VKZRMZ_WARNING_SENSOR_TYPE_UNKNOWN);
    }

    void calibrationSetRoundTrip_data()
    {
        // The function pointers travel as void* because Qt's meta type system knows that type
        // without a declaration. The test casts them back to their exact signature before it calls
        // them.
        QTest::addColumn<void*>("pRead");
        QTest::addColumn<void*>("pWrite");
        QTest::addColumn<QString>("sCommand");
        QTest::newRow("calibration data") << reinterpret_cast<void*>(&vkzrmz_calib_readData)
                                          << reinterpret_cast<void*>(&vkzrmz_calib_writeData) << "CAL:DATA";
        QTest::newRow("user data") << reinterpret_cast<void*>(&vkzrmz_calib_readUserData)
                                   << reinterpret_cast<void*>(&vkzrmz_calib_writeUserData) << "CAL:USER:DATA";
    }
    // Writes a set, lets the restart end the session, then opens the same sensor again and reads
    // the set back, which shows that the set outlives the session that wrote it.
    void calibrationSetRoundTrip()
    {
        QFETCH(void*, pRead);
        QFETCH(void*, pWrite);
        QFETCH(QString, sCommand);
        const ReadSet fnRead = reinterpret_cast<ReadSet>(pRead);
        const WriteSet fnWrite = reinterpret_cast<WriteSet>(pWrite);
        const QByteArray cSet = pattern(250, 13);
        QCOMPARE(fnWrite(1, 1, cSet.constData(), cSet.size()), 0);
        // A block header is #, the number of length digits, then the length: 250 has three digits,
        // hence #3250. The recorded text ends with the header, without the data bytes. The write
        // sends the restart command itself once the set is out.
        QCOMPARE(sensors().commands(m_sName), QStringList({ sCommand + " #3250", "SYST:REB" }));
        // The restarted sensor's session is gone.
        QVERIFY(!CheckSession(1));
        QCOMPARE(vkzrmz_sensor_reboot(1, 1), VKZRMZ_ERROR_PARAMETER1);

        quint32 iSession = 0;
        // The read below uses the number returned here, as the new session need not be number 1
        // again.
        QCOMPARE(m_pFixture->open(m_sName, &iSession), 0);
        const char* pData = nullptr;
        qint32 iLength = -1;
        QCOMPARE(fnRead(qint32(iSession), 1, &pData, &iLength), 0);
        QVERIFY(pData);
        // The explicit length matters: the set contains a zero byte, at which a plain C string
        // would end.
        QCOMPARE(QByteArray(pData, iLength), cSet);
    }

    void readsTheFactorySet()
    {
        const char* pData = nullptr;
        qint32 iLength = 0;
        // A sensor that has had no set written still delivers one of 100 bytes, in answer to a
        // single query.
        QCOMPARE(vkzrmz_calib_readData(1, 1, &pData, &iLength), 0);
        QCOMPARE(iLength, 100);
        QCOMPARE(sensors().commands(m_sName), QStringList({ "CAL:DATA?" }));
        // The length output is optional; the data output is not, as the next call shows.
        QCOMPARE(vkzrmz_calib_readData(1, 1, &pData, nullptr), 0);
        QCOMPARE(vkzrmz_calib_readData(1, 1, nullptr, &iLength), VKZRMZ_ERROR_PARAMETER3);
    }

    void readWithoutABlockTimesOut()
    {
        // The user set is empty: the sensor reports an error and sends no block.
        const char* pData = "stale";
        // Both outputs start with wrong values, so the checks below show that the failing call
        // clears them.
        qint32 iLength = 5;
        QCOMPARE(vkzrmz_calib_readUserData(1, 1, &pData, &iLength), VKZRMZ_ERROR_MAX_TIME_EXCEEDED);
        QCOMPARE(pData, nullptr);
        QCOMPARE(iLength, 0);
        // The read has given its entry in the wait table back. Entries kept after a timeout would
        // use the table up.
        QCOMPARE(freeWaitEntries(1), s_iWaitTableSize);
    }

    void failedWritesLeaveTheSensorRunning_data()
    {
        QTest::addColumn<QByteArray>("cSet");
        QTest::addColumn<std::string>("sFault");
        // A row value must have exactly the type of its column, so the unsigned literal 0xD000000E
        // is cast to qint32 below.
        QTest::addColumn<qint32>("iStatus");
        QTest::addColumn<QStringList>("cSent");
        // The write stops in the block's header, so the sensor sees no command.
        QTest::newRow("block cannot be sent") << pattern(300, 7) << std::string("write-budget=5")
                                              << qint32(0xD000000E) << QStringList();
        // An empty set is still sent as a block: one length digit with the value 0, hence #10. The
        // sensor's error becomes the status of the write.
        QTest::newRow("set refused by the sensor") << QByteArray() << std::string() << VKZRMZ_ERROR_INSTRUMENT_ERROR
                                                   << QStringList({ "CAL:DATA #10" });
    }
    void failedWritesLeaveTheSensorRunning()
    {
        QFETCH(QByteArray, cSet);
        QFETCH(std::string, sFault);
        QFETCH(qint32, iStatus);
        QFETCH(QStringList, cSent);
        // An empty fault text means that the row needs no fault in the simulator.
        if (!sFault.empty())
            sensors().set(m_sName, sFault);
        QCOMPARE(vkzrmz_calib_writeData(1, 1, cSet.constData(), cSet.size()), iStatus);
        // Lifts the write limit of the first row, so that what follows can reach the sensor again.
        sensors().set(m_sName, "write-budget=none");
        QCOMPARE(sensors().commands(m_sName), cSent);
        // A successful write ends the session. Here it is still valid and cSent holds no SYST:REB,
        // so a failed write does not restart the sensor.
        QVERIFY(CheckSession(1));
        QCOMPARE(freeWaitEntries(1), s_iWaitTableSize);
    }

    void rebootSendsTheRestartCommand()
    {
        QCOMPARE(vkzrmz_sensor_reboot(1, 1), 0);
        QCOMPARE(sensors().commands(m_sName), QStringList({ "SYST:REB" }));
        // Unlike a calibration write, which restarts the sensor and closes the session, the plain
        // restart leaves the session open.
        QVERIFY(CheckSession(1));
    }

    // When the channel lacks the restart command, the call closes the session instead and still
    // returns 0.
    void rebootWithoutTheCommandClosesTheSession()
    {
        unsupport("SYST:REB");
        QCOMPARE(vkzrmz_sensor_reboot(1, 1), 0);
        QVERIFY(sensors().commands(m_sName).isEmpty());
        QVERIFY(!CheckSession(1));
    }

    void settingsGoOutAndComeBack_data()
    {
        // A bare literal enters a row as a QString, so values for the std::string column are
        // constructed explicitly, while those for sSent can stay literals.
        QTest::addColumn<std::string>("sCommand");
        QTest::addColumn<qint32>("iWritten");
        QTest::addColumn<QString>("sSent");
        QTest::addColumn<quint32>("iRead");
        // The low 24 bits count: 0x5F3E2A19 loses its top byte and becomes 0x3E2A19, which goes
        // out in decimal as 4074009.
        QTest::newRow("LED colour keeps 24 bits") << std::string("colour") << qint32(0x5F3E2A19)
                                                  << "SYST:LED:COL 4074009" << quint32(0x3E2A19);
        // Modes and ports go out as words and come back as the numbers that were written.
        QTest::newRow("LED mode user") << std::string("mode") << 1 << "SYST:LED:MODE USER" << 1u;
        QTest::newRow("LED mode sensor") << std::string("mode") << 2 << "SYST:LED:MODE SENS" << 2u;
        QTest::newRow("master port EXT2") << std::string("master") << 5 << "TRIG:MAST:PORT EXT2" << 5u;
        QTest::newRow("sync port EXT") << std::string("sync") << 1 << "TRIG:SYNC:PORT EXT" << 1u;
    }
    void settingsGoOutAndComeBack()
    {
        QFETCH(std::string, sCommand);
        QFETCH(qint32, iWritten);
        QFETCH(QString, sSent);
        QFETCH(quint32, iRead);
        // first writes and second reads, so one body serves the four settings.
        const auto& cSetting = setting(sCommand);
        QCOMPARE(cSetting.first(1, 1, iWritten), 0);
        QCOMPARE(sensors().commands(m_sName), QStringList({ sSent }));
        quint32 iValue = 0;
        QCOMPARE(cSetting.second(1, 1, &iValue), 0);
        QCOMPARE(iValue, iRead);
        // The getters accept a null output and still return 0.
        QCOMPARE(cSetting.second(1, 1, nullptr), 0);
    }

    void settingsRefuseBadTargets_data()
    {
        QTest::addColumn<std::string>("sCommand");
        QTest::addColumn<std::string>("sRow");
        QTest::newRow("colour") << std::string("colour") << std::string("SYST:LED:COL");
        QTest::newRow("mode") << std::string("mode") << std::string("SYST:LED:MODE");
        QTest::newRow("master") << std::string("master") << std::string("TRIG:MAST:PORT");
        QTest::newRow("sync") << std::string("sync") << std::string("TRIG:SYNC:PORT");
    }
    // Tries a wrong session, then a wrong channel, then a command that is not supported. The last
    // group has to come at the end, because unsupport() changes the record of session 1, channel
    // 1. The closing check shows that none of the six calls sent a command.
    void settingsRefuseBadTargets()
    {
        QFETCH(std::string, sCommand);
        QFETCH(std::string, sRow);
        const auto& cSetting = setting(sCommand);
        quint32 iValue = 0;
        QCOMPARE(cSetting.first(2, 1, 1), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(cSetting.second(0, 1, &iValue), VKZRMZ_ERROR_PARAMETER1);
        QCOMPARE(cSetting.first(1, 2, 1), VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(cSetting.second(1, 33, &iValue), VKZRMZ_ERROR_PARAMETER2);
        unsupport(sRow.c_str());
        QCOMPARE(cSetting.first(1, 1, 1), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED);
        QCOMPARE(cSetting.second(1, 1, &iValue), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED);
        QVERIFY(sensors().commands(m_sName).isEmpty());
    }

    void valuesOutsideTheListAreRefused()
    {
        // The LED mode takes 1 and 2 but not 3. Port numbers have gaps: the master port accepts 5
        // and refuses 2, so a plain range check would not do.
        QCOMPARE(vkzrmz_setLedMode(1, 1, 3), VKZRMZ_ERROR_INVALID_VALUE);
        QCOMPARE(vkzrmz_trigger_setMasterPort(1, 1, 2), VKZRMZ_ERROR_INVALID_VALUE);
        QVERIFY(sensors().commands(m_sName).isEmpty());
    }

    void sensorName()
    {
        QCOMPARE(vkzrmz_setSensorName(1, 1, "Bench 7"), 0);
        QCOMPARE(sensors().commands(m_sName), QStringList({ "SYST:NAME \"Bench 7\"" }));
        char szName[32] = {};
        QCOMPARE(vkzrmz_getSensorName(1, 1, szName, sizeof(szName)), 0);
        QCOMPARE(QByteArray(szName), QByteArray("Bench 7"));
        // Filled with x so that a missing terminator would show. Four bytes take three characters
        // and the zero, so Bench 7 is cut to Ben and the status stays 0.
        char szShort[4] = { 'x', 'x', 'x', 'x' };
        QCOMPARE(vkzrmz_getSensorName(1, 1, szShort, sizeof(szShort)), 0);
        QCOMPARE(QByteArray(szShort), QByteArray("Ben"));
    }

    void namesThatWouldChangeTheCommandAreRefused_data()
    {
        QTest::addColumn<QByteArray>("cName");
        // The name is sent between quotes, so this one would give SYST:NAME "a" *RST": its own
        // quote closes the text early and the rest falls outside it.
        QTest::newRow("quote") << QByteArray("a\" *RST");
        // The line end would break the command in two and leave *RST at the start of a line of its
        // own.
        QTest::newRow("line end") << QByteArray("a\r\n*RST");
    }
    void namesThatWouldChangeTheCommandAreRefused()
    {
        QFETCH(QByteArray, cName);
        QCOMPARE(vkzrmz_setSensorName(1, 1, cName.constData()), VKZRMZ_ERROR_PARAMETER3);
        QCOMPARE(vkzrmz_setSensorName(1, 1, nullptr), VKZRMZ_ERROR_PARAMETER3);
        QVERIFY(sensors().commands(m_sName).isEmpty());
    }

    void calibrationCallsRefuseBadTargets()
    {
        const char* pData = nullptr;
        // The read reports a session that is not open as PARAMETER2, the code used here for a
        // wrong channel too. The restart and the settings calls report it as PARAMETER1.
        QCOMPARE(vkzrmz_calib_readData(2, 1, &pData, nullptr), VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(vkzrmz_calib_writeUserData(1, 2, "x", 1), VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(vkzrmz_sensor_reboot(1, 2), VKZRMZ_ERROR_PARAMETER2);
        // One row serves both directions, so marking it refuses the read and the write.
        unsupport("CAL:USER:DATA");
        QCOMPARE(vkzrmz_calib_readUserData(1, 1, &pData, nullptr), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED);
        QCOMPARE(vkzrmz_calib_writeUserData(1, 1, "x", 1), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED);
        QVERIFY(sensors().commands(m_sName).isEmpty());
    }

private:
    // The common shape takes a signed value; the lambdas below convert it to quint32 where the
    // setter is wrapped.
    typedef std::function<qint32(qint32, qint32, qint32)> Setter;
    typedef std::function<qint32(qint32, qint32, quint32*)> Getter;

    // Returns a reference into a table that is built on the first call and lives until the program
    // ends, so callers may hold on to it. An unlisted name makes at() throw std::out_of_range.
    static const std::pair<Setter, Getter>& setting(const std::string& sName)
    {
        static const std::map<std::string, std::pair<Setter, Getter>> s_cSettings = {
            { "colour", { vkzrmz_setLedColor, vkzrmz_getLedColor } },
            { "mode", { [](qint32 s, qint32 c, qint32 v) { return vkzrmz_setLedMode(s, c, quint32(v)); },
                        vkzrmz_getLedMode } },
            { "master",
              { [](qint32 s, qint32 c, qint32 v) { return vkzrmz_trigger_setMasterPort(s, c, quint32(v)); },
                vkzrmz_trigger_getMasterPort } },
            { "sync", { [](qint32 s, qint32 c, qint32 v) { return vkzrmz_trigger_setSyncPort(s, c, quint32(v)); },
                        vkzrmz_trigger_getSyncPort } },
        };
        return s_cSettings.at(sName);
    }

    // Makes the row one that the sensor of session 1, channel 1 does not carry.
    static void unsupport(const char* pszCommand)
    {
        // Starts at -1 so that a lookup without a match is caught below, before the row serves as
        // an index.
        qint32 iRow = -1;
        FindCommandRow(pszCommand, &iRow);
        CChannelRecord* pChannel = channelRecord(1, 1);
        // On failure QVERIFY returns from this helper only: the failure is recorded, but the
        // calling test runs on with the command still supported.
        QVERIFY(pChannel && iRow >= 0);
        CRecursiveLock cLock(pChannel->cMutex);
        // The flag is cleared in the driver's record of the channel, under the record's mutex. The
        // simulated sensor itself is not changed.
        pChannel->cCache[size_t(iRow)].iSupported = 0;
    }
};

// Builds a main() with a QCoreApplication and no GUI. As the Q_OBJECT class stands in a .cpp file,
// moc's output has to be included after it.
QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
