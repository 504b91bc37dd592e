/*
 * Collects output in a buffer and passes it to the file in large pieces. The first failure is kept
 * with its error text, and from then on nothing more reaches the file, so callers can write freely
 * and ask once at the end. The normal order is open(), the writes, then finish(), which reports
 * the outcome. Helpers write control lists through this class and check vectors before use.
 */
#include "WvOutFile.h"

#include "VkFileIO.h"

#include "Tracer.h"

namespace wvformat {

CWvOutFile::CWvOutFile(const QString& sPath)
    : m_sPath(sPath)
    , m_cFile(sPath)
{
    m_cBuffer.reserve(s_iBufferBytes);
}

// Acts only on a file that finish() has not closed: the rest of the buffer is written out, but an
// error goes unreported.
CWvOutFile::~CWvOutFile()
{
    if (m_cFile.isOpen()) {
        flushBuffer();
        m_cFile.close();
    }
}

bool CWvOutFile::open()
{
    return m_cFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void CWvOutFile::write(const char* pData, int iCount)
{
    if (m_cBuffer.size() + iCount > s_iBufferBytes)
        flushBuffer();
    // A block as large as the buffer goes straight to the file. Buffered bytes were flushed just
    // above, so the order holds.
    if (iCount >= s_iBufferBytes) {
        if (!m_bFailed && m_cFile.write(pData, iCount) != iCount) {
            m_bFailed = true;
            m_sError = m_cFile.errorString();
        }
        // Counts after a failure too, so pos() tells the bytes given, not those stored.
        m_lWritten += iCount;
        return;
    }
    m_cBuffer.append(pData, iCount);
}

void CWvOutFile::flushBuffer()
{
    if (m_cBuffer.isEmpty())
        return;
    if (!m_bFailed && m_cFile.write(m_cBuffer) != m_cBuffer.size()) {
        m_bFailed = true;
        m_sError = m_cFile.errorString();
    }
    m_lWritten += m_cBuffer.size();
    m_cBuffer.clear();
}

bool CWvOutFile::finish()
{
    flushBuffer();
    if (!m_bFailed && !m_cFile.flush()) {
        m_bFailed = true;
        m_sError = m_cFile.errorString();
    }
    m_cFile.close();
    // Closing can bring up an error as well; an earlier one keeps its text.
    if (!m_bFailed && m_cFile.error() != QFileDevice::NoError) {
        m_bFailed = true;
        m_sError = m_cFile.errorString();
    }
    if (!m_bFailed)
        return true;
    Tracer::Error(VkFileIO::tr("Error writing output file."));
    return Tracer::Error(QStringLiteral("%1: %2").arg(m_sPath, m_sError));
}

bool writeTransitionList(CWvOutFile& cOut, const char* pszName, int iBit, qint64 lCount,
                         const std::function<bool(quint8&)>& fnNext)
{
    cOut.writeByte('{');
    cOut.write(pszName, int(qstrlen(pszName)));
    cOut.write(": ", 2);
    // -1 equals neither state, so position 0 always gets an entry. For bit 1, the bytes 0, 2, 2, 0
    // give "0:0;1:1;3:0".
    int iLast = -1;
    for (qint64 i = 0; i < lCount; ++i) {
        quint8 iByte = 0;
        if (!fnNext(iByte))
            return false;
        const int iState = (iByte >> iBit) & 1;
        if (iState == iLast)
            continue;
        if (iLast >= 0)
            cOut.writeByte(';');
        cOut.write(QByteArray::number(i));
        cOut.writeByte(':');
        cOut.writeByte(char('0' + iState));
        iLast = iState;
    }
    cOut.writeByte('}');
    return true;
}

// Longer vectors pass, and their surplus values are not used.
bool checkVectorLengths(const VkFileIO::cWvOutData& cData, bool bIq, bool bMarkers)
{
    const qint64 lSamples = cData.lSamples;
    if (bIq && (cData.vI.size() < lSamples || cData.vQ.size() < lSamples))
        return Tracer::Error(VkFileIO::tr("I/Q vectors hold %1 and %2 values, fewer than the %3 samples.")
                                 .arg(cData.vI.size())
                                 .arg(cData.vQ.size())
                                 .arg(lSamples));
    if (bMarkers && cData.vMarkers.size() < lSamples)
        return Tracer::Error(VkFileIO::tr("Marker vector holds %1 values, fewer than the %2 samples.")
                                 .arg(cData.vMarkers.size())
                                 .arg(lSamples));
    return true;
}

} // namespace wvformat
