#pragma once

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>

#include <atomic>

// The bounded result queue between a measurement worker and its window: the
// worker appends copies, the window's poll takes the oldest. Two semaphores
// that belong to the worker class count the free and the used slots, so a
// full queue blocks the worker and never the window, and an empty queue
// answers at once.
//
// The read mutex makes a take atomic towards other readers (the window's
// poll and the worker's clear); the list mutex guards the list. A worker may
// hold a lock of its own while it clears; the order is then its lock, read
// mutex, list mutex.
template <typename TRecord>
class CResultQueue
{
public:
    CResultQueue(QSemaphore& cFree, QSemaphore& cUsed, int iCapacity)
        : m_cFree(cFree), m_cUsed(cUsed), m_iCapacity(iCapacity)
    {
    }
    ~CResultQueue() { clear(); }
    CResultQueue(const CResultQueue&) = delete;
    CResultQueue& operator=(const CResultQueue&) = delete;

    // Waits for a free slot, in short slices so that a stop request is seen:
    // once *pbStop is set the record is dropped and false returned. Without a
    // flag it waits as long as it takes.
    bool add(const TRecord& cRecord, const std::atomic<bool>* pbStop = nullptr)
    {
        if (pbStop) {
            while (!m_cFree.tryAcquire(1, s_iSliceMs)) {
                if (pbStop->load())
                    return false;
            }
        } else {
            m_cFree.acquire();
        }
        {
            QMutexLocker cLock(&m_cListMutex);
            m_lstRecords.append(cRecord);
        }
        m_cUsed.release();
        return true;
    }

    // The oldest record and the number queued with it; false at once, and
    // cRecord untouched, when the queue is empty.
    bool take(TRecord& cRecord, int& iCount)
    {
        QMutexLocker cRead(&m_cReadMutex);
        if (m_cFree.available() == m_iCapacity)
            return false;
        // Waits only for a record whose append is under way.
        m_cUsed.acquire();
        {
            QMutexLocker cLock(&m_cListMutex);
            iCount = m_lstRecords.size();
            cRecord = m_lstRecords.takeFirst();
        }
        m_cFree.release();
        return true;
    }

    void clear()
    {
        TRecord cRecord;
        int iCount = 0;
        while (take(cRecord, iCount)) {
        }
    }

    int capacity() const { return m_iCapacity; }

private:
    static constexpr int s_iSliceMs = 10;

    QSemaphore& m_cFree;
    QSemaphore& m_cUsed;
    const int m_iCapacity;
    QMutex m_cReadMutex;
    QMutex m_cListMutex;
    QList<TRecord> m_lstRecords;
};
