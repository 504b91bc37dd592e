/*
 * Starts measurements on a sensor and polls its event registers until they end, are stopped or run
 * out of time. A caller runs initiate first, since it empties what an earlier measurement latched,
 * then one of the waits or its own loop around hasEnded, and then the queries after the values.
 * The waits number their outcomes differently: a time-out is 2 in waitForEnd but 3 in
 * waitForTrace, and a failed poll is 2 in the one and 1 in the other. Nothing is kept between
 * calls.
 */
#include "CVisaMeasureSteps.h"

#include "CClock.h"
#include "CContavRules.h"
#include "Tracer.h"
#include "VisaDevice.h"

#include <QCoreApplication>

namespace {

constexpr int s_iPollMs = 20;
constexpr int s_iSettleMs = 50;
constexpr int s_iForcedTriggerMs = 1000;
constexpr bool s_bQuiet = true;

const QString s_sMeasEvent = QStringLiteral("STAT:OPER:MEAS:EVEN?");

} // namespace

bool CVisaMeasureSteps::initiate(VisaDevice& cVisa, bool bTriggerToo)
{
    // The answers are thrown away, because reading an event register is what clears it. The &&
    // chain keeps the order: "INIT:IMM" goes out only after the registers are empty, or an old end
    // would pass for the end of the new measurement.
    QString sAnswer;
    return cVisa.Read(s_sMeasEvent, sAnswer, s_bQuiet)
        && (!bTriggerToo || cVisa.Read(QStringLiteral("STAT:OPER:TRIG:EVEN?"), sAnswer, s_bQuiet))
        && cVisa.Write(QStringLiteral("INIT:IMM"), s_bQuiet);
}

bool CVisaMeasureSteps::hasEnded(VisaDevice& cVisa, bool& bEnded)
{
    QString sAnswer;
    // Reading also clears the latched event, so an end is reported once and the caller must act on
    // it at once. When the query fails, bEnded keeps its old value.
    if (!cVisa.Read(s_sMeasEvent, sAnswer, s_bQuiet))
        return false;
    bEnded = CContavRules::measurementEnded(sAnswer);
    return true;
}

int CVisaMeasureSteps::waitForEnd(VisaDevice& cVisa, double dTimeout, const std::atomic<bool>* pbStop,
                                  const std::atomic<bool>* pbReconfigure)
{
    // Both flags are read again at every poll, so the pointers must not be null and must stay
    // valid until the wait returns.
    return waitForEnd(cVisa, dTimeout, [pbStop, pbReconfigure]() { return *pbStop || *pbReconfigure; },
                      QCoreApplication::translate("CDeviceVisa", "Power measurement did not complete in time and was aborted."));
}

int CVisaMeasureSteps::waitForEnd(VisaDevice& cVisa, double dTimeout, const std::function<bool()>& fStopRequested,
                                  const QString& sTimeoutText)
{
    // Widened before the multiplication: 3000 ms are 3,000,000,000 ns, more than a signed 32-bit
    // number holds.
    const quint64 iLimitNs = quint64(CContavRules::timeoutMs(dTimeout)) * 1000000ull;
    const quint64 iStartNs = CClock::nowNs();
    for (;;) {
        bool bEnded = false;
        // The time is tested before the query, so nothing more is sent once the limit has passed,
        // and a limit of 0 gives 2 without a single poll.
        if (CClock::nowNs() - iStartNs >= iLimitNs || !hasEnded(cVisa, bEnded))
            break;
        // Tested before the stop request, so a measurement that ends in the same poll as a stop
        // still counts as complete.
        if (bEnded)
            return 0;
        if (fStopRequested()) {
            if (cVisa.Write(QStringLiteral("ABOR"), s_bQuiet))
                return 4;
            break;
        }
        CClock::sleepMs(s_iPollMs);
    }
    // The measurement may still run: the next call waits for it again.
    Tracer::Error(sTimeoutText);
    return 2;
}

int CVisaMeasureSteps::waitForTrace(VisaDevice& cVisa, double dTimeout, bool bAutoTrigger,
                                    const std::atomic<bool>& bStop, const std::atomic<bool>& bReconfigure)
{
    const quint64 iStartNs = CClock::nowNs();
    const quint64 iLimitNs = quint64(CContavRules::timeoutMs(dTimeout)) * 1000000ull;
    const quint64 iForceNs = quint64(s_iForcedTriggerMs) * 1000000ull;
    if (!bStop) {
        for (;;) {
            if (bReconfigure)
                break;
            CClock::sleepMs(s_iPollMs);
            QString sEvent;
            QString sTrigger;
            if (!cVisa.Read(s_sMeasEvent, sEvent, s_bQuiet)
                || !cVisa.Read(QStringLiteral("STAT:OPER:TRIG:EVEN?"), sTrigger, s_bQuiet))
                return 1;
            if (CContavRules::measurementEnded(sEvent))
                return 0;
            // Taken after the poll, so an end that this poll finds gives 0 even when the limit has
            // just passed.
            const quint64 iElapsedNs = CClock::nowNs() - iStartNs;
            if (iElapsedNs >= iLimitNs)
                return 3;
            // The limit is tested first, so a limit of 1 s or less never forces a trigger. With 5
            // s, forcing begins in the first cycle that reaches 1 s and repeats about every 70 ms
            // (20 ms poll and 50 ms settling) plus the time of the queries.
            if (iElapsedNs >= iForceNs && bAutoTrigger) {
                if (!cVisa.Write(QStringLiteral("TRIG:IMM"), s_bQuiet))
                    return 1;
                CClock::sleepMs(s_iSettleMs);
            }
            if (bStop)
                break;
        }
    }
    // Only a stop or a reconfiguration gets here; the other outcomes have returned above without
    // "ABOR".
    return cVisa.Write(QStringLiteral("ABOR"), s_bQuiet) ? 4 : 1;
}

QStringList CVisaMeasureSteps::simplifiedCommands(const QString& sCommands)
{
    QStringList cCommands;
    for (const QString& sPart : CContavRules::extraCommands(sCommands)) {
        QString sKeyword;
        QString sArguments;
        CContavRules::splitCommand(sPart, sKeyword, sArguments);
        // The blank is added in any case, so a command without arguments ends in one.
        cCommands << sKeyword + QLatin1Char(' ') + sArguments;
    }
    return cCommands;
}

bool CVisaMeasureSteps::readStaticError(VisaDevice& cVisa, bool& bOverload, QString& sError)
{
    QString sAnswer;
    if (!cVisa.Read(QStringLiteral("SYST:SERR?"), sAnswer, s_bQuiet))
        return false;
    CContavRules::staticError(sAnswer, bOverload, sError);
    return true;
}

int CVisaMeasureSteps::failed(VisaDevice& cVisa, bool bReadErrors)
{
    // Done before the failure is logged, so whatever the error queue yields comes ahead of the
    // general message.
    if (bReadErrors)
        cVisa.checkErr();
    Tracer::Error(QCoreApplication::translate("CDeviceVisa", "Continuous average measurement failed."));
    return 1;
}

bool CVisaMeasureSteps::readCountAndAperture(VisaDevice& cVisa, int& iCount, double& dAperture)
{
    QString sCount;
    QString sAperture;
    if (!cVisa.Read(QStringLiteral("SENS:AVER:COUN?"), sCount, s_bQuiet)
        || !cVisa.Read(QStringLiteral("SENS:POW:AVG:APER?"), sAperture, s_bQuiet))
        return false;
    // Both queries have succeeded by now, so a failure leaves both outputs alone. An answer that
    // is not a number gives 0 and still returns true.
    iCount = sCount.toInt(nullptr, 10);
    dAperture = sAperture.simplified().toDouble();
    return true;
}
