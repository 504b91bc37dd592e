/*
 * Shows the progress of a zeroing by the lamp's colour and enabled state, with a timer driving the
 * blink after a failure. Each new state except a failure stops that timer first, so an old blink
 * cannot alter it.
 */
#include "CZeroLamp.h"

#include "CClock.h"

#include <QLabel>
#include <QPixmap>

CZeroLamp::CZeroLamp(QLabel* pLamp) : QObject(pLamp), m_pLamp(pLamp)
{
    // At least 1 ms, because a small clock scale would cut the interval to 0 and make the timer
    // fire without pause.
    m_cBlink.setInterval(qMax(1, int(s_iPhaseMs * CClock::scale())));
    connect(&m_cBlink, &QTimer::timeout, this, &CZeroLamp::blinkStep);
}

void CZeroLamp::reset()
{
    m_cBlink.stop();
    m_pLamp->setPixmap(QPixmap(QStringLiteral(":/14points/blueled.png")));
    m_pLamp->setEnabled(false);
}

void CZeroLamp::zeroBegin()
{
    m_cBlink.stop();
    m_pLamp->setPixmap(QPixmap(QStringLiteral(":/14points/blueled.png")));
    m_pLamp->setEnabled(true);
}

void CZeroLamp::zeroComplete()
{
    m_cBlink.stop();
    m_pLamp->setPixmap(QPixmap(QStringLiteral(":/14points/greenled.png")));
}

void CZeroLamp::zeroError()
{
    m_pLamp->setPixmap(QPixmap(QStringLiteral(":/14points/redled.png")));
    m_pLamp->setEnabled(false);
    // The dark state just set counts as phase 1, so 17 ticks reach phase 18, the ninth lit one,
    // where blinkStep() stops.
    m_iPhases = 1;
    m_cBlink.start();
}

void CZeroLamp::blinkStep()
{
    // Odd phases dark, even phases lit; the last phase leaves it lit.
    ++m_iPhases;
    m_pLamp->setEnabled(m_iPhases % 2 == 0);
    if (m_iPhases >= 2 * s_iBlinks)
        m_cBlink.stop();
}
