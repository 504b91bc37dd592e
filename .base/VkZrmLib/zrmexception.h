#pragma once

#include <exception>

namespace zrmlib {

// A failure inside the library, carrying the status that the session call returns.
class ZrmException : public std::exception
{
public:
    explicit ZrmException(long lStatus) : m_lStatus(lStatus) {}
    long status() const { return m_lStatus; }

private:
    long m_lStatus;
};

} // namespace zrmlib
