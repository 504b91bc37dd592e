#pragma once

#include "CClock.h"
#include "CInstrConfig.h"
#include "CScan.h"
#include "CSensorDb.h"
#include "SensorDlg.h"
#include "Tracer.h"

#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>
#include <QtTest>

#include <chrono>
#include <functional>
#include <thread>

// Plays the main window for the sensor window: owns the remembered sensors,
// the list of VISA connections and the window, and records what reaches it
// in order ("started", "stopped", "clearSensorList",
// "addSensor type,serial,host,alias", "scan_finished", "message <text>",
// "post_scan", "info key=value"). It also records, in the order emitted, what
// the scan object sends and the log lines of the same moment ("scan ..." and
// "log <text>"), from whichever thread.
class CSensorWindowHost : public QObject
{
    Q_OBJECT

public:
    CSensorWindowHost()
    {
        m_cTracer.SetTrcFlags(Tracer::LevelInfo | Tracer::LevelWarning | Tracer::LevelError | Tracer::LevelDebug);
        m_cTracer.GetTraceData();
        m_pcWindow = new SensorDlg(nullptr, Qt::WindowFlags(), &m_cSensorDb, &m_cInstrList);
        SensorDlg* w = m_pcWindow;
        connect(w, &BaseDlg::started, this, [this] { record(QStringLiteral("started")); });
        connect(w, &BaseDlg::stopped, this, [this] { record(QStringLiteral("stopped")); });
        connect(w, &SensorDlg::clearSensorList, this, [this] { record(QStringLiteral("clearSensorList")); });
        connect(w, &SensorDlg::addSensor, this, [this](QString sType, QString sSerial, QString sHost, QString sAlias) {
            record(QStringLiteral("addSensor ") + QStringList { sType, sSerial, sHost, sAlias }.join(','));
        });
        connect(w, &SensorDlg::scan_finished, this, [this] { record(QStringLiteral("scan_finished")); });
        connect(w, &SensorDlg::send_message, this, [this](QString s) { record(QStringLiteral("message ") + s); });
        connect(w, &SensorDlg::run_post_scan_actions, this, [this] { record(QStringLiteral("post_scan")); });
        connect(w, &SensorDlg::sensor_info_available, this,
                [this](QString sKey, QString sValue) { record(QStringLiteral("info ") + sKey + '=' + sValue); });

        // Emission order inside the scan object, log lines included.
        CScan* pcScan = w->findChild<CScan*>();
        connect(&m_cTracer, &Tracer::TraceDataAvailable, this, [this] { takeLog(); }, Qt::DirectConnection);
        connect(pcScan, &CScan::clearSensorList, this, [this] { emitted(QStringLiteral("scan clear")); },
                Qt::DirectConnection);
        connect(pcScan, &CScan::addSensor, this,
                [this](const QString& sType, const QString& sSerial, const QString& sHost, const QString& sAlias) {
                    emitted(QStringLiteral("scan add ") + QStringList { sType, sSerial, sHost, sAlias }.join(','));
                },
                Qt::DirectConnection);
        connect(pcScan, &CScan::send_message, this,
                [this](const QString& s) { emitted(QStringLiteral("scan message ") + s); }, Qt::DirectConnection);
        connect(pcScan, &CScan::meas_ok, this, [this] { emitted(QStringLiteral("scan ok")); }, Qt::DirectConnection);
    }
    ~CSensorWindowHost() override { delete m_pcWindow; }

    SensorDlg& window() { return *m_pcWindow; }
    CSensorDb& sensorDb() { return m_cSensorDb; }
    QList<CInstrConfig>& instrList() { return m_cInstrList; }

    // What reached the host since the last call.
    QStringList takeEvents()
    {
        QStringList cEvents = m_cEvents;
        m_cEvents.clear();
        return cEvents;
    }
    QStringList events() const { return m_cEvents; }
    // The scan object's signals and the log lines, in the order emitted, since the last call.
    QStringList takeEmitted()
    {
        takeLog();
        QMutexLocker cLock(&m_cMutex);
        QStringList cEmitted = m_cEmitted;
        m_cEmitted.clear();
        return cEmitted;
    }
    // The log lines alone.
    QStringList takeLogLines()
    {
        QStringList cLines;
        for (const QString& s : takeEmitted()) {
            if (s.startsWith(QLatin1String("log ")))
                cLines << s.mid(4);
        }
        return cLines;
    }

    // Selects a sensor that another application has open, then reads its extended
    // information: the device's warning alone, no status text and no "Failed to
    // connect.", for both. A failure shows in QTest::currentTestFailed().
    void expectInUseElsewhere(const QString& sType, const QString& sSerial)
    {
        QVERIFY(!m_pcWindow->setSensor(sType, sSerial, QString()));
        QCOMPARE(takeEvents(), QStringList());
        QStringList cLog = takeLogLines();
        QVERIFY2(cLog.contains("This sensor is currently in use."), qPrintable(cLog.join('\n')));
        QVERIFY(!cLog.contains("Failed to connect."));

        m_pcWindow->read_info();
        QCOMPARE(takeEvents(), QStringList({ "started", "stopped" }));
        QCOMPARE(m_pcWindow->pageText(), QString("<h2>Extended Sensor Information</h2><p>Cannot connect to sensor.</p>"));
        cLog = takeLogLines();
        QVERIFY2(cLog.contains("This sensor is currently in use."), qPrintable(cLog.join('\n')));
        QVERIFY(!cLog.contains("Failed to connect."));
    }

    // A full scan, waited for until the post-scan actions.
    bool scanAndWait()
    {
        m_pcWindow->scan();
        return QTest::qWaitFor([this] { return m_cEvents.contains(QStringLiteral("post_scan")); }, 10000);
    }

    // Starts fStart with the program clock stopped, waits until its thread
    // sleeps on the clock, then destroys the host while the thread still
    // runs; the clock goes on 50 ms later so that the thread can end.
    // False when no thread fell asleep.
    static bool destroyWhileRunning(CSensorWindowHost* pcHost, const std::function<void()>& fStart)
    {
        CClock::setManual(true);
        fStart();
        const bool bAsleep = CClock::waitForSleepers(1, 5000);
        std::thread cRelease([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            CClock::setManual(false);
        });
        delete pcHost;
        cRelease.join();
        QCoreApplication::processEvents();
        return bAsleep;
    }

    static CInstrConfig entry(int iInterface, const QString& sName, const QString& sType, const QString& sSerial,
                              bool bEnabled)
    {
        CInstrConfig cEntry;
        cEntry.m_iInterface = iInterface;
        cEntry.m_sName = sName;
        cEntry.m_sType = sType;
        cEntry.m_sSerial = sSerial;
        cEntry.m_bEnabled = bEnabled;
        return cEntry;
    }

private:
    void record(const QString& sEvent) { m_cEvents << sEvent; }
    void emitted(const QString& sEvent)
    {
        takeLog();
        QMutexLocker cLock(&m_cMutex);
        m_cEmitted << sEvent;
    }
    void takeLog()
    {
        QMutexLocker cLock(&m_cMutex);
        for (const Tracer::TraceEntry& cEntry : m_cTracer.GetTraceData())
            m_cEmitted << QStringLiteral("log ") + cEntry.sText.mid(cEntry.sText.indexOf(' ') + 1);
    }

    Tracer m_cTracer;
    QMutex m_cMutex;
    QStringList m_cEmitted;
    QStringList m_cEvents;
    CSensorDb m_cSensorDb;
    QList<CInstrConfig> m_cInstrList;
    SensorDlg* m_pcWindow = nullptr;
};
