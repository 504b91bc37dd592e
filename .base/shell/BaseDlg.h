#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

class QSettings;
struct CFqxSettings;

// Base of every window that the main window hosts. The main window reaches a
// window only through these operations: the capability queries decide its
// menu, tool-bar button and settings page and which export commands it
// enables; the slots carry the sensor selection, the run control, the feeds
// and the preferences. Signals and slots are connected by name, so their
// signatures are part of the contract.
//
// The base keeps the last level offset, carrier frequency and corrections and
// a pointer to the shared frequency-selective settings; everything else
// belongs to the derived windows. GUI thread only.
class BaseDlg : public QWidget
{
    Q_OBJECT

public:
    BaseDlg(QWidget* pParent, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~BaseDlg() override;

    virtual bool isRunning() = 0;
    // The window can be started now.
    virtual bool isEnabled() = 0;
    // Sub-window title, menu and button text, settings group "MDI-<name>".
    virtual QString getMyName() = 0;
    virtual bool hasMenuEntry();
    virtual QWidget* getSettingsWidget();
    virtual QPixmap getIcon();
    virtual bool hasSettings();
    virtual bool hasToolbarButton();
    virtual bool canSaveData();
    virtual bool canPrint();
    virtual bool canCopyToClipboard();
    virtual bool canSaveToFile();
    virtual bool isMeasurementWindow();
    virtual bool isDataSink();
    // The lower tool-bar panel dims its frequency, offset and sensor fields.
    virtual bool dimGeneralSettings();
    // The main window granted meas_req_start(lVal): do the requested action.
    virtual void meas_ack_start(long lVal);

    // Keeps the shared record; the window reads it when it applies its settings.
    void setFqxSettings(CFqxSettings* pSettings);

signals:
    void meas_req_start(long lVal);
    void started();
    void stopped();
    void showLog();
    void refreshSensor();

public slots:
    virtual void req_datasink_channels();
    virtual void start_req();
    // The defaults only report: started() and stopped().
    virtual void start();
    virtual void stop();
    virtual void all_stopped();
    virtual void wait_for_stop_and_terminate(int iMSec) = 0;
    virtual bool setSensor(QString sType, QString sSerial, QString sHost);
    virtual void slot_RefreshSensor();
    virtual void sensor_info_receive(QString sKey, QString sValue);
    virtual void slot_clearSensorList();
    virtual void slot_scan_finished();
    virtual void slot_addSensor(QString sType, QString sSerial, QString sHost, QString sAlias, bool bState = true);
    virtual void slot_updateAlias(QString sType, QString sSerial, QString sHost, QString sAlias);
    virtual void slot_datasink_setHeadline(QString sName);
    virtual void slot_datasink_init();
    virtual void slot_datasink_configure(QString sName);
    virtual void slot_datasink_receive_data(QString sName, double dData, double dMeasTime);
    virtual void setDisableTransparency(bool bDisable);
    virtual void setDisableLCD(bool bDisable);
    virtual void setDisableAntiAliasing(bool bDisable);
    virtual void setTrcPoints(int iPoints);
    virtual void setURate(int iMSec);
    virtual void setMTimo(int iMSec);
    virtual void setDebugOptions(QStringList& lstOptions);
    virtual void writeSettings(QSettings* pSettings);
    virtual void readSettings(QSettings* pSettings);
    virtual void hardcopy(bool bCustomSize, int iWidth, int iHeight);
    virtual void savedata(QString sSeparator);
    virtual void copytoclipboard(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight);
    virtual void savetofile(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight);
    virtual void setOffset(double dOfs);
    // Takes the lower panel's frequency, which is in Hz despite the name.
    virtual void setFreqGHz(double dFreq);

    void slotSParaChanged(int iDevIndex, bool bEnable);
    void slotGammaChanged(bool bState, double dMag, double dPhase);
    // The shared frequency-selective record has changed.
    void updateFQXSettings();

protected slots:
    // Applies the stored offset, frequency, corrections and frequency-selective settings.
    virtual void gui_settings_changed();

protected:
    double m_dOffset;
    double m_dFreq;
    bool m_bSParaEnable;
    int m_iSParaDevice;
    bool m_bGammaEnable;
    double m_dGammaMag;
    double m_dGammaPhase;
    CFqxSettings* m_pFqxSettings;
};
