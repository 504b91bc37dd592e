#pragma once

#include "BaseDlg.h"
#include "CDeviceVisa.h"
#include "CMultiSensorList.h"
#include "CWidgetOTAMulti.h"
#include "ui_win_otamulticontav.h"
#include "ui_win_otamulticontav_settings.h"

#include <QTime>
#include <QTimer>
#include <QVector>

class CMeasOTAMulti;
class CMeasZeroOTAMulti;

// The window "OTA Multi Sensor": up to four three-antenna sensors in a grid
// of tiles with four math channels over single antennas. The settings panel
// edits the settings common to all sensors, and the antennas and their names
// of the channel shown. GUI thread only.
class OTAMultiDlg : public BaseDlg, private Ui_win_otamulticontav, private Ui_win_otamulticontav_settings
{
    Q_OBJECT

public:
    // The settings of one channel.
    struct tOTASensorChannel
    {
        QString sType;
        QString sSerial;
        QString sHost;
        bool bValid = false;
        bool bInUse = false;
        double dAperMin = 0.0;
        double dAperMax = 0.0;
        double dFreqMin = 0.0;
        double dFreqMax = 0.0;
        double dOffset = 0.0;
        double dFreq = 1e9;
        int iAvMode = 1;
        int iAvCnt = 32;
        bool bDutyCycle = false;
        double dDutyCycle = 0.5;
        quint8 iAntMask = 0xFF;   // bit k: antenna k + 1 in use
        bool bSPara = false;
        int iSParaProfile = 0;
        bool bSParaAvail = true;
        QStringList slSParaProfiles;
        bool bManualAper = false;
        double dAperture = 0.001;
        QString sCustomCmd;
        QString sAntAlias[3] = {QCoreApplication::translate("OTAMultiDlg", "Ant 1"),
                                 QCoreApplication::translate("OTAMultiDlg", "Ant 2"),
                                 QCoreApplication::translate("OTAMultiDlg", "Ant 3")};
    };

    // One math channel over two antennas.
    struct tOTAMath
    {
        qint32 iSensA = 0;        // from 1; 0 off
        qint32 iAntA = 0;         // 0 to 2
        qint32 iSensB = 0;        // from 0
        qint32 iAntB = 0;
        qint32 iOp = 0;           // 0 sum, 1 difference, 2 ratio
    };

    OTAMultiDlg(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    // Stops and joins the worker and any zeroing thread before the devices go.
    ~OTAMultiDlg() override;

    int findSensorItem(const QString& sType, const QString& sSerial, const QString& sHost);
    QString GetSensorAlias(const QString& sType, const QString& sSerial, const QString& sHost);
    void resetAllAssignments();
    void updateChannel(const QString& sType, const QString& sSerial, const QString& sHost, int iChannel);
    void SetupMaxSensors(int iMax);
    tOTASensorChannel* getCurrentChannel();
    void initAvCntComboBox();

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
    void gui_transfer_settings();
    void gui_math_changed();
    void gui_validate_sensors();
    void gui_sensor_changed();
    void gui_prev_sensor();
    void gui_next_sensor();
    void gui_prev_math();
    void gui_next_math();

private:
    friend struct OTAMultiDlgTestAccess;

    CWidgetOTAMulti* m_pReadout = nullptr;
    QTime m_cRefreshTime;
    QWidget* m_pSettingsWidget = nullptr;
    CMeasOTAMulti* m_pMeas = nullptr;
    CMeasZeroOTAMulti* m_pZero = nullptr;
    int m_iMaxSensors = 4;
    QVector<tOTAMath> m_vecMath;
    int m_iCurChannel = 0;
    QVector<tOTASensorChannel> m_vecChannels;
    QVector<CDeviceVisa*> m_vecDevices;
    QVector<CWidgetOTAMulti::COTAMeasData> m_vecTiles;
    int m_iCurMath = 0;
    QTimer m_cTimer;
    CMultiSensorList m_cSensorList{nullptr};
    bool m_bConnected = false;
};
