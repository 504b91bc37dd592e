/*
 * Supplies neutral defaults for hosted windows, so that a derived window overrides just the
 * operations it supports. The setters for offset, frequency and corrections share one path: they
 * store the new values in the protected members and then call the virtual gui_settings_changed(),
 * where a derived window picks them up. Feeds, preferences and exports end in empty bodies here.
 */
#include "BaseDlg.h"

BaseDlg::BaseDlg(QWidget* pParent, Qt::WindowFlags eFlags)
    : QWidget(pParent, eFlags),
      m_dOffset(0.0),
      m_dFreq(1.0),
      m_bSParaEnable(false),
      m_iSParaDevice(1),
      m_bGammaEnable(false),
      m_dGammaMag(0.0),
      m_dGammaPhase(0.0),
      m_pFqxSettings(nullptr)
{
}

// The settings record is not deleted here; it belongs to others and must stay valid as long as the
// window uses it.
BaseDlg::~BaseDlg() = default;

bool BaseDlg::hasMenuEntry() { return true; }
QWidget* BaseDlg::getSettingsWidget() { return nullptr; }
QPixmap BaseDlg::getIcon() { return QPixmap(); }
bool BaseDlg::hasSettings() { return false; }
bool BaseDlg::hasToolbarButton() { return true; }
bool BaseDlg::canSaveData() { return false; }
bool BaseDlg::canPrint() { return false; }
bool BaseDlg::canCopyToClipboard() { return false; }
bool BaseDlg::canSaveToFile() { return false; }
bool BaseDlg::isMeasurementWindow() { return true; }
bool BaseDlg::isDataSink() { return false; }
bool BaseDlg::dimGeneralSettings() { return false; }
// A window that emits meas_req_start() has to override this, or the grant has no effect.
void BaseDlg::meas_ack_start(long) {}

void BaseDlg::setFqxSettings(CFqxSettings* pSettings)
{
    // Stores the pointer without applying it; updateFQXSettings() triggers that. Until this call
    // the pointer is null.
    m_pFqxSettings = pSettings;
}

void BaseDlg::req_datasink_channels() {}
void BaseDlg::start_req() {}

void BaseDlg::start()
{
    // An override that does not call the base version must emit the signal itself if listeners are
    // to learn of the start; the same holds for stop().
    emit started();
}

void BaseDlg::stop()
{
    emit stopped();
}

void BaseDlg::all_stopped() {}
bool BaseDlg::setSensor(QString, QString, QString) { return true; }
void BaseDlg::slot_RefreshSensor() {}
void BaseDlg::sensor_info_receive(QString, QString) {}
void BaseDlg::slot_clearSensorList() {}
void BaseDlg::slot_scan_finished() {}
void BaseDlg::slot_addSensor(QString, QString, QString, QString, bool) {}
void BaseDlg::slot_updateAlias(QString, QString, QString, QString) {}
void BaseDlg::slot_datasink_setHeadline(QString) {}
void BaseDlg::slot_datasink_init() {}
void BaseDlg::slot_datasink_configure(QString) {}
void BaseDlg::slot_datasink_receive_data(QString, double, double) {}
void BaseDlg::setDisableTransparency(bool) {}
void BaseDlg::setDisableLCD(bool) {}
void BaseDlg::setDisableAntiAliasing(bool) {}
void BaseDlg::setTrcPoints(int) {}
void BaseDlg::setURate(int) {}
void BaseDlg::setMTimo(int) {}
void BaseDlg::setDebugOptions(QStringList&) {}
void BaseDlg::writeSettings(QSettings*) {}
void BaseDlg::readSettings(QSettings*) {}
void BaseDlg::hardcopy(bool, int, int) {}
void BaseDlg::savedata(QString) {}
void BaseDlg::copytoclipboard(bool, bool, int, int) {}
void BaseDlg::savetofile(bool, bool, int, int) {}

void BaseDlg::setOffset(double dOfs)
{
    m_dOffset = dOfs;
    gui_settings_changed();
}

void BaseDlg::setFreqGHz(double dFreq)
{
    m_dFreq = dFreq;
    gui_settings_changed();
}

void BaseDlg::slotSParaChanged(int iDevIndex, bool bEnable)
{
    // Both members are set before the call, so that an override never sees a new device with the
    // old enable state.
    m_iSParaDevice = iDevIndex;
    m_bSParaEnable = bEnable;
    gui_settings_changed();
}

void BaseDlg::slotGammaChanged(bool bState, double dMag, double dPhase)
{
    m_bGammaEnable = bState;
    m_dGammaMag = dMag;
    m_dGammaPhase = dPhase;
    gui_settings_changed();
}

void BaseDlg::updateFQXSettings()
{
    gui_settings_changed();
}

// Empty so that the setters also work in windows that do not use these values.
void BaseDlg::gui_settings_changed() {}
