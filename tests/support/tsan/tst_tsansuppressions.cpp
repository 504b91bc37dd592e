// The ThreadSanitizer suppressions (tests/tsan-suppressions.txt) against a
// race in our own code that a Qt module calls: a program on its own X server
// races on a member of its clipboard mime data, which the X11 plugin deletes.
// The suppressions must leave that report in.
#include "CXvfbScreen.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// Its value is written by a thread that orders nothing with the GUI thread,
// and read by the destructor, which the X11 clipboard runs.
class CRacyMimeData : public QMimeData
{
public:
    CRacyMimeData()
    {
        std::thread([this] {
            m_iValue = 1;
            m_bWritten.store(true, std::memory_order_relaxed);
        }).detach();
        while (!m_bWritten.load(std::memory_order_relaxed))
            std::this_thread::yield();
    }
    ~CRacyMimeData() override { s_iSeen = m_iValue; }

    static int s_iSeen;

private:
    int m_iValue = 0;
    std::atomic<bool> m_bWritten{false};
};

int CRacyMimeData::s_iSeen = 0;

// The child: one mime data replaced by another on the X11 clipboard.
int clipboardChild(int argc, char** argv)
{
    QApplication cApp(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return 3;
    cApp.clipboard()->setMimeData(new CRacyMimeData);
    cApp.clipboard()->setMimeData(new QMimeData);
    return CRacyMimeData::s_iSeen == 1 ? 0 : 4;
}

} // namespace

class TestTsanSuppressions : public QObject
{
    Q_OBJECT

private slots:
    void raceUnderTheX11PluginIsReported();
};

void TestTsanSuppressions::raceUnderTheX11PluginIsReported()
{
    const QString sSuppressions = qEnvironmentVariable("LUMETRA_TSAN_SUPPRESSIONS");
    QVERIFY2(QFileInfo(sSuppressions).isFile(), qPrintable("no suppressions file: " + sSuppressions));
    CXvfbScreen cScreen;
    const QString sScreen = cScreen.start(QSize(640, 480));
    QVERIFY2(sScreen.isEmpty(), qPrintable(sScreen));
    QProcessEnvironment cEnv = QProcessEnvironment::systemEnvironment();
    cEnv.insert(QStringLiteral("TSAN_OPTIONS"), QStringLiteral("suppressions=%1:exitcode=66").arg(sSuppressions));
    QProcess cChild;
    cChild.setProcessEnvironment(cEnv);
    cChild.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--clipboard-child")});
    QVERIFY(cChild.waitForFinished(-1));
    const QString sErrors = QString::fromLocal8Bit(cChild.readAllStandardError());
    QCOMPARE(cChild.exitStatus(), QProcess::NormalExit);
    QVERIFY2(cChild.exitCode() == 66, qPrintable(QStringLiteral("exit code %1, stderr:\n%2")
                                                     .arg(cChild.exitCode()).arg(sErrors)));
    QVERIFY2(sErrors.contains(QLatin1String("ThreadSanitizer: data race")), qPrintable(sErrors));
    QVERIFY2(sErrors.contains(QLatin1String("~CRacyMimeData ")), qPrintable(sErrors));
}

int main(int argc, char** argv)
{
    if (argc == 2 && QByteArray(argv[1]) == "--clipboard-child")
        return clipboardChild(argc, argv);
    QCoreApplication cApp(argc, argv);
    TestTsanSuppressions cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_tsansuppressions.moc"
