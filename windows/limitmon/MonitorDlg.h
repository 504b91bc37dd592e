#pragma once

#include "BaseDlg.h"
#include "CDlgMonitorFile.h"
#include "CDlgServer.h"
#include "ui_win_monitor.h"
#include "ui_win_monitor_settings.h"

#include <QFile>
#include <QList>
#include <QMetaObject>
#include <QStringList>
#include <QTime>
#include <QVector>

class CSound;

// The window "Limit Monitor", a data sink: it maps the feeds of one source
// measurement onto 16 channels, each with optional warning and error limits,
// and shows the mapped channels in a status table above the list of events.
// The settings page edits one channel at a time, the source measurement and
// the file, server and sound switches; two modeless dialogs edit the event
// file name and the server settings. A run starts with any source's
// datasink_init and ends with all_stopped; while it runs the file, server and
// unit controls are locked. GUI thread only.
class MonitorDlg : public BaseDlg, private Ui_win_monitor, private Ui_win_monitor_settings
{
    Q_OBJECT

public:
    static constexpr int s_iChannels = 16;

    struct ChannelData
    {
        // The feed's channel field, " /" and its unit field; "OFF" when switched off.
        QString sMeasurand = QStringLiteral("OFF");
        QString sName;
        // Display unit of a power feed: 0 watts, 1 dBm, 2 dBW.
        int iPwrUnit = 0;
        bool bWarn = false;
        double dWarnUp = 0.0;
        double dWarnLo = 0.0;
        bool bErr = false;
        double dErrUp = 0.0;
        double dErrLo = 0.0;
        double dValue = 0.0;
        double dTime = 0.0;
        QTime cIncident;
        bool bHighWarn = false;
        bool bLowWarn = false;
        bool bHighErr = false;
        bool bLowErr = false;
        bool bRepHighWarn = false;
        bool bRepLowWarn = false;
        bool bRepHighErr = false;
        bool bRepLowErr = false;

        bool isActive() const { return sMeasurand != QLatin1String("OFF"); }
        bool hasLimits() const { return bWarn || bErr; }
        // The unit of the measurand after the first "/", simplified; "" for "1";
        // a "W" feed shown in dBm or dBW takes that unit.
        QString unitText() const;
    };

    explicit MonitorDlg(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~MonitorDlg() override;

signals:
    void send_message(QString sTxt);

public slots:
    bool isRunning() override;
    bool isEnabled() override;
    QString getMyName() override;
    QWidget* getSettingsWidget() override;
    bool hasSettings() override;
    bool hasToolbarButton() override;
    bool isMeasurementWindow() override;
    bool isDataSink() override;
    void all_stopped() override;
    void wait_for_stop_and_terminate(int iMSec) override;
    void slot_datasink_init() override;
    void slot_datasink_configure(QString sName) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;

    void gui_filesettings();
    void gui_filesettingschanged();
    void gui_serversettings();
    void gui_serversettingschanged();
    void gui_prev_channel();
    void gui_next_channel();
    void gui_read_settings();
    void gui_read_settings(int iValue);
    void gui_read_settings(double dValue);
    void gui_read_settings(bool bValue);
    void selectMeasurement(const QString& sMeas);
    void gui_update_settings();

protected:
    void hideEvent(QHideEvent* pEvent) override;

private:
    friend struct MonitorDlgTestAccess;

    void setupTable();
    void gui_setup_connections(bool bConnect);
    void readBack();
    void setRunControlsEnabled(bool bEnabled);
    void openEventFile();

    QWidget* m_pSettingsWidget;
    QTime m_cStartTime;
    CSound* m_pSound;
    QVector<ChannelData> m_vecChannels;
    QStringList m_lstFeedNames;
    bool m_bEnabled;
    QString m_sSourceMeas;
    bool m_bWriteFile;
    bool m_bTcpIp;
    bool m_bSound;
    QFile m_cEventFile;
    CDlgMonitorFile* m_pFileDlg;
    CDlgMonitorFile::FileSettings m_cFileSettings;
    CDlgServer* m_pServerDlg;
    CDlgServer::ServerSettings m_cServerSettings;
    int m_iChannel;
    QList<QMetaObject::Connection> m_lstEditConnections;
};
