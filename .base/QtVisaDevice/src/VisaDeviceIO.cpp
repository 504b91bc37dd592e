// SCPI text traffic, definite-length blocks, the error queue, the status byte
// and the I/O time-out.
#include "VisaAnswers.h"
#include "VisaCalls.h"

#include <cxxabi.h>
#include <cstring>

namespace {

// A query's answer is read in pieces of this size, up to s_iMaxAnswerBytes.
constexpr ViUInt32 s_iAnswerChunk = 32767;
// Upper limit for one text answer, so that an instrument that keeps sending cannot make Read grow
// its buffer without end.
constexpr int s_iMaxAnswerBytes = 16 * 1024 * 1024;
// Answers of "*OPC?" and ":SYST:ERR?".
constexpr ViUInt32 s_iShortAnswerBytes = 1023;
constexpr qint64 s_lTransferBlock = 2048;
// Ends checkErr's loop if the instrument keeps answering with an error.
constexpr int s_iMaxErrorQueries = 20;
constexpr int s_iLoggedAnswerChars = 200;

// Bytes as text: Latin-1 up to the first zero byte.
QString latin1Text(const char* pData, int iSize)
{
    // qstrnlen stops at iSize, so the data needs no terminating zero.
    return QString::fromLatin1(pData, int(qstrnlen(pData, uint(iSize))));
}

// Shapes the log text; the answer handed to the caller is not touched. The limit is applied after
// escaping, so a newline counts as two of the 200 characters.
QString escapedForLog(QString sAnswer)
{
    sAnswer.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    sAnswer.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    sAnswer.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return sAnswer.size() > s_iLoggedAnswerChars ? sAnswer.left(s_iLoggedAnswerChars) : sAnswer;
}

} // namespace

// A raw socket has no END indicator, so a newline has to mark the end of a command. One that is
// already there is not doubled. On other interfaces the text goes out as given.
QByteArray VisaDevice::commandBytes(const QString& sCmd) const
{
    QByteArray cBytes = sCmd.toLatin1();
    if (m_bSocket && !cBytes.endsWith('\n'))
        cBytes.append('\n');
    return cBytes;
}

// Returns the raw VISA status and logs nothing, which leaves the wording to the callers. They test
// for values below VI_SUCCESS, because positive codes are completions or warnings, not errors.
ViStatus VisaDevice::send(visafn::Write::Pointer pfWrite, const QString& sCmd) const
{
    const QByteArray cBytes = commandBytes(sCmd);
    ViUInt32 iDone = 0;
    return pfWrite(m_iSession, reinterpret_cast<ViConstBuf>(cBytes.constData()), ViUInt32(cBytes.size()), &iDone);
}

// Sends a query and collects its whole answer. An empty sCmd skips the sending and reads an answer
// that is already pending. On failure sAnswer keeps its old value. bQuiet silences the traffic log
// and VISA errors, but not the messages for a closed device or an oversized answer.
bool VisaDevice::Read(const QString& sCmd, QString& sAnswer, bool bQuiet)
{
    if (!m_bOpen)
        return Tracer::Error(s_Msg_DevNotOpen);
    visafn::Read::Pointer pfRead;
    visafn::Write::Pointer pfWrite;
    visafn::Clear::Pointer pfClear;
    if (!lookUp<visafn::Read, visafn::Write, visafn::Clear>(pfRead, pfWrite, pfClear))
        return false;

    if (!sCmd.isEmpty()) {
        if (!bQuiet)
            Tracer::Debug(QStringLiteral("VISA >> ") + sCmd);
        const ViStatus iStatus = send(pfWrite, sCmd);
        if (iStatus < VI_SUCCESS) {
            if (!bQuiet)
                traceViError(iStatus);
            return false;
        }
    }

    // An answer that fills a read is read on, so that its rest cannot become
    // part of the next answer.
    QByteArray cAnswer;
    // This start value makes the loop run at least once. VISA returns the same code when a read
    // stopped because the requested count was reached, so more may follow.
    ViStatus iStatus = VI_SUCCESS_MAX_CNT;
    while (iStatus == VI_SUCCESS_MAX_CNT) {
        const int iHave = cAnswer.size();
        // The remainder of an oversized answer is still in the instrument; the device clear
        // discards it so that the next query starts fresh.
        if (iHave >= s_iMaxAnswerBytes) {
            pfClear(m_iSession);
            return Tracer::Error(tr("The answer to '%1' is longer than %2 bytes. The device was cleared.")
                                     .arg(sCmd)
                                     .arg(s_iMaxAnswerBytes));
        }
        // Full pieces of 32767 bytes are requested until the limit is near: after 512 of them
        // 16776704 bytes are held, and the last request is for the remaining 512.
        const ViUInt32 iAsk = qMin<ViUInt32>(s_iAnswerChunk, ViUInt32(s_iMaxAnswerBytes - iHave));
        cAnswer.resize(iHave + int(iAsk));
        ViUInt32 iDone = 0;
        iStatus = pfRead(m_iSession, reinterpret_cast<ViPBuf>(cAnswer.data() + iHave), iAsk, &iDone);
        // Cuts the buffer back to what arrived, so the next piece is placed directly behind it.
        // The qMin keeps the size within the room that was reserved.
        cAnswer.resize(iHave + int(iStatus < VI_SUCCESS ? 0 : qMin(iDone, iAsk)));
        if (iStatus < VI_SUCCESS) {
            if (!bQuiet)
                traceViError(iStatus);
            return false;
        }
    }

    // Trimming removes the line end the instrument sends. Text behind a zero byte is dropped, so
    // binary answers belong to ReadBin.
    sAnswer = latin1Text(cAnswer.constData(), cAnswer.size()).trimmed();
    if (!bQuiet)
        Tracer::Debug(QStringLiteral("VISA << ") + escapedForLog(sAnswer));
    return true;
}

// Sends a command. If it contains *OPC? anywhere, in upper or lower case, the call also waits for
// the answer and succeeds only if that is 1. Other queries must go through Read, since their
// answer would stay unread here and be taken for that of the next query.
bool VisaDevice::Write(const QString& sCmd, bool bQuiet)
{
    if (!m_bOpen)
        return Tracer::Error(s_Msg_DevNotOpen);
    if (!bQuiet)
        Tracer::Debug(QStringLiteral("VISA >> ") + sCmd);
    visafn::Read::Pointer pfRead;
    visafn::Write::Pointer pfWrite;
    if (!lookUp<visafn::Read, visafn::Write>(pfRead, pfWrite))
        return false;
    // An empty command counts as done, but only on an open device with the VISA functions found.
    if (sCmd.isEmpty())
        return true;

    ViStatus iStatus = send(pfWrite, sCmd);
    if (iStatus < VI_SUCCESS) {
        traceViError(iStatus);
        return false;
    }
    if (!sCmd.contains(QLatin1String("*OPC?"), Qt::CaseInsensitive))
        return true;

    char szAnswer[s_iShortAnswerBytes + 1] = {};
    ViUInt32 iDone = 0;
    iStatus = pfRead(m_iSession, reinterpret_cast<ViPBuf>(szAnswer), s_iShortAnswerBytes, &iDone);
    if (iStatus < VI_SUCCESS) {
        traceViError(iStatus);
        return false;
    }
    const QString sAnswer = latin1Text(szAnswer, int(qMin(iDone, s_iShortAnswerBytes))).trimmed();
    bool bOk = false;
    // toInt has to run before bOk is looked at, which the left-to-right order of && ensures. An
    // answer such as "1;0" is not a number and therefore fails.
    if (sAnswer.toInt(&bOk, 10) == 1 && bOk) {
        if (!bQuiet)
            Tracer::Debug(QStringLiteral("VISA << ") + sAnswer);
        return true;
    }
    Tracer::Error(tr("ERROR : R Unexpected Result from *OPC?"));
    return Tracer::Error(QStringLiteral("VISA << ") + sAnswer);
}

// Empty data is a success here and nothing is sent, whereas the QVector overload passes it on and
// writeBlocks reports an error.
bool VisaDevice::WriteBin(const QByteArray& cData)
{
    return cData.isEmpty() || writeBlocks(cData.constData(), cData.size());
}

bool VisaDevice::WriteBin(const QVector<char>& cData)
{
    return writeBlocks(cData.constData(), cData.size());
}

// Sends the bytes as one message in several writes. No block header is added, so the command and
// its "#" header must already be in the data. Succeeds only if the instrument's error queue is
// empty afterwards.
bool VisaDevice::writeBlocks(const char* pData, qint64 lSize)
{
    if (!m_bOpen)
        return Tracer::Error(s_Msg_DevNotOpen);
    visafn::GetAttribute::Pointer pfGetAttribute;
    visafn::SetAttribute::Pointer pfSetAttribute;
    visafn::Write::Pointer pfWrite;
    if (!lookUp<visafn::GetAttribute, visafn::SetAttribute, visafn::Write>(pfGetAttribute, pfSetAttribute, pfWrite))
        return false;
    if (lSize == 0)
        return Tracer::Error(tr("Binary transfer: empty input data."));

    emit ProgressUpdate(0);
    Tracer::Info(tr("Sending %1 of binary data...").arg(QString::asprintf("%4.3f kB", double(lSize) / 1024.0)));

    static const char* const s_pszInterfaces[] = { "GPIB", "VXI", "GPIB-VXI", "ASRL", "PXI", "TCPIP", "USB" };
    unsigned short iType = 0;
    // The range check also protects the name table below: VISA numbers these interfaces from 1
    // (GPIB) to 7 (USB), so TCPIP, 6, is found at index 5.
    if (!getInterfaceType(&iType) || iType < VI_INTF_GPIB || iType > VI_INTF_USB)
        return Tracer::Error(tr("Interface type is unknown."));
    Tracer::Info(tr("Interface type is '%1'").arg(QLatin1String(s_pszInterfaces[iType - 1])));

    const bool bGpib = iType == VI_INTF_GPIB;
    if (bGpib) {
        if (isSpectrumAnalyzer())
            return Tracer::Error(tr("File transfer TO the instrument via GPIB is not supported."));
        // With EOI as terminator, a newline byte within the binary data does not end the message.
        if (!Write(QStringLiteral(":SYST:COMM:GPIB:LTER EOI; *OPC?"), false))
            return Tracer::Error(tr("Cannot set instrument EOI state."));
    }

    ViBoolean bEndSetting = VI_TRUE;
    if (!switchSendEndOff(pfGetAttribute, pfSetAttribute, bEndSetting))
        return false;
    // Kept apart from bSent: a short write still counts as sent, so that END and the terminator
    // are restored before it is reported further down.
    bool bShort = false;
    const bool bSent = writeBlocksWithEndOff(pfSetAttribute, pfWrite, pData, lSize, bShort);
    // Restored before bSent is examined, because a session left with END off would not mark the
    // end of later commands.
    const ViStatus iStatus = pfSetAttribute(m_iSession, VI_ATTR_SEND_END_EN, bEndSetting);
    if (!bSent)
        return false;
    if (iStatus != VI_SUCCESS) {
        traceViError(iStatus);
        return false;
    }

    if (bGpib && !Write(QStringLiteral(":SYST:COMM:GPIB:LTER STAN; *OPC?"), false))
        return Tracer::Error(tr("Cannot set instrument EOI state."));
    if (bShort)
        return Tracer::Error(tr("Incorrect number of bytes transferred."));
    if (!checkErr())
        return false;
    emit ProgressUpdate(100);
    return true;
}

// Saves the END setting in bSaved and switches it off. bSaved starts as VI_TRUE, VISA's default,
// so it holds a usable value even if the query fails.
bool VisaDevice::switchSendEndOff(visafn::GetAttribute::Pointer pfGetAttribute,
                                  visafn::SetAttribute::Pointer pfSetAttribute, ViBoolean& bSaved) const
{
    bSaved = VI_TRUE;
    ViStatus iStatus = pfGetAttribute(m_iSession, VI_ATTR_SEND_END_EN, &bSaved);
    if (iStatus == VI_SUCCESS)
        iStatus = pfSetAttribute(m_iSession, VI_ATTR_SEND_END_EN, VI_FALSE);
    if (iStatus == VI_SUCCESS)
        return true;
    traceViError(iStatus);
    return false;
}

// Needs END switched off and bShort false on entry; a true bShort would end the loop before the
// first block. Returns false for a VISA error, while a short write returns true with bShort set.
// The caller restores END in both cases.
bool VisaDevice::writeBlocksWithEndOff(visafn::SetAttribute::Pointer pfSetAttribute, visafn::Write::Pointer pfWrite,
                                       const char* pData, qint64 lSize, bool& bShort)
{
    qint64 lRest = lSize;
    qint64 lOffset = 0;
    int iLastPercent = 0;
    int iBlocks = 0;
    while (lRest > 0 && !bShort) {
        // Less than or equal, so a length that is a multiple of the block size ends with a full
        // block: 4096 bytes make two blocks, the second with END. 5000 bytes make 2048, 2048 and
        // 904.
        const bool bLast = lRest <= s_lTransferBlock;
        const qint64 lBlock = bLast ? lRest : s_lTransferBlock;
        if (bLast) {
            const ViStatus iStatus = pfSetAttribute(m_iSession, VI_ATTR_SEND_END_EN, VI_TRUE);
            if (iStatus != VI_SUCCESS) {
                traceViError(iStatus);
                return false;
            }
        }
        ViUInt32 iDone = 0;
        const ViStatus iStatus =
            pfWrite(m_iSession, reinterpret_cast<ViConstBuf>(pData + lOffset), ViUInt32(lBlock), &iDone);
        if (iStatus != VI_SUCCESS) {
            traceViError(iStatus);
            return false;
        }
        // Fewer bytes taken than offered ends the loop. The offset moves on by the whole block, so
        // going on would leave a gap in the data.
        bShort = qint64(iDone) < lBlock;
        lRest -= lBlock;
        lOffset += lBlock;
        const int iPercent = int((1.0 - double(lRest) / double(lSize)) * 100.0);
        if (iPercent != iLastPercent) {
            emit ProgressUpdate(iPercent);
            iLastPercent = iPercent;
        }
        ++iBlocks;
    }
    Tracer::Info(tr("%1 blocks sent.").arg(iBlocks));
    return true;
}

// Collects the functions for a block read in one struct before anything is read. Clear is among
// them because a broken answer has to be discarded.
bool VisaDevice::prepareBlockRead(BlockReadFns& cFns) const
{
    if (!m_bOpen)
        return Tracer::Error(s_Msg_DevNotOpen);
    return lookUp<visafn::GetAttribute, visafn::SetAttribute, visafn::Read, visafn::Clear>(
        cFns.pfGetAttribute, cFns.pfSetAttribute, cFns.pfRead, cFns.pfClear);
}

// The one place where block reads call VISA. iDone is 0 for a status that is not accepted and is
// at most iCount otherwise, so callers can add it to a position without further checks.
ViStatus VisaDevice::readInto(const BlockReadFns& cFns, char* pBuffer, ViUInt32 iCount, ViUInt32& iDone) const
{
    iDone = 0;
    const ViStatus iStatus = cFns.pfRead(m_iSession, reinterpret_cast<ViPBuf>(pBuffer), iCount, &iDone);
    iDone = visaio::isAcceptedReadStatus(iStatus) ? qMin(iDone, iCount) : 0;
    return iStatus;
}

// If a read is accepted but delivers no byte, cByte keeps the caller's zero, which readBin then
// rejects as neither '#' nor a digit.
bool VisaDevice::readHeaderByte(const BlockReadFns& cFns, char& cByte, ViStatus& iStatus) const
{
    ViUInt32 iDone = 0;
    iStatus = readInto(cFns, &cByte, 1, iDone);
    if (visaio::isAcceptedReadStatus(iStatus))
        return true;
    Tracer::Error(tr("Cannot read header length."));
    traceViError(iStatus);
    return false;
}

// Hands over just the digits that arrived. Fewer than requested is not an error here; readBin
// compares the count. The buffer holds nine, the most a single count digit can announce.
bool VisaDevice::readLengthDigits(const BlockReadFns& cFns, ViUInt32 iDigits, QByteArray& cDigits,
                                  ViStatus& iStatus) const
{
    char szDigits[9] = {};
    ViUInt32 iDone = 0;
    iStatus = readInto(cFns, szDigits, qMin<ViUInt32>(iDigits, sizeof szDigits), iDone);
    if (!visaio::isAcceptedReadStatus(iStatus)) {
        Tracer::Error(tr("Cannot read binary data length information."));
        traceViError(iStatus);
        return false;
    }
    cDigits = QByteArray(szDigits, int(iDone));
    return true;
}

// Runs fRead with the termination character disabled. Otherwise a data byte that equals this
// character would end the read in the middle of the block. The old setting is put back whether
// fRead succeeds or not, and a failure of fRead takes precedence in the result.
bool VisaDevice::withTermCharOff(const BlockReadFns& cFns, const std::function<bool()>& fRead) const
{
    ViBoolean bTermSetting = VI_FALSE;
    ViStatus iStatus = cFns.pfGetAttribute(m_iSession, VI_ATTR_TERMCHAR_EN, &bTermSetting);
    if (iStatus == VI_SUCCESS)
        iStatus = cFns.pfSetAttribute(m_iSession, VI_ATTR_TERMCHAR_EN, VI_FALSE);
    if (iStatus != VI_SUCCESS) {
        traceViError(iStatus);
        return false;
    }
    const bool bRead = fRead();
    iStatus = cFns.pfSetAttribute(m_iSession, VI_ATTR_TERMCHAR_EN, bTermSetting);
    if (!bRead)
        return false;
    if (iStatus != VI_SUCCESS) {
        traceViError(iStatus);
        return false;
    }
    return true;
}

// Takes the byte that follows the data, so that it does not become the start of the next answer.
// Its value is not checked.
bool VisaDevice::readBlockEnd(const BlockReadFns& cFns) const
{
    char cTerminator = 0;
    ViUInt32 iDone = 0;
    const ViStatus iStatus = readInto(cFns, &cTerminator, 1, iDone);
    if (visaio::isAcceptedReadStatus(iStatus))
        return true;
    Tracer::Error(tr("Cannot read terminating character."));
    traceViError(iStatus);
    return false;
}

bool VisaDevice::ReadBin(QVector<unsigned char>& cData, int iMaxSize, bool bQuiet)
{
    // The vector's bytes stay until the block overwrites them, which spares
    // the zero fill of a fresh vector; a failure before the data empties it.
    bool bData = false;
    if (readBin(cData, iMaxSize, bQuiet, bData))
        return true;
    // A failure after the data phase began keeps the bytes received so far, so a non-empty vector
    // does not mean success; the return value has to be checked.
    if (!bData)
        cData.clear();
    return false;
}

// Reads a definite-length block step by step. For "#3128" the mark is '#', the count digit 3 asks
// for three length digits, and "128" announces 128 data bytes. Then come the data and one closing
// byte.
bool VisaDevice::readBin(QVector<unsigned char>& cData, int iMaxSize, bool bQuiet, bool& bData)
{
    BlockReadFns cFns;
    if (!prepareBlockRead(cFns))
        return false;
    // A header that is not what it should be leaves the rest of the answer
    // unread: the device is cleared, so that it cannot reach the next query.
    auto refuse = [&](const QString& sText) {
        cFns.pfClear(m_iSession);
        return Tracer::Error(sText);
    };

    char cMark = 0;
    ViStatus iStatus = VI_SUCCESS;
    if (!readHeaderByte(cFns, cMark, iStatus))
        return false;
    if (cMark != '#')
        return refuse(tr("Invalid character in binary data header. Expected '#'."));

    char cDigits = 0;
    if (!readHeaderByte(cFns, cDigits, iStatus))
        return false;
    // '0' is refused as well: "#0" introduces a block of indefinite length, which has no length
    // digits to read.
    if (cDigits < '1' || cDigits > '9')
        return refuse(tr("Invalid binary data header: '%1' is no count of length digits.")
                          .arg(QString::fromLatin1(&cDigits, 1)));
    const ViUInt32 iDigits = ViUInt32(cDigits - '0');
    if (!bQuiet)
        Tracer::Info(tr("The header length is %1 bytes.").arg(iDigits));

    QByteArray cLength;
    if (!readLengthDigits(cFns, iDigits, cLength, iStatus))
        return false;
    qint64 lLength = 0;
    // Catches both too few digits, where the answer ended early, and characters that are not
    // digits.
    if (cLength.size() != int(iDigits) || !visaio::parseDigits(cLength, lLength))
        return refuse(tr("Invalid binary data length information '%1'.").arg(QString::fromLatin1(cLength)));
    if (!bQuiet)
        Tracer::Info(tr("Instrument sends %1 bytes.").arg(lLength));

    // A block of exactly iMaxSize bytes is accepted. Since iMaxSize is an int, passing this test
    // also means the length fits the int casts in readBlockData.
    if (iMaxSize < lLength) {
        cFns.pfClear(m_iSession);
        Tracer::Error(tr("Data buffer too small."));
        return Tracer::Error(tr("Buffer size is %1 bytes. Data length is %2 bytes.").arg(iMaxSize).arg(lLength));
    }
    if (!bQuiet)
        Tracer::Info(tr("Reading with binary block size of %1 bytes.")
                         .arg(qMin<qint64>(lLength, visaio::s_iBlockReadChunk)));

    // The closing byte is read only after complete data, because after a failure there may be none
    // to wait for. By then the termination character setting is restored.
    if (!withTermCharOff(cFns, [&] { return readBlockData(cFns, cData, lLength, bData); }) || !readBlockEnd(cFns))
        return false;
    emit ProgressUpdate(100);
    if (!bQuiet)
        Tracer::Info(tr("Reading of %1 bytes completed.").arg(cData.size()));
    return true;
}

bool VisaDevice::readBlockData(const BlockReadFns& cFns, QVector<unsigned char>& cData, qint64 lLength,
                               bool& bData)
{
    // The whole block is taken at once; the vector is cut to what arrived.
    bData = true;
    // Shrinking or growing to the announced length gives the reads below their room; bytes already
    // in the vector are overwritten. The caller has made sure that lLength fits an int.
    cData.resize(int(lLength));
    emit ProgressUpdate(0);
    visaio::ProgressClock cProgress(m_iProgressIntervalMs);
    qint64 lTotal = 0;
    while (lTotal < lLength) {
        const ViUInt32 iAsk = ViUInt32(qMin<qint64>(lLength - lTotal, visaio::s_iBlockReadChunk));
        ViUInt32 iDone = 0;
        const ViStatus iStatus = readInto(cFns, reinterpret_cast<char*>(cData.data() + lTotal), iAsk, iDone);
        // readInto sets iDone to 0 for a failed read, so lTotal counts just the bytes from
        // accepted reads, and the vector is cut to that on failure.
        lTotal += iDone;
        if (!visaio::isAcceptedReadStatus(iStatus)) {
            cData.resize(int(lTotal));
            cFns.pfClear(m_iSession);
            Tracer::Error(tr("Reading failed."));
            traceViError(iStatus);
            return false;
        }
        if (cProgress.isDue())
            emit ProgressUpdate(int(double(lTotal) / double(lLength) * 100.0));
        // Less than requested means the instrument has ended its message; another read would only
        // wait for the time-out. If 600 of 1000 bytes arrive, the vector keeps 600 and the call
        // fails with a message naming both numbers.
        if (iDone < iAsk)
            break;
    }
    cData.resize(int(lTotal));
    if (lTotal < lLength)
        return Tracer::Error(tr("Binary data ended after %1 of %2 bytes.").arg(lTotal).arg(lLength));
    return true;
}

// Empties the instrument's error queue, one entry per query, until an answer has code 0. Returns
// true only if the first answer already had it; a failed query gives false too. The entries are
// appended to m_sLastError, which is not emptied here.
bool VisaDevice::checkErr()
{
    if (!m_bOpen)
        return Tracer::Error(s_Msg_DevNotOpen);
    visafn::Read::Pointer pfRead;
    visafn::Write::Pointer pfWrite;
    if (!lookUp<visafn::Read, visafn::Write>(pfRead, pfWrite))
        return false;

    bool bReported = false;
    for (int iQuery = 0; iQuery < s_iMaxErrorQueries; ++iQuery) {
        ViStatus iStatus = send(pfWrite, QStringLiteral(":SYST:ERR?"));
        if (iStatus < VI_SUCCESS) {
            Tracer::Error(tr(":SYST:ERR? Command failed."));
            traceViError(iStatus);
            return false;
        }
        char szAnswer[s_iShortAnswerBytes + 1] = {};
        ViUInt32 iDone = 0;
        iStatus = pfRead(m_iSession, reinterpret_cast<ViPBuf>(szAnswer), s_iShortAnswerBytes, &iDone);
        if (iStatus < VI_SUCCESS) {
            Tracer::Error(tr("No response from :SYST:ERR?"));
            traceViError(iStatus);
            return false;
        }
        // simplified turns inner line breaks into single spaces, so each entry takes one line in
        // m_sLastError.
        const QString sAnswer = latin1Text(szAnswer, int(qMin(iDone, s_iShortAnswerBytes))).simplified();
        if (visaanswer::errorCode(sAnswer) == 0)
            break;
        m_sLastError += sAnswer + QLatin1Char('\n');
        Tracer::Info(tr("Instrument reports '%1'").arg(sAnswer));
        bReported = true;
    }
    return !bReported;
}

// Reads the status byte. The result is 0 when the function cannot be resolved or throws, which a
// caller cannot tell from a status byte without set bits.
unsigned short VisaDevice::readSTB()
{
    const auto pfReadSTB = m_cVisaLibrary.isLoaded() ? resolve<visafn::ReadSTB>() : nullptr;
    if (!pfReadSTB) {
        Tracer::Error(tr("Cannot resolve viReadSTB() function."));
        return 0;
    }
    ViUInt16 iStatusByte = 0;
    try {
        pfReadSTB(m_iSession, &iStatusByte);
    } catch (abi::__forced_unwind&) {
        // A thread being cancelled unwinds through here: let it go on.
        throw;
    } catch (...) {
        Tracer::Error(tr("Exception in viReadSTB()"));
        return 0;
    }
    return iStatusByte;
}

// The value is passed on unsigned: -1 becomes 0xFFFFFFFF, VISA's code for waiting without limit.
// timeout() turns it back into -1.
bool VisaDevice::setTimeout(int iMs)
{
    visafn::SetAttribute::Pointer pfSetAttribute;
    if (!lookUp<visafn::SetAttribute>(pfSetAttribute))
        return false;
    return pfSetAttribute(m_iSession, VI_ATTR_TMO_VALUE, ViAttrState(ViUInt32(iMs))) == VI_SUCCESS;
}

// Returns 0 if the time-out cannot be read, which is also VISA's value for not waiting at all.
int VisaDevice::timeout() const
{
    visafn::GetAttribute::Pointer pfGetAttribute;
    if (!lookUp<visafn::GetAttribute>(pfGetAttribute))
        return 0;
    ViUInt32 iMs = 0;
    if (pfGetAttribute(m_iSession, VI_ATTR_TMO_VALUE, &iMs) != VI_SUCCESS)
        return 0;
    return int(iMs);
}

// Logs VISA's own description of a status. It does not change the caller's flow, so callers still
// return their failure themselves.
void VisaDevice::traceViError(int iStatus) const
{
    visafn::StatusDesc::Pointer pfStatusDesc;
    if (!lookUp<visafn::StatusDesc>(pfStatusDesc))
        return;
    ViChar szDesc[1024] = {};
    pfStatusDesc(m_iSession, iStatus, szDesc);
    // Ensures a terminating zero within the buffer, whatever length the library wrote.
    szDesc[sizeof szDesc - 1] = '\0';
    Tracer::Error(tr("ERROR: ") + QString::fromLatin1(szDesc));
}
