#pragma once

#include "noncopyable.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace zrmlib {

// Object with an intrusive reference count, shared by several threads. The count
// changes only atomically; whoever drops the last reference destroys the object.
class RefObj : private noncopyable
{
public:
    void addRef() const noexcept { m_iRefs.fetch_add(1, std::memory_order_relaxed); }
    void release() const noexcept
    {
        if (m_iRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t refCount() const noexcept { return m_iRefs.load(std::memory_order_acquire); }

protected:
    RefObj() = default;
    virtual ~RefObj() = default;

private:
    mutable std::atomic<int32_t> m_iRefs{0};
};

// Smart pointer that holds one counted reference to a RefObj.
template <class T>
class RefCntPtr
{
public:
    RefCntPtr() noexcept = default;
    RefCntPtr(T* pObject) noexcept : m_pObject(pObject) { acquire(); }
    RefCntPtr(const RefCntPtr& cOther) noexcept : m_pObject(cOther.m_pObject) { acquire(); }
    RefCntPtr(RefCntPtr&& cOther) noexcept : m_pObject(std::exchange(cOther.m_pObject, nullptr)) {}
    ~RefCntPtr() { drop(); }

    RefCntPtr& operator=(RefCntPtr cOther) noexcept
    {
        std::swap(m_pObject, cOther.m_pObject);
        return *this;
    }

    void reset() noexcept { RefCntPtr().swapWith(*this); }

    T* get() const noexcept { return m_pObject; }
    T* operator->() const noexcept { return m_pObject; }
    T& operator*() const noexcept { return *m_pObject; }
    explicit operator bool() const noexcept { return m_pObject != nullptr; }

private:
    void swapWith(RefCntPtr& cOther) noexcept { std::swap(m_pObject, cOther.m_pObject); }
    void acquire() noexcept
    {
        if (m_pObject)
            m_pObject->addRef();
    }
    void drop() noexcept
    {
        if (m_pObject)
            m_pObject->release();
    }

    T* m_pObject = nullptr;
};

} // namespace zrmlib
