#pragma once

#include <QHash>
#include <QString>
#include <QTimer>

// Log lines that a peer can repeat at will (connection requests, refusals,
// dropped input): the first line of a kind from one peer is logged at once;
// its repeats within the next second of the program clock are counted, and
// the count is logged once per second, "<line> (repeated <n> times)", for as
// long as they go on. Lines of one kind count together. GUI thread only.
class CRepeatedLog
{
public:
    static constexpr int s_iWindowMs = 1000;

    explicit CRepeatedLog(QObject* pOwner);
    CRepeatedLog(const CRepeatedLog&) = delete;
    CRepeatedLog& operator=(const CRepeatedLog&) = delete;

    // sText at iLevel (a Tracer level bit) for the peer sPeer.
    void log(int iLevel, const QString& sText, const QString& sPeer);
    // The same for lines that differ but are of one kind (what a client sends):
    // their repeats are counted together and logged as "<sKind> (<n> more)".
    void log(int iLevel, const QString& sText, const QString& sPeer, const QString& sKind);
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
        // Empty for repeats of one text.
        QString sKind;
        int iRepeats = 0;
        quint64 uEndNs = 0;
    };

    static void write(int iLevel, const QString& sText);
    void add(const QString& sKey, int iLevel, const QString& sText, const QString& sKind);

    QHash<QString, Entry> m_mapEntries;
    QTimer m_cTimer;
};
