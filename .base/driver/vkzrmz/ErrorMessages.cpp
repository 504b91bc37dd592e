/*
 * Maps the driver's status codes to fixed texts through a binary search over a constant table. The
 * search is right just as long as the rows stand in ascending order of their unsigned codes, so a
 * new row has to go to its sorted place. A code without a row gives null, which lets the caller
 * turn to another source.
 */
#include "ErrorMessages.h"

#include <algorithm>
#include <iterator>

namespace {

// The code is unsigned for two reasons: constants such as 0xBFFC0001 would be a narrowing error in
// a braced qint32, and the warnings at 0x3FFC.... sort before the errors at 0xBFFC..... As signed
// numbers the errors would be negative and come first.
struct CErrorText
{
    quint32 iCode;
    const char* pszText;
};

// Sorted by code.
constexpr CErrorText s_acTexts[] = {
    { 0x3FFC0101, "WARNING: ID Query not supported" },
    { 0x3FFC0102, "WARNING: Reset not supported" },
    { 0x3FFC0103, "WARNING: Self-test not supported" },
    { 0x3FFC0104, "WARNING: Error Query not supported" },
    { 0x3FFC0105, "WARNING: Revision Query not supported" },
    { 0x3FFF0111, "WARNING: Sensor Type unknown" },
    { 0xBFFC0001, "ERROR: Parameter 1 out of range" },
    { 0xBFFC0002, "ERROR: Parameter 2 out of range" },
    { 0xBFFC0003, "ERROR: Parameter 3 out of range" },
    { 0xBFFC0004, "ERROR: Parameter 4 out of range" },
    { 0xBFFC0005, "ERROR: Parameter 5 out of range" },
    { 0xBFFC0006, "ERROR: Parameter 6 out of range" },
    { 0xBFFC0007, "ERROR: Parameter 7 out of range" },
    { 0xBFFC0008, "ERROR: Parameter 8 out of range" },
    { 0xBFFC0011, "ERROR: Identification query failed" },
    { 0xBFFC0012, "ERROR: Interpreting instrument response" },
    { 0xBFFC0803, "ERROR: Interpreting the instrument's response" },
    { 0xBFFC0809, "ERROR: Parameter 9 out of range" },
    { 0xBFFC080A, "ERROR: Parameter 10 out of range" },
    { 0xBFFC080B, "ERROR: Parameter 11 out of range" },
    { 0xBFFC080C, "ERROR: Parameter 12 out of range" },
    { 0xBFFC080D, "ERROR: Parameter 13 out of range" },
    { 0xBFFC080E, "ERROR: Parameter 14 out of range" },
    { 0xBFFC080F, "ERROR: Parameter 15 out of range" },
    { 0xBFFC09F0, "ERROR: Instrument status error" },
    { 0xBFFC09F1, "ERROR: Instrument configuration error" },
    { 0xBFFC09F2, "ERROR: Option not installed" },
    { 0xBFFC09F3, "ERROR: Required Instrument model is not available." },
    { 0xBFFC09F4, "ERROR: Instrument settings conflict." },
    { 0xBFFC09F5, "ERROR: Unrecognized response from instrument." },
    { 0xBFFC09F6, "ERROR: Specified offset table is not available." },
    { 0xBFFC09F7, "ERROR: Command is not supported by the driver." },
    { 0xBFFC09F8, "ERROR: Command is not supported by the sensor." },
    { 0xBFFC09F9, "ERROR: Invalid value. (Value out of range.)" },
    { 0xBFFC09FA, "ERROR: Invalid channel." },
    { 0xBFFC09FB, "ERROR: Time-out expired" },
    { 0xBFFC09FC, "ERROR: Maximum registered eventes exceed." },
    { 0xBFFC09FD, "ERROR: Register event failed." },
    { 0xBFFC09FE, "ERROR: Channel has already assigned sensor." },
    { 0xBFFC09FF, "ERROR: Internal error, small buffer." },
    { 0xBFFC0A00, "ERROR: Measurement is not available." },
    { 0xBFFC0A01, "ERROR: Maximum time exceeded before the operation completed." },
};

} // namespace

// The pointer returned is to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* DriverErrorText(qint32 iCode)
{
    // Callers hold the codes as signed numbers: -1074003967 becomes 0xBFFC0001 here and matches
    // its row.
    const quint32 iKey = quint32(iCode);
    const CErrorText* pEnd = std::end(s_acTexts);
    // Finds the first row whose code is not below the key, which need not be a match. 0x3FFC0106
    // lands on the row of 0x3FFF0111 and is turned down by the comparison below. 0xBFFC0A02 lies
    // above the last row and gives pEnd, which must be ruled out before the row is read.
    const CErrorText* pFound = std::lower_bound(std::begin(s_acTexts), pEnd, iKey,
                                                [](const CErrorText& cText, quint32 iValue) { return cText.iCode < iValue; });
    return (pFound != pEnd && pFound->iCode == iKey) ? pFound->pszText : nullptr;
}
