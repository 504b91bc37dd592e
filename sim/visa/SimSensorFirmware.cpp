// The firmware update: "SYST:FWUP" takes the image as one block; the error
// query after the transfer's own check answers the sensor's verdict; a taken
// image keeps the sensor reachable while it flashes, then it reboots and is
// absent for a while, unless its flashing never ends.
#include "CSimSensorModel.h"

#include "CSimClock.h"
#include "SimChecksum.h"
#include "SimScpiArgs.h"
#include "SimText.h"

#include <cstdio>
#include <sstream>

namespace simvisa {

// The two handlers share eQuery. A transfer sets E_TRANSFER_CHECK; the first error query then
// answers from the error queue and moves on to E_VERDICT, the second gives the verdict and moves
// on to E_QUEUE, where later queries stay until the next transfer.
void CSimSensorModel::installFirmware(CScpiCommandTable& cTable)
{
    addCommand(cTable, "SYSTem:FWUPdate", [this](CScpiRequest& cRequest) {
        size_t iOffset = 0;
        size_t iLength = 0;
        // A malformed block only queues an error; the counters, the query state and any planned
        // outage keep their values.
        if (!parseScpiBlock(cRequest.arguments(), iOffset, iLength)) {
            cRequest.pushError(-161, "Invalid block data");
            return;
        }
        Firmware& cFirmware = m_cFirmware;
        ++cFirmware.iBlocks;
        cFirmware.iBytes = iLength;
        cFirmware.iCrc32 = crc32(cRequest.arguments().data() + iOffset, iLength);
        cFirmware.eQuery = Firmware::EQuery::E_TRANSFER_CHECK;
        // A sensor set to give no verdict still takes the image; only a non-zero code rejects it,
        // and then the outage times stay as they were. With the clock at 10000, 2000 ms of
        // flashing and 5000 ms of reboot, the outage runs from 12000 to 17000.
        if (!cFirmware.bAcknowledge || cFirmware.iAcknowledgeCode == 0) {
            // A sensor that flashes for ever has no reboot ahead, nor one of an earlier image.
            cFirmware.iOutageFromMs = cFirmware.bFlashEnds ? CSimClock::nowMs() + cFirmware.iFlashMs : 0;
            cFirmware.iOutageUntilMs = cFirmware.bFlashEnds ? cFirmware.iOutageFromMs + cFirmware.iRebootMs : 0;
        }
    });
    // Replaces the generic error query.
    addCommand(cTable, "SYSTem:ERRor[:NEXT]?", [this](CScpiRequest& cRequest) {
        Firmware& cFirmware = m_cFirmware;
        const Firmware::EQuery eQuery = cFirmware.eQuery;
        // Moves on before anything is answered, so a verdict that stays silent is used up as well
        // and the next query is answered from the queue.
        cFirmware.eQuery = eQuery == Firmware::EQuery::E_TRANSFER_CHECK ? Firmware::EQuery::E_VERDICT
                                                                         : Firmware::EQuery::E_QUEUE;
        // Returns without a reply, so this query goes unanswered.
        if (eQuery == Firmware::EQuery::E_VERDICT && !cFirmware.bAcknowledge)
            return;
        if (eQuery == Firmware::EQuery::E_VERDICT && cFirmware.iAcknowledgeCode != 0)
            cRequest.reply(std::to_string(cFirmware.iAcknowledgeCode) + ",\"Firmware image rejected\"");
        else
            cRequest.reply(cRequest.errors().pop());
    });
}

// E_UNKNOWN means the key is not one of the firmware's; E_INVALID means the key is known but its
// value is not, with the reason in sError. The flash and reboot times are read when an image
// arrives, so a change does not shift an outage already planned.
CSimModel::EProperty CSimSensorModel::setFirmwareProperty(const std::string& sKey, const std::string& sValue,
                                                          std::string& sError)
{
    if (sKey == "fwup.ack") {
        int64_t iCode = 0;
        if (sValue == "none") {
            // The range is that of a signed 16-bit number. Hexadecimal input is read as a 32-bit
            // pattern, so "0xFFFFFFFE" gives -2 and is accepted, while "0xFFFF" gives 65535 and is
            // refused.
            m_cFirmware.bAcknowledge = false;
        } else if (parseStatusNumber(sValue, iCode) && iCode >= -32768 && iCode <= 32767) {
            m_cFirmware.bAcknowledge = true;
            m_cFirmware.iAcknowledgeCode = int(iCode);
        } else {
            sError = "fwup.ack takes an error code or none, not '" + sValue + "'";
            return EProperty::E_INVALID;
        }
        return EProperty::E_SET;
    }
    if (sKey == "fwup.flash" && sValue == "never") {
        m_cFirmware.bFlashEnds = false;
        return EProperty::E_SET;
    }
    if (sKey == "fwup.flash" || sKey == "fwup.reboot") {
        uint64_t iMs = 0;
        if (!parseUnsigned(sValue, iMs)) {
            sError = sKey + (sKey == "fwup.flash" ? " takes milliseconds or never, not '" : " takes milliseconds, not '")
                     + sValue + "'";
            return EProperty::E_INVALID;
        }
        // A number also cancels an earlier "never"; the reboot time leaves that setting alone.
        if (sKey == "fwup.flash")
            m_cFirmware.bFlashEnds = true;
        (sKey == "fwup.flash" ? m_cFirmware.iFlashMs : m_cFirmware.iRebootMs) = iMs;
        return EProperty::E_SET;
    }
    return EProperty::E_UNKNOWN;
}

std::string CSimSensorModel::state() const
{
    // Eight hexadecimal digits and the terminator.
    char szCrc[9];
    std::snprintf(szCrc, sizeof szCrc, "%08x", unsigned(m_cFirmware.iCrc32));
    std::ostringstream cState;
    cState << "fwup_blocks=" << m_cFirmware.iBlocks << "\n"
           << "fwup_bytes=" << m_cFirmware.iBytes << "\n"
           << "fwup_crc32=" << szCrc << "\n";
    return cState.str();
}

bool CSimSensorModel::outage(uint64_t& iFromMs, uint64_t& iUntilMs) const
{
    // An end of 0 stands for no outage, and the outputs are then left unwritten. A window that has
    // already passed is still reported, so the caller has to compare it with the clock.
    if (m_cFirmware.iOutageUntilMs == 0)
        return false;
    iFromMs = m_cFirmware.iOutageFromMs;
    iUntilMs = m_cFirmware.iOutageUntilMs;
    return true;
}

} // namespace simvisa
