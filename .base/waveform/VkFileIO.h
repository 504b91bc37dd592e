#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>

class BufferedIO;
class QDataStream;
class QIODevice;
class QTemporaryFile;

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
    // Every other value is written as WV_TARGET_KUX.
    enum E_WV_TARGET : qint32 { WV_TARGET_KUX = 1, WV_TARGET_UXE = 2, WV_TARGET_DYK = 3, WV_TARGET_GENERIC = 4 };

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

    // One waveform to be written. I/Q samples come from vI and vQ or from an
    // I/Q stream, control bytes (bit k = control line k) from vMarkers or a
    // marker stream; vectors in use hold at least lSamples values.
    struct cWvOutData
    {
        E_WV_TARGET eTarget = WV_TARGET_KUX;
        double dClock = 0.0;
        double dMarkerClock = 0.0;
        qint64 lSamples = 0;
        double dRmsOffset = 0.0;
        double dPeakOffset = 0.0;
        QString sComment;
        QString sCopyright;
        // False: the writer measures the offsets from vI and vQ.
        bool bLevelOffsKnown = false;
        QVector<float> vI;
        QVector<float> vQ;
        QVector<unsigned char> vMarkers;
        // All eight control lines: as ASCII lists, or the 8-bit binary list.
        bool bExtendedLists = false;
        // Without bExtendedLists: the burst list beside the marker lists (ASCII only).
        bool bBurstList = false;
    };

    // One segment of a multi-segment waveform to be written.
    struct cMsegWvSegment
    {
        double dClock = 0.0;
        qint64 lSamples = 0;
        QString sComment;
        QString sFileName;
        double dDuration = 0.0;
        qint64 lStart = 0;
        double dRmsOffset = 0.0;
        double dPeakOffset = 0.0;
        bool bState = true;
        quint32 uRepeat = 1;
        // -1 the next segment, -2 a blank, k >= 0 a jump to segment k.
        qint32 iNextId = -1;
    };

    // A multi-segment waveform to be written, with its side files. The
    // streams belong to the caller.
    struct cMsegWvData
    {
        double dClock = 0.0;
        qint64 lSamples = 0;
        QString sCopyright;
        QString sComment;
        QString sDate;
        QList<cMsegWvSegment> cSegments;
        bool bDebugFile = false;
        QString sDebugFile;
        QString sFileName;
        QString sInfFile;
        QString sSeqFile;
        // 0 UNCHANGED, 1 EQUALRMS.
        qint32 eLevelMode = 0;
        // 0 UNCHANGED, 1 HIGHEST, 2 USER.
        qint32 eClockMode = 0;
        BufferedIO* pIqStream = nullptr;
        BufferedIO* pMarkerStream = nullptr;
        bool bMarkerWidth8 = false;
        bool bTriggerSegment = false;
        qint64 lTriggerSamples = 0;
        qint32 iTriggerRepeat = 1;
        quint8 ucTriggerMarker = 0;
        qint64 lTriggerMarkerStart = 0;
        qint64 lTriggerMarkerLength = 0;
    };

    // How ImportWvData reads I/Q values from text or binary files.
    struct cConvSettings
    {
        QString sInputFile;
        QString sInputFile2;
        bool bTwoFiles = false;
        bool bBinary = false;
        // 0 integer, 1 floating point, 2 hexadecimal (text only).
        int iFormat = 1;
        // 1: most significant byte first (binary only).
        int iByteOrder = 0;
        // 0 8 bit, 1 14 bit, 2 16 bit, 3 32 bit.
        int iPrecision = 2;
        // 0 unsigned (offset binary), 1 signed.
        int iSigned = 1;
        // 0 clip, 1 scale down, 2 normalise, other none.
        int iLevelMode = -1;
        QChar cSeparator = QLatin1Char(' ');
        QChar cDecimalPoint = QLatin1Char('.');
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
    // The header of a file open for reading (a file or a buffer in memory); the
    // file's size, name and date in cInfo are left as the caller set them.
    static bool GetWvFileInfo(QIODevice& cFile, cWvInfo& cInfo);
    bool ReadWvFile(cWvInData& cData);
    // The whole file from a device open for reading; cData.sFileName names it in messages.
    bool ReadWvFile(cWvInData& cData, QIODevice& cFile);
    bool ReadWvFileEx(cWvInData* pData);

    // A single-segment waveform file of pData->eTarget. Streams may be null;
    // bNoStreamHeader: the I/Q stream has no "IQF" header.
    bool generateWvFile(cWvOutData* pData, const QString& sFileName, BufferedIO* pIqStream,
                        BufferedIO* pMarkerStream, BufferedIO* pTagStream, bool bNoStreamHeader);
    // A "WV" file of the older generators from the vectors, markers as lists.
    bool DAWK_GenerateWvFile(cWvOutData* pData, const QString& sFileName);
    // A multi-segment waveform file with the requested side files.
    bool generateMsWvFile(cMsegWvData& cData, bool bNoStreamHeader);

    // I/Q values from text or binary files into cIqStream ("IQF", then the
    // samples); fills the count, level offsets and, from text, clock,
    // comment and copyright of cOutData.
    bool ImportWvData(const cConvSettings& cSettings, cWvOutData& cOutData, BufferedIO& cIqStream,
                      qint64 lLastSample, qint64 lStartSample);
    // Column iColumn (from 1) of a text line, scaled by format, precision and sign.
    static bool getValueFromLine(QString sLine, int iColumn, double* pdValue, int iFormat, int iPrecision,
                                 int iSigned, QChar cSeparator, QChar cDecimalPoint);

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
    friend class CWvWriter;
    friend class CMsegWriter;
    friend class CWvImport;

    // A progress step: emits ProgressUpdate, lets events run; true on a user break.
    bool progressBreak(int iPercentage, int iRemaining);

    QString m_sErrorText;
    std::atomic<bool> m_bUserBreak{ false };
    int m_iUpdateInterval = 500;
    const std::atomic<bool>* m_pbAbort1 = nullptr;
    const std::atomic<bool>* m_pbAbort2 = nullptr;
};

// Writes 100 numbered lines into the temporary file, which it opens when it is
// not open yet; the file is removed by its owner. False when a write fails.
bool createLargeTestFile(QTemporaryFile& cFile);
