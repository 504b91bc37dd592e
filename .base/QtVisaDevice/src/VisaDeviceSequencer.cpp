// The extended sequencer (":BB:ESEQ") of a signal generator: a file selected
// in PSEQ or DFIN mode, started, and the wait until it has been taken.
#include "VisaCalls.h"

namespace {

const int s_iSequenceStartPauseMs = 100;
const char* const s_pszK835Source = "SOURce1";

QString sequencerMode(bool bDfin)
{
    return bDfin ? QStringLiteral("DFIN") : QStringLiteral("PSEQ");
}

} // namespace

// Switches the sequencer off, sets the mode and selects the file under that mode's own branch,
// such as "DFIN:FILE:SEL" when bDfin is set. Without bImmediate the file is only selected, not
// started.
bool VisaDevice::startK907(const QString& sFile, int iPath, bool bImmediate, bool bK86, bool bDfin)
{
    if (!isSafeMmemText(sFile))
        return false;
    // Reads out older errors so that the check at the end speaks for this sequence alone.
    checkErr();
    const QString sEseq = arbSourcePrefix(iPath, bK86) + QStringLiteral(":BB:ESEQ:");
    const QString sMode = sequencerMode(bDfin);
    if (!Write(sEseq + QStringLiteral("STAT OFF; *OPC?")) || !Write(sEseq + QStringLiteral("MODE ") + sMode)
        || !Write(sEseq + sMode + QStringLiteral(":FILE:SEL '") + sFile + '\''))
        return false;
    if (bImmediate && (!Write(sEseq + QStringLiteral("STAT ON")) || !pausedWaitForArb(-1, iPath)))
        return false;
    return checkErr();
}

// Works on one numbered sequencer: iSequencer 2 addresses "SEQuencer2", which is switched off
// before its file is selected and switched on again only with bImmediate.
bool VisaDevice::startK835(const QString& sFile, int iSequencer, bool bImmediate, bool bDfin)
{
    if (!isSafeMmemText(sFile))
        return false;
    checkErr();
    const QString sEseq = QLatin1String(s_pszK835Source) + QStringLiteral(":BB:ESEQ:");
    const QString sSequencer = QStringLiteral("SEQuencer%1").arg(iSequencer);
    if (!Write(sEseq + QStringLiteral("MODE ") + sequencerMode(bDfin))
        || !Write(sEseq + sSequencer + QStringLiteral(":STAT 0"))
        || !Write(sEseq + QStringLiteral("PSEQ:") + sSequencer + QStringLiteral(":FILE:SEL '") + sFile + '\''))
        return false;
    if (bImmediate) {
        if (!Write(sEseq + sSequencer + QStringLiteral(":STAT 1;*OPC?")))
            return false;
        // The pause lets the start take effect before the first poll, which might otherwise see
        // the state from before it.
        CClock::sleepMs(s_iSequenceStartPauseMs);
        if (!waitForK835(-1, 0))
            return false;
        CClock::sleepMs(s_iSequenceStartPauseMs);
    }
    return checkErr();
}

// Hands iTimeout on to pollUntilReady unchanged; startK835 passes -1.
bool VisaDevice::waitForK835(int iTimeout, int)
{
    if (Tracer::isEnabled(Tracer::LevelDebug))
        Tracer::Debug(QStringLiteral("Waiting for K835 to get ready..."));
    return pollUntilReady(iTimeout, true, nullptr);
}
