// Applying a sensor selection: connect, read, disconnect, the information
// page and the sensor-info telegrams.
#include "SensorDlg.h"

#include "CMessageBoxes.h"
#include "ScanWidget.h"
#include "SensorPages.h"
#include "Tracer.h"

namespace {

// The item's value and whether the sensor has it ("N/A" when not).
struct CItem
{
    QString sValue;
    bool bFound = false;
};

CItem readItem(CDeviceVisa& cDevice, const char* pszKey)
{
    CItem cItem;
    cItem.bFound = cDevice.device_read_info(QLatin1String(pszKey), cItem.sValue);
    return cItem;
}

// The first item, else the "System" one.
CItem readLimit(CDeviceVisa& cDevice, const char* pszKey, const char* pszSystemKey)
{
    const CItem cItem = readItem(cDevice, pszKey);
    return cItem.bFound ? cItem : readItem(cDevice, pszSystemKey);
}

// Text that is no number, such as "N/A", gives 0, which powerFromWatts() shows as "---" and
// frequency() as "0.000 MHz".
double number(const CItem& cItem)
{
    return cItem.sValue.trimmed().toDouble();
}

} // namespace

// Selects the sensor in m_cDevice and reads it through readSensor(); after the first selection, an
// unforced call for the one already held returns true without a new reading. Otherwise the result
// tells whether the reading succeeded; old firmware only brings up a warning and does not change
// it.
bool SensorDlg::setSensorInt(const QString& sType, const QString& sSerial, const QString& sHost, bool bForce)
{
    Tracer::Debug(QStringLiteral("SensorDlg::setSensor(bFirstCall=%1,bForce=%2)")
                      .arg(s_bFirstCall ? 1 : 0)
                      .arg(bForce ? 1 : 0));
    // A sensor's USB and LAN entries are two selections.
    if (!bForce && !s_bFirstCall && m_cDevice.GetSensorType() == sType && m_cDevice.GetSensorSerial() == sSerial
        && m_cDevice.getHostName() == sHost)
        return true;

    // Emptied before the first step that can fail, so that show_properties() does not show the
    // previous sensor's page after a failed selection.
    m_sSensorInfo.clear();
    if (!m_cDevice.SetSensorType(sType))
        return false;
    m_cDevice.SetSensorSerial(sSerial);
    m_cDevice.setHostName(sHost);
    const bool bFreqSelective = m_cDevice.IsFreqSelective();
    // Stays true until a type has been accepted, so the shortcut above cannot take the device's
    // initial state for a selection.
    s_bFirstCall = false;
    Tracer::Debug(QStringLiteral("...using sensor %1,%2 (Hostname:%3)").arg(sType, sSerial, sHost));

    bool bResult = false;
    if (m_cDevice.device_can_connect())
        bResult = readSensor(sType, sSerial, bFreqSelective);
    else
        Tracer::Debug(QStringLiteral("Cannot connect to sensor."));

    // Ends the overlay for every return of readSensor(), and before the warning, which the
    // always-on-top window could cover.
    m_pcScanWidget->BringDown();
    if (bResult && m_cDevice.IsDeviceSupported() && !m_cDevice.device_firmwarecheck())
        warnOldFirmware();
    return bResult;
}

// Works in one connection: the items are read first, then the device is disconnected, and only
// then do the page and the telegrams go out, so their slots run when this method no longer holds
// the sensor. A return added between connecting and disconnecting has to disconnect first, as the
// failed reset does.
bool SensorDlg::readSensor(const QString& sType, const QString& sSerial, bool bFreqSelective)
{
    m_pcScanWidget->BringUp(tr("Initializing Sensor\n%1, %2").arg(sType, sSerial));

    bool bInUse = false;
    if (!m_cDevice.device_connect(bInUse)) {
        // bInUse tells a busy sensor from a failure; a busy one returns false without a message or
        // log entry from here.
        if (!bInUse) {
            emit send_message(tr("Failed to connect. See log for details."));
            Tracer::Error(tr("Failed to connect."));
            m_cDevice.GetErrMsg();
        }
        return false;
    }
    if (!m_cDevice.device_reset()) {
        emit send_message(tr("Failed to reset sensor. See log for details."));
        Tracer::Error(tr("Failed to reset sensor."));
        m_cDevice.GetErrMsg();
        m_cDevice.device_disconnect();
        return false;
    }

    Tracer::Debug(QStringLiteral("...reading device information"));
    SensorPages::Info cInfo;
    cInfo.sType = readItem(m_cDevice, "Type").sValue;
    cInfo.sSerial = readItem(m_cDevice, "Serial").sValue;
    cInfo.sTechnology = readItem(m_cDevice, "Technology").sValue;
    cInfo.sSwBuild = readItem(m_cDevice, "SW Build").sValue;
    cInfo.sFpgaBuild = readItem(m_cDevice, "FPGA Build").sValue;

    // The new generation reports its power limits in dBm, legacy sensors in W.
    const CItem cMinPower = readLimit(m_cDevice, "MinPower", "System MinPower");
    const CItem cMaxPower = readLimit(m_cDevice, "MaxPower", "System MaxPower");
    // The dBm text goes on unparsed, since number() would turn a missing limit into a valid 0 dBm;
    // in watts 0 is no valid power and shows as "---".
    if (m_cDevice.GetNewSensorGeneration()) {
        cInfo.sMinPower = SensorPages::powerFromDbm(cMinPower.sValue);
        cInfo.sMaxPower = SensorPages::powerFromDbm(cMaxPower.sValue);
    } else {
        cInfo.sMinPower = SensorPages::powerFromWatts(number(cMinPower));
        cInfo.sMaxPower = SensorPages::powerFromWatts(number(cMaxPower));
    }
    cInfo.sMinFreq = SensorPages::frequency(number(readLimit(m_cDevice, "MinFreq", "System MinFreq")));
    cInfo.sMaxFreq = SensorPages::frequency(number(readLimit(m_cDevice, "MaxFreq", "System MaxFreq")));
    cInfo.sCalibration = readItem(m_cDevice, "Cal. Abs.").sValue;

    SensorPages::SPara& cSPara = cInfo.cSPara;
    cSPara.lstSets = m_cDevice.getSParaDevices();
    Tracer::Debug(QStringLiteral("%1 s-parameter devices found").arg(cSPara.lstSets.size()));
    if (cSPara.lstSets.isEmpty()) {
        // A sensor without the item has no data set, not one named "N/A".
        const CItem cMnemonic = readItem(m_cDevice, "SPD Mnemonic");
        if (cMnemonic.bFound && !cMnemonic.sValue.trimmed().isEmpty())
            cSPara.lstSets << cMnemonic.sValue.trimmed();
    }
    if (!cSPara.lstSets.isEmpty()) {
        m_cDevice.isSParaEnabled(cSPara.bOn, cSPara.iSet);
        // A set number that is not in the list is replaced before it goes into the query for
        // changeability and into the telegram.
        cSPara.iSet = SensorPages::SPara::validSet(cSPara.lstSets, cSPara.iSet);
        m_cDevice.isSParaChangeable(cSPara.bChangeable, cSPara.iSet);
    }

    QString asAntennas[3];
    bool abAntennas[3];
    for (int i = 0; i < 3; ++i) {
        // The keys run from "Antenna 1 Type" to "Antenna 3 Type". The named byte array keeps the
        // bytes alive for constData().
        const QByteArray cKey = QStringLiteral("Antenna %1 Type").arg(i + 1).toLatin1();
        const CItem cItem = readItem(m_cDevice, cKey.constData());
        asAntennas[i] = cItem.sValue;
        abAntennas[i] = cItem.bFound;
    }
    const unsigned uAntennas = SensorPages::antennaFlags(asAntennas, abAntennas);

    cInfo.bFreqSelective = bFreqSelective;
    cInfo.bIq = m_cDevice.IsIqCapable();

    QString asNetwork[6];
    int iMode = 0;
    const bool bNetwork = m_cDevice.getNetworkConfig(asNetwork[0], asNetwork[1], asNetwork[2], asNetwork[3],
                                                     asNetwork[4], asNetwork[5], iMode);

    // A failed disconnect discards all that was read: m_sSensorInfo stays empty and no telegram is
    // sent.
    if (!m_cDevice.device_disconnect()) {
        emit send_message(tr("Failed to disconnect. See log for details."));
        Tracer::Error(tr("Failed to disconnect."));
        m_cDevice.GetErrMsg();
        return false;
    }

    // Stored first, because show_properties() takes the page from this member.
    m_sSensorInfo = cInfo.page();
    show_properties();

    auto telegram = [this](const char* pszKey, const QString& sValue) {
        emit sensor_info_available(QLatin1String(pszKey), sValue);
    };
    auto flag = [](bool bFlag) { return bFlag ? QStringLiteral("1") : QStringLiteral("0"); };
    // _INIT_ goes ahead of the values. The "ota" and Netw telegrams are sent only when there is
    // something to report, so a receiver cannot count on them.
    telegram("_INIT_", QString());
    // The selected type is sent, while the page shows the type the device reported.
    telegram("type", sType);
    telegram("serial", cInfo.sSerial);
    telegram("firmware", cInfo.sSwBuild);
    telegram("fpga", cInfo.sFpgaBuild);
    telegram("spara", cSPara.telegram());
    telegram("fqx", flag(bFreqSelective));
    telegram("fqxiq", flag(cInfo.bIq));
    if (uAntennas != 0)
        telegram("ota", QString::number(uAntennas));
    if (bNetwork) {
        // Same order as the six text arguments of getNetworkConfig() above.
        static const char* const s_apszKeys[] = { "NetwSensor", "NetwHost", "NetwDomain",
                                                  "NetwIP", "NetwNetmask", "NetwGateway" };
        for (int i = 0; i < 6; ++i)
            telegram(s_apszKeys[i], asNetwork[i]);
        telegram("NetwMode", QString::number(iMode));
    }
    return true;
}

void SensorDlg::warnOldFirmware()
{
    QString sFirmware;
    m_cDevice.device_read_info(QStringLiteral("SW Build"), sFirmware);
    // The format 'g' drops trailing zeros, so a minimum of 2.50 is shown as 2.5.
    CMessageBoxes::warning(nullptr, tr("V&K Lumetra"),
                           tr("The firmware version of the selected sensor\n%1, %2\nmust be updated to run this "
                              "application.\n\nYour firmware: '%3'\nRequired: '%4'")
                               .arg(m_cDevice.GetSensorType(), m_cDevice.GetSensorSerial(), sFirmware,
                                    QString::number(m_cDevice.GetMinFirmware(), 'g')),
                           QMessageBox::Ok);
}
