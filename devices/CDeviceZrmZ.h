#pragma once

#include "CDeviceZrmZRecords.h"
#include "CPrecisionTimer.h"
#include "CSample.h"
#include "CScanBuffer.h"
#include "CZrmZDeviceDb.h"

#include <QObject>
#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>

// One sensor as the application sees it: its type (an index into the sensor
// database) and serial number, the driver session of a legacy sensor, the
// cached limits and information of the connected sensor, the texts of the
// last failure, and the operations of every measurement mode.
//
// Legacy sensors are reached through the vkzrmz_* driver; the simulated
// sensor (sensor index 0) answers without hardware. CDeviceVisa derives from
// this class and overrides the virtual operations for new-generation sensors.
//
// An object is used by one thread at a time. Operations return false (or a
// failing code) and leave the method and function texts of the failing step,
// which GetErrMsg() writes to the log.
class CDeviceZrmZ : public QObject, public CDeviceZrmZRecords
{
    Q_OBJECT

public:
    CDeviceZrmZ();
    ~CDeviceZrmZ() override;

    // Virtual operations; their order is part of the class's interface.
    virtual bool getTriggerLimit(double* pValue, double* pMin, double* pMax);
    virtual bool getStatRefLimit(double* pValue, double* pMin, double* pMax);
    virtual bool isSParaEnabled(bool& bEnabled, int& iDevice);
    virtual bool isSParaChangeable(bool& bChangeable, int iUnused);
    virtual QStringList getSParaDevices();
    virtual void GetErrMsg();
    virtual bool GetAvailableSensors(const QString& sFilter, QStringList* pResources, QStringList* pTypes,
                                     QStringList* pSerials);
    virtual bool StartFirmwareUpdate(const QString& sFile, bool bAnyDevice);
    virtual bool GetFirmwareUpdState(bool* pRunning, int* pProgress, QString& sInfo);
    virtual bool AbortFirmwareUpdate();
    virtual bool CleanupFirmwareUpdate();
    virtual QString getSensorUsage();
    virtual bool device_connect(bool& bInUse);
    virtual bool device_disconnect();
    virtual bool device_firmwarecheck();
    virtual bool device_reset();
    virtual bool device_initzero();
    virtual bool device_iszerocomplete(bool* pComplete);
    virtual bool device_zero();
    virtual bool device_selftest(QString& sResult);
    virtual bool device_read_info(QString& sInfo);
    virtual bool device_read_info(const QString& sKey, QString& sValue);
    virtual bool device_send_command(const QString& sCommand, const QString& sValue);
    virtual bool device_read(const QString& sCommand, const QString& sParameter, QVariant& vValue,
                             CDeviceZrmZ::EZrmDataType& eType);
    virtual bool device_meas(double* pValue, double* pAux1, double* pAux2);
    virtual bool device_fetch(double* pValue, double* pAux1, double* pAux2);
    virtual bool device_buf_fetch(QList<double>* pValues, QList<double>* pAux1, QList<double>* pAux2);
    virtual bool device_buf_read(QList<double>* pValues, QList<double>* pAux1, QList<double>* pAux2);
    virtual bool isMeasurementComplete();
    virtual bool CheckConnected();
    virtual bool InitContav();
    // 0 values delivered, 1 error, 5 no result yet.
    virtual int FetchContavIfReady(double* pAverage, double* pPeak, long* pAvgCount, double* pAperture);
    virtual bool SetupOTASingle(const CDeviceZrmZ::ContConfig& cConfig);
    virtual int MeasureOTASingle(CDeviceZrmZ::ContData3Ch& cData, const std::atomic<bool>* pbStop,
                                 const std::atomic<bool>* pbReconfigure, CPrecisionTimer& cTimer);
    virtual bool InitOTASingle();
    virtual int FetchOTASingleIfReady(double* pAverage1, double* pAverage2, double* pAverage3, long* pAvgCount,
                                      double* pAperture);
    // 0 success, 1 failure.
    virtual int AbortTrace();
    virtual bool SetupStatistics(CDeviceZrmZ::StatConfig cConfig);
    virtual bool MeasureStatistics(CDeviceZrmZ::StatData* pData, CPrecisionTimer& cTimer);
    virtual bool SetupTimeslot(CDeviceZrmZ::TslConfig cConfig);
    // 0 result delivered, 1 error, 3 time-out.
    virtual int MeasureTimeslot(CDeviceZrmZ::TslData& cData, CPrecisionTimer& cTimer);
    virtual void getPowerRange(double* pMin, double* pMax);
    virtual void getFrequencyRange(double* pMin, double* pMax);
    virtual void updateLimits();

    // Continuous average and trace of legacy and simulated sensors. The
    // measurements answer 0 for a result, 1 for an error, 2 (continuous
    // average) or 3 (trace) for a time-out and 4 when stopped on request; the
    // trace 5 for a questionable USB transfer, 6 when it was reported before.
    // The flags are set by another thread.
    bool SetupContav(const CDeviceZrmZ::ContConfig& cConfig);
    int MeasureContav(CDeviceZrmZ::ContData& cData, const std::atomic<bool>* pbStop,
                      const std::atomic<bool>* pbReconfigure, CPrecisionTimer& cTimer);
    bool SetupTrace(const CDeviceZrmZ::TrcConfig& cConfig);
    int MeasureTrace(CDeviceZrmZ::TrcData& cData, const std::atomic<bool>* pbStop,
                     const std::atomic<bool>* pbReconfigure, CPrecisionTimer& cTimer);

    // Calibration data block of a legacy sensor; the block read belongs to the driver.
    bool readCalData(const char** ppData, int& nLength);
    bool writeCalData(const char* pData, int nLength);

    // Identity.
    bool SetSensorType(const QString& sType);
    QString GetSensorType();
    bool IsSimulation() const;
    bool IsDeviceSupported();
    void SetSensorSerial(const QString& sSerial);
    QString GetSensorSerial() const;
    // The firmware ("SW Build") that a device object of this process last
    // read from the sensor of this type and serial number when it connected;
    // empty for a sensor none has read and after a read that found none. Any thread.
    static QString knownFirmware(const QString& sType, const QString& sSerial);

    // The limits as updateLimits() last stored them (Hz, dBm).
    double getCacheMinFreq() { return m_dCacheMinFreq; }
    double getCacheMaxFreq() { return m_dCacheMaxFreq; }
    double getCacheMinLevel() { return m_dCacheMinLevel; }
    double getCacheMaxLevel() { return m_dCacheMaxLevel; }

    // Capabilities of the sensor type, from the sensor database.
    bool GetNewSensorGeneration();
    bool IsFreqSelective();
    QString GetUsbId();
    double GetMinFirmware();
    double sensorMinFreq();
    double sensorMaxFreq();
    double sensorMinLev();
    double sensorMaxLev();
    double GetMinTrigLev();
    double GetMaxTrigLev();
    int GetMaxAvCntCav();
    bool GetContAvAuxEnabled();
    bool GetOTASingleEnabled();
    bool GetTSlotEnabled();
    double GetTSlotMinWidth();
    double GetTSlotMaxExclStop();
    bool GetStatEnabled();
    bool GetTraceEnabled();
    bool GetTraceAuxEnabled();
    bool GetTraceAutoPulseEnabled();
    bool GetTraceDropoutEnabled();
    double GetContAvMinAperT();
    double GetContAvMaxAperT();
    double GetContAvOptAperT();
    int GetTraceVidBw();
    double GetTraceMinOfs(int iPoints, double dTime);
    double GetTraceMinTime();
    double GetTraceMaxTime();
    double GetSampleMinTime();
    bool GetTraceHighResOk();

    // Device-change notification: one object of the process receives it and
    // emits DeviceChanged() on the library's dispatcher thread.
    qint32 NotifyDeviceChanges();
    qint32 DisableNotifyDeviceChanges();
    void DeviceChangeCallback();

    // 1000 to 30000 ms; other values are ignored.
    static void SetDefaultUSBTimeout(long lTimeout);
    static long DefaultUSBTimeout() { return s_lTIMO; }
    // 1.0 to 120.0 s; other values are ignored.
    void SetDefaultMeasTimeout(double dTimeout);
    static void GetDriverVersionNumbers(QString& sLibrary, QString& sDriver);

    double ConvertdBm2W(double dValue) const;
    double ConvertW2dBm(double dValue) const;

    // Logs the driver's text for lStatus (unless 0) and empties the session's
    // error list into the log, sTaken first: an entry already taken from it.
    void ReportErrors(long lStatus, const QString& sTaken = QString());
    // Logs the measuring and waiting-for-trigger states of channel 1.
    void debug();
    // Sets the firmware flags of a "ZRM-Z81" from its firmware build.
    bool check_z81DelayBug();

signals:
    void DeviceChanged(const QString& sText);

protected:
    // Set-up state of continuous average, trace and the frequency-selective
    // modes, as the set-up operations accept it and the measurements read it.
    double m_dFrequency = 0.0;            // Hz
    double m_dOffset = 0.0;               // dB
    bool m_bTracePulseAnalysis = false;
    double m_dTraceTime = 0.0;            // s; 0 until a trace is set up
    double m_dTraceOffsetTime = 0.0;      // s
    double m_dTraceTriggerLevel = 0.0;    // dBm
    double m_dTraceTriggerDelay = 0.0;    // s
    int m_iTraceAverageCount = 0;
    double m_dTraceDurationRef = 0.0;     // %
    double m_dTraceLowRef = 0.0;          // %
    double m_dTraceHighRef = 0.0;         // %
    bool m_bSigCheckIq = false;
    double m_dContDutyCycle = 0.0;
    double m_dContDutyCycleState = 0.0;   // 1.0 on, 0.0 off
    qint64 m_lContAverageCount = 0;
    double m_dContApertureTime = 0.0;     // s
    bool m_bContSParamEnabled = false;
    quint16 m_iContChannelMask = 0;
    CPrecisionTimer m_cContFetchTimer;    // simulated continuous-average result clock
    // Statistics set-up state; no points until a set-up.
    qint64 m_lStatSampleCount = 0;
    double m_dStatReferenceLevel = 0.0;   // dBm
    double m_dStatRange = 0.0;            // dB
    int m_iStatPoints = 0;
    int m_iTslAverageCount = 0;
    int m_bFwSimActive = 0;               // 1 while a simulated firmware update runs
    CPrecisionTimer m_cFwSimTime;         // start of the simulated firmware update
    // 0 none, 1 continuous average, 2 timeslot, 3 CCDF, 4 CDF, 5 PDF, 6 trace,
    // 7 over-the-air single, 8 signal check, 9 ACLR.
    int m_iMeasMode = 0;
    CScanBuffer<CSample> m_cScanBuffer;
    int m_iTracePoints = 0;               // 0 until a trace is set up
    bool m_bTraceInitiated = false;
    bool m_bTracePulseActive = false;
    bool m_bTraceAutoTrigger = false;
    int m_iTraceSensorAverageCount = 0;
    CDeviceZrmZ::ContConfig m_cContConfig;
    bool m_bContInitiated = false;

    int m_iSensorIndex = 0;               // 0 is the simulated sensor
    QString m_sSensorSerial;
    double m_dCacheMinLevel = 0.0;        // dBm
    double m_dCacheMaxLevel = 0.0;        // dBm
    double m_dCacheMinFreq = 0.0;         // Hz
    double m_dCacheMaxFreq = 0.0;         // Hz
    QString m_sSensorInfo;                // "key: value" lines read at connection
    double m_dMeasTimeout = 2.0;          // s

    // The failure texts: operation, details and driver or library call.
    QString m_sCurrentMethod;
    QString m_sErrInfo;
    QString m_sCurrentCall;

    CZrmZDeviceDb m_cDeviceDb;
    bool m_bZ81DelayBug = false;          // "ZRM-Z81" build below 1.21
    bool m_bZ81PulseTimeBug = false;      // "ZRM-Z81" build 1.32 or older
    int m_iSession = 0;                   // driver session; 0 when not connected
    void* m_pFwUpdater = nullptr;         // the library's firmware updater
    bool m_bFwDriverOpened = false;       // the update opened the library driver
    bool m_bUsbWarningArmed = true;       // first trace after a set-up
    bool m_bFwAnyDevice = false;          // the update addresses any attached sensor

    // USB time-out that every connection hands to the driver, ms.
    static std::atomic<long> s_lTIMO;

    // Checks a continuous-average or over-the-air configuration against the
    // sensor's limits (the first failure is logged: false) and keeps what the
    // simulated measurements draw from: frequency, offset, duty cycle,
    // averaging count (16 with automatic averaging), aperture, S-parameter
    // switch and antenna mask.
    bool acceptContConfig(const CDeviceZrmZ::ContConfig& cConfig);
    // Names a driver call for the error report, makes it and keeps its status:
    // true when it succeeded.
    bool driverCall(const QString& sCall, qint32& iStatus, const std::function<qint32()>& fCall);
    // *pMin and *pMax take dMin and dMax, then the values that the sensor's
    // information text states under sMinKey and sMaxKey, through fConvert when
    // it is given; a simulated sensor or one without the text keeps the first.
    // Nothing changes when either pointer is null.
    void rangeFromInfo(double* pMin, double* pMax, double dMin, double dMax, QLatin1String sMinKey,
                       QLatin1String sMaxKey, double (*fConvert)(double) = nullptr);
    // Keeps the firmware of m_sSensorInfo for knownFirmware().
    void recordFirmware();
    // Ends a set-up after its driver calls: the limits read again and the
    // method's name, which their queries replace, named again for the report;
    // a failed set-up reports iStatus and logs sFailure, a done one takes iMode.
    bool endLegacySetup(bool bConfigured, const QString& sMethod, qint32 iStatus, const QString& sFailure, int iMode);
    // driverCall() bound to iStatus, for a run of calls whose first failure
    // the caller reports.
    using DriverCalls = std::function<bool(const QString&, const std::function<qint32()>&)>;
    DriverCalls driverCalls(qint32& iStatus);

    // Checks a statistics configuration and gives its mode: true when the
    // set-up ends here (refused, or simulated: the settings the simulation
    // draws from kept and the mode taken after the set-up time), with its
    // result in bResult.
    bool statisticsSetupEnds(const CDeviceZrmZ::StatConfig& cConfig, int& iMode, bool& bResult);
    // Checks a timeslot configuration and keeps what the simulation draws
    // from: true when the set-up ends here (refused, simulated or not
    // connected), with its result in bResult.
    bool timeslotSetupEnds(CDeviceZrmZ::TslConfig& cConfig, bool& bResult);
    void settleSimulatedSetup(int iMode);
    // The checks of the values that both generations share, with the text
    // (minimum, value) of an offset time below the minimum; and the trace
    // state they record, without the averaging split.
    bool checkTraceValues(const CDeviceZrmZ::TrcConfig& cConfig, double& dOffsetTime, const QString& sOffsetText);
    void recordTraceConfig(const CDeviceZrmZ::TrcConfig& cConfig, double dOffsetTime);

private:
    // A single or buffered reading of the driver: the function texts of its
    // plain and auxiliary forms and the call, which takes null auxiliary
    // destinations for the plain form.
    struct ReadingCall
    {
        QString sCall;
        QString sAuxCall;
        std::function<qint32(double*, double*, double*)> fCall;
    };
    struct BufferCall
    {
        QString sCall;
        QString sAuxCall;
        std::function<qint32(double*, double*, double*, qint32*)> fCall;
    };
    bool takeReading(double* pValue, double* pAux1, double* pAux2, const ReadingCall& cCall);
    bool takeBufferReading(QList<double>* pValues, QList<double>* pAux1, QList<double>* pAux2,
                           const BufferCall& cCall);

    // Trace set-up: the checks of a configuration (the first failure is
    // logged: false) with the accepted offset time, the trace state it leaves
    // and the split of the averaging between the sensor and the scan history,
    // and the sensor's pulse analysis (iStatus the failing call's status).
    bool checkTraceConfig(const CDeviceZrmZ::TrcConfig& cConfig, double& dOffsetTime);
    void acceptTraceConfig(const CDeviceZrmZ::TrcConfig& cConfig, double dOffsetTime);
    bool configurePulseAnalysis(const CDeviceZrmZ::TrcConfig& cConfig, qint32& iStatus);

    // An entry of the driver's error list.
    struct QueuedError
    {
        qint32 iCode = 0;
        QString sText;
    };
    // The sensor's report that the permissible input power was exceeded.
    static constexpr qint32 s_iCodeInputPowerExceeded = 51;
    QueuedError takeQueuedError();
    // Starts the next measurement of channel 1. A fast measurement's report
    // that the input power was exceeded can reach the driver before the status
    // check of its start: the start has then succeeded and the report is the
    // measurement's, kept in m_bStartOverload for its delivery. cTaken is the
    // error-list entry taken for a failed start, if any.
    qint32 initiateMeasurement(QueuedError& cTaken);
    bool m_bStartOverload = false;

    // Trace measurement.
    // Takes the oldest error of a failed fetch: true when it reports the
    // exceeded input power, whose trace is delivered all the same.
    bool overloadReported(QueuedError& cQueued);
    int simulateTrace(CDeviceZrmZ::TrcData& cData, CPrecisionTimer& cTimer, qint64 lEntryMs);
    int abortTrace(CDeviceZrmZ::TrcData& cData, CPrecisionTimer& cTimer, qint64 lEntryMs);
    int fetchTrace(CDeviceZrmZ::TrcData& cData, CPrecisionTimer& cTimer, qint64 lEntryMs);
    qint32 readPulseResults(CDeviceZrmZ::TrcData& cData);
    // The end of every real measurement: a delivered trace (0), a questionable
    // transfer (5, or 6 once reported) or an error (1) from the last call's
    // status and value count; pQueued the error already taken for it, if any.
    int endTrace(CDeviceZrmZ::TrcData& cData, CPrecisionTimer& cTimer, qint64 lEntryMs, qint32 iStatus, int iCount,
                 const QueuedError* pQueued);

    // Statistics and timeslot. The corrections that both set-ups send
    // (iStatus the failing call's status); the end of a failed statistics
    // call, which is an overload result when the sensor reports code 52; the
    // simulated results.
    bool configureLegacyCorrections(double dFreq, double dOffset, bool bGamma, double dGammaMag, double dGammaPhase,
                                    bool bSParam, int iSParamDevice, qint32& iStatus);
    bool statisticsFailed(CDeviceZrmZ::StatData& cData, CPrecisionTimer& cTimer, qint32 iStatus);
    bool simulateStatistics(CDeviceZrmZ::StatData& cData, CPrecisionTimer& cTimer);

    // The driver's text for iStatus and the sensor's queued error, logged;
    // then the measurement is aborted.
    void reportInstrumentError(qint32 iStatus, const QString& sQueued);

    // Forwards the driver's device-change callback to the registered receiver.
    static void DeviceChangedCallback(quintptr iContext);

    // The receiver of device changes, read by the callback and set and
    // cleared under s_cNotifyMutex; s_cRegisterMutex orders the registrations.
    static CDeviceZrmZ* lNotifyDeviceChangeClassPtr;
    static QRecursiveMutex s_cNotifyMutex;
    static QMutex s_cRegisterMutex;
};
