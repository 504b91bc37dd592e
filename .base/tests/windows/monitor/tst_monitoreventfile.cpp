// The limit monitor's event file: appending, Latin-1 lines, and a disk that
// fills up (a file size limit in a child process).
#include "CLogCapture.h"
#include "CMonitorEventFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray fileBytes(const QString& sFile)
{
    QFile cFile(sFile);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
}

} // namespace

class TestMonitorEventFile : public QObject
{
    Q_OBJECT

private slots:
    void appendsLatin1Lines();
    void fullDiskKeepsWholeLines();

private:
    QTemporaryDir m_cDir;
};

void TestMonitorEventFile::appendsLatin1Lines()
{
    const QString sFile = m_cDir.filePath("latin1.txt");
    {
        QFile cFile(sFile);
        QVERIFY(cFile.open(QIODevice::WriteOnly));
        cFile.write("before\n");
    }
    CMonitorEventFile cEvents;
    QVERIFY(!cEvents.writeLine("not open"));
    QVERIFY(cEvents.open(sFile));
    QVERIFY(cEvents.writeLine(QString::fromUtf8("12:00:05  \xC2\xB5W \xE2\x82\xAC")));
    // Complete on disk after every line.
    QCOMPARE(fileBytes(sFile), QByteArray("before\n12:00:05  \xB5W ?\n"));
    cEvents.close();
    QVERIFY(!cEvents.isOpen());
}

void TestMonitorEventFile::fullDiskKeepsWholeLines()
{
    const QString sFile = m_cDir.filePath("full.txt");
    const QByteArray cLine = "12:00:05  Pav /W    WARN HIGH     5.5 W";
    const pid_t iChild = fork();
    QVERIFY(iChild >= 0);
    if (iChild == 0) {
        // Writes past the limit fail with EFBIG instead of raising SIGXFSZ.
        std::signal(SIGXFSZ, SIG_IGN);
        // Not a multiple of the line length: the last line is cut.
        const rlimit cLimit = {1010, 1010};
        setrlimit(RLIMIT_FSIZE, &cLimit);
        CLogCapture cLog;
        CMonitorEventFile cEvents;
        if (!cEvents.open(sFile))
            _exit(100);
        int iWritten = 0;
        while (iWritten < 99 && cEvents.writeLine(QString::fromLatin1(cLine)))
            ++iWritten;
        // One error line with the name; the file is closed and takes no more.
        const QStringList lstErrors = cLog.takeErrors();
        if (lstErrors.size() != 1 || !lstErrors[0].contains(sFile) || cEvents.isOpen() || cEvents.writeLine("x"))
            _exit(101);
        _exit(iWritten);
    }
    int iStatus = 0;
    QCOMPARE(waitpid(iChild, &iStatus, 0), iChild);
    QVERIFY(WIFEXITED(iStatus));
    const int iWritten = WEXITSTATUS(iStatus);
    QVERIFY2(iWritten > 0 && iWritten < 99, qPrintable(QString::number(iWritten)));
    const QByteArray cBytes = fileBytes(sFile);
    QCOMPARE(cBytes.size(), iWritten * (cLine.size() + 1));
    QCOMPARE(cBytes, (cLine + '\n').repeated(iWritten));
}

QTEST_GUILESS_MAIN(TestMonitorEventFile)
#include "tst_monitoreventfile.moc"
