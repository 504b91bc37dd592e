// Connecting to a sensor: format, continuous initiation, the LED, the
// information text and the self test.
#include "CSimSensorModel.h"

#include "SimScpiArgs.h"
#include "SimText.h"

namespace simvisa {

// The setting commands store one short spelling whatever form was sent, and the queries answer
// that stored spelling. An argument outside the accepted forms is reported as an illegal value.
void CSimSensorModel::installSystem(CScpiCommandTable& cTable)
{
    addCommand(cTable, "FORMat[:DATA]", [this](CScpiRequest& cRequest) {
        const std::string sFormat = upper(trimmed(cRequest.arguments()));
        // Blanks around the argument and its case do not matter, but "REAL, 32" with an inner
        // blank is refused. "REAL,32" is stored as "REAL" and "ASCII" as "ASC".
        if (sFormat == "ASC" || sFormat == "ASCII" || sFormat == "REAL" || sFormat == "REAL,32")
            m_cSettings.sFormat = sFormat.substr(0, 4) == "REAL" ? "REAL" : "ASC";
        else
            cRequest.pushIllegalValue();
    });
    addCommand(cTable, "FORMat[:DATA]?", [this](CScpiRequest& cRequest) { cRequest.reply(m_cSettings.sFormat); });
    addCommand(cTable, "INITiate:CONTinuous", [this](CScpiRequest& cRequest) {
        if (!parseScpiSwitch(cRequest.arguments(), m_cSettings.bInitContinuous))
            cRequest.pushIllegalValue();
    });
    addCommand(cTable, "INITiate:CONTinuous?", [this](CScpiRequest& cRequest) {
        cRequest.reply(m_cSettings.bInitContinuous ? "1" : "0");
    });
    addCommand(cTable, "SYSTem:LED:MODE", [this](CScpiRequest& cRequest) {
        const std::string sMode = upper(trimmed(cRequest.arguments()));
        // Four characters are enough for both modes: "SENSOR" is cut to "SENS" and "USER" stays
        // whole.
        if (sMode == "USER" || sMode == "SENS" || sMode == "SENSOR")
            m_cSettings.sLedMode = sMode.substr(0, 4);
        else
            cRequest.pushIllegalValue();
    });
    addCommand(cTable, "SYSTem:LED:MODE?", [this](CScpiRequest& cRequest) { cRequest.reply(m_cSettings.sLedMode); });
    // A colour "#H" followed by up to eight hexadecimal digits: blink flags and RGB.
    addCommand(cTable, "SYSTem:LED:COLor", [this](CScpiRequest& cRequest) {
        const std::string sColor = upper(trimmed(cRequest.arguments()));
        uint64_t iValue = 0;
        // parseUnsigned knows only the "0x" prefix, so "#HFF00" is checked as "0xFF00". The number
        // itself is dropped: the upper-case text is stored, which keeps leading zeros for the
        // query. The size limits leave one to eight digits after "#H".
        if (sColor.size() > 2 && sColor.size() <= 10 && sColor.compare(0, 2, "#H") == 0
            && parseUnsigned("0x" + sColor.substr(2), iValue))
            m_cSettings.sLedColor = sColor;
        else
            cRequest.pushIllegalValue();
    });
    addCommand(cTable, "SYSTem:LED:COLor?", [this](CScpiRequest& cRequest) { cRequest.reply(m_cSettings.sLedColor); });
    addCommand(cTable, "SYSTem:INFO?", [this](CScpiRequest& cRequest) {
        // Lines end with a carriage return and a line feed, as the sensor sends them.
        std::string sText;
        for (const std::string& sLine : split(m_sInfo, "\n"))
            sText += (sText.empty() ? "" : "\r\n") + sLine;
        cRequest.reply(quoted(sText));
    });
    // Unlike the information text, the self-test text is quoted with its line ends unchanged.
    addCommand(cTable, "TEST:SENSor?", [this](CScpiRequest& cRequest) { cRequest.reply(quoted(m_sSelfTest)); });
}

} // namespace simvisa
