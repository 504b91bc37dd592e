/*
 * Runs the inherited Blowfish block cipher over whole buffers in place and checks it with a self
 * test. The public overloads for byte arrays and raw pointers all pass through one helper, which
 * checks the length and then walks the buffer in 8-byte blocks. A key has to be set through the
 * base class beforehand. The self test goes from fixed vectors to round trips in ECB and then CBC
 * mode, and stops at the first mismatch.
 */
#include "Crypto.h"

#include "Tracer.h"

#include <QRandomGenerator>

#include <cstring>

namespace {

// A key and plain and cipher blocks that the cipher's self test checks.
const unsigned char s_aTestKey[24] = {
    0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87, 0x78, 0x69, 0x5A, 0x4B,
    0x3C, 0x2D, 0x1E, 0x0F, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
};

struct TestVector
{
    unsigned char aPlain[8];
    unsigned char aCipher[8];
};

const TestVector s_aTestVectors[] = {
    {{0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}, {0x05, 0x04, 0x4B, 0x62, 0xFA, 0x52, 0xD0, 0x80}},
    {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x76, 0x66, 0x20, 0x34, 0x11, 0xF8, 0x83, 0xEB}},
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xBD, 0xF3, 0x73, 0xC9, 0x96, 0xB3, 0xC6, 0x95}},
};

const char s_sTestText[] =
    "A power sensor converts the RF power at its input into a reading that the program "
    "shows, logs and compares with limits. Zeroing removes the offset of the detector, "
    "averaging trades speed for a steadier value, and the trigger decides which part of "
    "a pulsed signal a trace shows. Every reading carries the frequency correction of "
    "the sensor's calibration data, which the sensor keeps in its own memory.";

QByteArray paddedTestText()
{
    QByteArray cText(s_sTestText);
    // The outer modulo adds nothing when the length already fits: 13 bytes would get 3 zeros, 16
    // bytes none.
    cText.append(QByteArray((8 - cText.size() % 8) % 8, '\0'));
    return cText;
}

QByteArray randomBuffer(int iSize)
{
    QByteArray cData(iSize, Qt::Uninitialized);
    // The fill works in 4-byte words, so iSize has to be a multiple of 4; otherwise the last bytes
    // stay uninitialised.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(cData.data()), iSize / 4);
    return cData;
}

} // namespace

bool Crypto::cryptBuffer(int iMode, unsigned char* pData, unsigned int iLength) const
{
    // Checked before the first block is touched, so a refused buffer keeps its content. A length
    // of 12 is refused; a length of 0 succeeds without any work.
    if (iLength % 8 != 0)
        return false;
    for (unsigned int iPos = 0; iPos < iLength; iPos += 8)
        blowfish_crypt_ecb(iMode, pData + iPos, pData + iPos);
    return true;
}

bool Crypto::encrypt(unsigned char* pData, unsigned int iLength) const
{
    return cryptBuffer(Encrypt, pData, iLength);
}

bool Crypto::decrypt(unsigned char* pData, unsigned int iLength) const
{
    return cryptBuffer(Decrypt, pData, iLength);
}

bool Crypto::encrypt(QByteArray& cData) const
{
    return cryptBuffer(Encrypt, reinterpret_cast<unsigned char*>(cData.data()), cData.size());
}

bool Crypto::decrypt(QByteArray& cData) const
{
    return cryptBuffer(Decrypt, reinterpret_cast<unsigned char*>(cData.data()), cData.size());
}

bool Crypto::test() const
{
    Tracer::Debug(QStringLiteral("Blowfish cipher test..."));
    Crypto cCipher;
    cCipher.setKey(sizeof s_aTestKey, s_aTestKey);

    int iVector = 0;
    for (const TestVector& cVector : s_aTestVectors) {
        ++iVector;
        unsigned char aBlock[8];
        cCipher.blowfish_crypt_ecb(Encrypt, cVector.aPlain, aBlock);
        if (std::memcmp(aBlock, cVector.aCipher, 8) != 0)
            return Tracer::Error(QStringLiteral("CRYPT - Err 1000 (vector %1 enciphered wrongly)").arg(iVector));
        // Deciphers the block just produced, with the same array as input and output, which is
        // also how cryptBuffer() calls the cipher.
        cCipher.blowfish_crypt_ecb(Decrypt, aBlock, aBlock);
        if (std::memcmp(aBlock, cVector.aPlain, 8) != 0)
            return Tracer::Error(QStringLiteral("CRYPT - Err 1001 (vector %1 deciphered wrongly)").arg(iVector));
    }
    Tracer::Info(QStringLiteral("Test 1: ECB vectors - PASS"));

    const QByteArray cSamples[] = {randomBuffer(4096), paddedTestText()};
    for (const QByteArray& cPlain : cSamples) {
        // The copy shares its bytes with cPlain until data() detaches it, so cPlain keeps the
        // original for the comparisons.
        QByteArray cData = cPlain;
        cCipher.encrypt(cData);
        // A cipher that did nothing, or a call refused for its length, would survive the round
        // trip unnoticed; this flag exposes both.
        const bool bChanged = cData != cPlain;
        cCipher.decrypt(cData);
        if (!bChanged || cData != cPlain)
            return Tracer::Error(QStringLiteral("CRYPT - Err 2000 (ECB round trip of %1 bytes)").arg(cPlain.size()));
    }
    Tracer::Info(QStringLiteral("Test 2: ECB round trip - PASS"));

    const unsigned char aIv[8] = {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    for (const QByteArray& cPlain : cSamples) {
        QByteArray cData = cPlain;
        unsigned char* pData = reinterpret_cast<unsigned char*>(cData.data());
        unsigned char aChain[8];
        std::memcpy(aChain, aIv, 8);
        cCipher.blowfish_crypt_cbc(Encrypt, cData.size(), aChain, pData, pData);
        const bool bChanged = cData != cPlain;
        // Decryption has to start from the same vector as encryption, whatever the first call left
        // in aChain.
        std::memcpy(aChain, aIv, 8);
        cCipher.blowfish_crypt_cbc(Decrypt, cData.size(), aChain, pData, pData);
        if (!bChanged || cData != cPlain)
            return Tracer::Error(QStringLiteral("CRYPT - Err 3000 (CBC round trip of %1 bytes)").arg(cPlain.size()));
    }
    Tracer::Info(QStringLiteral("Test 3: CBC round trip - PASS"));
    return true;
}
