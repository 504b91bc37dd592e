#pragma once

#include <QVector>

// The trace data block of the new sensor generation: one to three tagged
// sub-blocks of little-endian single-precision values, each "AVG", "MAX" or
// "RND" (or "C1A" to "C3A" per antenna), "f", one digit n, n digits of the
// value count and the values. Needs no device: tests, benchmarks and fuzzing
// call it on bytes.
namespace TraceBlocks {

// The values each result array holds, and the most one sub-block may carry.
constexpr int s_iArrayPoints = 8192;
constexpr int s_iMaxCount = 100000;

// Decodes the sub-blocks at the front of cBuffer into the arrays of
// s_iArrayPoints doubles: "AVG" and "C1A" into pdFirst, "MAX" and "C2A" into
// pdSecond, "RND" and "C3A" into pdThird; a null array refuses its tags.
// iCount takes the value count of the first sub-block, which the others must
// repeat. The consumed bytes leave cBuffer. 0 on success, 1 after logging
// what was wrong with which sub-block. piFilled, when given, takes bit 0, 1
// or 2 for each array that a sub-block filled.
int decode(QVector<unsigned char>& cBuffer, double* pdFirst, double* pdSecond, double* pdThird, int& iCount,
           int* piFilled = nullptr);

} // namespace TraceBlocks
