#pragma once

#include "CFileInfo.h"
#include "VisaTypes.h"

#include <QByteArray>
#include <QLibrary>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

class BufferedIO;
class FtpClient;

// One connection to one measuring instrument through a VISA library that is
// loaded at run time.
//
// All objects share one binding: the first live object loads the library and
// opens the resource-manager session, the last one closes that session again
// (the library stays loaded). Every operation looks up the VISA functions it
// needs by name; operations return bool (or 0, or an empty text) and log what
// failed. One object is used by one thread at a time; the class mutex guards
// the list of objects, the binding and every use of the resource-manager
// session.
class VisaDevice : public QObject
{
    Q_OBJECT

public:
    // Rows of the instrument id table, in table order.
    enum E_DEV {
        DEV_QOD100A, DEV_KUX200A, DEV_VOKIR200A, DEV_TOV100A, DEV_UXE100A, DEV_DAWK, DEV_YOT200A, DEV_WOB100A,
        DEV_DOK100A, DEV_UBRO, DEV_UXE100B, DEV_KYDO100A, DEV_JUV100A, DEV_GUQ200A, DEV_LUB100A, DEV_VOJ270,
        DEV_VOJ500, DEV_QIB180, DEV_DYK, DEV_JEP, DEV_PUJ, DEV_TIW, DEV_BOKY, DEV_TIWP, DEV_BYQ, DEV_DUW, DEV_KOQR,
        DEV_KOQ, DEV_LOY, DEV_HAK, DEV_WEZ, DEV_XOD20, DEV_XOD40, DEV_YIK, DEV_OQL, DEV_OWDA, DEV_IJTO, DEV_UWD,
        DEV_LOJ, DEV_WIK, DEV_QEY, DEV_ZRM, DEV_ZRM8S, DEV_ZRM8SN, DEV_ZRM18S, DEV_ZRM18SN, DEV_ZRM33S, DEV_ZRM33SN,
        DEV_ZRM40S, DEV_ZRM40SN, DEV_ZRM50S, DEV_ZRM50SN, DEV_ZRM8A, DEV_ZRM8AN, DEV_ZRM18A, DEV_ZRM18AN, DEV_ZRM8T,
        DEV_ZRM8TN, DEV_ZRM18T, DEV_ZRM18TN, DEV_ZRM33T, DEV_ZRM33TN, DEV_ZRM40T, DEV_ZRM40TN, DEV_ZRM50T,
        DEV_ZRM50TN, DEV_ZRM67T, DEV_ZRM67TN, DEV_ZRMM3, DEV_FQX6, DEV_HEQ500, DEV_KYDO100B, DEV_KOQA, DEV_QIZ,
        DEV_DEJ, DEV_YUB, DEV_NUV, DEV_GIV2550, DEV_HEQ2000,
        // The end row: the instrument type of an object that no row matched.
        DEV_UNKNOWN
    };
    // The bus that scanLocalInstr searches.
    enum E_RC_TYPE { RC_GPIB = 0, RC_USBTMC = 1 };

    // Columns of the instrument id table.
    enum E_INSTR_COLUMN {
        COL_MODEL, COL_LINUX, COL_DRIVES, COL_DISK_OPTION, COL_VECTOR_RF, COL_BASEBAND, COL_TYPE, COL_FTP_SHARE,
        COL_COUNT
    };
    static const char* const cInstrIDs[DEV_UNKNOWN + 1][COL_COUNT];

    VisaDevice();
    // With bRegisterOnly true the object is only registered and never binds the library.
    explicit VisaDevice(bool bRegisterOnly);
    ~VisaDevice() override;

    // The texts of the last failures; empties them.
    QString getLastErrText();
    // Taken when 1024 <= lSize <= 104857600; otherwise nothing changes.
    void setTxBufSize(qint64 lSize);

    // Opening and identifying.
    bool open(const QString& sResource, bool bNoCheck);
    bool close();
    bool isOpen() const { return m_bOpen; }
    void clear();
    bool canOpen(const QString& sResource);
    // Appends an identified, closed object per instrument of the maker found on the bus.
    bool scanLocalInstr(QList<VisaDevice*>& cList, E_RC_TYPE eType);
    bool isOpenOtherInstance(const QString& sModel, const QString& sSerial);
    QString getHostName() const;
    bool getInterfaceType(unsigned short* pType) const;
    QString getInterfaceName() const;

    // SCPI traffic. bQuiet suppresses the Debug lines of the traffic and, for
    // Read, the logging of VISA failures; for ReadBin also its Info lines.
    bool Read(const QString& sCmd, QString& sAnswer, bool bQuiet = false);
    bool Write(const QString& sCmd, bool bQuiet = false);
    bool WriteBin(const QByteArray& cData);
    bool WriteBin(const QVector<char>& cData);
    bool ReadBin(QVector<unsigned char>& cData, int iMaxSize, bool bQuiet = false);
    // A definite-length block ("#<d><length>" or "#(<length>)") of at most
    // lMaxSize bytes into the stream, behind the tag "IQF".
    bool ReadBin(BufferedIO* pBuffer, long long lMaxSize);
    // Up to lLimit raw bytes (0 or less: 1 MiB) by asynchronous reads; *pCount
    // holds the bytes appended so far.
    bool RAsynch(QVector<char>& cData, long long* pCount, long long lLimit);
    bool checkErr();
    unsigned short readSTB();
    bool setTimeout(int iMs);
    int timeout() const;
    void traceViError(int iStatus) const;

    // The instrument as identified by open.
    QString getInstrIDN() const { return m_sIdentification; }
    QString getInstrCompany() const { return m_sCompany; }
    QString getInstrModel() const { return m_sModel; }
    QString getInstrSerial() const { return m_sSerial; }
    QString getInstrFirmware() const { return m_sFirmware; }
    QString getResourceString() const { return m_sResource; }
    // The options answer with every blank removed.
    QString getInstrOptions() const;
    bool hasOption(const QString& sOption) const;
    int getInstrType() const { return m_iInstrType; }
    bool isInstrLinuxOs() const;
    QString getSeparator() const;
    bool isSpectrumAnalyzer() const;
    bool isZRMSensor() const;
    bool isInstrVectorRF() const;
    // True when the firmware is older than sVersion with service pack iServicePack.
    bool checkFWOutdated(QString sVersion, int iServicePack) const;

    // Mass memory. Paths in commands stand between single quotes; a path or
    // name holding a quote or a control character is refused before anything is sent.
    struct DirEntry
    {
        QString sName;
        QString sType;
        qint64 lSize = 0;
    };
    QStringList getInstrPaths() const;
    QString getFtpPath() const;
    static void splitPath(QString sPath, QString& sDrive, QString& sDir, QString& sFileName, QString& sBaseName,
                          QString& sExtension);
    bool readDirectory(QList<DirEntry>& cEntries, const QString& sPath);
    bool createFileList(QStringList& pszFiles, qint64& lTotal, const QString& sDirectory);
    bool pathExists(const QString& sRemotePath);
    bool makePath(const QString& sRootPath, const QString& sRemotePath);
    bool createDirectory(const QString& sBase, const QString& sName);
    bool removeDirsRecursively(const QString& sBase, const QString& sName);
    bool checkUserBreak() const { return m_bCancel; }
    bool renameEntry(const QString& sDirectory, const QString& sName, const QString& sNewName);
    bool deleteDirectory(const QString& sBase, const QString& sName);
    bool deleteDirectoryRec(const QString& sBase, const QString& sName);
    bool deleteFile(const QString& sPath, bool bAsk);
    bool deleteFiles(const QString& sDirectory);
    bool setDirectory(const QString& sDrive, const QString& sDirectory);
    // The yes/no question deleteFile asks before deleting, set by the layer
    // that shows boxes (VisaDeleteQuestion in desktop); true means Yes.
    using Question = std::function<bool(const QString& sTitle, const QString& sText)>;
    static void setQuestion(Question fQuestion);

    // Whole files as one ":MMEM:DATA" block; progress through ProgressUpdate,
    // broken off by cancel. A failed download leaves the local file as it was.
    bool uploadBinaryFile(const QString& sLocalPath, const QString& sRemotePath);
    bool downloadBinaryFile(const QString& sLocalPath, const QString& sRemotePath);
    // Over the shared FTP client into the instrument's FTP folder; uploadBinaryFile
    // takes this way for files above 4 MiB on network sessions when the setting
    // "VISA/ftp.enabled" is on. Gives up when the progress stands still for 60 s.
    bool uploadBinaryFileFtp(const QString& sLocalPath, const QString& sRemotePath);
    // sRemotePath without the first of pszRoots it begins with and one slash after it.
    static QString relativeRemoteName(const QString& sRemotePath, const QStringList& pszRoots);
    // The FTP transfer rate as logged: whole bytes per second, then whole kB (1024 bytes).
    static qint64 ftpRateKb(quint64 lBytes, double dSeconds);
    // Ends an open block message with END, clears the session and the error
    // queue and restores END and, on GPIB, the standard line termination.
    void cleanupCommWrite(bool bSendEnd, int iInterfaceType);

    // Older generators: a file as one block behind "MMEM:DATA '<name>'," (kind 0
    // and any other value), "SOUR:DM:DLIS:DATA " (1) or "SOUR:DM:CLIS:DATA " (2),
    // in chunks of 2048 bytes; files of 10^9 bytes or more are refused.
    bool DAWK_UploadBinary(const QString& sLocalFile, const QString& sRemoteFile, int iKind);
    // Kind 0; with bActivate then "ARB:WAV:SEL" and "ARB:STAT ON" under a 10 s time-out.
    bool DAWK_UploadWaveform(const QString& sLocalFile, const QString& sRemoteFile, bool bActivate);
    // Select the list by name, then kind 1 or 2; the flag has no effect.
    bool DAWK_UploadDataList(const QString& sLocalFile, const QString& sListName, bool bFlag);
    bool DAWK_UploadCtlList(const QString& sLocalFile, const QString& sListName, bool bFlag);

    // One frequency and level list: iCount points, frequencies in GHz
    // (TOV_GenerateRFList turns the array into Hz in place), levels as sent,
    // dwell time per point in ms.
    struct T_RF_DATA
    {
        int iCount = 0;
        double* pdFreq = nullptr;
        double* pdPower = nullptr;
        double dDwell = 0.0;
    };
    static const int s_iMaxRfListPoints = 268435455;
    // Writes the list file sListFile ("SOUR1:LIST" blocks of doubles); with
    // bActivate the generator runs through the list at once.
    bool TOV_GenerateRFList(T_RF_DATA* pData, const QString& sListFile, bool bActivate);

    // Copy a waveform to the instrument and, with bActivate, preset the ARB
    // (unless bNoPreset), select the waveform and switch the ARB on.
    bool UXE_UploadWaveform(const QString& sLocalFile, const QString& sRemoteFile, bool bActivate, bool bNoPreset);
    // iPath 0, 1, 2 give "SOUR:", "SOUR1:", "SOUR2:", other values no prefix.
    bool KUX_UploadWaveform(const QString& sLocalFile, const QString& sRemoteFile, int iPath, bool bActivate,
                            bool bNoPreset);
    // Selects a waveform on the instrument, optionally with a multi-segment
    // configuration and a sequencing file, and starts it.
    bool startARB(const QString& sWaveform, int iPath, const QString& sSegConfig, const QString& sSequence,
                  bool bImmediate, bool bK86);
    // Polls "STAT:OPER:COND?" until bit 1 clears; iTimeout seconds, 0 or less 100 s
    // (a vector-RF instrument keeps no limit; a cancel ends the wait).
    bool waitForARB(int iTimeout, int iPath, bool bK86);
    // The extended sequencer on a path (PSEQ, or DFIN with bDfin).
    bool startK907(const QString& sFile, int iPath, bool bImmediate, bool bK86, bool bDfin);
    // Numbered sequencer iSequencer of the first source.
    bool startK835(const QString& sFile, int iSequencer, bool bImmediate, bool bDfin);
    bool waitForK835(int iTimeout, int iUnused);

    // Frequency range of RF path iPath (1 or 2) from the options; false leaves both untouched.
    bool getInstrRF(double* pdMin, double* pdMax, int iPath);
    // ARB memory (samples), bandwidth and ARB clock (Hz) of path iPath (1 or 2)
    // from the options, all 0 on false; removes the blanks from the stored options.
    bool getInstrBB(qint64& lMemSize, int& iBandwidth, qint64& lClock, int iPath);
    // True when sText contains one of the "|"-separated alternatives.
    static bool checkForInstrument(const QString& sAlternatives, const QString& sText);

    // Class-wide queries of the id table.
    static unsigned short getUsbVendorId() { return 0x1D7E; }
    static QList<E_DEV> getUsbDevices();
    static unsigned short getUsbDeviceId(E_DEV eDev);
    static bool isInstrVectorRF(E_DEV eDev);
    static bool isInstrBaseband(E_DEV eDev);
    static QString getInstrNameFromId(int iId);

    // Version record of the loaded library.
    static CFileInfo s_cVisaFileInfo;

    // Test seams of the port check of open: the arguments searched for
    // "--no-portcheck" (the program's command line until a list is set) and
    // the port checked before a VISA instrument is opened over TCPIP (the
    // ONC RPC port mapper, 111). Set them before any object opens.
    static void setCommandLine(const QStringList& pszArguments);
    static void setPortMapperPort(quint16 iPort);

public slots:
    void cancel();

signals:
    void ProgressUpdate(int iPercent);
    void signalFtpReady();
    void signalTransferAbort();

private:
    void init(bool bRegisterOnly);
    // The first object's binding; its failure texts go to m_sLastError.
    void bindLibrary();
    static bool loadLibrary();

    // Looks up every function of TFns by name into pfFns; false after logging
    // "VISA Library is not loaded." or "Cannot resolve functions in VISA Library.".
    template <class... TFns>
    static bool lookUp(typename TFns::Pointer&... pfFns);
    template <class TFn>
    static typename TFn::Pointer resolve();

    // Steps of open.
    bool checkNetworkPath(const QStringList& pszFields);
    ViStatus openSession(const QString& sResource);
    ViStatus configureSession(visafn::SetAttribute::Pointer pfSetAttribute, visafn::SetBuf::Pointer pfSetBuf);
    bool identify(bool bNoCheck);
    // viFindRsrc with the resource-manager session, under the class mutex;
    // status -1 without a session; false after an exception (logged).
    static bool searchResources(visafn::FindRsrc::Pointer pfFindRsrc, const QString& sExpression,
                                ViFindList& iList, ViUInt32& iCount, ViChar* pszDesc, ViStatus& iStatus);
    // One search of canOpen, with its Info line; false
    // after an exception, else the search's status and whether it found any.
    bool findResource(visafn::FindRsrc::Pointer pfFindRsrc, visafn::Close::Pointer pfClose,
                      const QString& sExpression, ViStatus& iStatus, bool& bFound);

    // A command's bytes as sent: a line feed appended on a raw socket.
    QByteArray commandBytes(const QString& sCmd) const;
    ViStatus send(visafn::Write::Pointer pfWrite, const QString& sCmd) const;
    // Saves VI_ATTR_SEND_END_EN in bSaved and switches it off; false after logging a failed call.
    bool switchSendEndOff(visafn::GetAttribute::Pointer pfGetAttribute, visafn::SetAttribute::Pointer pfSetAttribute,
                          ViBoolean& bSaved) const;
    // Empty paths and a missing library refuse a file transfer, with their error line.
    static bool checkTransferPaths(const QString& sLocalPath, const QString& sRemotePath);
    // Sends bytes in transfer blocks with END on the last one.
    bool writeBlocks(const char* pData, qint64 lSize);
    bool writeBlocksWithEndOff(visafn::SetAttribute::Pointer pfSetAttribute, visafn::Write::Pointer pfWrite,
                               const char* pData, qint64 lSize, bool& bShort);
    // The VISA functions of a block read.
    struct BlockReadFns
    {
        visafn::GetAttribute::Pointer pfGetAttribute = nullptr;
        visafn::SetAttribute::Pointer pfSetAttribute = nullptr;
        visafn::Read::Pointer pfRead = nullptr;
        visafn::Clear::Pointer pfClear = nullptr;
    };
    // An open session and the functions; false after logging what is missing.
    bool prepareBlockRead(BlockReadFns& cFns) const;
    // One read with the accepted-status test; iDone is 0 after a failure.
    ViStatus readInto(const BlockReadFns& cFns, char* pBuffer, ViUInt32 iCount, ViUInt32& iDone) const;
    // One byte of a block header; false after "Cannot read header length." and the status.
    bool readHeaderByte(const BlockReadFns& cFns, char& cByte, ViStatus& iStatus) const;
    // The iDigits (1 to 9) length digits of a definite-length header, in one read, as received.
    bool readLengthDigits(const BlockReadFns& cFns, ViUInt32 iDigits, QByteArray& cDigits, ViStatus& iStatus) const;
    // fRead with the termination character off; the setting is restored on every exit.
    bool withTermCharOff(const BlockReadFns& cFns, const std::function<bool()>& fRead) const;
    // The byte behind a block's data, whatever it is.
    bool readBlockEnd(const BlockReadFns& cFns) const;
    // ReadBin without emptying cData first; bData tells that the data part was reached.
    bool readBin(QVector<unsigned char>& cData, int iMaxSize, bool bQuiet, bool& bData);
    bool readBlockData(const BlockReadFns& cFns, QVector<unsigned char>& cData, qint64 lLength, bool& bData);
    // The length field of a block behind "#"; iStatus ends as that of the last read.
    bool readStreamBlockLength(const BlockReadFns& cFns, qint64& lLength, ViStatus& iStatus);
    bool readStreamBlockData(const BlockReadFns& cFns, BufferedIO* pBuffer, qint64 lLength, qint64 lMaxSize,
                             qint64& lTotal);
    // Mass-memory helpers.
    bool hasNewFirmwareLayout() const;
    // Base and name rewritten to the separator and joined, single quotes removed.
    QString joinedPath(const QString& sBase, const QString& sName) const;
    // False after logging when the text would break out of a quoted command argument.
    static bool isSafeMmemText(const QString& sText);
    static void parseCatalog(const QString& sAnswer, QList<DirEntry>& cEntries);
    bool listTree(QStringList& pszFiles, qint64& lTotal, const QString& sDirectory, int iDepth);
    bool removeTree(const QString& sBase, const QString& sName, int iDepth);
    // pathExists; bFailed tells a failed listing from a missing folder.
    bool findPath(const QString& sRemotePath, bool& bFailed);
    // A directory entry of sPath named sName; false with bFound unset when the listing fails.
    bool hasSubDirectory(const QString& sPath, const QString& sName, bool& bFound);

    // Signal-generator helpers.
    // After a failed transfer: ends an open block with a device clear, sets END
    // back to bEnd and, on GPIB, the standard line termination.
    void restoreAfterFailedUpload(visafn::SetAttribute::Pointer pfSetAttribute, ViBoolean bEnd, bool bGpib,
                                  bool bBlockOpen);
    // Selects a data list (or a control list) and sends the file into it.
    bool uploadDawkList(const QString& sLocalFile, const QString& sListName, bool bControlList);
    // The existing-file check of an older generator's upload.
    bool noteExistingFile(const QString& sRemoteFile);
    // Sends "<header> #<digits><bytes>" and the values with WriteBin.
    bool sendDoubleBlock(const QString& sHeader, const double* pdValues, int iCount);
    // "SOUR" for a path of 0 or less, "SOUR<n>", or "ENT<n>:SOUR1" with bEntity.
    static QString arbSourcePrefix(int iPath, bool bEntity);
    // Polls "STAT:OPER:COND?" about once a second until bit 1 clears, with
    // progress and the cancel test once per progress interval; iTimeout
    // seconds (0 or less: 100 s) when bLimited. fReadProgress reads the
    // progress value at a poll; without it the value is the whole seconds waited.
    bool pollUntilReady(int iTimeout, bool bLimited, const std::function<bool(int&)>& fReadProgress);
    enum class EOperPoll { E_BUSY, E_READY, E_FAILED };
    EOperPoll pollOperationCondition();
    // A pause, waitForARB, a pause.
    bool pausedWaitForArb(int iTimeout, int iPath);

    // Deletes each file with progress 0, 0, 100/n, ...; stops at the first failure.
    bool deleteListed(const QStringList& pszFiles);

    // A numeric column of a row, 0 for a row outside the table.
    static int cellNumber(int iRow, E_INSTR_COLUMN eColumn);

    ViSession m_iSession = 0;
    bool m_bOpen = false;
    bool m_bSocket = false;
    QString m_sHostName;
    QString m_sFtpUser;
    QString m_sFtpPassword;
    bool m_bFtpEnabled = false;
    qint64 m_lTxBlockSize = 32768;
    int m_iInstrType = DEV_UNKNOWN;
    QString m_sResource;
    QString m_sIdentification;
    QString m_sOptions;
    QString m_sBasebandDiag;
    QString m_sCompany;
    QString m_sModel;
    QString m_sSerial;
    QString m_sFirmware;
    QString m_sLastError;
    std::atomic<bool> m_bCancel { false };
    int m_iProgressIntervalMs = 100;

    static QLibrary m_cVisaLibrary;
    static ViSession s_rmSession;
    static QList<VisaDevice*> s_classes;
    static QMutex s_ClMutex;
    static FtpClient* s_pcFTPUpload;
    static const QString s_Msg_DevNotOpen;
    static QStringList s_pszCommandLine;
    static bool s_bCommandLineSet;
    static quint16 s_iPortMapperPort;
    static Question s_fQuestion;
};
