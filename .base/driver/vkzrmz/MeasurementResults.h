#pragma once

#include <QtGlobal>

#include <functional>

struct CChannelRecord;

// The row whose feature buffered measurements need.
constexpr const char* s_pszBufferSize = "SENS:POW:AVG:BUFF:SIZE";

// Runs the action on the channel's record under the session and channel
// locks. VKZRMZ_ERROR_PARAMETER1 when the session or the channel's record is
// gone, else what the action returns.
qint32 WithChannelRecord(qint32 iSession, qint32 iChannel, const std::function<qint32(CChannelRecord&)>& fnAction);
// Copies min(capacity, count) elements of the result array and of the two
// auxiliary arrays into each destination that is set and whose source exists,
// and writes that number to the count.
void CopyResultArrays(const CChannelRecord& cChannel, qint32 iCapacity, double* pdValues, double* pdAux1,
                      double* pdAux2, qint32* piCount);
