/*
 * Smooths a stream of values: setValue() appends to a window and recomputes the mean or maximum
 * from its contents, and getValue() picks that result or the raw input. The window is filled while
 * disabled too, so enabling takes effect at once.
 */
#include "CSmooth.h"

#include <algorithm>

CSmooth::CSmooth()
    : m_dSmoothed(0.0), m_dLast(0.0), m_iCount(0), m_bEnabled(false), m_iLength(32), m_bPeakMode(false)
{
}

CSmooth::~CSmooth() = default;

void CSmooth::setValue(const double &dValue)
{
    // Trimming precedes the append, hence length + 1 values: with length 2, inputs 1, 2, 3, 4
    // leave 2, 3, 4.
    if (m_iCount > std::max(m_iLength, 0)) {
        m_cWindow.removeFirst();
        --m_iCount;
    }
    m_cWindow.append(dValue);
    ++m_iCount;
    m_dLast = dValue;

    double dResult = m_cWindow.first();
    for (int k = 1; k < m_cWindow.size(); ++k) {
        const double d = m_cWindow.at(k);
        if (!m_bPeakMode)
            dResult += d;
        else if (d > dResult)
            dResult = d;
    }
    if (!m_bPeakMode)
        dResult /= static_cast<double>(m_iCount);
    m_dSmoothed = dResult;
}

double CSmooth::getValue() const
{
    return m_bEnabled ? m_dSmoothed : m_dLast;
}

double CSmooth::smooth(const double &dValue)
{
    setValue(dValue);
    return getValue();
}

void CSmooth::reset()
{
    m_cWindow.clear();
    m_iCount = 0;
    m_dLast = 0.0;
    m_dSmoothed = 0.0;
}

void CSmooth::enable(bool bEnable)
{
    m_bEnabled = bEnable;
}

void CSmooth::setLength(int iLength)
{
    m_iLength = iLength;
}

void CSmooth::setPeakMode(bool bPeak)
{
    m_bPeakMode = bPeak;
}
