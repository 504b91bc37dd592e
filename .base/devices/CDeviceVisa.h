#pragma once

#include "CDeviceZrmZ.h"
#include "CFqxMeasRecords.h"
#include "CFqxSettings.h"
#include "VisaDevice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

enum class ESimNoise;

// The device object through which windows, workers, sensor tools and scripts
// reach one sensor.
//
// A sensor type with the database flag "NEWGEN" is driven with SCPI over the
// embedded VISA connection, on USB ("USB0::0x1D7E::<id>::<serial>::INSTR") or,
// once a host name is set, on the network ("TCPIP0::<host>::INSTR"). Every
// operation asks the sensor's generation first and hands any other sensor to
// the CDeviceZrmZ operation of the same name; the simulated sensor answers
// without I/O. Queries and commands are logged at debug level by the
// connection. Used by one thread at a time, like its base.
class CDeviceVisa : public CDeviceZrmZ
{
    Q_OBJECT

public:
    CDeviceVisa();
    ~CDeviceVisa() override;

    // Identity and connection.
    void setHostName(const QString& sHost);
    QString getHostName() const { return m_sHostName; }
    // Whether the connected frequency-selective sensor has the I/Q analysis
    // option; set by device_connect.
    bool IsIqCapable() const { return m_bIqCapable; }
    // The resource of the sensor; empty when the host name, the USB id or the
    // serial number is not valid (connect then fails and says which).
    QString getResourceString();
    bool CheckConnected() override;
    bool device_can_connect();
    bool device_connect(bool& bInUse) override;
    bool device_disconnect() override;
    bool device_firmwarecheck() override;
    bool device_reset() override;

    // The LED; true without I/O for legacy, simulated and unconnected sensors.
    bool device_set_state(MEAS_STATE eState, bool bBlink);

    // Zeroing and self test.
    bool device_initzero() override;
    bool device_iszerocomplete(bool* pComplete) override;
    bool device_zero() override;
    bool device_selftest(QString& sReport) override;

    // Free command access.
    bool device_send_command(const QString& sCommand, const QString& sParams) override;
    bool device_read(const QString& sCommand, const QString& sParams, QVariant& vValue,
                     CDeviceZrmZ::EZrmDataType& eType) override;
    bool device_read_dblbin(const QString& sQuery, QVector<unsigned char>& cData);

    // Single readings, which the new generation does not offer.
    bool device_meas(double* pValue, double* pAux1, double* pAux2) override;
    bool device_fetch(double* pValue, double* pAux1, double* pAux2) override;
    bool device_buf_fetch(QList<double>* pValues, QList<double>* pAux1, QList<double>* pAux2) override;
    bool device_buf_read(QList<double>* pValues, QList<double>* pAux1, QList<double>* pAux2) override;
    bool isMeasurementComplete() override;

    // Limits and S-parameter correction.
    void updateLimits() override;
    void getPowerRange(double* pMin, double* pMax) override;
    void getFrequencyRange(double* pMin, double* pMax) override;
    bool getTriggerLimit(double* pLevel, double* pMin, double* pMax) override;
    bool getStatRefLimit(double* pLevel, double* pMin, double* pMax) override;
    bool isSParaEnabled(bool& bEnabled, int& iSet) override;
    QStringList getSParaDevices() override;
    bool isSParaChangeable(bool& bChangeable, int iSet) override;

    // Frequency-selective settings: sent to, and read back from, a connected
    // frequency-selective sensor; the callers make sure it is one.
    bool setupFqx(CFqxSettings* pSettings, bool bWithFilter);
    bool readFqxSettings(CFqxMeasData* pData);
    static QString GetFQXFilterName(FQX_FILTER eFilter);

    // The signal check and ACLR of the frequency-selective sensor
    // (CDeviceVisaFqxMeasure.cpp). Set-ups refuse any other sensor; measure and
    // abort give 1 for it. The signal check delivers 0, 1 failure, 3 no
    // completion in time (the capture goes on), 4 stopped on request; ACLR 0,
    // 1, 2 time-out and 4. The flags are read at every poll; pMeasData may be null.
    bool SetupFQXSignalCheck(const FqxSigCheckConfig& cConfig, CFqxSettings* pSettings);
    int MeasureFQXSignalCheck(FqxSigCheckData& cData, const std::atomic<bool>* pbStop,
                              const std::atomic<bool>* pbReconfigure, CPrecisionTimer& cTimer,
                              CFqxMeasData* pMeasData);
    int AbortFQXSignalCheck();
    bool SetupFQXAclr(const FqxAclrConfig& cConfig, CFqxSettings* pSettings);
    int MeasureFQXAclr(FqxAclrData& cData, const std::atomic<bool>* pbStop, const std::atomic<bool>* pbReconfigure,
                       CPrecisionTimer& cTimer, CFqxMeasData* pMeasData);
    int AbortFQXAclr();

    // Continuous average (CDeviceVisaContav.cpp).
    bool SetupContav(const CDeviceZrmZ::ContConfig& cConfig, CFqxSettings* pFqxSettings);
    int MeasureContav(CDeviceZrmZ::ContData& cData, const std::atomic<bool>* pbStop,
                      const std::atomic<bool>* pbReconfigure, CPrecisionTimer& cTimer, CFqxMeasData* pFqxData);
    bool InitContav() override;
    int FetchContavIfReady(double* pAverage, double* pPeak, long* pAvgCount, double* pAperture) override;

    // Over-the-air single mode (CDeviceVisaOta.cpp); the simulated sensor
    // stands for a three-antenna sensor.
    bool SetupOTASingle(const CDeviceZrmZ::ContConfig& cConfig) override;
    int MeasureOTASingle(CDeviceZrmZ::ContData3Ch& cData, const std::atomic<bool>* pbStop,
                         const std::atomic<bool>* pbReconfigure, CPrecisionTimer& cTimer) override;
    bool InitOTASingle() override;
    int FetchOTASingleIfReady(double* pAverage1, double* pAverage2, double* pAverage3, long* pAvgCount,
                              double* pAperture) override;

    // Trace (CDeviceVisaTrace.cpp). The set-up takes an over-the-air
    // configuration on every sensor, other configurations of legacy sensors
    // go to the legacy trace, and so does the measurement of every legacy or
    // simulated sensor. MeasureTrace gives 0 for a trace, 1 failure, 3 no
    // completion in time (the trace goes on and the next call waits for it),
    // 4 stopped on request; pFqxData may be null.
    bool SetupTrace(const CDeviceZrmZ::TrcConfig& cConfig, CFqxSettings* pFqxSettings);
    int MeasureTrace(CDeviceZrmZ::TrcData& cData, const std::atomic<bool>* pbStop,
                     const std::atomic<bool>* pbReconfigure, CPrecisionTimer& cTimer, CFqxMeasData* pFqxData);
    int AbortTrace() override;
    // The sub-blocks of a trace data block (TraceBlocks::decode).
    static int evaluateBlockBuffer(QVector<unsigned char>& cBuffer, double* pdFirst, double* pdSecond,
                                   double* pdThird, int& iCount);

    // Statistics and timeslot (CDeviceVisaStatistics.cpp). The statistics
    // measurement is true for a complete curve; the timeslot measurement
    // gives 0 for values, 1 for a failure and 3 when no trigger came in time
    // (the measurement is aborted).
    bool SetupStatistics(CDeviceZrmZ::StatConfig cConfig) override;
    bool MeasureStatistics(CDeviceZrmZ::StatData* pData, CPrecisionTimer& cTimer) override;
    bool SetupTimeslot(CDeviceZrmZ::TslConfig cConfig) override;
    int MeasureTimeslot(CDeviceZrmZ::TslData& cData, CPrecisionTimer& cTimer) override;

    // Firmware update (CDeviceVisaFirmware.cpp): the ".vku" file goes to the
    // sensor as one block on a session of its own, which is closed again;
    // the state then follows the sensor through flashing, reboot and start-up
    // by probing whether its resource can be reached.
    bool StartFirmwareUpdate(const QString& sFile, bool bAnyDevice) override;
    bool GetFirmwareUpdState(bool* pRunning, int* pProgress, QString& sInfo) override;
    bool AbortFirmwareUpdate() override;
    bool CleanupFirmwareUpdate() override;
    // The firmware block command of a file and the file's byte count: false
    // after logging why the file is refused (its name, existence, size or content).
    static bool firmwareCommand(const QString& sFile, QByteArray& cCommand, qint64& lBytes);

    // Network settings of a LAN sensor (CDeviceVisaNetwork.cpp), on the
    // session opened by device_connect; false at once for a sensor type
    // without a network interface. setNetworkConfig refuses a value holding
    // a control character or a character outside Latin-1 and sends nothing.
    bool getNetworkConfig(QString& sName, QString& sHost, QString& sDomain, QString& sAddress, QString& sSubnetMask,
                          QString& sGateway, int& iMode);
    bool setNetworkConfig(const QString& sName, const QString& sHost, const QString& sDomain, const QString& sAddress,
                          const QString& sSubnetMask, const QString& sGateway, int iMode);

    // The calibration data block (CDeviceVisaCalData.cpp). readCalData reads
    // on the open session into a buffer that the caller releases with free();
    // writeCalData opens the session when needed and always closes it.
    bool readCalData(const char** ppData, int& nLength);
    bool writeCalData(const char* pData, int nLength);

    // A definite-length block command: the header, " #", the digit count of
    // the length, the length and the bytes (lLength at least 1).
    static QByteArray blockCommand(const char* pszHeader, const char* pData, qint64 lLength);
    // The decimal digits of a positive count.
    static int decimalDigits(qint64 lCount);

    // The LED colour value of a state: "#H0", "2" with blink or "0", and the
    // six hexadecimal digits of the colour; "#H00000000" beyond the last state.
    static QString ledColor(int iState, bool bBlink);

protected:
    // Sets the method text "CDeviceVisa::<operation>()".
    void setMethod(const char* pszOperation);
    // A query whose answer is a number (0 when it is none); false when the
    // query fails. bQuiet keeps it out of the debug log.
    bool readNumber(const QString& sQuery, double& dValue, bool bQuiet = false);
    // A query whose answer is a decimal integer (0 when it is none); false
    // when the query fails. bQuiet keeps it out of the debug log.
    bool readInteger(const QString& sQuery, int& iValue, bool bQuiet = false);
    // The text without one leading and one trailing double quote.
    static QString unquoted(QString sText);
    // An answer of lines: without carriage returns, then unquoted.
    static QString cleanedText(const QString& sAnswer);

    VisaDevice m_cVisa;
    QString m_sHostName; // empty for a USB sensor
    CPrecisionTimer m_cFwUpdTime;   // progress of the firmware update phase
    CPrecisionTimer m_cFwPhaseTime; // time since the sensor vanished or came back
    int m_iFwUpdState = 0;          // 0 idle, 1 flashing, 2 reboot, 3 start-up, 4 complete
    bool m_bOtaTrace = false;
    bool m_bIqCapable = false;

private:
    // Sets the time-out of one transfer block and opens the session on the
    // sensor's resource, unless bReuseOpen and it is open; false after
    // logging why not.
    bool openSession(bool bReuseOpen = false);
    // Processes pending events without user input, then writes the block;
    // on failure the session is closed and sFailure logged.
    bool sendBlock(const QByteArray& cCommand, const QString& sFailure);
    // Whether the sensor type has a network interface: an "N" after the family word "ZRM".
    bool hasNetworkInterface();

    // Writes the commands in order, with the debug echo; false at the first that fails.
    bool writeAll(const QStringList& cCommands);
    // The set-up that continuous average (iMode 1) and the over-the-air mode
    // (7) share: "ABORT", the mode's own commands (fWriteMode, told whether the
    // sensor's function must be selected because the mode changes), the
    // user's extra commands (sent as they are until one fails, which does not
    // count), the averaging reset when the mode, frequency or aperture
    // changes, the completion filters and the error check; then the limits,
    // the mode and the configuration are taken over. A failing step is
    // logged, gives false and leaves mode and configuration.
    bool configureContav(const CDeviceZrmZ::ContConfig& cConfig, int iMode,
                         const std::function<bool(bool bSelectFunction)>& fWriteMode);
    // Starts a measurement unless one is running and waits for its end: 0
    // ended, 1 the start failed (logged), 2 time-out, 4 stopped on request.
    int awaitContav(const std::atomic<bool>* pbStop, const std::atomic<bool>* pbReconfigure);
    // The average and peak of a finished continuous-average measurement: both
    // from "FETCH?", or from its peak and average feeds when the sensor type
    // delivers auxiliary values.
    bool readContavValues(double& dAverage, double& dPeak);
    // What follows the values of a continuous-average or over-the-air
    // measurement: the static error, the averaging count and aperture in
    // effect, fMore when it is given, then "INIT:IMM", by which the sensor
    // measures the next value while the caller handles this one; false at
    // the first failure.
    bool readStateAndInitiate(bool& bOverrange, QString& sError, int& iAvgCount, double& dAperture,
                              const std::function<bool()>& fMore = {});
    // The simulated antennas: the mean of the averaging count of alternating
    // noise samples around each level, from that antenna's noise source; NaN
    // for an antenna the mask switches off.
    void simulateOta(const double* pdLevels, const ESimNoise* peNoise, double& dAverage1, double& dAverage2,
                     double& dAverage3);

    // Frequency-selective measurements: the frequency and offset checks
    // (logged); the function selection when the mode changes, frequency,
    // offset and the frequency-selective settings; the error check, limits
    // and mode after the commands went out (bWritten).
    bool acceptFqxFrequencyAndOffset(double dFrequency, double dOffset);
    bool writeFqxCommon(int iMode, const QString& sFunction, double dFrequency, double dOffset,
                        CFqxSettings* pSettings, bool bWithFilter);
    bool finishFqxSetup(bool bWritten, int iMode);
    // Whether a set-up ends before its commands, with its result: the
    // simulated sensor takes the mode after a wait, an unconnected one is refused.
    bool settledWithoutCommands(int iMode, bool& bResult);
    // Trace set-up commands after the checks, and the delivery of a finished
    // trace: the block into the record and the scan history, the pulse
    // results, the read-back and the error queue.
    bool writeTraceSetup(const CDeviceZrmZ::TrcConfig& cConfig, CFqxSettings* pFqxSettings, bool bFqx);
    // Initiates a capture once, then polls until it is complete: 0, or the
    // code of the poll (4 restarts the capture at the next call).
    int awaitTraceRecord(QDateTime& cStartTime, const std::atomic<bool>& bStop,
                         const std::atomic<bool>& bReconfigure);
    int readTrace(CDeviceZrmZ::TrcData& cData, CFqxMeasData* pFqxData);
    bool readPulseResults(CDeviceZrmZ::TrcData& cData);
    // Sample rate, record, read-back and error queries of a finished capture.
    bool readSigCheck(FqxSigCheckData& cData, CFqxMeasData* pMeasData);
    // "FORMAT REAL,32", the query, one block of at most iMaxBytes, "FORMAT ASCII".
    bool readFqxBlock(const QString& sQuery, int iMaxBytes, QVector<unsigned char>& cBlock);

    // The resource string, or an empty text with the reason in *psError.
    QString buildResource(QString* psError);
    // The SCPI steps of connect after the session opened; bLedTaken tells
    // whether the LED was handed to the program.
    bool initialiseSession(bool& bLedTaken);
    // A failed connect: the LED back to the sensor, when it had been taken,
    // and the session closed.
    void abandonSession(bool bLedTaken);
};
