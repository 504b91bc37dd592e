// S-parameter correction: the list of data sets, the selected set and the state.
#include "CSimSensorModel.h"

#include "SimScpiArgs.h"
#include "SimText.h"

#include <cmath>

namespace simvisa {

// Each handler captures this, so the table must not run them once the model is gone.
// m_eSParamFixed holds back the selection or the state: a setting command for the fixed one passes
// without an error but changes nothing, and its query goes on answering the old value.
void CSimSensorModel::installSParameters(CScpiCommandTable& cTable)
{
    addCommand(cTable, "[SENSe]:CORRection:SPDevice:LIST?", [this](CScpiRequest& cRequest) {
        std::string sText;
        // "A\nB" becomes "A\r\nB". An empty list still gives one empty part, so the answer is then
        // a quoted empty text.
        for (const std::string& sLine : split(m_sSParamList, "\n"))
            sText += (sText.empty() ? "" : "\r\n") + sLine;
        cRequest.reply(quoted(sText));
    });
    addCommand(cTable, "[SENSe]:CORRection:SPDevice:SELect", [this](CScpiRequest& cRequest) {
        double dSet = 0.0;
        // The argument is checked before the fixed setting, so 2.5 or -1 is reported even when the
        // selection cannot change.
        if (!parseScpiNumber(cRequest.arguments(), dSet) || dSet < 0 || dSet != std::floor(dSet))
            cRequest.pushIllegalValue();
        else if (m_eSParamFixed != EFixed::E_SELECT)
            m_cSettings.iSParamSelect = int(dSet);
    });
    addCommand(cTable, "[SENSe]:CORRection:SPDevice:SELect?", [this](CScpiRequest& cRequest) {
        cRequest.reply(std::to_string(m_cSettings.iSParamSelect));
    });
    addCommand(cTable, "[SENSe]:CORRection:SPDevice[:STATe]", [this](CScpiRequest& cRequest) {
        bool bOn = false;
        if (!parseScpiSwitch(cRequest.arguments(), bOn))
            cRequest.pushIllegalValue();
        else if (m_eSParamFixed != EFixed::E_STATE)
            m_cSettings.bSParamState = bOn;
    });
    addCommand(cTable, "[SENSe]:CORRection:SPDevice[:STATe]?", [this](CScpiRequest& cRequest) {
        cRequest.reply(m_cSettings.bSParamState ? "1" : "0");
    });
}

} // namespace simvisa
