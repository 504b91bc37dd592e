/*
 * Builds the streams, files and byte strings that the waveform tests feed in and compare against.
 * newStream() makes the empty stream that iqStream() and byteStream() fill, and samplesOf() reads
 * an I/Q stream back from its header on. The word helpers fix the byte order to little-endian, so
 * expected data does not depend on the host. FixedDate pins the writers' date for as long as an
 * object of it exists.
 */
#pragma once

#include "BufferedIO.h"
#include "WvDate.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

// Streams and files for the writers' and the import's tests.
namespace wvtest {

// A fresh temporary stream.
inline std::unique_ptr<BufferedIO> newStream()
{
    std::unique_ptr<BufferedIO> pStream(new BufferedIO);
    pStream->initBuffer(false, false);
    return pStream;
}

// An I/Q stream: "IQF", then the samples.
inline std::unique_ptr<BufferedIO> iqStream(const QVector<complex>& cSamples)
{
    std::unique_ptr<BufferedIO> pStream = newStream();
    pStream->resetAndWriteHeader(QStringLiteral("IQF"));
    for (const complex& cValue : cSamples)
        pStream->write(cValue);
    return pStream;
}

inline std::unique_ptr<BufferedIO> byteStream(const QByteArray& cBytes)
{
    std::unique_ptr<BufferedIO> pStream = newStream();
    for (const char cByte : cBytes)
        pStream->write(cByte);
    return pStream;
}

// The samples behind a stream's "IQF".
inline QVector<complex> samplesOf(BufferedIO& cStream)
{
    QVector<complex> cSamples;
    // A stream too short for the three header bytes, or with another header, gives an empty
    // vector.
    if (cStream.streamLength() < 3 || !cStream.resetAndValidateHeader(QStringLiteral("IQF")))
        return cSamples;
    complex cValue;
    // A sample takes 8 bytes, so a tail of 1 to 7 bytes is left out.
    while (cStream.currentReadPointer() + 8 <= cStream.streamLength() && cStream.read(cValue))
        cSamples.append(cValue);
    return cSamples;
}

inline QByteArray readFile(const QString& sPath)
{
    QFile cFile(sPath);
    // A file that cannot be opened and an empty one both come back as an empty array.
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
}

inline void writeFile(const QString& sPath, const QByteArray& cBytes)
{
    QFile cFile(sPath);
    if (cFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        cFile.write(cBytes);
}

// Little-endian 16-bit words.
inline QByteArray words(std::initializer_list<quint16> cWords)
{
    QByteArray cData;
    for (const quint16 iWord : cWords) {
        char aWord[2];
        qToLittleEndian(iWord, aWord);
        cData.append(aWord, 2);
    }
    return cData;
}

inline quint16 wordAt(const QByteArray& cBytes, int iOffset)
{
    // The caller keeps iOffset + 2 within the array.
    return qFromLittleEndian<quint16>(cBytes.constData() + iOffset);
}

// The writers' DATE tags show 31 January 2024, 12:00:00, while it lives.
class FixedDate
{
public:
    FixedDate() { wvformat::setWritingTime(QDateTime(QDate(2024, 1, 31), QTime(12, 0, 0))); }
    ~FixedDate() { wvformat::setWritingTime(QDateTime()); }
    static QByteArray tag() { return "{DATE:2024-01-31;12:00:00}"; }
};

} // namespace wvtest
