#pragma once

#include <QtGlobal>

// The driver's command vocabulary: one row per SCPI command, numbered 0 to 231,
// with the group and parameter that the sensor's answers and receipts carry.

// One name that a command's value may take: the name goes into the command
// text, the mask is how the sensor reports it, the API value is what the
// vkzrmz_* calls take and return. A list ends with a null name.
struct CValueListEntry
{
    const char* pszName;
    quint32 iMask;
    qint32 iApiValue;
};

struct CCommandRow
{
    // Upper-case letters, digits, "?" and "*" are mandatory, lower-case letters optional.
    const char* pszLongForm;
    quint16 iGroup;
    quint16 iParameter;
    const CValueListEntry* pValueList;
};

// The rows followed by an end row whose long form is null.
const CCommandRow* CommandTable();
// The row, or null outside the table.
const CCommandRow* CommandRow(int iRow);
// 0 and the first row that pszText spells, or VKZRMZ_ERROR_COMMAND_NOT_FOUND and -1.
qint32 FindCommandRow(const char* pszText, qint32* piRow);
// The first row with that group and parameter, or -1.
int vkzrmz_GetIndexFromPacket(quint16 iGroup, quint16 iParameter);
// The number of rows.
int vkzrmz_GetNbOfCommands();
