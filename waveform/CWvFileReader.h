#pragma once

// Inside the waveform reader only: the working state of one ReadWvFile call.

#include "VkFileIO.h"

#include <QDataStream>
#include <QString>

class CWvFileReader
{
public:
    CWvFileReader(VkFileIO& cOwner, VkFileIO::cWvInData& cData, QDataStream& cStream, qint64 lFileSize);

    // The tag loop up to the end of the file; false after the first error.
    bool readTags();

private:
    enum E_SEGMENT_FIELD { SEG_START, SEG_LENGTH, SEG_CLOCK, SEG_DURATION };

    bool readTag(const QString& sName);
    bool readContent(QString& sContent);
    bool readType();
    bool readNumberTag(const QString& sName);
    bool readLevelOffs();
    bool readSegmentList(E_SEGMENT_FIELD eField);
    bool readSegmentCount();
    bool readUnknownTag(const QString& sName);
    bool readWaveform(const QString& sName);
    bool readSamples(qint64 lSamples);
    // Words of a run into the I/Q stream's sample bytes, gained, and their power
    // into the running mean and the largest value; true when a word decodes beyond full scale.
    bool decodeSamples(const uchar* pWords, int iCount, double dGain, qint64 lFirst, uchar* pBytes, double& dMeanP,
                       double& dMaxP) const;
    complex gainedSample(const uchar* pWord, double dGain) const;
    // The warning for a sample word beyond full scale; nothing for one within.
    void reportRange(const uchar* pWord);
    // The sample words carry the control byte (before any control list).
    bool hasMarkerBits() const;
    quint8 markerBits(const uchar* pWord) const;
    // The sample (after the gain) into the statistics block in progress; writes a full or last block.
    bool addToStatistics(const complex& cSample, bool bLast);
    // The samples of a run into the statistics; the number taken, which ends
    // with a sample whose block could not be written (bWritten false).
    int addRunToStatistics(const uchar* pRun, int iRun, double dGain, qint64 lFirst, qint64 lSamples, bool& bWritten);
    // The control bytes of a run's first iCount samples into pMarkers (null:
    // none wanted), behind its first iMarkers bytes.
    void addRunToMarkers(const uchar* pRun, int iCount, qint64 lFirst, bool bMarkerBits, char* pMarkers, int& iMarkers);
    bool writeStatistics();

    // Binary and transition lists into the marker stream.
    bool readControlList(const QString& sName);
    bool readTransitionList(const QString& sName);
    // Position x of the marker stream receives v OR-ed into its byte.
    bool markValue(qint64 lPos, quint8 iValue, quint8 iBit, qint64 lTarget);
    bool finishTransitionList(qint64 lPos, quint8 iValue, quint8 iBit);
    bool completeMarkerStream();

    qint64 bytesLeft() const;

    VkFileIO& m_cOwner;
    VkFileIO::cWvInData& m_cData;
    QDataStream& m_cStream;
    const qint64 m_lFileSize;
    bool m_b16Bit = false;
    bool m_bLevelOffsRead = false;
    // Marker stream: bytes written and the value of the last one.
    qint64 m_lMarkerLength = 0;
    quint8 m_iMarkerLast = 0;
    int m_iRangeReports = 0;

    // The statistics block in progress.
    struct CBlock
    {
        int iCount = 0;
        double dSumI = 0, dSumQ = 0, dSumP = 0;
        double dMinI = 0, dMaxI = 0, dMinQ = 0, dMaxQ = 0, dMinP = 0, dMaxP = 0;
    } m_cBlock;
};
