#pragma once

#include "BaseDlg.h"
#include "CDeviceVisa.h"
#include "CInstrConfig.h"
#include "ui_win_sensor.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>

class CMeasSelfTest;
class CScan;
class CSensorDb;
class ScanWidget;

// The sensor window: runs the sensor scan and passes the sensor list on,
// connects and reads a selected sensor and tells every window about it
// (sensor_info_available), and shows the information, legacy-usage,
// extended-information and self-test pages.
//
// A scan and a self test begin with started() and end with one stopped()
// once their thread has finished; a re-announce of the list ends without
// stopped(), as it holds no run flag, and waits for a running scan.
class SensorDlg : public BaseDlg, private Ui_win_sensor
{
    Q_OBJECT

public:
    SensorDlg(QWidget* pParent, Qt::WindowFlags eFlags, CSensorDb* pcSensorDb, QList<CInstrConfig>* pcInstrList);
    ~SensorDlg() override;

    bool isRunning() override { return false; }
    bool isEnabled() override { return false; }
    QString getMyName() override { return QStringLiteral("Sensor"); }
    bool hasMenuEntry() override { return false; }
    bool hasToolbarButton() override { return false; }
    bool isMeasurementWindow() override { return false; }
    // The base's remaining answers hold: no settings, exports or feeds.

    // The page that te_info shows, as set.
    QString pageText() const { return m_sPage; }
    const CDeviceVisa& device() const { return m_cDevice; }

signals:
    void send_message(QString sTxt);
    void clearSensorList();
    void addSensor(QString sType, QString sSerial, QString sHost, QString sAlias);
    void scan_finished();
    void sensor_info_available(QString sKey, QString sValue);
    void run_post_scan_actions();

public slots:
    void wait_for_stop_and_terminate(int) override {}
    void slot_LANSensorsChanged();
    void scan(QString sType = QString(), QString sSerial = QString(), QString sHost = QString());
    void scan_err();
    void scan_ok();
    void show_properties();
    void read_sensor_use();
    void read_info();
    void selftest();
    bool setSensor(QString sType, QString sSerial, QString sHost) override;
    void slot_RefreshSensor() override;

private slots:
    void selftest_err();
    void selftest_ok(QString sReport);
    void scanThreadFinished();
    void selfTestThreadFinished();

private:
    bool setSensorInt(const QString& sType, const QString& sSerial, const QString& sHost, bool bForce);
    // Connects, reads and disconnects the applied sensor, builds the page and
    // sends the telegrams; false when a step failed.
    bool readSensor(const QString& sType, const QString& sSerial, bool bFreqSelective);
    void warnOldFirmware();
    // scan_finished, stopped (unless a re-announce), "Scanning finished.", post-scan actions.
    void finishAnnouncement(bool bStopped);
    // An announcement in this thread, ended with finishAnnouncement(bStopped).
    // A scan or re-announce asked for meanwhile waits for its end, so that
    // no list is mixed into another.
    void announceDirectly(const std::function<void()>& fnAnnounce, bool bStopped);
    // The re-announce asked for, once no scan or announcement runs.
    void reannounceWhenPending();
    void setPage(const QString& sPage);

    CSensorDb* m_pcSensorDb;
    QList<CInstrConfig>* m_pcInstrList;
    CDeviceVisa m_cDevice;
    CScan* m_pcScan;
    CMeasSelfTest* m_pcSelfTest;
    ScanWidget* m_pcScanWidget;
    QString m_sSensorInfo;

    QString m_sPage;
    int m_iAnnouncing = 0;            // direct announcements under way
    bool m_bScanActive = false;       // from scan() until the thread has finished
    bool m_bStartPending = false;     // the scan thread starts once they have ended
    std::atomic<bool> m_bScanOk{false}; // the thread reported its end
    bool m_bReannouncePending = false;
    bool m_bSelfTestActive = false;
    bool m_bSelfTestFailed = false;
    bool m_bSelfTestPassed = false;
    QString m_sSelfTestReport;
    QString m_sSelfTestError;

    static bool s_bFirstCall;
};
