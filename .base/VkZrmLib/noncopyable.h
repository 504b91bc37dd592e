#pragma once

namespace zrmlib {

// Base of classes whose objects own a lock, a thread or a sensor and must never be copied.
class noncopyable
{
public:
    noncopyable(const noncopyable&) = delete;
    noncopyable& operator=(const noncopyable&) = delete;

protected:
    noncopyable() = default;
    ~noncopyable() = default;
};

} // namespace zrmlib
