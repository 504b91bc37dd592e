// Files, data lists and control lists to older signal generators as one
// definite-length block each.
#include "VisaCalls.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Bytes read from the file and passed to VISA per write. DAWK_UploadBinary sizes its stack buffer
// with it, so a much larger value also costs stack.
const qint64 s_lChunk = 2048;
// Nine length digits are the most a block header "#<d><length>" holds.
const qint64 s_lMaxBlockBytes = 999999999;
// VISA time-out while DAWK_UploadWaveform waits for the answer to "ARB:STAT ON; *OPC?".
const int s_iArbTimeoutMs = 10000;

// Builds the command up to the point where the raw bytes start. Kind 1 is a data list, kind 2 a
// control list, and other values store a file. 5000 bytes give "#45000": four length digits, then
// the length. The list commands carry no name, so sRemoteFile is ignored for them and the list
// must have been selected beforehand.
QString blockCommand(int iKind, const QString& sRemoteFile, qint64 lSize)
{
    const QString sLength = QStringLiteral("#%1%2").arg(visaio::decimalDigits(lSize)).arg(lSize);
    switch (iKind) {
    case 1:
        return QStringLiteral("SOUR:DM:DLIS:DATA ") + sLength;
    case 2:
        return QStringLiteral("SOUR:DM:CLIS:DATA ") + sLength;
    default:
        return QStringLiteral("MMEM:DATA '%1',").arg(sRemoteFile) + sLength;
    }
}

} // namespace

// Logs a notice if the file name is already in the instrument's catalogue. A match does not stop
// the upload; the result is false only when the catalogue cannot be read for a reason other than
// 469.
bool VisaDevice::noteExistingFile(const QString& sRemoteFile)
{
    QString sDrive, sDir, sFileName, sBaseName, sExtension;
    splitPath(sRemoteFile, sDrive, sDir, sFileName, sBaseName, sExtension);
    QString sAnswer;
    if (!Read(QStringLiteral(":MMEM:CAT?"), sAnswer)) {
        // The instrument says why in its error queue; 469 is an empty or missing folder.
        checkErr();
        if (!getLastErrText().contains(QLatin1String("469")))
            return Tracer::Error(tr("Cannot read file list from instrument."));
        sAnswer.clear();
    }
    // The numbers ahead of the first quote are skipped. With no quote there are no entries, which
    // also covers the answer cleared above.
    const int iFirstQuote = sAnswer.indexOf(QLatin1Char('"'));
    if (iFirstQuote < 0)
        return true;
    // Splitting at the three characters "," keeps the commas inside an entry. From
    // "A.WV,WAV,300","B.WV,WAV,20" the first piece is "A.WV,WAV,300 with its opening quote, which
    // is removed below, and its first field A.WV is compared.
    const QStringList pszItems = sAnswer.mid(iFirstQuote).split(QStringLiteral("\",\""));
    for (QString sItem : pszItems) {
        sItem.remove(QLatin1Char('"'));
        if (sItem.section(QLatin1Char(','), 0, 0) == sFileName) {
            Tracer::Info(tr("Overwriting existing file."));
            break;
        }
    }
    return true;
}

// Puts the session back after a failed upload. Steps that fail are logged and the next one still
// runs, since the caller reports failure in either case. The device clear has to come first, or
// the GPIB command at the end would be swallowed as block data.
void VisaDevice::restoreAfterFailedUpload(visafn::SetAttribute::Pointer pfSetAttribute, ViBoolean bEnd, bool bGpib,
                                          bool bBlockOpen)
{
    // A block cut short would take every later command as its data: a device clear ends it.
    visafn::Clear::Pointer pfClear;
    if (bBlockOpen && lookUp<visafn::Clear>(pfClear)) {
        const ViStatus iStatus = pfClear(m_iSession);
        if (iStatus != VI_SUCCESS)
            traceViError(iStatus);
    }
    const ViStatus iStatus = pfSetAttribute(m_iSession, VI_ATTR_SEND_END_EN, bEnd);
    if (iStatus != VI_SUCCESS) {
        Tracer::Error(tr("Cannot set VI_ATTR_SEND_END_EN back after the failed transfer."));
        traceViError(iStatus);
    }
    // Sent after the END setting is back: commandBytes adds a newline just for sockets, so on GPIB
    // the END indicator is what finishes this command.
    if (bGpib && !Write(QStringLiteral(":SYST:COMM:GPIB:LTER STAN; *OPC?")))
        Tracer::Error(tr("Cannot set the instrument's line termination back after the failed transfer."));
}

// Sends header and file content as one message spread over several VISA writes. Checks that change
// nothing on the instrument come first; once END is switched off, failures leave through failed(),
// which undoes the settings.
bool VisaDevice::DAWK_UploadBinary(const QString& sLocalFile, const QString& sRemoteFile, int iKind)
{
    if (!checkTransferPaths(sLocalFile, sRemoteFile))
        return false;
    visafn::GetAttribute::Pointer pfGetAttribute;
    visafn::SetAttribute::Pointer pfSetAttribute;
    visafn::Write::Pointer pfWrite;
    if (!lookUp<visafn::GetAttribute, visafn::SetAttribute, visafn::Write>(pfGetAttribute, pfSetAttribute, pfWrite))
        return false;
    const qint64 lSize = QFileInfo(sLocalFile).size();
    // QFileInfo reports size 0 for a file that does not exist, so that case ends here too.
    if (lSize <= 0)
        return Tracer::Error(tr("Local file has zero size."));
    if (lSize > s_lMaxBlockBytes)
        return Tracer::Error(tr("Local file '%1' has %2 bytes; a block transfer takes at most %3 bytes.")
                                 .arg(sLocalFile)
                                 .arg(lSize)
                                 .arg(s_lMaxBlockBytes));
    // The name is checked before it is placed between single quotes in a command, and the
    // catalogue is queried before any transfer setting changes.
    if (!isSafeMmemText(sRemoteFile) || !noteExistingFile(sRemoteFile))
        return false;

    emit ProgressUpdate(0);
    QFile cFile(sLocalFile);
    if (!cFile.open(QIODevice::ReadOnly))
        return Tracer::Error(tr("Error opening local input file."));

    unsigned short iType = 0;
    // If the interface type cannot be read, the session is treated as not being GPIB and no
    // terminator commands are sent.
    const bool bGpib = getInterfaceType(&iType) && iType == VI_INTF_GPIB;
    if (bGpib && !Write(QStringLiteral(":SYST:COMM:GPIB:LTER EOI; *OPC?")))
        return Tracer::Error(tr("Cannot set instrument EOI mode."));
    // VI_TRUE is VISA's default and is what gets restored if the current setting cannot be read.
    ViBoolean bEndSetting = VI_TRUE;
    ViStatus iStatus = pfGetAttribute(m_iSession, VI_ATTR_SEND_END_EN, &bEndSetting);
    // With END off, the instrument does not take the end of the header or of a chunk for the end
    // of the message.
    if (iStatus == VI_SUCCESS)
        iStatus = pfSetAttribute(m_iSession, VI_ATTR_SEND_END_EN, VI_FALSE);
    bool bBlockOpen = false;
    // Captures by reference, so it sees bBlockOpen as it is at the time of the call: the device is
    // cleared only for failures after the header write was begun.
    auto failed = [&] {
        restoreAfterFailedUpload(pfSetAttribute, bEndSetting, bGpib, bBlockOpen);
        return false;
    };
    if (iStatus != VI_SUCCESS) {
        traceViError(iStatus);
        return failed();
    }

    const QString sHeader = blockCommand(iKind, sRemoteFile, lSize);
    Tracer::Info(QStringLiteral("VISA >> '") + sHeader + QStringLiteral("...'"));
    const QByteArray cHeader = sHeader.toLatin1();
    // Set before the write, because a write that fails may already have delivered part of the
    // header.
    bBlockOpen = true;
    ViUInt32 iDone = 0;
    iStatus = pfWrite(m_iSession, reinterpret_cast<ViConstBuf>(cHeader.constData()), ViUInt32(cHeader.size()), &iDone);
    if (iStatus != VI_SUCCESS) {
        traceViError(iStatus);
        return failed();
    }

    char szBuffer[s_lChunk];
    qint64 lRest = lSize;
    int iLastPercent = 0;
    while (lRest > 0) {
        const qint64 lChunk = qMin(lRest, s_lChunk);
        // END must accompany the last byte, so it is switched on before the last chunk. A
        // 5000-byte file goes out as 2048, 2048 and 904 bytes; with 4096 bytes the second full
        // chunk is already the last.
        if (lChunk == lRest)
            pfSetAttribute(m_iSession, VI_ATTR_SEND_END_EN, VI_TRUE);
        const qint64 lRead = cFile.read(szBuffer, lChunk);
        // The header has promised lSize bytes, so a file that became shorter or unreadable in the
        // meantime cannot be finished. A read error returns -1, which is logged as 0 bytes.
        if (lRead != lChunk) {
            Tracer::Error(tr("Error: %1 bytes required from input file.").arg(lChunk));
            Tracer::Error(tr("Error: %1 bytes read from file.").arg(qMax<qint64>(lRead, 0)));
            Tracer::Error(tr("Error: %1 bytes remaining for transfer.").arg(lRest));
            return failed();
        }
        iDone = 0;
        iStatus = pfWrite(m_iSession, reinterpret_cast<ViConstBuf>(szBuffer), ViUInt32(lChunk), &iDone);
        if (iStatus != VI_SUCCESS) {
            traceViError(iStatus);
            return failed();
        }
        if (qint64(iDone) != lChunk) {
            Tracer::Error(tr("The number of bytes to send disagrees with the number of bytes sent."));
            return failed();
        }
        lRest -= lChunk;
        // For 5000 bytes the values are 40, 81 and 100. The signal is emitted only when the whole
        // number changes, which spares listeners repeated values on large files.
        const int iPercent = int((1.0 - double(lRest) / double(lSize)) * 100.0);
        if (iPercent != iLastPercent) {
            emit ProgressUpdate(iPercent);
            iLastPercent = iPercent;
        }
    }

    iStatus = pfSetAttribute(m_iSession, VI_ATTR_SEND_END_EN, bEndSetting);
    if (iStatus != VI_SUCCESS) {
        traceViError(iStatus);
        return failed();
    }
    emit ProgressUpdate(100);
    if (bGpib && !Write(QStringLiteral(":SYST:COMM:GPIB:LTER STAN; *OPC?")))
        return false;
    // VISA reports just the transport; an instrument that rejected the data says so in its error
    // queue.
    if (!checkErr())
        return false;
    Tracer::Info(tr("Transfer complete."));
    return true;
}

// Stores the file and, if bActivate is set, selects it and switches the ARB on. A failure in those
// later steps returns false although the file is already on the instrument.
bool VisaDevice::DAWK_UploadWaveform(const QString& sLocalFile, const QString& sRemoteFile, bool bActivate)
{
    Tracer::Info(tr("Sending waveform file '%1'").arg(sLocalFile));
    if (!m_bOpen)
        return Tracer::Error(s_Msg_DevNotOpen);
    visafn::GetAttribute::Pointer pfGetAttribute;
    visafn::SetAttribute::Pointer pfSetAttribute;
    // Looked up before the upload, so that a missing function is noticed before any data is sent.
    if (!lookUp<visafn::GetAttribute, visafn::SetAttribute>(pfGetAttribute, pfSetAttribute))
        return false;
    if (!DAWK_UploadBinary(sLocalFile, sRemoteFile, 0))
        return false;
    if (!bActivate)
        return true;
    if (!Write(QStringLiteral("ARB:WAV:SEL '") + sRemoteFile + QStringLiteral("'; *OPC?"))) {
        Tracer::Info(tr("Error selecting waveform."));
        return false;
    }
    ViUInt32 iSavedTimeout = 0;
    ViStatus iStatus = pfGetAttribute(m_iSession, VI_ATTR_TMO_VALUE, &iSavedTimeout);
    // The answer to *OPC? arrives when switching on has finished, so this step gets its own
    // time-out. The saved value is put back on success and on failure.
    if (iStatus == VI_SUCCESS)
        iStatus = pfSetAttribute(m_iSession, VI_ATTR_TMO_VALUE, ViAttrState(ViUInt32(s_iArbTimeoutMs)));
    if (iStatus != VI_SUCCESS) {
        traceViError(iStatus);
        return false;
    }
    if (!Write(QStringLiteral("ARB:STAT ON; *OPC?"))) {
        Tracer::Info(tr("Error activating ARB."));
        pfSetAttribute(m_iSession, VI_ATTR_TMO_VALUE, ViAttrState(iSavedTimeout));
        return false;
    }
    iStatus = pfSetAttribute(m_iSession, VI_ATTR_TMO_VALUE, ViAttrState(iSavedTimeout));
    if (iStatus != VI_SUCCESS) {
        traceViError(iStatus);
        return false;
    }
    return true;
}

// Shared by data and control lists. The list is selected first because the data command that
// follows does not name it.
bool VisaDevice::uploadDawkList(const QString& sLocalFile, const QString& sListName, bool bControlList)
{
    Tracer::Info((bControlList ? tr("Sending control list file '%1'") : tr("Sending data list file '%1'"))
                     .arg(sLocalFile));
    if (!m_bOpen)
        return Tracer::Error(s_Msg_DevNotOpen);
    if (!isSafeMmemText(sListName))
        return false;
    const QString sNode = bControlList ? QStringLiteral("CLIS") : QStringLiteral("DLIS");
    if (!Write(QStringLiteral("SOUR:DM:%1:SEL '").arg(sNode) + sListName + QStringLiteral("'; *OPC?")))
        return Tracer::Error(bControlList ? tr("Error selecting control list.") : tr("Error selecting data list."));
    return DAWK_UploadBinary(sLocalFile, sListName, bControlList ? 2 : 1);
}

// The unnamed flag is accepted but has no effect; the same holds for DAWK_UploadCtlList.
bool VisaDevice::DAWK_UploadDataList(const QString& sLocalFile, const QString& sListName, bool)
{
    return uploadDawkList(sLocalFile, sListName, false);
}

bool VisaDevice::DAWK_UploadCtlList(const QString& sLocalFile, const QString& sListName, bool)
{
    return uploadDawkList(sLocalFile, sListName, true);
}
