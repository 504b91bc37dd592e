/*
 * Limits how many lines about peers reach the message log in a window of time. The first line
 * logged while no window is open starts one; lines beyond the limit are only counted. flush() ends
 * an expired window and reports the count, called by the timer or by the next line.
 */
#include "CPeerLogBudget.h"

#include "CClock.h"
#include "Tracer.h"

#include <QCoreApplication>

namespace {

constexpr quint64 s_uWindowNs = quint64(CPeerLogBudget::s_iWindowMs) * 1000000u;

} // namespace

CPeerLogBudget::CPeerLogBudget(QObject* pOwner)
{
    // Scaled with the program clock, but at least 1 ms, since a zero interval would fire on every
    // pass of the event loop.
    m_cTimer.setInterval(qMax(1, int(s_iPollMs * CClock::scale())));
    QObject::connect(&m_cTimer, &QTimer::timeout, pOwner, [this] { flush(); });
}

void CPeerLogBudget::log(int iLevel, const QString& sText)
{
    // A line the message log would not show costs nothing; errors also go to
    // the standard error.
    if (!(iLevel & Tracer::LevelError) && !Tracer::isEnabled(iLevel))
        return;
    // Closes an expired window first, so this line counts towards a new one even if the timer is
    // late.
    flush();
    if (!m_bOpen) {
        m_bOpen = true;
        m_iLogged = 0;
        m_iDropped = 0;
        m_uEndNs = CClock::nowNs() + s_uWindowNs;
        m_cTimer.start();
    }
    if (m_iLogged >= s_iLines) {
        ++m_iDropped;
        return;
    }
    ++m_iLogged;
    if (iLevel & Tracer::LevelError)
        Tracer::Error(sText);
    else
        Tracer::Trace(iLevel, sText);
}

void CPeerLogBudget::flush()
{
    if (!m_bOpen || CClock::nowNs() < m_uEndNs)
        return;
    m_bOpen = false;
    m_cTimer.stop();
    if (m_iDropped > 0)
        Tracer::Warning(QCoreApplication::translate("CPeerLogBudget",
                                                    "TCP/IP Server: %1 more lines about peers were not logged; at "
                                                    "most %2 are logged in %3 s.")
                            .arg(m_iDropped)
                            .arg(s_iLines)
                            .arg(s_iWindowMs / 1000));
}
