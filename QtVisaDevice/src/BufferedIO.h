#pragma once

#include "Crypto.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QtEndian>

#include <complex>
#include <cstring>

class QFile;

// One I/Q sample: real part (I), imaginary part (Q).
typedef std::complex<double> complex;

// A byte stream kept in a file and reached through one movable in-memory
// window of cache-size bytes, with separate read and write positions.
//
// The file is either handed over (and then owned) or a temporary file that the
// stream makes itself. With encryption on, the file starts with the stream
// length (8 bytes, little-endian) and holds the stream in 1024-byte blocks,
// each enciphered by itself with Blowfish-CBC under a key and IV that the
// object draws at construction and never hands out: only the writing object
// can read its file back.
//
// The file is touched only when the window moves, on positioning outside it,
// at the first write into a file that exists and on release; a stream that
// stays inside its first window never reaches the disk before release. Every
// failure is logged and answered with false. One thread at a time.
class BufferedIO
{
public:
    // Access flags of initBuffer.
    enum { FlagRead = 1, FlagWrite = 2, FlagEncrypt = 4 };
    static constexpr unsigned int s_iBlockSize = 1024;
    static constexpr unsigned int s_iDefaultCacheSize = 0x200000;
    // A sample in the stream: the imaginary, then the real part as little-endian floats.
    static constexpr unsigned int s_iSampleBytes = 8;
    static void encodeSample(double dReal, double dImag, unsigned char* pBytes)
    {
        const float afParts[2] = { float(dImag), float(dReal) };
        quint32 aiParts[2];
        std::memcpy(aiParts, afParts, sizeof aiParts);
        qToLittleEndian(aiParts[0], pBytes);
        qToLittleEndian(aiParts[1], pBytes + 4);
    }

    BufferedIO();
    virtual ~BufferedIO();
    BufferedIO(const BufferedIO&) = delete;
    BufferedIO& operator=(const BufferedIO&) = delete;

    // Only before arming, for a multiple of 1024 of at least 1024.
    bool setCacheSize(unsigned int iSize);
    // Arms the buffer on pFile, which it then owns; flags FlagRead | FlagWrite | FlagEncrypt.
    bool initBuffer(QFile* pFile, int iFlags);
    // Arms the buffer on a new temporary file, read and write allowed; with
    // bKeepFile the file stays on disk when the buffer is destroyed.
    bool initBuffer(bool bEncrypt, bool bKeepFile);
    bool isInitialized() const { return m_bInitialized; }
    bool isEncrypted() const { return m_bEncrypted; }
    QFile* filePointer() const { return m_pFile; }
    qint64 currentReadPointer() const { return m_lReadPos; }
    qint64 currentWritePointer() const { return m_lWritePos; }
    // The number of data bytes as far as the buffer knows it.
    qint64 streamLength() const { return m_lStreamLength; }
    void setDebugState(bool bDebug) { m_bDebug = bDebug; }

    bool readBytes(unsigned int iCount, char* pDst);
    // An 8-byte sample: the imaginary, then the real part as little-endian floats.
    bool read(complex& cValue);
    // iCount samples in a row; the number of whole samples read, fewer after a failure.
    unsigned int read(complex* pValues, unsigned int iCount);
    bool read(char& cValue);
    bool read(unsigned char& cValue);
    bool writeBytes(unsigned int iCount, char* pSrc);
    bool write(const complex& cValue);
    bool write(const complex* pValues, unsigned int iCount);
    // The characters of a zero-terminated string, without the terminator.
    bool write(const char* pszText);
    bool write(char cValue);

    // Read and write position both to lPos, re-arming a released buffer.
    bool restartAtPosition(long long lPos);
    bool restartAtBeginning() { return restartAtPosition(0); }
    // The tag's Latin-1 bytes at the stream start; the write position behind them.
    bool resetAndWriteHeader(const QString& sTag);
    // True when the stream's first three bytes are the tag.
    bool resetAndValidateHeader(const QString& sTag);
    // Writes what is pending and closes the file; the file object stays.
    bool releaseBuf();

    // Self check on temporary files; one Info line per passed group.
    bool test();

protected:
    // Enciphers (1) or deciphers (0) the window in place, block by block.
    virtual bool encDecCache(int iMode);
    // While a large window is enciphered; does nothing here.
    virtual void reportProgress(int iPercent, int iSecondsLeft);

private:
    bool initFile();
    // Opens the file; an empty encrypted file gets its length header.
    bool openStream();
    // The stream length from the file's size or header; closes the file when the header is bad.
    bool takeLengthFromFile();
    bool openStreamAndLength();
    bool readCache(long long lPos);
    bool writeCache();
    bool writeHeader();
    bool writeLengthHeader(qint64 lLength);
    bool readHeader();
    bool seekFile(qint64 lOffset);
    // Flushes a modified window, then the header of an encrypted stream.
    bool flushForMove();
    void armOn(int iFlags);
    void clearWindow();
    bool refuseGap(qint64 lPos);
    bool isDebugOn() const;
    qint64 fileOffset(qint64 lStreamPos) const { return lStreamPos + (m_bEncrypted ? 8 : 0); }
    bool isAutoRemoveTemporary() const;

    unsigned int m_iProgressIntervalMs = 500;
    bool m_bOpen = false;
    bool m_bExists = false;
    bool m_bDebug = false;
    bool m_bInitialized = false;
    QFile* m_pFile = nullptr;
    int m_iFlags = 0;
    qint64 m_lReadPos = 0;
    qint64 m_lWritePos = 0;
    bool m_bEncrypted = false;
    Crypto m_cCrypto;
    unsigned int m_iCacheSize = s_iDefaultCacheSize;
    unsigned char m_aIv[8] = {};
    QByteArray m_cCache;
    qint64 m_lCacheStart = 0;
    unsigned int m_iCacheFill = 0;
    qint64 m_lStreamLength = 0;
    bool m_bModified = false;
    bool m_bReadAllowed = false;
    bool m_bWriteAllowed = false;

    static QMutex s_Mutex;
};
