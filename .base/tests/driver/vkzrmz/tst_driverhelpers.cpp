#include "CClock.h"
#include "CommaLocale.h"
#include "MemTrace.h"
#include "StringHelpers.h"

#include <QtTest>

#include <cstring>

class TestDriverHelpers : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        CloseMemTrace();
        CClock::reset();
    }

    void traceKeepsTheFirst200Lines()
    {
        OpenMemTrace();
        for (int i = 0; i < 250; ++i)
            TraceMem("line %d", i);
        const char* const* pLines = GetMemTrace();
        QVERIFY(pLines);
        for (int i = 0; i < 200; ++i) {
            const QByteArray cLine(pLines[i]);
            QVERIFY2(cLine.endsWith("\t: line " + QByteArray::number(i)), cLine);
        }
        QCOMPARE(pLines[200], static_cast<const char*>(nullptr));
    }

    void traceLinesStartWithTheClock()
    {
        CClock::setManual(true);
        OpenMemTrace();
        TraceMem("ZrmOpenDriver() returns 0x%08x", 0u);
        const char* const* pLines = GetMemTrace();
        QCOMPARE(QByteArray(pLines[0]),
                 QByteArray::number(CClock::nowNs()) + "\t: ZrmOpenDriver() returns 0x00000000");
        QCOMPARE(QByteArray(pLines[1]), QByteArray());
    }

    void closedTraceTakesNothing()
    {
        TraceMem("dropped");
        QCOMPARE(GetMemTrace(), static_cast<const char* const*>(nullptr));
        OpenMemTrace();
        TraceMem("first run");
        // Opening again starts an empty trace.
        OpenMemTrace();
        QCOMPARE(QByteArray(GetMemTrace()[0]), QByteArray());
        CloseMemTrace();
        QCOMPARE(GetMemTrace(), static_cast<const char* const*>(nullptr));
    }

    void longTraceMessagesAreCut()
    {
        OpenMemTrace();
        TraceMem("%s", QByteArray(300, 'x').constData());
        const QByteArray cLine(GetMemTrace()[0]);
        const QByteArray cMessage = cLine.mid(cLine.indexOf("\t: ") + 3);
        QCOMPARE(cMessage, QByteArray(199, 'x'));
    }

    void dblstrFormatsWithAPoint_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("fixed") << "%.2f" << 3.5 << 32 << "3.50";
        QTest::newRow("exponent") << "%e" << 1e9 << 80 << "1.000000e+09";
        QTest::newRow("cut to size - 1") << "%.4f" << 3.14159 << 4 << "3.1";
        QTest::newRow("size 1 gives empty") << "%f" << 1.0 << 1 << "";
        QTest::newRow("comma in the format") << "%.1f,V" << 2.0 << 32 << "2.0.V";
    }

    void dblstrFormatsWithAPoint()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(int, size);
        QFETCH(QString, text);
        char szBuffer[96];
        std::memset(szBuffer, '#', sizeof(szBuffer));
        QCOMPARE(C_dblstr(value, format.toLatin1().constData(), szBuffer, size), szBuffer);
        QCOMPARE(QString::fromLatin1(szBuffer), text);
        // Nothing is written beyond the given size.
        QCOMPARE(szBuffer[size], '#');
    }

    void dblstrIgnoresADecimalCommaLocale()
    {
        CCommaLocale cLocale;
        if (!cLocale.enter())
            QSKIP(qPrintable("no decimal-comma locale: " + cLocale.error()));
        char szBuffer[80];
        QCOMPARE(QByteArray(C_dblstr(3.5, "%.2f", szBuffer, sizeof(szBuffer))), QByteArray("3.50"));
        QCOMPARE(QByteArray(C_dblstr(-2.5e-7, "%e", szBuffer, sizeof(szBuffer))), QByteArray("-2.500000e-07"));
    }

    void stristrFindsIgnoringCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("offset");  // -1: not found
        QTest::newRow("inside") << "Measuring" << "SURING" << 3;
        QTest::newRow("empty pattern") << "Measuring" << "" << 0;
        QTest::newRow("empty both") << "" << "" << 0;
        QTest::newRow("first of two") << "abcABC" << "cab" << 2;
        QTest::newRow("longer than the text") << "ab" << "abc" << -1;
        QTest::newRow("absent") << "Measuring" << "xyz" << -1;
    }

    void stristrFindsIgnoringCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(int, offset);
        const QByteArray cText = text.toLatin1();
        const char* pFound = stristr(cText.constData(), pattern.toLatin1().constData());
        QCOMPARE(pFound ? int(pFound - cText.constData()) : -1, offset);
    }

    void stricmpComparesInUpperCase_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("result");
        QTest::newRow("smaller") << QByteArray("abc") << QByteArray("ABD") << -1;
        QTest::newRow("equal but case") << QByteArray("ABC") << QByteArray("abc") << 0;
        QTest::newRow("larger") << QByteArray("ABD") << QByteArray("abc") << 1;
        QTest::newRow("prefix") << QByteArray("ab") << QByteArray("abc") << -1;
        QTest::newRow("longer") << QByteArray("abc") << QByteArray("AB") << 1;
        // "_" lies between the upper- and the lower-case letters.
        QTest::newRow("upper case decides") << QByteArray("_") << QByteArray("a") << 1;
        QTest::newRow("null first") << QByteArray() << QByteArray("a") << -1;
        QTest::newRow("null second") << QByteArray("a") << QByteArray() << 1;
        QTest::newRow("both null") << QByteArray() << QByteArray() << 0;
    }

    void stricmpComparesInUpperCase()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, result);
        QCOMPARE(STRICMP(a.isNull() ? nullptr : a.constData(), b.isNull() ? nullptr : b.constData()), result);
    }

    void tokenizerSplitsAtTheSeparator_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<char>("separator");
        QTest::addColumn<QList<QByteArray>>("tokens");
        QTest::newRow("quoted") << QByteArray("\"A:B:C\"") << ':' << QList<QByteArray>{ "A", "B", "C" };
        QTest::newRow("empty field") << QByteArray("A::B") << ':' << QList<QByteArray>{ "A", "", "B" };
        QTest::newRow("trailing separator") << QByteArray("A,B,") << ',' << QList<QByteArray>{ "A", "B" };
        QTest::newRow("no separator") << QByteArray("ZRM-Z81") << ',' << QList<QByteArray>{ "ZRM-Z81" };
        QTest::newRow("lone quote kept") << QByteArray("\"") << ':' << QList<QByteArray>{ "\"" };
        QTest::newRow("empty quotes") << QByteArray("\"\"") << ':' << QList<QByteArray>{};
        QTest::newRow("separator NUL") << QByteArray("AB") << '\0' << QList<QByteArray>{ "AB" };
    }

    void tokenizerSplitsAtTheSeparator()
    {
        QFETCH(QByteArray, text);
        QFETCH(char, separator);
        QFETCH(QList<QByteArray>, tokens);
        tag_strToken* pToken = Tokenizer(text.constData(), separator);
        QList<QByteArray> cFound;
        while (HasMoreTokens(pToken) && cFound.size() <= tokens.size())
            cFound << QByteArray(GetNextToken(pToken));
        QCOMPARE(cFound, tokens);
        QCOMPARE(FinishTokenizer(pToken), 0);
    }

    void tokenizerWithoutTextGivesNothing()
    {
        tag_strToken* pToken = Tokenizer(nullptr, ':');
        QVERIFY(!HasMoreTokens(pToken));
        QCOMPARE(GetNextToken(pToken), static_cast<char*>(nullptr));
        QCOMPARE(FinishTokenizer(pToken), 0);
        QCOMPARE(GetNextToken(nullptr), static_cast<char*>(nullptr));
        QVERIFY(!HasMoreTokens(nullptr));
    }
};

QTEST_GUILESS_MAIN(TestDriverHelpers)
#include "tst_driverhelpers.moc"
