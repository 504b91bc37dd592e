/*
 * Computes SHA-256 digests, either in one call or piecewise through a context that the caller
 * owns. The order is start, then any number of updates, then finish; the context carries the byte
 * count, the hash value and the bytes of an incomplete block from call to call. Updates compress
 * each full 64-byte block as soon as it is there. Finishing feeds the padding and the length
 * through the same update path, so the context has to be started again before it serves another
 * message.
 */
#include "Crypto.h"

#include "Tracer.h"

#include <QtEndian>

#include <cstring>

namespace {

const quint32 s_aInitialHash[8] = {
    0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19,
};

const quint32 s_aRoundConstants[64] = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2,
};

// iBits has to lie between 1 and 31, because a shift of a 32-bit value by 32 is undefined.
inline quint32 rotr(quint32 iX, int iBits)
{
    return (iX >> iBits) | (iX << (32 - iBits));
}

} // namespace

void Crypto::sha256_starts(sha256_context* pCtx)
{
    // aBlock needs no clearing: a count of 0 marks all its bytes as unused.
    pCtx->aCount[0] = pCtx->aCount[1] = 0;
    std::memcpy(pCtx->aHash, s_aInitialHash, sizeof pCtx->aHash);
}

void Crypto::sha256_process(sha256_context* pCtx, const unsigned char* pBlock)
{
    quint32 aW[64];
    // Message words are big-endian by definition, so they are converted rather than copied,
    // whatever the byte order of the host.
    for (int i = 0; i < 16; ++i)
        aW[i] = qFromBigEndian<quint32>(pBlock + 4 * i);
    // Each further word depends on words up to 16 places back, so the schedule has to be filled in
    // ascending order.
    for (int i = 16; i < 64; ++i) {
        const quint32 iS0 = rotr(aW[i - 15], 7) ^ rotr(aW[i - 15], 18) ^ (aW[i - 15] >> 3);
        const quint32 iS1 = rotr(aW[i - 2], 17) ^ rotr(aW[i - 2], 19) ^ (aW[i - 2] >> 10);
        aW[i] = aW[i - 16] + iS0 + aW[i - 7] + iS1;
    }

    quint32 a = pCtx->aHash[0], b = pCtx->aHash[1], c = pCtx->aHash[2], d = pCtx->aHash[3];
    quint32 e = pCtx->aHash[4], f = pCtx->aHash[5], g = pCtx->aHash[6], h = pCtx->aHash[7];
    for (int i = 0; i < 64; ++i) {
        const quint32 iT1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g))
                            + s_aRoundConstants[i] + aW[i];
        const quint32 iT2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The registers shift from h down to a; the reverse order would overwrite values before
        // they are passed on.
        h = g;
        g = f;
        f = e;
        e = d + iT1;
        d = c;
        c = b;
        b = a;
        a = iT1 + iT2;
    }
    // Adding to the old value, not replacing it, chains this block to those before it.
    pCtx->aHash[0] += a;
    pCtx->aHash[1] += b;
    pCtx->aHash[2] += c;
    pCtx->aHash[3] += d;
    pCtx->aHash[4] += e;
    pCtx->aHash[5] += f;
    pCtx->aHash[6] += g;
    pCtx->aHash[7] += h;
}

void Crypto::sha256_update(sha256_context* pCtx, const unsigned char* pInput, unsigned int iLength)
{
    if (iLength == 0)
        return;
    // The low six bits of the byte count tell how many bytes wait in aBlock.
    unsigned int iFill = pCtx->aCount[0] & 0x3F;
    pCtx->aCount[0] += iLength;
    // A sum smaller than its addend has wrapped: 0xFFFFFFF0 + 0x20 gives 0x10, so the high word
    // takes the carry.
    if (pCtx->aCount[0] < iLength)
        ++pCtx->aCount[1];

    // Completes a partly filled block first. With 60 bytes waiting and 10 new ones, 4 complete the
    // block and 6 go on to the final copy.
    if (iFill != 0 && iLength >= 64 - iFill) {
        std::memcpy(pCtx->aBlock + iFill, pInput, 64 - iFill);
        sha256_process(pCtx, pCtx->aBlock);
        pInput += 64 - iFill;
        iLength -= 64 - iFill;
        iFill = 0;
    }
    // Full blocks are compressed straight from the input. If iFill is still not 0, the input was
    // too short to complete the waiting block.
    while (iFill == 0 && iLength >= 64) {
        sha256_process(pCtx, pInput);
        pInput += 64;
        iLength -= 64;
    }
    // Fewer than 64 bytes are in the block after this copy, so it cannot overrun.
    std::memcpy(pCtx->aBlock + iFill, pInput, iLength);
}

void Crypto::sha256_finish(sha256_context* pCtx, unsigned char* pOutput)
{
    // The length is taken before any padding is fed, because sha256_update() counts the padding
    // bytes too.
    const quint32 iHighBits = (pCtx->aCount[1] << 3) | (pCtx->aCount[0] >> 29);
    const quint32 iLowBits = pCtx->aCount[0] << 3;
    unsigned char aLength[8];
    qToBigEndian<quint32>(iHighBits, aLength);
    qToBigEndian<quint32>(iLowBits, aLength + 4);

    // A one bit, zeros up to 56 bytes modulo 64, then the length in bits.
    static const unsigned char s_aPadding[64] = {0x80};
    const unsigned int iUsed = pCtx->aCount[0] & 0x3F;
    // Between 1 and 64 bytes, so the table suffices: 3 used bytes take 53, while 60 leave no room
    // for the length and take 60, ending at 120, which is 56 modulo 64.
    const unsigned int iPad = iUsed < 56 ? 56 - iUsed : 120 - iUsed;
    sha256_update(pCtx, s_aPadding, iPad);
    // These 8 bytes complete the last block, so aHash is final once the call returns.
    sha256_update(pCtx, aLength, 8);

    for (int i = 0; i < 8; ++i)
        qToBigEndian<quint32>(pCtx->aHash[i], pOutput + 4 * i);
}

QByteArray Crypto::run_sha256(const QByteArray& cData)
{
    if (cData.isEmpty())
        return QByteArray();
    sha256_context cCtx;
    sha256_starts(&cCtx);
    sha256_update(&cCtx, reinterpret_cast<const unsigned char*>(cData.constData()), cData.size());
    QByteArray cDigest(32, Qt::Uninitialized);
    sha256_finish(&cCtx, reinterpret_cast<unsigned char*>(cDigest.data()));
    return cDigest;
}

bool Crypto::test_sha256()
{
    struct Message
    {
        QByteArray cChunk;
        int iRepeat;
        const char* pDigest;
    };
    // The messages cover a single block, 56 bytes whose padding spills into a second block, and a
    // million bytes in chunks of 1000, which do not end on block borders.
    const Message aMessages[] = {
        {"abc", 1, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {QByteArray(1000, 'a'), 1000, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    int iMessage = 0;
    for (const Message& cMessage : aMessages) {
        ++iMessage;
        sha256_context cCtx;
        sha256_starts(&cCtx);
        for (int i = 0; i < cMessage.iRepeat; ++i)
            sha256_update(&cCtx, reinterpret_cast<const unsigned char*>(cMessage.cChunk.constData()),
                          cMessage.cChunk.size());
        unsigned char aDigest[32];
        sha256_finish(&cCtx, aDigest);
        QString sHex;
        for (unsigned char cByte : aDigest)
            sHex += QString::asprintf("%02x", cByte);
        if (sHex != QLatin1String(cMessage.pDigest))
            return Tracer::Error(QStringLiteral("SHA-256 - test message %1 gave %2, expected %3")
                                     .arg(iMessage).arg(sHex, QLatin1String(cMessage.pDigest)));
    }
    return true;
}
