#pragma once

#include "CPrecisionTimer.h"
#include "CTermData.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QScriptable>
#include <QSemaphore>
#include <QString>

#include <atomic>

class CDeviceVisa;
class QEventLoop;
class VisaDevice;

// The object that scripts reach as "lma". Its slots run in the script thread;
// every output, panel value and feed value becomes a CTermData message in a
// bounded queue that the script window drains in the GUI thread.
//
// The queue's capacity is class-wide (the program builds one extension). A
// push waits while the queue is full; once a stop is requested a waiting push
// drops its message, and so do sleep and sync end at once, so that a stopped
// script always comes back to the engine. Script functions never throw: a
// failure posts an error message and returns false or an empty text.
class CScriptExtension : public QObject, public QScriptable
{
    Q_OBJECT

public:
    static constexpr int s_iQueueSize = 2048;

    CScriptExtension(QObject* pParent, QHash<int, CDeviceVisa*>* pSensors, QHash<int, VisaDevice*>* pInstruments);
    ~CScriptExtension() override;

    // The queue. addData always succeeds (true); getData never waits and is
    // false, the record untouched, on an empty queue; iCount is the number
    // queued, the one taken included.
    bool addData(const CTermData& cData);
    bool getData(CTermData& cData, int& iCount);
    void clearBuffer();

    // Restarts the script and user clocks; the last execution time becomes 0.
    void resetTimers();
    // Set from the GUI thread while no script runs.
    bool setSensor(const QString& sType, const QString& sSerial, const QString& sHost);
    void setAllInstr(bool bAllInstr);

    // Stop requests: requestStop and clearStop from any thread, quitSleep in
    // the script thread (it ends a running sleep).
    void requestStop();
    void clearStop();
    bool stopRequested() const { return m_bStop.load(); }
    void quitSleep();

public slots:
    // Instruments and sensors (CScriptExtensionDevices.cpp).
    bool defineDevice(int iDeviceIndex, const QString& sResource);
    bool setDeviceTimeout(int iDeviceIndex, double dTimeout);
    QString scpi(int iDeviceIndex, const QString& sOutBound);
    QString scpiReadDblBlock(int iDeviceIndex, const QString& sOutBound);
    bool checkError(int iDeviceIndex);
    bool sync(int iDeviceIndex, double dTimeout);
    void setEchoState(bool bState);
    double lastExecTime();

    // Output, log, clocks, conversions and files (CScriptExtensionUtility.cpp).
    void print(const QString& sMsg);
    void error(const QString& sMsg);
    void info(const QString& sMsg);
    void debug(const QString& sMsg);
    double time();
    double userTime();
    double timerResolution();
    void sleep(uint iMs);
    double toDbm(double dLinear);
    double toDbW(double dLinear);
    bool writeToFile(const QString& sFileName, const QString& sValues);
    bool appendToFile(const QString& sFileName, const QString& sValues);
    bool removeFile(const QString& sFileName);

    // Panels and feeds (CScriptExtensionUtility.cpp).
    bool sendScalarToSink(double dValue, int iChannel);
    bool sendScalarToNumericField(double dValue, const QString& sChannel, const QString& sUnit = QString());
    bool sendStringToTextField(const QString& sText, const QString& sChannel);
    bool sendArrayToTrace(const QString& sValueList, const QString& sChannel);
    bool sendArrayToBars(const QString& sValueList, const QString& sChannel);
    bool sendArrayToTimeSeries(const QString& sValueList, const QString& sChannel);
    bool sendArrayToTable(const QString& sValueList, const QString& sChannel);

signals:
    void data_available();

private:
    // A fresh record of the type, stamped with the script time and, when the
    // engine knows it, the calling script line.
    CTermData message(ETermType eType);
    // True once a stop is requested; then also ends the calling script's
    // evaluation when this call returns. The engine sees a stop request on its
    // own only after some CPU time of the script thread, which a script that
    // mostly waits in its calls hardly uses.
    bool stopping();
    void postText(const QString& sMsg);
    void postError(const QString& sMsg);
    bool postPanel(ETermType eType, const QString& sData, const QString& sChannel);
    bool writeLine(const QString& sFileName, const QString& sValues, bool bAppend);

    // Device look-ups; each posts its error and is null, or false, on failure.
    enum class EIdCheck { Define, Timed, Scpi };
    bool checkId(int iDeviceIndex, EIdCheck eCheck, double dTimeout = 1.0);
    void postSensorFailure(CDeviceVisa& cSensor);
    bool sensorInUse(const QString& sType, const QString& sSerial, const QString& sHost) const;
    bool defineSensor(int iDeviceIndex, const QString& sResource);
    bool defineInstrument(int iDeviceIndex, const QString& sResource);
    QString querySensor(CDeviceVisa& cSensor, const QString& sOutBound);
    QString queryLegacyMeasurement(CDeviceVisa& cSensor, const QString& sHeader);
    static QString formatDoubleBlock(const QByteArray& cBytes, bool* pbComplete);
    bool syncSensor(CDeviceVisa& cSensor, double dLimitMs, const CPrecisionTimer& cTimer);
    bool syncInstrument(VisaDevice& cInstrument, double dLimitMs, const CPrecisionTimer& cTimer);

    QHash<int, CDeviceVisa*>* m_pSensors;
    QHash<int, VisaDevice*>* m_pInstruments;

    CPrecisionTimer m_cScriptClock;
    CPrecisionTimer m_cOperationClock;
    CPrecisionTimer m_cUserClock;
    double m_dLastExecTime = 0.0;

    QList<CTermData*> m_cQueue;
    QMutex m_cQueueLock;
    QMutex m_cReaderLock;
    static QSemaphore s_cFreeSpace;
    static QSemaphore s_cUsedSpace;

    QString m_sSensorType;
    QString m_sSensorSerial;
    QString m_sSensorHost;
    bool m_bAllInstr = false;
    bool m_bEcho = true;

    std::atomic<bool> m_bStop { false };
    QEventLoop* m_pSleepLoop = nullptr; // the running sleep, script thread only
};
