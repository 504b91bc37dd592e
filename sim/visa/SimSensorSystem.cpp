// Connecting to a sensor: format, continuous initiation, the LED, the
// information text and the self test.
#include "CSimSensorModel.h"

#include "SimScpiArgs.h"
#include "SimText.h"

#include <cstdio>

namespace simvisa {

// The setters share one rule: an argument they do not accept queues an illegal-value error and
// leaves the setting as it was. The handlers capture this, so the table must not be used after the
// model is gone.
void CSimSensorModel::installSystem(CScpiCommandTable& cTable)
{
    addCommand(cTable, "FORMat[:DATA]", [this](CScpiRequest& cRequest) {
        // The accepted spellings are reduced to the two forms the query answers: "ascii" is stored
        // as "ASC" and "real,32" as "REAL".
        const std::string sFormat = upper(trimmed(cRequest.arguments()));
        if (sFormat == "ASC" || sFormat == "ASCII" || sFormat == "REAL" || sFormat == "REAL,32")
            m_cSettings.sFormat = sFormat.substr(0, 4) == "REAL" ? "REAL" : "ASC";
        else
            cRequest.pushIllegalValue();
    });
    addCommand(cTable, "FORMat[:DATA]?", [this](CScpiRequest& cRequest) { cRequest.reply(m_cSettings.sFormat); });
    addCommand(cTable, "INITiate:CONTinuous", [this](CScpiRequest& cRequest) {
        // The setting can be passed directly as the output because parseScpiSwitch writes it only
        // on success.
        if (!parseScpiSwitch(cRequest.arguments(), m_cSettings.bInitContinuous))
            cRequest.pushIllegalValue();
    });
    addCommand(cTable, "INITiate:CONTinuous?", [this](CScpiRequest& cRequest) {
        cRequest.reply(m_cSettings.bInitContinuous ? "1" : "0");
    });
    addCommand(cTable, "SYSTem:LED:MODE", [this](CScpiRequest& cRequest) {
        const std::string sMode = upper(trimmed(cRequest.arguments()));
        // Cutting to four characters makes "SENSOR" and "SENS" the same stored mode; "USER" is
        // unchanged.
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
        // At least one digit must follow "#H", and ten characters are the prefix plus eight
        // digits. The prefix is swapped for "0x" only to have the digits checked; the text itself
        // is stored in upper case, so "#hff00" is answered as "#HFF00".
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
        // infoText() separates lines with a bare line feed; the pair is put between lines only, so
        // none follows the last one.
        for (const std::string& sLine : split(infoText(), "\n"))
            sText += (sText.empty() ? "" : "\r\n") + sLine;
        cRequest.reply(quoted(sText));
    });
    addCommand(cTable, "TEST:SENSor?", [this](CScpiRequest& cRequest) { cRequest.reply(quoted(m_sSelfTest)); });
}

std::string CSimSensorModel::infoText() const
{
    // A text that was given explicitly is returned as it stands; otherwise one is put together
    // from the identification and the limits.
    if (m_bInfoGiven)
        return m_sInfo;
    // "*IDN?": manufacturer, type, "stock number/serial" or the serial alone, firmware.
    std::vector<std::string> lstFields = split(identification(), ",");
    // Guarantees that indexes 0 to 3 exist: missing fields become empty, extra ones are dropped.
    lstFields.resize(4);
    std::string sStockNumber;
    std::string sSerial = trimmed(lstFields[2]);
    // "1234/5678" gives stock number "1234" and serial "5678". Without a slash the whole field is
    // the serial, and the stock number line is left out below.
    const size_t iSlash = sSerial.find('/');
    if (iSlash != std::string::npos) {
        sStockNumber = trimmed(sSerial.substr(0, iSlash));
        sSerial = trimmed(sSerial.substr(iSlash + 1));
    }
    char szLimits[160];
    // Powers get one decimal and frequencies none, so 50e6 is written as "50000000" and not with
    // an exponent. snprintf cuts a text that would not fit the buffer.
    std::snprintf(szLimits, sizeof szLimits, "MinPower:%.1f\nMaxPower:%.1f\nMinFreq:%.0f\nMaxFreq:%.0f", m_dPowerMin,
                  m_dPowerMax, m_dFrequencyMin, m_dFrequencyMax);
    std::string sInfo = "Manufacturer:" + trimmed(lstFields[0]) + "\nType:" + trimmed(lstFields[1]);
    if (!sStockNumber.empty())
        sInfo += "\nStock Number:" + sStockNumber;
    return sInfo + "\nSerial:" + sSerial + "\nSW Build:" + trimmed(lstFields[3]) + '\n' + szLimits;
}

} // namespace simvisa
