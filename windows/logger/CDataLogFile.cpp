#include "CDataLogFile.h"

#include "Tracer.h"

#include <QDir>
#include <QTextCodec>

const char* const CDataLogFile::s_pszSeparator = ";";

namespace {

const TLogStat s_cEmpty{0.0, 0.0, 0.0, 0};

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
    m_cFile.setFileName(sName);
    // Unbuffered, so that a failing write shows at the batch of lines that caused it.
    if (!m_cFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text | QIODevice::Unbuffered)) {
        m_sError = QStringLiteral("Cannot open log file '%1': %2").arg(sName, m_cFile.errorString());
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
    for (int i = 0; i < c_iChannels; ++i) {
        m_abActive[i] = abActive[i];
        m_cCurStat[i] = m_cLastStat[i] = s_cEmpty;
    }
    return true;
}

void CDataLogFile::close()
{
    if (m_cFile.isOpen())
        m_cFile.close();
}

bool CDataLogFile::WriteFileEntry(double dValue, long lTimeMs, int iChannel)
{
    if (iChannel < 0 || iChannel >= c_iChannels)
        return false;
    if (!writeIntervalsBefore(lTimeMs))
        return false;
    TLogStat& cStat = m_cCurStat[iChannel];
    if (cStat.iCount == 0 || dValue > cStat.dMax)
        cStat.dMax = dValue;
    if (cStat.iCount == 0 || dValue < cStat.dMin)
        cStat.dMin = dValue;
    cStat.dAvg = (cStat.dAvg * cStat.iCount + dValue) / (cStat.iCount + 1);
    ++cStat.iCount;
    m_cLastStat[iChannel] = cStat;
    return true;
}

bool CDataLogFile::writeIntervalsUpTo(long lEndMs)
{
    return !m_cFile.isOpen() || writeIntervalsBefore(lEndMs + 1);
}

qint64 CDataLogFile::nextEndMs() const
{
    // Each end from its count: summed steps of 0.1 s drift off the whole
    // milliseconds of the time line.
    return qRound64(double(m_lLines + 1) * m_dInterval * 1000.0);
}

bool CDataLogFile::writeIntervalsBefore(long lTimeMs)
{
    if (nextEndMs() >= lTimeMs)
        return true;
    // The lines of all intervals that have ended go out in one write.
    QByteArray cLines;
    QVector<int> vLineEnds;
    while (nextEndMs() < lTimeMs) {
        cLines += composeLine();
        vLineEnds.append(cLines.size());
        ++m_lLines;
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
    if (m_cFile.write(cLines) == cLines.size() && m_cFile.flush()) {
        m_lWritten += cLines.size();
        return true;
    }
    m_sError = QStringLiteral("Log file '%1': %2").arg(m_cFile.fileName(), m_cFile.errorString());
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
