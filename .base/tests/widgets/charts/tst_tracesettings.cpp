/*
 * Checks how the chart stores its state in a QSettings file, how it reads it back and how it
 * exports its trace as text. The settings tests write or hand-craft an ini file, read it into a
 * fresh or deliberately changed chart and compare fields, menu actions and signals. The export
 * tests write real files and check their contents, and that a failed export leaves the disk as it
 * was. Files go to one temporary directory shared by the tests, so each test uses its own file
 * names.
 */
#include "TraceProbe.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

class TestTraceSettings : public QObject
{
    Q_OBJECT

private:
    // The directory and its files are removed when the test object is destroyed.
    QTemporaryDir m_cDir;

    QString iniFile(const QString &sName) const { return m_cDir.filePath(sName + QStringLiteral(".ini")); }

private slots:
    // The prefix goes before each group name, so that two users of the chart can share one store
    // without mixing their values.
    void groupsAndKeysOnDisk_data()
    {
        QTest::addColumn<QString>("sPrefix");
        QTest::newRow("trace window") << QString();
        QTest::newRow("three antennas") << QStringLiteral("OTA");
    }
    void groupsAndKeysOnDisk()
    {
        QFETCH(QString, sPrefix);
        const QString sFile = iniFile(QStringLiteral("keys") + sPrefix);
        CTraceAccess cWritten;
        cWritten.SetLinearMode(true);
        cWritten.dCsrH[0] = 0.02;
        cWritten.tMarker.bDeltaEnabled[3] = true;
        cWritten.tMarker.dDeltaExclTime[3] = 1e-5;
        {
            // The inner scope matters: the destructor of QSettings writes pending changes to the
            // file before the next object opens it.
            QSettings cStore(sFile, QSettings::IniFormat);
            cWritten.writeSettings(&cStore, sPrefix);
        }
        QSettings cStore(sFile, QSettings::IniFormat);
        QCOMPARE(cStore.childGroups(),
                 (QStringList{sPrefix + "TraceMarkers", sPrefix + "TraceReadings", sPrefix + "TraceView"}));
        cStore.beginGroup(sPrefix + "TraceReadings");
        QCOMPARE(cStore.childKeys(), (QStringList{"read.stat.info", "read.stat.right"}));
        cStore.endGroup();
        cStore.beginGroup(sPrefix + "TraceView");
        QCOMPARE(cStore.childKeys().size(), 14);
        QCOMPARE(cStore.value("trcv.val.linmode").toInt(), 1);
        QCOMPARE(cStore.value("trcv.val.ylogmax").toDouble(), 20.0);
        // The log range is stored although the chart is in linear mode, so both ranges survive a
        // restart.
        QCOMPARE(cStore.value("trcv.val.ylogmin").toDouble(), -60.0);
        // Line keys count from 1, so csrh1 is dCsrH[0]. Marker keys count from 0, so dmkr3 below
        // is bDeltaEnabled[3].
        QCOMPARE(cStore.value("trcv.val.csrh1").toDouble(), 0.02);
        QCOMPARE(cStore.value("trcv.val.tren1").toInt(), 1);
        cStore.endGroup();
        cStore.beginGroup(sPrefix + "TraceMarkers");
        // Four common keys and seven for each of the four delta markers, 32 together.
        QCOMPARE(cStore.childKeys().size(), 4 + 4 * 7);
        QCOMPARE(cStore.value("tm.en.dmkr3").toInt(), 1);
        QCOMPARE(cStore.value("tm.val.dexcl3").toDouble(), 1e-5);
        cStore.endGroup();

        // Read back into a new chart: linear mode with the lines in W.
        CTraceAccess cRead;
        QSignalSpy cMode(&cRead, &CWidgetTrace::scaling_mode_changed);
        // QSettings groups nest, so the store must be back at its top level here. An open group
        // would make the chart look in the wrong place.
        cRead.readSettings(&cStore, sPrefix);
        QVERIFY(cRead.m_bLinear);
        QCOMPARE(cRead.dYMax, 0.1);
        QCOMPARE(cRead.dYMin, 0.0);
        QCOMPARE(cRead.dCsrH[0], 0.02);
        QVERIFY(cRead.pActLin->isChecked());
        QVERIFY(!cRead.pActLog->isChecked());
        QVERIFY(cRead.tMarker.bDeltaEnabled[3]);
        // One signal for the whole reading, by which an owner can follow the mode.
        QCOMPARE(cMode.count(), 1);
        // Another prefix finds nothing of it.
        CTraceAccess cOther;
        cOther.readSettings(&cStore, sPrefix.isEmpty() ? QStringLiteral("OTA") : QString());
        QVERIFY(!cOther.m_bLinear);
    }

    // The chart is first changed away from its defaults. Reading an empty store must then put the
    // defaults back rather than leave the present values standing.
    void emptyStoreGivesDefaults()
    {
        QSettings cStore(iniFile("empty"), QSettings::IniFormat);
        CTraceAccess cChart;
        cChart.SetCsrEn(true, true);
        cChart.pActLevelLines->setChecked(true);
        cChart.pActTrace[2]->setChecked(true);
        cChart.bRecompute = false;
        // QAction::setChecked sends toggled but not triggered. A count of zero thus shows that
        // reading sets the check marks without running the menu commands.
        int iSlotRuns = 0;
        connect(cChart.pActLevelLines, &QAction::triggered, [&iSlotRuns]() { ++iSlotRuns; });
        connect(cChart.pActTrace[2], &QAction::triggered, [&iSlotRuns]() { ++iSlotRuns; });
        QSignalSpy cMode(&cChart, &CWidgetTrace::scaling_mode_changed);
        cChart.readSettings(&cStore, QString());
        QCOMPARE(cMode.count(), 1);
        // The signal carries the mode, the top and the span: 20 - (-80) = 100 dB.
        QCOMPARE(cMode.at(0).at(0).toBool(), false);
        QCOMPARE(cMode.at(0).at(1).toDouble(), 20.0);
        QCOMPARE(cMode.at(0).at(2).toDouble(), 100.0);
        QCOMPARE(cChart.dYLogMin, -80.0);
        QCOMPARE(cChart.dYLinMax, 0.1);
        QCOMPARE(cChart.dYLinMin, 0.0);
        QCOMPARE(cChart.dCsrH[0], 0.0);
        QCOMPARE(cChart.dCsrV[1], 0.0);
        QCOMPARE(cChart.bTraceEnable[0], true);
        QCOMPARE(cChart.bTraceEnable[2], false);
        QVERIFY(!cChart.bCsrHEn);
        QVERIFY(!cChart.bCsrVEn);
        QVERIFY(!cChart.tMarker.bRefEnabled);
        QVERIFY(!cChart.pActLevelLines->isChecked());
        QVERIFY(!cChart.pActTrace[2]->isChecked());
        QVERIFY(cChart.pActShowStatus->isChecked());
        QCOMPARE(iSlotRuns, 0);
        QVERIFY(cChart.bRecompute);
    }

    // A bad number is replaced by the default for its key. If the bottom is then not below the
    // top, the bottom falls back to its default, and if that does not help, both ends do.
    void rangeRepairAndBadNumbers_data()
    {
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<QString>("sValue");
        QTest::addColumn<QString>("sKey2");
        QTest::addColumn<QString>("sValue2");
        QTest::addColumn<bool>("bLinear");
        QTest::addColumn<double>("dTop");
        QTest::addColumn<double>("dBottom");
        // The top of -50 is kept, since the default bottom of -80 lies below it. In the next row a
        // top of -90 lies under -80 as well, so the whole default range is used.
        QTest::newRow("-50/-40") << "ylogmax" << "-50" << "ylogmin" << "-40" << false << -50.0 << -80.0;
        QTest::newRow("-90/-40") << "ylogmax" << "-90" << "ylogmin" << "-40" << false << 20.0 << -80.0;
        QTest::newRow("lin 0/0") << "ylinmax" << "0" << "ylinmin" << "0" << true << 0.1 << 0.0;
        QTest::newRow("NaN top") << "ylogmax" << "nan" << "ylogmin" << "-40" << false << 20.0 << -40.0;
        QTest::newRow("inf bottom") << "ylogmax" << "0" << "ylogmin" << "-inf" << false << 0.0 << -80.0;
        QTest::newRow("text bottom") << "ylinmax" << "0.5" << "ylinmin" << "abc" << true << 0.5 << 0.0;
    }
    void rangeRepairAndBadNumbers()
    {
        QFETCH(QString, sKey);
        QFETCH(QString, sValue);
        QFETCH(QString, sKey2);
        QFETCH(QString, sValue2);
        QFETCH(bool, bLinear);
        const QString sFile = iniFile(QStringLiteral("repair"));
        {
            QFile cFile(sFile);
            QVERIFY(cFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Written as plain text so that nan, inf and words reach the reader exactly as they
            // stand. The first arg call fills %1, and the one with four strings then fills %2 to
            // %5.
            cFile.write(QStringLiteral("[TraceView]\ntrcv.val.linmode=%1\ntrcv.val.%2=%3\ntrcv.val.%4=%5\n"
                                       "trcv.val.csrh1=nan\n[TraceMarkers]\ntm.val.dlev0=inf\n")
                            .arg(int(bLinear))
                            .arg(sKey, sValue, sKey2, sValue2)
                            .toLatin1());
        }
        QSettings cStore(sFile, QSettings::IniFormat);
        CTraceAccess cChart;
        cChart.readSettings(&cStore, QString());
        QCOMPARE(cChart.m_bLinear, bLinear);
        QTEST(cChart.dYMax, "dTop");
        QTEST(cChart.dYMin, "dBottom");
        // These two entries are not finite in every row, so lines and markers are covered as well
        // as the range.
        QCOMPARE(cChart.dCsrH[0], 0.0);
        QCOMPARE(cChart.tMarker.dDeltaLevel[0], 0.0);
    }

    void exportThreePoints()
    {
        CTraceAccess cChart;
        cChart.SetTStart(-0.0005);
        cChart.SetTrigT(0.0);
        // 0.1 ms per division makes a 1 ms axis. Three points have two gaps, so the times are 0,
        // 0.5 and 1 ms, counted from the first point and not from the start time.
        cChart.SetTDiv(0.0001);
        cChart.setOffsetdBm(10.0); // not applied to the export
        cChart.SetLinearMode(true);
        const double av[3] = {1e-3, 2e-3, 0.5};
        const double pk[3] = {1.5e-3, 2.5e-3, 0.75};
        const double rnd[3] = {1e-6, 2e-6, 3e-6};
        cChart.SetTraceData(3, av, pk, rnd);
        const QString sFile = m_cDir.filePath("trace.csv");
        QVERIFY(cChart.save_data(sFile, ";"));

        // A real CSV parser reads the file, so the test also covers the separator and line ends.
        // Joining with a bar keeps the space after each separator visible in the expected rows.
        const QString sScript = QStringLiteral(
            "import csv, sys\n"
            "for row in csv.reader(open(sys.argv[1], newline=''), delimiter=';'):\n"
            "    print('|'.join(row))\n");
        QProcess cPython;
        cPython.start(QStringLiteral("python3"), {QStringLiteral("-c"), sScript, sFile});
        // -1 waits without a time limit; the result is also false if python3 could not be started.
        QVERIFY2(cPython.waitForFinished(-1), "python3 did not finish");
        QCOMPARE(cPython.exitCode(), 0);
        const QStringList cRows = QString::fromUtf8(cPython.readAllStandardOutput()).split('\n');
        // The empty third row is the blank line between the header and the samples. The last one
        // comes from splitting after the final line end.
        const QStringList cExpected = {
            "StartTime /s| TriggerTime /s| TimeDiv /s| Points",
            "-0.0005| 0| 0.0001| 3",
            "",
            "Sample| Time /s| Av /W| Pk /W| Rnd /W",
            "1| 0| 0.001| 0.0015| 1e-06",
            "2| 0.0005| 0.002| 0.0025| 2e-06",
            "3| 0.001| 0.5| 0.75| 3e-06",
            ""};
        QCOMPARE(cRows, cExpected);
    }

    void exportFailuresLeaveFiles()
    {
        const QString sFile = m_cDir.filePath("kept.csv");
        {
            QFile cFile(sFile);
            QVERIFY(cFile.open(QIODevice::WriteOnly));
            cFile.write("older data\n");
        }
        CTraceAccess cChart;
        // A chart without data must fail before the file is opened for writing, as opening it
        // would already empty it.
        QVERIFY(!cChart.save_data(sFile, ";"));
        QFile cFile(sFile);
        QVERIFY(cFile.open(QIODevice::ReadOnly));
        QCOMPARE(cFile.readAll(), QByteArray("older data\n"));

        const double av[1] = {1e-3};
        // Without peak and random arrays the average value is written in all three columns, as the
        // last check shows.
        cChart.SetTraceData(1, av, nullptr, nullptr);
        // The export does not create missing folders; it fails and leaves nothing behind.
        QVERIFY(!cChart.save_data(m_cDir.filePath("missing/folder/trace.csv"), ";"));
        QVERIFY(!QFile::exists(m_cDir.filePath("missing")));

        // One point: its time is 0.
        const QString sOne = m_cDir.filePath("one.csv");
        QVERIFY(cChart.save_data(sOne, ","));
        QFile cOne(sOne);
        QVERIFY(cOne.open(QIODevice::ReadOnly | QIODevice::Text));
        // Index 4 is the first sample, after two header lines, the blank line and the column
        // titles.
        QCOMPARE(QString::fromLatin1(cOne.readAll()).split('\n').at(4), QStringLiteral("1, 0, 0.001, 0.001, 0.001"));
    }
};

QTEST_MAIN(TestTraceSettings)
#include "tst_tracesettings.moc"
