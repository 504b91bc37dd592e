#pragma once

#include "CBlowfish.h"

#include <QByteArray>

// Blowfish over whole buffers in ECB mode, and the SHA-256 digest.
class Crypto : public CBlowfish
{
public:
    // The running state of one digest.
    struct sha256_context
    {
        quint32 aCount[2];        // bytes processed, a 64-bit count, low word first
        quint32 aHash[8];         // the intermediate hash value
        unsigned char aBlock[64]; // message bytes not yet compressed
    };

    Crypto() = default;
    virtual ~Crypto() = default;

    // In place; false, with nothing changed, unless the size is a multiple of 8.
    bool encrypt(QByteArray& cData) const;
    bool decrypt(QByteArray& cData) const;
    bool encrypt(unsigned char* pData, unsigned int iLength) const;
    bool decrypt(unsigned char* pData, unsigned int iLength) const;

    static void sha256_starts(sha256_context* pCtx);
    static void sha256_update(sha256_context* pCtx, const unsigned char* pInput, unsigned int iLength);
    // Pads the message and writes the 32-byte digest.
    static void sha256_finish(sha256_context* pCtx, unsigned char* pOutput);
    // Compresses one 64-byte block into the hash value.
    static void sha256_process(sha256_context* pCtx, const unsigned char* pBlock);
    // The 32 raw digest bytes; an empty array for an empty input.
    static QByteArray run_sha256(const QByteArray& cData);

    // Self test of the cipher on an object of its own, so this object's key
    // stays in force; logs one line per passed group and the first failure.
    bool test() const;
    // Self test of the digest against the standard's test messages.
    static bool test_sha256();

private:
    bool cryptBuffer(int iMode, unsigned char* pData, unsigned int iLength) const;
};
