// The exported control entry of the simulated bus.

#include "VkZrmLibSim.h"

#include "simbus/simcontrol.h"
#include "zrmtext.h"

#include <string>

// Runs a text command on the simulated bus and copies its reply out; returns the reply's full
// length, even if lSize is smaller, or -1 when the command did not succeed.
extern "C" long VkZrmLibSimControl(const char* pszCommand, char* pszReply, long lSize)
{
    std::string sReply;
    bool bDone = false;
    try {
        if (pszCommand)
            bDone = zrmlib::sim::SimBusControl::instance().run(pszCommand, sReply);
        else
            sReply = "no command given";
    } catch (...) {
        sReply = "out of memory";
    }
    if (lSize > 0)
        zrmlib::copyText(pszReply, sReply.c_str(), size_t(lSize));
    return bDone ? long(sReply.size()) : -1;
}
