#pragma once

#include <QHash>
#include <QString>
#include <QTimer>

// Log lines that a peer can repeat at will (connection requests, refusals,
// dropped input): the first line of a kind from one peer is logged at once;
// its repeats within the next second of the program clock are counted, and
// the count is logged once per second, "<line> (repeated <n> times)", for as
// long as they go on. GUI thread only.
class CRepeatedLog
{
public:
    static constexpr int s_iWindowMs = 1000;

    explicit CRepeatedLog(QObject* pOwner);
    CRepeatedLog(const CRepeatedLog&) = delete;
    CRepeatedLog& operator=(const CRepeatedLog&) = delete;

    // sText at iLevel (a Tracer level bit) for the peer sPeer.
    void log(int iLevel, const QString& sText, const QString& sPeer);
    // Logs the counts whose second is over and forgets the lines that were
    // not repeated in it.
    void flush();
    // Some line is still counted or waits for its count to be logged.
    bool isPending() const { return !m_mapEntries.isEmpty(); }

private:
    struct Entry
    {
        int iLevel = 0;
        QString sText;
        int iRepeats = 0;
        quint64 uEndNs = 0;
    };

    static void write(int iLevel, const QString& sText);

    QHash<QString, Entry> m_mapEntries;
    QTimer m_cTimer;
};
