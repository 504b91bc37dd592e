// The control bytes of a waveform: a binary control list, transition lists
// and the completion of the marker stream at the waveform tag.
#include "BufferedIO.h"
#include "CWvFileReader.h"
#include "WvFormat.h"

#include "Tracer.h"

namespace {

// Builds the marker stream, which holds one byte of control bits per sample. readControlList
// writes it from a binary list, readTransitionList merges a single bit from a textual list into
// the bytes already there, and completeMarkerStream extends it to the full length. They share
// m_lMarkerLength, the number of bytes written, and m_iMarkerLast, the value of the last one. Both
// list readers restart the stream at its beginning and leave it behind its last byte when they
// succeed, which the final completion relies on for appending.
QString tr(const char* pszText)
{
    return VkFileIO::tr(pszText);
}

bool isDebugOn()
{
    return Tracer::isEnabled(Tracer::LevelDebug);
}

} // namespace

// Repeats the last byte, so each marker holds its final state to the end: with 10 bytes written
// and a control length of 12, two more follow. Having no marker stream is no error. The member
// itself is the loop counter and stays in step with the bytes written if a write fails.
bool CWvFileReader::completeMarkerStream()
{
    BufferedIO* pMarkers = m_cData.pMarkerStream;
    if (!pMarkers || m_lMarkerLength >= m_cData.lControlLength)
        return true;
    Tracer::Info(tr("Finalizing marker stream up to position %1 using value 0x%2")
                     .arg(m_cData.lControlLength)
                     .arg(m_iMarkerLast, 0, 16));
    for (; m_lMarkerLength < m_cData.lControlLength; ++m_lMarkerLength) {
        if (!pMarkers->write(char(m_iMarkerLast)))
            return Tracer::Error(tr("Writing marker stream failed at position %1").arg(m_lMarkerLength));
    }
    return true;
}

// Needs a marker stream and the sample count in m_cData, so the count has to be known before this
// tag is read. Bytes are written without reading the old ones, so bits from earlier lists are
// replaced and not merged.
bool CWvFileReader::readControlList(const QString& sName)
{
    BufferedIO* pMarkers = m_cData.pMarkerStream;
    const QString sRest = sName.mid(int(qstrlen(wvformat::TAG_CONTROL_LIST_WIDTH)));
    bool bNumber = false;
    const int iWidth = sRest.section(QLatin1Char('-'), 0, 0).toInt(&bNumber);
    if (!bNumber || (iWidth != 4 && iWidth != 8))
        return Tracer::Error(tr("Currently only 'CONTROL LIST WIDTH4' and 'CONTROL LIST WIDTH8' is supported."));
    Tracer::Info(tr("Creating marker stream from 'CONTROL LIST WIDTH%1' tag.").arg(iWidth));
    const qint64 lLength = sRest.section(QLatin1Char('-'), 1).toLongLong(&bNumber, 10);
    if (!bNumber || lLength < 1)
        return Tracer::Error(tr("'CONTROL LIST WIDTH%1' does not contain valid length information.").arg(iWidth));
    // The length includes the "#" before the data, so a name ending in "WIDTH4-501" announces 500
    // data bytes.
    const qint64 lData = lLength - 1;
    const qint64 lSamples = m_cData.lSamples;
    // At width 4 a byte holds two samples, and the last half may be unused: 500 bytes fit 1000 or
    // 999 samples.
    if (iWidth == 4 && lSamples != 2 * lData && lSamples != 2 * lData - 1)
        return Tracer::Error(
            tr("Data length in 'CONTROL LIST WIDTH4' (%1) and 'SAMPLES' (%2) disagree.").arg(lData).arg(lSamples));
    if (iWidth == 8) {
        m_cData.bExtendedLists = true;
        if (lSamples != lData)
            return Tracer::Error(
                tr("Data length in 'CONTROL LIST WIDTH8' (%1) and 'SAMPLES' (%2) disagree.").arg(lData).arg(lSamples));
    }
    if (!pMarkers->restartAtBeginning())
        return Tracer::Error(tr("Restarting marker data stream failed."));
    QString sHeader;
    bool bTagEnd = false;
    int iConsumed = 0;
    if (!VkFileIO::readTagContentUntilChar(m_cStream, sHeader, '#', bTagEnd, iConsumed))
        return Tracer::Error(tr("Cannot read 'CONTROL LIST WIDTH4'"));
    // The "#" must follow the colon directly, since exactly one byte was subtracted from the
    // length above.
    if (iConsumed != 1 || !sHeader.isEmpty() || bTagEnd)
        return Tracer::Error(tr("Expected format 'CONTROL LIST WIDTH4-<length>:#<data>'"));
    const QString sMissing = tr("Cannot read data from CONTROL LIST WIDTH%1 tag.").arg(iWidth);
    // The data are read by their count, so that no more is written than the file holds.
    if (lData > bytesLeft())
        return Tracer::Error(sMissing);

    qint64 lWritten = 0;
    quint8 iLast = 0;
    // Counts and remembers locally; the members take over these values once the whole list has
    // proved valid.
    auto put = [&](quint8 iValue) {
        ++lWritten;
        iLast = iValue;
        return pMarkers->write(char(iValue));
    };
    for (qint64 i = 0; i < lData; ++i) {
        char cByte = 0;
        if (m_cStream.readRawData(&cByte, 1) != 1)
            return Tracer::Error(sMissing);
        const quint8 iByte = quint8(cByte);
        bool bOk = true;
        if (iWidth == 8) {
            bOk = put(iByte);
        } else {
            // The upper half of the byte is the earlier sample. With an odd sample count the lower
            // half of the last byte is left out: 500 bytes then give 2 * 499 + 1 = 999 samples.
            bOk = put(quint8(iByte >> 4));
            if (bOk && !(i == lData - 1 && (lSamples & 1)))
                bOk = put(quint8(iByte & 0x0F));
        }
        if (!bOk)
            return Tracer::Error(tr("Cannot write to marker file."));
    }
    char cEnd = 0;
    if (m_cStream.readRawData(&cEnd, 1) != 1)
        return Tracer::Error(sMissing);
    // A bracket directly behind the counted bytes confirms that the announced length was right.
    if (cEnd != '}')
        return Tracer::Error(
            tr("CONTROL LIST WIDTH%1 has incorect length or closing bracket is missing.").arg(iWidth));
    m_lMarkerLength = lWritten;
    m_iMarkerLast = iLast;
    return true;
}

// Handles one byte at the stream's current position, which has to be lPos, so calls must follow
// each other without gaps after a restart. lTarget serves the error message alone.
bool CWvFileReader::markValue(qint64 lPos, quint8 iValue, quint8 iBit, qint64 lTarget)
{
    BufferedIO* pMarkers = m_cData.pMarkerStream;
    quint8 iByte = 0;
    if (lPos < m_lMarkerLength) {
        if (!pMarkers->read(iByte)) {
            Tracer::Error(tr(" Cannot read from marker file at position %1").arg(lPos));
            Tracer::Error(tr("       Previously written bytes: %1").arg(m_lMarkerLength));
            return Tracer::Error(tr("       Target position: %1").arg(lTarget));
        }
        // Within the bytes already written, bits are added and never cleared, so the other lists'
        // bits survive.
        iByte |= iValue;
    } else {
        // Behind the written end, the other bits carry on from the last byte and iBit alone takes
        // the new value: 0x03 with iBit 0x02 and value 0 becomes 0x01.
        iByte = quint8((m_iMarkerLast & ~iBit) | iValue);
    }
    if (!pMarkers->write(char(iByte)))
        return Tracer::Error(tr(" Cannot write to marker file at position %1").arg(lPos));
    m_lMarkerLength = qMax(m_lMarkerLength, lPos + 1);
    // Also true when an existing last byte was changed, so bytes appended later carry the merged
    // bits on.
    if (lPos + 1 == m_lMarkerLength)
        m_iMarkerLast = iByte;
    return true;
}

// Takes the stream from lPos to its end after the last transition. A bit still set there stays set
// in the remaining bytes; otherwise they pass through unchanged.
bool CWvFileReader::finishTransitionList(qint64 lPos, quint8 iValue, quint8 iBit)
{
    BufferedIO* pMarkers = m_cData.pMarkerStream;
    if (isDebugOn())
        Tracer::Debug(tr("MARKER LIST finished with value 0x%1 at pos. %2").arg(iValue, 0, 16).arg(lPos));
    if (iValue != 0 && lPos < m_lMarkerLength) {
        if (isDebugOn())
            Tracer::Debug(tr("Completing marker trace up to pos. %1").arg(m_lMarkerLength));
        for (qint64 x = lPos; x < m_lMarkerLength; ++x) {
            if (!markValue(x, iBit, iBit, m_lMarkerLength))
                return false;
        }
        return true;
    }
    // Read and written back, so that the stream ends behind its last byte.
    for (qint64 x = lPos; x < m_lMarkerLength; ++x) {
        quint8 iByte = 0;
        if (!pMarkers->read(iByte))
            return Tracer::Error(tr("Reading marker stream failed at position %1").arg(x));
        if (!pMarkers->write(char(iByte)))
            return Tracer::Error(tr("Writing marker stream failed at position %1").arg(x));
    }
    return true;
}

// Entries have the form position:state. "0:1;10:0;20:1" sets the bit in bytes 0 to 9, adds nothing
// in 10 to 19 and sets it again from 20 on.
bool CWvFileReader::readTransitionList(const QString& sName)
{
    using namespace wvformat;
    quint8 iBit = 0;
    QString sLine;
    if (sName.startsWith(QLatin1String(TAG_MARKER_LIST))) {
        bool bNumber = false;
        const int iMarker = sName.mid(sName.indexOf(QLatin1String("LIST")) + 4).simplified().toInt(&bNumber);
        if (!bNumber || iMarker < 1 || iMarker > 4)
            return Tracer::Error(tr("Invalid MARKER LIST tag. Valid index range is 1-4."));
        // Markers 1 to 4 use the bits 0x01, 0x02, 0x04 and 0x08.
        iBit = quint8(1u << (iMarker - 1));
        if (isDebugOn())
            sLine = tr("Processing Marker %1 stream...").arg(iMarker);
    } else {
        const struct { const char* pszName; quint8 iBit; } aLists[] = {
            { TAG_BURST_LIST, CONTROL_BURST }, { TAG_LEVATT_LIST, CONTROL_LEVATT1 },
            { TAG_CWMODE_LIST, CONTROL_CWMODE }, { TAG_HOP_LIST, CONTROL_HOP },
        };
        for (const auto& cList : aLists) {
            if (sName == QLatin1String(cList.pszName))
                iBit = cList.iBit;
        }
        m_cData.bExtendedLists = true;
        if (isDebugOn())
            sLine = tr("Processing %1 stream...").arg(sName);
    }
    if (!sLine.isEmpty())
        Tracer::Debug(sLine);

    if (!m_cData.pMarkerStream->restartAtBeginning())
        return Tracer::Error(tr("Restarting marker data stream failed."));
    int iBitNumber = 0;
    // Ends because iBit has exactly one bit set, so the name must belong to a marker list or to
    // one in the table above.
    while ((1u << iBitNumber) != iBit)
        ++iBitNumber;
    // A file cannot hold more samples than its size allows, which keeps a wrong position from
    // inflating the marker stream.
    const qint64 lLastPos = m_lFileSize / s_iSampleBytes;
    qint64 lNext = 0;   // p: the next position this list handles
    quint8 iValue = 0;  // r: the bit value in force
    for (;;) {
        QString sEntry;
        bool bTagEnd = false;
        int iConsumed = 0;
        if (!VkFileIO::readTagContentUntilChar(m_cStream, sEntry, ';', bTagEnd, iConsumed))
            return Tracer::Error(tr("Error in MARKER LIST tag."));
        if (sEntry.isEmpty())
            break;
        const QString sQuoted = QStringLiteral("'") + sName + QStringLiteral("' -> '") + sEntry + QStringLiteral("'");
        if (!sEntry.contains(QLatin1Char(':'))) {
            Tracer::Error(tr("Unsupported MARKER LIST format. Use transition format."));
            return Tracer::Error(sQuoted);
        }
        bool bPos = false;
        bool bState = false;
        // Of a position written as a range the start is used: "100-199" gives 100.
        qint64 lPos = sEntry.section(QLatin1Char(':'), 0, 0).trimmed().section(QLatin1Char('-'), 0, 0).trimmed()
                          .toLongLong(&bPos, 10);
        const int iState = sEntry.section(QLatin1Char(':'), 1, 1).trimmed().toInt(&bState, 10);
        if (!bPos || !bState) {
            Tracer::Error(tr("Invalid MARKER LIST tag data."));
            return Tracer::Error(sQuoted);
        }
        if (lPos < 0)
            return Tracer::Error(tr("Marker position cannot be zero."));
        // lNext - 1 is the last position handled. Naming it again is allowed, going back further
        // is not.
        if (lPos < lNext - 1) {
            Tracer::Error(tr("Marker positions seem to go backwards."));
            return Tracer::Error(tr(" old pos. = %1, new pos. = %2").arg(lNext).arg(lPos));
        }
        if (lPos > lLastPos) {
            Tracer::Warning(tr(" Marker position larger than sample count. Truncating to %1").arg(lLastPos));
            lPos = lLastPos;
        }
        if (lPos == lNext - 1) {
            // A repeated position must confirm the state in force. The state is shifted to the
            // list's bit for this: state 1 of marker 3 becomes 0x04.
            if ((qint64(iState) << iBitNumber) != iValue) {
                Tracer::Error(tr(" Same Marker position used with two states."));
                return Tracer::Error(tr(" pos. = %1").arg(lPos));
            }
        } else {
            // The old value fills the gap before iValue changes, because a transition takes effect
            // at its own position.
            for (qint64 x = lNext; x < lPos; ++x) {
                if (!markValue(x, iValue, iBit, lPos))
                    return false;
            }
            // A state other than 1 counts as 0.
            iValue = iState == 1 ? iBit : 0;
            if (!markValue(lPos, iValue, iBit, lPos))
                return false;
            lNext = lPos + 1;
        }
        if (bTagEnd)
            break;
    }
    return finishTransitionList(lNext, iValue, iBit);
}
