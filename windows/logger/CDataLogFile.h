#pragma once

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QVector>

class QTextCodec;

// The statistics of one channel over one file interval.
struct TLogStat
{
    double dAvg;
    double dMax;
    double dMin;
    int iCount;
};

// The data logger's text file: the time since the log start is cut into
// intervals of equal length, and every interval that has ended gives one line
// with its date and time, its end in seconds and minimum, maximum and average
// of every active channel, then a status field naming the channels without a
// new value. Each field is followed by " ; "; numbers and dates are in the
// system locale. Every line is written whole or not at all: a line that cannot
// be written is cut away again and the writer reports the failure.
class CDataLogFile
{
public:
    static const int c_iChannels = 8;
    static const char* const s_pszSeparator;

    CDataLogFile();
    ~CDataLogFile();

    CDataLogFile(const CDataLogFile&) = delete;
    CDataLogFile& operator=(const CDataLogFile&) = delete;

    // The pattern with "%d" (yyyyMMdd), "%t" (HHmmss), "%m" (the measurement
    // without blanks), "$h" (home folder) and "$t" (temporary folder)
    // replaced, in this order and case-sensitive.
    static QString fileName(const QString& sPattern, const QString& sMeasurement, const QDateTime& cNow);

    // Creates or truncates sName and resets the statistics; abActive names the
    // channels that have columns. Logs the name, and a warning when the file
    // existed. False, with errorText(), when it cannot be opened.
    bool open(const QString& sName, double dInterval, const QDateTime& cStart, const bool abActive[c_iChannels]);
    bool isOpen() const { return m_cFile.isOpen(); }
    // Queues a value behind the lines of all intervals that ended before
    // lTimeMs; once they are written, it is folded into the interval in
    // progress (a NaN or an infinity is no value there).
    bool queueEntry(double dValue, long lTimeMs, int iChannel);
    // Queues the lines of all intervals that end at or before lEndMs (the end
    // of the capture time), which no later value may close.
    //
    // Both write at most one batch of lines at once, so that a caller keeps
    // its event loop going through a long gap; what remains waits in the
    // backlog, in order, for writeBacklog(). False for a channel outside 0 to
    // 7 (nothing queued) and when a line could not be written (errorText();
    // the backlog is dropped).
    bool queueIntervalsUpTo(long lEndMs);
    // The next batch of the backlog, and every value whose lines are then out.
    bool writeBacklog();
    bool hasBacklog() const { return !m_vBacklog.isEmpty(); }
    // All of the backlog, a batch at a time.
    bool writeWholeBacklog();

    // Writes the backlog; the interval in progress is not written.
    void close();

    // What failed last, with the file name and the system's reason.
    QString errorText() const { return m_sError; }
    QString name() const { return m_sName; }
    double nextEntry() const { return double(nextEndMs()) / 1000.0; }
    // Lines composed before they go out together.
    static const int s_iBatchLines = 1000;
    const TLogStat& current(int iChannel) const { return m_cCurStat[iChannel]; }
    const TLogStat& last(int iChannel) const { return m_cLastStat[iChannel]; }

private:
    // The end of the interval in progress, in whole milliseconds of the time line.
    qint64 nextEndMs() const;
    // Opens m_cFile as m_sName, emptied; empty, or the system's reason.
    QString openForWriting();
    // The line of the interval ending at nextEndMs(); the fresh statistics start anew.
    QByteArray composeLine();
    // A value, or (iChannel -1) only the lines before lTimeMs.
    struct CEntry
    {
        double dValue;
        long lTimeMs;
        int iChannel;
    };

    // Writes at most iBudget of those lines at once and counts them off iBudget.
    bool writeLinesBefore(long lTimeMs, int& iBudget);
    void fold(double dValue, int iChannel);
    // Writes the lines at once (vLineEnds: the end of each in cLines). On a
    // failure the file keeps the whole lines that reached it.
    bool writeLines(const QByteArray& cLines, const QVector<int>& vLineEnds);
    QString number(double dValue) const;

    QFile m_cFile;
    // Bytes of whole lines in the file.
    qint64 m_lWritten = 0;
    QLocale m_cLocale;
    QTextCodec* m_pCodec;
    QDateTime m_cStartTime;
    // The time-stamp text of the whole second m_lStampSecs after the start:
    // lines in the same second share it, and the local time is worked out once.
    qint64 m_lStampSecs = -1;
    QString m_sStamp;
    double m_dInterval;
    // The lines written: the interval in progress ends after m_lLines + 1 intervals.
    qint64 m_lLines;
    bool m_abActive[c_iChannels];
    TLogStat m_cCurStat[c_iChannels];
    TLogStat m_cLastStat[c_iChannels];
    QString m_sError;
    // m_cFile is opened by its handle, which keeps no name.
    QString m_sName;
    QVector<CEntry> m_vBacklog;
    // The file is a FIFO or a socket, whose reader may leave.
    bool m_bPipe = false;
};
