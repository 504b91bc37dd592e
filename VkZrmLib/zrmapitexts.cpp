// The exported texts of status codes and trigger states; both work without a driver.

#include "VkZrmLib.h"

#include "zrmstatus.h"

#include <cstdio>
#include <iterator>

using namespace zrmlib;

namespace {

// Pairs a status code with its text. The texts are string literals, so a row owns nothing and its
// pointer stays valid for the whole run.
struct ErrorText
{
    long lCode;
    const char* pszText;
};

// Searched in this order.
const ErrorText s_aErrorTexts[] = {
    {0x00000000L, "No Error."},
    {0xC0000001L, "Driver has not been initialized."},
    {0xC0000002L, "Invalid resource. Incorrect format or device is not available."},
    {0xC0000003L, "Callback does not supported."},
    {0xC0000004L, "Timeout before operation complete."},
    {0xC0000005L, "Device has been disconnected."},
    {0xC0000006L, "Invalid session."},
    {0xC0000007L, "Configuration store error."},
    {0xC0000008L, "Invalid index for USB resource descriptor."},
    {0xC0000009L, "Different device is using specified logical name."},
    {0xC000000AL, "Data queue is empty."},
    {0xC000000BL, "String data queue is empty."},
    {0xC000000CL, "Float data queue is empty."},
    {0xC000000DL, "Long data queue is empty."},
    {0xC000000EL, "Bitfield data queue is empty."},
    {0xC000000FL, "Binary data queue is empty."},
    {0xC0000010L, "Float array data queue is empty."},
    {0xC0000011L, "Parameter 1 is not valid or NULL pointer."},
    {0xC0000012L, "Parameter 2 is not valid or NULL pointer."},
    {0xC0000013L, "Parameter 3 is not valid or NULL pointer."},
    {0xC0000014L, "Parameter 4 is not valid or NULL pointer."},
    {0xC0000015L, "Parameter 5 is not valid or NULL pointer."},
    {0xC0000016L, "Parameter 6 is not valid or NULL pointer."},
    {0xC0000017L, "All data has not been readed successfully"},
    {0xC0000018L, "Unknown trigger state."},
    {0xC0000019L, "Invalid serial number."},
    {0xC000001AL, "Invalid sensor type."},
    {0xC000001BL, "Incorrect data order. Use first ZrmGetData(), before you query data."},
    {0xC000001CL, "Unknown attribute ID."},
    {0xD000000EL, "New device pluged, but does not communicate."},
    {0xD0000001L, "Format of the calibration data set."},
    {0xD0000002L, "Input overdriven."},
    {0xD0000003L, "Command allowed only in service mode."},
    {0xD0000004L, "Error in zero calibration."},
    {0xD0000005L, "Trigger queue full; measurement terminated."},
    {0xD0000006L, "Event queue full."},
    {0xD0000007L, "Erroneous sampling value."},
    {0xD0000008L, "Permissible input power exceeded."},
    {0xD0000009L, "Hardware error, result possibly incorrect."},
    {0xD000000AL, "Erroneous checksum."},
    {0xD000000BL, "Serial number of calibration data <> serial number of sensor."},
    {0xD000000CL, "The automatic averaging filter was truncated due to MTIME criterion."},
    {0xD000000DL, "Burst mode: The detected burst is too short for a measurement; the measurement result does not "
                  "contain any samples."},
    {0xD0000080L, "Generic error."},
    {0xD0000081L, "Parameter value too large."},
    {0xD0000082L, "Parameter value too small."},
    {0xD0000083L, "Voltage supply missing or too low."},
    {0xD0000084L, "Syntax error."},
    {0xD0000085L, "Insufficient memory."},
    {0xD0000086L, "Incorrect parameter."},
    {0xD0000087L, "Realtime condition violated. Result invalid."},
    {0xD0000088L, "Command not allowed while measurement in progress."},
    {0xD0000089L, "Unknown command."},
    {0xD000008AL, "Output buffer full."},
    {0xD000008BL, "Error during programming of flash memory."},
    {0xD000008CL, "No calibration data available."},
    {0xC000001DL, "Function restricted only for one sensor"},
    {0xC000001EL, "Firmware update has not been initialized in 5 seconds."},
    {0xC000001FL, "Session for open sensor has been destroyed. Open new session again."},
    {0xC0000020L, "Sensor is not connected."},
    {0xC0000021L, "Invalid filename or File not found."},
    {0xC0000023L, "Result overrun. The sensor sent more data than the result queues keep; results were dropped."},
};

// Indexed by state + 1, since the first entry stands for state -1, with which a ZrmDevice starts.
// Thus 0 is Idle, 2 Wait For Trigger and 3 Measuring; moving an entry would give a state another
// one's name.
const char* const s_apTriggerStates[] = {"Unknown", "Idle", "Reserved", "Wait For Trigger", "Measuring"};
constexpr long kFirstTriggerState = -1;

// The text copied with snprintf semantics into a buffer that may be missing; its
// full length plus 1.
long written(char* pszBuffer, long lSize, const char* pszText)
{
    // A missing buffer and a size of zero or less count as no room. A negative size turned
    // straight into size_t would become huge and let snprintf write past the buffer.
    const size_t iRoom = (pszBuffer && lSize > 0) ? size_t(lSize) : 0;
    // With no room snprintf only measures, so a caller can ask for the needed size first. A short
    // buffer gets a cut but terminated text: "No Error." with size 4 stores "No " and returns 10,
    // and a result above the size reveals the cut.
    return long(snprintf(iRoom ? pszBuffer : nullptr, iRoom, "%s", pszText)) + 1;
}

} // namespace

// Gives a text for known and unknown codes alike, so the result is a size and not a status.
extern "C" long ZrmGetErrorText(long lCode, char* pszBuffer, long lSize)
{
    // The rows are not in numeric order (0xC000001D follows 0xD000008C), so the search has to stay
    // linear.
    for (const ErrorText& cRow : s_aErrorTexts)
        if (cRow.lCode == lCode)
            return written(pszBuffer, lSize, cRow.pszText);
    char szUnknown[40];
    // The cast keeps the low 32 bits, which fits %X and gives eight digits. 0xC0000022 has no row
    // and yields 31 characters, so 40 bytes are enough and the caller gets 32.
    snprintf(szUnknown, sizeof(szUnknown), "Unknown Error Code (0x%08X)", unsigned(lCode));
    return written(pszBuffer, lSize, szUnknown);
}

// Returns the text's size including the terminator, or a status for a state outside the table; the
// buffer is then left untouched, so callers must check the result before reading it.
long ZrmGetTriggerStateText(long lState, char* pszBuffer, long lSize)
{
    // State -1 becomes index 0 and state 3 index 4, the last one; state 4 gives 5 and is refused
    // below.
    const long lIndex = lState - kFirstTriggerState;
    if (lIndex < 0 || lIndex >= long(std::size(s_apTriggerStates)))
        return ZRM_ERR_UNKNOWN_TRIGGER_STATE;
    return written(pszBuffer, lSize, s_apTriggerStates[lIndex]);
}
