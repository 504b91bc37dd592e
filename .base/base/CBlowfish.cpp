/*
 * Expands a key into subkeys and S-boxes and runs blocks through them in four modes. setKey()
 * rewrites both tables, and encipher() and decipher() only read them, through F(). cryptBlock()
 * converts between bytes and the two 32-bit halves for the mode methods, which add the chaining.
 * CFB64 and CTR use the enciphering direction alone, even to decipher, because they only need the
 * same key stream again.
 */
#include "CBlowfish.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr int s_iBlockSize = 8;

void xorBlock(const unsigned char* pA, const unsigned char* pB, unsigned char* pOut)
{
    for (int i = 0; i < s_iBlockSize; ++i)
        pOut[i] = pA[i] ^ pB[i];
}

// Adds one to a 64-bit big-endian counter, wrapping from all ones to zero.
void incrementCounter(unsigned char* pCounter)
{
    // The carry moves towards the first byte and stops at the first byte that doesn't wrap: a
    // counter ending in 01 FF ends in 02 00.
    for (int i = s_iBlockSize - 1; i >= 0; --i) {
        if (++pCounter[i] != 0)
            break;
    }
}

} // namespace

CBlowfish::CBlowfish()
{
    // sizeof counts the terminating zero, which is not part of the key.
    setKey(sizeof(s_sDefaultKey) - 1, reinterpret_cast<const unsigned char*>(s_sDefaultKey));
}

bool CBlowfish::setKey(unsigned int iLength, const unsigned char* pKey)
{
    if (iLength < 4 || iLength > 56)
        return false;
    // The boxes must be back at their initial values before the first encipher() below, or the
    // previous key would leak into the new schedule.
    std::memcpy(m_aSBoxes, S, sizeof m_aSBoxes);
    unsigned int iKeyPos = 0;
    for (int i = 0; i < 18; ++i) {
        quint32 iWord = 0;
        // The key repeats until 18 words are filled: with 5 bytes k0 to k4 the first word is k0 k1
        // k2 k3 and the second k4 k0 k1 k2.
        for (int j = 0; j < 4; ++j) {
            iWord = (iWord << 8) | pKey[iKeyPos];
            iKeyPos = (iKeyPos + 1) % iLength;
        }
        m_aSubkeys[i] = P[i] ^ iWord;
    }
    // Each result is the input of the next encipherment, which already uses the entries replaced
    // so far, so the order is fixed. It takes 9 runs for the subkeys and 512 for the boxes.
    quint32 iLeft = 0;
    quint32 iRight = 0;
    for (int i = 0; i < 18; i += 2) {
        encipher(iLeft, iRight);
        m_aSubkeys[i] = iLeft;
        m_aSubkeys[i + 1] = iRight;
    }
    for (auto& aBox : m_aSBoxes) {
        for (int i = 0; i < 256; i += 2) {
            encipher(iLeft, iRight);
            aBox[i] = iLeft;
            aBox[i + 1] = iRight;
        }
    }
    return true;
}

bool CBlowfish::setKey(const QByteArray& cKey)
{
    return setKey(static_cast<unsigned int>(cKey.size()), reinterpret_cast<const unsigned char*>(cKey.constData()));
}

quint32 CBlowfish::F(quint32 iX) const
{
    const quint32 iA = m_aSBoxes[0][iX >> 24];
    const quint32 iB = m_aSBoxes[1][(iX >> 16) & 0xFF];
    const quint32 iC = m_aSBoxes[2][(iX >> 8) & 0xFF];
    const quint32 iD = m_aSBoxes[3][iX & 0xFF];
    // The additions wrap modulo 2^32, as the cipher requires.
    return ((iA + iB) ^ iC) + iD;
}

void CBlowfish::encipher(quint32& iLeft, quint32& iRight) const
{
    quint32 iL = iLeft;
    quint32 iR = iRight;
    // Each pass does two rounds, with the halves changing roles instead of being swapped. The
    // crossed assignment after the loop accounts for the final exchange.
    for (int i = 0; i < 16; i += 2) {
        iL ^= m_aSubkeys[i];
        iR ^= F(iL);
        iR ^= m_aSubkeys[i + 1];
        iL ^= F(iR);
    }
    iLeft = iR ^ m_aSubkeys[17];
    iRight = iL ^ m_aSubkeys[16];
}

void CBlowfish::decipher(quint32& iLeft, quint32& iRight) const
{
    quint32 iL = iLeft;
    quint32 iR = iRight;
    // The same network with the subkeys taken from 17 down to 0, which undoes encipher().
    for (int i = 17; i > 1; i -= 2) {
        iL ^= m_aSubkeys[i];
        iR ^= F(iL);
        iR ^= m_aSubkeys[i - 1];
        iL ^= F(iR);
    }
    iLeft = iR ^ m_aSubkeys[0];
    iRight = iL ^ m_aSubkeys[1];
}

void CBlowfish::cryptBlock(bool bEncipher, const unsigned char* pInput, unsigned char* pOutput) const
{
    // Both halves are read before anything is written, which lets input and output be the same
    // block.
    quint32 iLeft = qFromBigEndian<quint32>(pInput);
    quint32 iRight = qFromBigEndian<quint32>(pInput + 4);
    if (bEncipher)
        encipher(iLeft, iRight);
    else
        decipher(iLeft, iRight);
    qToBigEndian<quint32>(iLeft, pOutput);
    qToBigEndian<quint32>(iRight, pOutput + 4);
}

bool CBlowfish::blowfish_crypt_ecb(int iMode, const unsigned char* pInput, unsigned char* pOutput) const
{
    cryptBlock(iMode != Decrypt, pInput, pOutput);
    return true;
}

bool CBlowfish::blowfish_crypt_cbc(int iMode, unsigned int iLength, unsigned char* pIv,
                                   const unsigned char* pInput, unsigned char* pOutput) const
{
    if (iLength % s_iBlockSize != 0)
        return false;
    unsigned char aBlock[s_iBlockSize];
    for (unsigned int iPos = 0; iPos < iLength; iPos += s_iBlockSize) {
        if (iMode != Decrypt) {
            xorBlock(pInput + iPos, pIv, aBlock);
            cryptBlock(true, aBlock, pOutput + iPos);
            std::memcpy(pIv, pOutput + iPos, s_iBlockSize);
        } else {
            // The ciphertext is saved first, since writing the output may overwrite it and it is
            // needed as the next chaining value.
            unsigned char aCipher[s_iBlockSize];
            std::memcpy(aCipher, pInput + iPos, s_iBlockSize);
            cryptBlock(false, aCipher, aBlock);
            xorBlock(aBlock, pIv, pOutput + iPos);
            std::memcpy(pIv, aCipher, s_iBlockSize);
        }
    }
    return true;
}

bool CBlowfish::blowfish_crypt_cfb64(int iMode, unsigned long iLength, unsigned long* pOffset, unsigned char* pIv,
                                     const unsigned char* pInput, unsigned char* pOutput) const
{
    unsigned long n = *pOffset % s_iBlockSize;
    for (unsigned long i = 0; i < iLength; ++i) {
        // A new key-stream block is due only at position 0. After 13 bytes from offset 0 the
        // offset is 5, and the next call goes on inside the same block.
        if (n == 0)
            cryptBlock(true, pIv, pIv);
        const unsigned char cIn = pInput[i];
        if (iMode != Decrypt) {
            // The ciphertext byte replaces the key-stream byte just used, so after 8 bytes pIv
            // holds the whole ciphertext block to encipher next.
            pOutput[i] = pIv[n] = cIn ^ pIv[n];
        } else {
            pOutput[i] = cIn ^ pIv[n];
            pIv[n] = cIn;
        }
        n = (n + 1) % s_iBlockSize;
    }
    *pOffset = n;
    return true;
}

bool CBlowfish::blowfish_crypt_ctr(unsigned long iLength, unsigned long* pOffset, unsigned char* pCounter,
                                   unsigned char* pStream, const unsigned char* pInput, unsigned char* pOutput) const
{
    unsigned long n = *pOffset % s_iBlockSize;
    for (unsigned long i = 0; i < iLength; ++i) {
        if (n == 0) {
            cryptBlock(true, pCounter, pStream);
            // The counter moves on as soon as its block is made, so between calls it names the
            // next block. The caller must keep pStream as well while the offset is not 0.
            incrementCounter(pCounter);
        }
        pOutput[i] = pInput[i] ^ pStream[n];
        n = (n + 1) % s_iBlockSize;
    }
    *pOffset = n;
    return true;
}
