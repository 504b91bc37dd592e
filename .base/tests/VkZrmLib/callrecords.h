#pragma once

#include <mutex>
#include <vector>

// The recorded callback calls of one kind, in the order they came; cMutex
// guards cCalls, which the library's threads fill.
template <class TCall>
std::vector<TCall> callsOfKind(std::mutex& cMutex, const std::vector<TCall>& cCalls, int iKind)
{
    std::lock_guard<std::mutex> cLock(cMutex);
    std::vector<TCall> cResult;
    for (const TCall& c : cCalls)
        if (c.iKind == iKind)
            cResult.push_back(c);
    return cResult;
}
