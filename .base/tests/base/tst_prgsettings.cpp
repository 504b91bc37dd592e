/*
 * Checks how the settings object is read from and written to the SpecialFn group of an INI file.
 * One test stores raw values and looks at what reading makes of them; the other stores a filled
 * object and compares it with a second one read from the same file. Each uses a file in its own
 * temporary folder, and the writing QSettings is destroyed before another one reads.
 */
#include "CPrgSettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

namespace {

typedef QMap<QString, QVariant> Keys;

CPrgSettings readFrom(const QString& sFile, const Keys& cKeys)
{
    {
        // The inner scope matters: the destructor of QSettings writes pending changes out before
        // the file is opened again for reading.
        QSettings cOut(sFile, QSettings::IniFormat);
        for (auto it = cKeys.cbegin(); it != cKeys.cend(); ++it)
            cOut.setValue("SpecialFn/" + it.key(), it.value());
    }
    QSettings cIn(sFile, QSettings::IniFormat);
    CPrgSettings c;
    c.read(cIn);
    return c;
}

} // namespace

Q_DECLARE_METATYPE(Keys)

class TestPrgSettings : public QObject
{
    Q_OBJECT

private slots:
    // The numbers a file gives, taken at the nearest limit of the preference dialog.
    void numbersWithinLimits_data()
    {
        QTest::addColumn<Keys>("cKeys");
        QTest::addColumn<QVector<int>>("aiExpected"); // points, update time, width, height, time-outs
        // With no key stored these are the defaults. The other rows show them again for the keys
        // they leave out, such as 10000 for the measurement time-out.
        QTest::newRow("empty file") << Keys() << QVector<int>{500, 100, 800, 600, 15000, 10000};
        QTest::newRow("above") << Keys{{"set.trace.points", 2500}, {"set.trace.urate", 1001},
                                       {"set.ctc.width", 90000}, {"set.ctc.height", 2001}}
                               << QVector<int>{2000, 1000, 2048, 2000, 15000, 10000};
        // The time-out is not limited: -1 comes back as -1, while -5 for the update time is raised
        // to 0.
        QTest::newRow("below") << Keys{{"set.trace.points", 99}, {"set.trace.urate", -5}, {"set.ctc.width", 0},
                                       {"set.ctc.height", -1}, {"set.sensor.timo", -1}}
                               << QVector<int>{100, 0, 320, 250, -1, 10000};
        // Text that is no number counts as 0 and is then limited: points 0 become 100, width 0
        // becomes 320, and the unlimited time-out stays 0. The second 100 is the default update
        // time, as that key is absent.
        QTest::newRow("no numbers") << Keys{{"set.trace.points", "many"}, {"set.ctc.width", "@Size(1 2)"},
                                            {"set.meas.timo", ""}}
                                    << QVector<int>{100, 100, 320, 600, 15000, 0};
    }

    void numbersWithinLimits()
    {
        QFETCH(Keys, cKeys);
        QFETCH(QVector<int>, aiExpected);
        QTemporaryDir cDir;
        const CPrgSettings c = readFrom(cDir.filePath("settings"), cKeys);
        QCOMPARE((QVector<int>{c.iTracePoints, c.iTraceURate, c.iCtcWidth, c.iCtcHeight, c.iSensorTimo, c.iMeasTimo}),
                 aiExpected);
    }

    // What is written reads back the same, the flags as the integers 0 and 1.
    void writtenReadsBack()
    {
        // The limited numbers must lie within the limits that reading applies, or they would come
        // back changed; 2048 and 250 lie exactly on theirs.
        CPrgSettings c;
        c.bEnableSensorTimo = true;
        c.iSensorTimo = 1234;
        c.iMeasTimo = -7;
        c.bDisableTraceTransparency = true;
        c.iTraceURate = 999;
        c.bEnableTracePoints = true;
        c.iTracePoints = 101;
        // Semicolon, equals sign and line break have a meaning in an INI file, so this text comes
        // back whole only if it is escaped.
        c.sOptions = "debug;@at=start\nsecond line";
        c.bCtcCustomSize = true;
        c.iCtcWidth = 2048;
        c.iCtcHeight = 250;
        c.bDisableAntiAliasing = true;
        c.sListSep = ",";
        c.iTracePConv = -3;
        QTemporaryDir cDir;
        const QString sFile = cDir.filePath("settings");
        {
            QSettings cOut(sFile, QSettings::IniFormat);
            c.write(cOut);
        }
        QSettings cIn(sFile, QSettings::IniFormat);
        // Looks at the stored text itself, because a bool handed to QSettings directly would be
        // stored as "true" or "false".
        QCOMPARE(cIn.value("SpecialFn/enable.sensor.timo").toString(), QString("1"));
        QCOMPARE(cIn.value("SpecialFn/disable.lcd").toString(), QString("0"));
        CPrgSettings cBack;
        cBack.read(cIn);
        // Ties references to the fields so that one comparison covers them; a new setting is not
        // checked until it is added to this list.
        const auto fields = [](const CPrgSettings& s) {
            return std::tie(s.bEnableSensorTimo, s.iSensorTimo, s.bEnableMeasTimo, s.iMeasTimo,
                            s.bDisableTraceTransparency, s.bEnableTraceURate, s.iTraceURate, s.bEnableTracePoints,
                            s.iTracePoints, s.sOptions, s.bCtcNoInvert, s.bCtcCustomSize, s.iCtcWidth, s.iCtcHeight,
                            s.bDisableLcd, s.bDisableAntiAliasing, s.sListSep, s.iTracePConv);
        };
        QVERIFY(fields(cBack) == fields(c));
    }
};

QTEST_GUILESS_MAIN(TestPrgSettings)
#include "tst_prgsettings.moc"
