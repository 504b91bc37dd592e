/*
 * Runs each byte through a small state machine whose flags and partial line outlast the call, so a
 * line or its end may be split between pieces.
 */
#include "CLineReader.h"

int CLineReader::append(const QByteArray& cPiece)
{
    int iTooLong = 0;
    for (const char cByte : cPiece) {
        const bool bAfterCr = m_bAfterCr;
        m_bAfterCr = cByte == '\r';
        // CR LF and Telnet's CR NUL are one line end.
        if ((cByte == '\n' || cByte == '\0') && bAfterCr)
            continue;
        if (cByte == '\r' || cByte == '\n') {
            if (!m_bTooLong)
                m_queLines.enqueue(QString::fromLatin1(m_cPartial).simplified());
            m_cPartial.clear();
            m_bTooLong = false;
            continue;
        }
        if (m_bTooLong)
            continue;
        // A line of exactly 1024 bytes is kept; the next byte drops it and counts it once, however
        // long it goes on.
        if (m_cPartial.size() < s_iMaxLine) {
            m_cPartial += cByte;
            continue;
        }
        m_cPartial.clear();
        m_bTooLong = true;
        ++iTooLong;
    }
    return iTooLong;
}

void CLineReader::clear()
{
    m_queLines.clear();
    m_cPartial.clear();
    m_bAfterCr = false;
    m_bTooLong = false;
}
