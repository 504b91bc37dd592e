#pragma once

#include "BaseDlg.h"
#include "CContChoices.h"
#include "CContPanel.h"
#include "CRefreshGate.h"
#include "CResultDrain.h"
#include "CWarningSound.h"
#include "CWindowDevice.h"
#include "SettingsPanel.h"

#include <QLayout>
#include <QTimer>

class CMeasSingle;
class CZeroLamp;
class QAbstractButton;
class QComboBox;
class QLabel;
class QtNumericEdit;

// What the two single-sensor continuous windows share: the sensor's device
// object and the worker that measures it, the 20 ms timer that drains the
// worker's queue in bounded batches, the refresh gate, the warning sound, the zeroing lamp, run
// control with its texts ("<run name> measurement started."), the sensor
// checks, the common part of the device configuration and the debug options.
// The window supplies its readouts through the hooks. A worker that does not
// end at exit is left running with the device it drives; the window goes on
// with a fresh device for the same sensor and without a worker, which the
// derived window therefore reaches only through worker() or workerAs().
// GUI thread only.
class CSingleSensorDlg : public BaseDlg
{
    Q_OBJECT

public:
    // Stops the timer and deletes the worker before the device object goes.
    ~CSingleSensorDlg() override;

    virtual void meas_update() = 0;

    CDeviceVisa& device() { return *m_cDevice; }
    // Null once the window has left its worker running.
    CMeasSingle* worker() const { return m_pWorker; }
    // The worker as the class the derived window built it as.
    template <typename TWorker>
    TWorker* workerAs() const
    {
        return static_cast<TWorker*>(m_pWorker);
    }

signals:
    void send_message(QString sTxt);
    void datasink_init();
    void datasink_configure(QString sName);
    void datasink_send_data(QString sName, double dData, double dMeasTime);

public slots:
    bool isRunning() override;
    QWidget* getSettingsWidget() override;
    bool hasSettings() override;
    void start() override;
    void stop() override;
    void wait_for_stop_and_terminate(int iMSec) override;
    void setMTimo(int iTimo) override;

protected slots:
    void meas_started();
    void meas_finished();
    virtual void meas_error();
    virtual void meas_hasdata() = 0;
    virtual void meas_range_changed(double dMin, double dMax) = 0;
    void gui_zero();
    void zero_begin();
    void zero_complete();
    void zero_error();

protected:
    // sRunName begins the run texts.
    CSingleSensorDlg(QWidget* pParent, Qt::WindowFlags eFlags, const QString& sRunName);

    // The settings form cForm on a new hidden panel, its rows aligned to the top.
    template <typename TForm>
    void buildSettingsPanel(TForm& cForm)
    {
        m_pSettingsWidget = newSettingsPanel(this, cForm);
        m_pSettingsWidget->layout()->setAlignment(Qt::AlignTop);
    }
    // The unit list's entries carry their units (W, dBm, dBW, V, dBuV in
    // this order) and the panel's aperture and duty-cycle fields their modes.
    static void setupUnitsAndFields(QComboBox* pUnits, QtNumericEdit* pAperture, QtNumericEdit* pDutyCycle);
    // pReadout fills pHost without margins.
    static void hostReadout(QWidget* pHost, QWidget* pReadout);

    // Takes the worker (owned from here on) and connects its run, error,
    // range and zeroing signals (zeroing shown on the lamp pLamp), the timer
    // and the zero button pZero.
    void attachWorker(CMeasSingle* pWorker, QLabel* pLamp, QAbstractButton* pZero);
    // The checks of a sensor change with their log lines; false when refused.
    // Otherwise the device takes type, serial number and host and the
    // sensor's power range is announced through meas_range_changed.
    bool takeSensor(const QString& sType, const QString& sSerial, const QString& sHost);
    // The panel's settings and the window's common values (frequency,
    // offset, gamma, S-parameters, custom commands) into m_cConfig.
    void configFromPanel(const CContPanel& cPanel);
    // The debug options under sPrefix: fast mode and custom commands.
    void applyDebugOptions(QStringList& lstOptions, const QString& sPrefix);

    // Called before a run starts, after the configuration was handed in.
    virtual void prepareRun() {}
    // The run state for the window's own controls.
    virtual void showRunState(bool /*bRunning*/) {}
    // The readout holds its last values once the run ended.
    virtual void holdReadout() = 0;

    QTimer m_cTimer;
    CResultDrain m_cDrain;
    QWidget* m_pSettingsWidget = nullptr;
    CZeroLamp* m_pZeroLamp = nullptr;
    CRefreshGate m_cRefresh;
    CWarningSound m_cSound;
    qint64 m_lCount = 1;
    double m_dAperture = 0.01;
    double m_dMeasTime = 0.0;
    bool m_bLevelWarning = false;
    bool m_bFastMode = true;
    int m_iUnit;
    QString m_sCustomCmd;
    CDeviceZrmZ::ContConfig m_cConfig;
    // The averaging and aperture chosen, limited to each sensor in the panel.
    CContChoices m_cChoices;

private:
    CWindowDevice m_cDevice;
    const QString m_sRunName;
    CMeasSingle* m_pWorker = nullptr;
    QAbstractButton* m_pZeroButton = nullptr;
};
