/*
 * Checks, without a sensor or a session, that the SCPI command table, the searches over it and the
 * command texts built from it agree. The row index ties them together: text leads to a row, a
 * group and parameter lead to the same row, and FormatCommand() uses that index both for the table
 * and for the value cache, whose entry tells the value's type. Many expected results are literal
 * row numbers, so inserting or moving a row means adjusting them here. The tests share one piece
 * of state, the decimal-comma locale, which cleanup() leaves again.
 */
#include "CommaLocale.h"
#include "CommandFormat.h"
#include "CommandTable.h"
#include "ScpiMatch.h"
#include "ValueCache.h"
#include "vkzrmz.h"

#include <QtTest>

#include <vector>

namespace {

// The start value -2 keeps an index that was never written apart from the -1 that means not found.
int rowOf(const char* pszText)
{
    qint32 iRow = -2;
    FindCommandRow(pszText, &iRow);
    return iRow;
}

// "NAME mask value|..." of a value list.
QString listText(const CValueListEntry* pList)
{
    // A list ends at the entry whose name is null. A null list gives an empty text, so a row
    // without a list can be compared with "".
    QStringList cEntries;
    for (; pList && pList->pszName; ++pList)
        cEntries << QString("%1 %2 %3").arg(pList->pszName).arg(pList->iMask).arg(pList->iApiValue);
    return cEntries.join('|');
}

} // namespace

class TestCommandTable : public QObject
{
    Q_OBJECT

private slots:
    // Needed here rather than at the end of a test, because a failed check or a skip returns early
    // and the comma locale would stay on for the next row. Without a locale entered, leave() does
    // nothing.
    void cleanup() { m_cCommaLocale.leave(); }

    void tableHas232RowsAndAnEndRow()
    {
        // Valid rows are 0 to 231. The array itself goes one further, to an end row with a null
        // long form, but CommandRow() does not hand that one out and returns null for 232 as for
        // -1.
        QCOMPARE(vkzrmz_GetNbOfCommands(), 232);
        QCOMPARE(CommandTable()[232].pszLongForm, static_cast<const char*>(nullptr));
        QCOMPARE(CommandRow(232), static_cast<const CCommandRow*>(nullptr));
        QCOMPARE(CommandRow(-1), static_cast<const CCommandRow*>(nullptr));
    }

    // Long form, its case variants and the short form all lead to the row's
    // group and parameter, and the group and parameter lead back to the row:
    // no row hides another one.
    void everyRowIsFoundByItsFormsAndNumbers()
    {
        for (int iRow = 0; iRow < vkzrmz_GetNbOfCommands(); ++iRow) {
            const CCommandRow& cRow = *CommandRow(iRow);
            const QByteArray cLong(cRow.pszLongForm);
            // Names the row in failure messages, as the loop has no data rows to do so.
            const QByteArray cAt = QByteArray::number(iRow) + " " + cLong;
            for (const QByteArray& cForm : { cLong, cLong.toUpper(), cLong.toLower(),
                                             QByteArray(CommandShortForm(iRow).c_str()) }) {
                // Set anew for each form, so a search that writes nothing cannot pass with the
                // index found before.
                qint32 iFound = -2;
                QVERIFY2(FindCommandRow(cForm.constData(), &iFound) == 0, cAt + " as " + cForm);
                // Must come before the next check, which dereferences CommandRow(iFound); for -1
                // that pointer is null.
                QVERIFY2(iFound >= 0, cAt + " as " + cForm);
                // Compares group and parameter, not the index itself; the check after the loop
                // ties the pair to exactly one row.
                QVERIFY2(CommandRow(iFound)->iGroup == cRow.iGroup && CommandRow(iFound)->iParameter == cRow.iParameter,
                         cAt + " as " + cForm + " finds " + CommandRow(iFound)->pszLongForm);
            }
            // Demands the very same index. If two rows shared a group and parameter, the search
            // could return only one of them, and the other would fail here.
            QVERIFY2(vkzrmz_GetIndexFromPacket(cRow.iGroup, cRow.iParameter) == iRow, cAt);
        }
    }

    void rowsHoldTheirCommands_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("longForm");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("parameter");
        QTest::newRow("first") << 0 << "CALibration:DATA" << 1 << 1;
        QTest::newRow("zeroing") << 10 << "CALibration:ZERO:AUTO" << 1 << 2;
        QTest::newRow("video bandwidth") << 15 << "SENSe:BWIDth:VIDeo" << 2 << 1;
        // COUN is all upper case in this long form, so it has no optional letters, unlike OFFSet
        // in the time gate rows.
        QTest::newRow("short node in the long form") << 26 << "SENSe:AVERage:COUN:AUTO" << 3 << 2;
        QTest::newRow("function") << 46 << "SENSe:FUNCtion" << 3 << 10;
        QTest::newRow("features") << 89 << "SYSTem:FEAT?" << 8 << 10;
        QTest::newRow("initiate") << 92 << "INIT:IMMediate" << 9 << 3;
        QTest::newRow("reset") << 107 << "*RST" << 11 << 1;
        QTest::newRow("identification") << 109 << "*IDN" << 11 << 3;
        // The code is part of the long form and has to be matched with it: another argument, as in
        // "SERV:UNL 0", finds no row.
        QTest::newRow("service unlock, default code") << 112 << "SERVice:UNL 7590" << 10 << 4;
        QTest::newRow("gate chopper") << 151 << "SENSe:POWer:TGAT:CHOP:STATe" << 100 << 1;
        QTest::newRow("gate 1 offset spelling") << 152 << "SENSe:POWer:TGAT1:OFFS:TIME" << 101 << 1;
    }

    void rowsHoldTheirCommands()
    {
        QFETCH(int, row);
        QFETCH(QString, longForm);
        QFETCH(int, group);
        QFETCH(int, parameter);
        const CCommandRow* pRow = CommandRow(row);
        QCOMPARE(QString(pRow->pszLongForm), longForm);
        QCOMPARE(int(pRow->iGroup), group);
        QCOMPARE(int(pRow->iParameter), parameter);
    }

    void timeGatesFollowTheirPattern()
    {
        // In the order of their parameter numbers, 1 to 5; %1 takes the gate number.
        const char* const pszForms[] = { "SENSe:POWer:TGAT%1:OFFSet:TIME", "SENSe:POWer:TGAT%1:TIME",
                                         "SENSe:POWer:TGAT%1:FREQuency", "SENSe:POWer:TGAT%1:EXCLude:MID:OFFSet",
                                         "SENSe:POWer:TGAT%1:EXCLude:MID:TIME" };
        for (int iGate = 1; iGate <= 16; ++iGate) {
            for (int iParameter = 1; iParameter <= 5; ++iParameter) {
                // Each gate takes five rows in sequence from row 152 on. Gate 10, parameter 2 is
                // 152 + 45 + 1 = 198, and gate 16, parameter 5 is 152 + 75 + 4 = 231, the last row
                // of the table.
                const int iRow = 152 + 5 * (iGate - 1) + iParameter - 1;
                const CCommandRow* pRow = CommandRow(iRow);
                // Gate 1's offset is the one row that departs from the pattern: it is spelled
                // OFFS, without the optional letters.
                const QString sExpected = (iGate == 1 && iParameter == 1)
                    ? QString("SENSe:POWer:TGAT1:OFFS:TIME")
                    : QString(pszForms[iParameter - 1]).arg(iGate);
                QCOMPARE(QString(pRow->pszLongForm), sExpected);
                // Group 100 itself belongs to the gate chopper in row 151, so gate 1 starts at
                // 101.
                QCOMPARE(int(pRow->iGroup), 100 + iGate);
                QCOMPARE(int(pRow->iParameter), iParameter);
                QCOMPARE(pRow->pValueList, static_cast<const CValueListEntry*>(nullptr));
            }
        }
    }

    void valueListsHoldNamesMasksAndValues_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("list");
        // The mask and the value are independent numbers and cannot be worked out from each other:
        // ONCE has mask 4 but value 3.
        QTest::newRow("on-off") << 24 << "OFF 1 0|ON 2 1|ONCE 4 3";
        QTest::newRow("zeroing") << 10 << "OFF 1 0|ON 2 1|ONCE 4 3|LFR 8 4|UFR 16 5";
        QTest::newRow("LED mode") << 6 << "USER 1 1|SENS 2 2";
        // EXT and EXT2 have the same masks and values here as in the longer trigger source list,
        // so the numbers start at 16 and not at 1.
        QTest::newRow("master port") << 8 << "EXT 16 1|EXT2 32 5";
        QTest::newRow("sync port") << 9 << "EXT 16 1|EXT2 32 5";
        QTest::newRow("spacing") << 21 << "LIN 1 0|LOG 2 1";
        QTest::newRow("averaging type") << 31 << "RES 1 0|NSR 2 1";
        QTest::newRow("trace averaging type") << 77 << "RES 1 0|NSR 2 1";
        QTest::newRow("averaging control") << 33 << "MOV 1 0|REP 2 1";
        // Value 5 and mask 16 are left out of the sequence. This gap is why formatting function 5
        // fails further down.
        QTest::newRow("function") << 46
            << "\"POWer:AVG\" 1 0|\"POWer:TSLot:AVG\" 2 2|\"POWer:BURSt:AVG\" 4 3|\"XTIMe:POWer\" 8 4|"
               "\"XPOWer:CCDFunction\" 32 6|\"XPOWer:PDFunction\" 64 7";
        QTest::newRow("auxiliary") << 49 << "NONE 1 0|MINMAX 2 1|RNDMAX 4 2";
        QTest::newRow("sampling") << 64 << "FREQ1 1 1|FREQ2 2 2";
        QTest::newRow("slope") << 101 << "POS 1 0|NEG 2 1";
        // The order of the list follows neither the values nor the alphabet: BUS, with value 0,
        // stands fourth.
        QTest::newRow("trigger source") << 102 << "HOLD 1 2|IMM 2 3|INT 4 4|BUS 8 0|EXT 16 1|EXT2 32 5";
        QTest::newRow("algorithm") << 124 << "HIST 1 0|INT 2 1|PEAK 8 3";
        QTest::newRow("gate chopper") << 151 << "OFF 1 0|ON 2 1|ONCE 4 3";
        QTest::newRow("video bandwidth has none") << 15 << "";
    }

    void valueListsHoldNamesMasksAndValues()
    {
        QFETCH(int, row);
        QFETCH(QString, list);
        QCOMPARE(listText(CommandRow(row)->pValueList), list);
    }

    void findCommandRowMatchesMandatoryLetters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::newRow("features") << "SYST:FEAT?" << 89;
        QTest::newRow("features, lower case") << "syst:feat?" << 89;
        QTest::newRow("short") << "SENS:AVER:COUN" << 25;
        QTest::newRow("long") << "SENSE:AVERAGE:COUNT" << 25;
        // The upper-case letters of the long form are mandatory, and any number of the optional
        // ones may follow in order. AVERA is therefore accepted, while AVE lacks the mandatory R
        // and AVERAGEX runs past the end.
        QTest::newRow("some optional letters") << "SENS:AVERA:COUN" << 25;
        // Nodes must match in number too: the extra AUTO leads to row 26, not to row 25, whose
        // nodes it begins with.
        QTest::newRow("a further node") << "SENS:AVER:COUN:AUTO" << 26;
        QTest::newRow("letter too many") << "SENS:AVERAGEX:COUN" << -1;
        QTest::newRow("mandatory letter missing") << "SENS:AVE:COUN" << -1;
        // Digits count as mandatory in this search, so a gate without its number matches no row.
        QTest::newRow("gate number left out") << "SENS:POW:TGAT:EXCL:MID:TIME" << -1;
        QTest::newRow("gate 16") << "SENS:POW:TGAT16:EXCL:MID:TIME" << 231;
        // The number is compared whole; stopping after TGAT1 would end at row 153.
        QTest::newRow("gate 10 is not gate 1") << "SENS:POW:TGAT10:TIME" << 198;
        QTest::newRow("gate 1 offset spelled short") << "SENS:POW:TGAT1:OFFS:TIME" << 152;
        // Row 152 is spelled OFFS with no optional letters, so the full word is a letter too many;
        // gate 2 has OFFSet and takes it.
        QTest::newRow("gate 1 offset spelled long") << "SENS:POW:TGAT1:OFFSET:TIME" << -1;
        QTest::newRow("gate 2 offset spelled long") << "SENS:POW:TGAT2:OFFSET:TIME" << 157;
        QTest::newRow("common command") << "*idn" << 109;
        QTest::newRow("service unlock") << "SERV:UNL 7590" << 112;
        QTest::newRow("service unlock, long") << "SERVICE:UNL 7590" << 112;
        QTest::newRow("service lock") << "SERV:UNL 0" << -1;
        QTest::newRow("text ends early") << "SENS" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void findCommandRowMatchesMandatoryLetters()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        qint32 iRow = -2;
        // The byte array is a temporary, but it lives until the end of this statement and so
        // through the call.
        const qint32 iStatus = FindCommandRow(text.toLatin1().constData(), &iRow);
        QCOMPARE(iRow, row);
        // A failed search does both: it returns the error and writes -1 over the caller's index.
        QCOMPARE(iStatus, row < 0 ? VKZRMZ_ERROR_COMMAND_NOT_FOUND : 0);
    }

    void findCommandRowWithoutText()
    {
        // Starts at 0, a valid row, so the -1 must have been written even for null text. The index
        // pointer may be null when only the status matters, as in the last check.
        qint32 iRow = 0;
        QCOMPARE(FindCommandRow(nullptr, &iRow), VKZRMZ_ERROR_COMMAND_NOT_FOUND);
        QCOMPARE(iRow, -1);
        QCOMPARE(FindCommandRow("SYST:INIT", nullptr), 0);
    }

    void indexFromPacketOfUnknownPairIsMinusOne()
    {
        QCOMPARE(vkzrmz_GetIndexFromPacket(8, 2), 84);
        // Group 8 exists, so this shows that a known group with an unknown parameter is not
        // enough.
        QCOMPARE(vkzrmz_GetIndexFromPacket(8, 99), -1);
        QCOMPARE(vkzrmz_GetIndexFromPacket(0, 0), -1);
        QCOMPARE(vkzrmz_GetIndexFromPacket(0xFFFF, 0xFFFF), -1);
    }

    void strCmpMandatoryComparesNodes_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        // Quotes are ignored, whether they stand on one side only or on both.
        QTest::newRow("quoted function, short") << QByteArray("\"POWer:AVG\"") << QByteArray("POW:AVG") << 0;
        QTest::newRow("quoted on both sides") << QByteArray("\"XTIMe:POWer\"") << QByteArray("\"XTIM:POW\"") << 0;
        QTest::newRow("full, other case") << QByteArray("POWer:AVG") << QByteArray("power:avg") << 0;
        QTest::newRow("name ignoring case") << QByteArray("ON") << QByteArray("on") << 0;
        // Only upper-case letters make up the short form here, so TGAT16 equals TGAT.
        // FindCommandRow() is stricter and wants the digits.
        QTest::newRow("upper-case letters alone") << QByteArray("TGAT16") << QByteArray("TGAT") << 0;
        // Here it is stricter than FindCommandRow(): a node matches in full or in its short form,
        // and POWE, halfway between, counts as different.
        QTest::newRow("partly shortened") << QByteArray("POWer") << QByteArray("POWE") << 1;
        QTest::newRow("smaller") << QByteArray("OFF") << QByteArray("ON") << -1;
        QTest::newRow("larger") << QByteArray("ON") << QByteArray("OFF") << 1;
        QTest::newRow("digit is no letter") << QByteArray("EXT2") << QByteArray("EXT") << 0;
        // Not symmetrical with the row above: digits may be dropped from the table's name, but not
        // added in the text.
        QTest::newRow("digit in the text") << QByteArray("EXT") << QByteArray("EXT2") << -1;
        QTest::newRow("table has more nodes") << QByteArray("POWer:AVG") << QByteArray("POW") << 1;
        QTest::newRow("text has more nodes") << QByteArray("POW") << QByteArray("POWer:AVG") << -1;
        // By letters the result would be 1, since X comes after P. The table's two nodes against
        // three in the text decide instead and give -1.
        QTest::newRow("node count overrides") << QByteArray("XPOWer:AVG") << QByteArray("POWer:X:Y") << -1;
        QTest::newRow("both null") << QByteArray() << QByteArray() << 0;
        QTest::newRow("null table") << QByteArray() << QByteArray("ON") << -1;
        QTest::newRow("null text") << QByteArray("ON") << QByteArray() << 1;
    }

    void strCmpMandatoryComparesNodes()
    {
        QFETCH(QByteArray, table);
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        // constData() of a null byte array points to an empty string, so null has to be passed on
        // explicitly for the three null rows.
        QCOMPARE(StrCmpMandatorySCPI(table.isNull() ? nullptr : table.constData(),
                                     text.isNull() ? nullptr : text.constData()),
                 result);
    }

    void formatCommandWritesTheValue_data()
    {
        QTest::addColumn<QString>("command");
        // The type goes into the row's cache entry; by the rows below, 2 is an enumeration, 6 a
        // real, 9 an integer and 10 a string. Without a value it has no influence, so 0 will do
        // there.
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");  // invalid: no value
        QTest::addColumn<bool>("commaLocale");
        QTest::addColumn<qint32>("status");
        QTest::addColumn<QString>("text");
        // Must equal the text that the destination starts with below: rows expecting it state that
        // the destination is left as it was.
        const QString sBefore = "BEFORE";
        QTest::newRow("no value: short form") << "SENSE:AVERAGE:COUNT" << 9 << QVariant() << false << 0 << "SENS:AVER:COUN";
        QTest::newRow("no value, digits and query kept") << "SYST:FEAT?" << 0 << QVariant() << false << 0 << "SYST:FEAT?";
        QTest::newRow("no value, many nodes") << "SENS:TRAC:MEAS:DEF:DUR:REF" << 0 << QVariant() << false << 0
                                               << "SENS:TRAC:MEAS:DEF:DUR:REF";
        QTest::newRow("no value, unlock keeps its blank") << "SERV:UNL 7590" << 0 << QVariant() << false << 0
                                                          << "SERV:UNL 7590";
        QTest::newRow("function 0") << "SENS:FUNC" << 2 << QVariant(0) << false << 0 << "SENS:FUNC \"POWer:AVG\"";
        QTest::newRow("function 7") << "SENS:FUNC" << 2 << QVariant(7) << false << 0 << "SENS:FUNC \"XPOWer:PDFunction\"";
        // The value is looked up among the list's values, not used as a position: 0 gives BUS, the
        // fourth entry, and not HOLD, the first.
        QTest::newRow("trigger source 0") << "TRIG:SOUR" << 2 << QVariant(0) << false << 0 << "TRIG:SOUR BUS";
        QTest::newRow("enumeration value not in the list") << "SENS:FUNC" << 2 << QVariant(5) << false
                                                           << VKZRMZ_ERROR_INVALID_VALUE << sBefore;
        // A list that lacks the value and a row that has no list are different errors.
        QTest::newRow("enumeration row without list") << "SENS:BWID:VID" << 2 << QVariant(0) << false
                                                      << VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED << sBefore;
        QTest::newRow("integer") << "SENS:AVER:COUN" << 9 << QVariant(16) << false << 0 << "SENS:AVER:COUN 16";
        QTest::newRow("negative integer") << "SENS:AVER:COUN" << 9 << QVariant(-3) << false << 0 << "SENS:AVER:COUN -3";
        QTest::newRow("real") << "SENSE:FREQUENCY" << 6 << QVariant(1e9f) << false << 0 << "SENS:FREQ 1.000000e+09";
        // Number formatting that follows the locale would write 1,000000e+09 here; the command
        // must keep its decimal point.
        QTest::newRow("real, comma locale") << "SENSE:FREQUENCY" << 6 << QVariant(1e9f) << true << 0
                                            << "SENS:FREQ 1.000000e+09";
        QTest::newRow("small real, comma locale") << "TRIG:LEV" << 6 << QVariant(-2.5e-3f) << true << 0
                                                  << "TRIG:LEV -2.500000e-03";
        QTest::newRow("string") << "SYST:NAME" << 10 << QVariant("bench 1") << false << 0 << "SYST:NAME bench 1";
        // With a value but no type, nothing is written and the status is still 0, so the status
        // alone does not prove that a command was built.
        QTest::newRow("untyped row keeps the text") << "SENS:AVER:COUN" << 0 << QVariant(16) << false << 0 << sBefore;
    }

    void formatCommandWritesTheValue()
    {
        QFETCH(QString, command);
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(bool, commaLocale);
        QFETCH(qint32, status);
        QFETCH(QString, text);
        // The locale has to be active before FormatCommand() runs. Where localedef or its sources
        // are not installed, only the comma rows are skipped.
        if (commaLocale && !m_cCommaLocale.enter())
            QSKIP(qPrintable("no decimal-comma locale: " + m_cCommaLocale.error()));
        const int iRow = rowOf(command.toLatin1().constData());
        QVERIFY(iRow >= 0);
        // The cache is indexed by table row, so it needs an entry for each of them, though only
        // the one under test gets a type.
        std::vector<CValueCacheEntry> cCache(static_cast<size_t>(vkzrmz_GetNbOfCommands()));
        cCache[size_t(iRow)].iType = quint16(type);

        // All three conversions are made as locals because pValue points into one of them and must
        // stay valid until the call below.
        const qint32 iInteger = value.toInt();
        const float fReal = value.toFloat();
        const QByteArray cText = value.toByteArray();
        const void* pValue = nullptr;
        // An invalid variant leaves the pointer null, which asks for the short form alone.
        if (value.isValid()) {
            // The pointer carries no type, so what it points to has to agree with the type set in
            // the cache entry: a float for reals, characters for strings, a qint32 for the rest.
            if (type == CValueCacheEntry::TypeReal)
                pValue = &fReal;
            else if (type == CValueCacheEntry::TypeString)
                pValue = cText.constData();
            else
                pValue = &iInteger;
        }
        std::string sDestination = "BEFORE";
        QCOMPARE(FormatCommand(cCache.data(), sDestination, iRow, pValue), status);
        QCOMPARE(QString::fromStdString(sDestination), text);
    }

    void formatCommandOutsideTheTable()
    {
        std::string sDestination = "BEFORE";
        // The cache is null on purpose: the row has to be refused before the cache is touched. 232
        // is the index of the end row, the first one out of range.
        QCOMPARE(FormatCommand(nullptr, sDestination, -1, nullptr), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED);
        QCOMPARE(FormatCommand(nullptr, sDestination, 232, nullptr), VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED);
        QCOMPARE(sDestination, std::string("BEFORE"));
    }

private:
    // A member, so localedef runs once, when the test object is built, and all comma rows use the
    // same locale. Its destructor also restores the earlier locale.
    CCommaLocale m_cCommaLocale;
};

QTEST_GUILESS_MAIN(TestCommandTable)
#include "tst_commandtable.moc"
