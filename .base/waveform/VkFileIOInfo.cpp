// A waveform file's header, read without its samples.
#include "VkFileIO.h"
#include "WvEvents.h"
#include "WvFormat.h"

#include "Tracer.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <functional>

namespace {

// Collects the header data of a waveform in a cWvInfo without reading the samples. The overload
// for a file name resets the structure, fills in the file's own data and calls the one for a
// device, which runs CInfoReader and then finalChecks. readTags looks for a tag start, lets
// readName take the name up to the colon and has handleTag consume the content, all on one shared
// stream, so each handler has to leave it behind what it has read. The loop ends at the end of the
// data or at the waveform tag. A tag that cannot be read ends it with false, and what was stored
// before stays in the structure.
constexpr int s_iNameLimit = 32768;
constexpr qint64 s_lMaxInfoSamples = 4000000000LL;

bool isDebugOn()
{
    return Tracer::isEnabled(Tracer::LevelDebug);
}

// Events get their turn even while debug output is off, so the calls to this function do more than
// log.
void debugAndEvents(const QString& sLine)
{
    if (isDebugOn())
        Tracer::Debug(sLine);
    wvformat::letEventsRun();
}

QString withoutQuotes(QString sText)
{
    return sText.remove(QLatin1Char('"'));
}

// Field i of a comma-separated text, white space collapsed.
QString field(const QString& sText, int iField)
{
    // A field that does not exist comes back empty, which callers notice when they convert it or
    // look it up.
    return sText.section(QLatin1Char(','), iField, iField).simplified();
}

// Not every file system records a creation time; the time of the last metadata change then stands
// in. The date is that of the local time zone.
QString createdDate(const QFileInfo& cFile)
{
    QDateTime cCreated = cFile.birthTime();
    if (!cCreated.isValid())
        cCreated = cFile.metadataChangeTime();
    const QDate cDate = cCreated.toLocalTime().date();
    return QString::asprintf("%04d-%02d-%02d", cDate.year(), cDate.month(), cDate.day());
}

// The reading of one file's tags.
class CInfoReader
{
public:
    CInfoReader(QDataStream& cStream, VkFileIO::cWvInfo& cInfo)
        : m_cStream(cStream)
        , m_cInfo(cInfo)
    {
    }

    // False after a failure; true at the end of the data or behind the WAVEFORM tag.
    bool readTags();
    bool isMultiSegment() const { return m_bMultiSegment; }

private:
    // NAME_BAD makes readTags search on for another tag, while NAME_END ends the reading as a
    // success.
    enum E_NAME { NAME_OK, NAME_BAD, NAME_END };
    E_NAME readName(QString& sName);
    bool handleTag(const QString& sName, bool& bDone);
    bool readText(QString& sContent) { return VkFileIO::readTagContent(m_cStream, sContent); }
    bool readType();
    bool readSegmentList(const QString& sName,
                         const std::function<void(VkFileIO::cWvSegInfo&, const QString&)>& fStore, int iPerSegment);
    bool readWaveform(const QString& sName);

    QDataStream& m_cStream;
    VkFileIO::cWvInfo& m_cInfo;
    // Set by readType and handed to finalChecks, which checks the segment list only for this kind
    // of file.
    bool m_bMultiSegment = false;
};

// Running out of data counts as success, even within a tag name, so a file without a waveform tag
// still yields its header data.
bool CInfoReader::readTags()
{
    for (;;) {
        if (!wvformat::skipToTagStart(m_cStream) || m_cStream.atEnd()) {
            debugAndEvents(VkFileIO::tr("No more data."));
            return true;
        }
        QString sName;
        const E_NAME eName = readName(sName);
        if (eName == NAME_END) {
            debugAndEvents(VkFileIO::tr("No more data."));
            return true;
        }
        // The search goes on behind the byte that spoilt the name; nothing has been stored for
        // this tag yet.
        if (eName == NAME_BAD)
            continue;
        bool bDone = false;
        if (!handleTag(sName, bDone))
            return false;
        if (bDone)
            return true;
    }
}

// Reads up to the colon, which is consumed, so the stream then stands at the first byte of the
// content. sName has to come in empty, as characters are appended to it.
CInfoReader::E_NAME CInfoReader::readName(QString& sName)
{
    char cByte = 0;
    for (;;) {
        if (m_cStream.readRawData(&cByte, 1) != 1)
            return NAME_END;
        if (cByte == ':')
            break;
        // Names consist of the bytes 0x20 to 0x7D. Anything else shows that this was no tag start,
        // for example a matching byte within binary data.
        if (uchar(cByte) < 0x20 || uchar(cByte) >= 0x7E)
            return NAME_BAD;
        sName.append(QChar(uchar(cByte)));
        // Without a limit, a long run of printable bytes without a colon would be collected whole.
        if (sName.size() >= s_iNameLimit)
            return NAME_BAD;
    }
    // Later comparisons rely on this form: " type " becomes "TYPE". A name of nothing but spaces
    // counts as bad.
    sName = sName.simplified().toUpper();
    return sName.isEmpty() ? NAME_BAD : NAME_OK;
}

bool CInfoReader::readType()
{
    QString sContent;
    if (!readText(sContent))
        return Tracer::Error(VkFileIO::tr("Invalid TYPE tag."));
    // Cleared before the lookup, so that an unknown format does not leave the description of an
    // earlier TYPE tag behind.
    m_cInfo.sType.clear();
    const wvformat::CFileType* pType = wvformat::findFileType(field(sContent, 0));
    if (!pType)
        return Tracer::Error(VkFileIO::tr("Invalid file format in TYPE tag."));
    m_cInfo.sType = VkFileIO::tr(pType->pszDescription);
    if (pType->eType == VkFileIO::WV_KUX_MSEG)
        m_bMultiSegment = true;
    bool bNumber = false;
    const QString sNumber = field(sContent, 1);
    const qint64 lNumber = sNumber.toLongLong(&bNumber, 10);
    // The second field is optional: missing, unreadable or 0, it leaves the flag false without an
    // error.
    m_cInfo.bTypeNumberSet = !sNumber.isEmpty() && bNumber && lNumber != 0;
    Tracer::Info(VkFileIO::tr("Waveform type: ") + m_cInfo.sType);
    wvformat::letEventsRun();
    return true;
}

// Spreads a comma-separated list over the segments, with iPerSegment entries for each. fStore is
// called in the order of the list, which the level offsets depend on.
bool CInfoReader::readSegmentList(const QString& sName,
                                  const std::function<void(VkFileIO::cWvSegInfo&, const QString&)>& fStore,
                                  int iPerSegment)
{
    QString sContent;
    if (!readText(sContent))
        return Tracer::Error(VkFileIO::tr("Invalid %1 tag.").arg(sName));
    const QStringList pszEntries = sContent.split(QLatin1Char(','));
    // The division drops an incomplete group at the end: five entries in pairs fill two segments,
    // and the fifth is ignored.
    const int iSegments = pszEntries.size() / iPerSegment;
    // The list grows but is not shortened or cleared here, so several tags can fill different
    // fields of the same segments, whichever comes first.
    while (m_cInfo.cSegments.size() < iSegments)
        m_cInfo.cSegments.append(VkFileIO::cWvSegInfo());
    for (int i = 0; i < iSegments * iPerSegment; ++i)
        fStore(m_cInfo.cSegments[i / iPerSegment], pszEntries.at(i));
    // Pairs store their second value with an odd index.
    return true;
}

// The byte count is part of the tag's name, and the samples themselves stay unread. A name ending
// in "-401" with "#" directly behind the colon gives 401 - 1 = 400 data bytes, or 100 samples of
// four bytes.
bool CInfoReader::readWaveform(const QString& sName)
{
    QString sHeader;
    bool bTagEnd = false;
    int iBytes = 0;
    if (!VkFileIO::readTagContentUntilChar(m_cStream, sHeader, '#', bTagEnd, iBytes))
        return Tracer::Error(VkFileIO::tr("Invalid WAVEFORM tag."));
    bool bNumber = false;
    const qint64 lCount = sName.section(QLatin1Char('-'), 1, 1).toLongLong(&bNumber, 10);
    if (!sName.contains(QLatin1Char('-')) || !bNumber)
        return Tracer::Error(VkFileIO::tr("Invalid WAVEFORM tag."));
    const qint64 lData = lCount - iBytes;
    const bool bWhole = lData % wvformat::s_iSampleBytes == 0;
    if (!bWhole) {
        Tracer::Warning(VkFileIO::tr("Resulting data length in WAVEFORM tag is not multiple of 4: %1").arg(lData));
        Tracer::Warning(VkFileIO::tr("Tag begins with '%1:%2#'").arg(sName, sHeader));
        Tracer::Warning(VkFileIO::tr("Number of stripped bytes at beginning (including #): %1").arg(iBytes));
    }
    const qint64 lSamples = lData / wvformat::s_iSampleBytes;
    // A count out of range is logged but does not fail the reading; the number from the SAMPLES
    // tag stays in place.
    if (lSamples < 1 || lSamples > s_lMaxInfoSamples) {
        Tracer::Error(VkFileIO::tr("Invalid number of samples in WAVEFORM tag: %1").arg(lSamples));
        return true;
    }
    // The length in the tag overrides the SAMPLES value only if it divides evenly. Otherwise it is
    // doubtful itself, and the earlier number is kept.
    if (bWhole && lSamples != m_cInfo.lSamples) {
        Tracer::Warning(VkFileIO::tr("Suspicious number of samples (WAVEFORM tag:%1, SAMPLES tag:%2)")
                            .arg(lSamples)
                            .arg(m_cInfo.lSamples));
        m_cInfo.lSamples = lSamples;
    }
    return true;
}

// Compares whole names first and turns to contains() for tags whose names carry a number or a
// length. Each branch returns, so the first match decides. bDone is set by the waveform tag alone.
bool CInfoReader::handleTag(const QString& sName, bool& bDone)
{
    using namespace wvformat;
    if (sName == QLatin1String(TAG_TYPE))
        return readType();

    QString sContent;
    // Serves the tags whose content is stored as plain text; the target is written after a
    // successful read.
    auto textTag = [&](QString& sTarget, bool bUnquote) {
        debugAndEvents(sName);
        if (!readText(sContent))
            return Tracer::Error(VkFileIO::tr("Invalid %1 tag.").arg(sName));
        sTarget = bUnquote ? withoutQuotes(sContent) : sContent;
        return true;
    };
    // Both conversions give 0 for unreadable text instead of failing. In a multi-segment file,
    // finalChecks then warns about a clock, length or duration of 0.
    auto toDouble = [](const QString& sText) { return sText.toDouble(); };
    auto toLong = [](const QString& sText) { return sText.toLongLong(); };

    if (sName == QLatin1String(TAG_SEGMENT_SETTINGS_FILE))
        return textTag(m_cInfo.sSettingsFile, true);
    if (sName == QLatin1String(TAG_SEGMENT_LEVEL_MODE))
        return textTag(m_cInfo.sLevelMode, false);
    if (sName == QLatin1String(TAG_SEGMENT_CLOCK_MODE))
        return textTag(m_cInfo.sClockMode, true);
    if (sName == QLatin1String(TAG_SEGMENT_COUNT)) {
        debugAndEvents(sName);
        if (!readText(sContent))
            return Tracer::Error(VkFileIO::tr("Invalid MWV_SEGMENT_COUNT tag."));
        bool bNumber = false;
        const int iCount = sContent.simplified().toInt(&bNumber, 10);
        if (!bNumber || iCount < 0)
            return Tracer::Error(VkFileIO::tr("Invalid count in MSW_SEGMENT_COUNT tag."));
        // The announced count does not size the segment list; finalChecks compares the two.
        m_cInfo.iSegments = iCount;
        return true;
    }
    typedef VkFileIO::cWvSegInfo Seg;
    const struct {
        const char* pszName;
        std::function<void(Seg&, const QString&)> fStore;
    } aSegmentLists[] = {
        { TAG_SEGMENT_DURATION, [&](Seg& c, const QString& s) { c.dDuration = toDouble(s); } },
        { TAG_SEGMENT_CLOCK, [&](Seg& c, const QString& s) { c.dClock = toDouble(s); } },
        { TAG_SEGMENT_START, [&](Seg& c, const QString& s) { c.lStart = toLong(s); } },
        { TAG_SEGMENT_LENGTH, [&](Seg& c, const QString& s) { c.lLength = toLong(s); } },
        { TAG_SEGMENT_FILES, [&](Seg& c, const QString& s) { c.sSegmentFile = withoutQuotes(s); } },
    };
    for (const auto& cList : aSegmentLists) {
        if (sName == QLatin1String(cList.pszName)) {
            debugAndEvents(sName);
            return readSegmentList(sName, cList.fStore, 1);
        }
    }
    if (sName == QLatin1String(TAG_SEGMENT_LEVEL_OFFS)) {
        debugAndEvents(sName);
        // Entries in pairs: the RMS, then the peak offset of one segment.
        bool bPeak = true;
        // The flag flips before it is used, so the first entry goes to dRmsOffset and the second
        // to dPeakOffset: "1,2,3,4" gives segment 0 the values 1 and 2, and segment 1 the values 3
        // and 4.
        return readSegmentList(sName, [&](Seg& c, const QString& s) {
            bPeak = !bPeak;
            (bPeak ? c.dPeakOffset : c.dRmsOffset) = toDouble(s);
        }, 2);
    }
    if (sName == QLatin1String(TAG_COMMENT))
        return textTag(m_cInfo.sComment, false);
    if (sName == QLatin1String(TAG_COPYRIGHT))
        return textTag(m_cInfo.sCopyright, false);
    if (sName == QLatin1String(TAG_DATE))
        return textTag(m_cInfo.sDate, false);
    if (sName == QLatin1String(TAG_CLOCK)) {
        debugAndEvents(sName);
        if (!readText(sContent))
            return Tracer::Error(VkFileIO::tr("Invalid CLOCK tag."));
        bool bNumber = false;
        const double dClock = sContent.simplified().toDouble(&bNumber);
        if (!bNumber)
            return Tracer::Error(VkFileIO::tr("Invalid clock rate in CLOCK tag."));
        m_cInfo.dClock = dClock;
        return true;
    }
    if (sName == QLatin1String(TAG_SAMPLES)) {
        debugAndEvents(sName);
        if (!readText(sContent))
            return Tracer::Error(VkFileIO::tr("Invalid SAMPLES tag."));
        bool bNumber = false;
        const qint64 lSamples = sContent.simplified().toLongLong(&bNumber, 10);
        if (!bNumber)
            return Tracer::Error(VkFileIO::tr("Invalid samples count in SAMPLES tag."));
        // Provisional, as readWaveform compares it with the length of the data and may replace it.
        // For that the SAMPLES tag has to come before the waveform tag.
        m_cInfo.lSamples = lSamples;
        return true;
    }
    if (sName == QLatin1String(TAG_LEVEL_OFFS)) {
        debugAndEvents(sName);
        if (!readText(sContent))
            return Tracer::Error(VkFileIO::tr("Invalid LEVEL OFFS tag."));
        bool bRms = false;
        bool bPeak = false;
        const double dRms = field(sContent, 0).toDouble(&bRms);
        const double dPeak = field(sContent, 1).toDouble(&bPeak);
        // Both numbers must be readable before either is stored, so the offsets never come from
        // two different tags.
        if (!bRms || !bPeak)
            return Tracer::Error(VkFileIO::tr("Invalid parameters in LEVEL OFFS tag."));
        m_cInfo.dRmsOffset = dRms;
        m_cInfo.dPeakOffset = dPeak;
        m_cInfo.bLevelOffsKnown = true;
        return true;
    }
    if (sName.contains(QLatin1String("MARKER LIST")) || sName.contains(QLatin1String(TAG_CONTROL_LIST_WIDTH))) {
        debugAndEvents(QStringLiteral("MARKER LIST, CONTROL LIST WIDTH"));
        // Only the presence of such lists is noted; their content is passed over.
        m_cInfo.bMarkerLists = true;
        if (!VkFileIO::skipOrCopyTag(m_cStream, sName, nullptr))
            return Tracer::Error(VkFileIO::tr("Invalid MARKER LIST or CONTROL LIST WIDTH tag."));
        return true;
    }
    if (sName.contains(QLatin1String(TAG_WAVEFORM))) {
        debugAndEvents(VkFileIO::tr("WAVEFORM-tag found."));
        // Ends the loop in readTags whatever readWaveform returns, so tags behind the samples are
        // not looked at.
        bDone = true;
        return readWaveform(sName);
    }
    if (isDebugOn())
        Tracer::Debug(VkFileIO::tr("Ignoring Tag: %1").arg(sName));
    wvformat::letEventsRun();
    if (!VkFileIO::skipOrCopyTag(m_cStream, sName, nullptr))
        return Tracer::Error(VkFileIO::tr("Error reading from file."));
    debugAndEvents(VkFileIO::tr("Tag complete."));
    return true;
}

// Warns about missing or implausible data and works out durations. Nothing here makes the reading
// fail.
void finalChecks(VkFileIO::cWvInfo& cInfo, bool bMultiSegment)
{
    if (bMultiSegment) {
        if (cInfo.iSegments != cInfo.cSegments.size())
            Tracer::Warning(VkFileIO::tr("Incomplete multi-segment waveform information."));
        // The announced count and the list may differ in length; the smaller one keeps the index
        // within the list.
        const int iChecked = qMin(cInfo.iSegments, cInfo.cSegments.size());
        struct Check {
            std::function<bool(const VkFileIO::cWvSegInfo&, int)> fBad;
            const char* pszWhat;
            const char* pszTag;
        };
        const Check aChecks[] = {
            { [](const VkFileIO::cWvSegInfo& c, int) { return c.dClock <= 0; },
              QT_TRANSLATE_NOOP("VkFileIO", "Invalid multi-segment clock rate information provided for segment %1"),
              QT_TRANSLATE_NOOP("VkFileIO", "Probably missing tag MWV_SEGMENT_CLOCK?") },
            { [](const VkFileIO::cWvSegInfo& c, int) { return c.lLength <= 0; },
              QT_TRANSLATE_NOOP("VkFileIO", "Invalid multi-segment length information provided for segment %1"),
              QT_TRANSLATE_NOOP("VkFileIO", "Probably missing tag MWV_SEGMENT_LENGTH?") },
            { [](const VkFileIO::cWvSegInfo& c, int i) { return i > 0 && c.lStart <= 0; },
              QT_TRANSLATE_NOOP("VkFileIO", "Invalid multi-segment start sample information provided for segment %1"),
              QT_TRANSLATE_NOOP("VkFileIO", "Probably missing tag MWV_SEGMENT_START?") },
            { [](const VkFileIO::cWvSegInfo& c, int) { return c.dDuration <= 0; },
              QT_TRANSLATE_NOOP("VkFileIO", "Invalid multi-segment duration information provided for segment %1"),
              QT_TRANSLATE_NOOP("VkFileIO", "Probably missing tag MWV_SEGMENT_DURATION?") },
        };
        // Each check reports its first bad segment and stops, so a missing tag gives one pair of
        // warnings and not one for each segment. Segments are numbered from 1 in the text. The
        // start check leaves out the first segment, which may begin at 0.
        for (const Check& cCheck : aChecks) {
            for (int i = 0; i < iChecked; ++i) {
                if (cCheck.fBad(cInfo.cSegments.at(i), i)) {
                    Tracer::Warning(VkFileIO::tr(cCheck.pszWhat).arg(i + 1));
                    Tracer::Warning(VkFileIO::tr(cCheck.pszTag));
                    break;
                }
            }
        }
        // Comes after the checks, so that a missing duration is still reported before it is
        // replaced by length over clock: 2000000 samples at a clock of 1000000 give 2.
        for (int i = 0; i < iChecked; ++i) {
            VkFileIO::cWvSegInfo& cSegment = cInfo.cSegments[i];
            if (cSegment.dDuration <= 0 && cSegment.dClock >= 0)
                cSegment.dDuration = double(cSegment.lLength) / cSegment.dClock;
        }
    }
    if (!cInfo.bLevelOffsKnown)
        Tracer::Warning(VkFileIO::tr("No LEVEL OFFS tag found in waveform file."));
    if (cInfo.dClock <= 0)
        Tracer::Warning(VkFileIO::tr("Invalid data in CLOCK tag."));
    if (cInfo.dClock >= 0)
        cInfo.dDuration = double(cInfo.lSamples) / cInfo.dClock;
}

} // namespace

bool VkFileIO::GetWvFileInfo(const QString& sFileName, cWvInfo& cInfo)
{
    // Starts from defaults, so nothing of a file read earlier survives. Size, date and name are
    // filled in before opening and remain set if that fails.
    cInfo = cWvInfo();
    Tracer::Info(tr("Reading information from file: ") + sFileName);
    const QFileInfo cFileInfo(sFileName);
    if (!cFileInfo.exists())
        return Tracer::Error(tr("File does not exist."));
    cInfo.lFileSize = cFileInfo.size();
    cInfo.sCreated = createdDate(cFileInfo);
    cInfo.sName = cFileInfo.fileName();
    QFile cFile(sFileName);
    if (!cFile.open(QIODevice::ReadOnly))
        return Tracer::Error(tr("Cannot open file."));
    return GetWvFileInfo(cFile, cInfo);
}

// Needs an open device and reads from its current position. cInfo is not reset here, so callers
// should pass a fresh one; file size, name and creation date are left as they are.
bool VkFileIO::GetWvFileInfo(QIODevice& cFile, cWvInfo& cInfo)
{
    QDataStream cStream(&cFile);
    CInfoReader cReader(cStream, cInfo);
    if (!cReader.readTags())
        return false;
    finalChecks(cInfo, cReader.isMultiSegment());
    debugAndEvents(tr("All tags read successfully."));
    return true;
}
