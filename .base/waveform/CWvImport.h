#pragma once

// Inside the I/Q import only: the working state of one ImportWvData call.

#include "VkFileIO.h"
#include "WvEvents.h"

#include <QFile>

class CWvImport
{
public:
    CWvImport(VkFileIO& cOwner, const VkFileIO::cConvSettings& cSettings, VkFileIO::cWvOutData& cOut,
              BufferedIO& cStream, qint64 lLastSample, qint64 lStartSample);

    bool run();

private:
    bool openInputs();
    bool readBinary();
    bool readText();
    bool readTextPass(int iPass, QFile& cFile);
    // A tag or data line, simplified and upper-cased; false ends the import.
    bool takeLine(const QString& sLine, int iPass, qint64 lLine, qint64& lSamples, bool& bLast);
    bool takeTag(const QString& sLine, qint64 lLine);
    bool treatLevel();
    // Read and write position behind the stream's "IQF".
    bool skipHeader();
    bool rewind();
    void addPower(double dI, double dQ);
    bool aborted() const;

    VkFileIO& m_cOwner;
    const VkFileIO::cConvSettings m_cSettings;
    VkFileIO::cWvOutData& m_cOut;
    BufferedIO& m_cStream;
    const qint64 m_lLastSample;
    const qint64 m_lStartSample;
    QFile m_cFile1;
    QFile m_cFile2;
    wvformat::CStepClock m_cStep;

    double m_dPeak = 0.0;
    double m_dRms = 0.0;
    // Text input: the running peak vector length and sum of powers.
    double m_dSumPower = 0.0;
    QString m_sComment;
    QString m_sCopyright;
    double m_dClock = 0.0;
};
