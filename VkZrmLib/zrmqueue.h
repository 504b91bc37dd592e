#pragma once

#include "noncopyable.h"
#include "zrmexception.h"
#include "zrmresult.h"
#include "zrmstatus.h"

#include <deque>
#include <memory>

namespace zrmlib {

// The results of all kinds of one device, oldest first, and their number.
class ZrmOrderList : private noncopyable
{
public:
    void append(ZrmObj& cItem)
    {
        cItem.insertBefore(m_cHead);
        ++m_lCount;
    }
    void remove(ZrmObj& cItem)
    {
        cItem.unlink();
        --m_lCount;
    }
    const ZrmObj* oldest() const
    {
        return m_cHead.m_pNext == &m_cHead ? nullptr : static_cast<const ZrmObj*>(m_cHead.m_pNext);
    }
    long count() const { return m_lCount; }

private:
    Link m_cHead;
    long m_lCount = 0;
};

// First-in first-out queue of one kind of result, linked into the device's order
// list. It holds at most its limit of results, so that a sensor whose results are
// not taken cannot grow it without end.
template <class T>
class ZrmQueue : private noncopyable
{
public:
    ZrmQueue(ZrmOrderList& cOrder, size_t iLimit) : m_cOrder(cOrder), m_iLimit(iLimit) {}
    ~ZrmQueue() { clear(); }

    bool full() const { return m_cItems.size() >= m_iLimit; }
    // Appends the result; a full queue drops it and answers false.
    bool push(std::unique_ptr<T> pItem)
    {
        if (full())
            return false;
        m_cOrder.append(*pItem);
        m_cItems.push_back(std::move(pItem));
        return true;
    }
    // True for the first result dropped since the queue last had room, so that an
    // overrun is reported once, not once per result.
    bool firstDrop()
    {
        const bool bFirst = !m_bDropping;
        m_bDropping = true;
        return bFirst;
    }
    bool empty() const { return m_cItems.empty(); }
    T& front() const { return *m_cItems.front(); }
    void pop()
    {
        if (m_cItems.empty())
            throw ZrmException(ZRM_ERR_DATA_ORDER);
        m_cOrder.remove(*m_cItems.front());
        m_cItems.pop_front();
        m_bDropping = false;
    }
    void clear()
    {
        while (!m_cItems.empty())
            pop();
    }

private:
    ZrmOrderList& m_cOrder;
    const size_t m_iLimit;
    std::deque<std::unique_ptr<T>> m_cItems;
    bool m_bDropping = false;
};

} // namespace zrmlib
