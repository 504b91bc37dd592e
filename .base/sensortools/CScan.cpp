/*
 * Finds sensors and announces each to the database and, by signal, to the listeners. A scan runs
 * on its own thread and merges two sources, the legacy driver's lists and the configured
 * instruments; if both yield nothing, a simulated sensor is announced. The driver's lists are kept
 * so that restartSensorBroacast can repeat the announcements without asking the driver again.
 * startScan must be used to begin, as it copies the instrument list that run() reads.
 */
#include "CScan.h"

#include "CDeviceVisa.h"
#include "CSensorDb.h"
#include "Tracer.h"

#include <QMutexLocker>

const QString CScan::s_sSimType = QStringLiteral("ZRM-Z00");
const QString CScan::s_sSimSerial = QStringLiteral("000000");

CScan::CScan(QObject* pParent, CDeviceVisa* pcDevice, CSensorDb* pcSensorDb, QList<CInstrConfig>* pcInstrList)
    : QThread(pParent), m_pcSensorDb(pcSensorDb), m_pcInstrList(pcInstrList), m_pcDevice(pcDevice)
{
}

void CScan::startScan()
{
    // Copied in the caller's thread before the worker starts, so later changes to the owner's list
    // do not reach a running scan.
    m_cInstrCopy = m_pcInstrList ? *m_pcInstrList : QList<CInstrConfig>();
    start(QThread::InheritPriority);
}

void CScan::getError(QString& sErr)
{
    QMutexLocker cLock(&m_cErrMutex);
    sErr = m_sErrMsg;
    m_sErrMsg.clear();
}

// The database entry is made before the signal, so a receiver can already look the sensor up.
void CScan::announce(const QString& sType, const QString& sSerial, const QString& sHost, const QString& sAliasHost)
{
    m_pcSensorDb->AddSensorToDb(sType, sSerial, sHost, true);
    emit addSensor(sType, sSerial, sHost, m_pcSensorDb->GetAliasFromDb(sType, sSerial, sAliasHost));
}

int CScan::announceLegacy(CDeviceVisa& cDevice, const QStringList& cTypes, const QStringList& cSerials, bool bLog)
{
    int iCount = 0;
    for (int i = 0; i < cTypes.size(); ++i) {
        const QString sType = cTypes.at(i).simplified();
        // value() gives an empty serial when the serial list is shorter than the type list, where
        // at() would be out of range.
        const QString sSerial = cSerials.value(i).simplified();
        if (!cDevice.SetSensorType(sType)) {
            if (bLog)
                Tracer::Info(QStringLiteral(" > ") + sType + QStringLiteral(", ") + sSerial
                             + QStringLiteral("  *NOT SUPPORTED*"));
            continue;
        }
        if (bLog)
            Tracer::Info(QStringLiteral(" > ") + sType + QStringLiteral(", ") + sSerial);
        announce(sType, sSerial, QString(), QString());
        ++iCount;
    }
    return iCount;
}

int CScan::announceVisa(const QList<CInstrConfig>& cList)
{
    int iCount = 0;
    for (const CInstrConfig& cEntry : cList) {
        if (!cEntry.m_bEnabled)
            continue;
        // Only LAN entries pass their name on as host; for others it serves just the alias lookup.
        const QString sHost = cEntry.m_iInterface == CInstrConfig::InterfaceLan ? cEntry.m_sName : QString();
        announce(cEntry.m_sType, cEntry.m_sSerial, sHost, cEntry.m_sName);
        ++iCount;
    }
    return iCount;
}

void CScan::announceSimulation()
{
    announce(s_sSimType, s_sSimSerial, QString(), QString());
}

void CScan::run()
{
    CDeviceVisa cDevice;
    m_pcSensorDb->DeactivateAllSensorsInDb();
    Tracer::Info(tr("Searching for sensors..."));
    emit clearSensorList();

    QStringList cNames;
    int iCount = 0;
    if (cDevice.GetAvailableSensors(QString(), &cNames, &m_cTypeList, &m_cSerialList)) {
        Tracer::Debug(QStringLiteral("%1 sensor resources returned by legacy driver.").arg(m_cTypeList.size()));
        iCount += announceLegacy(cDevice, m_cTypeList, m_cSerialList, true);
    } else {
        // A failed query must not leave entries for a later rebroadcast.
        m_cTypeList.clear();
        m_cSerialList.clear();
    }
    iCount += announceVisa(m_cInstrCopy);

    // Sent before the fallback, so the simulated sensor is not counted.
    emit send_message(tr("Scanning complete. %1 sensor(s) found.").arg(iCount));
    if (iCount == 0) {
        Tracer::Info(tr("No sensors found. Enabling sensor simulation as ZRM-Z00."));
        announceSimulation();
    }
    emit meas_ok();
}

void CScan::AddManual(const QString& sType, const QString& sSerial, const QString& sHost)
{
    // A sensor entered without a serial gets the simulation's "000000".
    const QString sKnownSerial = sSerial.isEmpty() ? s_sSimSerial : sSerial;
    m_pcSensorDb->DeactivateAllSensorsInDb();
    CDeviceVisa cDevice;
    if (cDevice.SetSensorType(sType)) {
        announce(sType, sKnownSerial, sHost, sHost);
        Tracer::Info(QStringLiteral(" Sensor ") + sType + QStringLiteral("  ") + sKnownSerial
                     + QStringLiteral(" (added)"));
    } else {
        Tracer::Info(QStringLiteral(" Sensor ") + sType + QStringLiteral("  ") + sKnownSerial
                     + QStringLiteral(" (not supported)"));
    }
    emit meas_ok();
}

void CScan::restartSensorBroacast()
{
    // A receiver may start the next scan meanwhile.
    const QStringList cTypes = m_cTypeList;
    const QStringList cSerials = m_cSerialList;
    // Reads the present list, not the scan's copy, so instruments enabled or disabled since then
    // count.
    const QList<CInstrConfig> cInstrList = m_pcInstrList ? *m_pcInstrList : QList<CInstrConfig>();
    CDeviceVisa cDevice;
    emit clearSensorList();
    int iCount = announceLegacy(cDevice, cTypes, cSerials, false);
    iCount += announceVisa(cInstrList);
    if (iCount == 0)
        announceSimulation();
    emit meas_ok();
}
