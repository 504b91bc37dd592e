#pragma once

#include "ui_General.h"

#include <QWidget>

// The lower tool-bar panel: the sensor selector, the carrier frequency and
// the level offset of single-sensor measurements, four status icons and the
// buttons of the VISA connections, the corrections and the frequency-selective
// settings. It keeps the sensors of the last scan as selector entries (host,
// type and serial under user roles 256 to 258) and a preferred sensor that
// survives a rescan, and reports every change by a signal. Each status label
// keeps the resource it shows in its property s_pIconProperty. GUI thread only.
class GeneralDlg : public QWidget, private Ui_General
{
    Q_OBJECT

public:
    static constexpr int s_iRoleHost = Qt::UserRole;
    static constexpr int s_iRoleType = Qt::UserRole + 1;
    static constexpr int s_iRoleSerial = Qt::UserRole + 2;
    static constexpr const char* s_pIconProperty = "iconResource";

    explicit GeneralDlg(QWidget* pParent = nullptr);
    ~GeneralDlg() override;

    // Leaves the three untouched when no entry is current.
    void GetSensorSel(QString& sType, QString& sSerial, QString& sHost);
    void SetPrefSensor(const QString& sType, const QString& sSerial, const QString& sHost);
    void GetPrefSensor(QString& sType, QString& sSerial, QString& sHost);
    // The range of the selected sensor; it limits the frequency last set or
    // typed, not what the range of the sensor before left of it, and a
    // change of the field is reported.
    void SetRfMinMax(double dMin, double dMax);
    void setRf(double dFreq);
    // Shows a frequency without reporting it; getRf() then returns dFreq as given.
    void updateRf(double dFreq);
    double getRf();
    // The frequency last set or typed, which the settings keep: a sensor's
    // range limits what the field shows and sends, not what was asked.
    double getRfAsked() const { return m_dRfAsked; }
    void setOfs(double dOfs);
    double getOfs();
    void SetRunLed(bool bRunning);
    bool GetRunLed();
    void SetLogLed(bool bActive);
    void setFQX(bool bShow);
    void EnableSensorSel(bool bEnable);
    void UpdateDimState();

signals:
    void showCorrDlg();
    void showFQXDlg();
    void showVISAConn();
    void sensor_changed();
    void rffreq_changed(double dFreq);
    void rfofs_changed(double dOfs);

public slots:
    void slotSParaChanged(int iIndex, bool bEnable);
    void slotGammaChanged(bool bGammaState, double dGammaMag, double dGammaPhase);
    void clearSensorList();
    void addSensor(const QString& sType, const QString& sSerial, const QString& sHost, const QString& sAlias);
    void updateAlias(const QString& sType, const QString& sSerial, const QString& sHost, const QString& sAlias);
    void scan_finished();
    void rf_changed(double dFreq);
    void sensor_info_receive(QString sKey, QString sValue);
    void SetDimSettings(bool bDimSettings);

private slots:
    void slotSensorSelected();
    // Every entry of the user in the frequency field, also one that leaves
    // the frequency shown, is the one asked.
    void slotRfAsked(double dAsked);

private:
    void connectSelector(bool bConnect);
    void connectFreq(bool bConnect);
    // A log line says when the field shows the asked frequency limited to
    // the sensor's range.
    void showLimit();
    // First entry that is the given sensor by the panel's identity rule; -1 for none.
    int findSensor(const QString& sType, const QString& sSerial, const QString& sHost) const;

    double m_dRfMin;
    double m_dRfMax;
    double m_dRf;
    // The frequency last set or typed, before any sensor's range limited it.
    double m_dRfAsked;
    // The limit last told in the log, empty while none applies.
    QString m_sLimitTold;
    QString m_sPrefType;
    QString m_sPrefSerial;
    QString m_sPrefHost;
    bool m_bRunning;
    bool m_bDimSettings;
    bool m_bSelectionEnabled;
};

// Shows a resource image on a status label and keeps its name in the
// label's property GeneralDlg::s_pIconProperty.
void showStatusIcon(QLabel* pLabel, const QString& sResource);
