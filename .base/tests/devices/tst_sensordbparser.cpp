/*
 * Feeds small data base texts to CSensorDbParser::parse and checks the column entries it yields,
 * what it logs and the messages it gives for bad input. Texts that should parse go through one
 * helper that returns the entries, while bad texts come from a data table and are passed to the
 * parser directly. A log capture shared by the tests is emptied before each of them, so a logged
 * header value found in it comes from the text just parsed.
 */
#include "CLogCapture.h"
#include "CSensorDbParser.h"

#include <QtTest>

#include <limits>

typedef QList<CZrmZDeviceDb::DbEntry> Entries;

class TestSensorDbParser : public QObject
{
    Q_OBJECT

private:
    CLogCapture m_cLog;

    // A static helper that returns a value cannot use QVERIFY, which leaves its function with a
    // plain return. A parse error is therefore written as a warning, and the comparisons in the
    // calling test are left to fail.
    static Entries parseOk(const QString& sText)
    {
        Entries cEntries;
        QString sError;
        if (!CSensorDbParser::parse(sText, cEntries, sError))
            qWarning("unexpected parse error: %s", qPrintable(sError));
        return cEntries;
    }

    static QStringList names(const Entries& cEntries)
    {
        QStringList cNames;
        for (const CZrmZDeviceDb::DbEntry& cEntry : cEntries)
            cNames << cEntry.sName;
        return cNames;
    }

private slots:
    // Qt Test runs this before each test function and before each data row.
    void init() { m_cLog.take(); }

    void readsKeysTypesAndValues()
    {
        // Names and types are split at blanks and tabs, data rows at commas. The comma inside a
        // type is part of it: DBL,9 is a double with the exponent 9. The second .LIST starts a new
        // block whose columns are added after those of the first.
        const Entries cEntries = parseOk(".VERSION 3.1  beta\n"
                                         ".LIST\n"
                                         "NAME\tCOUNT  FREQ   APER  ODD\n"
                                         "STR INT\tDBL,9 DBL,-3 XYZ\n"
                                         "\"ZRM-Z00\", 7, 1.5, 250, anything\n"
                                         "  ZRM-Z81 ,abc, abc, 1e3, x , ignored extra field\n"
                                         ".LIST\n"
                                         "LEVEL GAIN  FLAG\n"
                                         "DBL,  DBL,x INT// a comment right after the last type\n"
                                         "2.5,  3,    -1\n");
        QCOMPARE(names(cEntries), QStringList({"NAME", "COUNT", "FREQ", "APER", "ODD", "LEVEL", "GAIN", "FLAG"}));

        struct Expected
        {
            int iType;
            int iExp;
            QVariantList cValues;
        };
        // One element for each column, its values in row order. The exponent scales what was read:
        // 1.5 with 9 gives 1.5e9, 250 with -3 gives 0.25 and 1e3 with -3 gives 1.0. Text that is
        // no number reads as 0, a missing or unreadable exponent counts as 0, and a column of
        // unknown type keeps an invalid value for each row.
        const QVector<Expected> cExpected = {
            {CZrmZDeviceDb::TYPE_STRING, 0, {QString("ZRM-Z00"), QString("ZRM-Z81")}},
            {CZrmZDeviceDb::TYPE_INT, 0, {7, 0}},
            {CZrmZDeviceDb::TYPE_DOUBLE, 9, {1.5e9, 0.0}},
            {CZrmZDeviceDb::TYPE_DOUBLE, -3, {0.25, 1.0}},
            {CZrmZDeviceDb::TYPE_NONE, 0, {QVariant(), QVariant()}},
            {CZrmZDeviceDb::TYPE_DOUBLE, 0, {2.5}},
            {CZrmZDeviceDb::TYPE_DOUBLE, 0, {3.0}},
            {CZrmZDeviceDb::TYPE_INT, 0, {-1}},
        };
        for (int i = 0; i < cExpected.size(); ++i) {
            const CZrmZDeviceDb::DbEntry& cEntry = cEntries.at(i);
            QCOMPARE(cEntry.iType, cExpected.at(i).iType);
            QCOMPARE(cEntry.iExp, cExpected.at(i).iExp);
            QCOMPARE(cEntry.cValues.size(), cExpected.at(i).cValues.size());
            for (int j = 0; j < cEntry.cValues.size(); ++j) {
                const QVariant& cValue = cEntry.cValues.at(j);
                // The type is compared on its own, because QVariant can treat an int and a double
                // of the same value as equal.
                QCOMPARE(cValue.userType(), cExpected.at(i).cValues.at(j).userType());
                QCOMPARE(cValue, cExpected.at(i).cValues.at(j));
            }
        }
        QVERIFY(m_cLog.take().contains("Version: 3.1  beta"));
    }

    void extremeExponentsScaleWithoutOverflow()
    {
        // The lowest int as an exponent once overflowed when it was negated.
        const Entries cEntries = parseOk(".LIST\nLOW HIGH\nDBL,-2147483648 DBL,2147483647\n1.5, 1.5\n0, -2\n");
        QCOMPARE(names(cEntries), QStringList({"LOW", "HIGH"}));
        QCOMPARE(cEntries.at(0).iExp, std::numeric_limits<int>::min());
        // 1.5 times ten to the lowest int is far below the smallest double, so it becomes 0.
        QCOMPARE(cEntries.at(0).cValues, QVector<QVariant>({0.0, 0.0}));
        QCOMPARE(cEntries.at(1).cValues.at(0).toDouble(), std::numeric_limits<double>::infinity());
        // Scaling past the range of a double keeps the sign: 1.5 gives plus infinity, -2 gives
        // minus infinity.
        QCOMPARE(cEntries.at(1).cValues.at(1).toDouble(), -std::numeric_limits<double>::infinity());
    }

    void emptyFieldsDoNotCount()
    {
        // The empty field uses up no column, so b lands in B and the row is complete for two
        // columns.
        const Entries cEntries = parseOk(".LIST\nA B\nSTR STR\na,,b\n");
        QCOMPARE(cEntries.at(0).cValues, QVector<QVariant>({QString("a")}));
        QCOMPARE(cEntries.at(1).cValues, QVector<QVariant>({QString("b")}));
    }

    void headerLinesStandAnywhere()
    {
        // A header line between data rows does not end the list: 2 and 3 are still values of
        // column A.
        const Entries cEntries = parseOk(".LIST\nA\nINT\n1\n"
                                         ".PRODUCT  V&K Lumetra 2\n"
                                         "2\n"
                                         ".FILE Lumetra Sensor DB\n"
                                         "3\n");
        QCOMPARE(cEntries.at(0).cValues, QVector<QVariant>({1, 2, 3}));
        const QStringList cLog = m_cLog.take();
        QVERIFY(cLog.contains("Product: V&K Lumetra 2"));
        QVERIFY(cLog.contains("File: Lumetra Sensor DB"));
    }

    void longLinesGoOnAsTheNextLine()
    {
        // Two characters over the limit: the line is cut after s_iMaxLineLength characters and the
        // rest, bc, becomes a data row of its own.
        const QString sLong = QString(CSensorDbParser::s_iMaxLineLength, 'a') + "bc";
        // A line of exactly the limit must not leave an empty remainder, with or without the
        // carriage return that follows it here.
        const QString sExact = QString(CSensorDbParser::s_iMaxLineLength, 'd');
        const Entries cEntries = parseOk(".LIST\nA\nSTR\n" + sLong + "\n" + sExact + "\r\n");
        QCOMPARE(cEntries.at(0).cValues,
                 QVector<QVariant>({QString(CSensorDbParser::s_iMaxLineLength, 'a'), QString("bc"), sExact}));
    }

    void errorsNameTheLineAndLeaveNothing_data()
    {
        QTest::addColumn<QString>("sText");
        QTest::addColumn<QString>("sError");
        QTest::newRow("product") << "// c\n\n.PRODUCT Lumetro\n" << "Invalid product key in sensor data base. Line 3.";
        QTest::newRow("product without value") << ".PRODUCT\n" << "Invalid product key in sensor data base. Line 1.";
        QTest::newRow("file") << ".FILE Sensor Data\n" << "Invalid file key in sensor data base. Line 1.";
        QTest::newRow("row before any list") << ".VERSION 1\nZRM-Z00, 1\n" << "Invalid file content. Line 2.";
        QTest::newRow("key twice in a block") << ".LIST\nA B A\n" << "Reused key in list header. Line 2.";
        QTest::newRow("key of an earlier block")
            << ".LIST\nA\nINT\n1\n.LIST\nB A\nINT INT\n" << "Reused key in list header. Line 6.";
        QTest::newRow("too few types") << ".LIST\nA B\nINT\n" << "Invalid list header. Line 3.";
        // A blank ends a type, so the 9 no longer belongs to DBL and the row does not fit its
        // single key.
        QTest::newRow("exponent after a blank") << ".LIST\nA\nDBL, 9\n" << "Invalid list header. Line 3.";
        // Only a and b count, two values for three columns.
        QTest::newRow("empty field leaves too few")
            << ".LIST\nA B C\nSTR STR STR\na,,b\n" << "Incomplete list data block. Line 4.";
        QTest::newRow("lines counted with CR LF, tabs and long lines")
            << "// x\r\n\t\r\n.LIST\r\nA\r\nSTR\r\n" + QString(CSensorDbParser::s_iMaxLineLength, 'a') + "b\r\n"
                   + QString(CSensorDbParser::s_iMaxLineLength, 'c') + "\r\n.FILE x\r\n"
            << "Invalid file key in sensor data base. Line 9.";
    }
    void errorsNameTheLineAndLeaveNothing()
    {
        QFETCH(QString, sText);
        QFETCH(QString, sError);
        Entries cEntries = parseOk(".LIST\nEARLIER\nINT\n5\n"); // a previous result is emptied too
        QString sMessage;
        QVERIFY(!CSensorDbParser::parse(sText, cEntries, sMessage));
        QCOMPARE(sMessage, sError);
        // Holds also for rows such as the reused key of an earlier block, where a complete block
        // was read before the error.
        QVERIFY(cEntries.isEmpty());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSensorDbParser)
#include "tst_sensordbparser.moc"
