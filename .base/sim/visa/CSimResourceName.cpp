/*
 * Takes a resource name apart and compares two such names. parse() splits at "::", reads interface
 * and board from the first field and the class from the last, and gives the fields between to the
 * parser of that interface. addresses() then works on the parsed members only. The members are
 * meaningful only after parse() has returned true, since a failed call may already have changed
 * some of them.
 */
#include "CSimResourceName.h"

#include "SimText.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace simvisa {

namespace {

// When the number is readable but above iMax, iValue holds it although the result is false.
bool parseNumber(const std::string& sText, uint64_t iMax, uint64_t& iValue)
{
    return parseUnsigned(sText, iValue) && iValue <= iMax;
}

} // namespace

// sError must be empty on entry, because the end of the method tells by it whether a field parser
// gave a reason.
bool CSimResourceName::parse(const std::string& sName, std::string& sError)
{
    std::vector<std::string> cFields = split(sName, "::");
    for (const std::string& sField : cFields) {
        if (sField.empty() || trimmed(sField) != sField) {
            sError = "empty field or blanks in '" + sName + "'";
            return false;
        }
    }
    const std::string sInterface = upper(cFields[0]);
    std::string sPrefix;
    for (const char* pszPrefix : { "USB", "TCPIP", "GPIB" }) {
        // None of the three keywords begins with another, so at most one matches; what follows it
        // is the board number.
        if (sInterface.compare(0, std::string(pszPrefix).size(), pszPrefix) == 0)
            sPrefix = pszPrefix;
    }
    if (sPrefix.empty()) {
        sError = "unknown interface '" + cFields[0] + "' in '" + sName + "'";
        return false;
    }
    const std::string sBoard = sInterface.substr(sPrefix.size());
    uint64_t iBoard = 0;
    // The board allows decimal digits only, so the hexadecimal form that other fields accept is
    // refused here: "GPIB0x1" is invalid. No digits at all mean board 0.
    const bool bDecimal = std::all_of(sBoard.begin(), sBoard.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!sBoard.empty() && (!bDecimal || !parseNumber(sBoard, 0xFFFF, iBoard))) {
        sError = "invalid board number in '" + sName + "'";
        return false;
    }
    m_iBoard = ViUInt16(iBoard);

    // The class is optional and looked for only in the last field; a name without it is treated as
    // INSTR.
    const bool bHasClass = cFields.size() > 1
        && (equalsIgnoreCase(cFields.back(), "INSTR") || equalsIgnoreCase(cFields.back(), "SOCKET"));
    const bool bSocket = bHasClass && equalsIgnoreCase(cFields.back(), "SOCKET");
    // Counts the fields between interface and class: "TCPIP0::host::5025::SOCKET" has 4 fields,
    // which leaves 2, host and port.
    const size_t iCount = cFields.size() - 1 - (bHasClass ? 1 : 0);
    if (bSocket && sPrefix != "TCPIP") {
        sError = "SOCKET is a class of TCPIP resources only, not of '" + sName + "'";
        return false;
    }
    bool bOk = false;
    if (sPrefix == "USB")
        bOk = parseUsb(&cFields[1], iCount, sError);
    else if (sPrefix == "GPIB")
        bOk = parseGpib(&cFields[1], iCount, sError);
    else
        bOk = parseTcpip(&cFields[1], iCount, sError) && (bSocket ? iCount == 2 : iCount <= 2);
    if (sPrefix == "TCPIP") {
        m_eKind = bSocket ? E_TCPIP_SOCKET : E_TCPIP_INSTR;
        // parseTcpip() has stored the port text as device name, so it is read again as a number
        // and the device name is cleared. bOk guarantees that cFields[2] exists.
        if (bOk && bSocket) {
            uint64_t iPort = 0;
            bOk = parseNumber(cFields[2], 0xFFFF, iPort);
            m_iPort = ViUInt16(iPort);
            m_sDeviceName.clear();
        }
    }
    if (!bOk) {
        // A wrong field count of a TCPIP name or a bad port leaves no text of its own, as in
        // "TCPIP::host::a::b", and gets the general message.
        if (sError.empty())
            sError = "invalid fields in '" + sName + "'";
        else
            sError += " in '" + sName + "'";
    }
    return bOk;
}

bool CSimResourceName::parseUsb(const std::string* pFields, size_t iCount, std::string& sError)
{
    m_eKind = E_USB_INSTR;
    if (iCount < 3 || iCount > 4) {
        sError = "a USB resource needs vendor, model and serial number";
        return false;
    }
    uint64_t iVendor = 0;
    uint64_t iModel = 0;
    uint64_t iInterface = 0;
    if (!parseNumber(pFields[0], 0xFFFF, iVendor) || !parseNumber(pFields[1], 0xFFFF, iModel)) {
        sError = "invalid vendor or model number";
        return false;
    }
    if (iCount == 4 && !parseNumber(pFields[3], 0xFF, iInterface)) {
        sError = "invalid USB interface number";
        return false;
    }
    // The members are set only after all fields have passed. The limits above, 0xFFFF and 0xFF,
    // make sure that the casts lose nothing.
    m_iVendorId = ViUInt16(iVendor);
    m_iModelCode = ViUInt16(iModel);
    m_sSerial = pFields[2];
    // -1 keeps an omitted interface apart from a written 0, which addresses() treats differently.
    m_iUsbInterface = iCount == 4 ? int(iInterface) : -1;
    return true;
}

bool CSimResourceName::parseTcpip(const std::string* pFields, size_t iCount, std::string& sError)
{
    if (iCount < 1) {
        sError = "a TCPIP resource needs a host";
        return false;
    }
    m_sHost = pFields[0];
    m_sDeviceName = iCount >= 2 ? pFields[1] : "inst0";
    return true;
}

bool CSimResourceName::parseGpib(const std::string* pFields, size_t iCount, std::string& sError)
{
    m_eKind = E_GPIB_INSTR;
    uint64_t iPrimary = 0;
    uint64_t iSecondary = 0;
    // The primary address goes up to 30 and the secondary up to 126; either one out of range gives
    // the same message. An omitted secondary address is stored as -1.
    if (iCount < 1 || iCount > 2 || !parseNumber(pFields[0], 30, iPrimary)
        || (iCount == 2 && !parseNumber(pFields[1], 126, iSecondary))) {
        sError = "a GPIB resource needs a primary address 0 to 30";
        return false;
    }
    m_iPrimary = int(iPrimary);
    m_iSecondary = iCount == 2 ? int(iSecondary) : -1;
    return true;
}

// Not symmetric: this is the name asked for and cListed the one on the list, and swapping them
// changes the result for USB.
bool CSimResourceName::addresses(const CSimResourceName& cListed) const
{
    if (m_eKind != cListed.m_eKind || m_iBoard != cListed.m_iBoard)
        return false;
    switch (m_eKind) {
    case E_USB_INSTR:
        return m_iVendorId == cListed.m_iVendorId && m_iModelCode == cListed.m_iModelCode
            && equalsIgnoreCase(m_sSerial, cListed.m_sSerial)
            && (m_iUsbInterface < 0 || m_iUsbInterface == (cListed.m_iUsbInterface < 0 ? 0 : cListed.m_iUsbInterface));
    case E_TCPIP_INSTR:
        return equalsIgnoreCase(m_sHost, cListed.m_sHost) && equalsIgnoreCase(m_sDeviceName, cListed.m_sDeviceName);
    case E_TCPIP_SOCKET:
        return equalsIgnoreCase(m_sHost, cListed.m_sHost) && m_iPort == cListed.m_iPort;
    case E_GPIB_INSTR:
        // An omitted secondary address matches only an omitted one, since -1 is compared like a
        // number.
        return m_iPrimary == cListed.m_iPrimary && m_iSecondary == cListed.m_iSecondary;
    }
    return false;
}

ViUInt16 CSimResourceName::interfaceType() const
{
    switch (m_eKind) {
    case E_USB_INSTR:
        return VI_INTF_USB;
    case E_GPIB_INSTR:
        return VI_INTF_GPIB;
    case E_TCPIP_INSTR:
    // Both TCPIP kinds share one interface type; kind() or resourceClass() tells them apart.
    case E_TCPIP_SOCKET:
        break;
    }
    return VI_INTF_TCPIP;
}

// Works on a copy, so this resource stays as it is and the socket keeps its board and host. It
// makes sense only for a TCPIP resource, as the other parsers set no host.
CSimResourceName CSimResourceName::socketOnPort(ViUInt16 iPort) const
{
    CSimResourceName cSocket = *this;
    cSocket.m_eKind = E_TCPIP_SOCKET;
    cSocket.m_iPort = iPort;
    cSocket.m_sDeviceName.clear();
    return cSocket;
}

} // namespace simvisa
