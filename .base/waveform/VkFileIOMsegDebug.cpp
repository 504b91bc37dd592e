// The debug file of a multi-segment waveform: settings, the segment table
// and one simulated play of the sequence.
#include "CMsegWriter.h"

#include <QFile>
#include <QTextStream>

namespace {

QString tr(const char* pszText)
{
    return VkFileIO::tr(pszText);
}

// Callers cast an int to qint64, because an int converts equally well to qint64 and to double and
// the call would be ambiguous. A value wider than iWidth is written in full and shifts the columns
// after it.
QString field(qint64 lValue, int iWidth)
{
    return QStringLiteral("%1 ; ").arg(lValue, iWidth);
}

QString field(double dValue, int iWidth)
{
    return QStringLiteral("%1 ; ").arg(dValue, iWidth, 'g', 6);
}

QString rule(char cChar, int iCount)
{
    return QStringLiteral("# ") + QString(iCount, QLatin1Char(cChar));
}

} // namespace

// A trigger segment added before the call forms the first row, while .WV_SAMPLES still leaves its
// samples out. If the file cannot be opened, the method returns silently and the waveform is
// written all the same.
void CMsegWriter::writeDebugFile() const
{
    QFile cFile(m_cData.sDebugFile);
    if (!cFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream cOut(&cFile);
    const VkFileIO::cMsegWvData& d = m_cData;
    const QString sClock = QStringLiteral("%1").arg(d.dClock, 0, 'g', 6);
    cOut << "# Quenzor Debug File; MSW Generation\n\n";
    cOut << ".DATE        " << d.sDate << '\n';
    cOut << ".MSW_FILE    " << d.sFileName << '\n';
    cOut << ".INF_FILE    " << d.sInfFile << '\n';
    cOut << ".SEQ_FILE    " << d.sSeqFile << '\n';
    cOut << ".WV_CLK      " << sClock << '\n';
    cOut << ".WV_SAMPLES  " << d.lSamples << '\n';
    cOut << ".MSW_LEVMODE " << d.eLevelMode << '\n';
    cOut << ".MSW_CLKMODE " << d.eClockMode << '\n';
    cOut << ".USE_MKR     " << (d.pMarkerStream ? 1 : 0) << "\n\n";
    cOut << "# SEGMENT TABLE\n" << rule('=', 13) << "\n\n";
    cOut << "# SEGMENT ;        CLK ;    SAMPLES ;       DURATION ;      START ; STATE ;     REPCNT ; NEXT_ID ;"
            "        RMS ;       PEAK \n";
    cOut << rule('-', 121) << '\n';
    for (int i = 0; i < d.cSegments.size(); ++i) {
        const VkFileIO::cMsegWvSegment& c = d.cSegments.at(i);
        // The texts are padded to the same seven characters as the number. A jump target counts
        // from 0 but the SEGMENT column from 1, so a 2 here means the row numbered 3.
        QString sNext;
        if (c.iNextId == -1)
            sNext = QStringLiteral("   NEXT ; ");
        else if (c.iNextId == -2)
            sNext = QStringLiteral("  BLANK ; ");
        else
            sNext = field(qint64(c.iNextId), 7);
        cOut << field(qint64(i + 1), 9) << field(c.dClock, 10) << field(c.lSamples, 10) << field(c.dDuration, 14)
             << field(c.lStart, 10) << field(qint64(c.bState ? 1 : 0), 5) << field(qint64(c.uRepeat), 10) << sNext
             << field(c.dRmsOffset, 10) << field(c.dPeakOffset, 10) << '\n';
    }
    cOut << "# End Of Table\n\n\n";
    cOut << "# SEQUENCE SIMULATION\n" << rule('=', 19) << "\n\n";
    cOut << "# SEGMENT ;      START ;   DURATION \n" << rule('-', 34) << '\n';

    // One play from segment 0; a jump that does not lead forward ends it.
    int i = 0;
    double dTime = 0.0;
    QString sEnd = tr("---END OF DATA---");
    // The index only grows, so each segment is visited at most once and the loop ends. A jump past
    // the last segment leaves through this condition and keeps the end-of-data text.
    while (i < d.cSegments.size()) {
        const VkFileIO::cMsegWvSegment& c = d.cSegments.at(i);
        // The repeats are multiplied in as 64-bit integers before the division: 1000 samples
        // played 3 times at 1 MHz take 0.003 s.
        const double dPlay = double(c.lSamples * qint64(c.uRepeat)) / d.dClock;
        cOut << field(qint64(i + 1), 9) << field(dTime, 10) << field(dPlay, 10) << '\n';
        dTime += dPlay;
        if (c.iNextId == -1) {
            ++i;
        } else if (c.iNextId == -2) {
            sEnd = tr("---BLANK---");
            break;
        } else if (c.iNextId > i) {
            i = c.iNextId;
        } else {
            // A last segment that led back to the caller's first one after a trigger segment ends
            // here.
            sEnd = tr("---BREAK---");
            break;
        }
    }
    cOut << sEnd << '\n' << rule('-', 117) << '\n';
}
