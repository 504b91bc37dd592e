// Settings of the frequency-selective sensor: sent with every set-up, read
// back with every result.
#include "CDeviceVisa.h"

#include <initializer_list>
#include <utility>

namespace {

QString onOff(bool bOn)
{
    return bOn ? QStringLiteral("ON") : QStringLiteral("OFF");
}

// The SCPI word of a value, or null for a value that sends nothing.
const char* word(int iValue, std::initializer_list<const char*> cWords)
{
    // An index outside the list gives null like an explicit null entry: with four words, 3 gives
    // the last one, while 4 and -1 give null.
    return iValue >= 0 && iValue < int(cWords.size()) ? cWords.begin()[iValue] : nullptr;
}

} // namespace

// Collects the commands first and then sends them in order up to the first failed write. pSettings
// must not be null.
bool CDeviceVisa::setupFqx(CFqxSettings* pSettings, bool bWithFilter)
{
    QStringList pszCommands;
    pszCommands << QStringLiteral("SENS:INP:ATT:AUTO %1").arg(onOff(pSettings->attenuation == CFqxSettings::ATT_AUTO));
    // Value 0 has no word, so no fixed attenuation follows the automatic setting. Value 1 sends
    // "0" and value 2 sends "30".
    if (const char* pszAttenuation = word(pSettings->attenuation, { nullptr, "0", "30" }))
        pszCommands << QStringLiteral("SENS:INP:ATT %1").arg(QLatin1String(pszAttenuation));
    if (const char* pszSource = word(pSettings->refSource, { "INT", "REFIO", "CLKIO", "USB" }))
        pszCommands << QStringLiteral("SENS:ROSC:SOUR %1;*OPC?").arg(QLatin1String(pszSource));
    // The reference frequency is sent only when the reference does not come from inside the
    // sensor.
    if (pSettings->refSource != CFqxSettings::REF_INTERNAL)
        pszCommands << QStringLiteral("SENS:ROSC:REF:FREQ %1;*OPC?").arg(pSettings->refFrequency);
    // SetupContav and the signal check pass true. The ACLR set-up passes false, which leaves the
    // filter type out of its commands.
    if (bWithFilter) {
        pszCommands << QStringLiteral("SENS:BAND:RES:TYPE:AUTO:STAT %1;*OPC?").arg(onOff(pSettings->filter == FQX_FILTER_AUTO));
        if (const char* pszFilter = word(pSettings->filter, { nullptr, "FLAT", "NORM", "LTE", "W3GP" }))
            pszCommands << QStringLiteral("SENS:BAND:RES:TYPE %1").arg(QLatin1String(pszFilter));
    }
    pszCommands << QStringLiteral("SENS:BAND:RES %1;*OPC?").arg(pSettings->resBandwidth)
                << QStringLiteral("SENS:FREQ:TRAC %1").arg(onOff(pSettings->freqTracking));
    if (const char* pszAveraging = word(pSettings->averagingType, { "POW", "VID", "LIN" }))
        pszCommands << QStringLiteral("SENS:AVER:TYPE %1;*OPC?").arg(QLatin1String(pszAveraging));
    for (const QString& sCommand : pszCommands) {
        if (!m_cVisa.Write(sCommand, false))
            return false;
    }
    return true;
}

// Fills pData field by field from five queries and sets valid only after the last. A failed query
// returns at once, with the fields before it already overwritten.
bool CDeviceVisa::readFqxSettings(CFqxMeasData* pData)
{
    QString sAnswer;
    pData->filter = FQX_FILTER_UNKNOWN;
    if (!m_cVisa.Read(QStringLiteral("SENS:BAND:RES:TYPE?"), sAnswer, true))
        return false;
    // Tested in this order, so that the last word found wins.
    const std::pair<const char*, FQX_FILTER> acFilters[] = {
        { "FLAT", FQX_FILTER_FLAT }, { "NORM", FQX_FILTER_NORM }, { "W3GP", FQX_FILTER_3GPP }, { "LTE", FQX_FILTER_LTE } };
    // Finds the word anywhere in the answer and in either case, so "flat" matches. Without a match
    // the filter stays FQX_FILTER_UNKNOWN and the call still goes on.
    for (const auto& cFilter : acFilters) {
        if (sAnswer.contains(QLatin1String(cFilter.first), Qt::CaseInsensitive))
            pData->filter = cFilter.second;
    }
    if (!m_cVisa.Read(QStringLiteral("SENS:BAND:RES:CUV?"), sAnswer, true))
        return false;
    pData->resBandwidth = sAnswer.toDouble();
    if (!m_cVisa.Read(QStringLiteral("SENS:FREQ:TRAC:CUV:STAT?"), sAnswer, true))
        return false;
    pData->freqTracking = sAnswer.toInt(nullptr, 10) != 0;
    if (!m_cVisa.Read(QStringLiteral("SENS:FREQ:TRAC:FREQ?"), sAnswer, true))
        return false;
    pData->trackedFrequency = sAnswer.toDouble();
    if (!m_cVisa.Read(QStringLiteral("SENS:INP:ATT?"), sAnswer, true))
        return false;
    pData->attenuation = sAnswer.toDouble();
    pData->valid = true;
    return true;
}

QString CDeviceVisa::GetFQXFilterName(FQX_FILTER eFilter)
{
    // Indexed by the filter value, so the order must follow FQX_FILTER. The names are only marked
    // here and translated on each call.
    static const char* const s_apszNames[] = { QT_TR_NOOP("Auto"), QT_TR_NOOP("Flat"), QT_TR_NOOP("Norm"),
                                               QT_TR_NOOP("LTE"), QT_TR_NOOP("3GPP") };
    // As unsigned, a negative value becomes very large, so the one comparison below covers both
    // ends: -1 and 5 both give "INV".
    const unsigned iFilter = unsigned(eFilter);
    return iFilter < sizeof s_apszNames / sizeof *s_apszNames ? tr(s_apszNames[iFilter]) : tr("INV");
}
