/*
 * Moves network settings between the form fields and one sensor. Incoming name and value pairs
 * arrive through sensor_info_receive() and fill the fields, while setSensor() prepares m_cDevice
 * with the type, serial number and host to write to. A click on the button only emits
 * meas_req_start(); the fields are read and sent later, in meas_ack_start(). The mode combo box
 * decides throughout whether the three address fields can be edited.
 */
#include "DlgLanSensCfg.h"

#include "CClock.h"
#include "CInstrConfig.h"

#include <QCoreApplication>
#include <QSettings>

namespace {

constexpr int s_iStaticMode = 1;
constexpr int s_iSettleMs = 1000;

} // namespace

DlgLanSensCfg::DlgLanSensCfg(QWidget* pParent, Qt::WindowFlags eFlags)
    : BaseDlg(pParent, eFlags)
{
    setupUi(this);
    le_hostname->setText(QLatin1String(CInstrConfig::s_pszSampleHost));
    connect(pb_apply, &QPushButton::clicked, this, &DlgLanSensCfg::slotApplySettings);
    connect(cb_mode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DlgLanSensCfg::slotModeChanged);
    if (pParent)
        resize(pParent->size());
    m_bRunning = false;
}

DlgLanSensCfg::~DlgLanSensCfg() = default;

bool DlgLanSensCfg::isRunning()
{
    return m_bRunning;
}

bool DlgLanSensCfg::isEnabled()
{
    return false;
}

QString DlgLanSensCfg::getMyName()
{
    return QStringLiteral("LAN Configuration");
}

bool DlgLanSensCfg::hasToolbarButton()
{
    return false;
}

bool DlgLanSensCfg::isMeasurementWindow()
{
    return false;
}

void DlgLanSensCfg::start_req()
{
    pb_apply->setEnabled(false);
}

void DlgLanSensCfg::all_stopped()
{
    pb_apply->setEnabled(true);
}

void DlgLanSensCfg::start()
{
}

void DlgLanSensCfg::stop()
{
}

void DlgLanSensCfg::wait_for_stop_and_terminate(int)
{
}

void DlgLanSensCfg::req_datasink_channels()
{
}

void DlgLanSensCfg::slot_clearSensorList()
{
}

void DlgLanSensCfg::slot_scan_finished()
{
}

void DlgLanSensCfg::slot_addSensor(QString, QString, QString, QString, bool)
{
}

bool DlgLanSensCfg::setSensor(QString sType, QString sSerial, QString sHost)
{
    l_sensor->setText(sType + QStringLiteral("  ") + sSerial);
    // The serial number and host are stored only once the type is accepted. After a refusal they
    // keep their previous values and the caller gets false.
    if (!m_cDevice.SetSensorType(sType))
        return false;
    m_cDevice.SetSensorSerial(sSerial);
    m_cDevice.setHostName(sHost);
    pb_apply->setEnabled(true);
    return true;
}

void DlgLanSensCfg::enableAddressFields(bool bEnabled)
{
    le_ipaddress->setEnabled(bEnabled);
    le_gateway->setEnabled(bEnabled);
    le_netmask->setEnabled(bEnabled);
}

// Each call carries one value, chosen by sInfoType; an unknown type is ignored. "_INIT_" starts a
// new set by emptying the fields, so it has to come before the values.
void DlgLanSensCfg::sensor_info_receive(QString sInfoType, QString sInfo)
{
    if (sInfoType == QLatin1String("_INIT_")) {
        for (QLineEdit* pEdit : { le_sensor, le_hostname, le_domain, le_ipaddress, le_netmask, le_gateway })
            pEdit->clear();
        enableAddressFields(false);
    } else if (sInfoType == QLatin1String("NetwSensor")) {
        le_sensor->setText(sInfo);
    } else if (sInfoType == QLatin1String("NetwHost")) {
        le_hostname->setText(sInfo);
    } else if (sInfoType == QLatin1String("NetwDomain")) {
        le_domain->setText(sInfo);
    } else if (sInfoType == QLatin1String("NetwIP")) {
        le_ipaddress->setText(sInfo);
    } else if (sInfoType == QLatin1String("NetwNetmask")) {
        le_netmask->setText(sInfo);
    } else if (sInfoType == QLatin1String("NetwGateway")) {
        le_gateway->setText(sInfo);
    } else if (sInfoType == QLatin1String("NetwMode")) {
        cb_mode->setCurrentIndex(sInfo.toInt(nullptr, 10));
        // Needed besides slotModeChanged(), because currentIndexChanged is emitted only on a real
        // change. If the box already stands at 1, "_INIT_" locks the address fields and "NetwMode"
        // with "1" changes no index, so only this call unlocks them.
        enableAddressFields(cb_mode->currentIndex() == s_iStaticMode);
    }
}

void DlgLanSensCfg::slotModeChanged()
{
    enableAddressFields(cb_mode->currentIndex() == s_iStaticMode);
}

void DlgLanSensCfg::slotApplySettings()
{
    emit meas_req_start(0);
}

void DlgLanSensCfg::meas_ack_start(long)
{
    if (m_bRunning)
        return;
    // Set before the first processEvents(), which can deliver another start; the check above then
    // returns at once.
    m_bRunning = true;
    emit started();
    QCoreApplication::processEvents();

    const QString sName = le_sensor->text();
    const QString sIp = le_ipaddress->text();
    const QString sNetmask = le_netmask->text();
    const QString sGateway = le_gateway->text();
    const QString sHost = le_hostname->text();
    const QString sDomain = le_domain->text();
    const int iMode = cb_mode->currentIndex();
    bool bInUse = false;
    // On a failed connection nothing is written, but the wait and stopped() below still follow, so
    // the run ends the same way.
    if (m_cDevice.device_connect(bInUse)) {
        m_cDevice.setNetworkConfig(sName, sHost, sDomain, sIp, sNetmask, sGateway, iMode);
        m_cDevice.device_disconnect();
    }

    QCoreApplication::processEvents();
    CClock::sleepMs(s_iSettleMs);
    // Cleared before stopped() is emitted, so that a directly connected slot asking isRunning()
    // already gets false.
    m_bRunning = false;
    emit stopped();
    QCoreApplication::processEvents();
}

void DlgLanSensCfg::writeSettings(QSettings* pSettings)
{
    if (!pSettings)
        return;
    pSettings->beginGroup(QStringLiteral("LANSensCfg"));
    pSettings->endGroup();
}

void DlgLanSensCfg::readSettings(QSettings* pSettings)
{
    if (!pSettings)
        return;
    pSettings->beginGroup(QStringLiteral("LANSensCfg"));
    pSettings->endGroup();
}
