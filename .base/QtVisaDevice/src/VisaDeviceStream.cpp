// Answers too large for a text reply: a definite-length block into a buffered
// stream, and raw bytes by asynchronous reads.
#include "BufferedIO.h"
#include "VisaCalls.h"

#include <cstring>

namespace {

// Characters between the brackets of the large-length form.
constexpr int s_iMaxBracketChars = 16;
// Doubles as the size of the stack buffer in RAsynch and as the cap of each request, so a job
// cannot write past that buffer.
constexpr ViUInt32 s_iAsyncChunk = 1024;
constexpr qint64 s_lDefaultAsyncLimit = 1048576;
// Applies to the wait for one chunk, not to the whole transfer.
constexpr ViUInt32 s_iCompletionTimeoutMs = 2000;

} // namespace

// Takes the answer strictly in order: the '#', the length, the data and then the end of the block.
// Each step consumes bytes of the same message, so none can be left out or moved.
bool VisaDevice::ReadBin(BufferedIO* pBuffer, long long lMaxSize)
{
    if (!pBuffer)
        return Tracer::Error(tr("Invalid temporary data buffer."));
    BlockReadFns cFns;
    if (!prepareBlockRead(cFns))
        return false;

    char cMark = 0;
    ViStatus iStatus = VI_SUCCESS;
    if (!readHeaderByte(cFns, cMark, iStatus))
        return false;
    if (cMark != '#')
        return Tracer::Error(tr("Invalid character in binary data header. Expected '#'."));
    qint64 lLength = 0;
    if (!readStreamBlockLength(cFns, lLength, iStatus))
        return false;
    Tracer::Info(tr("Instrument sends %1 bytes.").arg(lLength));
    // Checked before the stream is touched, so an answer over the limit leaves the earlier content
    // of pBuffer as it was.
    if (lLength > lMaxSize) {
        Tracer::Error(tr("Data buffer too small."));
        traceViError(iStatus);
        return false;
    }
    // The tag goes ahead of the block's bytes and is not counted in lTotal.
    if (!pBuffer->restartAtBeginning() || !pBuffer->write("IQF"))
        return Tracer::Error(tr("Cannot initialize temporary data buffer."));
    if (Tracer::isEnabled(Tracer::LevelDebug))
        Tracer::Debug(tr("Reading with binary block size of %1 bytes.")
                          .arg(qMin<qint64>(lLength, visaio::s_iBlockReadChunk)));

    qint64 lTotal = 0;
    // Binary data may hold any byte value, the termination character included, so the data reads
    // run inside withTermCharOff.
    if (!withTermCharOff(cFns, [&] { return readStreamBlockData(cFns, pBuffer, lLength, lMaxSize, lTotal); }))
        return false;
    // readStreamBlockData also returns true when the data stops early, so the shortfall is noticed
    // here: 1000 bytes announced and 600 received end in this error.
    if (lTotal < lLength)
        return Tracer::Error(tr("Binary data ended after %1 of %2 bytes.").arg(lTotal).arg(lLength));
    if (!readBlockEnd(cFns))
        return false;
    // The data loop measures progress against lMaxSize and may stop well below 100, so the final
    // value is sent here.
    emit ProgressUpdate(100);
    Tracer::Info(tr("Reading of %1 bytes completed.").arg(lTotal));
    return true;
}

// Reads what follows the '#'. "#42048" has the digit count 4 and then 2048, while "#(2048)" has
// the number between brackets; both forms collect their digits in cText and share the parsing at
// the end.
bool VisaDevice::readStreamBlockLength(const BlockReadFns& cFns, qint64& lLength, ViStatus& iStatus)
{
    char cForm = 0;
    if (!readHeaderByte(cFns, cForm, iStatus))
        return false;

    QByteArray cText;
    if (cForm == '(') {
        if (Tracer::isEnabled(Tracer::LevelDebug))
            Tracer::Debug(tr("Using large data amount binary format."));
        for (;;) {
            char cByte = 0;
            if (!readHeaderByte(cFns, cByte, iStatus))
                return false;
            if (cByte == ')')
                break;
            cText.append(cByte);
            // Tested after the append, so 16 characters pass and the 17th is refused. This ends
            // the loop when no closing bracket arrives.
            if (cText.size() > s_iMaxBracketChars)
                return Tracer::Error(tr("Invalid header length information. Expected closing bracket. Received '%1'.")
                                         .arg(QString::fromLatin1(cText)));
        }
    } else {
        if (cForm < '0' || cForm > '9')
            return Tracer::Error(tr("Invalid header length. Received '%1' but expected numeric data.")
                                     .arg(QString::fromLatin1(&cForm, 1)));
        const ViUInt32 iDigits = ViUInt32(cForm - '0');
        if (Tracer::isEnabled(Tracer::LevelDebug))
            Tracer::Debug(tr("The header length is %1 bytes.").arg(iDigits));
        if (iDigits == 0) {
            // "#0": no length digits, no data.
            lLength = 0;
            // ReadBin carries on with length 0: the data loop does not run and the stream receives
            // nothing after the tag.
            return true;
        }
        if (!readLengthDigits(cFns, iDigits, cText, iStatus))
            return false;
        // Without this, "20" received in place of four announced digits would pass as a length of
        // 20.
        if (cText.size() != int(iDigits))
            cText.clear(); // fewer digits than announced: refused below
    }
    if (!visaio::parseDigits(cText, lLength)) {
        // The position in the message is lost once the length is unreadable, so the session is
        // cleared before the error is reported.
        cFns.pfClear(m_iSession);
        return Tracer::Error(tr("Invalid binary data length information '%1'.").arg(QString::fromLatin1(cText)));
    }
    return true;
}

// Copies the block chunk by chunk and leaves the number of bytes stored in lTotal. False means a
// failed read or write; an early end of the data returns true and is left to the caller to detect.
bool VisaDevice::readStreamBlockData(const BlockReadFns& cFns, BufferedIO* pBuffer, qint64 lLength, qint64 lMaxSize,
                                     qint64& lTotal)
{
    emit ProgressUpdate(0);
    visaio::ProgressClock cProgress(m_iProgressIntervalMs);
    // One chunk buffer for the whole block, so that the block need not fit in memory.
    QByteArray cChunk(int(qMin<qint64>(lLength, visaio::s_iBlockReadChunk)), Qt::Uninitialized);
    qint64 lRemaining = lLength;
    lTotal = 0;
    while (lRemaining > 0) {
        // The last request shrinks to what is left, so nothing behind the block is consumed. With
        // a buffer of 1000 bytes, a block of 2500 is asked for as 1000, 1000 and 500.
        const ViUInt32 iAsk = ViUInt32(qMin<qint64>(lRemaining, cChunk.size()));
        ViUInt32 iDone = 0;
        const ViStatus iStatus = readInto(cFns, cChunk.data(), iAsk, iDone);
        if (!visaio::isAcceptedReadStatus(iStatus)) {
            cFns.pfClear(m_iSession);
            Tracer::Error(tr("Reading failed."));
            traceViError(iStatus);
            return false;
        }
        // Stores the iDone bytes received, not the iAsk requested, because the rest of the chunk
        // is uninitialized.
        if (!pBuffer->writeBytes(iDone, cChunk.data())) {
            cFns.pfClear(m_iSession);
            return Tracer::Error(tr("Cannot write data to temporary buffer."));
        }
        lTotal += iDone;
        lRemaining -= iDone;
        // The percentage refers to the caller's limit, so 250 bytes with a limit of 1000 give 25.
        // The divisor is above zero here, since ReadBin has checked that lLength does not exceed
        // lMaxSize.
        if (cProgress.isDue())
            emit ProgressUpdate(int(double(lTotal) / double(lMaxSize) * 100.0));
        // A read shorter than requested is taken as the end of the data; another one would wait
        // for bytes that may not come.
        if (iDone < iAsk)
            break;
    }
    return true;
}

// Runs one asynchronous job at a time: start the read, wait for its completion event, append the
// bytes. It ends at the limit or when a completion reports no bytes, and both count as success.
bool VisaDevice::RAsynch(QVector<char>& cData, long long* pCount, long long lLimit)
{
    long long lOwnCount = 0;
    // The reference spares later null checks, and the caller's count is already 0 if the method
    // fails early.
    long long& lCount = pCount ? *pCount : lOwnCount;
    lCount = 0;
    if (!m_bOpen)
        return Tracer::Error(s_Msg_DevNotOpen);
    visafn::EnableEvent::Pointer pfEnableEvent;
    visafn::ReadAsync::Pointer pfReadAsync;
    visafn::DisableEvent::Pointer pfDisableEvent;
    visafn::Close::Pointer pfClose;
    visafn::WaitOnEvent::Pointer pfWaitOnEvent;
    visafn::GetAttribute::Pointer pfGetAttribute;
    visafn::Terminate::Pointer pfTerminate;
    // All functions are resolved before the event is enabled, so a failed lookup leaves nothing to
    // undo.
    if (!lookUp<visafn::EnableEvent, visafn::ReadAsync, visafn::DisableEvent, visafn::Close, visafn::WaitOnEvent,
                visafn::GetAttribute, visafn::Terminate>(pfEnableEvent, pfReadAsync, pfDisableEvent, pfClose,
                                                         pfWaitOnEvent, pfGetAttribute, pfTerminate))
        return false;

    if (lLimit <= 0)
        lLimit = s_lDefaultAsyncLimit;
    cData.clear();
    char aChunk[s_iAsyncChunk];

    ViStatus iStatus = pfEnableEvent(m_iSession, VI_EVENT_IO_COMPLETION, VI_QUEUE, VI_NULL);
    if (iStatus != VI_SUCCESS) {
        traceViError(iStatus);
        return false;
    }
    while (lCount < lLimit) {
        // Trims the last request so that lCount cannot pass lLimit: a limit of 1500 gives requests
        // of 1024 and 476.
        const ViUInt32 iAsk = ViUInt32(qMin<long long>(lLimit - lCount, s_iAsyncChunk));
        ViJobId iJob = 0;
        iStatus = pfReadAsync(m_iSession, reinterpret_cast<ViPBuf>(aChunk), iAsk, &iJob);
        // Only negative codes are errors. A positive one such as VI_SUCCESS_SYNC goes on to the
        // wait like a pending job.
        if (iStatus < VI_SUCCESS) {
            traceViError(iStatus);
            pfDisableEvent(m_iSession, VI_EVENT_IO_COMPLETION, VI_QUEUE);
            return false;
        }
        ViEventType iType = 0;
        ViEvent iEvent = VI_NULL;
        iStatus = pfWaitOnEvent(m_iSession, VI_EVENT_IO_COMPLETION, s_iCompletionTimeoutMs, &iType, &iEvent);
        if (iStatus < VI_SUCCESS) {
            // The job must not write into the chunk after it is gone.
            pfTerminate(m_iSession, VI_NULL, iJob);
            pfDisableEvent(m_iSession, VI_EVENT_IO_COMPLETION, VI_QUEUE);
            return Tracer::Error(tr("Asynchronous read timed out."));
        }
        // Starts at 0, so if the query writes nothing the loop ends instead of appending stale
        // bytes.
        ViUInt64 lDone = 0;
        pfGetAttribute(iEvent, VI_ATTR_RET_COUNT_64, &lDone);
        // Each successful wait hands over an event object that the receiver must close, and its
        // attributes have to be read before that.
        pfClose(iEvent);
        // Keeps the copy below within the part of aChunk that was requested, whatever count is
        // reported.
        lDone = qMin<ViUInt64>(lDone, iAsk);
        if (lDone == 0)
            break;
        const int iHave = cData.size();
        cData.resize(iHave + int(lDone));
        std::memcpy(cData.data() + iHave, aChunk, size_t(lDone));
        lCount += qint64(lDone);
    }
    pfDisableEvent(m_iSession, VI_EVENT_IO_COMPLETION, VI_QUEUE);
    return true;
}
