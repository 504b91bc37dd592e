#pragma once

// Inside the VisaDevice sources only: how an operation reaches the VISA library.

#include "VisaDevice.h"

#include "CClock.h"
#include "Tracer.h"

#include <QByteArray>

template <class TFn>
typename TFn::Pointer VisaDevice::resolve()
{
    return reinterpret_cast<typename TFn::Pointer>(m_cVisaLibrary.resolve(TFn::s_pszName));
}

template <class... TFns>
bool VisaDevice::lookUp(typename TFns::Pointer&... pfFns)
{
    if (!m_cVisaLibrary.isLoaded())
        return Tracer::Error(tr("VISA Library is not loaded."));
    bool bAll = true;
    ((pfFns = resolve<TFns>(), bAll = bAll && pfFns != nullptr), ...);
    if (!bAll)
        return Tracer::Error(tr("Cannot resolve functions in VISA Library."));
    return true;
}

namespace visaio {

// The most that one read of a definite-length block's data asks for: the
// whole rest of the block up to this bound.
constexpr ViUInt32 s_iBlockReadChunk = 4u << 20;

// A read that delivered its bytes: success, ended by the termination
// character or by the count.
inline bool isAcceptedReadStatus(ViStatus iStatus)
{
    return iStatus == VI_SUCCESS || iStatus == VI_SUCCESS_TERM_CHAR || iStatus == VI_SUCCESS_MAX_CNT;
}

// A decimal number written only in digits; false for anything else.
inline bool parseDigits(const QByteArray& cText, qint64& lValue)
{
    if (cText.isEmpty() || cText.size() > 18)
        return false;
    lValue = 0;
    for (const char cDigit : cText) {
        if (cDigit < '0' || cDigit > '9')
            return false;
        lValue = lValue * 10 + (cDigit - '0');
    }
    return true;
}

// The number of decimal digits of a count of 0 or more.
inline int decimalDigits(qint64 lValue)
{
    int iDigits = 1;
    for (; lValue >= 10; lValue /= 10)
        ++iDigits;
    return iDigits;
}

// Tells when the progress interval has passed on the program clock since the
// last report, and starts the next interval then.
class ProgressClock
{
public:
    explicit ProgressClock(int iIntervalMs)
        : m_lIntervalNs(quint64(qMax(iIntervalMs, 0)) * 1000000u)
        , m_lStartNs(CClock::nowNs())
    {
    }
    bool isDue()
    {
        const quint64 lNowNs = CClock::nowNs();
        if (lNowNs - m_lStartNs <= m_lIntervalNs)
            return false;
        m_lStartNs = lNowNs;
        return true;
    }

private:
    quint64 m_lIntervalNs;
    quint64 m_lStartNs;
};

} // namespace visaio
