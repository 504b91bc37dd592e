// The multi-segment writer: the waveform file with its settings and
// sequencing side files.
#include "BufferedIO.h"
#include "CMsegWriter.h"
#include "WvDate.h"
#include "WvEvents.h"
#include "WvFormat.h"

#include "Tracer.h"

#include <QFileInfo>

#include <cmath>

namespace {

// The first sample byte of a multi-segment file lies here.
constexpr qint64 s_lSampleOffset = 16384;
// A loop lets this many samples pass between two looks at the clock, so the clock call costs
// little per sample.
constexpr int s_iStepSamples = 5000;

// Gives texts used outside VkFileIO the translation context of that class.
QString tr(const char* pszText)
{
    return VkFileIO::tr(pszText);
}

bool isDebugOn()
{
    return Tracer::isEnabled(Tracer::LevelDebug);
}

// Both tables are indexed by the mode value through modeName(), so the order of the words must
// follow the values that eLevelMode and eClockMode take.
const char* const s_apszLevelModes[] = { "UNCHANGED", "EQUALRMS" };
const char* const s_apszClockModes[] = { "UNCHANGED", "HIGHEST", "USER" };

// The mode's word, or null for a mode without one.
template<int N> const char* modeName(const char* const (&apszNames)[N], qint32 iMode)
{
    // A value outside the table, negative ones included, gives null, and the header methods then
    // leave the whole tag out.
    return iMode >= 0 && iMode < N ? apszNames[iMode] : nullptr;
}

// Counts the samples of a loop and tells on every 5001st one to look at the clock.
class CStepCounter
{
public:
    bool due()
    {
        // The first 5000 calls return false, the next returns true and starts again at 0. A loop
        // of 5000 samples or fewer therefore never looks at the clock.
        if (m_iCount < s_iStepSamples) {
            ++m_iCount;
            return false;
        }
        m_iCount = 0;
        return true;
    }

private:
    int m_iCount = 0;
};

} // namespace

// The date tag is made once here, so the files of one run carry the same DATE text. Nothing is
// opened yet. The side file paths may be empty, as writeHeaders() then never opens those files.
CMsegWriter::CMsegWriter(VkFileIO& cOwner, VkFileIO::cMsegWvData& cData, const QDateTime& cNow)
    : m_cOwner(cOwner)
    , m_cData(cData)
    , m_cDate(wvformat::dateTag(cNow))
    , m_lTotal(cData.lSamples)
    , m_cOut(cData.sFileName)
    , m_cInf(cData.sInfFile)
    , m_cSeq(cData.sSeqFile)
{
}

bool CMsegWriter::aborted() const
{
    return Tracer::Error(tr("Action aborted by user."));
}

// Must run before the debug file, the headers and the samples are written, since these read the
// segment list, the starts and m_lTotal that it changes. The segment list must not be empty,
// because last() needs an element; generateMsWvFile() checks that.
void CMsegWriter::addTriggerSegment()
{
    VkFileIO::cMsegWvSegment cTrigger;
    cTrigger.dClock = m_cData.dClock;
    cTrigger.lSamples = m_cData.lTriggerSamples;
    cTrigger.sComment = tr("Trigger Segment");
    cTrigger.dDuration = double(m_cData.lTriggerSamples) / m_cData.dClock;
    cTrigger.lStart = 0;
    cTrigger.bState = true;
    cTrigger.uRepeat = quint32(m_cData.iTriggerRepeat);
    cTrigger.iNextId = -1;
    // The trigger's samples come first in the file, so each start moves by their number: with 1000
    // trigger samples a start of 0 becomes 1000.
    for (VkFileIO::cMsegWvSegment& cSegment : m_cData.cSegments)
        cSegment.lStart += m_cData.lTriggerSamples;
    // Play returns to the first of the caller's segments, which moved up by one.
    qint32& iLastNext = m_cData.cSegments.last().iNextId;
    if (iLastNext == -1)
        iLastNext = 1;
    else if (iLastNext >= 0)
        ++iLastNext;
    m_cData.cSegments.prepend(cTrigger);
    // Only m_lTotal grows. lSamples stays the number of samples to read from the I/Q stream, and
    // the loops over the streams run by it.
    m_lTotal += m_cData.lTriggerSamples;
}

// Drops the directories, so the headers name files without their path. The full path appears only
// in the warning that tagText() logs when it has to replace characters.
QByteArray CMsegWriter::fileName(const QString& sPath) const
{
    return wvformat::tagText(QFileInfo(sPath).fileName(), tr("The file name '%1'").arg(sPath));
}

// Joins the text of fnItem for each segment with commas, in segment order, so that entries at the
// same position in different lists belong to the same segment.
template<typename F> QByteArray CMsegWriter::list(F fnItem) const
{
    QByteArray cList;
    for (int i = 0; i < m_cData.cSegments.size(); ++i) {
        if (i > 0)
            cList += ',';
        cList += fnItem(m_cData.cSegments.at(i), i);
    }
    return cList;
}

QByteArray CMsegWriter::commonHead(const char* pszType, bool bComment) const
{
    QByteArray cHead = QByteArray("{TYPE:") + pszType + "}";
    if (!m_cData.sCopyright.isEmpty())
        cHead += "{COPYRIGHT:" + wvformat::tagText(m_cData.sCopyright, tr("The copyright")) + "}";
    cHead += m_cDate;
    if (bComment && !m_cData.sComment.isEmpty())
        cHead += "{COMMENT:" + wvformat::tagText(m_cData.sComment, tr("The comment")) + "}";
    return cHead;
}

QByteArray CMsegWriter::waveformHeader() const
{
    using Segment = VkFileIO::cMsegWvSegment;
    using wvformat::number;
    QByteArray cHead = commonHead("KUX-MWV,0", true);
    cHead += "{SAMPLES:" + QByteArray::number(m_lTotal) + "}";
    cHead += "{CLOCK:" + number(m_cData.dClock) + "}";
    cHead += "{CONTROL LENGTH:" + QByteArray::number(m_lTotal) + "}";
    // Without a settings file the tag is still written, with an empty value.
    cHead += "{MWV_SEGMENT_SETTINGS_FILE:" + (m_cData.sInfFile.isEmpty() ? QByteArray() : fileName(m_cData.sInfFile))
             + "}";
    cHead += "{MWV_SEGMENT_FILES:"
             + list([this](const Segment& c, int) { return "\"" + fileName(c.sFileName) + "\""; }) + "}";
    // The number in the tag name counts from 0, so the comment of a trigger segment stands under
    // MWV_SEGMENT0_COMMENT.
    for (int i = 0; i < m_cData.cSegments.size(); ++i) {
        const QString& sComment = m_cData.cSegments.at(i).sComment;
        if (!sComment.isEmpty())
            cHead += "{MWV_SEGMENT" + QByteArray::number(i) + "_COMMENT:"
                     + wvformat::tagText(sComment, tr("The comment of segment %1").arg(i)) + "}";
    }
    cHead += "{MWV_SEGMENT_DURATION:" + list([](const Segment& c, int) { return number(c.dDuration); }) + "}";
    if (const char* pszMode = modeName(s_apszLevelModes, m_cData.eLevelMode))
        cHead += QByteArray("{MWV_SEGMENT_LEVEL_MODE: ") + pszMode + "}";
    if (const char* pszMode = modeName(s_apszClockModes, m_cData.eClockMode))
        cHead += QByteArray("{MWV_SEGMENT_CLOCK_MODE: ") + pszMode + "}";
    // Each segment adds two entries, RMS offset and then peak offset, so two segments make a list
    // of four numbers.
    cHead += "{MWV_SEGMENT_LEVEL_OFFS:"
             + list([](const Segment& c, int) { return number(c.dRmsOffset) + "," + number(c.dPeakOffset); }) + "}";
    cHead += "{MWV_SEGMENT_CLOCK:" + list([](const Segment& c, int) { return number(c.dClock); }) + "}";
    cHead += "{MWV_SEGMENT_START:" + list([](const Segment& c, int) { return QByteArray::number(c.lStart); }) + "}";
    cHead += "{MWV_SEGMENT_LENGTH:" + list([](const Segment& c, int) { return QByteArray::number(c.lSamples); })
             + "}";
    cHead += "{MWV_SEGMENT_COUNT:" + QByteArray::number(m_cData.cSegments.size()) + "}";
    return cHead;
}

// Repeats the modes of waveformHeader() under other tag names, and describes the segments with one
// tag for each segment instead of one list for each property.
QByteArray CMsegWriter::settingsHeader() const
{
    QByteArray cHead = commonHead("KUX-INF_MSWV", true);
    cHead += "{USER CLOCKRATE:" + wvformat::number(m_cData.dClock) + "}";
    if (const char* pszMode = modeName(s_apszLevelModes, m_cData.eLevelMode))
        cHead += QByteArray("{LEVEL MODE: ") + pszMode + "}";
    if (const char* pszMode = modeName(s_apszClockModes, m_cData.eClockMode))
        cHead += QByteArray("{CLOCKRATE MODE: ") + pszMode + "}";
    cHead += "{SEGMENT MARKER:TAKE OVER}{FIRST SEGMENT RESTART MARKER:DISABLED}"
             "{EVERY SEGMENT RESTART MARKER:DISABLED}";
    cHead += "{OUTPUT FILE:" + fileName(m_cData.sFileName) + "}";
    for (int i = 0; i < m_cData.cSegments.size(); ++i) {
        const VkFileIO::cMsegWvSegment& c = m_cData.cSegments.at(i);
        cHead += "{SEGMENT_" + QByteArray::number(i) + ":\"" + fileName(c.sFileName) + "\","
                 + wvformat::number(c.dClock) + "," + QByteArray::number(c.lSamples) + ","
                 + wvformat::number(c.dDuration) + "}";
    }
    cHead += "{NUMBER SEGMENTS:" + QByteArray::number(m_cData.cSegments.size()) + "}";
    return cHead;
}

QByteArray CMsegWriter::sequencingHeader() const
{
    using Segment = VkFileIO::cMsegWvSegment;
    QByteArray cHead = commonHead("KUX-WVS", false);
    cHead += "{SEQUENCING NUMBER:" + QByteArray::number(m_cData.cSegments.size()) + "}";
    cHead += "{SEQUENCING STATE:"
             + list([](const Segment& c, int) { return QByteArray(c.bState ? "ON" : "OFF"); }) + "}";
    cHead += "{SEQUENCING CYCLES:" + list([](const Segment& c, int) { return QByteArray::number(c.uRepeat); })
             + "}";
    cHead += "{SEQUENCING SEGMENT:" + list([](const Segment&, int i) { return QByteArray::number(i); }) + "}";
    // -1 goes on to the following segment, -2 to a blank, and other values are jumps to an index
    // that counts from 0: 3 becomes GOTO_ID3.
    cHead += "{SEQUENCING NEXT MODE:" + list([](const Segment& c, int) {
                 if (c.iNextId == -1)
                     return QByteArray("NEXT_ID");
                 if (c.iNextId == -2)
                     return QByteArray("BLANK");
                 return "GOTO_ID" + QByteArray::number(c.iNextId);
             })
             + "}";
    return cHead;
}

// Opens the files in use before writing to them, so a path that cannot be created stops the run
// early. On success the side files are complete and closed, while the waveform file stays open
// inside its WAVEFORM tag, which writeSamples() fills and closes.
bool CMsegWriter::writeHeaders()
{
    if (!m_cOut.open())
        return Tracer::Error(tr("Error creating MSW output file: %1").arg(m_cOut.errorString()));
    if (!m_cData.sInfFile.isEmpty() && !m_cInf.open())
        return Tracer::Error(tr("Error creating .inf_mswv output file."));
    if (!m_cData.sSeqFile.isEmpty() && !m_cSeq.open())
        return Tracer::Error(tr("Error creating .wvs output file."));
    emit m_cOwner.ProgressUpdate(10, -1);
    m_cOut.write(waveformHeader());
    if (!m_cData.sInfFile.isEmpty()) {
        m_cInf.write(settingsHeader());
        if (!m_cInf.finish())
            return false;
    }
    if (!m_cData.sSeqFile.isEmpty()) {
        m_cSeq.write(sequencingHeader());
        if (!m_cSeq.finish())
            return false;
    }
    emit m_cOwner.ProgressUpdate(50, -1);
    // The tag counts four bytes for each sample, two 16-bit words, and one for the '#': 100
    // samples give 401.
    const QByteArray cHead = "{WAVEFORM-" + QByteArray::number(4 * m_lTotal + 1) + ":#";
    // Blanks fill the gap so that the byte after the '#' lands on s_lSampleOffset. After 1000
    // header bytes and with the 15 characters of "{WAVEFORM-401:#", that is 16384 - 15 - 1000 =
    // 15369 blanks.
    const qint64 lBlanks = s_lSampleOffset - cHead.size() - m_cOut.pos();
    if (lBlanks > 0)
        m_cOut.write(QByteArray(int(lBlanks), ' '));
    m_cOut.write(cHead);
    return true;
}

bool CMsegWriter::writeSamples()
{
    wvformat::CStepClock cClock;
    const int iInterval = m_cOwner.m_iUpdateInterval;
    CStepCounter cTriggerSteps;
    const qint64 lTrigger = m_cData.bTriggerSegment ? m_cData.lTriggerSamples : 0;
    for (qint64 i = 0; i < lTrigger; ++i) {
        if (cTriggerSteps.due() && cClock.passed(iInterval)) {
            cClock.restart();
            emit m_cOwner.ProgressUpdate(50, -1);
            // Pending events run before m_bUserBreak is read, since the break can come from one of
            // them.
            wvformat::letEventsRun();
            if (m_cOwner.m_bUserBreak)
                return aborted();
            // m_cOut keeps a write error and drops later bytes, so it is enough to look at it on
            // these steps instead of after each word.
            if (!m_cOut.ok())
                return false;
        }
        m_cOut.writeWord(0);
        m_cOut.writeWord(0);
    }
    const qint64 lSamples = m_cData.lSamples;
    CStepCounter cSteps;
    for (qint64 i = 0; i < lSamples; ++i) {
        if (cSteps.due() && cClock.passed(iInterval)) {
            cClock.restart();
            // Progress goes from 50 to 99 here: halfway through the samples it is 50 + 0.5 * 50 =
            // 75.
            if (m_cOwner.progressBreak(50 + int(double(i) / double(lSamples) * 50.0), -1))
                return aborted();
            if (!m_cOut.ok())
                return false;
        }
        complex cValue;
        if (!m_cData.pIqStream->read(cValue))
            return Tracer::Error(tr("Error reading I sample %1 from temporary file.").arg(i));
        m_cOut.writeWord(wvformat::encodeSigned(cValue.real()));
        m_cOut.writeWord(wvformat::encodeSigned(cValue.imag()));
    }
    m_cOut.writeByte('}');
    return true;
}

// A list is needed for a marker stream or a trigger segment; with neither, the file ends after the
// waveform tag and that counts as success. Positions run through the trigger segment and on
// through the record, in step with the samples.
bool CMsegWriter::writeControlList()
{
    BufferedIO* pMarkers = m_cData.pMarkerStream;
    if (!pMarkers && !m_cData.bTriggerSegment)
        return true;
    if (isDebugOn()) {
        Tracer::Debug(tr("Creating marker trace from temporary marker file ..."));
        Tracer::Debug(tr("Writing marker data in binary format."));
    }
    const bool bWidth8 = m_cData.bMarkerWidth8;
    // The count includes the '#'. Five samples give 5 + 1 = 6 with a byte for each, and (5 + 1) /
    // 2 + 1 = 4 when two share a byte, the odd one taking a byte of its own.
    const qint64 lCount = bWidth8 ? m_lTotal + 1 : (m_lTotal + 1) / 2 + 1;
    m_cOut.write(QByteArray(bWidth8 ? "{CONTROL LIST WIDTH8-" : "{CONTROL LIST WIDTH4-") + QByteArray::number(lCount)
                 + ":#");
    const qint64 lBefore = m_cOut.pos();
    wvformat::CNibblePacker cPacker(m_cOut);
    // Trigger and record share one packer. After an odd trigger length, the first value of the
    // record fills the low half of the byte that the trigger began.
    auto put = [&](quint8 iValue) {
        if (bWidth8)
            m_cOut.writeByte(char(iValue));
        else
            cPacker.add(iValue);
    };
    if (m_cData.bTriggerSegment) {
        // The end is exclusive: start 2 and length 3 mark samples 2, 3 and 4. What reaches past
        // the trigger's samples is cut off by the loop.
        const qint64 lFrom = m_cData.lTriggerMarkerStart;
        const qint64 lTo = lFrom + m_cData.lTriggerMarkerLength;
        for (qint64 j = 0; j < m_cData.lTriggerSamples; ++j)
            put(j >= lFrom && j < lTo ? m_cData.ucTriggerMarker : 0);
    }
    if (pMarkers && !pMarkers->restartAtBeginning())
        return Tracer::Error(tr("Error resetting buffer for temporary marker data."));
    for (qint64 i = 0; i < m_cData.lSamples; ++i) {
        // Without a marker stream each sample of the record gets 0, which keeps the list as long
        // as its tag says.
        unsigned char cByte = 0;
        if (pMarkers && !pMarkers->read(cByte))
            return Tracer::Error(tr("Error reading marker data from temporary file."));
        put(cByte);
    }
    // Must come before the closing brace, as it sends out a half-filled last byte. In the 8-bit
    // form the packer holds nothing and adds nothing.
    cPacker.finish();
    if (isDebugOn())
        Tracer::Debug(tr("%1 marker bytes written.").arg(m_cOut.pos() - lBefore));
    m_cOut.writeByte('}');
    return true;
}

// Closes the waveform file only; the side files in use were finished in writeHeaders().
bool CMsegWriter::finish()
{
    return m_cOut.finish();
}

// Steps that stop because m_cOut.ok() is false log nothing themselves, so their error is reported
// through this call.
bool CMsegWriter::abandon()
{
    return m_cOut.abandon();
}

// Checks the input, places the streams at their start, and then writes headers, samples and
// control list in the order in which they lie in the file. The first step that fails skips the
// rest.
bool VkFileIO::generateMsWvFile(cMsegWvData& cData, bool bNoStreamHeader)
{
    const QDateTime cNow = wvformat::writingTime();
    // Cleared first, so that a break from an earlier run does not stop this one.
    m_bUserBreak = false;
    if (isDebugOn())
        Tracer::Debug(tr("Creating multi-segment waveform file %1...").arg(cData.sFileName));
    // The negated comparison also refuses a clock that is not a number. The clock is a divisor for
    // durations, so zero must not get further.
    if (!(std::fabs(cData.dClock) > 1e-12) || cData.lSamples <= 0 || cData.cSegments.isEmpty()
        || cData.sFileName.isEmpty() || !cData.pIqStream || (cData.bTriggerSegment && cData.lTriggerSamples < 0))
        return Tracer::Error(tr("Invalid input parameters set."));
    if (!bNoStreamHeader && !cData.pIqStream->resetAndValidateHeader(QStringLiteral("IQF")))
        return Tracer::Error(tr("Cannot read data stream header."));
    if (bNoStreamHeader && !cData.pIqStream->restartAtBeginning())
        return Tracer::Error(tr("Cannot reset I/O stream."));
    // A failure is only logged here; writeControlList() resets the stream again, and a failure
    // there ends the run.
    if (cData.pMarkerStream && !cData.pMarkerStream->restartAtBeginning())
        Tracer::Error(tr("Cannot read marker stream."));
    emit ProgressUpdate(0, -1);

    CMsegWriter cWriter(*this, cData, cNow);
    if (cData.bTriggerSegment)
        cWriter.addTriggerSegment();
    if (isDebugOn()) {
        Tracer::Debug(tr("MSW Configuration"));
        Tracer::Debug(tr("  ARB clock: %1 Hz").arg(QString::fromLatin1(wvformat::number(cData.dClock))));
        Tracer::Debug(tr("  Segments: %1").arg(cData.cSegments.size()));
        Tracer::Debug(tr("  Samples: %1").arg(cData.lSamples));
        if (cData.bTriggerSegment)
            Tracer::Debug(tr("  Trigger Segment: %1 samples").arg(cData.lTriggerSamples));
    }
    // Comes after the trigger segment is added, so the table shows the segments as they go into
    // the file.
    if (cData.bDebugFile && !cData.sDebugFile.isEmpty())
        cWriter.writeDebugFile();
    if (!cWriter.writeHeaders() || !cWriter.writeSamples() || !cWriter.writeControlList())
        return cWriter.abandon();
    // The last flush and the close can still fail, so 100 is reported only after them.
    if (!cWriter.finish())
        return false;
    emit ProgressUpdate(100, -1);
    if (isDebugOn())
        Tracer::Debug(tr("Multi-segment waveform generated."));
    return true;
}
