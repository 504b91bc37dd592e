// A settings file that does not read cleanly, named with its kind; a write
// judged by itself, also over a file that was damaged when it was read.
#include "CLogCapture.h"
#include "SettingsFileCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSettingsFileCheck : public QObject
{
    Q_OBJECT

private slots:
    void readAndWrite_data();
    void readAndWrite();
};

void TestSettingsFileCheck::readAndWrite_data()
{
    QTest::addColumn<QByteArray>("cContent");
    QTest::addColumn<bool>("bInFolder");
    // An empty warning means that the file must read cleanly. The '%1' stays open, because the
    // path in the temporary folder is known only in the test itself.
    QTest::addColumn<QString>("sWarning");
    QTest::addColumn<bool>("bWritten");
    QTest::newRow("clean") << QByteArray("[g]\nk=1\n") << true << QString() << true;
    // Empty content means that no file is created at all, and a missing file is not a damaged one.
    QTest::newRow("no file yet") << QByteArray() << true << QString() << true;
    // The section header "[broken" lacks its closing bracket, which QSettings reports as a format
    // error; writing must succeed all the same.
    QTest::newRow("damaged")
        << QByteArray("[g]\nk=1\n[broken\nk3=3\n") << true
        << QString("Project file '%1' is damaged; what could not be read is set to the defaults.") << true;
    // Below a plain file: neither read nor written.
    QTest::newRow("cannot be written") << QByteArray() << false << QString() << false;
}

void TestSettingsFileCheck::readAndWrite()
{
    QFETCH(QByteArray, cContent);
    QFETCH(bool, bInFolder);
    QFETCH(QString, sWarning);
    QFETCH(bool, bWritten);
    CLogCapture cLog;
    QTemporaryDir cDir;
    // A plain file stands where the path needs a folder, so "plain/project.ini" can be neither
    // created nor opened, whatever rights the user has.
    QFile cPlain(cDir.filePath("plain"));
    QVERIFY(cPlain.open(QIODevice::WriteOnly));
    cPlain.close();
    const QString sFile = bInFolder ? cDir.filePath("project.ini") : cDir.filePath("plain/project.ini");
    if (!cContent.isEmpty()) {
        QFile cFile(sFile);
        QVERIFY(cFile.open(QIODevice::WriteOnly));
        // The file is closed at the end of this block, which puts the content on disk before
        // QSettings reads it.
        cFile.write(cContent);
    }
    QSettings cSettings(sFile, QSettings::IniFormat);
    // Kept from before the write: QSettings holds on to an earlier error, so after damage on
    // reading, the later status alone cannot tell whether the write worked.
    const QSettings::Status eRead = cSettings.status();
    QCOMPARE(SettingsFileCheck::warnIfUnread(cSettings, "Project file"), sWarning.isEmpty());
    // The log must hold exactly this one line, or nothing after a clean read.
    QCOMPARE(cLog.take(), sWarning.isEmpty() ? QStringList() : QStringList(sWarning.arg(sFile)));
    cSettings.setValue("g/written", 1);
    // Forces the write now, so that the status checked next includes its outcome.
    cSettings.sync();
    QCOMPARE(SettingsFileCheck::written(cSettings, eRead), bWritten);
    if (bWritten) {
        QSettings cAgain(sFile, QSettings::IniFormat);
        QCOMPARE(cAgain.value("g/written").toInt(), 1);
    }
}

QTEST_GUILESS_MAIN(TestSettingsFileCheck)
#include "tst_settingsfilecheck.moc"
