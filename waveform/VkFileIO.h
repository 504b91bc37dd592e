#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>

class BufferedIO;
class QDataStream;

// Reads the maker's tagged waveform files (a file's header alone, or the whole
// file into buffered streams) and writes the plain I/Q export file.
//
// One object serves one caller thread, one operation at a time. Long
// operations take a progress step whenever the update interval has passed:
// they emit ProgressUpdate, let the application process its events and stop
// when checkUserBreak() reports a break (cancel, or an attached abort flag).
class VkFileIO : public QObject
{
    Q_OBJECT

public:
    // The kind of a waveform file, from its TYPE tag.
    enum E_WV_TYPE { WV_UNKNOWN = 0, WV_UBRO = 1, WV_KUX = 2, WV_UXE = 3, WV_YQ300 = 4, WV_DYK = 5, WV_KUX_MSEG = 6 };
    // The type under which the single waveform writer writes a file again.
    enum E_WV_TARGET : qint32 { WV_TARGET_KUX = 1, WV_TARGET_DYK = 3 };

    // dB per decade of an I/Q amplitude.
    static constexpr double IQLOGSCALE = 20.0;

    // One segment of a multi-segment waveform.
    struct CMSEGDef
    {
        qint64 lStart = 0;
        qint64 lLength = 0;
        double dClock = 0.0;
        double dDuration = 0.0;
    };

    // One segment as GetWvFileInfo finds it.
    struct cWvSegInfo
    {
        QString sSegmentFile;
        double dDuration = 0.0;
        double dRmsOffset = 0.0;
        double dPeakOffset = 0.0;
        double dClock = 0.0;
        qint64 lStart = 0;
        qint64 lLength = 0;
    };

    // What GetWvFileInfo finds in a file's header.
    struct cWvInfo
    {
        QString sName;
        qint64 lFileSize = 0;
        QString sCreated;
        QString sType;
        QString sComment;
        QString sCopyright;
        QString sDate;
        qint64 lSamples = 0;
        double dClock = 0.0;
        double dDuration = 0.0;
        bool bLevelOffsKnown = false;
        double dPeakOffset = 0.0;
        double dRmsOffset = 0.0;
        bool bTypeNumberSet = false;
        bool bMarkerLists = false;
        QString sSettingsFile;
        QString sLevelMode;
        QString sClockMode;
        qint32 iSegments = 0;
        QList<cWvSegInfo> cSegments;
    };

    // A whole file as ReadWvFile reads it. The caller sets dLevelGain,
    // sFileName and the streams (pIqStream required) and owns the streams;
    // the reader resets and fills the rest.
    struct cWvInData
    {
        double dClock = 0.0;
        qint64 lSamples = 0;
        qint64 lControlLength = 0;
        qint64 lWaveformHeaderValue = 0;
        double dRmsOffsetMeasured = 0.0;
        double dPeakOffsetMeasured = 0.0;
        double dRmsOffset = 0.0;
        double dPeakOffset = 0.0;
        E_WV_TYPE eType = WV_UNKNOWN;
        QString sComment;
        QString sCopyright;
        QString sSystem;
        QString sDate;
        double dLevelGain = 0.0;
        QString sFileName;
        BufferedIO* pIqStream = nullptr;
        BufferedIO* pMarkerStream = nullptr;
        BufferedIO* pTagStream = nullptr;
        BufferedIO* pStatStream = nullptr;
        bool bMultiSegment = false;
        QVector<CMSEGDef> vSegments;
        bool bExtendedLists = false;
    };

    VkFileIO();

    bool checkUserBreak() const;
    // The last error text; empty afterwards.
    QString getErrorText();
    static E_WV_TARGET getTargetWvType(const E_WV_TYPE& eType);
    // The files below sPath, subfolders first and depth first, with their total size.
    static bool createFileList(QStringList& pszFiles, qint64& lSize, const QString& sPath);
    // Reverses the first iLength bytes in place.
    void ByteSwap(char* pBuffer, int iLength);
    // The I/Q export file: a 40-byte header, then every I, then every Q value as big-endian doubles.
    bool SaveIQAsIbn(const QString& sFile, const QList<float>& cI, const QList<float>& cQ, int iValueA, int iValueB);

    // Tag contents, read from just behind a tag name's colon, one byte at a time.
    static bool readTagContentUntilChar(QDataStream& cStream, QString& sContent, char cDelimiter, bool& bTagEnd,
                                        int& iBytesRead);
    static bool readTagContent(QDataStream& cStream, QString& sContent);
    static bool dumpTagContent(QDataStream& cStream);
    static bool copyTagContent(QDataStream& cStream, BufferedIO& cTarget);
    // Skips (pTarget null) or copies the rest of a tag. A data tag
    // "<word>-<n>" whose content starts with "#" goes by its count, and its
    // "}" must follow; other tags end at their first "}".
    static bool skipOrCopyTag(QDataStream& cStream, const QString& sName, BufferedIO* pTarget);

    static bool GetWvFileInfo(const QString& sFileName, cWvInfo& cInfo);
    bool ReadWvFile(cWvInData& cData);
    bool ReadWvFileEx(cWvInData* pData);

    // Abort flags that the caller owns and sets; null detaches.
    void setAbortFlags(const std::atomic<bool>* pbAbort1, const std::atomic<bool>* pbAbort2);
    void setUpdateInterval(int iMs) { m_iUpdateInterval = iMs; }

public slots:
    void cancel();

signals:
    void ProgressUpdate(int iPercentage, int remaining);
    void TimeEstimate(int iRemaining);

private:
    friend class CWvFileReader;


    QString m_sErrorText;
    std::atomic<bool> m_bUserBreak{ false };
    int m_iUpdateInterval = 500;
    const std::atomic<bool>* m_pbAbort1 = nullptr;
    const std::atomic<bool>* m_pbAbort2 = nullptr;
};

// Writes 100 numbered lines into "test.txt" in the system's temporary folder.
void createLargeTestFile();
