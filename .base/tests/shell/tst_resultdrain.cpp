// The bounded drain of a worker's result queue on the GUI thread.
#include "CResultDrain.h"

#include <QtTest>

namespace {

// A window's poll over a queue of numbered results.
class CPollingWindow : public QObject
{
public:
    explicit CPollingWindow(int iResults) : m_cDrain(this, [this] { poll(); })
    {
        for (int i = 0; i < iResults; ++i)
            m_lstQueue.append(i);
    }
    void poll()
    {
        ++m_iPolls;
        m_cDrain.batch([this] {
            if (m_lstQueue.isEmpty() || m_lstQueue.first() == m_iStopAt)
                return false;
            m_lstTaken.append(m_lstQueue.takeFirst());
            if (m_fnEach)
                m_fnEach();
            return true;
        });
    }

    CResultDrain m_cDrain;
    QList<int> m_lstQueue;
    QList<int> m_lstTaken;
    int m_iPolls = 0;
    int m_iStopAt = -1;
    std::function<void()> m_fnEach;
};

QList<int> numbers(int iCount)
{
    QList<int> lst;
    for (int i = 0; i < iCount; ++i)
        lst.append(i);
    return lst;
}

} // namespace

class TestResultDrain : public QObject
{
    Q_OBJECT

private slots:
    void batchesKeepOrderAndDropNothing_data();
    void batchesKeepOrderAndDropNothing();
    void postedEventRunsBeforeTheQueueIsDrained();
    void cancelAndRefusalEndTheDrain();
};

void TestResultDrain::batchesKeepOrderAndDropNothing_data()
{
    const int n = CResultDrain::s_iMaxResults;
    QTest::addColumn<int>("iResults");
    QTest::addColumn<int>("iPolls");
    QTest::newRow("empty") << 0 << 1;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("one short of a batch") << n - 1 << 1;
    // A full batch cannot know the queue is empty: one more poll finds nothing.
    QTest::newRow("one batch") << n << 2;
    QTest::newRow("one more than a batch") << n + 1 << 2;
    QTest::newRow("many batches") << 5 * n + 3 << 6;
}

void TestResultDrain::batchesKeepOrderAndDropNothing()
{
    QFETCH(int, iResults);
    QFETCH(int, iPolls);
    CPollingWindow cWindow(iResults);
    cWindow.poll();
    QCOMPARE(cWindow.m_lstTaken, numbers(qMin(iResults, CResultDrain::s_iMaxResults)));
    QCOMPARE(cWindow.m_cDrain.isPending(), iResults >= CResultDrain::s_iMaxResults);
    QVERIFY(QTest::qWaitFor([&] { return !cWindow.m_cDrain.isPending(); }, 20000));
    QCOMPARE(cWindow.m_lstTaken, numbers(iResults));
    QCOMPARE(cWindow.m_iPolls, iPolls);
}

void TestResultDrain::postedEventRunsBeforeTheQueueIsDrained()
{
    const int n = CResultDrain::s_iMaxResults;
    CPollingWindow cWindow(10 * n);
    int iTakenWhenAnswered = -1;
    // The first result posts an event, as a repaint or a client's greeting
    // would be posted while the window handles its results.
    cWindow.m_fnEach = [&] {
        cWindow.m_fnEach = nullptr;
        QMetaObject::invokeMethod(
            &cWindow, [&] { iTakenWhenAnswered = cWindow.m_lstTaken.size(); }, Qt::QueuedConnection);
    };
    cWindow.poll();
    QVERIFY(QTest::qWaitFor([&] { return !cWindow.m_cDrain.isPending(); }, 20000));
    QCOMPARE(cWindow.m_lstTaken, numbers(10 * n));
    // Answered after the first batch, at most one more batch later.
    QVERIFY2(iTakenWhenAnswered >= n && iTakenWhenAnswered <= 2 * n, qPrintable(QString::number(iTakenWhenAnswered)));
}

void TestResultDrain::cancelAndRefusalEndTheDrain()
{
    const int n = CResultDrain::s_iMaxResults;
    CPollingWindow cCancelled(3 * n);
    cCancelled.poll();
    cCancelled.m_cDrain.cancel();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(cCancelled.m_lstTaken.size(), n);
    QCOMPARE(cCancelled.m_lstQueue.size(), 2 * n);
    // The next poll goes on where the last batch ended.
    cCancelled.poll();
    QCOMPARE(cCancelled.m_lstTaken, numbers(2 * n));

    // A result the window refuses ends the poll without another batch.
    CPollingWindow cRefused(3 * n);
    cRefused.m_iStopAt = 5;
    cRefused.poll();
    QVERIFY(!cRefused.m_cDrain.isPending());
    QCOMPARE(cRefused.m_lstTaken, numbers(5));
}

QTEST_GUILESS_MAIN(TestResultDrain)
#include "tst_resultdrain.moc"
