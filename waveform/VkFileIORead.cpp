// A whole waveform file into buffered streams: samples, control bytes,
// statistics and unknown tags.
#include "BufferedIO.h"
#include "CClock.h"
#include "CWvFileReader.h"
#include "WvEvents.h"
#include "WvFormat.h"
#include "WvPower.h"

#include "Tracer.h"

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// readTags() tests the length after it has read a byte and before it looks for the colon, so 98
// characters is the longest name accepted; the limit keeps a stream without a colon from being
// gathered into one endless name.
constexpr int s_iNameLimit = 99;
// Counted over the life of one reader. Once it is reached, runs with values beyond full scale take
// the quick path in readSamples() again.
constexpr int s_iMaxRangeReports = 20;
// Samples per statistics record. The last record may cover fewer: 2500 samples give records over
// 1000, 1000 and 500.
constexpr int s_iStatBlock = 1000;
constexpr int s_iProgressSamples = 500000;
// With 4 bytes per sample, one read asks for at most 65536 bytes, which also bounds the buffers in
// readSamples() whatever the waveform's length.
constexpr int s_iReadChunkSamples = 16384;

bool isDebugOn()
{
    return Tracer::isEnabled(Tracer::LevelDebug);
}

// Puts the texts of these free functions and of CWvFileReader into the translation context of
// VkFileIO, the same one that the QT_TRANSLATE_NOOP entries name.
QString tr(const char* pszText)
{
    return VkFileIO::tr(pszText);
}

} // namespace

// The owner, the data and the stream are held by reference and must outlive the reader.
// ReadWvFile() makes a new reader for each file, so flags and counters such as m_bLevelOffsRead
// and m_iRangeReports start afresh.
CWvFileReader::CWvFileReader(VkFileIO& cOwner, VkFileIO::cWvInData& cData, QDataStream& cStream, qint64 lFileSize)
    : m_cOwner(cOwner)
    , m_cData(cData)
    , m_cStream(cStream)
    , m_lFileSize(lFileSize)
{
}

// QDataStream reads ahead nothing of its own, so the device's count is also what the stream can
// still deliver from here.
qint64 CWvFileReader::bytesLeft() const
{
    return m_cStream.device()->bytesAvailable();
}

// Finding no further tag start is the regular end and counts as success. A tag that fails ends the
// loop at once, with the reason already logged where it was found.
bool CWvFileReader::readTags()
{
    for (;;) {
        if (!wvformat::skipToTagStart(m_cStream))
            return true;
        char cByte = 0;
        QString sName;
        for (;;) {
            if (m_cStream.readRawData(&cByte, 1) != 1 || sName.size() >= s_iNameLimit)
                return Tracer::Error(tr("Tag name '%1' is invalid.").arg(sName));
            if (cByte == ':')
                break;
            // The step through uchar keeps bytes from 0x80 up as their Latin-1 characters instead
            // of sign-extending them, so toLatin1() in readUnknownTag() gives the same bytes back.
            sName.append(QChar(uchar(cByte)));
        }
        if (!readTag(sName))
            return false;
    }
}

bool CWvFileReader::readContent(QString& sContent)
{
    if (VkFileIO::readTagContent(m_cStream, sContent))
        return true;
    return Tracer::Error(tr("Invalid tag data"));
}

// The first matching test wins, so the order matters. Names are compared with their case except in
// the waveform test, which accepts the word anywhere in the upper-cased name and therefore stands
// behind the specific names. Each branch reads or skips the tag's content, so that readTags() can
// go on with the next tag.
bool CWvFileReader::readTag(const QString& sName)
{
    using namespace wvformat;
    QString sContent;
    auto is = [&](const char* pszName) { return sName == QLatin1String(pszName); };
    auto skip = [&] { return VkFileIO::skipOrCopyTag(m_cStream, sName, nullptr); };

    if (is(TAG_TYPE))
        return readType();
    if (is("SI COMPENSATED"))
        return readContent(sContent);
    if (is(TAG_RESOLUTION)) {
        if (!readContent(sContent))
            return false;
        // Any content with "16" in it selects 16 bit. The choice matters to WV_UBRO in
        // decodeSamples() and hasMarkerBits(), and it has to be made before the waveform tag,
        // whose samples are decoded as they are read.
        m_b16Bit = sContent.contains(QLatin1String("16"));
        return true;
    }
    QString* const apTexts[] = { &m_cData.sSystem, &m_cData.sComment, &m_cData.sCopyright, &m_cData.sDate };
    const char* const apszTexts[] = { TAG_SYSTEM, TAG_COMMENT, TAG_COPYRIGHT, TAG_DATE };
    for (int i = 0; i < 4; ++i) {
        if (is(apszTexts[i]))
            return readContent(*apTexts[i]);
    }
    if (is(TAG_CLOCK) || is(TAG_SAMPLES) || is(TAG_CONTROL_LENGTH) || is("CONTROL_LENGTH"))
        return readNumberTag(sName);
    if (is(TAG_LEVEL_OFFS) || is("LEVEL OFFSET"))
        return readLevelOffs();
    // Without a marker stream this test fails and the name goes on to the tests below, while the
    // list tags of the next test are skipped in that case.
    if (sName.startsWith(QLatin1String(TAG_CONTROL_LIST_WIDTH)) && m_cData.pMarkerStream)
        return readControlList(sName);
    if (sName.startsWith(QLatin1String(TAG_MARKER_LIST)) || is(TAG_BURST_LIST) || is(TAG_LEVATT_LIST)
        || is(TAG_CWMODE_LIST) || is(TAG_HOP_LIST))
        return m_cData.pMarkerStream ? readTransitionList(sName) : skip();
    if (is("CRESTFACTOR") || is("VECTOR_MAX") || sName.startsWith(QLatin1String("EMPTYTAG")))
        return skip();
    if (is(TAG_SEGMENT_DURATION))
        return readSegmentList(SEG_DURATION);
    if (is(TAG_SEGMENT_LEVEL_MODE) || is(TAG_SEGMENT_CLOCK_MODE) || is(TAG_SEGMENT_LEVEL_OFFS))
        return skip();
    if (is(TAG_SEGMENT_CLOCK))
        return readSegmentList(SEG_CLOCK);
    if (is(TAG_SEGMENT_START))
        return readSegmentList(SEG_START);
    if (is(TAG_SEGMENT_LENGTH))
        return readSegmentList(SEG_LENGTH);
    if (is(TAG_SEGMENT_COUNT))
        return readSegmentCount();
    if (sName.toUpper().contains(QLatin1String(TAG_WAVEFORM)))
        return readWaveform(sName);
    return readUnknownTag(sName);
}

// Has to succeed before the waveform tag is met, because the type selects how the sample words are
// decoded.
bool CWvFileReader::readType()
{
    // Cleared first, so that a TYPE tag that fails leaves no earlier type behind; readWaveform()
    // refuses WV_UNKNOWN.
    m_cData.eType = VkFileIO::WV_UNKNOWN;
    QString sContent;
    if (!VkFileIO::readTagContent(m_cStream, sContent))
        return Tracer::Error(tr("Invalid TYPE tag."));
    // Only the part before the first comma names the type, with case and outer blanks ignored: "
    // kux-wv ,123" gives "KUX-WV".
    const QString sType = sContent.section(QLatin1Char(','), 0, 0).simplified().toUpper();
    static const struct {
        const char* pszType;
        VkFileIO::E_WV_TYPE eType;
        const char* pszLine;
    } s_aTypes[] = {
        { "UXE-WV", VkFileIO::WV_UXE, "Format is UXE waveform." },
        { "KUX-WV", VkFileIO::WV_KUX, "Format is KUX waveform." },
        { "KUX-MWV", VkFileIO::WV_KUX_MSEG, "Format is KUX MSEG-waveform." },
        { "DYK-WV", VkFileIO::WV_DYK, "Format is DYK waveform." },
        { "YQ300-WV", VkFileIO::WV_YQ300, "Format is YQ300 waveform." },
        { "WV", VkFileIO::WV_UBRO, "Format is UBRO waveform." },
        { "WV-ADD", VkFileIO::WV_UBRO, "Format is UBRO waveform." },
    };
    for (const auto& cType : s_aTypes) {
        if (sType == QLatin1String(cType.pszType)) {
            m_cData.eType = cType.eType;
            if (cType.eType == VkFileIO::WV_KUX_MSEG)
                m_cData.bMultiSegment = true;
            if (isDebugOn())
                Tracer::Debug(tr(cType.pszLine));
            return true;
        }
    }
    return Tracer::Error(tr("File is not a valid waveform file (%1) !").arg(sType));
}

bool CWvFileReader::readNumberTag(const QString& sName)
{
    QString sContent;
    if (!readContent(sContent))
        return false;
    const QString sValue = sContent.simplified();
    bool bNumber = false;
    if (sName == QLatin1String(wvformat::TAG_CLOCK)) {
        const double dClock = sValue.toDouble(&bNumber);
        if (!bNumber || !(dClock > 0.001) || !(dClock <= 4e9))
            return Tracer::Error(tr("Invalid clock rate!"));
        m_cData.dClock = dClock;
        return true;
    }
    const qint64 lValue = sValue.toLongLong(&bNumber, 10);
    if (sName == QLatin1String(wvformat::TAG_SAMPLES)) {
        if (!bNumber || lValue <= 0)
            return Tracer::Error(tr("Invalid number of samples! Use value > 0."));
        // Serves only as a statement to compare with: readWaveform() replaces it by the count from
        // the waveform tag when the two differ.
        m_cData.lSamples = lValue;
        return true;
    }
    // A control byte stands for a sample, and a sample takes 4 bytes of the file.
    if (!bNumber || lValue > m_lFileSize / wvformat::s_iSampleBytes)
        return Tracer::Error(tr("CONTROL LENGTH tag is invalid ('%1').").arg(sContent));
    // A stated length of 0 has the same effect as no tag, since readWaveform() then puts the
    // number of samples here. For a file of 4000 bytes the largest value accepted is 1000.
    m_cData.lControlLength = lValue;
    return true;
}

// Expects the RMS offset and the peak offset as the first two comma-separated parts, such as
// "3.01,0.5"; both must be numbers, or neither is stored.
bool CWvFileReader::readLevelOffs()
{
    QString sContent;
    if (!readContent(sContent))
        return false;
    bool bRms = false;
    bool bPeak = false;
    const double dRms = sContent.section(QLatin1Char(','), 0, 0).simplified().toDouble(&bRms);
    const double dPeak = sContent.section(QLatin1Char(','), 1, 1).simplified().toDouble(&bPeak);
    if (!bRms || !bPeak)
        return Tracer::Error(tr("LEVEL OFFS tag is invalid ('%1').").arg(sContent));
    m_cData.dRmsOffset = m_cData.dRmsOffsetMeasured = dRms;
    m_cData.dPeakOffset = m_cData.dPeakOffsetMeasured = dPeak;
    // Makes readSamples() keep these stated offsets. Without the flag it would overwrite them with
    // the measured ones, while the measured fields are replaced there in either case.
    m_bLevelOffsRead = true;
    return true;
}

// Each segment tag fills one field of the shared segment list, matching entries by position, so
// the tags may come in any order.
bool CWvFileReader::readSegmentList(E_SEGMENT_FIELD eField)
{
    QString sContent;
    if (!readContent(sContent))
        return false;
    const QStringList pszParts = sContent.trimmed().split(QLatin1Char(','));
    // The list only grows here. A shorter list must not cut off segments that another tag has
    // already described.
    if (m_cData.vSegments.size() < pszParts.size())
        m_cData.vSegments.resize(pszParts.size());
    // Indexed by eField, so the texts must stay in the order of E_SEGMENT_FIELD. The macro only
    // marks them for translation; tr() looks them up when an error is reported.
    static const char* const s_apszErrors[] = {
        QT_TRANSLATE_NOOP("VkFileIO", "Invalid segment start set for segment %1."),
        QT_TRANSLATE_NOOP("VkFileIO", "Invalid segment length set for segment %1."),
        QT_TRANSLATE_NOOP("VkFileIO", "Invalid segment clock set for segment %1."),
        QT_TRANSLATE_NOOP("VkFileIO", "Invalid segment duration set for segment %1."),
    };
    for (int i = 0; i < pszParts.size(); ++i) {
        VkFileIO::CMSEGDef& cSegment = m_cData.vSegments[i];
        const QString& sPart = pszParts.at(i);
        bool bNegative = false;
        if (eField == SEG_START || eField == SEG_LENGTH) {
            const qint64 lValue = sPart.toLongLong();
            (eField == SEG_START ? cSegment.lStart : cSegment.lLength) = lValue;
            bNegative = lValue < 0;
        } else {
            const double dValue = sPart.toDouble();
            (eField == SEG_CLOCK ? cSegment.dClock : cSegment.dDuration) = dValue;
            bNegative = dValue < 0;
        }
        // Segments are numbered from 1 in the message: a negative third value is reported for
        // segment 3.
        if (bNegative)
            return Tracer::Error(tr(s_apszErrors[eField]).arg(i + 1));
    }
    return true;
}

bool CWvFileReader::readSegmentCount()
{
    QString sContent;
    if (!readContent(sContent))
        return false;
    // Text that is not a number converts to 0 and is refused by the test for a positive count.
    const qint64 lCount = sContent.simplified().toLongLong();
    // Every segment holds samples, so the file bounds the count, and so does the format.
    if (lCount <= 0 || lCount > wvformat::s_iMaxSegments || lCount > m_lFileSize / wvformat::s_iSampleBytes)
        return Tracer::Error(tr("Invalid number of segments."));
    // Sets the list to exactly this size: surplus entries of earlier lists are dropped and missing
    // ones are added with zero fields. A longer list that follows can still enlarge it.
    m_cData.vSegments.resize(int(lCount));
    return true;
}

// Rebuilds the tag as "{name: content}" in the tag stream. The opening brace and the colon were
// consumed before the name got here, so the head is put together again, and the closing brace is
// added after the content. Without a tag stream the content is just skipped.
bool CWvFileReader::readUnknownTag(const QString& sName)
{
    BufferedIO* pTags = m_cData.pTagStream;
    if (!pTags)
        return VkFileIO::skipOrCopyTag(m_cStream, sName, nullptr);
    const QByteArray cHead = "{" + sName.toLatin1() + ": ";
    if (!pTags->write(cHead.constData()) || !VkFileIO::skipOrCopyTag(m_cStream, sName, pTags) || !pTags->write('}'))
        return Tracer::Error(tr("Cannot save unknown tag."));
    return true;
}

// Settles the sample count, the control length and the marker stream in that order, and only then
// resets the I/Q stream and lets readSamples() fill it. The count in the tag's name governs; the
// SAMPLES tag is optional and merely compared.
bool CWvFileReader::readWaveform(const QString& sName)
{
    if (m_cData.eType == VkFileIO::WV_UNKNOWN)
        return Tracer::Error(tr("Unsupported waveform file type!"));
    if (m_cData.lSamples < 1)
        Tracer::Warning(tr("No SAMPLES tag found. Trying to determine the sample count later..."));
    QString sHeader;
    bool bTagEnd = false;
    int iConsumed = 0;
    if (!VkFileIO::readTagContentUntilChar(m_cStream, sHeader, '#', bTagEnd, iConsumed))
        return Tracer::Error(tr("Cannot read WAVEFORM tag"));
    bool bNumber = false;
    // The byte count is the part of the name behind the first '-': "WAVEFORM-401" gives 401.
    const qint64 lCount = sName.section(QLatin1Char('-'), 1, 1).simplified().toLongLong(&bNumber, 10);
    if (!bNumber)
        return Tracer::Error(tr("Invalid WAVEFORM tag format (samples count)."));
    if (sHeader.contains(QLatin1Char(',')))
        m_cData.lWaveformHeaderValue = sHeader.section(QLatin1Char(','), 0, 0).simplified().toLongLong();
    // The count in the name includes what was read up to the '#', so that is taken off. With 403
    // in the name and 1 byte consumed, 402 bytes remain: 100 samples and 2 spare bytes.
    const qint64 lBytes = lCount - iConsumed;
    if (lBytes < wvformat::s_iSampleBytes) {
        Tracer::Error(tr("Invalid number of samples in WAVEFORM tag."));
        return Tracer::Error(tr("Expecting byte count that is multiple of 4."));
    }
    const qint64 lSamples = lBytes / wvformat::s_iSampleBytes;
    // Nothing is written for samples that the file cannot hold.
    const qint64 lAvailable = bytesLeft() / wvformat::s_iSampleBytes;
    if (lSamples > lAvailable) {
        Tracer::Error(tr("Cannot read enough data from xWAVEFORM tag!"));
        return Tracer::Error(tr("Trying to read %1 samples. End of tag reached after %2 samples.")
                                 .arg(lSamples)
                                 .arg(lAvailable));
    }
    if (lSamples != m_cData.lSamples) {
        Tracer::Warning(tr("Number of samples from xWAVEFORM tag and SAMPLES tag disagree"));
        Tracer::Warning(tr("Using data from xWAVEFORM tag."));
        m_cData.lSamples = lSamples;
    }
    // Without a stated length there is one control byte per sample. This needs the final sample
    // count, so it comes after the correction above.
    if (m_cData.lControlLength == 0)
        m_cData.lControlLength = m_cData.lSamples;
    // Has to be done before readSamples(), which appends control bytes only for samples from
    // m_lMarkerLength on, behind what the marker stream holds by then.
    if (!completeMarkerStream())
        return false;
    if (!m_cData.pIqStream->resetAndWriteHeader(QStringLiteral("IQF")))
        return Tracer::Error(tr("Writing to temporary waveform storage failed."));
    if (m_cData.eType == VkFileIO::WV_UBRO)
        Tracer::Info(tr("Reading %1 samples @ %2 bit from waveform...")
                         .arg(lSamples)
                         .arg(m_b16Bit ? QStringLiteral("16") : QStringLiteral("14")));
    if (!readSamples(lSamples))
        return false;
    // The bytes behind the last whole sample belong to the tag.
    const int iSpare = int(lBytes - lSamples * wvformat::s_iSampleBytes);
    if (iSpare > 0)
        m_cStream.skipRawData(iSpare);
    return true;
}

namespace {

// Words of a run into the I/Q stream's sample bytes (gain applied), and the
// power P = I² + Q² of each sample into the running mean and the largest
// value; true when a word decodes beyond full scale.
template <class TCoding>
bool decodeRun(const uchar* pWords, int iCount, double dGain, qint64 lFirst, uchar* pBytes, double& dMeanP,
               double& dMaxP)
{
    bool bBeyond = false;
    // The number of samples already in the running mean, so that the mean continues across runs
    // instead of starting again with each.
    double dN = double(lFirst);
    // Local copies, written back at the end: pBytes is a character pointer and may alias the
    // referenced doubles, so working on those directly would force a reload after each store.
    double dMean = dMeanP;
    double dMax = dMaxP;
    int k = 0;
#ifdef __SSE2__
    // Two samples at a time, their words in the lanes I0, Q0, I1, Q1; the
    // same operations as one sample's below, in the same order. The mean's
    // chain runs beside the decoding of the next samples.
    typedef int v4i __attribute__((vector_size(16)));
    const __m128d vGain = _mm_set1_pd(dGain);
    const __m128d vOne = _mm_set1_pd(1.0);
    // All bits but the sign, so that the AND below yields absolute values.
    const __m128d vMagnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    __m128d vBeyond = _mm_setzero_pd();
    for (; k + 2 <= iCount; k += 2) {
        // Loads 8 bytes, the four 16-bit words of two samples, and widens them with zeros to four
        // 32-bit lanes. The loop condition guarantees that both samples lie within the run.
        const __m128i vWords = _mm_unpacklo_epi16(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pWords + k * wvformat::s_iSampleBytes)), _mm_setzero_si128());
        const __m128i vIntegers = (__m128i)TCoding::integer((v4i)vWords);
        const __m128d vFirst = TCoding::scale(_mm_cvtepi32_pd(vIntegers));
        // The conversion to double takes the lower two lanes only, so the upper half with I1 and
        // Q1 is moved down first.
        const __m128d vSecond = TCoding::scale(_mm_cvtepi32_pd(_mm_unpackhi_epi64(vIntegers, vIntegers)));
        // Gathers the comparison masks of all samples and is evaluated once after the loop. The
        // test is on values before the gain, and exactly 1.0 is still within range.
        vBeyond = _mm_or_pd(vBeyond, _mm_or_pd(_mm_cmpgt_pd(_mm_and_pd(vFirst, vMagnitude), vOne),
                                               _mm_cmpgt_pd(_mm_and_pd(vSecond, vMagnitude), vOne)));
        const __m128d vGainedFirst = _mm_mul_pd(vFirst, vGain);
        const __m128d vGainedSecond = _mm_mul_pd(vSecond, vGain);
        const __m128d vSquaresFirst = _mm_mul_pd(vGainedFirst, vGainedFirst);
        const __m128d vSquaresSecond = _mm_mul_pd(vGainedSecond, vGainedSecond);
        // The unpacking pairs I0² with I1² and Q0² with Q1², so one addition yields the powers of
        // both samples, the first in the low lane.
        const __m128d vPower = _mm_add_pd(_mm_unpacklo_pd(vSquaresFirst, vSquaresSecond),
                                          _mm_unpackhi_pd(vSquaresFirst, vSquaresSecond));
        // The stream holds Q before I.
        const __m128 vFloats = _mm_movelh_ps(_mm_cvtpd_ps(_mm_shuffle_pd(vGainedFirst, vGainedFirst, 1)),
                                             _mm_cvtpd_ps(_mm_shuffle_pd(vGainedSecond, vGainedSecond, 1)));
        _mm_storeu_ps(reinterpret_cast<float*>(pBytes + k * BufferedIO::s_iSampleBytes), vFloats);
        // The powers are added one by one in sample order. Floating-point results depend on the
        // order, and this keeps them equal to those of the loop below.
        wvpower::add(_mm_cvtsd_f64(vPower), dN, dMean, dMax);
        wvpower::add(_mm_cvtsd_f64(_mm_unpackhi_pd(vPower, vPower)), dN, dMean, dMax);
    }
    bBeyond = _mm_movemask_pd(vBeyond) != 0;
#endif
    // Takes the odd sample left over by the pairs, or the whole run where SSE2 is not available.
    for (; k < iCount; ++k) {
        const double dI = wvformat::decode<TCoding>(qFromLittleEndian<quint16>(pWords + k * wvformat::s_iSampleBytes));
        const double dQ = wvformat::decode<TCoding>(qFromLittleEndian<quint16>(pWords + k * wvformat::s_iSampleBytes + 2));
        // Bitwise operators evaluate both comparisons without a branch per sample.
        bBeyond |= (std::fabs(dI) > 1.0) | (std::fabs(dQ) > 1.0);
        const double dGainedI = dI * dGain;
        const double dGainedQ = dQ * dGain;
        BufferedIO::encodeSample(dGainedI, dGainedQ, pBytes + k * BufferedIO::s_iSampleBytes);
        wvpower::add(dGainedI * dGainedI + dGainedQ * dGainedQ, dN, dMean, dMax);
    }
    dMeanP = dMean;
    dMaxP = dMax;
    return bBeyond;
}

} // namespace

// Chooses the coding once per run, so that the loop in decodeRun() is compiled for it and needs no
// decision per word. Types without a case of their own use the signed coding.
bool CWvFileReader::decodeSamples(const uchar* pWords, int iCount, double dGain, qint64 lFirst, uchar* pBytes,
                                  double& dMeanP, double& dMaxP) const
{
    using namespace wvformat;
    switch (m_cData.eType) {
    case VkFileIO::WV_UBRO:
        return m_b16Bit ? decodeRun<COffset16Coding>(pWords, iCount, dGain, lFirst, pBytes, dMeanP, dMaxP)
                        : decodeRun<COffset14Coding>(pWords, iCount, dGain, lFirst, pBytes, dMeanP, dMaxP);
    case VkFileIO::WV_YQ300:
        return decodeRun<CYq300Coding>(pWords, iCount, dGain, lFirst, pBytes, dMeanP, dMaxP);
    default:
        return decodeRun<CSignedCoding>(pWords, iCount, dGain, lFirst, pBytes, dMeanP, dMaxP);
    }
}

// Decodes one sample again, with the gain applied, for the statistics, which work on doubles
// rather than on the floats that decodeRun() stored.
complex CWvFileReader::gainedSample(const uchar* pWord, double dGain) const
{
    const double dI = wvformat::decodeWord(m_cData.eType, m_b16Bit, qFromLittleEndian<quint16>(pWord));
    const double dQ = wvformat::decodeWord(m_cData.eType, m_b16Bit, qFromLittleEndian<quint16>(pWord + 2));
    return complex(dI * dGain, dQ * dGain);
}

// Control bits within the sample words count only when m_lMarkerLength is 0; control bytes already
// present take precedence. 16-bit WV_UBRO words have no spare bits to carry them.
bool CWvFileReader::hasMarkerBits() const
{
    return m_lMarkerLength == 0
           && ((m_cData.eType == VkFileIO::WV_UBRO && !m_b16Bit) || m_cData.eType == VkFileIO::WV_YQ300);
}

quint8 CWvFileReader::markerBits(const uchar* pWord) const
{
    const quint16 iWordI = qFromLittleEndian<quint16>(pWord);
    const quint16 iWordQ = qFromLittleEndian<quint16>(pWord + 2);
    if (m_cData.eType == VkFileIO::WV_YQ300)
        return quint8((iWordI >> 15) | ((iWordQ >> 15) << 1));
    return quint8((iWordI & 3u) | ((iWordQ & 3u) << 2));
}

// Each chunk is decoded in runs that end at progress checks. decodeSamples() fills the I/Q buffer
// and the power figures for the whole run; statistics and control bytes follow, either by run or,
// while range warnings are due, sample by sample. The level offsets are worked out once all
// samples are through.
bool CWvFileReader::readSamples(qint64 lSamples)
{
    // Turns the logarithmic gain into a factor: 0 gives 1, and a gain of IQLOGSCALE gives 10.
    const double dGain = std::pow(10.0, m_cData.dLevelGain / VkFileIO::IQLOGSCALE);
    // A negative interval is raised to 0 first, since it would otherwise become a huge unsigned
    // number and suppress progress and cancel altogether. The factor turns milliseconds into
    // nanoseconds.
    const quint64 lIntervalNs = quint64(qMax(m_cOwner.m_iUpdateInterval, 0)) * 1000000u;
    quint64 lLastStepNs = CClock::nowNs();
    const bool bEvents = wvformat::isMainThread();
    BufferedIO* pMarkers = m_cData.pMarkerStream;
    BufferedIO* pStats = m_cData.pStatStream;
    const bool bMarkerBits = hasMarkerBits();
    double dMeanP = 0.0;
    double dMaxP = 0.0;
    m_cBlock = CBlock();

    // One chunk of sample words at a time; its samples and control bytes
    // reach the streams together, and before any failure is reported.
    QByteArray cChunk;
    // A run adds at most one I/Q entry and one control byte per sample, and flush() empties both
    // buffers after each chunk, so room for one chunk is enough.
    const int iChunkSamples = int(qMin<qint64>(lSamples, s_iReadChunkSamples));
    std::vector<uchar> vIq(size_t(iChunkSamples) * BufferedIO::s_iSampleBytes);
    QByteArray cMarkers(iChunkSamples, Qt::Uninitialized);
    int iIq = 0;
    int iMarkers = 0;
    auto flush = [&] {
        const bool bIq = iIq == 0
                         || m_cData.pIqStream->writeBytes(unsigned(iIq) * BufferedIO::s_iSampleBytes,
                                                          reinterpret_cast<char*>(vIq.data()));
        // After a failed I/Q write the control bytes are not attempted and count as written, so
        // only the first failure is reported. iMarkers stays 0 without a marker stream, which
        // keeps the null pointer from being used.
        const bool bMarkers = !bIq || iMarkers == 0 || pMarkers->writeBytes(unsigned(iMarkers), cMarkers.data());
        iIq = 0;
        iMarkers = 0;
        if (!bIq)
            return Tracer::Error(tr("Cannot write to temporary file!"));
        if (!bMarkers)
            return Tracer::Error(tr("Cannot write to marker file!"));
        return true;
    };

    // Progress and cancel are looked at before sample s_iProgressSamples,
    // then before every s_iProgressSamples + 1st sample.
    qint64 lNextCheck = s_iProgressSamples;
    qint64 i = 0;
    while (i < lSamples) {
        const int iWant = int(qMin<qint64>(lSamples - i, s_iReadChunkSamples)) * wvformat::s_iSampleBytes;
        cChunk.resize(iWant);
        const int iGot = m_cStream.readRawData(cChunk.data(), iWant);
        // Catches the -1 of a read error as well as a remainder too short for one sample.
        if (iGot < wvformat::s_iSampleBytes) {
            Tracer::Error(tr("Cannot read enough data from xWAVEFORM tag!"));
            return Tracer::Error(tr("Trying to read %1 samples. End of tag reached after %2 samples.")
                                     .arg(lSamples)
                                     .arg(i + 1));
        }
        const uchar* const pWords = reinterpret_cast<const uchar*>(cChunk.constData());
        const int iWhole = iGot / wvformat::s_iSampleBytes;
        int iDone = 0;
        while (iDone < iWhole) {
            // Equality is sufficient because iRun below is cut so that i lands exactly on
            // lNextCheck. The checks fall before samples 500000, 1000001, 1500002 and so on.
            if (i == lNextCheck) {
                lNextCheck += s_iProgressSamples + 1;
                const quint64 lNowNs = CClock::nowNs();
                // The cancel request is looked at only when the update interval has passed as
                // well, and after the events have run, so that a click handled there takes effect
                // at once.
                if (lNowNs - lLastStepNs > lIntervalNs) {
                    lLastStepNs = lNowNs;
                    emit m_cOwner.ProgressUpdate(int(double(i) / double(lSamples) * 100.0), -1);
                    if (bEvents)
                        wvformat::letEventsRun();
                    if (m_cOwner.checkUserBreak()) {
                        // The samples decoded so far in this chunk are written before the abort is
                        // logged.
                        if (!flush())
                            return false;
                        return Tracer::Error(tr("Action aborted by user."));
                    }
                }
            }
            // A run ends before the next progress check.
            const int iRun = int(qMin<qint64>(iWhole - iDone, lNextCheck - i));
            const uchar* const pRun = pWords + iDone * wvformat::s_iSampleBytes;
            const bool bBeyond = decodeSamples(pRun, iRun, dGain, i, vIq.data() + size_t(iIq) * BufferedIO::s_iSampleBytes,
                                               dMeanP, dMaxP);
            // The slower path is needed only when the run holds a value beyond full scale and
            // warnings are still allowed.
            const bool bReport = bBeyond && m_iRangeReports < s_iMaxRangeReports;
            // The samples of the run that reach the streams: all of them, or
            // those up to one whose statistics record cannot be written.
            int iTaken = iRun;
            bool bStatsWritten = true;
            if (bReport) {
                // Sample by sample: the range warnings in the order of the samples.
                for (int k = 0; k < iRun && bStatsWritten; ++k) {
                    const uchar* const pWord = pRun + k * wvformat::s_iSampleBytes;
                    // Updated before the control byte below is stored, so that each sample gets
                    // its own bits and not those of its predecessor.
                    if (bMarkerBits)
                        m_iMarkerLast = markerBits(pWord);
                    if (m_iRangeReports < s_iMaxRangeReports)
                        reportRange(pWord);
                    if (pMarkers && i + k >= m_lMarkerLength)
                        cMarkers[iMarkers++] = char(m_iMarkerLast);
                    bStatsWritten = !pStats || addToStatistics(gainedSample(pWord, dGain), i + k == lSamples - 1);
                    // Also counts a sample whose statistics record failed: its I/Q values and
                    // control byte still go out.
                    iTaken = k + 1;
                }
            } else {
                if (pStats)
                    iTaken = addRunToStatistics(pRun, iRun, dGain, i, lSamples, bStatsWritten);
                addRunToMarkers(pRun, iTaken, i, bMarkerBits, pMarkers ? cMarkers.data() : nullptr, iMarkers);
            }
            iIq += iTaken;
            if (!bStatsWritten) {
                // The failure has been logged by writeStatistics(); this only saves what was
                // decoded before it.
                flush();
                return false;
            }
            iDone += iRun;
            i += iRun;
        }
        if (!flush())
            return false;
    }
    // The distance of the RMS level from full scale: an RMS of 1 gives about 0, and 0.1 about one
    // IQLOGSCALE. The small addend keeps the result finite for an all-zero waveform, at 7 times
    // IQLOGSCALE.
    m_cData.dRmsOffsetMeasured = VkFileIO::IQLOGSCALE * std::log10(1.0 / (std::sqrt(dMeanP) + 1e-7));
    m_cData.dPeakOffsetMeasured = VkFileIO::IQLOGSCALE * std::log10(1.0 / (std::sqrt(dMaxP) + 1e-7));
    if (!m_bLevelOffsRead) {
        m_cData.dRmsOffset = m_cData.dRmsOffsetMeasured;
        m_cData.dPeakOffset = m_cData.dPeakOffsetMeasured;
    }
    return true;
}

// Returns how many samples were taken, including one whose record could not be written. bWritten
// is touched only on failure, so the caller must set it to true beforehand.
int CWvFileReader::addRunToStatistics(const uchar* pRun, int iRun, double dGain, qint64 lFirst, qint64 lSamples,
                                      bool& bWritten)
{
    for (int k = 0; k < iRun; ++k) {
        if (!addToStatistics(gainedSample(pRun + k * wvformat::s_iSampleBytes, dGain), lFirst + k == lSamples - 1)) {
            bWritten = false;
            return k + 1;
        }
    }
    return iRun;
}

void CWvFileReader::addRunToMarkers(const uchar* pRun, int iCount, qint64 lFirst, bool bMarkerBits, char* pMarkers,
                                    int& iMarkers)
{
    if (iCount == 0)
        return;
    if (bMarkerBits) {
        // Only while no control byte is written yet: every sample gives its own.
        if (pMarkers) {
            for (int k = 0; k < iCount; ++k)
                pMarkers[iMarkers + k] = char(markerBits(pRun + k * wvformat::s_iSampleBytes));
            iMarkers += iCount;
        }
        // Kept up to date without a marker stream too, as the sample-by-sample path does.
        m_iMarkerLast = markerBits(pRun + (iCount - 1) * wvformat::s_iSampleBytes);
        return;
    }
    if (!pMarkers)
        return;
    // Samples that already have a control byte are left out and the others repeat the last one.
    // With m_lMarkerLength 100, a run of 30 samples from 90 adds 20 bytes, for samples 100 to 119.
    const qint64 lFrom = qMax(lFirst, m_lMarkerLength);
    const qint64 lEnd = lFirst + iCount;
    if (lFrom < lEnd) {
        std::memset(pMarkers + iMarkers, m_iMarkerLast, size_t(lEnd - lFrom));
        iMarkers += int(lEnd - lFrom);
    }
}

// Called for every sample of a run that holds at least one value beyond full scale, so it decodes
// again to find which ones they are. Only reported samples count towards the limit, and the values
// are those before the gain.
void CWvFileReader::reportRange(const uchar* pWord)
{
    const quint16 iWordI = qFromLittleEndian<quint16>(pWord);
    const quint16 iWordQ = qFromLittleEndian<quint16>(pWord + 2);
    const double dI = wvformat::decodeWord(m_cData.eType, m_b16Bit, iWordI);
    const double dQ = wvformat::decodeWord(m_cData.eType, m_b16Bit, iWordQ);
    if (!(std::fabs(dI) > 1.0 || std::fabs(dQ) > 1.0))
        return;
    ++m_iRangeReports;
    Tracer::Warning(tr("I/Q value out of range: I=0x%1, Q=0x%2 -> I=%3, Q=%4")
                        .arg(iWordI, 4, 16, QLatin1Char('0'))
                        .arg(iWordQ, 4, 16, QLatin1Char('0'))
                        .arg(dI, 0, 'g', 6)
                        .arg(dQ, 0, 'g', 6));
}

// Gathers samples into the current block and writes the record with the 1000th sample or the last
// of the waveform. If both fall on the same sample, one record is written. False means that this
// write failed.
bool CWvFileReader::addToStatistics(const complex& cSample, bool bLast)
{
    const double dI = cSample.real();
    const double dQ = cSample.imag();
    const double dP = dI * dI + dQ * dQ;
    CBlock& c = m_cBlock;
    // The first sample supplies the starting minima and maxima; starting from zero would be wrong
    // for a block lying wholly above or below it.
    if (c.iCount == 0) {
        c = CBlock();
        c.dMinI = c.dMaxI = dI;
        c.dMinQ = c.dMaxQ = dQ;
        c.dMinP = c.dMaxP = dP;
    } else {
        c.dMinI = qMin(c.dMinI, dI);
        c.dMaxI = qMax(c.dMaxI, dI);
        c.dMinQ = qMin(c.dMinQ, dQ);
        c.dMaxQ = qMax(c.dMaxQ, dQ);
        c.dMinP = qMin(c.dMinP, dP);
        c.dMaxP = qMax(c.dMaxP, dP);
    }
    c.dSumI += dI;
    c.dSumQ += dQ;
    c.dSumP += dP;
    ++c.iCount;
    return (c.iCount != s_iStatBlock && !bLast) || writeStatistics();
}

bool CWvFileReader::writeStatistics()
{
    CBlock& c = m_cBlock;
    const double dN = c.iCount;
    // Nine floats: minimum, maximum and mean of I, the same of Q, then minimum, maximum and RMS of
    // the magnitude. The block keeps powers, so the roots are taken only here. The count is at
    // least 1, as addToStatistics() raises it before the call.
    const float afRecord[9] = { float(c.dMinI), float(c.dMaxI), float(c.dSumI / dN),
                                float(c.dMinQ), float(c.dMaxQ), float(c.dSumQ / dN),
                                float(std::sqrt(c.dMinP)), float(std::sqrt(c.dMaxP)), float(std::sqrt(c.dSumP / dN)) };
    char aBytes[sizeof afRecord];
    std::memcpy(aBytes, afRecord, sizeof afRecord);
    // Makes the next sample start a new block, whether or not the write succeeds.
    c.iCount = 0;
    if (!m_cData.pStatStream->writeBytes(sizeof aBytes, aBytes))
        return Tracer::Error(tr("Cannot write to statistics file!"));
    return true;
}

bool VkFileIO::ReadWvFileEx(cWvInData* pData)
{
    return pData && ReadWvFile(*pData);
}

bool VkFileIO::ReadWvFile(cWvInData& cData)
{
    QFile cFile(cData.sFileName);
    // A file that does not open is reported by the reader, after its other checks.
    cFile.open(QIODevice::ReadOnly);
    return ReadWvFile(cData, cFile);
}

bool VkFileIO::ReadWvFile(cWvInData& cData, QIODevice& cFile)
{
    // A cancel left over from an earlier read must not stop this one.
    m_bUserBreak = false;
    if (!cData.pIqStream)
        return Tracer::Error(tr("No temporary I/Q data storage available."));
    if (cData.pMarkerStream && !cData.pMarkerStream->restartAtBeginning())
        return Tracer::Error(tr("Temporary marker storage not accessible."));
    if (cData.pStatStream && !cData.pStatStream->restartAtBeginning())
        return Tracer::Error(tr("Temporary statistics storage not accessible."));
    if (isDebugOn())
        Tracer::Debug(tr("Reading waveform file '%1'...").arg(cData.sFileName));

    // Everything except the gain, the file name and the streams goes back to its defaults. Without
    // this, segments or a control length of a previous file would linger, and readWaveform()
    // relies on a length of 0 to recognise a missing tag.
    cWvInData cReset;
    cReset.dLevelGain = cData.dLevelGain;
    cReset.sFileName = cData.sFileName;
    cReset.pIqStream = cData.pIqStream;
    cReset.pMarkerStream = cData.pMarkerStream;
    cReset.pTagStream = cData.pTagStream;
    cReset.pStatStream = cData.pStatStream;
    cData = cReset;

    if (!cFile.isOpen())
        return Tracer::Error(tr("Cannot open waveform input file: %1, %2").arg(cData.sFileName, cFile.errorString()));
    QDataStream cStream(&cFile);
    // The file size bounds the control length and the segment count that the tags may claim.
    CWvFileReader cReader(*this, cData, cStream, cFile.size());
    if (!cReader.readTags())
        return false;

    emit ProgressUpdate(100, -1);
    wvformat::letEventsRun();
    // Brings the streams back to their start for whoever reads them next. This happens only after
    // a complete read; a failed one returns above.
    if (!cData.pIqStream->restartAtBeginning())
        return Tracer::Error(tr("Writing to temporary data storage failed."));
    if (cData.pMarkerStream && !cData.pMarkerStream->restartAtBeginning())
        return Tracer::Error(tr("Writing to temporary marker storage failed."));
    if (cData.pStatStream && !cData.pStatStream->restartAtBeginning())
        return Tracer::Error(tr("Writing to temporary statistics failed."));
    if (isDebugOn()) {
        Tracer::Debug(tr("Clock rate : %1").arg(cData.dClock, 0, 'g'));
        Tracer::Debug(tr("Samples    : %1").arg(cData.lSamples));
    }
    return true;
}
