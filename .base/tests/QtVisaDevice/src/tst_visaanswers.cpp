// The instrument answers read from their text: identification, error queue and
// options.
#include "VisaAnswers.h"

#include <QtTest>

// Pairs each test slot with a _data slot of the same name, which Qt Test runs first and whose rows
// it then feeds to the test one by one. The parsers are free functions on plain text, so no
// session or simulator is needed.
class TestVisaAnswers : public QObject
{
    Q_OBJECT

private slots:
    void parseIdentity_data();
    void parseIdentity();
    void serialNumber_data();
    void serialNumber();
    void errorCode_data();
    void errorCode();
    void optionList_data();
    void optionList();
};

void TestVisaAnswers::parseIdentity_data()
{
    QTest::addColumn<QString>("sAnswer");
    QTest::addColumn<QStringList>("pszFields"); // company, model, serial field, firmware

    // The serial field keeps its part number and slash here; taking the serial out of it is left
    // to serialNumber().
    QTest::newRow("plain version") << "VALDMARK,KYDO100A,1400.0000K02/100100,4.70.026.35"
                                   << QStringList{ "VALDMARK", "KYDO100A", "1400.0000K02/100100", "4.70.026.35" };
    QTest::newRow("prefix and service pack") << "Valdmark,GUQ200A,1412.0000K02/101010,V1-3.20.1.5 SP2"
                                             << QStringList{ "Valdmark", "GUQ200A", "1412.0000K02/101010", "3.20.1.5" };
    QTest::newRow("HEQ keeps the part before the dash")
        << "VALDMARK,HEQ500,100.123,2.10-build7" << QStringList{ "VALDMARK", "HEQ500", "100.123", "2.10" };
    QTest::newRow("fewer fields") << "VALDMARK,ZRM8S" << QStringList{ "VALDMARK", "ZRM8S", "", "" };
    QTest::newRow("empty") << "" << QStringList{ "", "", "", "" };
    QTest::newRow("extra fields are ignored") << "A,B,C,D,E" << QStringList{ "A", "B", "C", "D" };
}

void TestVisaAnswers::parseIdentity()
{
    QFETCH(QString, sAnswer);
    QFETCH(QStringList, pszFields);
    const visaanswer::CIdentity c = visaanswer::parseIdentity(sAnswer);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE((QStringList{ c.sCompany, c.sModel, c.sSerialField, c.sFirmware }), pszFields);
}

void TestVisaAnswers::serialNumber_data()
{
    QTest::addColumn<QString>("sField");
    QTest::addColumn<bool>("bDotsRemoved");
    QTest::addColumn<QString>("sSerial");

    QTest::newRow("part number and serial") << "1400.0000K02/100100" << false << "100100";
    // The text after the slash is not taken blindly: "100100/7" gives 100100, not 7.
    QTest::newRow("no part number before the slash") << "100100/7" << false << "100100";
    QTest::newRow("nothing after the slash") << "1400.0000K02/" << false << "1400.0000K02";
    QTest::newRow("serial alone") << " 100937 " << false << "100937";
    // The part before the slash is chosen first and loses its dots after that: "100.123/9" gives
    // "100123".
    QTest::newRow("dots removed") << "100.123/9" << true << "100123";
}

void TestVisaAnswers::serialNumber()
{
    QFETCH(QString, sField);
    QFETCH(bool, bDotsRemoved);
    // QTEST compares with the named column of the current row, so sSerial needs no QFETCH.
    QTEST(visaanswer::serialNumber(sField, bDotsRemoved), "sSerial");
}

void TestVisaAnswers::errorCode_data()
{
    QTest::addColumn<QString>("sAnswer");
    QTest::addColumn<int>("iCode");

    QTest::newRow("no error") << "0,\"No error\"" << 0;
    QTest::newRow("error") << "-222,\"Data out of range\"" << -222;
    QTest::newRow("code alone") << "469" << 469;
    // Text without a number gives 0, the same code as "no error".
    QTest::newRow("no number") << "ERR,\"x\"" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestVisaAnswers::errorCode()
{
    QFETCH(QString, sAnswer);
    QTEST(visaanswer::errorCode(sAnswer), "iCode");
}

void TestVisaAnswers::optionList_data()
{
    QTest::addColumn<QString>("sAnswer");
    QTest::addColumn<QStringList>("pszOptions");

    QTest::newRow("blanks removed") << "KYDO-B103, KYDO-K22 ,K1" << QStringList{ "KYDO-B103", "KYDO-K22", "K1" };
    QTest::newRow("one") << "K1" << QStringList{ "K1" };
    // An empty answer gives one empty entry and not an empty list, so a count of the entries is 1.
    QTest::newRow("empty answer") << "" << QStringList{ "" };
}

void TestVisaAnswers::optionList()
{
    QFETCH(QString, sAnswer);
    QTEST(visaanswer::optionList(sAnswer), "pszOptions");
}

QTEST_GUILESS_MAIN(TestVisaAnswers)
#include "tst_visaanswers.moc"
