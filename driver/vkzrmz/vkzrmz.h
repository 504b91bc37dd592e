#pragma once

#include <QtGlobal>

// The sensor driver interface: every vkzrmz_* call returns a signed 32-bit
// status, 0 for success, positive for a warning and negative for an error.

constexpr qint32 VKZRMZ_ERROR_COMMAND_NOT_FOUND = qint32(0xBFFC09F7);
constexpr qint32 VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED = qint32(0xBFFC09F8);
constexpr qint32 VKZRMZ_ERROR_INVALID_VALUE = qint32(0xBFFC09F9);
