/*
 * Decodes tagged blocks of floats from the front of a byte buffer into up to three arrays. The
 * position iAt moves on only after a sub-block has passed every check and been stored, so after a
 * failure the buffer begins with the sub-block that was refused. Arrays filled before the failure
 * keep their values, and piFilled reports them even when the result is 1.
 */
#include "TraceBlocks.h"

#include "Tracer.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstring>

namespace {

// Three tag bytes, the type "f", the digit count and at least one length digit.
constexpr int s_iMinHeader = 6;
constexpr int s_iTagBytes = 3;
constexpr int s_iMaxBlocks = 3;

QString text(const char* pszText)
{
    return QCoreApplication::translate("CDeviceVisa", pszText);
}

int fail(const QString& sText)
{
    Tracer::Error(sText);
    return 1;
}

// Built byte by byte, so neither the byte order nor the alignment rules of the host matter: 00 00
// 80 3F gives 0x3F800000, which is 1.0.
float littleEndianFloat(const unsigned char* p)
{
    const quint32 iBits = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    float fValue = 0.0f;
    std::memcpy(&fValue, &iBits, sizeof fValue);
    return fValue;
}

} // namespace

int TraceBlocks::decode(QVector<unsigned char>& cBuffer, double* pdFirst, double* pdSecond, double* pdThird,
                        int& iCount, int* piFilled)
{
    int iFilled = 0;
    const unsigned char* const pData = cBuffer.constData();
    const int iSize = cBuffer.size();
    int iAt = 0;
    // Stays 1 on every early break; only the regular end of the loop sets 0.
    int iResult = 1;
    for (int k = 1; k <= s_iMaxBlocks; ++k) {
        if (iSize - iAt < s_iMinHeader) {
            fail(text("Header of data block %1 is incomplete.").arg(k));
            break;
        }
        const QByteArray cTag(reinterpret_cast<const char*>(pData + iAt), s_iTagBytes);
        double* pdTarget = nullptr;
        int iTarget = 0;
        if (cTag == "AVG" || cTag == "C1A")
            pdTarget = pdFirst;
        else if (cTag == "MAX" || cTag == "C2A")
            pdTarget = pdSecond, iTarget = 1;
        else if (cTag == "RND" || cTag == "C3A")
            pdTarget = pdThird, iTarget = 2;
        // A known tag whose array is null ends here too, with the same message as an unknown one.
        if (!pdTarget) {
            fail(text("Unknown result type '%1' in data block %2").arg(QString::fromLatin1(cTag)).arg(k));
            break;
        }
        if (pData[iAt + 3] != 'f') {
            fail(text("Invalid data type in data block %1. Expected 'f'.").arg(k));
            break;
        }
        const int iDigits = int(pData[iAt + 4]) - '0';
        // At most six digits keep iValues far below the int limit, even when the bytes turn out
        // not to be digits. For "AVGf3500", iDigits is 3 and the count 500, and the values start 8
        // bytes after the tag's first byte.
        if (iDigits < 1 || iDigits > 6) {
            fail(text("Invalid number of length digits in data block %1. Expected 1 to 6 digits.").arg(k));
            break;
        }
        const int iLengthAt = iAt + 5;
        if (iSize - iLengthAt < iDigits) {
            fail(text("Header of data block %1 is incomplete. Missing data block length.").arg(k));
            break;
        }
        // Only decimal digits make a count: a sign or a blank would let the
        // count disagree with the bytes that follow.
        int iValues = 0;
        bool bDigits = true;
        for (int i = 0; i < iDigits; ++i) {
            const unsigned char c = pData[iLengthAt + i];
            bDigits = bDigits && c >= '0' && c <= '9';
            iValues = iValues * 10 + (int(c) - '0');
        }
        if (!bDigits || iValues > s_iMaxCount) {
            fail(text("Data length in block %1 is invalid. Expected 1 to 100000.").arg(k));
            break;
        }
        const int iValuesAt = iLengthAt + iDigits;
        if (qint64(iSize - iValuesAt) < 4 * qint64(iValues)) {
            fail(text("Header of data block %1 is incomplete. Missing data.").arg(k));
            break;
        }
        if (k == 1) {
            iCount = iValues;
        } else if (iValues != iCount) {
            fail(text("Data length in block %1 disagrees with block 1.").arg(k));
            break;
        }
        // Surplus values are dropped, but iCount keeps the full count: with 10000 values 8192 are
        // stored, iCount is 10000 and iAt still moves over all 40000 bytes. A caller must not use
        // iCount alone as the bound of its array.
        const int iStored = qMin(iValues, s_iArrayPoints);
        for (int i = 0; i < iStored; ++i)
            pdTarget[i] = double(littleEndianFloat(pData + iValuesAt + 4 * i));
        iFilled |= 1 << iTarget;
        iAt = iValuesAt + 4 * iValues;
        // After a first or second sub-block, leftover bytes are taken for another one, so a single
        // stray byte there fails. Bytes after the third are left in cBuffer.
        if (k == s_iMaxBlocks || iAt == iSize) {
            iResult = 0;
            break;
        }
    }
    // Also runs after a failure and then removes just the sub-blocks decoded before it. pData is
    // not valid beyond this line.
    cBuffer.remove(0, iAt);
    if (piFilled)
        *piFilled = iFilled;
    return iResult;
}
