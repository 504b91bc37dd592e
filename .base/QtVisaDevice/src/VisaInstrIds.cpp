// The instrument id table and the queries that answer from it and from the
// identification, without talking to the instrument.
#include "VisaAnswers.h"
#include "VisaDevice.h"

#include <QRegularExpression>

#include <utility>

// Columns: model, Linux flag, drives ("|" between several), disk option,
// vector RF, baseband, type (0 source or other, 1 analyzer, 2 power sensor),
// FTP share folder.
const char* const VisaDevice::cInstrIDs[DEV_UNKNOWN + 1][COL_COUNT] = {
    { "QOD100A", "0", "D:", "", "1", "0", "0", "" }, // 0
    { "KUX200A", "0", "D:", "", "1", "0", "0", "" }, // 1
    { "VOKIR200A", "0", "D:", "", "1", "0", "0", "" }, // 2
    { "TOV100A", "1", "/var/user/", "", "0", "0", "0", "" }, // 3
    { "UXE100A", "0", "D:", "", "0", "1", "0", "" }, // 4
    { "DAWK", "0", "", "", "0", "0", "0", "" }, // 5
    { "YOT200A", "0", "D:", "", "1", "1", "0", "" }, // 6
    { "WOB100A", "1", "/var/user/", "", "0", "0", "0", "" }, // 7
    { "DOK100A", "1", "/var/user/", "", "0", "0", "0", "" }, // 8
    { "UBRO", "0", "", "", "0", "1", "0", "" }, // 9
    { "UXE100B", "0", "D:", "", "0", "1", "0", "" }, // 10
    { "KYDO100A", "1", "/var/user/", "KYDO-B92", "1", "0", "0", "/share/hdd" }, // 11
    { "JUV100A", "1", "/var/user/", "", "0", "0", "0", "" }, // 12
    { "GUQ200A", "1", "/var/user/", "", "1", "0", "0", "/share" }, // 13
    { "LUB100A", "1", "/var/user/", "", "1", "0", "0", "/share" }, // 14
    { "VOJ270", "0", "D:", "", "0", "1", "0", "" }, // 15
    { "VOJ500", "0", "D:", "", "0", "1", "0", "" }, // 16
    { "QIB180", "0", "D:", "", "0", "1", "0", "" }, // 17
    { "DYK", "0", "D:", "", "1", "1", "0", "" }, // 18
    { "JEP", "0", "D:", "", "1", "1", "0", "" }, // 19
    { "PUJ", "0", "C:|D:", "", "0", "0", "1", "" }, // 20
    { "TIW", "0", "C:|D:", "", "0", "0", "1", "" }, // 21
    { "BOKY", "0", "C:|D:", "", "0", "0", "1", "" }, // 22
    { "TIWP", "0", "C:|D:", "", "0", "0", "1", "" }, // 23
    { "BYQ", "0", "C:|D:", "", "0", "0", "1", "" }, // 24
    { "DUW", "0", "C:|D:", "", "0", "0", "1", "" }, // 25
    { "KOQR", "0", "C:", "", "0", "0", "1", "" }, // 26
    { "KOQ", "0", "C:", "", "0", "0", "1", "" }, // 27
    { "LOY", "0", "C:|D:", "", "0", "0", "1", "" }, // 28
    { "HAK", "0", "C:|D:", "", "0", "0", "1", "" }, // 29
    { "WEZ", "0", "C:|D:", "", "0", "0", "1", "" }, // 30
    { "XOD20", "0", "C:", "", "0", "0", "1", "" }, // 31
    { "XOD40", "0", "C:", "", "0", "0", "1", "" }, // 32
    { "YIK", "0", "C:", "", "0", "0", "1", "" }, // 33
    { "OQL", "0", "C:", "", "0", "0", "1", "" }, // 34
    { "OWDA", "0", "C:", "", "0", "0", "1", "" }, // 35
    { "IJTO", "0", "C:", "", "0", "0", "1", "" }, // 36
    { "UWD", "0", "C:", "", "0", "0", "1", "" }, // 37
    { "LOJ", "0", "D:|E:|F:", "", "0", "1", "0", "" }, // 38
    { "WIK", "0", "C:", "", "0", "0", "0", "" }, // 39
    { "QEY", "0", "", "", "0", "0", "0", "" }, // 40
    { "ZRM", "0", "", "", "0", "0", "0", "" }, // 41
    { "ZRM8S", "1", "", "", "0", "0", "2", "" }, // 42
    { "ZRM8SN", "1", "", "", "0", "0", "2", "" }, // 43
    { "ZRM18S", "1", "", "", "0", "0", "2", "" }, // 44
    { "ZRM18SN", "1", "", "", "0", "0", "2", "" }, // 45
    { "ZRM33S", "1", "", "", "0", "0", "2", "" }, // 46
    { "ZRM33SN", "1", "", "", "0", "0", "2", "" }, // 47
    { "ZRM40S", "1", "", "", "0", "0", "2", "" }, // 48
    { "ZRM40SN", "1", "", "", "0", "0", "2", "" }, // 49
    { "ZRM50S", "1", "", "", "0", "0", "2", "" }, // 50
    { "ZRM50SN", "1", "", "", "0", "0", "2", "" }, // 51
    { "ZRM8A", "1", "", "", "0", "0", "2", "" }, // 52
    { "ZRM8AN", "1", "", "", "0", "0", "2", "" }, // 53
    { "ZRM18A", "1", "", "", "0", "0", "2", "" }, // 54
    { "ZRM18AN", "1", "", "", "0", "0", "2", "" }, // 55
    { "ZRM8T", "1", "", "", "0", "0", "2", "" }, // 56
    { "ZRM8TN", "1", "", "", "0", "0", "2", "" }, // 57
    { "ZRM18T", "1", "", "", "0", "0", "2", "" }, // 58
    { "ZRM18TN", "1", "", "", "0", "0", "2", "" }, // 59
    { "ZRM33T", "1", "", "", "0", "0", "2", "" }, // 60
    { "ZRM33TN", "1", "", "", "0", "0", "2", "" }, // 61
    { "ZRM40T", "1", "", "", "0", "0", "2", "" }, // 62
    { "ZRM40TN", "1", "", "", "0", "0", "2", "" }, // 63
    { "ZRM50T", "1", "", "", "0", "0", "2", "" }, // 64
    { "ZRM50TN", "1", "", "", "0", "0", "2", "" }, // 65
    { "ZRM67T", "1", "", "", "0", "0", "2", "" }, // 66
    { "ZRM67TN", "1", "", "", "0", "0", "2", "" }, // 67
    { "ZRMM3", "1", "", "", "0", "0", "2", "" }, // 68
    { "FQX6", "1", "", "", "0", "0", "2", "" }, // 69
    { "HEQ500", "1", "", "", "0", "0", "1", "" }, // 70
    { "KYDO100B", "1", "/var/user", "KYDOB-B80", "1", "0", "0", "/share/flash" }, // 71
    { "KOQA", "0", "C:", "", "0", "0", "1", "" }, // 72
    { "QIZ", "0", "C:", "", "0", "0", "1", "" }, // 73
    { "DEJ", "0", "C:", "", "0", "0", "1", "" }, // 74
    { "YUB", "0", "C:", "", "0", "0", "1", "" }, // 75
    { "NUV", "0", "C:", "", "0", "0", "1", "" }, // 76
    { "GIV2550", "0", "", "", "0", "0", "0", "" }, // 77
    { "HEQ2000", "1", "", "", "0", "0", "1", "" }, // 78
    { "", "0", "", "", "0", "0", "0", "" }, // 79
};

// The enumerators serve as row indexes, so a row inserted in the table needs an enumerator at the
// same place and new numbers here. The check covers six enumerator values and not the row texts,
// so two swapped rows would go unnoticed.
static_assert(VisaDevice::DEV_ZRM == 41 && VisaDevice::DEV_ZRM8S == 42 && VisaDevice::DEV_HEQ500 == 70
                  && VisaDevice::DEV_KYDO100B == 71 && VisaDevice::DEV_HEQ2000 == 78 && VisaDevice::DEV_UNKNOWN == 79,
              "E_DEV follows the rows of cInstrIDs");

namespace {

// The models that have a USB product id, with that id; the power sensors'
// ids are those of the sensor database.
const std::pair<VisaDevice::E_DEV, unsigned short> s_cUsbIds[] = {
    { VisaDevice::DEV_GUQ200A, 0x0201 },  { VisaDevice::DEV_KYDO100A, 0x0202 }, { VisaDevice::DEV_VOKIR200A, 0x0203 },
    { VisaDevice::DEV_UXE100A, 0x0204 },  { VisaDevice::DEV_UXE100B, 0x0205 },  { VisaDevice::DEV_YOT200A, 0x0206 },
    { VisaDevice::DEV_WOB100A, 0x0207 },  { VisaDevice::DEV_TOV100A, 0x0208 },  { VisaDevice::DEV_DOK100A, 0x0209 },
    { VisaDevice::DEV_JUV100A, 0x020A },  { VisaDevice::DEV_ZRM8S, 0x00E2 },    { VisaDevice::DEV_ZRM8SN, 0x0109 },
    { VisaDevice::DEV_ZRM18S, 0x0138 },   { VisaDevice::DEV_ZRM18SN, 0x0139 },  { VisaDevice::DEV_KYDO100B, 0x020B },
};

// The version between the first and the second separator, when the text holds a "-".
QString versionField(const QString& sText, const QRegularExpression& cSeparator)
{
    return sText.contains(QLatin1Char('-')) ? sText.section(cSeparator, 1, 1).trimmed() : sText;
}

// Parts 1 to 3, and part 4 when there are exactly four; a part that is no
// number gives 0. The result tells whether the last part taken is a number.
bool versionNumbers(const QStringList& pszParts, int (&aiNumbers)[4])
{
    const int iLast = pszParts.size() == 4 ? 3 : 2;
    bool bLastIsNumber = false;
    for (int i = 0; i < 4; ++i) {
        bool bOk = false;
        aiNumbers[i] = i <= iLast ? pszParts.at(i).toInt(&bOk, 10) : 0;
        // An earlier part that is no number does not show in the result: "3.x.1" returns true with
        // 3, 0, 1, 0, while "3.20.x" returns false.
        if (i == iLast)
            bLastIsNumber = bOk;
    }
    return bLastIsNumber;
}

} // namespace

// Basis of the flag and type queries below, since the cells are stored as text. A row outside the
// table or a cell without a number gives 0, which the flag queries read as "no".
int VisaDevice::cellNumber(int iRow, E_INSTR_COLUMN eColumn)
{
    // DEV_UNKNOWN is a valid row, whose numeric cells are all "0".
    if (iRow < 0 || iRow > DEV_UNKNOWN)
        return 0;
    return QString::fromLatin1(cInstrIDs[iRow][eColumn]).toInt(nullptr, 10);
}

QString VisaDevice::getInstrOptions() const
{
    return visaanswer::optionList(m_sOptions).join(QLatin1Char(','));
}

// Compares whole list entries without regard to case, so "b92" finds "B92" but "B9" does not.
bool VisaDevice::hasOption(const QString& sOption) const
{
    return visaanswer::optionList(m_sOptions).contains(sOption, Qt::CaseInsensitive);
}

bool VisaDevice::isInstrLinuxOs() const
{
    return cellNumber(m_iInstrType, COL_LINUX) != 0;
}

// Follows the Linux flag of the table, so an unidentified instrument gets the backslash.
QString VisaDevice::getSeparator() const
{
    return isInstrLinuxOs() ? QStringLiteral("/") : QStringLiteral("\\");
}

bool VisaDevice::isSpectrumAnalyzer() const
{
    return cellNumber(m_iInstrType, COL_TYPE) == 1;
}

// Goes by the type column and not by the name: the plain "ZRM" row has type 0 and does not count
// as a sensor.
bool VisaDevice::isZRMSensor() const
{
    return cellNumber(m_iInstrType, COL_TYPE) == 2;
}

// Answers for the instrument held in m_iInstrType; the static overload below takes the model as an
// argument.
bool VisaDevice::isInstrVectorRF() const
{
    return cellNumber(m_iInstrType, COL_VECTOR_RF) != 0;
}

bool VisaDevice::checkFWOutdated(QString sVersion, int iServicePack) const
{
    static const QRegularExpression s_cSeparator(QStringLiteral("[-\\s]"));

    QString sRequired = versionField(sVersion.trimmed(), s_cSeparator);
    // Needed for a text without "-", which versionField returns whole: "3.20.1 SP2" becomes
    // "3.20.1". A service pack written there is dropped, as the required one comes from
    // iServicePack.
    if (sRequired.contains(QLatin1Char(' ')))
        sRequired = sRequired.section(QLatin1Char(' '), 0, 0);
    if (sRequired.isEmpty())
        return true;

    // The instrument's version keeps what follows it up to the next "-", so
    // that a service pack written after a blank ("V1-3.20.1.5 SP2") is found.
    QString sInstrument = m_sFirmware.trimmed();
    if (sInstrument.contains(QLatin1Char('-')))
        sInstrument = sInstrument.section(QLatin1Char('-'), 1, 1).trimmed();
    QString sServicePack;
    if (sInstrument.contains(QLatin1Char(' '))) {
        // The service pack has to be taken out first, because the next line cuts the text down to
        // the version.
        sServicePack = sInstrument.section(QLatin1Char(' '), 1, 1);
        sInstrument = sInstrument.section(QLatin1Char(' '), 0, 0);
    }
    const int iSpAt = sServicePack.indexOf(QLatin1String("SP"));
    // The number must follow "SP" directly: "SP2" gives 2. Without "SP" or a number the instrument
    // counts as having service pack 0.
    const int iInstrumentSp = iSpAt < 0 ? 0 : sServicePack.mid(iSpAt + 2).toInt(nullptr, 10);

    const QStringList pszInstrument = sInstrument.split(QLatin1Char('.'));
    const QStringList pszRequired = sRequired.split(QLatin1Char('.'));
    // Tested before the required version, so when both are too short the answer is false. The two
    // size checks also guard the access to three parts in versionNumbers.
    if (pszInstrument.size() < 3)
        return false;
    if (pszRequired.size() < 3)
        return true;
    int aiInstrument[4];
    int aiRequired[4];
    // The result is ignored on purpose of the comparison only: a part of the instrument's version
    // that is no number simply counts as 0.
    versionNumbers(pszInstrument, aiInstrument);
    if (!versionNumbers(pszRequired, aiRequired))
        return true;
    // The first differing part decides, compared as numbers: 3.20.1 is newer than 3.9.4 because 20
    // > 9. A missing fourth part is 0, so 3.20.1 is older than 3.20.1.5.
    for (int i = 0; i < 4; ++i) {
        if (aiInstrument[i] != aiRequired[i])
            return aiInstrument[i] < aiRequired[i];
    }
    // Reached only when all four numbers are equal.
    return iInstrumentSp < iServicePack;
}

// The order is that of s_cUsbIds, not that of the enumerators.
QList<VisaDevice::E_DEV> VisaDevice::getUsbDevices()
{
    QList<E_DEV> cDevices;
    for (const auto& cEntry : s_cUsbIds)
        cDevices.append(cEntry.first);
    return cDevices;
}

// Returns 0 for a model without an entry; no entry uses 0 as its id, so the two cases stay
// distinct.
unsigned short VisaDevice::getUsbDeviceId(E_DEV eDev)
{
    for (const auto& cEntry : s_cUsbIds) {
        if (cEntry.first == eDev)
            return cEntry.second;
    }
    return 0;
}

// Needs no open instrument, as it reads the table row of the given model. A negative value passes
// the first test but is caught in cellNumber.
bool VisaDevice::isInstrVectorRF(E_DEV eDev)
{
    return eDev < DEV_UNKNOWN && cellNumber(eDev, COL_VECTOR_RF) != 0;
}

bool VisaDevice::isInstrBaseband(E_DEV eDev)
{
    return eDev < DEV_UNKNOWN && cellNumber(eDev, COL_BASEBAND) != 0;
}

// Walks the rows up to iId and gives up at the first empty model name, which is the closing row
// 79. So 41 gives "ZRM", while 79 and anything above give an empty string without reading past the
// table.
QString VisaDevice::getInstrNameFromId(int iId)
{
    if (iId < 0)
        return QString();
    for (int iRow = 0; iRow <= iId; ++iRow) {
        if (iRow > DEV_UNKNOWN || cInstrIDs[iRow][COL_MODEL][0] == '\0')
            return QString();
    }
    return QString::fromLatin1(cInstrIDs[iId][COL_MODEL]);
}
