#include "Tracer.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QLocale>

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <pthread.h>

namespace {

// The class-wide log state. It is built on first use and never destroyed, so
// that any static initialiser or destructor of the program may log.
struct TracerState
{
    std::atomic<int> iTrcLevel{15};
    std::atomic<bool> bTraceDate{false};
    std::atomic<bool> bTraceTime{true};
    std::atomic<bool> bTraceThread{false};
    std::atomic<bool> bFileEnable{false};

    // Guards the pending lines, the drop count, the file name and pattern, and
    // the writing of the file.
    std::mutex mutex;
    QString sFileName;
    QString sFilePatternMatch;
    QList<Tracer::TraceEntry> cLogData;
    qint64 iDropped = 0;

    // Guards the list of objects; held while they are signalled, so that no
    // receiver object is destroyed in the middle of a signal. Never held
    // together with the mutex above.
    std::mutex mutexInstances;
    QList<Tracer*> cInstances;
};

TracerState& state()
{
    static TracerState* s_pState = new TracerState;
    return *s_pState;
}

// Set while this thread signals the objects: a line logged by a receiver that
// runs in this thread is stored but not signalled again.
thread_local bool t_bSignalling = false;

QString formatLine(const QString& sMsg)
{
    const TracerState& cState = state();
    QString sLine;
    if (cState.bTraceDate.load(std::memory_order_relaxed))
        sLine = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    else if (cState.bTraceTime.load(std::memory_order_relaxed))
        sLine = QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss:zzz"));
    if (cState.bTraceThread.load(std::memory_order_relaxed))
        sLine += QStringLiteral(" T(0x") + QString::number(quintptr(pthread_self()), 16) + QStringLiteral(") ");
    sLine += QLatin1Char(' ');
    sLine += sMsg;
    return sLine;
}

// Caller holds the state mutex.
Tracer::TraceEntry takeDropNoticeLocked(TracerState& cState)
{
    Tracer::TraceEntry cNotice;
    cNotice.iLevel = Tracer::LevelWarning;
    cNotice.sText = formatLine(
        QStringLiteral("Message log full: %1 oldest line(s) dropped.").arg(cState.iDropped));
    cState.iDropped = 0;
    return cNotice;
}

} // namespace

Tracer::Tracer()
{
    TracerState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.mutexInstances);
    cState.cInstances.append(this);
}

Tracer::~Tracer()
{
    TracerState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.mutexInstances);
    cState.cInstances.removeOne(this);
}

void Tracer::SignalAvailableData()
{
    emit TraceDataAvailable();
}

void Tracer::SetTrcFlags(int iFlags)
{
    const int iOld = state().iTrcLevel.exchange(iFlags);
    if (iFlags & LevelDebug)
        Trace(LevelInfo, QStringLiteral("Debug Mode enabled..."));
    else if (iOld & LevelDebug)
        Trace(LevelInfo, QStringLiteral("Debug Mode disabled..."));
}

void Tracer::SetTrcFile(const QString& sName)
{
    TracerState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.mutex);
    cState.sFileName = sName;
}

void Tracer::SetFileLogEnabled(bool bEnable, const QString& sPattern)
{
    TracerState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.mutex);
    cState.sFilePatternMatch = sPattern;
    cState.bFileEnable = bEnable;
}

void Tracer::SetTraceDateEnabled(bool bEnable)
{
    state().bTraceDate = bEnable;
}

void Tracer::SetTraceTimeEnabled(bool bEnable)
{
    state().bTraceTime = bEnable;
}

void Tracer::SetTraceThreadEnabled(bool bEnable)
{
    state().bTraceThread = bEnable;
}

void Tracer::Info(const QString& sMsg)
{
    Trace(LevelInfo, sMsg);
}

void Tracer::Warning(const QString& sMsg)
{
    Trace(LevelWarning, sMsg);
}

bool Tracer::Error(const QString& sMsg)
{
    // Not the qDebug macro, which a build may switch off.
    QMessageLogger(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC).debug().noquote() << sMsg;
    Trace(LevelError, sMsg);
    return false;
}

void Tracer::Debug(const QString& sMsg)
{
    Trace(LevelDebug, sMsg);
}

bool Tracer::isEnabled(int iLevel)
{
    return (state().iTrcLevel.load(std::memory_order_relaxed) & iLevel) != 0;
}

void Tracer::Trace(int iLevel, const QString& sMsg)
{
    TracerState& cState = state();
    if ((cState.iTrcLevel.load(std::memory_order_relaxed) & iLevel) == 0)
        return;

    TraceEntry cEntry;
    cEntry.sText = formatLine(sMsg);
    cEntry.iLevel = iLevel;
    {
        std::lock_guard<std::mutex> cLock(cState.mutex);
        AppendToFile(cEntry.sText);
        cState.cLogData.append(std::move(cEntry));
        if (cState.cLogData.size() > s_iMaxPendingLines) {
            cState.cLogData.removeFirst();
            ++cState.iDropped;
        }
    }

    if (t_bSignalling)
        return;
    std::lock_guard<std::mutex> cLock(cState.mutexInstances);
    t_bSignalling = true;
    for (Tracer* pTracer : qAsConst(cState.cInstances))
        emit pTracer->TraceDataAvailable();
    t_bSignalling = false;
}

void Tracer::Trace(int iLevel, int iCount, const char* pFirst, ...)
{
    if ((state().iTrcLevel.load(std::memory_order_relaxed) & iLevel) == 0)
        return;
    QString sText;
    if (iCount >= 1) {
        sText = QString::fromUtf8(pFirst);
        va_list pArgs;
        va_start(pArgs, pFirst);
        for (int i = 1; i < iCount; ++i)
            sText += QString::fromUtf8(va_arg(pArgs, const char*));
        va_end(pArgs);
    }
    Trace(iLevel, sText);
}

// Caller holds the state mutex.
void Tracer::AppendToFile(const QString& sLine)
{
    const TracerState& cState = state();
    if (!cState.bFileEnable || cState.sFileName.isEmpty())
        return;
    if (!cState.sFilePatternMatch.isEmpty() && !sLine.contains(cState.sFilePatternMatch, Qt::CaseInsensitive))
        return;
    QFile cFile(cState.sFileName);
    if (!cFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    cFile.write(sLine.toUtf8() + '\n');
}

QList<Tracer::TraceEntry> Tracer::GetTraceData()
{
    TracerState& cState = state();
    QList<TraceEntry> cData;
    std::lock_guard<std::mutex> cLock(cState.mutex);
    cData.swap(cState.cLogData);
    if (cState.iDropped > 0)
        cData.prepend(takeDropNoticeLocked(cState));
    return cData;
}

QString Tracer::GetTraceLine()
{
    TracerState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.mutex);
    if (cState.iDropped > 0)
        return takeDropNoticeLocked(cState).sText;
    if (cState.cLogData.isEmpty())
        return QString();
    return cState.cLogData.takeFirst().sText;
}
