#pragma once

// The four callbacks through which VkZrmLib hands the driver what its sensors
// send. They run on the library's USB monitor thread, one at a time, while the
// library holds its own locks; each acts only on a session whose event is
// signalled. Arguments: library handle, value, context value.

// Files the oldest queued result into the channel record: the value cache
// entry of its command row (values, limits, features) or the scalar, array
// and binary results, and wakes the callers that wait for a result.
void ZrmDataAvailableCallback(long lHandle, long lType, long lContext);
// Turns a sensor error into an entry of the session's error list and latches
// it in the status registers.
void ZrmErrorOccurredCallback(long lHandle, long lCode, long lContext);
// Follows the trigger state in the measuring and waiting-for-trigger registers.
void ZrmStateChangedCallback(long lHandle, long lState, long lContext);
// Completes the receipt of a command and wakes its waiting callers.
void ZrmCommandAcceptedCallback(long lHandle, long lCode, long lContext);

// Registers the four callbacks with context 0 and traces each call; the first
// failing status, or 0.
long RegisterLibraryCallbacks();
// Removes all four, tracing each call.
void UnregisterLibraryCallbacks();
