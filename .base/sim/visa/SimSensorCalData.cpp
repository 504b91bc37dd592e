// The calibration data block: its length, the block itself and its upload.
#include "CSimSensorModel.h"

#include "SimScpiArgs.h"

namespace simvisa {

// The handlers share m_sCalData, which holds the data without its block header, so the length
// query counts data bytes only.
void CSimSensorModel::installCalData(CScpiCommandTable& cTable)
{
    addCommand(cTable, "CALibration:USER:DATA:LENGth?", [this](CScpiRequest& cRequest) {
        cRequest.reply(std::to_string(m_sCalData.size()));
    });
    addCommand(cTable, "CALibration:USER:DATA?", [this](CScpiRequest& cRequest) { cRequest.replyBlock(m_sCalData); });
    addCommand(cTable, "CALibration:USER:DATA", [this](CScpiRequest& cRequest) {
        size_t iOffset = 0;
        size_t iLength = 0;
        // The announced length has to match the data exactly. On a mismatch the block stored
        // before is kept.
        if (parseScpiBlock(cRequest.arguments(), iOffset, iLength))
            m_sCalData.assign(cRequest.arguments(), iOffset, iLength);
        else
            cRequest.pushError(-161, "Invalid block data");
    });
}

} // namespace simvisa
