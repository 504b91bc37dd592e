#pragma once

#include <QList>
#include <QObject>
#include <QString>

// The process-wide message log.
//
// Any thread may log. A message whose level passes the level mask becomes one
// line with a time prefix, is kept in memory until the message-log window takes
// it with GetTraceData(), is optionally appended to a log file, and is announced
// by TraceDataAvailable() on every Tracer object that exists. All log state is
// class-wide; an object exists only to be a sender of that signal.
//
// Receivers that live in the logging thread run while the list of objects is
// locked: they may log (the line is stored but signals nobody again) and drain
// the log, but must not construct or destroy a Tracer.
class Tracer : public QObject
{
    Q_OBJECT

public:
    enum Level {
        LevelInfo = 1,
        LevelWarning = 2,
        LevelError = 4,
        LevelFile = 8,
        LevelDebug = 16
    };

    struct TraceEntry
    {
        QString sText; // the complete line, prefixes included
        int iLevel = 0;
    };

    // Lines kept in memory at most; beyond that the oldest are dropped and the
    // number dropped is reported as one warning at the next drain.
    static constexpr int s_iMaxPendingLines = 100000;

    Tracer();
    ~Tracer() override;

    void SignalAvailableData();
    void SetTrcFlags(int iFlags);
    void SetTrcFile(const QString& sName);
    void SetFileLogEnabled(bool bEnable, const QString& sPattern = QString());
    void SetTraceDateEnabled(bool bEnable);
    void SetTraceTimeEnabled(bool bEnable);
    static void SetTraceThreadEnabled(bool bEnable);

    static void Info(const QString& sMsg);
    static void Warning(const QString& sMsg);
    // Also writes the text to the Qt debug output, whatever the mask; returns
    // false so that a failing operation can log and return in one statement.
    static bool Error(const QString& sMsg);
    static void Debug(const QString& sMsg);
    static void Trace(int iLevel, const QString& sMsg);
    // True when lines of the level pass the mask, so that a caller can skip
    // composing a debug line that would be dropped.
    static bool isEnabled(int iLevel);
    // Logs the concatenation of iCount C strings (UTF-8); null pointers add nothing.
    static void Trace(int iLevel, int iCount, const char* pFirst, ...);

    // Takes every pending entry, oldest first, and leaves the store empty.
    QList<TraceEntry> GetTraceData();
    // Takes the oldest pending line; an empty string when nothing is pending.
    static QString GetTraceLine();

signals:
    void TraceDataAvailable();

private:
    static void AppendToFile(const QString& sLine);
};
