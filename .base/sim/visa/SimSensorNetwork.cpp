// The network settings of a LAN sensor: the sensor name, host name, domain,
// address, gateway, subnet mask and address mode, with their queries.
#include "CSimSensorModel.h"

#include "SimScpiArgs.h"
#include "SimText.h"

namespace simvisa {

void CSimSensorModel::installNetwork(CScpiCommandTable& cTable)
{
    const std::pair<const char*, std::string Network::*> acTexts[] = {
        { "SYSTem:SENSor:NAME", &Network::sName },
        { "SYSTem:COMMunicate:NETWork:HOSTname", &Network::sHost },
        { "SYSTem:COMMunicate:NETWork:DOMain", &Network::sDomain },
        { "SYSTem:COMMunicate:NETWork:IPADdress", &Network::sAddress },
        { "SYSTem:COMMunicate:NETWork:IPADdress:GATeway", &Network::sGateway },
        { "SYSTem:COMMunicate:NETWork:IPADdress:SUBNet:MASK", &Network::sSubnetMask },
    };
    for (const auto& cText : acTexts) {
        std::string Network::*const pMember = cText.second;
        addCommand(cTable, cText.first, [this, pMember](CScpiRequest& cRequest) {
            if (!parseScpiString(cRequest.arguments(), m_cNetwork.*pMember))
                cRequest.pushIllegalValue();
        });
        // The name is answered as string data, the others as they are.
        const bool bQuoted = pMember == &Network::sName;
        addCommand(cTable, (std::string(cText.first) + "?").c_str(), [this, pMember, bQuoted](CScpiRequest& cRequest) {
            const std::string& sValue = m_cNetwork.*pMember;
            cRequest.reply(bQuoted ? quoted(sValue) : sValue);
        });
    }
    addCommand(cTable, "SYSTem:COMMunicate:NETWork:IPADdress:MODE", [this](CScpiRequest& cRequest) {
        const std::string sMode = upper(trimmed(cRequest.arguments()));
        if (sMode == "AUTO" || sMode == "STAT" || sMode == "STATIC")
            m_cNetwork.bStatic = sMode != "AUTO";
        else
            cRequest.pushIllegalValue();
    });
    addCommand(cTable, "SYSTem:COMMunicate:NETWork:IPADdress:MODE?", [this](CScpiRequest& cRequest) {
        cRequest.reply(m_cNetwork.bStatic ? "STAT" : "AUTO");
    });
}

} // namespace simvisa
