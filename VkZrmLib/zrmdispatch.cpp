// Decoding of the packets a sensor sends: results that span several packets are
// gathered in place and handed to their queue when a later packet completes them.

#include "zrmdevice.h"

#include "zrmdevlistbase.h"
#include "zrmstatus.h"

#include <algorithm>
#include <utility>

namespace zrmlib {

namespace {

// A packet of this group ends a float or auxiliary array being gathered.
constexpr uint8_t kGroupEndsArray = 0x10;
// Strings of this group and parameter go on across packets at position 0, one line each.
constexpr uint8_t kMultiLineGroup = 12;
constexpr uint8_t kMultiLineParam = 1;
constexpr int kStateIdle = 0;
constexpr int kStateWaitForTrigger = 2;

} // namespace

void ZrmDevice::dispatch(const Packet& cPacket)
{
    Synchronize cLock(m_cMutex);
    const uint8_t iType = cPacket.type();
    if (iType != 'z' && cPacket.error() != 0)
        zrm_error(ZRM_ERR_SENSOR | cPacket.error());

    switch (iType) {
    case 'A':
        onArray(cPacket, DATA_FLOATARRAY);
        return;
    case 'P':
        onArray(cPacket, DATA_AUXFLOATARRAY);
        return;
    case 'E': case 'L': case 'U': case 'M': case 'V': case 'F': case 'N': case 'W':
    case 'T': case 'B': case 'R': case 'Z': case 'z':
        break;
    default:
        return; // unknown types carry nothing but their error byte
    }

    if (cPacket.group() == kGroupEndsArray && gatheringArray()) {
        completeArray(ResultCode{});
        m_tCollecting = DATA_NROF;
    }

    switch (iType) {
    case 'E': onSingleValue(cPacket); break;
    case 'L': onFloats(cPacket, DATA_PARAMFLOAT); break;
    case 'U': onFloats(cPacket, DATA_LIMITFLOAT); break;
    case 'M': onWords(m_cBitfields, cPacket, DATA_PARAMBITFIELD); break;
    case 'V': onWords(m_cBitfields, cPacket, DATA_LIMITBITFIELD); break;
    case 'F': onWords(m_cBitfields, cPacket, DATA_FEATURE); break;
    case 'N': onWords(m_cLongs, cPacket, DATA_PARAMINTEGER); break;
    case 'W': onWords(m_cLongs, cPacket, DATA_LIMITINTEGER); break;
    case 'T': onString(cPacket); break;
    case 'B': onBinary(cPacket); break;
    case 'R': onReceipt(cPacket); break;
    case 'Z': onState(cPacket); break;
    case 'z': m_cOwner.notify(CALLBACK_STILL_ALIVE, session(), cPacket.group()); break;
    }
}

void ZrmDevice::zrm_error(long lCode)
{
    // With an error callback that stays registered, errors are not queued.
    if (m_cOwner.notify(CALLBACK_ERROR_OCCURRED, session(), lCode) && m_cOwner.hasCallback(CALLBACK_ERROR_OCCURRED))
        return;
    // The oldest errors are kept: they tell how a flood began.
    if (m_cErrors.size() < MAX_QUEUED_ERRORS)
        m_cErrors.push_back(lCode);
}

template <class T>
void ZrmDevice::queue(ZrmQueue<T>& cQueue, std::unique_ptr<T> pItem)
{
    const int iType = pItem->m_iType;
    if (!cQueue.push(std::move(pItem))) {
        if (cQueue.firstDrop())
            zrm_error(ZRM_ERR_RESULT_OVERRUN);
        return;
    }
    m_cOwner.notify(CALLBACK_DATA_AVAILABLE, session(), iType);
}

template <class P>
bool ZrmDevice::mayGrow(P& cPayload, bool& bDropped, size_t iSize)
{
    if (bDropped)
        return false;
    if (iSize <= MAX_GATHERED_BYTES)
        return true;
    decltype(cPayload.m_cData)().swap(cPayload.m_cData); // its memory goes at once
    bDropped = true;
    zrm_error(ZRM_ERR_RESULT_OVERRUN);
    return false;
}

void ZrmDevice::UpdateTriggerState(int iState)
{
    Synchronize cLock(m_cMutex);
    if (iState == m_iTriggerState)
        return;
    m_iTriggerState = iState;
    m_cOwner.notify(CALLBACK_STATE_CHANGED, session(), iState);
}

void ZrmDevice::completeArray(const ResultCode& cCode)
{
    RefCntPtr<Real> pValues = std::move(m_pArray);
    m_pArray = new Real;
    if (m_tCollecting == DATA_AUXFLOATARRAY)
        queue(m_cAuxArrays, std::make_unique<ZrmAuxArray>(DATA_AUXFLOATARRAY, cCode, std::move(pValues)));
    else
        queue(m_cFloatArrays, std::make_unique<ZrmArray>(DATA_FLOATARRAY, cCode, std::move(pValues)));
}

void ZrmDevice::completeString(const ResultCode& cCode)
{
    RefCntPtr<String> pText = std::move(m_pString);
    m_pString = new String;
    if (std::exchange(m_bStringDropped, false))
        return;
    queue(m_cStrings, std::make_unique<ZrmString>(DATA_STRING, cCode, std::move(pText)));
}

void ZrmDevice::completeBinary(const ResultCode& cCode)
{
    RefCntPtr<Binary> pBytes = std::move(m_pBinary);
    m_pBinary = new Binary;
    if (std::exchange(m_bBinaryDropped, false))
        return;
    queue(m_cBinaries, std::make_unique<ZrmBinary>(DATA_BINARY, cCode, std::move(pBytes)));
}

// 'A' carries up to three floats of an array from its position on, 'P' one point
// (average, random, peak) at its point position. A position below what is gathered
// starts the next array; a packet that does not continue the array is dropped. So
// the 16-bit position bounds an array to 65538 values.
void ZrmDevice::onArray(const Packet& cPacket, int iKind)
{
    // Both kinds share one buffer: an array of the other kind is completed first
    // rather than mixed with this one.
    if (gatheringArray() && m_tCollecting != iKind)
        completeArray(cPacket.code());
    m_tCollecting = iKind;

    const bool bAux = iKind == DATA_AUXFLOATARRAY;
    const size_t iPosition = bAux ? uint16_t(cPacket.position() * 3) : cPacket.position();
    if (iPosition < m_pArray->m_cData.size())
        completeArray(cPacket.code());
    std::vector<float>& adValues = m_pArray->m_cData;
    if (iPosition != adValues.size())
        return;

    adValues.push_back(cPacket.real(0));
    for (unsigned i = 1; i < 3; ++i) {
        // A missing word ends the packet's values, so that positions stay in step.
        if (!bAux && cPacket.word(i) == Packet::NO_VALUE)
            break;
        adValues.push_back(cPacket.real(i));
    }
}

void ZrmDevice::onSingleValue(const Packet& cPacket)
{
    if (m_tCollecting == DATA_FLOATARRAY) {
        completeArray(cPacket.code());
        m_tCollecting = DATA_NROF;
    }
    onFloats(cPacket, DATA_SINGLEVALUE);
    UpdateTriggerState(cPacket.group());
}

void ZrmDevice::onFloats(const Packet& cPacket, int iType)
{
    queue(m_cFloats, std::make_unique<ZrmFloat>(iType, cPacket.code(), cPacket.real(0), cPacket.real(1), cPacket.real(2)));
}

void ZrmDevice::onWords(ZrmQueue<ZrmLong>& cQueue, const Packet& cPacket, int iType)
{
    queue(cQueue, std::make_unique<ZrmLong>(iType, cPacket.code(), long(cPacket.word(0)), long(cPacket.word(1)),
                                            long(cPacket.word(2))));
}

void ZrmDevice::onString(const Packet& cPacket)
{
    m_tCollecting = DATA_STRING;
    const uint16_t iPosition = cPacket.textPosition();
    if (cPacket.group() == kMultiLineGroup && cPacket.param() == kMultiLineParam) {
        std::string& sText = m_pString->m_cData;
        if (iPosition == 0 && !sText.empty() && sText.back() != '\n')
            sText += '\n';
    } else if (iPosition == 0 && (!m_pString->m_cData.empty() || m_bStringDropped)) {
        completeString(cPacket.code());
    }
    // Characters never overwrite: a gap is filled with "?", a position below the
    // length appends all the same.
    std::string& sText = m_pString->m_cData;
    if (!mayGrow(*m_pString, m_bStringDropped, std::max<size_t>(sText.size(), iPosition) + Packet::TEXT_LENGTH))
        return;
    if (sText.size() < iPosition)
        sText.append(iPosition - sText.size(), '?');
    sText.append(cPacket.text(), Packet::TEXT_LENGTH);
}

void ZrmDevice::onBinary(const Packet& cPacket)
{
    m_tCollecting = DATA_BINARY;
    // A count above the packet's room is cut, so that no read passes the packet.
    const unsigned iCount = std::min<unsigned>(cPacket.binaryCount(), Packet::BINARY_CAPACITY);
    std::vector<uint8_t>& aBytes = m_pBinary->m_cData;
    if (!mayGrow(*m_pBinary, m_bBinaryDropped, aBytes.size() + iCount))
        return;
    aBytes.insert(aBytes.end(), cPacket.binaryData(), cPacket.binaryData() + iCount);
}

void ZrmDevice::onReceipt(const Packet& cPacket)
{
    if (m_tCollecting == DATA_BINARY) {
        completeBinary(cPacket.code());
        m_tCollecting = DATA_NROF;
    } else if (m_tCollecting == DATA_STRING) {
        completeString(cPacket.code());
        m_tCollecting = DATA_NROF;
    }
    // The answer has ended: a block of the other kind dropped on the way is over too.
    m_bStringDropped = m_bBinaryDropped = false;
    m_cReceipt.signal();
    m_cOwner.notify(CALLBACK_COMMAND_ACCEPTED, session(), cPacket.position());
}

void ZrmDevice::onState(const Packet& cPacket)
{
    const int iState = cPacket.group();
    if (gatheringArray() && (iState == kStateIdle || iState == kStateWaitForTrigger)) {
        completeArray(cPacket.code());
        m_tCollecting = DATA_NROF;
    }
    UpdateTriggerState(iState);
}

} // namespace zrmlib
