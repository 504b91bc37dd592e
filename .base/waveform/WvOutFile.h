#pragma once

// Output of the waveform writers: a file written through one buffer whose
// failures are kept and reported once, the packing of control nibbles and
// the transition lists of control lines.

#include "VkFileIO.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

namespace wvformat {

class CWvOutFile
{
public:
    explicit CWvOutFile(const QString& sPath);
    ~CWvOutFile();
    CWvOutFile(const CWvOutFile&) = delete;
    CWvOutFile& operator=(const CWvOutFile&) = delete;

    // Creates the file or cuts an existing one to zero length.
    bool open();
    QString errorString() const { return m_cFile.errorString(); }
    const QString& path() const { return m_sPath; }

    void write(const QByteArray& cBytes) { write(cBytes.constData(), cBytes.size()); }
    void write(const char* pData, int iCount);
    void writeByte(char cByte)
    {
        m_cBuffer.append(cByte);
        if (m_cBuffer.size() >= s_iBufferBytes)
            flushBuffer();
    }
    // A 16-bit word, little-endian.
    void writeWord(quint16 iWord)
    {
        writeByte(char(iWord & 0xFF));
        writeByte(char(iWord >> 8));
    }
    // Bytes given to the file so far, the buffered ones included.
    qint64 pos() const { return m_lWritten + m_cBuffer.size(); }
    // False once a write has failed; what follows is dropped.
    bool ok() const { return !m_bFailed; }

    // Writes what is buffered and closes the file. False after a failed
    // write, flush or close, logged as "Error writing output file." with the
    // file's error text.
    bool finish();
    // After a step that failed: reports a failed write, if that was the cause. Always false.
    bool abandon() { return m_bFailed ? finish() : false; }

private:
    static constexpr int s_iBufferBytes = 1 << 16;
    void flushBuffer();

    QString m_sPath;
    QFile m_cFile;
    QByteArray m_cBuffer;
    qint64 m_lWritten = 0;
    bool m_bFailed = false;
    QString m_sError;
};

// Packs control bytes two to a byte: the low four bits of an even position
// into the high half, those of the following odd position into the low half.
class CNibblePacker
{
public:
    explicit CNibblePacker(CWvOutFile& cOut) : m_cOut(cOut) {}
    void add(quint8 iValue)
    {
        if (m_bHigh) {
            m_iByte = quint8((iValue & 0x0F) << 4);
        } else {
            m_cOut.writeByte(char(m_iByte | (iValue & 0x0F)));
        }
        m_bHigh = !m_bHigh;
    }
    // A last even position goes out with a low half of 0.
    void finish()
    {
        if (!m_bHigh)
            m_cOut.writeByte(char(m_iByte));
        m_bHigh = true;
    }

private:
    CWvOutFile& m_cOut;
    quint8 m_iByte = 0;
    bool m_bHigh = true;
};

// Writes "{<name>: " and the entries "<position>:<state>" of bit iBit for
// position 0 and every change, separated by ";", then "}". fnNext gives the
// control byte of each of the lCount positions in turn; false ends the list
// with false and nothing more written.
bool writeTransitionList(CWvOutFile& cOut, const char* pszName, int iBit, qint64 lCount,
                         const std::function<bool(quint8&)>& fnNext);

// Refuses vectors in use that hold fewer values than the record's samples.
bool checkVectorLengths(const VkFileIO::cWvOutData& cData, bool bIq, bool bMarkers);

} // namespace wvformat
