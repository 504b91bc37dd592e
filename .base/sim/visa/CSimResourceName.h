#pragma once

#include "VisaTypes.h"

#include <string>

namespace simvisa {

// A VISA resource name taken apart into its fields:
//   USB[board]::vendor::model::serial[::interface][::INSTR]
//   TCPIP[board]::host[::device][::INSTR]
//   TCPIP[board]::host::port::SOCKET
//   GPIB[board]::primary[::secondary][::INSTR]
// Keywords and fields compare without regard to case; numbers are decimal or
// hexadecimal after "0x".
class CSimResourceName
{
public:
    enum EKind { E_USB_INSTR, E_TCPIP_INSTR, E_TCPIP_SOCKET, E_GPIB_INSTR };

    // False with sError set when sName is no resource name of the kinds above.
    bool parse(const std::string& sName, std::string& sError);

    // Whether a name asked for (this) addresses the resource listed as cListed;
    // omitted optional fields of the asked name take their defaults (board 0,
    // device "inst0"), an omitted USB interface number matches any.
    bool addresses(const CSimResourceName& cListed) const;

    EKind kind() const { return m_eKind; }
    ViUInt16 interfaceType() const;
    ViUInt16 board() const { return m_iBoard; }
    const char* resourceClass() const { return m_eKind == E_TCPIP_SOCKET ? "SOCKET" : "INSTR"; }
    ViUInt16 vendorId() const { return m_iVendorId; }
    ViUInt16 modelCode() const { return m_iModelCode; }
    const std::string& serial() const { return m_sSerial; }
    // The USB interface number, -1 when the name omits it.
    int usbInterface() const { return m_iUsbInterface; }
    const std::string& host() const { return m_sHost; }
    const std::string& deviceName() const { return m_sDeviceName; }
    ViUInt16 port() const { return m_iPort; }

    // The raw socket of this TCPIP resource's host on iPort.
    CSimResourceName socketOnPort(ViUInt16 iPort) const;

private:
    bool parseUsb(const std::string* pFields, size_t iCount, std::string& sError);
    bool parseTcpip(const std::string* pFields, size_t iCount, std::string& sError);
    bool parseGpib(const std::string* pFields, size_t iCount, std::string& sError);

    EKind m_eKind = E_USB_INSTR;
    ViUInt16 m_iBoard = 0;
    ViUInt16 m_iVendorId = 0;
    ViUInt16 m_iModelCode = 0;
    std::string m_sSerial;
    int m_iUsbInterface = -1;
    std::string m_sHost;
    std::string m_sDeviceName;
    ViUInt16 m_iPort = 0;
    int m_iPrimary = 0;
    int m_iSecondary = -1;
};

} // namespace simvisa
