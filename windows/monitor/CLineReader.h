#pragma once

#include <QByteArray>
#include <QQueue>
#include <QString>

// Splits a peer's bytes into lines as they come, however they are split into
// pieces: CR LF, LF or CR ends a line (an LF or a NUL right after a CR is
// part of that end, also in the next piece: Telnet's CR NUL); any other NUL
// is a byte like others. Each line is decoded as Latin-1 and simplified. A
// line of more than s_iMaxLine bytes is dropped, up to its end, and counted.
class CLineReader
{
public:
    static constexpr int s_iMaxLine = 1024;

    // Takes the next piece; the number of lines in it that began below the
    // bound and went beyond it.
    int append(const QByteArray& cPiece);
    bool hasLine() const { return !m_queLines.isEmpty(); }
    QString takeLine() { return m_queLines.dequeue(); }
    // The bytes of the line that has not ended yet.
    const QByteArray& partial() const { return m_cPartial; }
    void clear();

private:
    QQueue<QString> m_queLines;
    QByteArray m_cPartial;
    bool m_bAfterCr = false;
    bool m_bTooLong = false;
};
