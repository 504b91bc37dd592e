/*
 * Checks what the user chooses for a frequency-selective sensor before the device or the
 * configuration sees it, and screens the captures that come back. The setters limit a value,
 * report the limit and then let gui_settings_changed() rebuild the configuration. Results come in
 * through takeCapture(), which also keeps track of the overrange warning on the chart.
 */
#include "CFqxDlg.h"

#include "CFqxCaptureMeas.h"
#include "CMeasOptions.h"
#include "CWidgetBase.h"
#include "QtWidgetSpectrumEx.h"
#include "Tracer.h"

namespace {

constexpr double s_dOffsetLimit = 200.0; // dB

} // namespace

CFqxDlg::CFqxDlg(CWindowIdentity::EWindow eWindow, const QString& sOptionPrefix, QWidget* pParent,
                 Qt::WindowFlags eFlags)
    : CMeasDlg(eWindow, pParent, eFlags), m_sOptionPrefix(sOptionPrefix)
{
}

bool CFqxDlg::isEnabled()
{
    return device().IsSimulation() || device().IsFreqSelective();
}

bool CFqxDlg::setSensor(QString sType, QString sSerial, QString sHost)
{
    if (isRunning())
        return Tracer::Error(tr("Sensor change not allowed because measurement is running."));
    if (sSerial.isEmpty() || sType.isEmpty())
        return Tracer::Error(tr("Sensor change not possible. Invalid sensor settings."));
    CDeviceVisa& cDevice = device();
    const bool bKnown = cDevice.SetSensorType(sType);
    // A refused type leaves the simulated sensor selected: the chart says so.
    display()->setSimulation(!cDevice.IsDeviceSupported());
    // A refused type ends here, before the serial number and host are passed on, so they are never
    // paired with the wrong sensor type.
    if (!bKnown) {
        sensorSelected(false);
        return Tracer::Error(tr("Sensor change not possible. Invalid sensor type."));
    }
    cDevice.SetSensorSerial(sSerial);
    cDevice.setHostName(sHost);
    gui_settings_changed();
    sensorSelected(true);
    return true;
}

void CFqxDlg::setDisableTransparency(bool bDisable)
{
    m_bDisableTransparency = bDisable;
}

void CFqxDlg::setDisableAntiAliasing(bool bDisable)
{
    m_bDisableAntiAliasing = bDisable;
}

void CFqxDlg::setDebugOptions(QStringList& lstOptions)
{
    m_sCommands = CMeasOptions::read(lstOptions, m_sOptionPrefix).sCommands;
    display()->update();
}

void CFqxDlg::setOffset(double dOffset)
{
    // The limit is applied inside the change, so the configuration is rebuilt once, with the final
    // value: 250 dB sends the message and is stored as 200.
    changeSettings([&]() {
        if (dOffset < -s_dOffsetLimit) {
            emit send_message(tr("Offset limit reached (-200.0)."));
            dOffset = -s_dOffsetLimit;
        } else if (dOffset > s_dOffsetLimit) {
            emit send_message(tr("Offset limit reached (+200.0)."));
            dOffset = s_dOffsetLimit;
        }
        m_dOffset = dOffset;
    });
}

void CFqxDlg::setFreqGHz(double dFreq)
{
    CDeviceVisa& cDevice = device();
    if (cDevice.getCacheMinFreq() > dFreq) {
        dFreq = cDevice.getCacheMinFreq();
        emit send_message(tr("Correction frequency limit reached. Using minimum value."));
    }
    // Tests the value the first check may have raised. With a range of 1 MHz to 6 GHz, 8e9 becomes
    // 6e9 and 1e3 becomes 1e6.
    if (dFreq > cDevice.getCacheMaxFreq()) {
        dFreq = cDevice.getCacheMaxFreq();
        emit send_message(tr("Correction frequency limit reached. Using maximum value."));
    }
    // Unlike setOffset(), this leaves m_bInitialised alone, so while the window is being built the
    // frequency is only stored.
    m_dFreq = dFreq;
    gui_settings_changed();
}

void CFqxDlg::applyDrawingSwitches()
{
    CWidgetBase* pChart = display();
    pChart->m_bNoTransparency = m_bDisableTransparency;
    pChart->m_bNoAntiAliasing = m_bDisableAntiAliasing;
    pChart->update();
}

void CFqxDlg::changeSettings(const std::function<void()>& fnChange)
{
    // While the flag is down, gui_settings_changed() calls set off by fnChange do nothing. Calls
    // must not be nested: the inner one would raise the flag before the outer change is complete.
    m_bInitialised = false;
    fnChange();
    m_bInitialised = true;
    gui_settings_changed();
}

bool CFqxDlg::takeCapture(CFqxCaptureMeas& cMeas, QtWidgetSpectrumEx& cView, FqxSigCheckData& cData,
                          CFqxMeasData& cState)
{
    if (!cMeas.getData(cData, cState, nullptr)) {
        emit send_message(tr("Measurement error. See log for details."));
        Tracer::Error(tr("Cannot read data from measurement thread."));
        return false;
    }
    // The record has already left the mailbox, so the outputs are filled although the return value
    // tells the caller not to display them.
    if (cData.overload) {
        cView.SetCenterText(tr("! Level Overrange !"));
        emit send_message(tr("Level overrange. Reduce power immediately!"));
        m_bOverrangeShown = true;
        return false;
    }
    // The centre text is cleared only if the warning was put there, so a text set by other code is
    // not wiped with each good result.
    if (m_bOverrangeShown) {
        cView.SetCenterText(QString());
        m_bOverrangeShown = false;
    }
    return true;
}
