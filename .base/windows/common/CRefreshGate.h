#pragma once

#include <QtGlobal>

// Lets a result refresh the displays when its time lies more than the
// refresh interval (in whole milliseconds) after the last refresh.
class CRefreshGate
{
public:
    static constexpr int s_iIntervalMs = 200;

    void reset() { m_dLast = 0.0; }
    // True, and the result's time becomes the last refresh, when it passes.
    bool pass(double dTime)
    {
        if (qint64((dTime - m_dLast) * 1000.0) <= s_iIntervalMs)
            return false;
        m_dLast = dTime;
        return true;
    }
    double last() const { return m_dLast; }

private:
    double m_dLast = 0.0;
};
