#pragma once

#include <QtGlobal>

// The in-memory trace that opening a session writes step by step, so that the
// device layer can show the steps when a sensor cannot be opened. One trace per
// process, used by one thread at a time; it holds at most 200 lines and drops
// the ones after that.

// Discards an open trace and starts an empty one.
void OpenMemTrace();
void CloseMemTrace();
// Appends "<clock ticks>\t: <message>" while the trace is open; the message is
// cut to 199 characters.
void TraceMem(const char* pszFormat, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
// The 200 lines (unwritten ones empty) followed by a null entry, or null while
// the trace is closed.
const char* const* GetMemTrace();
// A trace call that is compiled in but writes nowhere.
void trace_log(const char* pszFormat, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
