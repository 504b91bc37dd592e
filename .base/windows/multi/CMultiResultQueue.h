#pragma once

#include "CClock.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>

#include <atomic>

// The bounded result queue of a multi-sensor worker: records of one type,
// oldest first, bounded by a pair of semaphores that the worker class owns
// (one pair for the whole class). A full queue blocks the producer, never the
// consumer; an empty queue answers at once.
template <typename TRecord>
class CMultiResultQueue
{
public:
    static constexpr int s_iSlots = 1000;

    CMultiResultQueue(QSemaphore& cFreeSpace, QSemaphore& cUsedSpace)
        : m_cFreeSpace(cFreeSpace), m_cUsedSpace(cUsedSpace)
    {
    }

    // Queues a copy. Waits for a free slot in short slices while the queue is
    // full; once the flag behind pbStop is set the record is dropped: false.
    bool add(const TRecord& cRecord, const std::atomic<bool>* pbStop = nullptr)
    {
        while (!m_cFreeSpace.tryAcquire(1) && !m_cFreeSpace.tryAcquire(1, s_iWaitSliceMs)) {
            if (pbStop != nullptr && pbStop->load())
                return false;
        }
        {
            QMutexLocker cLock(&m_cListMutex);
            m_cList.append(cRecord);
        }
        m_cUsedSpace.release(1);
        return true;
    }

    // The oldest record and the number queued with it; false, touching no
    // output, when the queue is empty.
    bool take(TRecord& cRecord, int& iCount)
    {
        QMutexLocker cRead(&m_cReadMutex);
        if (m_cFreeSpace.available() >= s_iSlots)
            return false;
        m_cUsedSpace.acquire(1);
        {
            QMutexLocker cLock(&m_cListMutex);
            iCount = m_cList.size();
            cRecord = m_cList.takeFirst();
        }
        m_cFreeSpace.release(1);
        return true;
    }

    void clear()
    {
        TRecord cRecord;
        int iCount = 0;
        while (take(cRecord, iCount)) {
        }
    }

private:
    static constexpr int s_iWaitSliceMs = 10;

    QSemaphore& m_cFreeSpace;
    QSemaphore& m_cUsedSpace;
    QMutex m_cReadMutex;
    QMutex m_cListMutex;
    QList<TRecord> m_cList;
};
