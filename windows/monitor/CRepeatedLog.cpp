/*
 * Turns repeated log lines into counts. Both log() overloads build a key and hand it to add(),
 * which writes the first line of a key at once and counts later ones in m_mapEntries. flush()
 * writes those counts and drops quiet entries; the timer that calls it runs only while entries
 * exist.
 */
#include "CRepeatedLog.h"

#include "CClock.h"
#include "Tracer.h"

#include <QCoreApplication>

namespace {

constexpr quint64 s_uWindowNs = quint64(CRepeatedLog::s_iWindowMs) * 1000000u;

} // namespace

CRepeatedLog::CRepeatedLog(QObject* pOwner)
{
    // The floor of 1 ms keeps a small clock scale from giving 0, at which a QTimer fires on every
    // turn of the event loop.
    m_cTimer.setInterval(qMax(1, int(s_iWindowMs * CClock::scale())));
    QObject::connect(&m_cTimer, &QTimer::timeout, pOwner, [this] { flush(); });
}

void CRepeatedLog::write(int iLevel, const QString& sText)
{
    if (iLevel & Tracer::LevelError)
        Tracer::Error(sText);
    else if (iLevel & Tracer::LevelWarning)
        Tracer::Warning(sText);
    else
        Tracer::Info(sText);
}

void CRepeatedLog::log(int iLevel, const QString& sText, const QString& sPeer)
{
    // The tag "t" here and "k" in the other overload keep a text and a kind of the same wording
    // apart.
    add(QString::number(iLevel) + QLatin1Char('\n') + sPeer + QLatin1String("\nt") + sText, iLevel, sText, QString());
}

void CRepeatedLog::log(int iLevel, const QString& sText, const QString& sPeer, const QString& sKind)
{
    add(QString::number(iLevel) + QLatin1Char('\n') + sPeer + QLatin1String("\nk") + sKind, iLevel, sText, sKind);
}

void CRepeatedLog::add(const QString& sKey, int iLevel, const QString& sText, const QString& sKind)
{
    const quint64 uNow = CClock::nowNs();
    auto it = m_mapEntries.find(sKey);
    if (it != m_mapEntries.end() && uNow >= it->uEndNs) {
        // Its second is over and the timer has not looked yet.
        flush();
        // flush() may have erased the entry or begun a new window for it, so the old iterator must
        // not be used.
        it = m_mapEntries.find(sKey);
    }
    if (it != m_mapEntries.end()) {
        ++it->iRepeats;
        return;
    }
    write(iLevel, sText);
    m_mapEntries.insert(sKey, {iLevel, sText, sKind, 0, uNow + s_uWindowNs});
    if (!m_cTimer.isActive())
        m_cTimer.start();
}

void CRepeatedLog::flush()
{
    const quint64 uNow = CClock::nowNs();
    for (auto it = m_mapEntries.begin(); it != m_mapEntries.end();) {
        if (uNow < it->uEndNs) {
            ++it;
            continue;
        }
        if (it->iRepeats == 0) {
            it = m_mapEntries.erase(it);
            continue;
        }
        if (it->sKind.isEmpty())
            write(it->iLevel, QCoreApplication::translate("CRepeatedLog", "%1 (repeated %2 times)")
                                  .arg(it->sText)
                                  .arg(it->iRepeats));
        else
            write(it->iLevel,
                  QCoreApplication::translate("CRepeatedLog", "%1 (%2 more)").arg(it->sKind).arg(it->iRepeats));
        // A repeated entry stays for one more window, so a line that goes on shows up as counts
        // only.
        it->iRepeats = 0;
        it->uEndNs = uNow + s_uWindowNs;
        ++it;
    }
    if (m_mapEntries.isEmpty())
        m_cTimer.stop();
}
