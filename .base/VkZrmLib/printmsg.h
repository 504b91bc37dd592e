#pragma once

#include <cstdlib>

namespace zrmlib {

// Writes "Aborted in <file> (<function>:<line>):" and the formatted message to the
// standard error stream. Used right before a fatal failure ends the process.
void printmsg(const char* pszFile, const char* pszFunction, int iLine, const char* pszFormat, ...)
    __attribute__((format(printf, 4, 5)));

} // namespace zrmlib

// Ends the process after one line that names where it happened.
#define ZRM_ABORT(...)                                                           \
    do {                                                                         \
        ::zrmlib::printmsg(__FILE__, __PRETTY_FUNCTION__, __LINE__, __VA_ARGS__); \
        ::abort();                                                               \
    } while (false)
