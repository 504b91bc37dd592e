#pragma once

#include "refobj.h"
#include "zrmpacket.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zrmlib {

// Result data types as the client sees them.
enum DataType {
    DATA_BINARY = 0,
    DATA_LIMITBITFIELD = 1,
    DATA_PARAMBITFIELD = 2,
    DATA_FEATURE = 3,
    DATA_FLOATARRAY = 4,
    DATA_LIMITFLOAT = 5,
    DATA_PARAMFLOAT = 6,
    DATA_SINGLEVALUE = 7,
    DATA_LIMITINTEGER = 8,
    DATA_PARAMINTEGER = 9,
    DATA_STRING = 10,
    DATA_AUXFLOATARRAY = 11,
    DATA_NROF = 12, // none
};

// An entry of a device's order list, which keeps the results of all kinds in the
// order they arrived.
struct Link
{
    Link* m_pPrev = this;
    Link* m_pNext = this;

    void insertBefore(Link& cNext)
    {
        m_pNext = &cNext;
        m_pPrev = cNext.m_pPrev;
        m_pPrev->m_pNext = this;
        cNext.m_pPrev = this;
    }
    void unlink()
    {
        m_pPrev->m_pNext = m_pNext;
        m_pNext->m_pPrev = m_pPrev;
        m_pPrev = m_pNext = this;
    }
};

// One queued result: its data type and the code of the packet that completed it.
struct ZrmObj : Link
{
    ZrmObj(int iType, const ResultCode& cCode) : m_iType(iType), m_cCode(cCode) {}
    virtual ~ZrmObj() = default;

    int m_iType;
    ResultCode m_cCode;
};

// Three values of one packet: floats, or 32-bit words widened without sign.
template <typename T>
struct ZrmTriple : ZrmObj
{
    ZrmTriple(int iType, const ResultCode& cCode, T a, T b, T c) : ZrmObj(iType, cCode), m_aValues{a, b, c} {}
    T m_aValues[3];
};
typedef ZrmTriple<float> ZrmFloat;
typedef ZrmTriple<long> ZrmLong;
typedef ZrmTriple<long> ZrmBitfield;

// Payload of a result gathered over several packets; shared, not copied, from the
// gathering buffer to the queue.
template <typename C>
struct Payload : RefObj
{
    C m_cData;
};
typedef Payload<std::vector<float>> Real;
typedef Payload<std::string> String;
typedef Payload<std::vector<uint8_t>> Binary;

template <typename P>
struct ZrmPayloadResult : ZrmObj
{
    ZrmPayloadResult(int iType, const ResultCode& cCode, RefCntPtr<P> pData)
        : ZrmObj(iType, cCode), m_pData(std::move(pData))
    {
    }
    RefCntPtr<P> m_pData;
};
typedef ZrmPayloadResult<Real> ZrmArray;
typedef ZrmPayloadResult<Real> ZrmAuxArray; // value triples: average, random, peak per point
typedef ZrmPayloadResult<String> ZrmString;
typedef ZrmPayloadResult<Binary> ZrmBinary;

} // namespace zrmlib
