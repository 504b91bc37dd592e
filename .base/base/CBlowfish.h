#pragma once

#include <QByteArray>
#include <QtGlobal>

// The Blowfish block cipher: 64-bit blocks read as two big-endian halves,
// 16 rounds, keys of 4 to 56 bytes, in ECB, CBC, CFB64 and CTR modes.
//
// The chaining state of CBC, CFB64 and CTR lives in the caller's arrays, so one
// keyed object serves several independent streams. An object is used by one
// thread at a time. In every mode input and output may be the same buffer.
class CBlowfish
{
public:
    // The iMode argument of the block modes: 0 deciphers, anything else enciphers.
    enum Mode { Decrypt = 0, Encrypt = 1 };

    // The key of a new object, so that an object is always keyed.
    static constexpr char s_sDefaultKey[] = "90817263";

    // The initial subkeys and S-boxes of the cipher's definition.
    static const quint32 P[18];
    static const quint32 S[4][256];

    CBlowfish();

    // Key schedule; false, with the current key kept, unless 4 <= iLength <= 56.
    bool setKey(unsigned int iLength, const unsigned char* pKey);
    bool setKey(const QByteArray& cKey);

    quint32 F(quint32 iX) const;

    // One 8-byte block.
    bool blowfish_crypt_ecb(int iMode, const unsigned char* pInput, unsigned char* pOutput) const;
    // iLength bytes, a multiple of 8 (else false and nothing touched); pIv ends
    // as the last ciphertext block, so that consecutive calls continue one chain.
    bool blowfish_crypt_cbc(int iMode, unsigned int iLength, unsigned char* pIv,
                            const unsigned char* pInput, unsigned char* pOutput) const;
    // Any length; *pOffset is the position 0 to 7 within the key-stream block pIv.
    bool blowfish_crypt_cfb64(int iMode, unsigned long iLength, unsigned long* pOffset, unsigned char* pIv,
                              const unsigned char* pInput, unsigned char* pOutput) const;
    // Any length, enciphers and deciphers alike; pCounter is a 64-bit big-endian
    // counter, pStream the current key-stream block, *pOffset the position in it.
    bool blowfish_crypt_ctr(unsigned long iLength, unsigned long* pOffset, unsigned char* pCounter,
                            unsigned char* pStream, const unsigned char* pInput, unsigned char* pOutput) const;

private:
    void encipher(quint32& iLeft, quint32& iRight) const;
    void decipher(quint32& iLeft, quint32& iRight) const;
    // Enciphers or deciphers one block from pInput to pOutput (which may be equal).
    void cryptBlock(bool bEncipher, const unsigned char* pInput, unsigned char* pOutput) const;

    quint32 m_aSubkeys[18];
    quint32 m_aSBoxes[4][256];
};
