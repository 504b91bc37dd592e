// The I/Q import of text files, and the numbers of a text line.
#include "BufferedIO.h"
#include "CWvImport.h"

#include "Tracer.h"

#include <cmath>

namespace {

constexpr int s_iMaxLine = 1024;
constexpr int s_iTextStepMs = 100;

QString tr(const char* pszText)
{
    return VkFileIO::tr(pszText);
}

// The text between the line's first and second "=", simplified.
QString tagValue(const QString& sLine)
{
    const int iFirst = sLine.indexOf(QLatin1Char('='));
    if (iFirst < 0)
        return QString();
    // A further "=" cuts the value off: "!COMMENT = A = B" gives "A".
    return sLine.mid(iFirst + 1).section(QLatin1Char('='), 0, 0).simplified();
}

} // namespace

// Tag values and the clock are gathered in members and copied to m_cOut after the last pass, so an
// early return here does not hand over half a result. What no tag replaces keeps the value m_cOut
// came with.
bool CWvImport::readText()
{
    m_dClock = m_cOut.dClock;
    m_sComment = m_cOut.sComment;
    m_sCopyright = m_cOut.sCopyright;
    m_dPeak = 0.0;
    m_dSumPower = 0.0;
    qint64 lSamples = 0;
    const int iPasses = m_cSettings.bTwoFiles ? 2 : 1;
    for (int iPass = 1; iPass <= iPasses; ++iPass) {
        QFile& cFile = iPass == 1 ? m_cFile1 : m_cFile2;
        Tracer::Info(tr("Processing file ") + QStringLiteral("%1, %2").arg(iPass).arg(cFile.size()) + tr(" bytes..."));
        qint64 lLine = 1;
        qint64 lBytes = 0;
        qint64 k = 0;
        QString sLine;
        bool bLast = false;
        char cByte = 0;
        while (!bLast) {
            const bool bByte = cFile.getChar(&cByte);
            if (bByte) {
                ++lBytes;
                if (cByte != '\n' && cByte != '\r') {
                    // The limit keeps input without line ends from piling up in memory; the 1025th
                    // character of a line stops the import.
                    if (sLine.size() >= s_iMaxLine)
                        return Tracer::Error(tr("Line %1 exceeds 1024 characters. Aborting.").arg(lLine));
                    sLine.append(QChar(uchar(cByte)));
                    continue;
                }
                ++lLine;
                // The second byte of a CR LF pair arrives with an empty line and is dropped here.
                if (sLine.isEmpty())
                    continue;
            } else {
                // The input may end without a line end; what has been gathered so far is then
                // handled as a last line.
                if (sLine.isEmpty())
                    break;
                ++lLine;
                bLast = true;
            }
            if (m_cStep.passed(s_iTextStepMs)) {
                m_cStep.restart();
                // The percentage refers to the current file, so it starts again with the second
                // pass. qMax keeps a size of 0 out of the division.
                if (m_cOwner.progressBreak(int(lBytes * 100 / qMax<qint64>(cFile.size(), 1)), -1))
                    return aborted();
            }
            bool bEnd = false;
            if (!takeLine(sLine.simplified().toUpper(), iPass, lLine, k, bEnd))
                return false;
            bLast = bLast || bEnd;
            sLine.clear();
        }
        Tracer::Info(tr("Processed lines      : ") + QString::number(lLine));
        Tracer::Info(tr("Imported data points : ") + QString::number(k));
        if (!rewind())
            return false;
        if (iPass < iPasses && !skipHeader())
            return false;
        // The last pass decides the count: with two files that is the number of Q values, as these
        // complete the pairs.
        lSamples = k;
    }
    m_dRms = std::sqrt(m_dSumPower / double(lSamples));
    m_cOut.sComment = m_sComment;
    m_cOut.sCopyright = m_sCopyright;
    m_cOut.dClock = m_dClock;
    m_cOut.lSamples = lSamples;
    return true;
}

bool CWvImport::takeTag(const QString& sLine, qint64 lLine)
{
    Tracer::Info(tr("Evaluating tag ") + sLine + QStringLiteral("..."));
    if (sLine.contains(QLatin1String("COMMENT")))
        m_sComment = tagValue(sLine);
    if (sLine.contains(QLatin1String("COPYRIGHT")))
        m_sCopyright = tagValue(sLine);
    if (sLine.contains(QLatin1String("CLOCKRATE"))) {
        // A missing or unreadable value becomes 0 here and then fails the range check.
        const double dClock = tagValue(sLine).toDouble();
        if (dClock < 400.0 || dClock > 600000000.0)
            return Tracer::Error(tr("Line %1: Number for CLOCKRATE is out of range. Aborting.").arg(lLine));
        m_dClock = dClock;
    }
    return true;
}

bool CWvImport::takeLine(const QString& sLine, int iPass, qint64 lLine, qint64& k, bool& bLast)
{
    if (sLine.startsWith(QLatin1Char('#')) || sLine.startsWith(QLatin1Char('%')) || sLine.startsWith(QLatin1Char('/')))
        return true;
    if (sLine.startsWith(QLatin1Char('!')))
        return takeTag(sLine, lLine);

    const VkFileIO::cConvSettings& c = m_cSettings;
    auto value = [&](int iColumn, double& dValue) {
        return VkFileIO::getValueFromLine(sLine, iColumn, &dValue, c.iFormat, c.iPrecision, c.iSigned, c.cSeparator,
                                          c.cDecimalPoint);
    };
    double dI = 0.0;
    double dQ = 0.0;
    if (!c.bTwoFiles) {
        if (!value(1, dI) || !value(2, dQ)) {
            Tracer::Error(tr("Line %1: %2").arg(lLine).arg(sLine));
            return Tracer::Error(tr("Error importing IQ ASCII floating point data."));
        }
        addPower(dI, dQ);
    } else if (iPass == 1) {
        if (!value(1, dI))
            return false;
    } else {
        if (!value(1, dQ))
            return false;
        complex cValue;
        if (m_cStream.currentReadPointer() + 8 > m_cStream.streamLength() || !m_cStream.read(cValue))
            return Tracer::Error(tr("2nd file contains more data than first file."));
        dI = cValue.real();
        addPower(dI, dQ);
    }
    if (!m_cStream.write(complex(dI, dQ)))
        return Tracer::Error(tr("Error writing to temporary waveform file."));
    ++k;
    // m_lLastSample counts from 0, and 0 or less means no limit: 9 stops the import after the
    // tenth sample.
    bLast = m_lLastSample > 0 && k - 1 == m_lLastSample;
    return true;
}

// Columns count from 1. iFormat 0 takes integers, 1 floating-point numbers without scaling, 2
// hexadecimal numbers. *pdValue is written on success alone.
bool VkFileIO::getValueFromLine(QString sLine, int iColumn, double* pdValue, int iFormat, int iPrecision,
                                int iSigned, QChar cSeparator, QChar cDecimalPoint)
{
    if (iColumn < 1 || !pdValue || sLine.isEmpty())
        return Tracer::Error(tr("getValueFromLine() : Invalid input argument."));
    sLine = sLine.replace(QLatin1Char('\t'), QLatin1Char(' ')).simplified();
    // Empty parts are dropped, so repeated separators act as one: column 2 of "1;;2" is "2".
    const QStringList pszParts = sLine.split(cSeparator, Qt::SkipEmptyParts);
    if (pszParts.size() < iColumn)
        return Tracer::Error(tr("Column cannot be found in file."));
    QString sPart = pszParts.at(iColumn - 1);
    if (cDecimalPoint == QLatin1Char(','))
        sPart.replace(QLatin1Char(','), QLatin1Char('.'));

    bool bOk = false;
    if (iFormat == 0 || iFormat == 1) {
        const double dValue = sPart.toDouble(&bOk);
        if (!bOk)
            return Tracer::Error(tr("String '%1' could not be converted to numeric data.").arg(sPart));
        if (iFormat == 1) {
            *pdValue = dValue;
            return true;
        }
        // Integers: offset binary or two's complement of the precision's width.
        static const double s_adHalf[] = { 127.5, 8191.5, 32767.5, 2147483647.5 };
        static const double s_adScale[] = { 127.0, 8191.0, 32767.0, 2147483647.0 };
        // iPrecision indexes both tables, hence the bounds check; index 1 exists for unsigned
        // values alone. Unsigned 255 at index 0 gives (255 - 127.5) / 127 = 1.0039 and 0 gives
        // -1.0039, while signed 127 gives exactly 1.
        if (iPrecision < 0 || iPrecision > 3 || (iSigned != 0 && iPrecision == 1))
            return false;
        *pdValue = iSigned == 0 ? (dValue - s_adHalf[iPrecision]) / s_adScale[iPrecision]
                                : dValue / s_adScale[iPrecision];
        return true;
    }
    if (iFormat != 2)
        return false;
    sPart = sPart.toUpper();
    if (sPart.startsWith(QLatin1String("0X")))
        sPart.remove(0, 2);
    if ((iPrecision != 2 && iPrecision != 3) || (iSigned != 0 && iSigned != 1))
        return false;
    double dValue = 0.0;
    if (iPrecision == 2)
        dValue = iSigned == 0 ? double(sPart.toUShort(&bOk, 16)) : double(sPart.toShort(&bOk, 16));
    else
        dValue = iSigned == 0 ? double(sPart.toUInt(&bOk, 16)) : double(sPart.toInt(&bOk, 16));
    if (!bOk)
        return Tracer::Error(tr("Invalid HEX data '%1'.").arg(sPart));
    // Unsigned 16-bit values end up symmetric around zero: FFFF gives 65534.5 / 32767 - 1 =
    // 1.000015 and 0 gives -1.000015.
    const double dScale = iPrecision == 2 ? 32767.0 : 2147483647.0;
    *pdValue = (dValue - 0.5) / dScale - (iSigned == 0 ? 1.0 : 0.0);
    return true;
}
