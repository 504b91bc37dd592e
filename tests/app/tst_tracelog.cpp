/*
 * Feeds trace entries to the trace log dialog and checks the outcome in its list widget, its
 * icons, its visibility and the clipboard. Entries arrive either directly through AddTraceEntries
 * or by way of the static Tracer functions, whose lines the dialog takes in when
 * TraceDataAvailable is called. All tests share one tracer, so whatever is still pending in it has
 * to be dropped before each test. Every test builds its own dialog and so starts with an empty
 * list.
 */
#include "CDlgTraceLog.h"
#include "CScreenshot.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Only text and level are set. Such an entry is listed without a time stamp, so tests can compare
// whole texts, while lines from Tracer::Info need endsWith.
Tracer::TraceEntry entry(const QString& sText, int iLevel)
{
    Tracer::TraceEntry cEntry;
    cEntry.sText = sText;
    cEntry.iLevel = iLevel;
    return cEntry;
}

QStringList texts(QListWidget* pList)
{
    QStringList lstTexts;
    for (int i = 0; i < pList->count(); ++i)
        lstTexts << pList->item(i)->text();
    return lstTexts;
}

// One size and one format on both sides, as QImage compares pixels and format. An icon file larger
// than 16 by 16 would be scaled down here and no longer match the file loaded in iconOfLevel.
QImage iconImage(const QIcon& cIcon)
{
    return cIcon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestTraceLog : public QObject
{
    Q_OBJECT

    Tracer m_cTracer;

    QListWidget* list(CDlgTraceLog& cDlg) { return cDlg.findChild<QListWidget*>("lw_log"); }

private slots:
    // 31 is 1 + 2 + 4 + 8 + 16, the bits from which the levels in iconOfLevel_data are made.
    void initTestCase() { m_cTracer.SetTrcFlags(31); }
    // Called for its side effect: lines left by the previous test would otherwise turn up in the
    // next dialog.
    void init() { m_cTracer.GetTraceData(); }

    void burstKeepsNewestLines()
    {
        CDlgTraceLog cDlg;
        for (int i = 0; i < 300; ++i)
            Tracer::Info(QStringLiteral("line %1").arg(i));
        cDlg.TraceDataAvailable();
        const QStringList lstTexts = texts(list(cDlg));
        QCOMPARE(lstTexts.size(), 256);
        QVERIFY2(lstTexts.first().endsWith(" line 44"), qPrintable(lstTexts.first()));
        QVERIFY2(lstTexts.last().endsWith(" line 299"), qPrintable(lstTexts.last()));
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d ").match(lstTexts.last()).hasMatch());

        // A later, smaller burst pushes out only as many old lines as it adds.
        cDlg.AddTraceEntries({entry("new 1", 1), entry("new 2", 1)});
        const QStringList lstAfter = texts(list(cDlg));
        QCOMPARE(lstAfter.size(), 256);
        // Two lines came in, so 44 and 45 went; the new ones sit at 254 and 255.
        QVERIFY(lstAfter.first().endsWith(" line 46"));
        QCOMPARE(lstAfter.mid(254), QStringList({"new 1", "new 2"}));
        QVERIFY(!cDlg.isVisible());
    }

    void iconOfLevel_data()
    {
        QTest::addColumn<int>("iLevel");
        QTest::addColumn<QString>("sIcon");
        // Levels are bits and may be combined: 6 is 2 + 4 and shows the error icon, 18 is 2 + 16
        // and shows the warning icon, not the debug one.
        QTest::newRow("information") << 1 << ":/tracer/default.png";
        QTest::newRow("warning") << 2 << ":/tracer/warn.png";
        QTest::newRow("error and warning") << 6 << ":/tracer/redflag.png";
        QTest::newRow("further error") << 8 << ":/tracer/redflag.png";
        QTest::newRow("debug") << 16 << ":/tracer/debug.png";
        QTest::newRow("warning and debug") << 18 << ":/tracer/warn.png";
    }
    void iconOfLevel()
    {
        QFETCH(int, iLevel);
        QFETCH(QString, sIcon);
        CDlgTraceLog cDlg;
        cDlg.AddTraceEntries({entry("text", iLevel)});
        QCOMPARE(list(cDlg)->count(), 1);
        const QImage cExpected = QImage(sIcon).convertToFormat(QImage::Format_ARGB32);
        // Without this, an icon missing on both sides would compare equal as two null images.
        QVERIFY(!cExpected.isNull());
        QCOMPARE(iconImage(list(cDlg)->item(0)->icon()), cExpected);
    }

    // Each line of an entry is one list entry with the entry's icon; a line
    // break ("\n" or "\r\n") at the end of a block adds no empty line, one
    // inside it stays; an entry of line breaks alone adds none.
    void lineBreaksSplitEntries()
    {
        CDlgTraceLog cDlg;
        cDlg.AddTraceEntries({entry("a\nb\n\nc", 2), entry("end\n", 1),
                              entry(" Failed to setup trace (free running).\n", Tracer::LevelError),
                              entry("block\n\n", Tracer::LevelError), entry("reply\r\n\r\n", Tracer::LevelError),
                              entry("\n", Tracer::LevelError), entry("\r\n\n", Tracer::LevelError),
                              entry("x\r\ny", 1), entry("next", 1)});
        QListWidget* pList = list(cDlg);
        QCOMPARE(texts(pList), QStringList({"a", "b", "", "c", "end", " Failed to setup trace (free running).",
                                            "block", "reply", "x", "y", "next"}));
        const QImage cWarn = iconImage(pList->item(0)->icon());
        QCOMPARE(iconImage(pList->item(2)->icon()), cWarn);
        QCOMPARE(iconImage(pList->item(3)->icon()), cWarn);
        QVERIFY(iconImage(pList->item(4)->icon()) != cWarn);
    }

    void errorShowsAndRaises()
    {
        CDlgTraceLog cDlg;
        // Entries without text neither add a line nor open the dialog, even at error level.
        cDlg.AddTraceEntries({entry("", Tracer::LevelError), entry("", Tracer::LevelFile), entry("\n", Tracer::LevelError)});
        QCOMPARE(list(cDlg)->count(), 0);
        QVERIFY(!cDlg.isVisible());

        cDlg.AddTraceEntries({entry("warning", Tracer::LevelWarning)});
        QVERIFY(!cDlg.isVisible());

        Tracer::Error(QStringLiteral("device failed"));
        cDlg.TraceDataAvailable();
        QVERIFY(cDlg.isVisible());
        QVERIFY(texts(list(cDlg)).last().endsWith(" device failed"));
    }

    void copyPutsEntriesOnClipboard()
    {
        CDlgTraceLog cDlg;
        QClipboard* pClipboard = QApplication::clipboard();
        // Shows that copying an empty list clears the clipboard instead of leaving it untouched.
        pClipboard->setText("previous");
        QTest::mouseClick(cDlg.findChild<QPushButton*>("pb_copy"), Qt::LeftButton);
        QCOMPARE(pClipboard->text(), QString());

        cDlg.AddTraceEntries({entry("one", 1), entry("two\nthree", 16)});
        QTest::mouseClick(cDlg.findChild<QPushButton*>("pb_copy"), Qt::LeftButton);
        QCOMPARE(pClipboard->text(), QString("one\ntwo\nthree\n"));
    }

    void clearThenNewLinesOnly()
    {
        CDlgTraceLog cDlg;
        cDlg.AddTraceEntries({entry("old 1", 1), entry("old 2", 2)});
        QTest::mouseClick(cDlg.findChild<QPushButton*>("pb_clear"), Qt::LeftButton);
        QCOMPARE(list(cDlg)->count(), 0);
        cDlg.AddTraceEntries({entry("new", 1)});
        QCOMPARE(texts(list(cDlg)), QStringList("new"));
    }

    void workerLinesArriveQueuedInOrder()
    {
        CDlgTraceLog cDlg;
        // The signal comes from the worker while the dialog lives in the main thread, so the
        // automatic connection queues each call.
        connect(&m_cTracer, &Tracer::TraceDataAvailable, &cDlg, &CDlgTraceLog::TraceDataAvailable);
        QThread* pThread = QThread::create([] {
            for (int i = 0; i < 200; ++i)
                Tracer::Info(QStringLiteral("worker %1").arg(i));
        });
        pThread->start();
        // wait() blocks without running the event loop, so no queued call is delivered yet. 200
        // lines stay below the limit of 256, so none is pushed out.
        QVERIFY(pThread->wait(10000));
        delete pThread;
        // Nothing was added in the worker thread; the queued calls deliver.
        QCOMPARE(list(cDlg)->count(), 0);
        QTRY_COMPARE(list(cDlg)->count(), 200);
        const QStringList lstTexts = texts(list(cDlg));
        for (int i = 0; i < 200; ++i)
            QVERIFY2(lstTexts[i].endsWith(QStringLiteral(" worker %1").arg(i)), qPrintable(lstTexts[i]));
        disconnect(&m_cTracer, nullptr, &cDlg, nullptr);
    }

    void screenshot()
    {
        CDlgTraceLog cDlg;
        Tracer::Info(QStringLiteral("Sensor ZRM-Z00 000123 connected."));
        Tracer::Warning(QStringLiteral("Measurement time-out raised to 10000 ms."));
        Tracer::Debug(QStringLiteral("GeneralDlg::scan_finished()"));
        Tracer::Error(QStringLiteral("Cannot open sensor on USB."));
        cDlg.TraceDataAvailable();
        cDlg.resize(520, 360);
        QCOMPARE(saveScreenshot(cDlg, QStringLiteral("message_log")), QString());
    }
};

// Widgets and the clipboard need the QApplication that this macro creates.
QTEST_MAIN(TestTraceLog)
#include "tst_tracelog.moc"
