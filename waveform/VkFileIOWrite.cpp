// The single waveform writer: header tags, control information and samples.
#include "BufferedIO.h"
#include "WvDate.h"
#include "WvEvents.h"
#include "WvFormat.h"
#include "WvOutFile.h"

#include "Tracer.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Writes a waveform file from start to end: generateWvFile checks its input, works out the level
// offsets where needed and writes the header tags, then a CWvWriter adds the control information
// and the samples. I/Q values and markers each come from vectors in cWvOutData or from a
// BufferedIO stream. Markers become one transition list per control line or, for a busy marker
// stream, one binary list. Tags that carry a byte count go out before their data, so the count
// must be worked out beforehand and the data must match it.
constexpr qint64 s_lSampleStep = 1000000;
// Bounds the sample buffers whatever the waveform's length: 16384 samples make 65536 bytes of
// sample words.
constexpr qint64 s_lWriteChunkSamples = 16384;
constexpr qint64 s_lControlStep = 50000;
// countChanges stops at this number, since so many changes already decide for the binary form.
constexpr int s_iMaxChanges = 65;

// Gives the free functions and CWvWriter the translation context of VkFileIO.
QString tr(const char* pszText)
{
    return VkFileIO::tr(pszText);
}

bool isDebugOn()
{
    return Tracer::isEnabled(Tracer::LevelDebug);
}

// 20 log10(1/x), just below 100 dB for silence.
double levelOffset(double dValue)
{
    // Keeps zero away from the division below. For other values 1.0 is the reference with offset
    // 0, and a value above 1.0 gets a negative offset.
    if (std::fabs(dValue) <= 1e-12)
        return VkFileIO::IQLOGSCALE * std::log10(99999.99999999999);
    return VkFileIO::IQLOGSCALE * std::log10(1.0 / dValue);
}

// A stream sample's two floats (Q first), widened as the stream reads them.
void streamValues(const uchar* pSample, double& dI, double& dQ)
{
    // The bytes are put together as little-endian integers first and then copied into floats, so
    // the result depends neither on the host's byte order nor on the alignment of pSample.
    const quint32 aiParts[2] = { qFromLittleEndian<quint32>(pSample), qFromLittleEndian<quint32>(pSample + 4) };
    float afParts[2];
    std::memcpy(afParts, aiParts, sizeof afParts);
    dQ = afParts[0];
    dI = afParts[1];
}

#ifdef __SSE2__
// Two values in double lanes into their words as encodeOffset or encodeSigned
// code them, in the low two 32-bit lanes: the same products, sums and
// truncation, and the clipped words where the value is beyond full scale or
// not a number.
template <bool bOffset>
__m128i encodeLanes(__m128d vValue)
{
    // The additions stay separate and in the order of encodeOffset, so both round alike. Offset
    // coding turns 1.0 into 64768.5, truncated to 64768.
    const __m128d vScaled = bOffset ? _mm_add_pd(_mm_add_pd(_mm_mul_pd(vValue, _mm_set1_pd(32000.0)),
                                                            _mm_set1_pd(32768.0)),
                                                 _mm_set1_pd(0.5))
                                    : _mm_add_pd(_mm_mul_pd(vValue, _mm_set1_pd(32767.0)), _mm_set1_pd(0.5));
    // "Not less or equal" is also true for a value that is not a number, which therefore gets the
    // high word, as in the scalar functions. A plain "greater than" would miss it.
    const __m128d vHigh = _mm_cmpnle_pd(vValue, _mm_set1_pd(1.0));
    const __m128d vLow = _mm_cmplt_pd(vValue, _mm_set1_pd(-1.0));
    const __m128d vHighWord = _mm_set1_pd(bOffset ? 64768.0 : 32767.0);
    const __m128d vLowWord = _mm_set1_pd(bOffset ? 768.0 : -32767.0);
    const __m128d vInRange = _mm_or_pd(_mm_and_pd(vLow, vLowWord), _mm_andnot_pd(vLow, vScaled));
    return _mm_cvttpd_epi32(_mm_or_pd(_mm_and_pd(vHigh, vHighWord), _mm_andnot_pd(vHigh, vInRange)));
}
#endif

// Stream samples into sample words, I before Q, coded as encodeOffset or
// encodeSigned code each value.
template <bool bOffset>
void encodeStreamSamples(const uchar* pSamples, int iCount, uchar* pWords)
{
    int k = 0;
#ifdef __SSE2__
    // Takes samples in pairs and leaves k at the first one not done. With iCount 5 it codes
    // samples 0 to 3, and the scalar loop below codes sample 4.
    for (; k + 2 <= iCount; k += 2) {
        const __m128 vFloats = _mm_loadu_ps(reinterpret_cast<const float*>(pSamples + k * BufferedIO::s_iSampleBytes));
        const __m128d vFirst = _mm_cvtps_pd(vFloats);
        const __m128d vSecond = _mm_cvtps_pd(_mm_movehl_ps(vFloats, vFloats));
        // Q, I of each sample into I, Q.
        const __m128i vCodes = _mm_unpacklo_epi64(encodeLanes<bOffset>(_mm_shuffle_pd(vFirst, vFirst, 1)),
                                                  encodeLanes<bOffset>(_mm_shuffle_pd(vSecond, vSecond, 1)));
        // Words up to 64768 pass the signed packing moved down by 32768.
        const __m128i vWords = bOffset ? _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(vCodes, _mm_set1_epi32(32768)),
                                                                       _mm_setzero_si128()),
                                                       _mm_set1_epi16(short(0x8000)))
                                       : _mm_packs_epi32(vCodes, _mm_setzero_si128());
        // The low eight bytes hold I, Q, I, Q, two samples of four bytes. In offset coding 64768
        // was packed as 32000, and flipping the top bit gave the 32768 back.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pWords + k * wvformat::s_iSampleBytes), vWords);
    }
#endif
    // Codes what the paired loop left over, or all samples where SSE2 is not available. Both ways
    // must give the same words, or the file would depend on the build.
    for (; k < iCount; ++k) {
        double dI = 0.0;
        double dQ = 0.0;
        streamValues(pSamples + k * BufferedIO::s_iSampleBytes, dI, dQ);
        uchar* const pWord = pWords + k * wvformat::s_iSampleBytes;
        qToLittleEndian(bOffset ? wvformat::encodeOffset(dI) : wvformat::encodeSigned(dI), pWord);
        qToLittleEndian(bOffset ? wvformat::encodeOffset(dQ) : wvformat::encodeSigned(dQ), pWord + 2);
    }
}

const char* typeTag(VkFileIO::E_WV_TARGET eTarget)
{
    switch (eTarget) {
    case VkFileIO::WV_TARGET_UXE:
        return "{TYPE: UXE-WV,0}";
    case VkFileIO::WV_TARGET_DYK:
        return "{TYPE: DYK-WV,0}";
    case VkFileIO::WV_TARGET_GENERIC:
        return "{TYPE: WV,0}";
    default:
        return "{TYPE: KUX-WV,0}";
    }
}

} // namespace

// The working state of one generateWvFile call.
class CWvWriter
{
public:
    // Keeps references and bare pointers, so the arguments must outlive the writer. A null pIq
    // makes writeSamples use the vectors; pMarkers may be null as long as writeStreamControl is
    // not called. lSamples must be at least 1, since it is used as a divisor.
    CWvWriter(VkFileIO& cOwner, VkFileIO::cWvOutData& cData, wvformat::CWvOutFile& cOut, BufferedIO* pIq,
              BufferedIO* pMarkers)
        : m_cOwner(cOwner)
        , m_cData(cData)
        , m_cOut(cOut)
        , m_pIq(pIq)
        , m_pMarkers(pMarkers)
        , m_lSamples(cData.lSamples)
    {
    }

    bool writeMemoryLists();
    bool writeStreamControl();
    bool writeSamples();

private:
    // List k carries bit k of the control byte: 4 lists cover the markers, 5 add the burst bit and
    // 8 take all bits. bExtendedLists takes precedence over bBurstList.
    int listCount() const { return m_cData.bExtendedLists ? 8 : (m_cData.bBurstList ? 5 : 4); }
    bool readMarker(quint8& iByte);
    bool rewindMarkers();
    bool countChanges(int& iChanges);
    bool writeBinaryControl();
    bool aborted() { return Tracer::Error(tr("Action aborted by user.")); }

    VkFileIO& m_cOwner;
    VkFileIO::cWvOutData& m_cData;
    wvformat::CWvOutFile& m_cOut;
    BufferedIO* m_pIq;
    BufferedIO* m_pMarkers;
    const qint64 m_lSamples;
    // Time since the last progress report, shared by the control and sample loops and restarted
    // after each report.
    wvformat::CStepClock m_cStep;
};

bool CWvWriter::readMarker(quint8& iByte)
{
    unsigned char cByte = 0;
    if (!m_pMarkers->read(cByte))
        return Tracer::Error(tr("Error reading marker data from temporary file."));
    iByte = cByte;
    return true;
}

// Each pass over the marker stream needs this first, because readMarker moves the stream on by one
// byte per call.
bool CWvWriter::rewindMarkers()
{
    if (!m_pMarkers->restartAtBeginning())
        return Tracer::Error(tr("Error resetting buffer for temporary marker data."));
    return true;
}

bool CWvWriter::writeMemoryLists()
{
    if (isDebugOn())
        Tracer::Debug(tr("Creating marker trace from memory buffer..."));
    m_cOut.write("{CONTROL LENGTH:" + QByteArray::number(m_lSamples) + "}");
    // Read below without an end check, so vMarkers must hold a byte for every sample;
    // generateWvFile calls checkVectorLengths before it gets here.
    const unsigned char* pMarkers = m_cData.vMarkers.constData();
    for (int k = 0; k < listCount(); ++k) {
        qint64 i = 0;
        wvformat::writeTransitionList(m_cOut, wvformat::controlListName(k), k, m_lSamples, [&](quint8& iByte) {
            iByte = pMarkers[i++];
            return true;
        });
    }
    return true;
}

// Counts the samples whose control byte differs from the one before, starting from 0, so a nonzero
// first byte counts too: 1, 1, 0 gives 2. The count is capped at s_iMaxChanges, and the stream is
// left wherever counting stopped.
bool CWvWriter::countChanges(int& iChanges)
{
    iChanges = 0;
    quint8 iLast = 0;
    for (qint64 i = 0; i < m_lSamples && iChanges < s_iMaxChanges; ++i) {
        quint8 iByte = 0;
        if (!readMarker(iByte))
            return false;
        if (iByte != iLast)
            ++iChanges;
        iLast = iByte;
    }
    return true;
}

bool CWvWriter::writeStreamControl()
{
    if (isDebugOn())
        Tracer::Debug(tr("Creating marker trace from temporary marker file ..."));
    int iChanges = 0;
    if (!rewindMarkers() || !countChanges(iChanges))
        return false;
    const QByteArray cLength = "{CONTROL LENGTH: " + QByteArray::number(m_lSamples) + "}";
    // Binary form is taken from 65 changes on, or when more than one sample in five changes. Of
    // 100 samples, 20 changes still give lists and 21 give binary data.
    if (iChanges >= s_iMaxChanges || double(iChanges) / double(m_lSamples) > 0.2) {
        if (isDebugOn())
            Tracer::Debug(tr("Writing marker data in binary format."));
        m_cOut.write(cLength);
        return writeBinaryControl();
    }
    if (isDebugOn())
        Tracer::Debug(tr("Writing marker data in ASCII format."));
    m_cOut.write(cLength);
    m_cStep.restart();
    for (int k = 0; k < listCount(); ++k) {
        if (m_cStep.passed(m_cOwner.m_iUpdateInterval)) {
            const bool bBreak = m_cOwner.progressBreak(10 + 10 * k, -1);
            m_cStep.restart();
            if (bBreak)
                return aborted();
        }
        // Every list extracts another bit from the same bytes, so the whole stream is read again
        // for each one.
        if (!rewindMarkers())
            return false;
        if (!wvformat::writeTransitionList(m_cOut, wvformat::controlListName(k), k, m_lSamples,
                                           [this](quint8& iByte) { return readMarker(iByte); }))
            return false;
    }
    return true;
}

bool CWvWriter::writeBinaryControl()
{
    const bool bWidth8 = m_cData.bExtendedLists;
    // The count includes the "#". Width 8 needs a byte per sample; width 4 puts two samples into a
    // byte and rounds up, so 5 samples give 3 + 1 = 4.
    const qint64 lCount = bWidth8 ? m_lSamples + 1 : (m_lSamples + 1) / 2 + 1;
    m_cOut.write(QByteArray(bWidth8 ? "{CONTROL LIST WIDTH8-" : "{CONTROL LIST WIDTH4-") + QByteArray::number(lCount)
                 + ":#");
    if (!rewindMarkers())
        return false;
    wvformat::CNibblePacker cPacker(m_cOut);
    qint64 lCounter = 0;
    for (qint64 i = 0; i < m_lSamples; ++i) {
        // Looks at the clock only once in 50,001 samples, to keep that cost out of the loop for
        // single bytes.
        if (lCounter < s_lControlStep) {
            ++lCounter;
        } else {
            lCounter = 0;
            if (m_cStep.passed(m_cOwner.m_iUpdateInterval)) {
                const bool bBreak =
                    m_cOwner.progressBreak(10 + int(double(i) / double(m_lSamples) * 40.0), -1);
                m_cStep.restart();
                if (bBreak)
                    return aborted();
            }
        }
        quint8 iByte = 0;
        if (!readMarker(iByte))
            return false;
        if (bWidth8)
            m_cOut.writeByte(char(iByte));
        else
            cPacker.add(iByte);
    }
    // The count above was rounded up, so for an odd number of samples the half-filled last byte
    // has to be out before the "}".
    cPacker.finish();
    m_cOut.writeByte('}');
    return true;
}

// Codes the samples chunk by chunk from the stream or the vectors into cWords and writes each
// chunk as a whole. The I/Q stream is read from its current position, which generateWvFile has
// set.
bool CWvWriter::writeSamples()
{
    const bool bGeneric = m_cData.eTarget == VkFileIO::WV_TARGET_GENERIC;
    const float* pI = m_cData.vI.constData();
    const float* pQ = m_cData.vQ.constData();
    m_cStep.restart();
    const wvformat::CStepClock cTotal;
    // Samples go in chunks that end where a progress step is due: at the
    // 1,000,001st sample and every 1,000,001 samples after it.
    qint64 lNextStep = s_lSampleStep;
    const int iChunk = int(qMin<qint64>(m_lSamples, s_lWriteChunkSamples));
    std::vector<uchar> vSamples(m_pIq ? size_t(iChunk) * BufferedIO::s_iSampleBytes : 0u);
    QByteArray cWords(iChunk * wvformat::s_iSampleBytes, Qt::Uninitialized);
    qint64 i = 0;
    while (i < m_lSamples) {
        // Equality is enough because iCount below is cut so that no chunk runs past lNextStep.
        // After 61 full chunks, 999,424 samples, the next chunk has only 576 and ends at
        // 1,000,000.
        if (i == lNextStep) {
            lNextStep += s_lSampleStep + 1;
            if (m_cStep.passed(m_cOwner.m_iUpdateInterval)) {
                const double dDone = double(i) / double(m_lSamples);
                const int iPercent = 50 + int(dDone * 50.0);
                const qint64 lTotalMs = cTotal.elapsedMs();
                if (lTotalMs < 2000) {
                    emit m_cOwner.ProgressUpdate(iPercent, -1);
                } else {
                    const qint64 lSeconds = lTotalMs / 1000;
                    // Assumes that the rest goes at the speed so far: 10 seconds for a quarter of
                    // the samples give 10 / 0.25 - 10 = 30 seconds.
                    const int iRemaining = int(double(lSeconds) / dDone - double(lSeconds));
                    emit m_cOwner.ProgressUpdate(iPercent, iRemaining);
                    emit m_cOwner.TimeEstimate(iRemaining);
                }
                // Pending events run before checkUserBreak, so that a break requested in the
                // application can be seen in this step.
                wvformat::letEventsRun();
                m_cStep.restart();
                if (m_cOwner.checkUserBreak())
                    return aborted();
            }
            // The results of the single writes are not looked at, so a long run asks here whether
            // output has failed and stops early.
            if (!m_cOut.ok())
                return false;
        }
        const int iCount = int(qMin<qint64>(qMin<qint64>(m_lSamples, lNextStep) - i, iChunk));
        uchar* const pWords = reinterpret_cast<uchar*>(cWords.data());
        int iRead = iCount;
        if (m_pIq) {
            // The whole samples read before a failure still go into the file.
            const qint64 lStart = m_pIq->currentReadPointer();
            // The distance the read pointer moved gives the whole samples received; the division
            // drops a partial one.
            if (!m_pIq->readBytes(unsigned(iCount) * BufferedIO::s_iSampleBytes, reinterpret_cast<char*>(vSamples.data())))
                iRead = int((m_pIq->currentReadPointer() - lStart) / BufferedIO::s_iSampleBytes);
            (bGeneric ? encodeStreamSamples<true> : encodeStreamSamples<false>)(vSamples.data(), iRead, pWords);
        } else {
            for (int k = 0; k < iRead; ++k) {
                const double dI = pI[i + k];
                const double dQ = pQ[i + k];
                uchar* const pWord = pWords + k * wvformat::s_iSampleBytes;
                qToLittleEndian(bGeneric ? wvformat::encodeOffset(dI) : wvformat::encodeSigned(dI), pWord);
                qToLittleEndian(bGeneric ? wvformat::encodeOffset(dQ) : wvformat::encodeSigned(dQ), pWord + 2);
            }
        }
        m_cOut.write(cWords.constData(), iRead * wvformat::s_iSampleBytes);
        i += iRead;
        // i already includes the samples just written, so i + 1 is the number, counted from 1, of
        // the first one missing.
        if (iRead < iCount)
            return Tracer::Error(tr("Error reading I/Q data from temporary file for sample %1.").arg(i + 1));
    }
    return true;
}

// Refuses bad input before the output file is opened. Returns true only after finish() has
// succeeded, and may store calculated level offsets in *pData.
bool VkFileIO::generateWvFile(cWvOutData* pData, const QString& sFileName, BufferedIO* pIqStream,
                              BufferedIO* pMarkerStream, BufferedIO* pTagStream, bool bNoStreamHeader)
{
    const QDateTime cNow = wvformat::writingTime();
    // A break left over from an earlier call must not stop this one.
    m_bUserBreak = false;
    if (isDebugOn())
        Tracer::Debug(tr("Creating waveform file %1...").arg(sFileName));
    if (!pData)
        return Tracer::Error(tr("Invalid input parameter."));
    cWvOutData& cData = *pData;
    const qint64 lSamples = cData.lSamples;
    if (lSamples < 1)
        return Tracer::Error(tr("Number of samples cannot be zero."));
    if (sFileName.isEmpty())
        return Tracer::Error(tr("Waveform file name is empty."));

    const bool bVectors = !cData.vI.isEmpty() && !cData.vQ.isEmpty();
    const bool bNoVectors = cData.vI.isEmpty() && cData.vQ.isEmpty();
    // With a stream both vectors must be empty, without one both must be filled. A single filled
    // vector is refused either way.
    if (!(pIqStream ? bNoVectors : bVectors))
        return Tracer::Error(tr("Exactly one I/Q data source is needed: the I and Q vectors or an I/Q stream."));
    // At most one of the two flags is set. With no markers, or with both sources given, neither
    // is, and no control information is written.
    const bool bMemoryMarkers = !pMarkerStream && !cData.vMarkers.isEmpty();
    const bool bStreamMarkers = pMarkerStream && cData.vMarkers.isEmpty();
    if (!wvformat::checkVectorLengths(cData, !pIqStream, bMemoryMarkers))
        return false;
    if (pIqStream) {
        if (!bNoStreamHeader && !pIqStream->resetAndValidateHeader(QStringLiteral("IQF")))
            return Tracer::Error(tr("Cannot read data stream header."));
        if (bNoStreamHeader && !pIqStream->restartAtBeginning())
            return Tracer::Error(tr("Cannot reset I/O stream."));
    }
    if (pMarkerStream && !pMarkerStream->restartAtBeginning())
        return Tracer::Error(tr("Cannot setup buffer for temporary marker file."));

    emit ProgressUpdate(0, -1);
    wvformat::letEventsRun();
    // Needs the vectors: with an I/Q stream the offsets in cData are written as the caller set
    // them.
    if (!cData.bLevelOffsKnown && bVectors) {
        Tracer::Info(tr("Calculating Peak and RMS data from waveform..."));
        double dSum = 0.0;
        double dPeak = 0.0;
        for (qint64 i = 0; i < lSamples; ++i) {
            const float fI = cData.vI.at(int(i));
            const float fQ = cData.vQ.at(int(i));
            const double dP = double(fI * fI + fQ * fQ);
            dSum += dP;
            dPeak = qMax(dPeak, std::sqrt(dP));
        }
        // Two samples of magnitude 1 and 0 have a mean power of 0.5 and an RMS of about 0.707,
        // hence offsets of about 3.01 dB for RMS and 0 dB for the peak.
        cData.dRmsOffset = levelOffset(std::sqrt(dSum / double(lSamples)));
        cData.dPeakOffset = levelOffset(dPeak);
    }
    if (isDebugOn()) {
        Tracer::Debug(tr("========== Signal Statistics =========="));
        Tracer::Debug(tr("ARB clock :%1 Hz").arg(QString::fromLatin1(wvformat::number(cData.dClock))));
        Tracer::Debug(tr("MKR clock :%1 Hz").arg(QString::fromLatin1(wvformat::number(cData.dMarkerClock))));
        Tracer::Debug(tr("Samples   :%1").arg(lSamples));
        Tracer::Debug(tr("RMS       :%1 dBfs").arg(cData.dRmsOffset, 0, 'f', 2));
        Tracer::Debug(tr("PEAK      :%1 dBfs").arg(cData.dPeakOffset, 0, 'f', 2));
        // Offsets count downward from full scale, so the peak-to-average ratio is RMS offset minus
        // peak offset.
        Tracer::Debug(tr("Pk/Av     :%1 dB").arg(cData.dRmsOffset - cData.dPeakOffset, 0, 'f', 2));
        Tracer::Debug(QStringLiteral(" "));
    }

    wvformat::CWvOutFile cOut(sFileName);
    if (!cOut.open()) {
        Tracer::Error(tr("Error opening output file."));
        return Tracer::Error(cOut.errorString());
    }
    emit ProgressUpdate(10, -1);
    wvformat::letEventsRun();

    QByteArray cHead = typeTag(cData.eTarget);
    if (!cData.sComment.isEmpty())
        cHead += "{COMMENT:" + wvformat::tagText(cData.sComment, tr("The comment")) + "}";
    if (!cData.sCopyright.isEmpty())
        cHead += "{COPYRIGHT:" + wvformat::tagText(cData.sCopyright, tr("The copyright")) + "}";
    cOut.write(cHead);
    cOut.write(wvformat::dateTag(cNow));
    cOut.write("{CLOCK:" + wvformat::number(cData.dClock) + "}");
    cOut.write("{CLOCK MARKER:" + wvformat::number(cData.dMarkerClock) + "}");
    cOut.write("{LEVEL OFFS:" + wvformat::number(cData.dRmsOffset) + "," + wvformat::number(cData.dPeakOffset) + "}");
    cOut.write("{SAMPLES:" + QByteArray::number(lSamples) + "}");

    if (pTagStream && pTagStream->restartAtBeginning()) {
        const qint64 lTagBytes = pTagStream->streamLength();
        char cByte = 0;
        // The bytes go out unchanged between the SAMPLES tag and the control information, so the
        // stream has to hold complete tags, braces included.
        for (qint64 i = 0; i < lTagBytes && pTagStream->read(cByte); ++i)
            cOut.writeByte(cByte);
    }

    CWvWriter cWriter(*this, cData, cOut, pIqStream, pMarkerStream);
    if (bMemoryMarkers && !cWriter.writeMemoryLists())
        return false;
    if (bStreamMarkers && !cWriter.writeStreamControl())
        return false;

    emit ProgressUpdate(50, -1);
    wvformat::letEventsRun();
    if (isDebugOn())
        Tracer::Debug(tr("Writing I/Q data..."));
    // Four bytes per sample plus the "#": 10 samples give WAVEFORM-41. skipOrCopyTag relies on
    // this count to get past the data.
    cOut.write("{WAVEFORM-" + QByteArray::number(4 * lSamples + 1) + ": #");
    // The tag above has already promised all samples, so after a failure no "}" follows and
    // abandon() takes the place of finish().
    if (!cWriter.writeSamples())
        return cOut.abandon();
    cOut.writeByte('}');
    if (!cOut.finish())
        return false;
    emit ProgressUpdate(100, -1);
    wvformat::letEventsRun();
    if (isDebugOn())
        Tracer::Debug(tr("Waveform file generated."));
    return true;
}
