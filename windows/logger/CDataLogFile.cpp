#include "CDataLogFile.h"

#include "Tracer.h"

#include <QDir>
#include <QTextCodec>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <optional>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const CDataLogFile::s_pszSeparator = ";";

namespace {

const TLogStat s_cEmpty{0.0, 0.0, 0.0, 0};

// Holds SIGPIPE back from this thread while it lives and takes back the one a
// write raised: a write to a FIFO whose reader has gone then fails with EPIPE
// instead of ending the program.
class CPipeSignalHold
{
public:
    CPipeSignalHold()
    {
        sigemptyset(&m_cPipe);
        sigaddset(&m_cPipe, SIGPIPE);
        sigset_t cPending;
        m_bWasPending = sigpending(&cPending) == 0 && sigismember(&cPending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_cPipe, &m_cOld);
    }
    ~CPipeSignalHold()
    {
        sigset_t cPending;
        if (!m_bWasPending && sigpending(&cPending) == 0 && sigismember(&cPending, SIGPIPE) == 1) {
            const timespec cNoWait{0, 0};
            sigtimedwait(&m_cPipe, nullptr, &cNoWait);
        }
        pthread_sigmask(SIG_SETMASK, &m_cOld, nullptr);
    }
    CPipeSignalHold(const CPipeSignalHold&) = delete;
    CPipeSignalHold& operator=(const CPipeSignalHold&) = delete;

private:
    sigset_t m_cPipe;
    sigset_t m_cOld;
    bool m_bWasPending;
};

} // namespace

CDataLogFile::CDataLogFile() : m_pCodec(nullptr), m_dInterval(1.0), m_lLines(0)
{
    for (int i = 0; i < c_iChannels; ++i) {
        m_abActive[i] = false;
        m_cCurStat[i] = m_cLastStat[i] = s_cEmpty;
    }
}

CDataLogFile::~CDataLogFile()
{
    close();
}

QString CDataLogFile::fileName(const QString& sPattern, const QString& sMeasurement, const QDateTime& cNow)
{
    QString sName = sPattern;
    sName.replace(QLatin1String("%d"), cNow.date().toString(QStringLiteral("yyyyMMdd")));
    sName.replace(QLatin1String("%t"), cNow.time().toString(QStringLiteral("HHmmss")));
    sName.replace(QLatin1String("%m"), QString(sMeasurement).remove(QLatin1Char(' ')));
    sName.replace(QLatin1String("$h"), QDir::toNativeSeparators(QDir::homePath()));
    sName.replace(QLatin1String("$t"), QDir::toNativeSeparators(QDir::tempPath()));
    return sName;
}

bool CDataLogFile::open(const QString& sName, double dInterval, const QDateTime& cStart,
                        const bool abActive[c_iChannels])
{
    close();
    m_sError.clear();
    Tracer::Info(QStringLiteral("Writing to file '") + sName + QLatin1Char('\''));
    if (QFileInfo::exists(sName))
        Tracer::Warning(QStringLiteral("OVERWRITING EXISTING FILE"));
    m_sName = sName;
    const QString sReason = openForWriting();
    if (!sReason.isEmpty()) {
        m_sError = QStringLiteral("Cannot open log file '%1': %2").arg(sName, sReason);
        return false;
    }
    m_cLocale = QLocale::system();
    // The C locale groups no digits, whatever Qt's own data for it say.
    if (m_cLocale.language() == QLocale::C)
        m_cLocale.setNumberOptions(QLocale::OmitGroupSeparator);
    m_pCodec = QTextCodec::codecForLocale();
    m_lWritten = 0;
    m_cStartTime = cStart;
    m_lStampSecs = -1;
    m_dInterval = dInterval;
    m_lLines = 0;
    m_vBacklog.clear();
    for (int i = 0; i < c_iChannels; ++i) {
        m_abActive[i] = abActive[i];
        m_cCurStat[i] = m_cLastStat[i] = s_cEmpty;
    }
    return true;
}

QString CDataLogFile::openForWriting()
{
    // Without waiting: a FIFO that no one reads refuses at once instead of
    // holding the window until a reader comes. The writes wait as usual.
    const QByteArray cName = QFile::encodeName(m_sName);
    const int iFd = ::open(cName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (iFd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat cStat;
    m_bPipe = ::fstat(iFd, &cStat) == 0 && (S_ISFIFO(cStat.st_mode) || S_ISSOCK(cStat.st_mode));
    const int iFlags = ::fcntl(iFd, F_GETFL);
    if (iFlags < 0 || ::fcntl(iFd, F_SETFL, iFlags & ~O_NONBLOCK) != 0) {
        const QString sReason = QString::fromLocal8Bit(std::strerror(errno));
        ::close(iFd);
        return sReason;
    }
    // Unbuffered, so that a failing write shows at the batch of lines that caused it.
    if (!m_cFile.open(iFd, QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered,
                      QFileDevice::AutoCloseHandle)) {
        ::close(iFd);
        return m_cFile.errorString();
    }
    return QString();
}

void CDataLogFile::close()
{
    if (!m_cFile.isOpen())
        return;
    writeWholeBacklog();
    m_cFile.close();
}

void CDataLogFile::fold(double dValue, int iChannel)
{
    // Not a level (as the chart takes it): a first NaN would stand as the
    // interval's extremes and average whatever came after it.
    if (!std::isfinite(dValue))
        return;
    TLogStat& cStat = m_cCurStat[iChannel];
    if (cStat.iCount == 0 || dValue > cStat.dMax)
        cStat.dMax = dValue;
    if (cStat.iCount == 0 || dValue < cStat.dMin)
        cStat.dMin = dValue;
    cStat.dAvg = (cStat.dAvg * cStat.iCount + dValue) / (cStat.iCount + 1);
    ++cStat.iCount;
    m_cLastStat[iChannel] = cStat;
}

bool CDataLogFile::queueEntry(double dValue, long lTimeMs, int iChannel)
{
    if (iChannel < 0 || iChannel >= c_iChannels)
        return false;
    // Behind no backlog and within the interval in progress, as nearly every
    // value is, the value is folded at once.
    if (m_vBacklog.isEmpty() && nextEndMs() >= lTimeMs) {
        fold(dValue, iChannel);
        return true;
    }
    m_vBacklog.append({dValue, lTimeMs, iChannel});
    return writeBacklog();
}

bool CDataLogFile::queueIntervalsUpTo(long lEndMs)
{
    if (!m_cFile.isOpen())
        return true;
    m_vBacklog.append({0.0, lEndMs + 1, -1});
    return writeBacklog();
}

bool CDataLogFile::writeBacklog()
{
    int iBudget = s_iBatchLines;
    while (!m_vBacklog.isEmpty()) {
        const CEntry cEntry = m_vBacklog.first();
        if (!writeLinesBefore(cEntry.lTimeMs, iBudget)) {
            m_vBacklog.clear();
            return false;
        }
        if (nextEndMs() < cEntry.lTimeMs)
            return true;
        if (cEntry.iChannel >= 0)
            fold(cEntry.dValue, cEntry.iChannel);
        m_vBacklog.removeFirst();
    }
    return true;
}

bool CDataLogFile::writeWholeBacklog()
{
    while (!m_vBacklog.isEmpty()) {
        if (!writeBacklog())
            return false;
    }
    return true;
}

qint64 CDataLogFile::nextEndMs() const
{
    // Each end from its count: summed steps of 0.1 s drift off the whole
    // milliseconds of the time line.
    return qRound64(double(m_lLines + 1) * m_dInterval * 1000.0);
}

bool CDataLogFile::writeLinesBefore(long lTimeMs, int& iBudget)
{
    if (nextEndMs() >= lTimeMs || iBudget <= 0)
        return true;
    // The lines of a batch go out in one write.
    QByteArray cLines;
    QVector<int> vLineEnds;
    while (nextEndMs() < lTimeMs && iBudget > 0) {
        cLines += composeLine();
        vLineEnds.append(cLines.size());
        ++m_lLines;
        --iBudget;
    }
    return writeLines(cLines, vLineEnds);
}

QString CDataLogFile::number(double dValue) const
{
    return m_cLocale.toString(dValue, 'g', 6);
}

QByteArray CDataLogFile::composeLine()
{
    const QString sEnd = QStringLiteral(" %1 ").arg(QLatin1String(s_pszSeparator));
    const qint64 lEndMs = nextEndMs();
    const qint64 lSecs = lEndMs / 1000;
    if (lSecs != m_lStampSecs) {
        m_lStampSecs = lSecs;
        m_sStamp = m_cLocale.toString(m_cStartTime.addSecs(lSecs), QLocale::ShortFormat);
    }
    QString sLine = m_sStamp + sEnd + number(double(lEndMs) / 1000.0) + sEnd;
    QString sOld;
    for (int i = 0; i < c_iChannels; ++i) {
        if (!m_abActive[i])
            continue;
        const bool bFresh = m_cCurStat[i].iCount > 0;
        const TLogStat& cStat = bFresh ? m_cCurStat[i] : m_cLastStat[i];
        sLine += number(cStat.dMin) + sEnd + number(cStat.dMax) + sEnd + number(cStat.dAvg) + sEnd;
        if (bFresh)
            m_cCurStat[i] = s_cEmpty;
        else
            sOld += QString::number(i + 1) + QLatin1Char(' ');
    }
    if (!sOld.isEmpty())
        sOld.prepend(QStringLiteral("Old Data "));
    sLine += sOld + sEnd + QLatin1Char('\n');
    return m_pCodec ? m_pCodec->fromUnicode(sLine) : sLine.toLocal8Bit();
}

bool CDataLogFile::writeLines(const QByteArray& cLines, const QVector<int>& vLineEnds)
{
    // A short write sets no error; the write of the rest then fails with the system's reason.
    qint64 lDone = 0;
    // Four system calls per write, so only where a reader can go away.
    std::optional<CPipeSignalHold> cHold;
    if (m_bPipe)
        cHold.emplace();
    while (lDone < cLines.size()) {
        const qint64 lPart = m_cFile.write(cLines.constData() + lDone, cLines.size() - lDone);
        if (lPart <= 0)
            break;
        lDone += lPart;
    }
    if (lDone == cLines.size() && m_cFile.flush()) {
        m_lWritten += cLines.size();
        return true;
    }
    m_sError = QStringLiteral("Log file '%1': %2").arg(m_sName, m_cFile.errorString());
    // A line cut short would spoil the file for a reader: what reached the
    // file is cut back to its last whole line.
    const qint64 lOnDisk = m_cFile.size() - m_lWritten;
    qint64 lKeep = 0;
    for (const int iEnd : vLineEnds) {
        if (iEnd > lOnDisk)
            break;
        lKeep = iEnd;
    }
    if (lOnDisk > lKeep)
        m_cFile.resize(m_lWritten + lKeep);
    m_lWritten += lKeep;
    return false;
}
