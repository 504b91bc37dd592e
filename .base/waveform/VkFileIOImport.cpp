// The I/Q import: opening the inputs, binary values and the level treatment.
#include "BufferedIO.h"
#include "CWvImport.h"

#include "Tracer.h"

#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// CWvImport is no QObject; its messages use the translation context of VkFileIO.
QString tr(const char* pszText)
{
    return VkFileIO::tr(pszText);
}

// How the bytes of one binary value become a value of about -1.0 to 1.0.
enum E_BIN_ROW { BIN_U8, BIN_S8, BIN_U14, BIN_S14, BIN_U16, BIN_S16, BIN_U32, BIN_S32, BIN_FLOAT, BIN_UNSUPPORTED };

// Picks the conversion once for the whole file. The sign setting is checked first, even for
// floating point, which needs iPrecision 3. The default branch means 32 bit only because
// readBinary() has already refused a precision outside 0 to 3.
E_BIN_ROW binaryRow(const VkFileIO::cConvSettings& c)
{
    if (c.iSigned != 0 && c.iSigned != 1)
        return BIN_UNSUPPORTED;
    const bool bSigned = c.iSigned == 1;
    if (c.iFormat == 1)
        return c.iPrecision == 3 ? BIN_FLOAT : BIN_UNSUPPORTED;
    if (c.iFormat != 0)
        return BIN_UNSUPPORTED;
    switch (c.iPrecision) {
    case 0:
        return bSigned ? BIN_S8 : BIN_U8;
    case 1:
        return bSigned ? BIN_S14 : BIN_U14;
    case 2:
        return bSigned ? BIN_S16 : BIN_U16;
    default:
        return bSigned ? BIN_S32 : BIN_U32;
    }
}

template<typename T> T fromBytes(const char* pBytes)
{
    // Copying instead of casting the pointer avoids alignment and aliasing trouble, as the bytes
    // come from a plain char buffer.
    T value;
    std::memcpy(&value, pBytes, sizeof value);
    return value;
}

// The value of one binary value, least significant byte first.
double convertBinary(E_BIN_ROW eRow, const char* p)
{
    // Integer rows map their range about evenly around zero. BIN_U8 turns 0 into -1.0 and 255 into
    // 1.0; the signed rows add 0.5 because their range has one more negative value, so BIN_S8
    // turns -128 into -127.5 / 127.5 = -1.0 and 127 into 1.0.
    switch (eRow) {
    case BIN_U8:
        return double(fromBytes<quint8>(p)) / 127.5 - 1.0;
    case BIN_S8:
        return (double(fromBytes<qint8>(p)) + 0.5) / 127.5;
    case BIN_U14:
        // The mask drops the two upper bits of the 16-bit word, so 0x3FFF = 16383 gives 16383 /
        // 8191.5 - 1.0 = 1.0.
        return double(qFromLittleEndian<quint16>(p) & 0x3FFFu) / 8191.5 - 1.0;
    case BIN_U16:
        return double(qFromLittleEndian<quint16>(p)) / 32768.5 - 1.0;
    case BIN_S16:
        return (double(qFromLittleEndian<qint16>(p)) + 0.5) / 32767.5;
    case BIN_U32:
        return double(qFromLittleEndian<quint32>(p)) / 2147483648.5 - 1.0;
    case BIN_S32:
        return (double(qFromLittleEndian<qint32>(p)) + 0.5) / 2147483647.5;
    case BIN_FLOAT:
        // Floating-point values pass unscaled and may lie outside -1.0 to 1.0; the level treatment
        // deals with that later.
        return double(fromBytes<float>(p));
    default:
        return 0.0;
    }
}

} // namespace

CWvImport::CWvImport(VkFileIO& cOwner, const VkFileIO::cConvSettings& cSettings, VkFileIO::cWvOutData& cOut,
                     BufferedIO& cStream, qint64 lLastSample, qint64 lStartSample)
    : m_cOwner(cOwner)
    , m_cSettings(cSettings)
    , m_cOut(cOut)
    , m_cStream(cStream)
    , m_lLastSample(lLastSample)
    , m_lStartSample(lStartSample)
{
}

bool CWvImport::aborted() const
{
    return Tracer::Error(tr("Action aborted by user."));
}

bool CWvImport::rewind()
{
    if (!m_cStream.restartAtBeginning())
        return Tracer::Error(tr("Resetting the temporary waveform storage failed."));
    return true;
}

// Reading three bytes and writing the same ones back moves both positions past the header, so that
// treatLevel() can replace the samples in place. The stream must have been rewound before.
bool CWvImport::skipHeader()
{
    char aHeader[3];
    if (!m_cStream.readBytes(3, aHeader))
        return Tracer::Error(tr("Error reading header from temporary waveform storage."));
    if (!m_cStream.writeBytes(3, aHeader))
        return Tracer::Error(tr("Error writing header to temporary waveform storage."));
    return true;
}

void CWvImport::addPower(double dI, double dQ)
{
    // The peak is kept as a vector length, the sum as squared lengths: I = 0.6 and Q = 0.8 add a
    // power of 1.0 and offer a peak of 1.0.
    const double dPower = dI * dI + dQ * dQ;
    m_dPeak = qMax(m_dPeak, std::sqrt(dPower));
    m_dSumPower += dPower;
}

bool CWvImport::openInputs()
{
    Tracer::Info(tr("Importing from file '%1'").arg(m_cSettings.sInputFile));
    if (m_cSettings.bTwoFiles)
        Tracer::Info(tr("Importing from 2nd file '%1'").arg(m_cSettings.sInputFile2));
    m_cFile1.setFileName(m_cSettings.sInputFile);
    // isFile() also refuses a folder, which exists but cannot be imported.
    if (!QFileInfo(m_cFile1).isFile())
        return Tracer::Error(tr("Input file does not exist."));
    if (!m_cFile1.open(QIODevice::ReadOnly))
        return Tracer::Error(tr("Error opening input file."));
    if (!m_cSettings.bTwoFiles)
        return true;
    m_cFile2.setFileName(m_cSettings.sInputFile2);
    if (!QFileInfo(m_cFile2).isFile())
        return Tracer::Error(tr("2nd input file does not exist."));
    if (!m_cFile2.open(QIODevice::ReadOnly))
        return Tracer::Error(tr("Error opening 2nd input file."));
    return true;
}

// The order matters: the stream gets its header first, the reader appends the samples and sets
// count, peak and RMS, and treatLevel() works on these. The level offsets come last, from the
// values after treatment, so a failed or aborted step leaves them as the caller set them.
bool CWvImport::run()
{
    if (!m_cStream.restartAtBeginning())
        return Tracer::Error(tr("Temporary file for wave data cannot be opened."));
    if (!m_cStream.write("IQF"))
        return Tracer::Error(tr("Cannot write to temporary waveform storage."));
    emit m_cOwner.ProgressUpdate(0, -1);
    wvformat::letEventsRun();
    if (!openInputs())
        return false;
    m_cStep.restart();
    if (!(m_cSettings.bBinary ? readBinary() : readText()))
        return false;
    // The treatment leaves the stream behind its last sample; this rewind hands it to the caller
    // at its beginning.
    if (!treatLevel() || !rewind())
        return false;
    m_cOut.bLevelOffsKnown = true;
    // Both offsets are distances below full scale in dB: a peak of 0.5 gives 20 * log10(2), about
    // 6.02.
    m_cOut.dRmsOffset = VkFileIO::IQLOGSCALE * std::log10(1.0 / m_dRms);
    m_cOut.dPeakOffset = VkFileIO::IQLOGSCALE * std::log10(1.0 / m_dPeak);
    return true;
}

bool CWvImport::readBinary()
{
    // Bytes per value, indexed by iPrecision; 14-bit values occupy two bytes.
    static const int s_aiBytes[] = { 1, 2, 2, 4 };
    if (m_cSettings.iPrecision < 0 || m_cSettings.iPrecision > 3)
        return Tracer::Error(tr("Binary precision not supported."));
    const int n = s_aiBytes[m_cSettings.iPrecision];
    // Start sample 100 of 16-bit values lies at byte 100 * 2 * 2 = 400 in a shared file, but at
    // 200 in each of two files. Zero or a negative start reads from the beginning.
    if (m_lStartSample > 0) {
        // I and Q alternate in one file: the start sample's I value.
        const qint64 lOffset = m_lStartSample * n * (m_cSettings.bTwoFiles ? 1 : 2);
        if (!m_cFile1.seek(lOffset))
            return Tracer::Error(tr("Cannot set start position in input file."));
        if (m_cSettings.bTwoFiles && !m_cFile2.seek(lOffset))
            return Tracer::Error(tr("Cannot set start position in second input file."));
    }
    const E_BIN_ROW eRow = binaryRow(m_cSettings);
    const double dFileSize = double(m_cFile1.size());
    QFile& cQFile = m_cSettings.bTwoFiles ? m_cFile2 : m_cFile1;
    double dMaxPower = 0.0;
    double dMeanPower = 0.0;
    qint64 k = 0;
    char aI[4];
    char aQ[4];
    for (;;) {
        if (m_cFile1.read(aI, n) < n)
            break;
        if (cQFile.read(aQ, n) < n)
            return Tracer::Error(tr("Number of I and Q values disagree."));
        // convertBinary() expects the least significant byte first, so the swap has to come before
        // it.
        if (m_cSettings.iByteOrder == 1) {
            m_cOwner.ByteSwap(aI, n);
            m_cOwner.ByteSwap(aQ, n);
        }
        if (eRow == BIN_S14)
            return Tracer::Error(tr("Invalid input format. Cannot combine 14 bit with signed intergers."));
        if (eRow == BIN_UNSUPPORTED)
            return Tracer::Error(tr("Unsupported file format."));
        const double dI = convertBinary(eRow, aI);
        const double dQ = convertBinary(eRow, aQ);
        if (!m_cStream.write(complex(dI, dQ)))
            return Tracer::Error(tr("Cannot write to temporary waveform storage."));
        if (m_cStep.passed(m_cOwner.m_iUpdateInterval)) {
            m_cStep.restart();
            if (m_cOwner.progressBreak(int(double(k * n) * 100.0 / dFileSize), -1))
                return aborted();
        }
        const double dPower = dI * dI + dQ * dQ;
        dMaxPower = qMax(dMaxPower, dPower);
        // Running mean of the power, without a growing sum: powers 1.0 and 0.0 give 1.0 at k = 0,
        // then 1.0 * 1 / 2 + 0 = 0.5 at k = 1.
        dMeanPower = dMeanPower * double(k) / double(k + 1) + dPower / double(k + 1);
        // Integer rows stay within about -1.0 to 1.0, so only floating-point input can get here,
        // typically when the format or byte order is set wrongly.
        if (std::fabs(dI) > 1000.0 || std::fabs(dQ) > 1000.0) {
            Tracer::Error(tr("Numbers appear to be too large. Check conversion settings!"));
            return Tracer::Error(QString::asprintf("    (Sample #%lld: I=%1.3f, Q=%1.3f)", k, dI, dQ));
        }
        ++k;
        // k already counts the sample just stored, so k - 1 is its index: a limit of 9 stops after
        // 10 samples. Zero or a negative limit reads to the end of the file.
        if (m_lLastSample > 0 && k - 1 == m_lLastSample)
            break;
    }
    // treatLevel() relies on this rewind, as it starts by reading the header.
    if (!rewind())
        return false;
    m_cOut.lSamples = k;
    Tracer::Info(tr("%1 values imported.").arg(k));
    m_dPeak = std::sqrt(dMaxPower);
    m_dRms = std::sqrt(dMeanPower);
    return true;
}

bool CWvImport::treatLevel()
{
    const int iMode = m_cSettings.iLevelMode;
    // Modes 0 and 1 only ever lower the level, mode 2 also raises it: a peak of 0.5 is left alone
    // by mode 1 and doubled by mode 2. Other modes leave the samples as read.
    const bool bActs = ((iMode == 0 || iMode == 1) && m_dPeak > 1.0) || (iMode == 2 && !qFuzzyCompare(m_dPeak, 1.0));
    if (!bActs)
        return true;
    // Only mode 2 can arrive here with a zero peak; the return prevents a division by zero below.
    if (m_dPeak == 0.0) {
        Tracer::Info(tr("Peak vector is 0. Nothing to normalise."));
        return true;
    }
    Tracer::Info(tr("Peak vector is %1 Scaling to 1.0...").arg(m_dPeak, 0, 'g'));
    emit m_cOwner.ProgressUpdate(0, -1);
    wvformat::letEventsRun();
    if (!skipHeader())
        return false;
    const qint64 lSamples = m_cOut.lSamples;
    qint64 lExceeding = 0;
    qint64 lClipped = 0;
    double dMeanPower = 0.0;
    int iLastPercent = 0;
    // Each sample is read and written back before the next, so both stream positions advance
    // together. An abort leaves the stream partly treated, and run() then fails.
    for (qint64 i = 0; i < lSamples; ++i) {
        complex cValue;
        if (!m_cStream.read(cValue))
            return Tracer::Error(tr("Error reading samples from temporary file"));
        double dI = cValue.real();
        double dQ = cValue.imag();
        if (iMode == 0) {
            // Clipping shortens the vector and keeps its phase: I = 3, Q = 4 has length 5 and
            // becomes 0.6 and 0.8. Vectors up to length 1.0 stay unchanged.
            const double dLength = std::sqrt(dI * dI + dQ * dQ);
            if (dLength > 1.0) {
                ++lExceeding;
                dI /= dLength;
                dQ /= dLength;
            }
            // Counts only visible changes: a vector longer than 1.0 by mere rounding is counted as
            // exceeding but not as clipped.
            if (!qFuzzyCompare(dI, cValue.real()) || !qFuzzyCompare(dQ, cValue.imag()))
                ++lClipped;
        } else {
            // One common factor keeps the ratios between samples; with a peak of 4.0, I = 2.0
            // becomes 0.5.
            dI /= m_dPeak;
            dQ /= m_dPeak;
        }
        // The mean is built anew because the one from reading belongs to the untreated samples.
        dMeanPower = dMeanPower * double(i) / double(i + 1) + (dI * dI + dQ * dQ) / double(i + 1);
        if (!m_cStream.write(complex(dI, dQ)))
            return Tracer::Error(tr("Error writing samples to temporary file"));
        // Steps go by whole percent here, not by time: with 200 samples at every second one. The
        // division is never reached with a count of zero.
        const int iPercent = int(i * 100 / lSamples);
        if (iPercent != iLastPercent) {
            iLastPercent = iPercent;
            if (m_cOwner.progressBreak(iPercent, -1))
                return aborted();
        }
    }
    if (iMode == 0 && lClipped > 0)
        Tracer::Info(tr("%1 samples clipped.").arg(lClipped));
    if (iMode == 0 && lExceeding > 0)
        Tracer::Info(tr("%1 samples exceed max. vector length of 1.0.").arg(lExceeding));
    // Needs no measuring: clipping acts only when some vector was longer than 1.0, and scaling
    // brings the longest one to 1.0.
    m_dPeak = 1.0;
    Tracer::Info(tr("New Peak value is %1").arg(m_dPeak, 0, 'g'));
    m_dRms = std::sqrt(dMeanPower);
    Tracer::Info(tr("New RMS value is %1").arg(m_dRms, 0, 'g'));
    return true;
}

// The settings are copied, while cOutData and the stream are worked on directly. After a failure
// cOutData may already hold the new sample count, so the caller has to go by the return value.
bool VkFileIO::ImportWvData(const cConvSettings& cSettings, cWvOutData& cOutData, BufferedIO& cIqStream,
                            qint64 lLastSample, qint64 lStartSample)
{
    CWvImport cImport(*this, cSettings, cOutData, cIqStream, lLastSample, lStartSample);
    return cImport.run();
}
