/*
 * Stores one CClock reading as the start and subtracts it from later ones; the unsigned difference
 * can't wrap because that clock never decreases.
 */
#include "CPrecisionTimer.h"

#include "CClock.h"

CPrecisionTimer::CPrecisionTimer()
    : m_iStartNs(CClock::nowNs())
{
}

void CPrecisionTimer::start()
{
    m_iStartNs = CClock::nowNs();
}

double CPrecisionTimer::elapsed() const
{
    return double(nsecsElapsed()) * 1e-9;
}

quint64 CPrecisionTimer::nsecsElapsed() const
{
    return CClock::nowNs() - m_iStartNs;
}

quint64 CPrecisionTimer::getNsCount() const
{
    return CClock::nowNs();
}

double CPrecisionTimer::getResolution() const
{
    return CClock::resolution();
}
