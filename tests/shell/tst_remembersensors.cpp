/*
 * Drives a CSensorDb table through its public calls and compares entries, return values and
 * signals with expected ones. A test fills its own table, lets a CSignalLog turn the emitted
 * signals into one list of strings, and reads entries back through row(), so both the contents and
 * the order of notifications are pinned. The settings test goes through real INI files, where a
 * write has to be finished before another QSettings reads it. The last test works on one table
 * from two threads at once.
 */
#include "CSensorDb.h"

#include <QtTest>

#include <atomic>

namespace {

// Records the table's signals in the order emitted.
class CSignalLog : public QObject
{
public:
    // Signals emitted before the log is constructed are missing from it, so a test that wants them
    // left out fills the table first. Both connections use the log as context and end with it.
    explicit CSignalLog(CSensorDb* pDb)
    {
        connect(pDb, &CSensorDb::dataBaseUpdated, this, [this] { m_lstLog << "updated"; });
        connect(pDb, &CSensorDb::updateAlias, this,
                [this](const QString& sType, const QString& sSerial, const QString& sHost, const QString& sAlias) {
                    // Empty texts leave the bars adjacent: OLD and 1 without host or alias give
                    // "alias OLD|1||".
                    m_lstLog << QStringLiteral("alias %1|%2|%3|%4").arg(sType, sSerial, sHost, sAlias);
                });
    }
    QStringList m_lstLog;
};

// bValid tells whether the index was accepted, not whether the entry is in use: a free entry is
// valid with empty texts.
struct CRow
{
    QString sType, sSerial, sHost, sAlias;
    bool bActive = false;
    bool bValid = false;
};

CRow row(CSensorDb& cDb, int iIndex)
{
    CRow cRow;
    cRow.bValid = cDb.GetSensorDbEntry(iIndex, cRow.sType, cRow.sSerial, cRow.sHost, cRow.sAlias, cRow.bActive);
    return cRow;
}

QString settingsFile(const QString& sName)
{
    const QString sDir = QDir::homePath() + "/sensordb";
    QDir().mkpath(sDir);
    const QString sPath = sDir + "/" + sName + ".ini";
    // QSettings merges new values into an existing file, so leftovers of a previous run would
    // change the keys counted later. Removing a file that does not exist merely returns false.
    QFile::remove(sPath);
    return sPath;
}

} // namespace

class TestRememberSensors : public QObject
{
    Q_OBJECT

private slots:
    void readPacksAndWriteStoresAllIndices()
    {
        const QString sPath = settingsFile("packed");
        {
            // The inner scope matters: the QSettings destructor writes pending values to disk, so
            // the object must be gone before the file is opened again below.
            QSettings cSettings(sPath, QSettings::IniFormat);
            cSettings.beginGroup("SensorDb");
            cSettings.setValue("sdb.val0.type", "ZRM-Z00");
            cSettings.setValue("sdb.val0.serial", "100");
            cSettings.setValue("sdb.val0.alias", "Bench A");
            cSettings.setValue("sdb.val3.type", "ZRM-Z01"); // no serial: dropped
            cSettings.setValue("sdb.val5.type", "ZRM-S10");
            cSettings.setValue("sdb.val5.serial", "500");
            cSettings.setValue("sdb.val5.host", "zrm-lab");
            // A stored empty alias stays empty, whereas the missing key of index 7 becomes the
            // placeholder "<name>".
            cSettings.setValue("sdb.val5.alias", "");
            cSettings.setValue("sdb.val7.type", "ZRM-Z02");
            cSettings.setValue("sdb.val7.serial", "700"); // alias key missing
            cSettings.endGroup();
        }
        CSensorDb cDb;
        QVERIFY(cDb.AddSensorToDb("OLD", "1", "", true));
        CSignalLog cLog(&cDb);
        {
            QSettings cSettings(sPath, QSettings::IniFormat);
            cDb.readSettings(&cSettings);
        }
        // The first two strings come from emptying the old table: OLD loses its alias, then one
        // update. After that follow one alias signal for each of the three usable entries and a
        // single closing update. The placeholder of ZRM-Z02 is signalled as an empty alias.
        QCOMPARE(cLog.m_lstLog, QStringList({"alias OLD|1||", "updated", "alias ZRM-Z00|100||Bench A",
                                             "alias ZRM-S10|500|zrm-lab|", "alias ZRM-Z02|700||", "updated"}));

        // Stored indices 0, 5 and 7 are packed into 0, 1 and 2; index 3 of the file was dropped
        // for want of a serial, so entry 3 is free.
        const CRow c0 = row(cDb, 0), c1 = row(cDb, 1), c2 = row(cDb, 2), c3 = row(cDb, 3);
        QCOMPARE(c0.sAlias, QString("Bench A"));
        QCOMPARE(c1.sHost, QString("zrm-lab"));
        QCOMPARE(c1.sAlias, QString(""));
        QCOMPARE(c2.sType, QString("ZRM-Z02"));
        QCOMPARE(c2.sAlias, QString("<name>"));
        QVERIFY(!c0.bActive && !c1.bActive && !c2.bActive);
        QVERIFY(c3.bValid && c3.sType.isEmpty() && c3.sSerial.isEmpty());
        QCOMPARE(cDb.GetAliasFromDb("ZRM-S10", "500", ""), QString());
        // GetAliasFromDb() returns the placeholder as an empty string, while GetSensorDbEntry()
        // returns it literally.
        QCOMPARE(cDb.GetAliasFromDb("ZRM-Z02", "700", ""), QString());
        QCOMPARE(cDb.GetAliasFromDb("ZRM-Z00", "100", ""), QString("Bench A"));

        const QString sOut = settingsFile("written");
        {
            QSettings cSettings(sOut, QSettings::IniFormat);
            cDb.writeSettings(&cSettings);
        }
        QSettings cBack(sOut, QSettings::IniFormat);
        cBack.beginGroup("SensorDb");
        // 256 entries with four keys each make 1024. The count also shows that free entries are
        // written, because value() on an absent key would give an empty string as well.
        QCOMPARE(cBack.childKeys().size(), 1024);
        QCOMPARE(cBack.value("sdb.val1.type").toString(), QString("ZRM-S10"));
        QCOMPARE(cBack.value("sdb.val1.alias").toString(), QString(""));
        QCOMPARE(cBack.value("sdb.val2.serial").toString(), QString("700"));
        QCOMPARE(cBack.value("sdb.val2.alias").toString(), QString("<name>"));
        QCOMPARE(cBack.value("sdb.val5.type").toString(), QString(""));
        QCOMPARE(cBack.value("sdb.val255.alias").toString(), QString(""));
        QVERIFY(!cBack.childKeys().contains("sdb.val256.type"));
    }

    void addSensor_data()
    {
        QTest::addColumn<QString>("sType");
        QTest::addColumn<QString>("sSerial");
        QTest::addColumn<QString>("sHost");
        QTest::addColumn<bool>("bActive");
        QTest::addColumn<bool>("bFull");
        QTest::addColumn<bool>("bResult");
        QTest::addColumn<int>("iUpdates");
        QTest::addColumn<int>("iIndex");  // entry that holds the sensor afterwards, -1 for none
        QTest::addColumn<QString>("sStoredType");
        QTest::addColumn<bool>("bStoredActive");

        // The table holds ZRM-Z00/100 (USB, inactive) at 0 and ZRM-S10/500 on host zrm-lab (active) at 1.
        QTest::newRow("known by type and serial") << "ZRM-Z00" << "100" << "" << true << false << true << 1 << 0
                                                  << "ZRM-Z00" << true;
        // The host alone identifies the sensor here. Only the flag is taken over, so the entry
        // keeps type ZRM-S10 and serial 500.
        QTest::newRow("known by host") << "ZRM-S11" << "999" << "zrm-lab" << false << false << true << 1 << 1
                                       << "ZRM-S10" << false;
        QTest::newRow("flag unchanged") << "ZRM-S10" << "500" << "" << true << false << true << 0 << 1 << "ZRM-S10"
                                        << true;
        // Types compare case-sensitively, hence a second entry at the first free index.
        QTest::newRow("type in other case") << "zrm-z00" << "100" << "" << true << false << true << 1 << 2
                                            << "zrm-z00" << true;
        QTest::newRow("new") << "ZRM-Z05" << "42" << "" << false << false << true << 1 << 2 << "ZRM-Z05" << false;
        QTest::newRow("full table") << "ZRM-Z05" << "42" << "" << true << true << false << 0 << -1 << "" << false;
        QTest::newRow("full table, known") << "ZRM-Z00" << "100" << "" << true << true << true << 1 << 0
                                           << "ZRM-Z00" << true;
        QTest::newRow("empty serial") << "ZRM-Z05" << "" << "" << true << false << false << 0 << -1 << "" << false;
        QTest::newRow("empty type") << "" << "42" << "" << true << false << false << 0 << -1 << "" << false;
        // The host match wins over the rule that an empty serial is refused.
        QTest::newRow("empty serial, known host") << "ZRM-S10" << "" << "zrm-lab" << false << false << true << 1
                                                  << 1 << "ZRM-S10" << false;
    }
    void addSensor()
    {
        QFETCH(QString, sType);
        QFETCH(QString, sSerial);
        QFETCH(QString, sHost);
        QFETCH(bool, bActive);
        QFETCH(bool, bFull);
        QFETCH(bool, bResult);
        QFETCH(int, iUpdates);
        QFETCH(int, iIndex);
        QFETCH(QString, sStoredType);
        QFETCH(bool, bStoredActive);

        CSensorDb cDb;
        cDb.SetSensorDbEntry(0, "ZRM-Z00", "100", "", "Left", false);
        cDb.SetSensorDbEntry(1, "ZRM-S10", "500", "zrm-lab", "<name>", true);
        for (int i = 2; bFull && i < CSensorDb::s_iEntries; ++i)
            cDb.SetSensorDbEntry(i, "FILL", QString::number(i), "", "<name>", false);
        CSignalLog cLog(&cDb);

        QCOMPARE(cDb.AddSensorToDb(sType, sSerial, sHost, bActive), bResult);
        // A count of 0 gives an empty list. The comparison covers the whole log, so it also shows
        // that adding a sensor emits no alias signal.
        QCOMPARE(cLog.m_lstLog, QStringList(QVector<QString>(iUpdates, "updated").toList()));
        if (iIndex >= 0) {
            const CRow cRow = row(cDb, iIndex);
            QCOMPARE(cRow.sType, sStoredType);
            QCOMPARE(cRow.bActive, bStoredActive);
        }
        // The two known entries keep their texts, whatever matched them.
        QCOMPARE(row(cDb, 0).sAlias, QString("Left"));
        QCOMPARE(row(cDb, 1).sSerial, QString("500"));
        QCOMPARE(row(cDb, 1).sHost, QString("zrm-lab"));
        if (!bFull && iIndex != 2) {
            const CRow cFree = row(cDb, 2);
            QVERIFY(cFree.sType.isEmpty() && cFree.sSerial.isEmpty() && !cFree.bActive);
        }
        if (iIndex == 2)
            QCOMPARE(row(cDb, 2).sAlias, QString("<name>"));
    }

    void indexOutsideTable()
    {
        CSensorDb cDb;
        CSignalLog cLog(&cDb);
        // An index out of range changes nothing and emits no alias signal, yet the update signal
        // still comes.
        cDb.SetSensorDbEntry(256, "ZRM-Z00", "1", "", "x", true);
        cDb.SetSensorDbEntry(-1, "ZRM-Z00", "1", "", "x", true);
        QCOMPARE(cLog.m_lstLog, QStringList({"updated", "updated"}));
        CRow cRow;
        cRow.sType = "kept";
        QVERIFY(!cDb.GetSensorDbEntry(256, cRow.sType, cRow.sSerial, cRow.sHost, cRow.sAlias, cRow.bActive));
        QCOMPARE(cRow.sType, QString("kept"));
        QVERIFY(row(cDb, 255).bValid);
        for (int i = 0; i < CSensorDb::s_iEntries; ++i)
            QVERIFY(row(cDb, i).sType.isEmpty());
    }

    void setClearAndDeactivateSignals()
    {
        CSensorDb cDb;
        CSignalLog cLog(&cDb);
        // The underscore variant stores the entry and signals the alias but leaves out the update,
        // which here comes only from the following SetSensorDbEntry().
        cDb._setSensorDbEntry(3, "ZRM-Z00", "7", "", "<name>", true);
        cDb.SetSensorDbEntry(4, "ZRM-Z01", "8", "h", "Probe", true);
        QCOMPARE(cLog.m_lstLog, QStringList({"alias ZRM-Z00|7||", "alias ZRM-Z01|8|h|Probe", "updated"}));
        cLog.m_lstLog.clear();
        cDb.DeactivateAllSensorsInDb();
        QCOMPARE(cLog.m_lstLog, QStringList("updated"));
        QVERIFY(!row(cDb, 3).bActive && !row(cDb, 4).bActive);
        cLog.m_lstLog.clear();
        cDb.ClearSensorDb();
        QCOMPARE(cLog.m_lstLog, QStringList({"alias ZRM-Z00|7||", "alias ZRM-Z01|8|h|", "updated"}));
        QVERIFY(row(cDb, 4).sAlias.isEmpty());
    }

    // A receiver may call back into the table from its signals.
    void receiverMayCallBack()
    {
        CSensorDb cDb;
        QString sSeen;
        // Sender and context are the same object in one thread, so the lambda runs inside
        // SetSensorDbEntry(). The new alias must be stored before the signal, and a non-recursive
        // lock held while emitting would deadlock here.
        connect(&cDb, &CSensorDb::updateAlias, &cDb,
                [&](const QString& sType, const QString& sSerial, const QString& sHost, const QString&) {
                    sSeen = cDb.GetAliasFromDb(sType, sSerial, sHost);
                });
        cDb.SetSensorDbEntry(0, "ZRM-Z00", "1", "", "Probe", false);
        QCOMPARE(sSeen, QString("Probe"));
    }

    // The scan thread records sensors while the GUI thread edits aliases and
    // stores the table, as the main window's settings do at any time.
    void scanThreadBesideAliasEdits()
    {
        CSensorDb cDb;
        QTemporaryDir cDir;
        QVERIFY(cDir.isValid());
        QSettings cStored(cDir.filePath("settings.ini"), QSettings::IniFormat);
        std::atomic<bool> bDone{false};
        QThread* pThread = QThread::create([&] {
            for (int i = 0; i < 500; ++i) {
                cDb.AddSensorToDb(QStringLiteral("T%1").arg(i), QStringLiteral("S%1").arg(i), QString(), true);
                // i / 2 is at most 249, so the lookup asks for a sensor that was added already and
                // still had room in the table.
                cDb.GetAliasFromDb(QStringLiteral("T%1").arg(i / 2), QStringLiteral("S%1").arg(i / 2), QString());
            }
            bDone = true;
        });
        pThread->start();
        while (!bDone) {
            for (int i = 0; i < CSensorDb::s_iEntries; ++i) {
                CRow cRow = row(cDb, i);
                // Leaving free entries alone is essential: the scan thread may fill the slot
                // between the read and the write back, and writing the empty row would erase its
                // sensor.
                if (cRow.sType.isEmpty())
                    continue;
                cDb.SetSensorDbEntry(i, cRow.sType, cRow.sSerial, cRow.sHost, "A" + cRow.sSerial.mid(1),
                                     cRow.bActive);
            }
            cDb.writeSettings(&cStored);
        }
        // bDone is set shortly before the thread ends, so the wait is still needed: a QThread must
        // not be deleted while running.
        QVERIFY(pThread->wait(10000));
        delete pThread;
        // Only one thread adds sensors, so the first 256 of the 500 land in order, T0 at 0 to T255
        // at 255; the others are refused.
        for (int i = 0; i < CSensorDb::s_iEntries; ++i) {
            const CRow cRow = row(cDb, i);
            QVERIFY2(!cRow.sType.isEmpty(), qPrintable(QString::number(i)));
            const QString sNumber = QString::number(i);
            QCOMPARE(cRow.sType, "T" + sNumber);
            QCOMPARE(cRow.sSerial, "S" + sNumber);
            // The editing loop may stop before it has seen the newest entries, so the placeholder
            // is as valid as the edited alias.
            QVERIFY2(cRow.sAlias == "<name>" || cRow.sAlias == "A" + sNumber, qPrintable(cRow.sAlias));
        }
        QVERIFY(!cDb.AddSensorToDb("T600", "S600", "", true));
    }
};

QTEST_GUILESS_MAIN(TestRememberSensors)
#include "tst_remembersensors.moc"
