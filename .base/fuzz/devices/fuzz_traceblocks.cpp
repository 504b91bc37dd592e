// Feeds arbitrary bytes to the trace data block decoder, once with all three
// result arrays and once with the first alone, and checks what it consumed.
#include "FuzzQuiet.h"
#include "TraceBlocks.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    silenceLog();
    static std::vector<double> s_cArrays(3 * TraceBlocks::s_iArrayPoints);
    for (bool bAll : { true, false }) {
        QVector<unsigned char> cBuffer(pData, pData + nSize);
        int iCount = -1;
        double* pdFirst = s_cArrays.data();
        const int iResult = TraceBlocks::decode(cBuffer, pdFirst, bAll ? pdFirst + 8192 : nullptr,
                                                bAll ? pdFirst + 16384 : nullptr, iCount);
        if (cBuffer.size() > int(nSize) || (iResult == 0 && (iCount < 0 || iCount > TraceBlocks::s_iMaxCount)))
            std::abort();
    }
    return 0;
}
