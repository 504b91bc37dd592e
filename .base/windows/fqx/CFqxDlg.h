#pragma once

#include "CMeasDlg.h"

#include <functional>

class CFqxCaptureMeas;
class CWidgetBase;
class QtWidgetSpectrumEx;
struct CFqxMeasData;
struct FqxSigCheckData;

// What the windows of the frequency-selective sensor share: the gate on the
// sensor type, the sensor selection, the level offset and carrier frequency
// with their limits and status messages, the drawing preferences and the
// sensor commands of the debug option "<prefix>.cmd".
//
// The derived window builds its configuration in gui_settings_changed, which
// does nothing while m_bInitialised is false (building, reading settings).
class CFqxDlg : public CMeasDlg
{
    Q_OBJECT

public:
    CFqxDlg(CWindowIdentity::EWindow eWindow, const QString& sOptionPrefix, QWidget* pParent,
            Qt::WindowFlags eFlags);

public slots:
    // The simulated sensor or a frequency-selective one.
    bool isEnabled() override;
    bool setSensor(QString sType, QString sSerial, QString sHost) override;
    void setDisableTransparency(bool bDisable) override;
    void setDisableAntiAliasing(bool bDisable) override;
    void setDebugOptions(QStringList& lstOptions) override;
    // Kept within -200 to +200 dB, with a status message beyond.
    void setOffset(double dOffset) override;
    // In Hz; kept within the sensor's frequency range, with a status message beyond.
    void setFreqGHz(double dFreq) override;

protected:
    // The chart the window draws on; a selection marks it as showing the
    // simulated sensor when the device does not support the type.
    virtual CWidgetBase* display() const = 0;
    // After a selection: bKnown with the new sensor in force, else a
    // refused type (the device then holds the simulated sensor).
    virtual void sensorSelected(bool bKnown) { Q_UNUSED(bKnown); }
    // Copies the drawing preferences into the chart and repaints it.
    void applyDrawingSwitches();
    // Frequency, offset, corrections and debug commands into a configuration
    // record of the frequency-selective sensor.
    template <typename TConfig>
    void fillCommon(TConfig& cConfig) const
    {
        cConfig.frequency = m_dFreq;
        cConfig.offset = m_dOffset;
        cConfig.gammaEnabled = m_bGammaEnable;
        cConfig.gammaMagnitude = m_dGammaMag;
        cConfig.gammaPhase = m_dGammaPhase;
        cConfig.sParamEnabled = m_bSParaEnable;
        cConfig.sParamSet = m_iSParaDevice;
        cConfig.extraCommands = m_sCommands;
    }
    // m_bInitialised cleared around fnChange, then one gui_settings_changed.
    void changeSettings(const std::function<void()>& fnChange);
    // The capture the worker hands over, for display on cView: false when
    // none waits (reported) or the sensor was overloaded (the warning shown
    // until a result without overload comes).
    bool takeCapture(CFqxCaptureMeas& cMeas, QtWidgetSpectrumEx& cView, FqxSigCheckData& cData,
                     CFqxMeasData& cState);

    bool m_bInitialised = false;
    bool m_bDisableTransparency = false;
    bool m_bDisableAntiAliasing = false;
    QString m_sCommands; // ";"-separated
    bool m_bOverrangeShown = false;

private:
    const QString m_sOptionPrefix;
};
