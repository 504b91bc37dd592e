#pragma once

#include "CDeviceVisa.h"
#include "CMeasSingle.h"
#include "CResultQueue.h"

#include <QSemaphore>

// A single-sensor worker whose results of type TResult go through a bounded
// queue of 10000 slots; each instantiation has a class-wide pair of
// semaphores of its own. The derived worker measures into m_cLast from the
// configuration m_cConfig and must call finish() in its destructor.
template <typename TResult>
class CMeasSingleQueued : public CMeasSingle
{
public:
    // Bound of the result queue, and its slots shared by the class.
    static constexpr int s_iQueueSize = 10000;
    static inline QSemaphore freeSpace{s_iQueueSize};
    static inline QSemaphore usedSpace{0};

    // Stops the run before the queue goes.
    ~CMeasSingleQueued() override { finish(); }

    void clearBuffer() override { m_cQueue.clear(); }

protected:
    CMeasSingleQueued(QObject* pParent, CDeviceVisa* pDevice)
        : CMeasSingle(pParent, pDevice), m_cQueue(freeSpace, usedSpace, s_iQueueSize)
    {
    }

    void queueResult() override { m_cQueue.add(m_cLast, &m_bStop); }

    CDeviceZrmZ::ContConfig m_cConfig;
    CResultQueue<TResult> m_cQueue;
    TResult m_cLast;
};
