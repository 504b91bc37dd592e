/*
 * Opens, checks, resets and closes the link to one sensor and paints its LED. Connecting turns the
 * host name or USB identity into a resource, opens the session, brings the sensor into a known
 * state and then reads its limits; a failure on the way closes the session again. The LED is taken
 * over during connect, coloured through device_set_state and handed back before the session
 * closes. The remembered measuring mode is zeroed on connect, disconnect and reset, so that the
 * next set-up counts as a change of mode.
 */
#include "CDeviceVisa.h"

#include "CClock.h"
#include "CSensorAddress.h"
#include "Tracer.h"

namespace {

// Pause in ms between handing the LED back and closing the session.
constexpr int s_iCloseDelayMs = 100;
constexpr int s_iSimulatedResetMs = 1000;

// The LED colours of the states, red, green and blue.
const char* const s_apszLedColors[] = { "707070", "FFFFFF", "0000FF", "00FF00", "FF0000", "FFFF00", "000000" };

// A firmware version of the old form "1.23.45" (1.2345) or of the new form
// "56789.0.0" (56.78); false when it cannot be read.
bool firmwareVersion(const QStringList& pszParts, double& dVersion)
{
    bool bOk = false;
    // The length of the first part decides the form: "56789" is cut to "56.78", and "567" would
    // give "56.7". The remaining parts are ignored here.
    if (pszParts.first().size() >= 3) {
        const QString& sFirst = pszParts.first();
        dVersion = (sFirst.left(2) + QLatin1Char('.') + sFirst.mid(2, 2)).toDouble(&bOk);
        return bOk;
    }
    double dWeight = 1.0;
    dVersion = 0.0;
    for (const QString& sPart : pszParts) {
        // Parts weigh 1, 1/100 and 1/10000, so "1.5.0" is 1.05 and not 1.5. On false, dVersion
        // holds a partial sum and must not be used.
        dVersion += sPart.toDouble(&bOk) * dWeight;
        if (!bOk)
            return false;
        dWeight /= 100.0;
    }
    return true;
}

} // namespace

CDeviceVisa::CDeviceVisa() = default;

CDeviceVisa::~CDeviceVisa() = default;

void CDeviceVisa::setMethod(const char* pszOperation)
{
    m_sCurrentMethod = QStringLiteral("CDeviceVisa::%1()").arg(QLatin1String(pszOperation));
}

QString CDeviceVisa::unquoted(QString sText)
{
    if (sText.startsWith(QLatin1Char('"')))
        sText.remove(0, 1);
    if (sText.endsWith(QLatin1Char('"')))
        sText.chop(1);
    return sText;
}

QString CDeviceVisa::cleanedText(const QString& sAnswer)
{
    // Carriage returns go first, because one behind the closing quote would keep unquoted from
    // finding that quote.
    return unquoted(QString(sAnswer).remove(QLatin1Char('\r')));
}

void CDeviceVisa::setHostName(const QString& sHost)
{
    // The new name counts from the next resource built; an open session stays on its old address.
    m_sHostName = sHost;
}

QString CDeviceVisa::getResourceString()
{
    return buildResource(nullptr);
}

QString CDeviceVisa::buildResource(QString* psError)
{
    return CSensorAddress::resource(m_sHostName, GetUsbId(), m_sSensorSerial, psError);
}

bool CDeviceVisa::CheckConnected()
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::CheckConnected();
    return m_cVisa.isOpen();
}

bool CDeviceVisa::device_can_connect()
{
    // A legacy sensor is not probed, so true does not tell that it can be reached; device_connect
    // finds that out.
    if (!GetNewSensorGeneration())
        return true;
    setMethod("device_can_connect");
    QString sError;
    const QString sResource = buildResource(&sError);
    if (sResource.isEmpty())
        return Tracer::Error(sError);
    Tracer::Debug(tr("CDeviceVisa::device_can_connect() - %1").arg(sResource));
    return m_cVisa.canOpen(sResource);
}

bool CDeviceVisa::device_connect(bool& bInUse)
{
    if (!GetNewSensorGeneration()) {
        // The driver matches a serial number as a pattern: "*" or an empty one
        // would reach whichever sensor answers first.
        const QString sError = IsSimulation() ? QString() : CSensorAddress::usbError(GetUsbId(), m_sSensorSerial);
        if (!sError.isEmpty()) {
            // A refused address is not reported as a sensor in use.
            bInUse = false;
            return Tracer::Error(sError);
        }
        return CDeviceZrmZ::device_connect(bInUse);
    }
    Tracer::Info(tr("Opening sensor %1, %2 as VISA device...").arg(GetSensorType(), m_sSensorSerial));
    setMethod("device_connect");
    // Cleared ahead of the simulation exit, so a simulated sensor also starts without a mode and
    // without I/Q analysis.
    bInUse = false;
    m_bIqCapable = false;
    m_iMeasMode = 0;
    m_sSensorInfo.clear();
    if (IsSimulation())
        return true;
    if (CheckConnected())
        return Tracer::Error(tr("Device is already connected."));

    if (!openSession())
        return false;

    // Tells the clean-up how far the set-up came: if "*RST" fails the LED was never taken, if
    // colouring it fails it must be given back.
    bool bLedTaken = false;
    if (!initialiseSession(bLedTaken)) {
        abandonSession(bLedTaken);
        return false;
    }
    updateLimits();
    if (IsFreqSelective()) {
        QString sOptions;
        // A failed option query does not fail the connect; the sensor then counts as one without
        // I/Q analysis.
        if (m_cVisa.Read(QStringLiteral("*OPT?"), sOptions, false) && sOptions.contains(QLatin1String("-K1"), Qt::CaseInsensitive))
            m_bIqCapable = true;
        Tracer::Info(tr("FQX sensor has I/Q analysis %1.").arg(m_bIqCapable ? tr("enabled") : tr("disabled")));
    }
    return true;
}

bool CDeviceVisa::initialiseSession(bool& bLedTaken)
{
    // Reset comes first, since it would undo the settings after it. ASCII format keeps answers
    // readable as text, and with continuous initiation off a measurement waits for its own start
    // command.
    for (const char* pszCommand : { "*RST", "*CLS", "FORM ASC", "INIT:CONT OFF" }) {
        if (!m_cVisa.Write(QLatin1String(pszCommand), false))
            return false;
    }
    bLedTaken = m_cVisa.Write(QStringLiteral("SYST:LED:MODE USER"), false);
    // The colour is sent once the LED is under program control. The session is already open here,
    // so device_set_state really writes and its failure fails the connect.
    return bLedTaken && device_set_state(MS_CONNECTED, false);
}

void CDeviceVisa::abandonSession(bool bLedTaken)
{
    // Must precede the close; the result is ignored because the connect has failed already.
    if (bLedTaken)
        m_cVisa.Write(QStringLiteral("SYST:LED:MODE SENS"), false);
    m_cVisa.close();
}

bool CDeviceVisa::device_disconnect()
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::device_disconnect();
    Tracer::Info(tr("Closing sensor connection to %1, %2.").arg(GetSensorType(), m_sSensorSerial));
    setMethod("device_disconnect");
    m_iMeasMode = 0;
    if (IsSimulation())
        return true;
    if (!CheckConnected())
        return false;
    if (!m_cVisa.Write(QStringLiteral("SYST:LED:MODE SENS"), false)) {
        // A sensor that no longer answers is still let go: a session left open
        // would refuse every later connect, also once the sensor is back.
        m_cVisa.close();
        return false;
    }
    CClock::sleepMs(s_iCloseDelayMs);
    if (!m_cVisa.close())
        return Tracer::Error(QStringLiteral("Device could not be closed."));
    return true;
}

bool CDeviceVisa::device_firmwarecheck()
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::device_firmwarecheck();
    setMethod("device_firmwarecheck");
    if (IsSimulation())
        return true;
    const double dMin = GetMinFirmware();
    // A minimum of zero means that the sensor type demands no particular firmware, and the sensor
    // is not asked.
    if (qAbs(dMin) <= 1e-12)
        return true;
    QString sBuild;
    if (!device_read_info(QStringLiteral("SW Build"), sBuild))
        return Tracer::Error(tr("Cannot read device information 'SW Build'."));
    const QStringList pszParts = sBuild.split(QLatin1Char('.'));
    // Both forms need three parts, "56789.0.0" as well as "1.23.45".
    if (pszParts.size() < 3)
        return Tracer::Error(tr("Incomplete firmware version string: %1").arg(sBuild));
    double dVersion = 0.0;
    if (!firmwareVersion(pszParts, dVersion)) {
        return Tracer::Error(pszParts.first().size() >= 3 ? tr("Device firmware (new string format) could not be evaluated.")
                                                           : tr("Device firmware could not be evaluated."));
    }
    // The minimum must be on the same scale as the weighted parts: with 1.05 demanded, "1.4.0"
    // reads as 1.04 and is refused.
    if (dVersion < dMin)
        return Tracer::Error(tr("Firmware version is %1 but expecting %2 or greater.").arg(dVersion).arg(dMin));
    return true;
}

bool CDeviceVisa::device_reset()
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::device_reset();
    setMethod("device_reset");
    // The reset discards the sensor's function, so the remembered mode no longer holds.
    m_iMeasMode = 0;
    if (IsSimulation()) {
        CClock::sleepMs(s_iSimulatedResetMs);
        return true;
    }
    if (!CheckConnected() || !m_cVisa.Write(QStringLiteral("*RST"), false) || !m_cVisa.Write(QStringLiteral("*CLS"), false))
        return false;
    // Limits are read again once the sensor is back in its default state.
    updateLimits();
    return true;
}

QString CDeviceVisa::ledColor(int iState, bool bBlink)
{
    // The bound follows the colour table, whose order must match the state numbers; a state
    // without an entry falls back to the value returned here.
    if (iState < 0 || iState >= int(sizeof s_apszLedColors / sizeof *s_apszLedColors))
        return QStringLiteral("#H00000000");
    // State 3 gives "#H0000FF00" steady and "#H0200FF00" blinking.
    return QStringLiteral("#H0%1%2").arg(bBlink ? QLatin1Char('2') : QLatin1Char('0')).arg(QLatin1String(s_apszLedColors[iState]));
}

bool CDeviceVisa::device_set_state(MEAS_STATE eState, bool bBlink)
{
    if (!GetNewSensorGeneration() || IsSimulation() || !CheckConnected())
        return true;
    return m_cVisa.Write(QStringLiteral("SYST:LED:COL %1").arg(ledColor(eState, bBlink)), false);
}
