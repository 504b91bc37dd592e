// Whole files between the local disk and an instrument's mass memory, as one
// ":MMEM:DATA" block each way.
#include "VisaDevice.h"

#include "CSafeFile.h"
#include "CClock.h"
#include "Tracer.h"
#include "VisaCalls.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// This many short reads in a row are tolerated in a download; the fourth fails it, and a full read
// starts the count again.
const int s_iMaxShortReads = 3;
const int s_iClosingPauseMs = 500;
// Larger files go over FTP where the session and the settings allow it.
const qint64 s_lFtpThreshold = 4 * 1024 * 1024;

void debugLine(const QString& sText)
{
    if (Tracer::isEnabled(Tracer::LevelDebug))
        Tracer::Debug(sText);
}

// User input stays queued until a later unrestricted processEvents(), so a click cannot start
// another action between two steps of a transfer.
void processNonUserEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// "#<d><size>" below 1,000,000,000 bytes, "#(<size>)" from there on.
QString blockHeader(qint64 lSize)
{
    // lSize must be above 0, since log10 has no finite value for 0; uploadBinaryFile() refuses
    // empty files first. 5000000 has 7 digits and gives "#75000000"; the digit count has room for
    // one figure only, so 1000000000 gives "#(1000000000)".
    if (lSize >= 1000000000)
        return QStringLiteral("#(%1)").arg(lSize);
    const int iDigits = int(std::floor(std::log10(double(lSize)))) + 1;
    return QStringLiteral("#%1%2").arg(iDigits).arg(lSize);
}

qint64 elapsedMs(quint64 lStartNs)
{
    // Whole milliseconds, rounded down: anything under 1 ms gives 0, so callers test for 0 before
    // dividing.
    return qint64((CClock::nowNs() - lStartNs) / 1000000u);
}

} // namespace

bool VisaDevice::checkTransferPaths(const QString& sLocalPath, const QString& sRemotePath)
{
    if (sLocalPath.isEmpty())
        return Tracer::Error(tr("Local file name cannot be empty."));
    if (sRemotePath.isEmpty())
        return Tracer::Error(tr("Remote file name cannot be empty."));
    if (!m_cVisaLibrary.isLoaded())
        return Tracer::Error(tr("VISA Library is not loaded."));
    return true;
}

// Sends one command made of many writes: END is switched off, the header and the blocks go out,
// and only the last block carries END. Each way out after the header has to close that open
// message and put END and the GPIB terminator back, which cleanupCommWrite() does on failure.
bool VisaDevice::uploadBinaryFile(const QString& sLocalPath, const QString& sRemotePath)
{
    // A cancel left over from an earlier transfer must not stop this one.
    m_bCancel = false;
    debugLine(tr("Copying file from local file system to instrument."));
    debugLine(QStringLiteral("Source : ") + sLocalPath);
    debugLine(QStringLiteral("Dest   : ") + sRemotePath);
    if (!checkTransferPaths(sLocalPath, sRemotePath))
        return false;
    // QFileInfo gives 0 for a file that does not exist, so a missing file is refused here too.
    const qint64 lSize = QFileInfo(sLocalPath).size();
    if (lSize <= 0)
        return Tracer::Error(tr("Local file has zero size."));
    if (!isSafeMmemText(sRemotePath))
        return false;

    // With an unknown interface the type stays 0, which matches neither the FTP test nor the GPIB
    // steps below.
    unsigned short iType = 0;
    if (!getInterfaceType(&iType))
        iType = 0;
    // A file of exactly 4194304 bytes still goes as a VISA block; FTP needs one byte more, a known
    // host name, the setting and an FTP path.
    if ((iType == VI_INTF_VXI || iType == VI_INTF_TCPIP) && lSize > s_lFtpThreshold && !m_sHostName.isEmpty()
        && m_bFtpEnabled && !getFtpPath().isEmpty()) {
        const bool bSent = uploadBinaryFileFtp(sLocalPath, sRemotePath);
        // checkErr() stands first so that it runs even when the FTP upload failed.
        return checkErr() && bSent;
    }
    visafn::GetAttribute::Pointer pfGetAttribute;
    visafn::SetAttribute::Pointer pfSetAttribute;
    visafn::Write::Pointer pfWrite;
    if (!lookUp<visafn::GetAttribute, visafn::SetAttribute, visafn::Write>(pfGetAttribute, pfSetAttribute, pfWrite))
        return false;

    QString sDrive, sDir, sFileName, sBaseName, sExtension;
    splitPath(sRemotePath, sDrive, sDir, sFileName, sBaseName, sExtension);
    const QString sFolder = sDrive + sDir;
    QList<DirEntry> cEntries;
    if (!readDirectory(cEntries, sFolder))
        return false;
    processNonUserEvents();
    for (const DirEntry& cEntry : cEntries) {
        // A file of the same name is deleted before the data goes out; a directory of that name is
        // left alone. The comparison is case-sensitive.
        if (cEntry.sType != QLatin1String("DIR") && cEntry.sName == sFileName) {
            if (!Write(QStringLiteral(":MMEM:DEL '") + sFolder + cEntry.sName + QStringLiteral("'; *OPC?")))
                return false;
            break;
        }
    }

    emit ProgressUpdate(0);
    processNonUserEvents();
    QFile cFile(sLocalPath);
    if (!cFile.open(QIODevice::ReadOnly))
        return Tracer::Error(tr("Error opening local input file."));
    debugLine(tr("Transfer block size is %1 bytes.").arg(m_lTxBlockSize));
    QByteArray cBuffer(int(m_lTxBlockSize), '\0');

    // File data may hold line feeds, so on GPIB the message has to end by EOI alone. The standard
    // terminator is set again after the last block or in cleanupCommWrite().
    const bool bGpib = iType == VI_INTF_GPIB;
    if (bGpib && !Write(QStringLiteral(":SYST:COMM:GPIB:LTER EOI; *OPC?")))
        return Tracer::Error(tr("Cannot set instrument EOI mode."));
    ViBoolean bEndSetting = VI_TRUE;
    // Were END left on, each viWrite would end the message and the instrument would take the
    // header as a complete command. bEndSetting keeps the earlier state for the restore.
    if (!switchSendEndOff(pfGetAttribute, pfSetAttribute, bEndSetting))
        return false;
    const bool bSavedEnd = bEndSetting != VI_FALSE;

    debugLine(tr("Sending %1 bytes of binary data...").arg(lSize));
    processNonUserEvents();
    const QString sCommand = QStringLiteral(":MMEM:DATA '%1',").arg(sRemotePath) + blockHeader(lSize);
    debugLine(QStringLiteral("VISA >> ") + sCommand);
    const QByteArray cCommand = sCommand.toLatin1();
    ViUInt32 iDone = 0;
    ViStatus iStatus =
        pfWrite(m_iSession, reinterpret_cast<ViConstBuf>(cCommand.constData()), ViUInt32(cCommand.size()), &iDone);
    // Only VI_SUCCESS counts, so a warning status fails the upload as well. No file data has gone
    // out yet; just the open message is closed.
    if (iStatus != VI_SUCCESS) {
        cleanupCommWrite(bSavedEnd, iType);
        return false;
    }

    debugLine(QStringLiteral("VISA >> Sending data"));
    processNonUserEvents();
    const quint64 lTransferStartNs = CClock::nowNs();
    visaio::ProgressClock cProgress(m_iProgressIntervalMs);
    // The order matters: while the block is still open, the instrument would take a delete command
    // for file data.
    auto failed = [&] {
        cleanupCommWrite(bSavedEnd, iType);
        deleteFile(sRemotePath, false);
        return false;
    };
    qint64 lRest = lSize;
    while (lRest > 0) {
        qint64 lBlock = m_lTxBlockSize;
        // With 2500 bytes and a block size of 1000 the writes are 1000, 1000 and 500, and END is
        // set just before the 500. "<=" also catches a rest of exactly one block, which is the
        // last one too.
        if (lRest <= m_lTxBlockSize) {
            debugLine(QStringLiteral("VISA >> Sending last data block."));
            pfSetAttribute(m_iSession, VI_ATTR_SEND_END_EN, VI_TRUE);
            lBlock = lRest;
        }
        const qint64 lRead = cFile.read(cBuffer.data(), lBlock);
        // The header has already promised lSize bytes, so a file that became shorter meanwhile
        // cannot be finished and the partial remote file is removed.
        if (lRead != lBlock) {
            Tracer::Error(tr("Error: %1 bytes required from input file.").arg(lBlock));
            Tracer::Error(tr("Error: %1 bytes read from file.").arg(qMax<qint64>(lRead, 0)));
            Tracer::Error(tr("Error: %1 bytes remaining for transfer.").arg(lRest));
            return failed();
        }
        iDone = 0;
        iStatus = pfWrite(m_iSession, reinterpret_cast<ViConstBuf>(cBuffer.constData()), ViUInt32(lBlock), &iDone);
        if (iStatus != VI_SUCCESS) {
            traceViError(iStatus);
            return failed();
        }
        if (qint64(iDone) != lBlock) {
            Tracer::Error(tr("The number of bytes to send disagrees with the number of bytes sent."));
            return failed();
        }
        lRest -= lBlock;
        if (cProgress.isDue()) {
            // With 2000 bytes in all and 500 left this gives 75. The events run without the input
            // filter here, so that a user's cancel can arrive before checkUserBreak().
            emit ProgressUpdate(int((1.0 - double(lRest) / double(lSize)) * 100.0));
            QCoreApplication::processEvents();
            if (checkUserBreak()) {
                cleanupCommWrite(bSavedEnd, iType);
                deleteFile(sRemotePath, false);
                Tracer::Info(tr("*** Transfer aborted by user."));
                emit signalTransferAbort();
                return false;
            }
        }
    }

    debugLine(QStringLiteral("VISA >> Setting back VI_ATTR_SEND_END_EN attribute."));
    processNonUserEvents();
    iStatus = pfSetAttribute(m_iSession, VI_ATTR_SEND_END_EN, bEndSetting);
    if (iStatus != VI_SUCCESS) {
        traceViError(iStatus);
        return false;
    }
    emit ProgressUpdate(100);
    if (bGpib && !Write(QStringLiteral(":SYST:COMM:GPIB:LTER STAN; *OPC?")))
        return false;
    // The result is not looked at: after the pause, checkErr() decides whether the instrument took
    // the file.
    Write(QStringLiteral("*OPC?"));
    CClock::sleepMs(s_iClosingPauseMs);
    if (!checkErr())
        return false;
    const qint64 lMs = elapsedMs(lTransferStartNs);
    if (lMs > 0)
        debugLine(tr("Transfer rate was %1 bytes/s.").arg(qint64(double(lSize) / (double(lMs) / 1000.0))));
    processNonUserEvents();
    return true;
}

// Brings the session back after a broken upload. bSendEnd is the END state from before the upload.
// The results of the single steps are ignored, so that one failing step does not keep the later
// ones from being tried.
void VisaDevice::cleanupCommWrite(bool bSendEnd, int iInterfaceType)
{
    if (!m_cVisaLibrary.isLoaded()) {
        Tracer::Error(tr("VISA Library is not loaded."));
        return;
    }
    visafn::SetAttribute::Pointer pfSetAttribute;
    visafn::Write::Pointer pfWrite;
    visafn::Clear::Pointer pfClear;
    if (!lookUp<visafn::SetAttribute, visafn::Write, visafn::Clear>(pfSetAttribute, pfWrite, pfClear))
        return;
    // One blank with END closes the open message.
    pfSetAttribute(m_iSession, VI_ATTR_SEND_END_EN, VI_TRUE);
    ViUInt32 iDone = 0;
    pfWrite(m_iSession, reinterpret_cast<ViConstBuf>(" "), 1, &iDone);
    pfClear(m_iSession);
    checkErr();
    Write(QStringLiteral("*CLS"));
    // Restored only after "*CLS" went out, which needs END to be a complete message itself.
    pfSetAttribute(m_iSession, VI_ATTR_SEND_END_EN, bSendEnd ? VI_TRUE : VI_FALSE);
    if (iInterfaceType == VI_INTF_GPIB)
        Write(QStringLiteral(":SYST:COMM:GPIB:LTER STAN; *OPC?"));
}

// Reads "#", a digit count, the length and then the data, and commits the local file last. Each
// return before the commit leaves the data uncommitted.
bool VisaDevice::downloadBinaryFile(const QString& sLocalPath, const QString& sRemotePath)
{
    m_bCancel = false;
    if (!checkTransferPaths(sLocalPath, sRemotePath))
        return false;
    BlockReadFns cFns;
    if (!prepareBlockRead(cFns))
        return false;
    if (!isSafeMmemText(sRemotePath))
        return false;
    debugLine(tr("Copying file from instrument to local file system."));
    debugLine(QStringLiteral("Source   \t: ") + sRemotePath);
    debugLine(QStringLiteral("Destination \t: ") + sLocalPath);
    debugLine(QStringLiteral("R/W Timeout \t: ") + QStringLiteral("%1 ms").arg(timeout()));

    // Written aside and committed only when the whole block arrived: a failed
    // download leaves an existing local file as it was.
    CSafeFile cFile(sLocalPath);
    if (!cFile.open(QIODevice::WriteOnly))
        return Tracer::Error(tr("Cannot open local file for writing."));
    emit ProgressUpdate(0);
    if (!Write(QStringLiteral(":MMEM:DATA? '") + sRemotePath + '\'')) {
        cFns.pfClear(m_iSession);
        return Tracer::Error(tr("Cannot query file from instrument."));
    }
    // The device clear comes before the message because the rest of the block may still be waiting
    // in the instrument and would be read as the answer to the next query.
    auto refuse = [&](const QString& sText) {
        cFns.pfClear(m_iSession);
        return Tracer::Error(sText);
    };
    qint64 lReceived = 0;
    quint64 lTransferStartNs = 0;
    // A data byte equal to the termination character would end a read early, so the whole block is
    // read with that character off.
    const bool bRead = withTermCharOff(cFns, [&] {
        char szStart[2] = {};
        ViUInt32 iDone = 0;
        ViStatus iStatus = readInto(cFns, szStart, 2, iDone);
        if (!visaio::isAcceptedReadStatus(iStatus)) {
            refuse(tr("Reading start character failed."));
            traceViError(iStatus);
            return false;
        }
        if (iDone < 2 || szStart[0] != '#' || szStart[1] < '0' || szStart[1] > '9')
            return refuse(tr("Invalid or no character received from instrument. Expected character was '#'."));
        // For "#41024" the first read takes "#4", iDigits is 4, and the next four characters make
        // lLength 1024.
        const ViUInt32 iDigits = ViUInt32(szStart[1] - '0');
        QByteArray cDigits;
        if (iDigits > 0) {
            if (!readLengthDigits(cFns, iDigits, cDigits, iStatus)) {
                cFns.pfClear(m_iSession);
                return Tracer::Error(tr("Reading length information failed."));
            }
            if (ViUInt32(cDigits.size()) != iDigits)
                return refuse(tr("Invalid length data received from instrument."));
        }
        qint64 lLength = 0;
        if (!visaio::parseDigits(cDigits, lLength) || lLength <= 0)
            return refuse(tr("Invalid length information received from instrument."));

        debugLine(tr("Reading %1 bytes.").arg(lLength));
        lTransferStartNs = CClock::nowNs();
        debugLine(tr("Read block size is %1 bytes.").arg(m_lTxBlockSize));
        QByteArray cBuffer(int(m_lTxBlockSize), '\0');
        visaio::ProgressClock cProgress(m_iProgressIntervalMs);
        int iShortReads = 0;
        qint64 lRest = lLength;
        while (lRest > 0) {
            // Never asks beyond the block, so the terminator behind the data stays for the
            // separate read at the end.
            const ViUInt32 iAsk = ViUInt32(qMin(lRest, m_lTxBlockSize));
            iStatus = readInto(cFns, cBuffer.data(), iAsk, iDone);
            if (!visaio::isAcceptedReadStatus(iStatus)) {
                cFns.pfClear(m_iSession);
                Tracer::Error(tr("Reading binary data block failed."));
                Tracer::Error(tr("%1 bytes already received.").arg(lReceived));
                Tracer::Error(tr("%1 bytes remaining.").arg(lRest));
                traceViError(iStatus);
                return false;
            }
            // Short data is kept: with 600 of 1000 bytes received, the 600 are written, lRest
            // falls by 600 and the next read goes on from there.
            if (iDone == iAsk) {
                iShortReads = 0;
            } else if (iShortReads < s_iMaxShortReads) {
                debugLine(tr("viRead() has returned less bytes than expected. Retrying..."));
                ++iShortReads;
            } else {
                cFns.pfClear(m_iSession);
                Tracer::Error(tr("viRead(): Binary data transfer incomplete."));
                Tracer::Error(tr("viRead(): Received %1 bytes but expected %2 bytes.").arg(iDone).arg(iAsk));
                Tracer::Error(tr("%1 bytes received.").arg(iDone));
                // The index is unsigned, so iDone - 6 would wrap around below 6 bytes.
                if (iDone >= 6) {
                    QString sLast;
                    for (ViUInt32 i = iDone - 6; i < iDone; ++i)
                        sLast += QString::asprintf("%02X ", unsigned(static_cast<unsigned char>(cBuffer.at(int(i)))));
                    Tracer::Error(tr("Last received data: ") + sLast);
                }
                traceViError(iStatus);
                return false;
            }
            if (cFile.write(cBuffer.constData(), iDone) != qint64(iDone))
                return refuse(tr("Writing data to local file failed."));
            lRest -= iDone;
            if (cProgress.isDue()) {
                emit ProgressUpdate(int((1.0 - double(lRest) / double(lLength)) * 100.0));
                QCoreApplication::processEvents();
                // Clear first, to drop the unsent rest of the block, then read the errors and
                // reset the status. The remote file stays.
                if (checkUserBreak()) {
                    cFns.pfClear(m_iSession);
                    checkErr();
                    Write(QStringLiteral("*CLS"));
                    Tracer::Info(tr("*** Transfer aborted by user."));
                    emit signalTransferAbort();
                    return false;
                }
            }
            lReceived += iDone;
        }
        return true;
    });
    if (!bRead)
        return false;
    char cEnd = 0;
    ViUInt32 iDone = 0;
    // Takes the one byte that follows the block. If it is missing, that is logged, but the result
    // still depends on checkErr().
    const ViStatus iStatus = readInto(cFns, &cEnd, 1, iDone);
    if (!visaio::isAcceptedReadStatus(iStatus)) {
        cFns.pfClear(m_iSession);
        Tracer::Error(tr("No terminating character received."));
        traceViError(iStatus);
    }
    emit ProgressUpdate(100);
    if (!checkErr())
        return false;
    // Comes after checkErr(), so an error reported by the instrument also leaves the old local
    // file in place.
    if (!cFile.commit())
        return Tracer::Error(tr("Writing data to local file failed."));
    const qint64 lMs = elapsedMs(lTransferStartNs);
    if (lMs > 0) {
        // Cut to one decimal, not rounded: 1000000 bytes in 3000 ms are 325.52 and show as 325.5.
        const double dRate = std::floor(double(lReceived) / 1024.0 / (double(lMs) / 1000.0) * 10.0) / 10.0;
        debugLine(tr("Transfer rate was %1 kB/s.").arg(QString::asprintf("%3.1f", dRate)));
    }
    return true;
}
