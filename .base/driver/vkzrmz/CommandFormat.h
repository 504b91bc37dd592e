#pragma once

#include <QtGlobal>

#include <string>

struct CValueCacheEntry;

// The row's long form without its lower-case letters ("SENS:AVER:COUN").
std::string CommandShortForm(int iRow);
// Writes the command text of a row: its short form, and with a value a blank
// and the value as the row's entry in the channel's cache types it (the API
// value's name from the list the entry uses, a real in "%e" with a decimal
// point, an integer, a text).
// pValue points to a qint32, a float or the text itself. An entry of no known
// type leaves sDestination as it is. Returns 0, VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED
// or VKZRMZ_ERROR_INVALID_VALUE.
qint32 FormatCommand(const CValueCacheEntry* pCache, std::string& sDestination, int iRow, const void* pValue);
