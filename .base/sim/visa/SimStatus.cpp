/*
 * Translates between VISA status codes and text through one constant table that holds the code,
 * name and description of each known status. describeStatus searches it by code and parseStatus by
 * name, both from the top and with the first match winning. parseStatus then falls back to
 * parseStatusNumber, so it also takes codes that the table lacks and that describeStatus cannot
 * describe. Both functions write their output parameter only when they return true. The table is
 * never changed, so the functions share no mutable state.
 */
#include "SimStatus.h"

#include "SimText.h"

namespace simvisa {

namespace {

// One row of the table. The pointers refer to string literals, which live as long as the program,
// so no row owns or frees anything.
struct StatusText
{
    ViStatus iStatus;
    const char* pszName;
    const char* pszDescription;
};

// Builds a row from one identifier, used both as the value and, through #name, as its spelling, so
// the two cannot drift apart. The # operator takes the argument unexpanded: the text stays
// "VI_ERROR_TMO" even where that name is itself a macro. Passing the name through a further macro
// would lose this.
#define SIM_STATUS(name, description) { name, #name, description }

// A new status needs only a line here to be known by name and by code. The order matters only if
// two rows share a code, as the earlier one then hides the later in describeStatus.
const StatusText s_cStatusTexts[] = {
    SIM_STATUS(VI_SUCCESS, "Operation completed successfully."),
    SIM_STATUS(VI_SUCCESS_EVENT_EN, "The event was already enabled for at least one of the mechanisms."),
    SIM_STATUS(VI_SUCCESS_EVENT_DIS, "The event was already disabled for the mechanism."),
    SIM_STATUS(VI_SUCCESS_QUEUE_EMPTY, "The operation completed, but the event queue was empty."),
    SIM_STATUS(VI_SUCCESS_TERM_CHAR, "The read ended on the termination character."),
    SIM_STATUS(VI_SUCCESS_MAX_CNT, "The read transferred the number of bytes asked for."),
    SIM_STATUS(VI_SUCCESS_QUEUE_NEMPTY, "Wait succeeded; more events of the type wait in the queue."),
    SIM_STATUS(VI_SUCCESS_SYNC, "The asynchronous operation completed synchronously."),
    SIM_STATUS(VI_WARN_NULL_OBJECT, "The object reference was null."),
    SIM_STATUS(VI_WARN_NSUP_ATTR_STATE, "The attribute value is not supported but was accepted."),
    SIM_STATUS(VI_WARN_UNKNOWN_STATUS, "The status code is not known."),
    SIM_STATUS(VI_WARN_NSUP_BUF, "The buffer is not supported by this resource."),
    SIM_STATUS(VI_ERROR_SYSTEM_ERROR, "Unknown system error."),
    SIM_STATUS(VI_ERROR_INV_OBJECT, "The session or object reference is invalid."),
    SIM_STATUS(VI_ERROR_RSRC_LOCKED, "The resource is locked by another session."),
    SIM_STATUS(VI_ERROR_INV_EXPR, "The search expression is invalid."),
    SIM_STATUS(VI_ERROR_RSRC_NFOUND, "No resource matches the name or the expression."),
    SIM_STATUS(VI_ERROR_INV_RSRC_NAME, "The resource name has an invalid syntax."),
    SIM_STATUS(VI_ERROR_INV_ACC_MODE, "The access mode is invalid."),
    SIM_STATUS(VI_ERROR_TMO, "The time-out expired before the operation completed."),
    SIM_STATUS(VI_ERROR_CLOSING_FAILED, "The session or object could not be closed."),
    SIM_STATUS(VI_ERROR_INV_JOB_ID, "The job identifier is invalid."),
    SIM_STATUS(VI_ERROR_NSUP_ATTR, "The attribute is not supported by this resource."),
    SIM_STATUS(VI_ERROR_NSUP_ATTR_STATE, "The attribute value is not supported by this resource."),
    SIM_STATUS(VI_ERROR_ATTR_READONLY, "The attribute is read-only."),
    SIM_STATUS(VI_ERROR_INV_EVENT, "The event type is invalid or not supported."),
    SIM_STATUS(VI_ERROR_INV_MECH, "The event mechanism is invalid."),
    SIM_STATUS(VI_ERROR_HNDLR_NINSTALLED, "No handler is installed for the event."),
    SIM_STATUS(VI_ERROR_INV_CONTEXT, "The event context is invalid."),
    SIM_STATUS(VI_ERROR_QUEUE_OVERFLOW, "The event queue overflowed."),
    SIM_STATUS(VI_ERROR_NENABLED, "The event is not enabled for the queuing mechanism."),
    SIM_STATUS(VI_ERROR_ABORT, "The operation was aborted."),
    SIM_STATUS(VI_ERROR_RAW_WR_PROT_VIOL, "The write violated the transfer protocol."),
    SIM_STATUS(VI_ERROR_RAW_RD_PROT_VIOL, "The read violated the transfer protocol."),
    SIM_STATUS(VI_ERROR_OUTP_PROT_VIOL, "The device reported an output protocol error."),
    SIM_STATUS(VI_ERROR_INP_PROT_VIOL, "The device reported an input protocol error."),
    SIM_STATUS(VI_ERROR_BERR, "A bus error occurred during the transfer."),
    SIM_STATUS(VI_ERROR_IN_PROGRESS, "Another operation is in progress on the session."),
    SIM_STATUS(VI_ERROR_INV_SETUP, "The set-up is invalid, so the operation cannot start."),
    SIM_STATUS(VI_ERROR_ALLOC, "Not enough memory for the operation."),
    SIM_STATUS(VI_ERROR_INV_MASK, "The buffer mask is invalid."),
    SIM_STATUS(VI_ERROR_IO, "An input or output error occurred."),
    SIM_STATUS(VI_ERROR_NSUP_OPER, "The operation is not supported by this resource."),
    SIM_STATUS(VI_ERROR_USER_BUF, "The user buffer is invalid."),
    SIM_STATUS(VI_ERROR_RSRC_BUSY, "The resource is valid but cannot be accessed now."),
    SIM_STATUS(VI_ERROR_INV_PARAMETER, "A parameter is invalid."),
    SIM_STATUS(VI_ERROR_INV_SIZE, "The size is invalid."),
    SIM_STATUS(VI_ERROR_NIMPL_OPER, "The operation is not implemented."),
    SIM_STATUS(VI_ERROR_INV_LENGTH, "The length is invalid."),
    SIM_STATUS(VI_ERROR_INV_MODE, "The mode is invalid."),
    SIM_STATUS(VI_ERROR_LIBRARY_NFOUND, "A library needed by the operation was not found."),
    SIM_STATUS(VI_ERROR_CONN_LOST, "The connection to the resource was lost."),
    SIM_STATUS(VI_ERROR_NPERMISSION, "Access to the resource was denied."),
};

#undef SIM_STATUS

} // namespace

// On an unknown code sText keeps its former content, so the caller must look at the result before
// using the text.
bool describeStatus(ViStatus iStatus, std::string& sText)
{
    for (const StatusText& cEntry : s_cStatusTexts) {
        if (cEntry.iStatus == iStatus) {
            sText = std::string(cEntry.pszName) + ": " + cEntry.pszDescription;
            return true;
        }
    }
    return false;
}

// The name must match in full, though in any case, and sText is not trimmed here: " VI_ERROR_TMO"
// with a leading blank fails as a name and as a number.
bool parseStatus(const std::string& sText, ViStatus& iStatus)
{
    for (const StatusText& cEntry : s_cStatusTexts) {
        if (equalsIgnoreCase(sText, cEntry.pszName)) {
            iStatus = cEntry.iStatus;
            return true;
        }
    }
    int64_t iValue = 0;
    // The names start with "VI_" and so can never be read as numbers, which makes trying them
    // first harmless. "0xBFFF0015" arrives here and gives -1073807339, the signed value of that
    // bit pattern.
    if (!parseStatusNumber(sText, iValue))
        return false;
    // parseStatusNumber accepts only values that fit 32 signed bits, so this conversion loses
    // nothing.
    iStatus = ViStatus(iValue);
    return true;
}

} // namespace simvisa
