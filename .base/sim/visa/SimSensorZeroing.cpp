// Zeroing: it runs for the configured duration on the simulated clock, and
// "*OPC?" answers once it has finished.
#include "CSimSensorModel.h"

#include "CSimClock.h"
#include "SimText.h"

namespace simvisa {

void CSimSensorModel::installZeroing(CScpiCommandTable& cTable)
{
    addCommand(cTable, "CALibration:ZERO:AUTO", [this](CScpiRequest& cRequest) {
        if (equalsIgnoreCase(trimmed(cRequest.arguments()), "ONCE"))
            m_cSettings.iZeroEndMs = CSimClock::nowMs() + m_iZeroDurationMs;
        else
            cRequest.pushIllegalValue();
    });
    addCommand(cTable, "CALibration:ZERO:AUTO?", [this](CScpiRequest& cRequest) {
        cRequest.reply(CSimClock::nowMs() < m_cSettings.iZeroEndMs ? "1" : "0");
    });
    addCommand(cTable, "*OPC?", [this](CScpiRequest& cRequest) {
        cRequest.holdUntil(m_cSettings.iZeroEndMs);
        cRequest.reply("1");
    });
}

} // namespace simvisa
