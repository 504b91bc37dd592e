#pragma once

// Inside the multi-segment writer only: the files of one generateMsWvFile call.

#include "VkFileIO.h"
#include "WvOutFile.h"

#include <QByteArray>
#include <QDateTime>

class CMsegWriter
{
public:
    CMsegWriter(VkFileIO& cOwner, VkFileIO::cMsegWvData& cData, const QDateTime& cNow);

    // Puts the trigger segment in front; N grows by its samples.
    void addTriggerSegment();
    void writeDebugFile() const;
    // Creates the waveform file and the requested side files, and writes every header.
    bool writeHeaders();
    bool writeSamples();
    bool writeControlList();
    bool finish();
    // After a failed step; reports a failed write of the waveform file.
    bool abandon();

private:
    QByteArray waveformHeader() const;
    QByteArray settingsHeader() const;
    QByteArray sequencingHeader() const;
    QByteArray commonHead(const char* pszType, bool bComment) const;
    // One item per segment, comma-separated.
    template<typename F> QByteArray list(F fnItem) const;
    QByteArray fileName(const QString& sPath) const;
    bool aborted() const;

    VkFileIO& m_cOwner;
    VkFileIO::cMsegWvData& m_cData;
    const QByteArray m_cDate;
    qint64 m_lTotal;
    wvformat::CWvOutFile m_cOut;
    wvformat::CWvOutFile m_cInf;
    wvformat::CWvOutFile m_cSeq;
};
