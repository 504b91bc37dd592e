/*
 * Checks how a stored access code reaches command row 112 and which stored values are accepted as
 * a code at all. The first test slot writes a code to the user's settings, and the row test then
 * reads it back through the row's long form, its short form and the lookup. The data-driven test
 * needs no stored setting, because it hands its values straight to fromSetting.
 */
#include "CommandFormat.h"
#include "CommandTable.h"
#include "ServiceAccessCode.h"

#include <QSettings>
#include <QtTest>

// The service unlock row follows the access code of the program's settings;
// this test sets one before the command table is first used.
class TestServiceAccessCode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QSettings cSettings(QSettings::IniFormat, QSettings::UserScope, "Valdmark/Lumetra", "settings");
        cSettings.setValue(CServiceAccessCode::s_pszSettingsKey, "4711");
        // setValue may only change the copy in memory; sync writes it out, so that the status
        // below also covers the file.
        cSettings.sync();
        QCOMPARE(cSettings.status(), QSettings::NoError);
    }

    void unlockRowCarriesTheConfiguredCode()
    {
        QCOMPARE(QByteArray(CommandRow(112)->pszLongForm), QByteArray("SERVice:UNL 4711"));
        QCOMPARE(CommandShortForm(112), std::string("SERV:UNL 4711"));
        // -2 is neither a row nor the -1 of a miss, so a lookup that leaves the index alone is
        // noticed.
        qint32 iRow = -2;
        QCOMPARE(FindCommandRow("SERV:UNL 4711", &iRow), 0);
        QCOMPARE(iRow, 112);
        // iRow still holds 112 here, so the -1 must come from this call: the default code finds
        // nothing once another is configured.
        FindCommandRow("SERV:UNL 7590", &iRow);
        QCOMPARE(iRow, -1);
    }

    void settingValuesGiveCodes_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<bool>("reported");
        QTest::newRow("not set") << QVariant() << QByteArray("7590") << false;
        QTest::newRow("four digits") << QVariant("1234") << QByteArray("1234") << false;
        QTest::newRow("leading zeros") << QVariant("0042") << QByteArray("0042") << false;
        // The number is not padded to 0042.
        QTest::newRow("a number of two digits") << QVariant(42) << QByteArray("7590") << true;
        QTest::newRow("a letter") << QVariant("12a4") << QByteArray("7590") << true;
        QTest::newRow("five digits") << QVariant("12345") << QByteArray("7590") << true;
        QTest::newRow("empty") << QVariant("") << QByteArray("7590") << true;
        QTest::newRow("blank inside") << QVariant("12 4") << QByteArray("7590") << true;
    }

    void settingValuesGiveCodes()
    {
        QFETCH(QVariant, setting);
        QFETCH(QByteArray, code);
        QFETCH(bool, reported);
        // The report names the setting but never repeats its value.
        if (reported)
            QTest::ignoreMessage(QtWarningMsg, "Driver setting Driver/service.accesscode is not four decimal "
                                               "digits; the default service access code is used.");
        QCOMPARE(CServiceAccessCode::fromSetting(setting), code);
    }
};

QTEST_GUILESS_MAIN(TestServiceAccessCode)
#include "tst_serviceaccesscode.moc"
