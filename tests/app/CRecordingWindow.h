#pragma once

#include "BaseDlg.h"
#include "CSettingsHost.h"
#include "MainDlg.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QVBoxLayout>

// A hosted window that answers the capability queries of one window class and
// records every call that reaches it as "<name>: <call>" in one list that all
// recording windows share, in the order of arrival.
class CRecordingWindow : public BaseDlg
{
    Q_OBJECT

public:
    struct Kind
    {
        const char* pszClass;
        const char* pszName;
        bool bMenu;
        bool bMeasurement;
        bool bSink;
        bool bToolbar;
        bool bSettings;
        QStringList lstFeeds; // offered feed names
        bool bPanelWithoutPage = false; // builds a panel though it has no settings page
    };

    // The windows of rows 3 to 22 of the window table, as their classes answer.
    static const QList<Kind>& kinds()
    {
        static const QList<Kind> s_lstKinds = {
            {"DlgVisaConnections", "VISA Connections", true, false, false, false, false, {}},
            {"DlgLanSensCfg", "LAN Configuration", true, false, false, false, false, {}},
            {"ContAvDlg", "Continuous", true, true, false, true, true, {"Continuous:Pav:W", "Continuous:Ppk:W"}},
            {"TraceDlg", "Trace", true, true, false, true, true, {"Trace:Gate Pav:W"}},
            {"StatisticsDlg", "Statistics", true, true, false, true, true, {"Statistics:Pav:W"}},
            {"TimeslotDlg", "Timeslot", true, true, false, true, true, {"Timeslot:Mkr 1:W"}},
            {"MultiDlg", "Multi Channel", true, true, false, true, true, {"Multi:Ch 1:W"}},
            {"OTASingleDlg", "OTA Single", true, true, false, true, true, {"OTA Single:Antenna 1:W"}},
            {"CDlgOTATrace", "OTA Trace", true, true, false, true, true, {"OTA Trace:Gate Ant1:W"}},
            {"OTAMultiDlg", "OTA Multi Sensor", true, true, false, true, true, {"OTA Multi:Ch 1 Ant 1:W"}},
            {"CDlgFQXSpectrum", "FQX Signal Check", true, true, false, true, false, {}, true},
            {"CDlgFQXAclr", "FQX ACLR", true, true, false, true, true, {"ACLR:Channel:W"}},
            {"CDlgFQXAnalyzer", "FQX IQ Analyzer", true, true, false, true, true, {}},
            {"FirmwareFlashDlg", "Update Firmware", true, false, false, false, false, {}},
            {"TerminalDlg", "Script Based", true, true, false, true, false, {"Script:Ch1:1"}},
            {"DataLogDlg", "Data Log", true, false, true, false, true, {}},
            {"AnalysisDlg", "Analysis", true, false, true, false, true, {}},
            {"GaugeDlg", "Gauge", true, false, true, false, true, {}},
            {"BarChartDlg", "Bar Chart", true, false, true, false, true, {}},
            {"MonitorDlg", "Limit Monitor", true, false, true, false, true, {}},
        };
        return s_lstKinds;
    }

    // Puts recording windows into rows 3 to 22; the sensor and channel
    // assignment windows of rows 1 and 2 stay.
    static void installInTable()
    {
        QList<MainDlg::CWindowRow>& lstRows = MainDlg::windowTable();
        for (int i = 2; i < lstRows.size(); ++i) {
            const Kind cKind = kinds().at(i - 2);
            Q_ASSERT(QLatin1String(lstRows.at(i).pszClass) == QLatin1String(cKind.pszClass));
            lstRows[i].fFactory = [cKind](MainDlg&, QWidget* pHost) -> BaseDlg* {
                return new CRecordingWindow(pHost, cKind);
            };
        }
    }

    // A row left without factory, as a window whose allocation failed.
    static void leaveOut(const char* pszClass)
    {
        for (MainDlg::CWindowRow& cRow : MainDlg::windowTable()) {
            if (QLatin1String(cRow.pszClass) == QLatin1String(pszClass))
                cRow.fFactory = nullptr;
        }
    }

    CRecordingWindow(QWidget* pParent, const Kind& cKind) : BaseDlg(pParent), m_cKind(cKind)
    {
        setObjectName(QLatin1String(cKind.pszClass));
        setProperty("rowClass", QLatin1String(cKind.pszClass));
        auto* pLayout = new QVBoxLayout(this);
        pLayout->addWidget(new QLabel(QLatin1String(cKind.pszName), this));
        // Where the windows build their panels.
        if (cKind.bSettings || cKind.bPanelWithoutPage) {
            m_pPanel = new QLabel(QStringLiteral("Settings of ") + QLatin1String(cKind.pszName),
                                  CSettingsHost::parentFor(this));
            m_pPanel->hide();
            m_pBuiltIn = m_pPanel->parentWidget();
        }
    }
    // The parent that the settings panel had when the window built it.
    QWidget* panelBuiltIn() const { return m_pBuiltIn; }
    ~CRecordingWindow() override { delete m_pPanel.data(); }

    static QStringList& calls()
    {
        static QStringList s_lstCalls;
        return s_lstCalls;
    }
    // The recorded calls that begin with the text, in order.
    static QStringList callsOf(const QString& sPrefix)
    {
        QStringList lstCalls;
        for (const QString& s : calls()) {
            if (s.startsWith(sPrefix))
                lstCalls << s;
        }
        return lstCalls;
    }

    bool isRunning() override { return m_bRunning; }
    bool isEnabled() override { return true; }
    QString getMyName() override { return QLatin1String(m_cKind.pszName); }
    bool hasMenuEntry() override { return m_cKind.bMenu; }
    QWidget* getSettingsWidget() override { return m_pPanel; }
    QPixmap getIcon() override
    {
        QPixmap cIcon(16, 16);
        cIcon.fill(Qt::darkCyan);
        return cIcon;
    }
    bool hasSettings() override { return m_cKind.bSettings; }
    bool hasToolbarButton() override { return m_cKind.bToolbar; }
    bool isMeasurementWindow() override { return m_cKind.bMeasurement; }
    bool isDataSink() override { return m_cKind.bSink; }
    void meas_ack_start(long lVal) override { record(QStringLiteral("meas_ack_start %1").arg(lVal)); }

    // Emits a feed value as a running source does.
    void sendFeed(const QString& sName, double dValue, double dTime) { emit datasink_send_data(sName, dValue, dTime); }
    // Asks for the run flag as a tool window does.
    void requestRun(long lCode) { emit meas_req_start(lCode); }
    // Ends the run without being asked, as a finished action does.
    void finish()
    {
        m_bRunning = false;
        emit stopped();
    }

    // The value that readSettings found in this window's own key; "-" without.
    QString m_sReadValue;

signals:
    void send_message(QString sTxt);
    void datasink_init();
    void datasink_configure(QString sName);
    void datasink_send_data(QString sName, double dData, double dMeasTime);

public slots:
    void req_datasink_channels() override
    {
        for (const QString& sName : m_cKind.lstFeeds)
            emit datasink_configure(sName);
    }
    void start_req() override { record(QStringLiteral("start_req")); }
    void start() override
    {
        record(QStringLiteral("start"));
        m_bRunning = true;
        emit datasink_init();
        emit started();
    }
    void stop() override
    {
        record(QStringLiteral("stop"));
        if (m_bRunning)
            finish();
    }
    void all_stopped() override { record(QStringLiteral("all_stopped")); }
    void slot_clearSensorList() override { record(QStringLiteral("clearSensorList")); }
    void slot_scan_finished() override { record(QStringLiteral("scan_finished")); }
    void wait_for_stop_and_terminate(int iMSec) override { record(QStringLiteral("wait %1").arg(iMSec)); }
    bool setSensor(QString sType, QString sSerial, QString sHost) override
    {
        record(QStringLiteral("setSensor %1,%2,%3").arg(sType, sSerial, sHost));
        return true;
    }
    void slot_datasink_setHeadline(QString sName) override { record(QStringLiteral("headline ") + sName); }
    void slot_datasink_init() override { record(QStringLiteral("init from ") + sender()->objectName()); }
    void slot_datasink_configure(QString sName) override { record(QStringLiteral("configure ") + sName); }
    void slot_datasink_receive_data(QString sName, double dData, double) override
    {
        record(QStringLiteral("data %1=%2").arg(sName).arg(dData));
    }
    void readSettings(QSettings* pSettings) override
    {
        m_sReadValue = pSettings->value(QStringLiteral("Rec-%1/value").arg(objectName()), QStringLiteral("-")).toString();
        record(QStringLiteral("readSettings ") + m_sReadValue);
    }
    void writeSettings(QSettings* pSettings) override
    {
        pSettings->setValue(QStringLiteral("Rec-%1/value").arg(objectName()), QStringLiteral("written"));
    }

private:
    void record(const QString& sCall) { calls() << getMyName() + QStringLiteral(": ") + sCall; }

    Kind m_cKind;
    QPointer<QLabel> m_pPanel;
    QWidget* m_pBuiltIn = nullptr;
    bool m_bRunning = false;
};
