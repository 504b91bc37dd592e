#pragma once

#include "CMultiWindowBase.h"
#include "CWidgetMulti.h"
#include "MultiChannelRecords.h"
#include "ui_win_multicontav.h"
#include "ui_win_multicontav_settings.h"

#include <QVector>

class CMeasMulti;

// The window "Multi Channel": up to 16 sensors in a grid of tiles with four
// math channels over them. Each channel has its own sensor, chosen from the
// sensor list, and its own settings, edited in the settings panel; a worker
// measures all channels in use. GUI thread only.
class MultiDlg : public CMultiWindowBase<CMultiSensorChannel, CWidgetMulti, CWidgetMulti::tMeasData>,
                 private Ui_win_multicontav,
                 private Ui_win_multicontav_settings
{
    Q_OBJECT

public:
    typedef CMultiSensorChannel tSensorChannel;

    enum E_IDENT_MODE { IDENT_NONE = 0, IDENT_ON = 1, IDENT_OFF = 2 };

    MultiDlg(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    // Stops and joins the worker before the devices go.
    ~MultiDlg() override;

    static QString getSensorSelectionName(const QString& sType, const QString& sSerial, const QString& sHost,
                                          const QString& sAlias);
    void SetupMaxSensors(int iMax);
    void initAvCntComboBox(CDeviceVisa& cDevice);

    static const QString _FEED_MULTICHW_; // "Multi:Ch %1:W"
    static const QString _FEED_MULTICHM_; // "Multi:Math %1:1"

    QString getMyName() override;
    QPixmap getIcon() override;

signals:
    void send_message(QString sTxt);
    void datasink_init();
    void datasink_configure(const QString& sName);
    void datasink_send_data(const QString& sName, double dData, double dMeasTime);

public slots:
    void start() override;
    void req_datasink_channels() override;
    void setDebugOptions(QStringList& lstOptions) override;
    void wait_for_stop_and_terminate(int iMSec) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;
    // Marks the current channel's sensor for 5000 ms on the program clock,
    // counted from when the worker has marked it.
    void ident_this();
    void ident_off();

private slots:
    void meas_started();
    void meas_finished();
    void meas_error();
    void meas_hasdata() override;
    void gui_setup_connections(bool bEnable);
    void gui_update_settings();
    void gui_validate_sensors();
    void gui_read_settings();
    void gui_read_settings(double dValue);
    void gui_read_settings(int iValue);
    void gui_read_settings(bool bValue);
    // False, with its log line, when a device does not take its sensor.
    bool gui_transfer_settings(MultiDlg::E_IDENT_MODE eIdentify);
    void gui_ident_this();
    // The worker has marked a sensor: the mark ends 5000 ms from now.
    void ident_marked();
    // Ends the marks at the first end that is due; run by the poll.
    void ident_off_when_due();
    void gui_view_changed(int iIndex);
    void gui_sensor_changed();
    void gui_prev_sensor();
    void gui_next_sensor();
    void gui_prev_math();
    void gui_next_math();

protected:
    void updateSettings() override { gui_update_settings(); }
    void transferHeldSettings() override { gui_transfer_settings(m_eHeldIdent); }
    void sendMessage(const QString& sText) override { emit send_message(sText); }

private:
    friend struct MultiDlgTestAccess;

    // Math channel m from the newest values of its operand tiles.
    void computeMath(int m, double dTime);
    CWidgetMulti::tMeasData emptyMathTile(int m) const;

    CMeasMulti* m_pMeas = nullptr;
    int m_iMathA[4] = {0, 0, 0, 0};
    int m_iMathB[4] = {0, 0, 0, 0};
    int m_iMathOp[4] = {0, 0, 0, 0};
    bool m_bConnected = false;
    // The identification of the last transfer held back while zeroing.
    E_IDENT_MODE m_eHeldIdent = IDENT_NONE;
    // Program-clock ends of the marks the worker has made this run, oldest first.
    QVector<quint64> m_vecIdentEndNs;
};
