#pragma once

#include "BaseDlg.h"
#include "CDeviceVisa.h"
#include "CMultiSensorList.h"
#include "CWidgetMulti.h"
#include "ui_win_multicontav.h"
#include "ui_win_multicontav_settings.h"

#include <QTime>
#include <QTimer>
#include <QVector>

class CMeasMulti;
class CMeasZeroMulti;

// The window "Multi Channel": up to 16 sensors in a grid of tiles with four
// math channels over them. Each channel has its own sensor, chosen from the
// sensor list, and its own settings, edited in the settings panel; a worker
// measures all channels in use. GUI thread only.
class MultiDlg : public BaseDlg, private Ui_win_multicontav, private Ui_win_multicontav_settings
{
    Q_OBJECT

public:
    // The settings of one channel.
    struct tSensorChannel
    {
        QString sType;
        QString sSerial;
        QString sHost;            // a LAN sensor's host name
        bool bValid = false;      // the sensor was found and accepted
        bool bInUse = false;      // a sensor is assigned
        double dAperMin = 0.0;    // s
        double dAperMax = 0.0;    // s
        double dFreqMin = 0.0;    // Hz
        double dFreqMax = 0.0;    // Hz
        double dOffset = 0.0;     // dB
        double dFreq = 1e9;       // Hz
        int iAvMode = 1;          // 0 "Auto", 1 "Manual"
        int iAvCnt = 32;
        bool bDutyCycle = false;
        double dDutyCycle = 0.5;  // %
        bool bSPara = false;
        int iSParaProfile = 0;    // number of the selected set
        bool bSParaAvail = true;  // the sensor offers its sets for a choice
        QStringList slSParaProfiles;
        bool bManualAper = false;
        double dAperture = 0.001; // s
        QString sCustomCmd;
    };

    enum E_IDENT_MODE { IDENT_NONE = 0, IDENT_ON = 1, IDENT_OFF = 2 };

    MultiDlg(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    // Stops and joins the worker and any zeroing thread before the devices go.
    ~MultiDlg() override;

    static QString getSensorSelectionName(const QString& sType, const QString& sSerial, const QString& sHost,
                                          const QString& sAlias);
    int findSensorItem(const QString& sType, const QString& sSerial, const QString& sHost);
    QString GetSensorAlias(const QString& sType, const QString& sSerial, const QString& sHost);
    void resetAllAssignments();
    void updateChannel(const QString& sType, const QString& sSerial, const QString& sHost, int iChannel);
    void SetupMaxSensors(int iMax);
    tSensorChannel* getCurrentChannel();
    void initAvCntComboBox(CDeviceVisa& cDevice);

    bool isRunning() override;
    bool isEnabled() override;
    QString getMyName() override;
    QWidget* getSettingsWidget() override;
    QPixmap getIcon() override;
    bool hasSettings() override;
    bool hasMenuEntry() override;
    bool hasToolbarButton() override;
    bool canSaveData() override;
    bool canPrint() override;
    bool canCopyToClipboard() override;
    bool canSaveToFile() override;
    bool isMeasurementWindow() override;
    bool isDataSink() override;
    bool dimGeneralSettings() override;

signals:
    void send_message(QString sTxt);
    void datasink_init();
    void datasink_configure(const QString& sName);
    void datasink_send_data(const QString& sName, double dData, double dMeasTime);

public slots:
    void wait_for_stop_and_terminate(int iMSec) override;
    void slot_clearSensorList() override;
    void slot_scan_finished() override;
    void slot_addSensor(QString sType, QString sSerial, QString sHost, QString sAlias, bool bState = true) override;
    void slot_updateAlias(QString sType, QString sSerial, QString sHost, QString sAlias) override;
    void setDisableLCD(bool bDisable) override;

private slots:
    void gui_setup_connections(bool bEnable);
    void gui_update_settings();
    void gui_read_settings();
    void gui_read_settings(double dValue);
    void gui_read_settings(int iValue);
    void gui_read_settings(bool bValue);
    void gui_transfer_settings(MultiDlg::E_IDENT_MODE eIdentify);
    void gui_ident_this();
    void ident_this();
    void ident_off();
    void gui_view_changed(int iIndex);
    void gui_validate_sensors();
    void gui_sensor_changed();
    void gui_prev_sensor();
    void gui_next_sensor();
    void gui_prev_math();
    void gui_next_math();

private:
    friend struct MultiDlgTestAccess;


    CWidgetMulti* m_pReadout = nullptr;
    QTime m_cRefreshTime;
    QWidget* m_pSettingsWidget = nullptr;
    CMeasMulti* m_pMeas = nullptr;
    CMeasZeroMulti* m_pZero = nullptr;
    int m_iMaxSensors = 16;
    int m_iMathA[4] = {0, 0, 0, 0};
    int m_iMathB[4] = {0, 0, 0, 0};
    int m_iMathOp[4] = {0, 0, 0, 0};
    int m_iCurChannel = 0;
    QVector<tSensorChannel> m_vecChannels;
    QVector<CDeviceVisa*> m_vecDevices;
    QVector<CWidgetMulti::tMeasData> m_vecTiles;
    int m_iCurMath = 0;
    QTimer m_cTimer;
    CMultiSensorList m_cSensorList{nullptr};
    bool m_bConnected = false;
};
