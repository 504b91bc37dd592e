#pragma once

#include <QtGlobal>

// The checks that the feature-checked members make before they send: the
// session and channel (VKZRMZ_ERROR_PARAMETER2), then whether the channel's
// sensor supports the command's row (VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED).
// pszCommand is the short form of the row; 0 when both pass.
qint32 CheckChannelFeature(qint32 iSession, qint32 iChannel, const char* pszCommand);
// Only the feature check; a bad session or channel also fails it.
qint32 CheckFeature(qint32 iSession, qint32 iChannel, const char* pszCommand);
