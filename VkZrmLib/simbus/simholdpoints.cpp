/*
 * Blocks threads at named points and steers them by text commands. A thread calls pass(), which
 * counts it and waits while the point is held; control() changes or reads that state. Both share
 * one map under one mutex, and one condition variable wakes waiters on either side.
 */
#include "simholdpoints.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace zrmlib {
namespace sim {
namespace HoldPoints {

namespace {

struct Point
{
    bool bHeld = false;
    unsigned iPassed = 0;
};

std::mutex s_cMutex;
std::condition_variable s_cChanged;
std::map<std::string, Point> s_cPoints;

constexpr auto kAwaitTimeout = std::chrono::seconds(60);

} // namespace

void pass(const std::string& sPoint)
{
    std::unique_lock<std::mutex> cLock(s_cMutex);
    // The reference stays valid while the wait gives up the mutex, because entries are never
    // erased.
    Point& cPoint = s_cPoints[sPoint];
    // Counted before blocking, so "await" also sees a thread stuck at a held point.
    ++cPoint.iPassed;
    s_cChanged.notify_all();
    s_cChanged.wait(cLock, [&] { return !cPoint.bHeld; });
}

bool control(const std::vector<std::string>& asWords, std::string& sReply)
{
    const char* const pszUsage = "usage: point hold|release|await|passes <name>, or point reset";
    const std::string sAction = asWords.size() > 1 ? asWords[1] : std::string();
    std::unique_lock<std::mutex> cLock(s_cMutex);
    if (sAction == "reset" && asWords.size() == 2) {
        // A thread may still wait on its point: the points stay, released.
        for (auto& cEntry : s_cPoints)
            cEntry.second = Point();
        s_cChanged.notify_all();
        return true;
    }
    if (asWords.size() != 3) {
        sReply = pszUsage;
        return false;
    }
    // Creates an unknown point, so a hold can precede the first thread.
    Point& cPoint = s_cPoints[asWords[2]];
    if (sAction == "hold") {
        cPoint.bHeld = true;
    } else if (sAction == "release") {
        cPoint.bHeld = false;
        s_cChanged.notify_all();
    } else if (sAction == "passes") {
        sReply = std::to_string(cPoint.iPassed);
    } else if (sAction == "await") {
        // A passage since the last reset satisfies this at once, even one before the command.
        if (!s_cChanged.wait_for(cLock, kAwaitTimeout, [&] { return cPoint.iPassed > 0; })) {
            sReply = "point await: no thread passed \"" + asWords[2] + "\" within 60 s";
            return false;
        }
    } else {
        sReply = pszUsage;
        return false;
    }
    return true;
}

} // namespace HoldPoints
} // namespace sim
} // namespace zrmlib
