#pragma once

#include <cstddef>
#include <vector>

// Kernels of the scan envelopes on rows of floats (the values of all samples
// of a scan in a row), in one of four orders.
//
// "Better" is the order's strict comparison; NaN counts as no value, so
// the better of two values is the older only where it is strictly better or
// the newer is NaN. This is merging newest first with the sample's strict
// comparisons, apart from a NaN in the newest scan, which the envelopes
// apply themselves.
namespace EnvelopeRows {

enum EOrder { ORDER_MAX, ORDER_MIN, ORDER_ABS_MAX, ORDER_ABS_MIN };

// pTarget = the better of pTarget and pOther, value by value; pTarget holds
// the newer values unless bOtherNewer.
void merge(EOrder eOrder, float* pTarget, const float* pOther, size_t uCount, bool bOtherNewer = false);

// pBest[k] = the better of pBest[k] (newer) and pOlder[aIndex[k]].
void mergeAt(EOrder eOrder, float* pBest, const float* pOlder, const std::vector<int>& aIndex);

// Whether one of the uCount values is below zero.
bool anyNegative(const float* pValues, size_t uCount);

// apTarget[order] (null where not wanted) = the merge of the uScans scans
// apScans, oldest first, over uCount values.
void mergeScans(const float* const* apScans, size_t uScans, float* const* apTarget, size_t uCount);

// One envelope of each order: its values, and where its step notes them.
struct Row
{
    float* pValue = nullptr; // null where the order is not followed
    std::vector<int>* pTaken = nullptr;
    std::vector<int>* pSearch = nullptr;
};

// The envelopes aRows[order] meet the values uBegin to uEnd of a new scan
// pNew while pOld, the scan that left (or pNew when none did), is gone: where
// the new value is taken and differs, it is stored and its index goes to
// pTaken; where the envelope's value may have been held by the leaving scan,
// or is NaN, the index goes to pSearch and the value stays. Returns whether
// one of those new values is below zero.
bool step(Row* aRows, const float* pNew, const float* pOld, size_t uBegin, size_t uEnd);

} // namespace EnvelopeRows
