#pragma once

#include <string>
#include <vector>

namespace zrmlib {
namespace sim {

// Named points in the library's code at which a test can hold the thread that
// passes them, so that it interleaves two callers in an order of its choosing
// rather than by timing. A pass costs a lock and a lookup.
namespace HoldPoints {

// Counts the pass; while a test holds the point, waits until it lets go.
void pass(const std::string& sPoint);

// The control command "point":
//   point hold <name>      the next threads that pass wait there
//   point release <name>   lets them go and holds no more
//   point await <name>     returns once a thread has passed the point (or waits there);
//                          fails after 60 s
//   point passes <name>    how often threads have passed the point
//   point reset            releases every point and forgets the passes
bool control(const std::vector<std::string>& asWords, std::string& sReply);

} // namespace HoldPoints

} // namespace sim
} // namespace zrmlib
