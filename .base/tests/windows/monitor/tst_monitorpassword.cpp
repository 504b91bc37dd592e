// The stored form of the limit monitor server's password.
#include "CMonitorPassword.h"

#include <QtTest>

// Makes password forms with makeForm and checks them with isForm and matches. A form is four
// fields joined by '$': scheme, iteration count, salt and key, the last two in base64. The tests
// depend on that order, because they split a good form and replace one field at a time to get
// malformed ones. Except for the very first form, they ask for 1000 iterations, which keeps the
// key derivation short.
class TestMonitorPassword : public QObject
{
    Q_OBJECT

private slots:
    void formAcceptsOnlyItsPassword();
    void formsOfOnePasswordDiffer();
    void malformedFormsMatchNothing_data();
    void malformedFormsMatchNothing();
};

void TestMonitorPassword::formAcceptsOnlyItsPassword()
{
    const QString sForm = CMonitorPassword::makeForm(QStringLiteral("secret"));
    const QStringList lstParts = sForm.split('$');
    QCOMPARE(lstParts.size(), 4);
    QCOMPARE(lstParts[0], QStringLiteral("pbkdf2-sha256"));
    // makeForm was called without a count here, so this is its default.
    QCOMPARE(lstParts[1], QStringLiteral("100000"));
    QCOMPARE(QByteArray::fromBase64(lstParts[2].toLatin1()).size(), 16);
    QCOMPARE(QByteArray::fromBase64(lstParts[3].toLatin1()).size(), 32);
    QVERIFY(!sForm.contains(QStringLiteral("secret")));
    QVERIFY(CMonitorPassword::isForm(sForm));
    QVERIFY(CMonitorPassword::matches(sForm, QStringLiteral("secret")));
    // Near misses: another case, nothing, one character more and one fewer.
    for (const char* pszWrong : {"Secret", "", "secret ", "secre"})
        QVERIFY2(!CMonitorPassword::matches(sForm, QString::fromLatin1(pszWrong)), pszWrong);
    // A password outside Latin-1 is taken as UTF-8.
    const QString sUnicode = QString::fromUtf8("p\xC3\xA4ss\xE2\x82\xAC");
    const QString sUnicodeForm = CMonitorPassword::makeForm(sUnicode, 1000);
    QVERIFY(CMonitorPassword::matches(sUnicodeForm, sUnicode));
    // A conversion that put '?' in place of each non-ASCII character would make these two
    // passwords equal.
    QVERIFY(!CMonitorPassword::matches(sUnicodeForm, QStringLiteral("p?ss?")));
}

void TestMonitorPassword::formsOfOnePasswordDiffer()
{
    const QString sFirst = CMonitorPassword::makeForm(QStringLiteral("secret"), 1000);
    const QString sSecond = CMonitorPassword::makeForm(QStringLiteral("secret"), 1000);
    QVERIFY(sFirst != sSecond);
    // Field 2 is the salt. The derivation is deterministic, so a repeated salt would give two
    // equal forms.
    QVERIFY(sFirst.section('$', 2, 2) != sSecond.section('$', 2, 2));
    QVERIFY(CMonitorPassword::matches(sFirst, QStringLiteral("secret")));
    QVERIFY(CMonitorPassword::matches(sSecond, QStringLiteral("secret")));
}

void TestMonitorPassword::malformedFormsMatchNothing_data()
{
    QTest::addColumn<QString>("sForm");
    const QString sGood = CMonitorPassword::makeForm(QStringLiteral("secret"), 1000);
    const QStringList lstParts = sGood.split('$');
    // Works on a copy of the good fields, so each row built with it differs from a valid form in
    // one field only.
    const auto with = [&](int iPart, const QString& sText) {
        QStringList lst = lstParts;
        lst[iPart] = sText;
        return lst.join('$');
    };
    QTest::newRow("empty") << QString();
    QTest::newRow("plain password") << QStringLiteral("secret");
    QTest::newRow("other scheme") << with(0, QStringLiteral("pbkdf2-sha1"));
    QTest::newRow("no iterations") << with(1, QStringLiteral("0"));
    QTest::newRow("iterations not a number") << with(1, QStringLiteral("1e5"));
    QTest::newRow("one round over the cap") << with(1, QString::number(CMonitorPassword::s_iMaxIterations + 1));
    QTest::newRow("absurd iterations") << with(1, QStringLiteral("2000000000"));
    QTest::newRow("empty salt") << with(2, QString());
    QTest::newRow("salt not base64") << with(2, QStringLiteral("!!!!"));
    // Valid base64, but of 16 bytes where a key has 32.
    QTest::newRow("short key") << with(3, QString::fromLatin1(QByteArray(16, 'k').toBase64()));
    // The first four fields are still good, so only the field count gives this one away.
    QTest::newRow("extra field") << sGood + QStringLiteral("$x");
}

void TestMonitorPassword::malformedFormsMatchNothing()
{
    QFETCH(QString, sForm);
    QVERIFY(!CMonitorPassword::isForm(sForm));
    QVERIFY(!CMonitorPassword::matches(sForm, QStringLiteral("secret")));
    // A field that decodes to nothing must not count as equal to an empty password.
    QVERIFY(!CMonitorPassword::matches(sForm, QString()));
}

QTEST_GUILESS_MAIN(TestMonitorPassword)
#include "tst_monitorpassword.moc"
