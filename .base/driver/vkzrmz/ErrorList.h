#pragma once

#include <QtGlobal>

// Appends an error that a sensor of the session reported to the session's
// error list (16 entries, oldest first; a full list drops its oldest entry)
// and sets the error-queue bit of the status byte. The text is cut to 255
// characters. 0, or VKZRMZ_ERROR_PARAMETER1 when the session is not open.
qint32 PushError(qint32 iSession, qint32 iCode, const char* pszText);

// Copies a text into a caller's message buffer of 256 characters, cut and
// terminated; nothing when the buffer is null.
void CopyErrorText(char* pszMessage, const char* pszText);
