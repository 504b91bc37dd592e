/*
 * Gives a file the look of one byte stream, seen through a single window in memory that reads and
 * writes copy from and to. When a position leaves the window, a modified window is written back by
 * writeCache and readCache loads the next one. The file is opened as late as possible, so a short
 * new stream stays in memory until releaseBuf. An encrypted file starts with the stream's length,
 * and its data is enciphered block by block in the window itself. initBuffer has to come before
 * reading and writing; after releaseBuf, restartAtPosition arms the same file again.
 */
#include "BufferedIO.h"

#include "CClock.h"
#include "Tracer.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QtEndian>

#include <cstring>

// Shared by all buffers; held while initBuffer creates its temporary file object.
QMutex BufferedIO::s_Mutex;

namespace {

// The key belongs to the object: the file's header carries the length only, neither key nor IV.
constexpr int s_iKeyLength = 26;
// Key and IV characters are drawn from the codes 32 to 81.
constexpr int s_iFirstCode = 32;
constexpr int s_iCodeCount = 50;
// Whole chunks in which a window is flushed.
constexpr qint64 s_lWriteChunk = 16384;
// Blocks between two looks at the progress clock while enciphering.
constexpr int s_iBlocksPerProgressCheck = 1000;
// Room for one little-endian qint64, the stream length without the padding.
constexpr qint64 s_lHeaderSize = 8;
// Samples converted in one pass of a block read or write.
constexpr unsigned int s_iSamplesPerPass = 4096;

complex decodeSample(const uchar* pBytes)
{
    const quint32 iImag = qFromLittleEndian<quint32>(pBytes);
    const quint32 iReal = qFromLittleEndian<quint32>(pBytes + 4);
    float fImag;
    float fReal;
    std::memcpy(&fImag, &iImag, sizeof fImag);
    std::memcpy(&fReal, &iReal, sizeof fReal);
    return complex(fReal, fImag);
}

// bounded() excludes its argument: 0 to 49 is added to 32, which gives the codes 32 to 81.
// system() draws from the operating system's generator, not from a seeded one.
QByteArray randomCodes(int iCount)
{
    QByteArray cCodes(iCount, Qt::Uninitialized);
    for (char& cCode : cCodes)
        cCode = char(s_iFirstCode + int(QRandomGenerator::system()->bounded(s_iCodeCount)));
    return cCodes;
}

QString flag(bool bSet)
{
    return bSet ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

BufferedIO::BufferedIO()
{
    m_cCrypto.setKey(randomCodes(s_iKeyLength));
    const QByteArray cIv = randomCodes(int(sizeof m_aIv));
    std::memcpy(m_aIv, cIv.constData(), sizeof m_aIv);
}

// The file object is owned and deleted here, also after an earlier release. The result of
// releaseBuf is dropped, so a caller that has to know whether the last data reached the file calls
// releaseBuf itself first.
BufferedIO::~BufferedIO()
{
    if (m_bInitialized)
        releaseBuf();
    if (m_pFile) {
        m_pFile->close();
        delete m_pFile;
    }
    m_bOpen = false;
    m_bExists = false;
}

// Asked before a debug text is put together, so that the formatting costs nothing while tracing is
// off.
bool BufferedIO::isDebugOn() const
{
    return m_bDebug && Tracer::isEnabled(Tracer::LevelDebug);
}

// False for a plain QFile and for no file at all, as qobject_cast gives null for both.
bool BufferedIO::isAutoRemoveTemporary() const
{
    const auto* pTemporary = qobject_cast<const QTemporaryFile*>(m_pFile);
    return pTemporary && pTemporary->autoRemove();
}

// Whole blocks only: a window starts on a block boundary, so a full one also ends on a boundary
// and the next can follow without overlap. A size of 0 fails the first test. An armed buffer
// refuses, since its window may hold data not yet written.
bool BufferedIO::setCacheSize(unsigned int iSize)
{
    if (iSize < s_iBlockSize || iSize % s_iBlockSize != 0 || m_bInitialized)
        return false;
    m_iCacheSize = iSize;
    m_cCache.clear();
    m_lCacheStart = 0;
    m_iCacheFill = 0;
    m_lStreamLength = 0;
    m_bModified = false;
    return true;
}

// Leaves m_lCacheStart as it is; setCacheSize and releaseBuf set it to 0 themselves.
void BufferedIO::clearWindow()
{
    m_iCacheFill = 0;
    m_lStreamLength = 0;
    m_lReadPos = 0;
    m_lWritePos = 0;
    m_bModified = false;
}

void BufferedIO::armOn(int iFlags)
{
    // The window is made on arming: a size set before then costs no second one.
    if (m_cCache.size() != int(m_iCacheSize))
        m_cCache = QByteArray(int(m_iCacheSize), '\0');
    // Kept for restartAtPosition, which arms a released buffer with the same flags.
    m_iFlags = iFlags;
    m_bReadAllowed = (iFlags & FlagRead) != 0;
    m_bWriteAllowed = (iFlags & FlagWrite) != 0;
    m_bEncrypted = (iFlags & FlagEncrypt) != 0;
    m_bOpen = m_pFile->isOpen();
    // Decides how the first write goes: writeBytes opens an existing file and loads its content
    // beforehand, but a missing one only when the window is left.
    m_bExists = m_pFile->exists();
}

// The buffer owns pFile from the assignment on, even if the access flags are then refused. The two
// refusals before it leave pFile with the caller.
bool BufferedIO::initBuffer(QFile* pFile, int iFlags)
{
    if (!pFile)
        return Tracer::Error(QStringLiteral("BufferedIO: Invalid file object."));
    if (m_bInitialized)
        return Tracer::Error(QStringLiteral("BufferedIO: Buffer is already initialized."));
    // The same object may be handed in again after a release, and must then not be deleted.
    if (m_pFile && m_pFile != pFile) {
        // A released buffer still holds its previous file object.
        m_pFile->close();
        delete m_pFile;
    }
    m_pFile = pFile;
    armOn(iFlags);
    if (isDebugOn())
        Tracer::Debug(QStringLiteral("initBuf(read=%1, write=%2, enc=%3)")
                          .arg(flag(m_bReadAllowed), flag(m_bWriteAllowed), flag(m_bEncrypted)));
    if (!m_bReadAllowed && !m_bWriteAllowed)
        return Tracer::Error(QStringLiteral("BufferedIO: Buffer configured with invalid access flags."));
    // A file that comes in open is closed, because initFile opens it later in the mode the window
    // needs.
    if (m_bOpen)
        m_pFile->close();
    m_bOpen = false;
    clearWindow();
    m_bInitialized = true;
    return true;
}

bool BufferedIO::initBuffer(bool bEncrypt, bool bKeepFile)
{
    if (m_bInitialized)
        return Tracer::Error(QStringLiteral("BufferedIO: Buffer is already initialized."));
    QTemporaryFile* pFile = nullptr;
    {
        QMutexLocker cLock(&s_Mutex);
        pFile = new QTemporaryFile;
        pFile->setAutoRemove(!bKeepFile);
    }
    // The template is traced, not the name, because a QTemporaryFile gets its name only when it is
    // opened.
    if (isDebugOn())
        Tracer::Debug(QStringLiteral("New buffer using file: %1").arg(pFile->fileTemplate()));
    return initBuffer(pFile, FlagRead | FlagWrite | (bEncrypt ? FlagEncrypt : 0));
}

bool BufferedIO::initFile()
{
    if (isDebugOn()) {
        Tracer::Debug(QStringLiteral("initFile()"));
        Tracer::Debug(QStringLiteral("initFile(read=%1, write=%2, enc=%3)")
                          .arg(flag(m_bReadAllowed), flag(m_bWriteAllowed), flag(m_bEncrypted)));
    }
    // ReadWrite without Truncate keeps the content of an existing file and creates a missing one.
    // Unbuffered, because the window already does the buffering.
    if (!m_pFile->open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return Tracer::Error(QStringLiteral("BufferedIO: Cannot open file."));
    m_bOpen = true;
    m_bExists = true;
    return true;
}

// The header has to be in the file before any data, as writeCache refuses an offset behind the
// file's end. Its length is 0 and not m_lStreamLength, since readHeader rejects a length that the
// file does not hold yet.
bool BufferedIO::openStream()
{
    if (!initFile())
        return false;
    // An empty file holds none of the stream yet, whatever the window holds.
    if (m_bEncrypted && m_pFile->size() == 0)
        return writeLengthHeader(0);
    return true;
}

bool BufferedIO::takeLengthFromFile()
{
    // Right as it stands for a plain file. For an encrypted one readHeader replaces it, since the
    // size also counts header and padding: a stream of 13 bytes makes a file of 8 + 16 = 24.
    m_lStreamLength = m_pFile->size();
    if (readHeader())
        return true;
    // Closed again, so that no later window is read under a wrong length.
    m_pFile->close();
    m_bOpen = false;
    return false;
}

bool BufferedIO::openStreamAndLength()
{
    return openStream() && takeLengthFromFile();
}

bool BufferedIO::seekFile(qint64 lOffset)
{
    // A device without positions (a character device) stands where it stands.
    return m_pFile->pos() == lOffset || m_pFile->seek(lOffset);
}

bool BufferedIO::writeHeader()
{
    return writeLengthHeader(m_lStreamLength);
}

// Does nothing and succeeds for a plain file. It leaves the file position behind the header, which
// is harmless because readCache and writeCache seek for themselves.
bool BufferedIO::writeLengthHeader(qint64 lLength)
{
    if (!m_pFile)
        return Tracer::Error(QStringLiteral("BufferedIO: Invalid file object."));
    if (!m_bEncrypted)
        return true;
    if (isDebugOn())
        Tracer::Debug(QStringLiteral("writeHeader()"));
    uchar aHeader[s_lHeaderSize];
    qToLittleEndian<qint64>(lLength, aHeader);
    if (!seekFile(0) || m_pFile->write(reinterpret_cast<const char*>(aHeader), s_lHeaderSize) != s_lHeaderSize)
        return Tracer::Error(QStringLiteral("BufferedIO: Cannot write header to output file."));
    return true;
}

bool BufferedIO::readHeader()
{
    if (!m_pFile)
        return Tracer::Error(QStringLiteral("BufferedIO: Invalid file object."));
    if (!m_bEncrypted)
        return true;
    if (isDebugOn())
        Tracer::Debug(QStringLiteral("readHeader()"));
    uchar aHeader[s_lHeaderSize];
    if (!seekFile(0) || m_pFile->read(reinterpret_cast<char*>(aHeader), s_lHeaderSize) != s_lHeaderSize)
        return Tracer::Error(QStringLiteral("BufferedIO: Cannot read header from file."));
    // A length that the file cannot hold comes from a damaged or foreign file.
    const qint64 lLength = qFromLittleEndian<qint64>(aHeader);
    // A file of 24 bytes has room for 16 stream bytes, so a header of 17 is refused while 13
    // passes, the rest being padding.
    if (lLength < 0 || lLength > m_pFile->size() - s_lHeaderSize)
        return Tracer::Error(QStringLiteral("BufferedIO: Cannot read header from file."));
    m_lStreamLength = lLength;
    return true;
}

// Moves the window to the block that holds lPos and drops what it held, so callers have to write a
// modified window first. The fill is set to 0 before anything can fail: after an error the window
// is empty, not stale.
bool BufferedIO::readCache(long long lPos)
{
    // Only the fill is ever read, written or enciphered, so the bytes behind it
    // are left as they are (a window at the stream's end costs no clearing).
    m_iCacheFill = 0;
    if (!m_pFile)
        return Tracer::Error(QStringLiteral("BufferedIO: Invalid file object."));
    const bool bDebug = isDebugOn();
    if (bDebug)
        Tracer::Debug(QStringLiteral("readCache(Pos=%1)").arg(lPos));
    if (lPos < 0)
        return Tracer::Error(QStringLiteral("readCache() - canot set file pointer to position %1").arg(fileOffset(lPos)));
    // Rounded down to a block, as deciphering needs whole blocks: a position two and a half blocks
    // into the stream gives a window that starts at two blocks.
    m_lCacheStart = lPos - lPos % s_iBlockSize;
    if (bDebug)
        Tracer::Debug(QStringLiteral("readCache() - new cache start is %1").arg(m_lCacheStart));
    const qint64 lOffset = fileOffset(m_lCacheStart);
    if (!seekFile(lOffset))
        return Tracer::Error(QStringLiteral("readCache() - canot set file pointer to position %1").arg(lOffset));
    // Fewer bytes than asked for are normal at the file's end; there the fill is short or 0, which
    // is no error here.
    const qint64 lRead = m_pFile->read(m_cCache.data(), m_iCacheSize);
    if (lRead < 0)
        return Tracer::Error(QStringLiteral("BufferedIO: Cannot read file %1 at position %2. Error: '%3'")
                                 .arg(m_pFile->fileName())
                                 .arg(lOffset)
                                 .arg(m_pFile->errorString()));
    m_iCacheFill = unsigned(lRead);
    if (m_bEncrypted && m_iCacheFill != 0) {
        // A failure can leave the window half deciphered, so the fill goes to 0 and none of it can
        // be read.
        if (!encDecCache(CBlowfish::Decrypt)) {
            m_iCacheFill = 0;
            return false;
        }
        // The padding can be cut off only after deciphering, which needs it: of 16 bytes read for
        // a stream of 13, a fill of 13 remains. The lower limit of 0 covers a window that starts
        // behind the stream's end.
        const qint64 lInStream = qMax<qint64>(0, m_lStreamLength - m_lCacheStart);
        m_iCacheFill = unsigned(qMin<qint64>(m_iCacheFill, lInStream));
    }
    if (bDebug)
        Tracer::Debug(QStringLiteral("New cache length is %1").arg(m_iCacheFill));
    return true;
}

// For an encrypted buffer the window holds cipher text afterwards, with its fill rounded up, and
// must not be read or written as stream data again. For that reason each caller goes on to
// readCache or, on release, to clearWindow.
bool BufferedIO::writeCache()
{
    if (!m_pFile)
        return Tracer::Error(QStringLiteral("BufferedIO: Invalid file object."));
    if (isDebugOn())
        Tracer::Debug(QStringLiteral("writeCache(StartPos=%1, Length=%2)").arg(m_lCacheStart).arg(m_iCacheFill));
    // Taken before the fill is padded below, so that the padding never counts as part of the
    // stream.
    m_lStreamLength = qMax<qint64>(m_lStreamLength, m_lCacheStart + m_iCacheFill);
    const qint64 lOffset = fileOffset(m_lCacheStart);
    const qint64 lFileSize = m_pFile->size();
    if (lOffset > lFileSize)
        return Tracer::Error(
            QStringLiteral("BufferedIO: Cannot write buffer to file. Write position (%1) beyond end of file (%2).")
                .arg(lOffset)
                .arg(lFileSize));
    if (!seekFile(lOffset))
        return Tracer::Error(QStringLiteral("BufferedIO: Cannot set write position in output file."));
    if (m_bEncrypted) {
        // Rounded up to a multiple of 8, the block length of Blowfish: 13 becomes 16, and 16 stays
        // 16. The added bytes are cleared, or leftovers of an earlier window would go into the
        // file.
        const unsigned int iPadded = (m_iCacheFill + 7u) & ~7u;
        std::memset(m_cCache.data() + m_iCacheFill, 0, iPadded - m_iCacheFill);
        m_iCacheFill = iPadded;
        if (!encDecCache(CBlowfish::Encrypt))
            return false;
    }
    if (m_iCacheFill == 0) {
        m_bModified = false;
        return true;
    }
    qint64 lWritten = 0;
    // A fill of 40000 goes out as 16384, 16384 and 7232 bytes. A write that takes nothing ends the
    // loop, which would otherwise never finish; the comparison behind it then reports the
    // shortfall.
    while (lWritten < m_iCacheFill) {
        const qint64 lChunk = qMin<qint64>(s_lWriteChunk, m_iCacheFill - lWritten);
        const qint64 lDone = m_pFile->write(m_cCache.constData() + lWritten, lChunk);
        if (lDone <= 0)
            break;
        lWritten += lDone;
    }
    if (lWritten != m_iCacheFill)
        return Tracer::Error(QStringLiteral("BufferedIO::writeCache: Cannot write buffer content to output file "
                                            "%1.%3 from %2 bytes are written. Error: '%4'")
                                 .arg(m_pFile->fileName(), QString::number(m_iCacheFill), QString::number(lWritten),
                                      m_pFile->errorString()));
    m_bModified = false;
    return true;
}

// Converts the fill in place. The blocks do not depend on each other, so a window can be
// deciphered without the data before it, and the start has to lie on a block boundary for the
// block numbers to come out the same in both directions.
bool BufferedIO::encDecCache(int iMode)
{
    if (m_lCacheStart % s_iBlockSize != 0)
        return Tracer::Error(QStringLiteral("BufferedIO: Invalid block boundary."));
    if (isDebugOn())
        Tracer::Debug(QStringLiteral("encDecCache(%1)").arg(iMode ? QStringLiteral("ENC") : QStringLiteral("DEC")));
    const quint64 lTotalStartNs = CClock::nowNs();
    quint64 lIntervalStartNs = lTotalStartNs;
    int iBlockCounter = 0;
    unsigned char* pCache = reinterpret_cast<unsigned char*>(m_cCache.data());
    for (unsigned int iOffset = 0; iOffset < m_iCacheFill; iOffset += s_iBlockSize) {
        // Reading the clock for every block would slow the loop down, so it is looked at only
        // after each run of s_iBlocksPerProgressCheck blocks.
        if (iBlockCounter < s_iBlocksPerProgressCheck) {
            ++iBlockCounter;
        } else {
            iBlockCounter = 0;
            const quint64 lNowNs = CClock::nowNs();
            if (lNowNs - lIntervalStartNs > quint64(m_iProgressIntervalMs) * 1000000u) {
                // Never 0, as blocks have already been converted when the clock is looked at; the
                // division below relies on it.
                const double dDone = double(iOffset) / double(m_iCacheFill);
                const quint64 lTotalMs = (lNowNs - lTotalStartNs) / 1000000u;
                const int iSeconds = int(lTotalMs / 1000u);
                // Extrapolated from the share done: after 6 s at a quarter, 6 / 0.25 - 6 gives 18
                // s left. During the first 4 s the value is -1, for no estimate.
                const int iSecondsLeft = lTotalMs >= 4000 ? int(iSeconds / dDone - iSeconds) : -1;
                reportProgress(int(100.0 * dDone), iSecondsLeft);
                // Handles pending events while the window is only partly converted, so their
                // handlers must not use this buffer.
                QCoreApplication::processEvents();
                lIntervalStartNs = CClock::nowNs();
            }
        }
        // Every block has an IV of its own, from all 64 bits of its number.
        const quint64 lBlock = quint64(m_lCacheStart + iOffset) / s_iBlockSize;
        // Block 258 (0x102), for example, changes byte 0 by 1 ^ 2 = 3, byte 1 by 2 ^ 1 = 3 and
        // byte 2 by 4 ^ 0 = 4. A change here makes files written before undecipherable.
        unsigned char aIv[8];
        for (int i = 0; i < 8; ++i)
            aIv[i] = uchar(m_aIv[i] ^ (1u << i) ^ uchar(lBlock >> (8 * i)));
        const unsigned int iLength = qMin(s_iBlockSize, m_iCacheFill - iOffset);
        if (!m_cCrypto.blowfish_crypt_cbc(iMode, iLength, aIv, pCache + iOffset, pCache + iOffset))
            return Tracer::Error(QStringLiteral("BufferedIO: Processing data block failed."));
    }
    return true;
}

// Takes the percentage done and the seconds left, -1 without an estimate.
void BufferedIO::reportProgress(int, int)
{
}

// Copies what the window holds and moves the window on until iCount bytes are delivered. On
// failure the bytes copied so far stay in pDst and m_lReadPos stays behind them; the block read of
// samples counts on that.
bool BufferedIO::readBytes(unsigned int iCount, char* pDst)
{
    if (!m_bReadAllowed)
        return Tracer::Error(QStringLiteral("BufferedIO: Read operation not allowd on this buffer."));
    if (!m_bInitialized)
        return Tracer::Error(QStringLiteral("BufferedIO: Buffer not yet initialized."));
    if (!m_pFile)
        return Tracer::Error(QStringLiteral("BufferedIO: Invalid file object."));
    while (iCount > 0) {
        const qint64 lCacheEnd = m_lCacheStart + m_iCacheFill;
        if (m_lReadPos >= m_lCacheStart && m_lReadPos < lCacheEnd) {
            const unsigned int iPart = unsigned(qMin<qint64>(iCount, lCacheEnd - m_lReadPos));
            std::memcpy(pDst, m_cCache.constData() + (m_lReadPos - m_lCacheStart), iPart);
            m_lReadPos += iPart;
            pDst += iPart;
            iCount -= iPart;
            continue;
        }
        const bool bDebug = isDebugOn();
        if (bDebug)
            Tracer::Debug(QStringLiteral("Reading data out of cache boundaries."));
        if (!m_bOpen) {
            if (bDebug) {
                Tracer::Debug(QStringLiteral("Read request outside cache at pos. %1").arg(m_lReadPos));
                Tracer::Debug(QStringLiteral("Cache range is %1 to %2").arg(m_lCacheStart).arg(lCacheEnd - 1));
                Tracer::Debug(QStringLiteral("File still closed. Initializing buffer."));
            }
            if (!openStream())
                return Tracer::Error(QStringLiteral("File could not be initialized."));
            // The file's length can leave out bytes that only the window holds: with 100 bytes
            // written to a new plain file it drops to 0 here, and writeCache below raises it to
            // 100 again.
            if (!takeLengthFromFile())
                return false;
        }
        // Has to come before readCache, which overwrites the window.
        if (m_bModified && m_bWriteAllowed) {
            if (bDebug)
                Tracer::Debug(QStringLiteral("BufferedIO::readBytes() - Cache modified - writing data"));
            if (!writeCache())
                return false;
        }
        if (bDebug)
            Tracer::Debug(
                QStringLiteral("BufferedIO::readBytes() - reading next cache block for read pointer %1").arg(m_lReadPos));
        if (!readCache(m_lReadPos))
            return false;
        if (m_iCacheFill == 0)
            return Tracer::Error(QStringLiteral("BufferedIO::readBytes() - no more data in read cache."));
        // The window starts at or before the read position, so it can hold bytes and still end too
        // early: in a stream of 13 bytes, position 15 ends here. Without this test the loop would
        // load the same window for ever.
        if (m_lReadPos >= m_lCacheStart + m_iCacheFill) {
            Tracer::Error(QStringLiteral("BufferedIO::readBytes() - Read request beyond end of stream."));
            Tracer::Error(QStringLiteral("Read pointer position : %1").arg(m_lReadPos));
            Tracer::Error(QStringLiteral("Cache start : %1").arg(m_lCacheStart));
            Tracer::Error(QStringLiteral("Cache length : %1").arg(m_iCacheFill));
            return Tracer::Error(QStringLiteral("File length : %1").arg(m_lStreamLength));
        }
    }
    return true;
}

// Only reports; positions and window stay as they are. The index in the second message is relative
// to the window's start.
bool BufferedIO::refuseGap(qint64 lPos)
{
    Tracer::Error(QStringLiteral("BufferedIO: Invalid write position %1 causes gap in stream.").arg(lPos));
    return Tracer::Error(QStringLiteral("BufferedIO: Cache index (%1) is greater than cache length (%2)")
                             .arg(lPos - m_lCacheStart)
                             .arg(m_iCacheFill));
}

// Copies into the window and touches the file only when the window is left or an existing file has
// to be loaded first. Bytes inside the stream are overwritten, those at its end extend it. After a
// failure, parts already copied stay written.
bool BufferedIO::writeBytes(unsigned int iCount, char* pSrc)
{
    if (!m_bWriteAllowed)
        return Tracer::Error(QStringLiteral("BufferedIO: Write operation not allowed on this buffer."));
    if (!m_bInitialized)
        return Tracer::Error(QStringLiteral("Buffer not yet initialized."));
    if (!m_pFile)
        return Tracer::Error(QStringLiteral("BufferedIO: Invalid file object."));
    if (iCount == 0)
        return true;
    // The window goes back to the file as a whole, so the bytes around the new ones have to be in
    // it first, and the gap test below needs the real length.
    if (!m_bOpen && m_bExists) {
        Tracer::Debug(QStringLiteral("Initializing buffers from existing file on first write."));
        if (!openStreamAndLength() || !readCache(m_lWritePos))
            return false;
    }
    while (iCount > 0) {
        // Behind the stream's last byte a write would leave a gap, wherever the window is.
        if (m_lWritePos > m_lStreamLength)
            return refuseGap(m_lWritePos);
        // Measured against the window's size and not its fill, so that appending can use the free
        // room behind the fill.
        if (m_lWritePos >= m_lCacheStart && m_lWritePos < m_lCacheStart + m_iCacheSize) {
            const unsigned int iOffset = unsigned(m_lWritePos - m_lCacheStart);
            if (iOffset > m_iCacheFill)
                return refuseGap(m_lWritePos);
            const unsigned int iPart = qMin(iCount, m_iCacheSize - iOffset);
            std::memcpy(m_cCache.data() + iOffset, pSrc, iPart);
            m_bModified = true;
            m_lWritePos += iPart;
            // Overwriting in the middle must not shorten the fill: 10 bytes at offset 20 of a fill
            // of 100 leave it at 100.
            m_iCacheFill = qMax(m_iCacheFill, iOffset + iPart);
            m_lStreamLength = qMax(m_lStreamLength, m_lWritePos);
            pSrc += iPart;
            iCount -= iPart;
            continue;
        }
        // Reached only with a file that did not exist on arming, once its first window is full.
        if (!m_bOpen && !openStream())
            return false;
        if (m_bModified && !writeCache())
            return false;
        // At the stream's end this yields an empty window, into which the next round appends.
        if (!readCache(m_lWritePos))
            return false;
    }
    return true;
}

bool BufferedIO::read(complex& cValue)
{
    return read(&cValue, 1) == 1;
}

// Returns the number of whole samples read, which is less than iCount once the stream ends. 10000
// samples go in passes of 4096, 4096 and 1808.
unsigned int BufferedIO::read(complex* pValues, unsigned int iCount)
{
    uchar aBytes[s_iSampleBytes * s_iSamplesPerPass];
    unsigned int iDone = 0;
    while (iDone < iCount) {
        const unsigned int iPass = qMin(iCount - iDone, s_iSamplesPerPass);
        const qint64 lStart = m_lReadPos;
        const bool bRead = readBytes(s_iSampleBytes * iPass, reinterpret_cast<char*>(aBytes));
        // After a failed pass the distance moved tells what arrived; the division drops an
        // incomplete last sample, though the read position stays behind its bytes.
        const unsigned int iGot = bRead ? iPass : unsigned((m_lReadPos - lStart) / s_iSampleBytes);
        for (unsigned int i = 0; i < iGot; ++i)
            pValues[iDone + i] = decodeSample(aBytes + s_iSampleBytes * i);
        iDone += iGot;
        if (!bRead)
            break;
    }
    return iDone;
}

bool BufferedIO::read(char& cValue)
{
    return readBytes(1, &cValue);
}

bool BufferedIO::read(unsigned char& cValue)
{
    return readBytes(1, reinterpret_cast<char*>(&cValue));
}

bool BufferedIO::write(const complex& cValue)
{
    return write(&cValue, 1);
}

// encodeSample has to lay the bytes out in the order that decodeSample expects. If a pass fails,
// the passes before it remain in the stream.
bool BufferedIO::write(const complex* pValues, unsigned int iCount)
{
    uchar aBytes[s_iSampleBytes * s_iSamplesPerPass];
    while (iCount > 0) {
        const unsigned int iPass = qMin(iCount, s_iSamplesPerPass);
        for (unsigned int i = 0; i < iPass; ++i)
            encodeSample(pValues[i].real(), pValues[i].imag(), aBytes + s_iSampleBytes * i);
        if (!writeBytes(s_iSampleBytes * iPass, reinterpret_cast<char*>(aBytes)))
            return false;
        pValues += iPass;
        iCount -= iPass;
    }
    return true;
}

bool BufferedIO::write(const char* pszText)
{
    // A null pointer counts as empty text. The closing zero is not written, as size() leaves it
    // out.
    QByteArray cText(pszText ? pszText : "");
    return writeBytes(unsigned(cText.size()), cText.data());
}

bool BufferedIO::write(char cValue)
{
    return writeBytes(1, &cValue);
}

// The header follows the window because writeCache may first raise the stream length. The caller
// has to load a window afterwards.
bool BufferedIO::flushForMove()
{
    if (!m_bModified)
        return true;
    if (!writeCache())
        return Tracer::Error(QStringLiteral("Cannot write modified data to file."));
    if (m_bEncrypted && !writeHeader())
        return Tracer::Error(QStringLiteral("Cannot write file header."));
    return true;
}

// Sets the read and the write position to lPos together, and arms the buffer again if it was
// released. The cases run from cheap to costly: only a position that the window cannot serve opens
// the file, writes the window back and loads another.
bool BufferedIO::restartAtPosition(long long lPos)
{
    if (!m_pFile)
        return Tracer::Error(QStringLiteral("BufferedIO: Invalid file object."));
    const bool bDebug = isDebugOn();
    const QString sHead = bDebug ? QStringLiteral("restartAtPosition(%1) - CacheStart=%2, CacheLen=%3")
                                       .arg(lPos)
                                       .arg(m_lCacheStart)
                                       .arg(m_iCacheFill)
                                 : QString();
    if (!m_bInitialized) {
        if (bDebug)
            Tracer::Debug(sHead + QStringLiteral(" (Not yet initialized.)"));
        armOn(m_iFlags);
        if (m_bOpen)
            m_pFile->close();
        m_bOpen = false;
        clearWindow();
        m_bInitialized = true;
    }
    // Nothing is loaded yet, so the file stays closed; the first read or write opens an existing
    // one.
    if (m_lCacheStart == 0 && lPos == 0 && m_iCacheFill == 0) {
        if (bDebug)
            Tracer::Debug(sHead + QStringLiteral(" (special case: all empty)"));
        m_lReadPos = m_lWritePos = 0;
        return true;
    }
    // With a window from 0 and a fill of 100, position 100 ends here and 99 in the case below,
    // while 101 goes on to the file. A full window is left out, as it has no room to append.
    if (lPos == m_lCacheStart + m_iCacheFill && m_iCacheFill < m_iCacheSize) {
        if (bDebug)
            Tracer::Debug(sHead + QStringLiteral(" (special case: append on next sample)"));
        m_lReadPos = m_lWritePos = lPos;
        return true;
    }
    if (lPos >= m_lCacheStart && lPos < m_lCacheStart + m_iCacheFill) {
        if (bDebug)
            Tracer::Debug(sHead + QStringLiteral(" (repositioning within cache)"));
        m_lReadPos = m_lWritePos = lPos;
        return true;
    }
    if (!m_bOpen) {
        if (bDebug)
            Tracer::Debug(sHead + QStringLiteral(" (opening file...)"));
        if (!openStreamAndLength())
            return false;
    }
    if (!flushForMove())
        return false;
    if (bDebug)
        Tracer::Debug(QStringLiteral("restartAtPosition() - set cache to new position."));
    if (!readCache(lPos))
        return Tracer::Error(QStringLiteral("Cannot rewind buffer to start position."));
    m_bModified = false;
    m_lReadPos = m_lWritePos = lPos;
    return true;
}

// Overwrites the start of the stream with one byte per character; whatever follows the tag stays.
// Only the write position moves on, the read position remains 0.
bool BufferedIO::resetAndWriteHeader(const QString& sTag)
{
    if (!restartAtPosition(0))
        return false;
    QByteArray cTag = sTag.toLatin1();
    return writeBytes(unsigned(cTag.size()), cTag.data());
}

// Compares three bytes, cut at the first zero: a shorter tag matches only if a zero follows it in
// the stream, and a longer one never does. The read position is then 3, the write position still
// 0.
bool BufferedIO::resetAndValidateHeader(const QString& sTag)
{
    if (!restartAtPosition(0))
        return false;
    char aTag[3];
    if (!readBytes(sizeof aTag, aTag))
        return false;
    return QString::fromLatin1(aTag, int(qstrnlen(aTag, sizeof aTag))) == sTag;
}

// Calling it twice does no harm. The file object is kept for a later restartAtPosition, and after
// an error the buffer stays initialized.
bool BufferedIO::releaseBuf()
{
    if (!m_bInitialized)
        return true;
    if (isDebugOn())
        Tracer::Debug(QStringLiteral("releaseBuf()"));
    if (!m_pFile)
        return Tracer::Error(QStringLiteral("BufferedIO: Invalid file object."));
    // The content of such a file is dropped with it, so a modified window is not written.
    if (isAutoRemoveTemporary()) {
        Tracer::Debug(QStringLiteral("BufferedIO::releaseBuf() - Removing temporary file."));
        if (m_bOpen)
            m_pFile->close();
        m_bOpen = false;
        m_bExists = false;
    } else if (m_bOpen || m_bModified || !m_bExists) {
        // An existing file that was never opened holds nothing to write, and
        // its header must not be replaced by an unknown length.
        if (!m_bOpen && !openStream())
            return false;
        if (m_bModified && !writeCache())
            return Tracer::Error(QStringLiteral("Cannot write modified data to file."));
        // Comes last, when writeCache has settled the length. This replaces the 0 that openStream
        // put into a new file.
        if (m_bEncrypted && !writeHeader())
            return Tracer::Error(QStringLiteral("Cannot write file header."));
        m_pFile->close();
        m_bOpen = false;
    }
    m_bInitialized = false;
    m_lCacheStart = 0;
    clearWindow();
    return true;
}
