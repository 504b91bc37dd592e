// Waveforms into a generator's arbitrary waveform generator (ARB): upload,
// selection, start and the wait until the ARB has taken them.
#include "VisaCalls.h"

#include <QCoreApplication>

namespace {

// Mind the units: these values are milliseconds except s_iOtherArbLimitS, which is seconds because
// it travels as iTimeout and pollUntilReady multiplies it by 1000.
const int s_iDefaultWaitMs = 100000;
const int s_iPollPeriodMs = 1000;
const int s_iStartPauseMs = 100;
const int s_iB71QZTimeoutMs = 15000;
const int s_iK835TimeoutMs = 45000;
const int s_iOtherArbLimitS = 100;

void debugLine(const QString& sText)
{
    if (Tracer::isEnabled(Tracer::LevelDebug))
        Tracer::Debug(sText);
}

// The colon belongs to the result here, unlike in arbSourcePrefix, so that the empty prefix for
// other paths still leaves a well-formed command such as "BB:ARB:PRES".
QString kuxPrefix(int iPath)
{
    switch (iPath) {
    case 0:
        return QStringLiteral("SOUR:");
    case 1:
    case 2:
        return QStringLiteral("SOUR%1:").arg(iPath);
    default:
        return QString();
    }
}

qint64 elapsedMs(quint64 lStartNs)
{
    return qint64((CClock::nowNs() - lStartNs) / 1000000u);
}

} // namespace

bool VisaDevice::UXE_UploadWaveform(const QString& sLocalFile, const QString& sRemoteFile, bool bActivate,
                                    bool bNoPreset)
{
    return KUX_UploadWaveform(sLocalFile, sRemoteFile, 0, bActivate, bNoPreset);
}

// Strictly in sequence: upload, preset, select, switch on. The first failure ends it, and what was
// done before stays done, so a failed selection leaves the file on the instrument.
bool VisaDevice::KUX_UploadWaveform(const QString& sLocalFile, const QString& sRemoteFile, int iPath, bool bActivate,
                                    bool bNoPreset)
{
    Tracer::Info(tr("Sending waveform file '%1'").arg(sLocalFile));
    if (!m_bOpen)
        return Tracer::Error(s_Msg_DevNotOpen);
    // The name is tested before the transfer because it later stands between single quotes in the
    // select command.
    if (!isSafeMmemText(sRemoteFile) || !uploadBinaryFile(sLocalFile, sRemoteFile))
        return false;
    if (!bActivate)
        return true;
    const QString sPrefix = kuxPrefix(iPath);
    if (!bNoPreset && !Write(sPrefix + QStringLiteral("BB:ARB:PRES")))
        return Tracer::Error(tr("Error presetting ARB."));
    if (!Write(sPrefix + QStringLiteral("BB:ARB:WAV:SEL '") + sRemoteFile + QStringLiteral("'; *OPC?")))
        return Tracer::Error(tr("Error selecting waveform."));
    if (!Write(sPrefix + QStringLiteral("BB:ARB:STAT ON")))
        return Tracer::Error(tr("Error activating ARB."));
    return true;
}

// The caller adds the colon. Path 2 gives "SOUR2", or "ENT2:SOUR1" with bEntity; without a
// positive path bEntity has no effect.
QString VisaDevice::arbSourcePrefix(int iPath, bool bEntity)
{
    if (iPath <= 0)
        return QStringLiteral("SOUR");
    return bEntity ? QStringLiteral("ENT%1:SOUR1").arg(iPath) : QStringLiteral("SOUR%1").arg(iPath);
}

bool VisaDevice::pausedWaitForArb(int iTimeout, int iPath)
{
    CClock::sleepMs(s_iStartPauseMs);
    if (!waitForARB(iTimeout, iPath, false))
        return false;
    CClock::sleepMs(s_iStartPauseMs);
    return true;
}

// Switches the ARB off, selects the waveform, waits, adds the optional segment and sequence
// settings, and switches on last. All three names are checked before any command goes out, so a
// refused name leaves the instrument untouched.
bool VisaDevice::startARB(const QString& sWaveform, int iPath, const QString& sSegConfig, const QString& sSequence,
                          bool bImmediate, bool bK86)
{
    debugLine(QStringLiteral("VisaDevice::startARB(Path=%1,Immediate=%2,K86=%3)")
                  .arg(iPath)
                  .arg(bImmediate ? 1 : 0)
                  .arg(bK86 ? 1 : 0));
    if (!isSafeMmemText(sWaveform) || !isSafeMmemText(sSegConfig) || !isSafeMmemText(sSequence))
        return false;
    // The result is dropped on purpose of the flow: an error found here does not stop the start,
    // while the checkErr calls further down decide the outcome.
    checkErr();
    // Without vector RF the commands carry no path, and the segment configuration, the sequence
    // and bImmediate are not used: the output is switched on in every successful run. The && chain
    // stops at the first step that fails.
    if (!isInstrVectorRF()) {
        return Write(QStringLiteral("SOUR:STAT OFF; *OPC?"))
            && Write(QStringLiteral("SOUR:WAV:SEL '") + sWaveform + '\'')
            && pausedWaitForArb(s_iOtherArbLimitS, -1) && Write(QStringLiteral("SOUR:STAT ON"))
            && pausedWaitForArb(s_iOtherArbLimitS, -1) && checkErr();
    }
    const QString sArb = arbSourcePrefix(iPath, bK86) + QStringLiteral(":BB:ARB:");
    // The time-out of -1 sets no limit here, because waitForARB polls a vector-RF instrument
    // without one; readiness, a failed query or a cancel ends the wait.
    if (!Write(sArb + QStringLiteral("STAT OFF; *OPC?")) || !Write(sArb + QStringLiteral("WAV:SEL '") + sWaveform + '\'')
        || !pausedWaitForArb(-1, iPath))
        return false;
    if (!sSegConfig.isEmpty() && !Write(sArb + QStringLiteral("WSEG:CONF:SEL '") + sSegConfig + '\''))
        return false;
    // The trigger mode changes only when a sequence is given, and an error reported at this point
    // returns before the ARB is switched on.
    if (!sSequence.isEmpty()
        && (!Write(sArb + QStringLiteral("WSEG:SEQ:SEL '") + sSequence + '\'')
            || !Write(sArb + QStringLiteral("TRIG:SMOD SEQ")) || !checkErr()))
        return false;
    // Without bImmediate the ARB stays off, as the first command left it, with the waveform
    // selected.
    if (bImmediate && (!Write(sArb + QStringLiteral("STAT ON")) || !pausedWaitForArb(-1, iPath)))
        return false;
    return checkErr();
}

bool VisaDevice::waitForARB(int iTimeout, int iPath, bool bK86)
{
    const QString sQuery = (iPath <= 0 ? QStringLiteral("SOUR")
                                       : bK86 ? QStringLiteral("ENTity%1:SOUR1").arg(iPath)
                                              : QStringLiteral("SOUR%1").arg(iPath))
        + QStringLiteral(":BB:PROG:MCOD?");
    debugLine(QStringLiteral("Waiting for ARB to get ready..."));
    const QString sOptions = getInstrOptions();
    // No progress query is sent in this case; the seconds waited are reported instead, and the
    // time limit applies.
    if (!isInstrVectorRF())
        return pollUntilReady(iTimeout, true, nullptr);
    // The progress query of a vector-RF instrument may take long while the ARB loads.
    return pollUntilReady(iTimeout, false, [&](int& iProgress) {
        // The longer time-out covers just this one query. It is put back before the result is
        // looked at, so a failed read restores it too.
        const int iSaved = timeout();
        if (sOptions.contains(QLatin1String("B71QZ")))
            setTimeout(s_iB71QZTimeoutMs);
        // Tested second, so an instrument with both options waits 45 s, not 15 s.
        if (sOptions.contains(QLatin1String("K835")))
            setTimeout(s_iK835TimeoutMs);
        QString sAnswer;
        const bool bRead = Read(sQuery, sAnswer);
        setTimeout(iSaved);
        if (!bRead) {
            Tracer::Error(tr("Cannot read progress."));
            checkErr();
            return false;
        }
        // An answer that is no number becomes 0 and does not end the wait.
        iProgress = sAnswer.toInt(nullptr, 10);
        return true;
    });
}

// One loop serves two clocks: the progress interval drives events and the cancel test, the
// one-second period drives the queries. Both start on entry, so the first query follows after
// about a second. A blocking query delays the limit and cancel tests until it returns.
bool VisaDevice::pollUntilReady(int iTimeout, bool bLimited, const std::function<bool(int&)>& fReadProgress)
{
    const quint64 lStartNs = CClock::nowNs();
    visaio::ProgressClock cRefresh(m_iProgressIntervalMs);
    visaio::ProgressClock cPoll(s_iPollPeriodMs);
    emit ProgressUpdate(0);
    // Widened before the multiplication, so a large iTimeout cannot overflow int.
    const qint64 lLimitMs = iTimeout > 0 ? qint64(iTimeout) * 1000 : s_iDefaultWaitMs;
    int iProgress = 0;
    for (;;) {
        if (bLimited && elapsedMs(lStartNs) >= lLimitMs) {
            emit ProgressUpdate(100);
            return Tracer::Error(tr("ARB did not get ready in time."));
        }
        if (cRefresh.isDue()) {
            emit ProgressUpdate(iProgress);
            // Pending events run before the flag is read, so a cancel request waiting in this
            // thread's event queue takes effect in the same pass.
            QCoreApplication::processEvents();
            if (checkUserBreak())
                return Tracer::Error(tr("User break."));
        }
        if (cPoll.isDue()) {
            if (fReadProgress) {
                if (!fReadProgress(iProgress))
                    return false;
            } else {
                // Whole seconds, so 2500 ms reports 2.
                iProgress = int(elapsedMs(lStartNs) / 1000);
            }
            emit ProgressUpdate(iProgress);
            switch (pollOperationCondition()) {
            case EOperPoll::E_READY:
                return true;
            case EOperPoll::E_FAILED:
                return false;
            case EOperPoll::E_BUSY:
                break;
            }
        }
        // One pass a millisecond leaves the core to others; the clocks decide.
        CClock::sleepMs(1);
    }
}

// Every outcome but E_BUSY emits 100 first, which completes the progress display after a failure
// as well.
VisaDevice::EOperPoll VisaDevice::pollOperationCondition()
{
    QString sAnswer;
    if (!Read(QStringLiteral("STAT:OPER:COND?"), sAnswer)) {
        emit ProgressUpdate(100);
        Tracer::Error(tr("Cannot read instrument status."));
        checkErr();
        return EOperPoll::E_FAILED;
    }
    bool bNumber = false;
    const int iCondition = sAnswer.toInt(&bNumber, 10);
    if (!bNumber) {
        emit ProgressUpdate(100);
        Tracer::Error(tr("Invalid instrument response."));
        return EOperPoll::E_FAILED;
    }
    // Bit 1 has the value 2: an answer of 6 is busy, while 5 or 0 is ready.
    if (iCondition & 2)
        return EOperPoll::E_BUSY;
    emit ProgressUpdate(100);
    return EOperPoll::E_READY;
}
