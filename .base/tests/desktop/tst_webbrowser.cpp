// Opening a web page: the programs in their order until one starts, through
// the scripted stand-in and through real detached starts of a recording
// "xdg-open" found on PATH.
#include "CRecordingProgram.h"
#include "CWebBrowser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char* const s_pszPage = "https://www.example.com/en/firmware/zrmz/";

} // namespace

// The scripted test fixes the order and the arguments without starting anything; the other two
// really start programs, with PATH deciding which ones can be found.
class TestWebBrowser : public QObject
{
    Q_OBJECT

private slots:
    void programsAreTriedInOrderUntilOneStarts_data()
    {
        QTest::addColumn<int>("iFailing");
        QTest::addColumn<bool>("bOpened");
        // The number says how many programs fail before one is allowed to start.
        QTest::newRow("xdg-open starts") << 0 << true;
        QTest::newRow("firefox after three failures") << 3 << true;
        // Five failures use up the whole list of programs, so the success pushed after them is
        // left over and the page counts as not opened.
        QTest::newRow("none starts") << 5 << false;
    }

    void programsAreTriedInOrderUntilOneStarts()
    {
        QFETCH(int, iFailing);
        QFETCH(bool, bOpened);
        CScriptedWebBrowser cBrowser;
        for (int i = 0; i < iFailing; ++i)
            cBrowser.push(false);
        cBrowser.push(true);
        QCOMPARE(CWebBrowser::openPage(QLatin1String(s_pszPage)), bOpened);

        const QStringList lstOrder = {"xdg-open", "netscape", "mozilla", "firefox", "konqueror"};
        // With three failures there are min(3 + 1, 5) = 4 requests, as the search ends at the
        // first success; with five there are min(6, 5) = 5.
        QCOMPARE(cBrowser.requests().size(), qMin(iFailing + 1, lstOrder.size()));
        for (int i = 0; i < cBrowser.requests().size(); ++i) {
            QCOMPARE(cBrowser.requests().at(i).sProgram, lstOrder.at(i));
            QCOMPARE(cBrowser.requests().at(i).lstArguments, QStringList(s_pszPage));
        }
    }

    void realStartFindsTheProgramOnPath()
    {
        QTemporaryDir cDir;
        const QString sRecord = cDir.filePath("opened.txt");
        QVERIFY(writeRecordingProgram(cDir.path(), "xdg-open", sRecord));

        // An address that a shell would take apart stays one argument.
        const QString sAddress = QStringLiteral("https://www.example.com/a b;touch x/$(id)");
        {
            // The temporary folder stands first in PATH, so the recording program is found before
            // an installed xdg-open. The override is limited to this scope.
            CPathOverride cPath(QFile::encodeName(cDir.path()) + ":/usr/bin:/bin");
            QVERIFY(CWebBrowser::openPage(sAddress));
        }
        // The program runs detached, so openPage can return before the record exists; the test
        // polls for it for up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sRecord), 10000);
        QFile cRecord(sRecord);
        QVERIFY(cRecord.open(QIODevice::ReadOnly));
        // One line with the whole address shows that the blank, the semicolon and the $(id) were
        // neither split nor expanded.
        QCOMPARE(QString::fromLocal8Bit(cRecord.readAll()), sAddress + '\n');
        QVERIFY(!QFile::exists(cDir.filePath("x")));
    }

    void realStartFailsWithoutAnyBrowser()
    {
        QTemporaryDir cEmpty;
        // PATH holds nothing but an empty folder, so the search fails for each name in turn.
        CPathOverride cPath(QFile::encodeName(cEmpty.path()));
        QVERIFY(!CWebBrowser::openPage(QLatin1String(s_pszPage)));
    }
};

QTEST_GUILESS_MAIN(TestWebBrowser)
#include "tst_webbrowser.moc"
