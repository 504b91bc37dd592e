/*
 * Exercises file listing, folder removal and file copying on real trees built in a fresh temporary
 * folder. Most functions create files, links or a named pipe, run one operation, and then compare
 * the disk with a snapshot or with known contents, and the log with exact texts. The copy tests
 * also steer the program clock, because progress reports and the check for a user break depend on
 * elapsed time. They set the clock themselves and rely on the base class to put it back.
 */
#include "QtFileTool.h"

#include "CClock.h"
#include "TestFiles.h"
#include "TempFolderTest.h"
#include "TraceCapture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace TestFiles;

namespace {
// The copy sizes below are counted in this unit so that they fall just on or beside a progress
// report. It has to agree with the block size copyFile() uses.
constexpr int s_iBlock = 4096;
// Clock scale under which every check of 250 ms finds the time passed.
constexpr double s_dFastClock = 1e-6;
} // namespace

class TestFileTool : public TempFolderTest
{
    Q_OBJECT

private slots:
    // On this platform both queries give an empty answer. The info object is filled beforehand to
    // show what the failing call touches: it clears the valid flag and leaves the product name
    // alone.
    void platformQueriesDeliverNothing()
    {
        TraceCapture cLog;
        QVERIFY(QtFileTool::getModules(-1).isEmpty());

        CFileInfo cInfo;
        cInfo.m_bValid = true;
        cInfo.m_sProductName = "VkVisa";
        QVERIFY(!QtFileTool::readVersionInfo("/usr/lib/libvisa.so", cInfo));
        QVERIFY(!cInfo.m_bValid);
        QCOMPARE(cInfo.m_sProductName, QString("VkVisa"));
        QCOMPARE(cLog.warnings(), QStringList { "QtFileTool::readVersionInfo() - not implemented for this OS." });
    }

    // Each file has its own size, so a wrong total hints at the file that was missed or wrongly
    // counted. The 100-byte and 1000-byte files are the ones that must not contribute.
    void walkersListVisibleFilesDepthFirst()
    {
        const QString sRoot = path("tree");
        QVERIFY(write(sRoot + "/a/x", "xxx"));
        QVERIFY(write(sRoot + "/a/b/y", "yyyyy"));
        QVERIFY(write(sRoot + "/B/z", "zzzzzzz"));
        QVERIFY(write(sRoot + "/Top.txt", pattern(11)));
        QVERIFY(write(sRoot + "/alpha.txt", "1"));
        // Neither hidden entries, links nor special files are walked.
        QVERIFY(write(sRoot + "/.hidden", pattern(100)));
        QVERIFY(write(sRoot + "/.hdir/w", pattern(100)));
        QVERIFY(write(path("outside/big"), pattern(1000)));
        QVERIFY(QFile::link(sRoot + "/Top.txt", sRoot + "/link.txt"));
        QVERIFY(QFile::link(path("outside"), sRoot + "/linkdir"));
        QVERIFY(makeFifo(sRoot + "/fifo"));

        // The list is appended to, so "kept" stays in front. The size is overwritten: had the
        // total been added to -1, the result would be 26 instead of 27.
        QStringList pszList { "kept" };
        qint64 lSize = -1;
        QVERIFY(QtFileTool::createFileList(pszList, lSize, sRoot));
        // Folders come before the files beside them, and names are sorted without regard to case:
        // a before B, alpha.txt before Top.txt.
        QCOMPARE(pszList, (QStringList { "kept", sRoot + "/a/b/y", sRoot + "/a/x", sRoot + "/B/z",
                                         sRoot + "/alpha.txt", sRoot + "/Top.txt" }));
        QCOMPARE(lSize, qint64(3 + 5 + 7 + 11 + 1));
        QCOMPARE(QtFileTool::totalDirSize(sRoot), qint64(27));
        QCOMPARE(QtFileTool::totalDirSize(sRoot + "/a"), qint64(8));
        // A missing folder counts as 0 bytes, just like an empty one.
        QCOMPARE(QtFileTool::totalDirSize(path("missing")), qint64(0));
        QVERIFY(QDir().mkpath(path("empty")));
        QCOMPARE(QtFileTool::totalDirSize(path("empty")), qint64(0));
    }

    // Links to a folder, to a file and to nothing all lie inside the tree. Each has to be removed
    // as a link, or the data outside would go or the tree could not be emptied.
    void removeDirRemovesTreeButNeverFollowsLinks()
    {
        const QString sRoot = path("tree");
        QVERIFY(write(sRoot + "/a/b/c/deep.txt", "d"));
        QVERIFY(write(sRoot + "/file.txt", "f"));
        QVERIFY(QDir().mkpath(sRoot + "/empty"));
        QVERIFY(write(path("outside/keep.txt"), "keep"));
        QVERIFY(QFile::link(path("outside"), sRoot + "/a/linkdir"));
        QVERIFY(QFile::link(path("outside/keep.txt"), sRoot + "/linkfile"));
        QVERIFY(QFile::link(path("nowhere"), sRoot + "/dangling"));
        const auto cOutside = snapshot(path("outside"));

        TraceCapture cLog;
        QVERIFY(QtFileTool::removeDir(sRoot));
        QVERIFY(!QFileInfo::exists(sRoot));
        QCOMPARE(snapshot(path("outside")), cOutside);
        QVERIFY(cLog.errors().isEmpty());

        // A folder that does not exist counts as removed.
        QVERIFY(QtFileTool::removeDir(path("missing")));
    }

    // Hidden entries are not deleted, so the folder cannot be emptied and the call returns false.
    // The visible file and the subfolder are gone all the same: a failure does not leave the tree
    // as it was.
    void removeDirKeepsFolderHoldingHiddenEntries()
    {
        const QString sRoot = path("tree");
        QVERIFY(write(sRoot + "/visible.txt", "v"));
        QVERIFY(write(sRoot + "/sub/inner.txt", "i"));
        QVERIFY(write(sRoot + "/.hidden", "h"));

        QVERIFY(!QtFileTool::removeDir(sRoot));
        QCOMPARE(snapshot(sRoot).keys(), QStringList { ".hidden" });
    }

    // The given path may itself be a link to a folder. The link disappears and its target keeps
    // its contents.
    void removeDirOnLinkRemovesOnlyTheLink()
    {
        QVERIFY(write(path("target/keep.txt"), "keep"));
        QVERIFY(QFile::link(path("target"), path("alias")));

        QVERIFY(QtFileTool::removeDir(path("alias")));
        QVERIFY(!QFileInfo(path("alias")).isSymLink());
        QCOMPARE(read(path("target/keep.txt")), QByteArray("keep"));
    }

    // Qt Test calls this before init(), when the temporary folder does not exist yet. The rows
    // therefore hold relative paths, and the test function completes them.
    void copyRefusals_data()
    {
        QTest::addColumn<QString>("sSource");
        QTest::addColumn<QString>("sDestination");
        QTest::addColumn<QString>("sError");
        QTest::addColumn<QString>("sNamed"); // the path that fills the message, if any

        const QString sIdentical = "Canot copy file. Source and target are identical.";
        QTest::newRow("same path") << "dir/f.txt" << "dir/f.txt" << sIdentical << "";
        // A folder as destination stands for a file of the source's name in it, so "dir" means
        // dir/f.txt, the source itself.
        QTest::newRow("into its own folder") << "dir/f.txt" << "dir" << sIdentical << "";
        QTest::newRow("same file by another spelling") << "dir/f.txt" << "dir/../dir/f.txt" << sIdentical << "";
        // The paths differ as text here and name the same file only once the link is resolved.
        QTest::newRow("through a link to its folder") << "dir/f.txt" << "alias" << sIdentical << "";
        QTest::newRow("through a link to the file") << "dir/f.txt" << "flink" << sIdentical << "";
        QTest::newRow("missing source")
            << "dir/none.txt" << "copy.txt" << "Source file %1 does not exist." << "dir/none.txt";
        QTest::newRow("source is a folder") << "dir" << "copy.txt" << "Source %1 does not name a file." << "dir";
        QTest::newRow("destination is special")
            << "dir/f.txt" << "fifo" << "Destination is neither a file or directory: %1" << "fifo";
    }

    void copyRefusals()
    {
        QFETCH(QString, sSource);
        QFETCH(QString, sDestination);
        QFETCH(QString, sError);
        QFETCH(QString, sNamed);
        QVERIFY(write(path("dir/f.txt"), pattern(5000)));
        QVERIFY(QFile::link(path("dir"), path("alias")));
        QVERIFY(QFile::link(path("dir/f.txt"), path("flink")));
        QVERIFY(makeFifo(path("fifo")));
        const auto cBefore = snapshot(root());

        TraceCapture cLog;
        QtFileTool cTool;
        QVERIFY(!cTool.copyFile(path(sSource), path(sDestination)));
        // Only messages with a %1 are filled in, because arg() on a text without a placeholder
        // prints a warning.
        QCOMPARE(cLog.errors(), QStringList { sNamed.isEmpty() ? sError : sError.arg(path(sNamed)) });
        // A refusal has to come before the destination is opened: with source and target
        // identical, opening for writing would empty the source.
        QCOMPARE(snapshot(root()), cBefore);
    }

    void copyIntoFolderReplacingAFile()
    {
        const QByteArray cData = pattern(3 * s_iBlock + 17);
        QVERIFY(write(path("src/data.bin"), cData));
        // The old file is 40960 bytes and the new one 12305, so remains of the old content behind
        // the new end would be noticed.
        QVERIFY(write(path("dest/data.bin"), pattern(10 * s_iBlock, 7)));

        QtFileTool cTool;
        QSignalSpy cProgress(&cTool, &QtFileTool::ProgressUpdate);
        QVERIFY(cTool.copyFile(path("src/data.bin"), path("dest")));
        QCOMPARE(read(path("dest/data.bin")), cData);
        QCOMPARE(read(path("src/data.bin")), cData);
        // 12305 bytes are four blocks, too few to reach the first progress report.
        QCOMPARE(cProgress.count(), 0);
    }

    void copyCreatesMissingFolders()
    {
        QVERIFY(write(path("src.bin"), pattern(100)));
        TraceCapture cLog;
        QtFileTool cTool;
        QVERIFY(cTool.copyFile(path("src.bin"), path("new/deeper/copy.bin")));
        QCOMPARE(read(path("new/deeper/copy.bin")), pattern(100));
        QVERIFY(cLog.debug().contains(QString("Target path '%1' does not exist. Creating...").arg(path("new/deeper"))));
        QVERIFY(cLog.debug().contains("Copying file src.bin -> copy.bin..."));
    }

    void copyOfEmptyFileReportsNothing()
    {
        QVERIFY(write(path("empty"), QByteArray()));
        QtFileTool cTool;
        QSignalSpy cProgress(&cTool, &QtFileTool::ProgressUpdate);
        QVERIFY(cTool.copyFile(path("empty"), path("copy")));
        // Checked besides the size, because the size of a missing file is reported as 0 too.
        QVERIFY(QFileInfo(path("copy")).isFile());
        QCOMPARE(QFileInfo(path("copy")).size(), qint64(0));
        QCOMPARE(cProgress.count(), 0);
    }

    void copyToUnwritableDestinationFails()
    {
        QVERIFY(write(path("src.bin"), "data"));
        // An ordinary file stands where a folder would be needed, so "plain/sub" cannot be created
        // and the destination cannot be opened.
        QVERIFY(write(path("plain"), "a file, not a folder"));
        TraceCapture cLog;
        QtFileTool cTool;
        QVERIFY(!cTool.copyFile(path("src.bin"), path("plain/sub/copy.bin")));
        QCOMPARE(cLog.errors().value(1), QString("Cannot open destination file for writing (%1).").arg(path("plain/sub/copy.bin")));
        QCOMPARE(read(path("plain")), QByteArray("a file, not a folder"));
    }

    // The break is seen only at a progress report: before the 51st block, and
    // only once 250 ms have passed, which the fast clock makes certain.
    void cancelStopsAtFirstReport_data()
    {
        QTest::addColumn<int>("iSize");
        QTest::addColumn<bool>("bStopped");
        // 50 blocks are 204800 bytes. A 51st block exists only from 204801 bytes on, and without
        // it the break request goes unnoticed.
        QTest::newRow("50 blocks always complete") << 50 * s_iBlock << false;
        QTest::newRow("one byte more is stopped") << 50 * s_iBlock + 1 << true;
        QTest::newRow("large file") << 300 * s_iBlock << true;
    }

    void cancelStopsAtFirstReport()
    {
        QFETCH(int, iSize);
        QFETCH(bool, bStopped);
        QVERIFY(write(path("src.bin"), pattern(iSize)));
        CClock::setScale(s_dFastClock);

        TraceCapture cLog;
        QtFileTool cTool;
        QSignalSpy cProgress(&cTool, &QtFileTool::ProgressUpdate);
        // The request is made before the copy starts and must outlast its beginning.
        cTool.cancel();
        QCOMPARE(cTool.copyFile(path("src.bin"), path("copy.bin")), !bStopped);
        // A stopped copy deletes the part it has already written.
        QCOMPARE(QFileInfo::exists(path("copy.bin")), !bStopped);
        QCOMPARE(cProgress.count(), bStopped ? 1 : 0);
        if (!bStopped) {
            QCOMPARE(read(path("copy.bin")), pattern(iSize));
            return;
        }
        // 50 blocks are done at the report. For 204801 bytes that is 99.9995, cut to 99, and for
        // 300 blocks it is 16.67, cut to 16.
        QCOMPARE(cProgress.at(0).at(0).toInt(), int(50.0 * s_iBlock * 100.0 / iSize));
        QCOMPARE(cProgress.at(0).at(1).toInt(), -1);
        QCOMPARE(cLog.warnings(), QStringList { "User break. File was not copied." });

        // The request is never cleared: the next copy stops the same way.
        QVERIFY(!cTool.copyFile(path("src.bin"), path("again.bin")));
        QVERIFY(!QFileInfo::exists(path("again.bin")));
    }

    // The copy has to process events while it runs, or the queued call would wait until it is
    // over.
    void cancelPostedDuringCopyIsSeen()
    {
        QVERIFY(write(path("src.bin"), pattern(400 * s_iBlock)));
        CClock::setScale(s_dFastClock);
        QtFileTool cTool;
        QList<int> cReports;
        // A break button of the same thread: its click waits in the event queue.
        connect(&cTool, &QtFileTool::ProgressUpdate, this, [&](int iPercent) {
            cReports.append(iPercent);
            // Comparing with exactly 2 posts the request once. It must take effect before a third
            // report, so the count stays at 2.
            if (cReports.size() == 2)
                QMetaObject::invokeMethod(&cTool, &QtFileTool::cancel, Qt::QueuedConnection);
        });
        QVERIFY(!cTool.copyFile(path("src.bin"), path("copy.bin")));
        QCOMPARE(cReports.size(), 2);
        QVERIFY(cReports.at(0) < cReports.at(1));
        QVERIFY(!QFileInfo::exists(path("copy.bin")));
    }

    // With the clock set by hand and never moved, the 250 ms do not pass. There is no report, and
    // the break request, which is looked at only there, has no effect on a copy of 300 blocks.
    void noReportWhileTheClockStandsStill()
    {
        // The five extra bytes make the last block a partial one.
        const QByteArray cData = pattern(300 * s_iBlock + 5);
        QVERIFY(write(path("src.bin"), cData));
        CClock::setManual(true);
        QtFileTool cTool;
        QSignalSpy cProgress(&cTool, &QtFileTool::ProgressUpdate);
        cTool.cancel();
        QVERIFY(cTool.copyFile(path("src.bin"), path("copy.bin")));
        QCOMPARE(cProgress.count(), 0);
        QCOMPARE(read(path("copy.bin")), cData);
    }
};

QTEST_GUILESS_MAIN(TestFileTool)
#include "tst_filetool.moc"
