/*
 * Keeps a fixed-size table of known sensors, each with type, serial, host, alias and active flag,
 * and loads and saves it through QSettings. The table is read and changed under m_cMutex. Signals
 * go out only after the lock is released, so a slot that calls back into the table does not meet
 * the held lock. For this, the functions ending in Locked expect the caller to hold the mutex and
 * collect notices, which emitNotices() later turns into signals in the order they were added.
 */
#include "CSensorDb.h"

#include <QMutexLocker>
#include <QSettings>

#include <algorithm>

// Marks an entry whose alias was not set. It is stored and saved as it stands, but updateAlias and
// GetAliasFromDb() report it as an empty string.
const QString CSensorDb::_BLANK_ALIAS_ = QStringLiteral("<name>");

namespace {

const QString s_sGroup = QStringLiteral("SensorDb");

// Index 3 and field "alias" give "sdb.val3.alias". Reading and writing share this function, so a
// change here makes stored tables unreadable.
QString entryKey(int iIndex, const char* pField)
{
    return QStringLiteral("sdb.val%1.%2").arg(iIndex).arg(QLatin1String(pField));
}

} // namespace

// The table gets its full size here and is not resized later, so a check against s_iEntries is
// enough for an index.
CSensorDb::CSensorDb(QObject* pParent) : QObject(pParent), m_vEntries(s_iEntries)
{
}

CSensorDb::~CSensorDb() = default;

CSensorDb::CNotice CSensorDb::aliasNotice(const CEntry& cEntry, const QString& sAlias)
{
    return {true, cEntry.sType, cEntry.sSerial, cEntry.sHost, sAlias == _BLANK_ALIAS_ ? QString() : sAlias};
}

CSensorDb::CNotice CSensorDb::updateNotice()
{
    return {false, QString(), QString(), QString(), QString()};
}

// Call it without the lock held; directly connected slots run inside these emits.
void CSensorDb::emitNotices(const Notices& vNotices)
{
    for (const CNotice& cNotice : vNotices) {
        if (cNotice.bAlias)
            emit updateAlias(cNotice.sType, cNotice.sSerial, cNotice.sHost, cNotice.sAlias);
        else
            emit dataBaseUpdated();
    }
}

// Empties each entry and adds one notice with an empty alias per occupied entry, then one general
// update.
void CSensorDb::clearLocked(Notices& vNotices)
{
    for (CEntry& cEntry : m_vEntries) {
        // The notice copies type, serial and host, so it has to be made before the entry is
        // overwritten.
        if (cEntry.isOccupied())
            vNotices.append(aliasNotice(cEntry, QString()));
        cEntry = CEntry();
    }
    vNotices.append(updateNotice());
}

// An index out of range changes nothing and adds no notice.
void CSensorDb::setEntryLocked(int iIndex, const CEntry& cEntry, Notices& vNotices)
{
    if (iIndex < 0 || iIndex >= s_iEntries)
        return;
    m_vEntries[iIndex] = cEntry;
    vNotices.append(aliasNotice(cEntry, cEntry.sAlias));
}

// Returns the lowest index that matches by type and serial together or by host, or -1. An entry at
// index 2 with the same host therefore wins over one at index 5 with the same type and serial.
int CSensorDb::findLocked(const QString& sType, const QString& sSerial, const QString& sHost) const
{
    for (int i = 0; i < s_iEntries; ++i) {
        const CEntry& cEntry = m_vEntries[i];
        if (!cEntry.isOccupied())
            continue;
        if (cEntry.sType == sType && cEntry.sSerial == sSerial)
            return i;
        // An empty host is no criterion; otherwise all entries without a host would match each
        // other.
        if (!sHost.isEmpty() && cEntry.sHost == sHost)
            return i;
    }
    return -1;
}

// Replaces the whole table by the stored one. The settings are read before the lock is taken, so
// other threads do not wait for them. The active flag is not part of the settings and keeps the
// default of CEntry.
void CSensorDb::readSettings(QSettings* pSettings)
{
    QVector<CEntry> vStored;
    pSettings->beginGroup(s_sGroup);
    for (int i = 0; i < s_iEntries; ++i) {
        CEntry cEntry;
        cEntry.sType = pSettings->value(entryKey(i, "type")).toString();
        cEntry.sSerial = pSettings->value(entryKey(i, "serial")).toString();
        cEntry.sHost = pSettings->value(entryKey(i, "host")).toString();
        cEntry.sAlias = pSettings->value(entryKey(i, "alias"), _BLANK_ALIAS_).toString();
        // Unoccupied entries are dropped, which closes gaps: sensors stored at 0 and 2 end up at 0
        // and 1.
        if (cEntry.isOccupied())
            vStored.append(cEntry);
    }
    pSettings->endGroup();

    Notices vNotices;
    {
        QMutexLocker cLock(&m_cMutex);
        clearLocked(vNotices);
        for (int i = 0; i < vStored.size(); ++i)
            setEntryLocked(i, vStored[i], vNotices);
    }
    vNotices.append(updateNotice());
    emitNotices(vNotices);
}

void CSensorDb::writeSettings(QSettings* pSettings)
{
    // Under the lock throughout: a copy of the table would share its entries'
    // memory, which the scan thread then writes with no order to these reads.
    QMutexLocker cLock(&m_cMutex);
    pSettings->beginGroup(s_sGroup);
    // Free entries are written too, so that their empty values replace those of a sensor stored
    // there earlier.
    for (int i = 0; i < s_iEntries; ++i) {
        const CEntry& cEntry = m_vEntries.at(i);
        pSettings->setValue(entryKey(i, "type"), cEntry.sType);
        pSettings->setValue(entryKey(i, "serial"), cEntry.sSerial);
        pSettings->setValue(entryKey(i, "host"), cEntry.sHost);
        pSettings->setValue(entryKey(i, "alias"), cEntry.sAlias);
    }
    pSettings->endGroup();
}

void CSensorDb::ClearSensorDb()
{
    Notices vNotices;
    {
        QMutexLocker cLock(&m_cMutex);
        clearLocked(vNotices);
    }
    emitNotices(vNotices);
}

// Sends only the alias notice; SetSensorDbEntry() adds dataBaseUpdated, which it emits even when
// the index was out of range.
void CSensorDb::_setSensorDbEntry(int iIndex, const QString& sType, const QString& sSerial, const QString& sHost,
                                  const QString& sAlias, bool bActive)
{
    Notices vNotices;
    {
        QMutexLocker cLock(&m_cMutex);
        setEntryLocked(iIndex, {sType, sSerial, sHost, sAlias, bActive}, vNotices);
    }
    emitNotices(vNotices);
}

void CSensorDb::SetSensorDbEntry(int iIndex, const QString& sType, const QString& sSerial, const QString& sHost,
                                 const QString& sAlias, bool bActive)
{
    _setSensorDbEntry(iIndex, sType, sSerial, sHost, sAlias, bActive);
    emit dataBaseUpdated();
}

// Returns false and leaves the outputs alone for an index out of range. A free entry still counts
// as success, so the caller has to look at the fields.
bool CSensorDb::GetSensorDbEntry(int iIndex, QString& sType, QString& sSerial, QString& sHost, QString& sAlias,
                                 bool& bActive)
{
    if (iIndex < 0 || iIndex >= s_iEntries)
        return false;
    QMutexLocker cLock(&m_cMutex);
    const CEntry& cEntry = m_vEntries[iIndex];
    sType = cEntry.sType;
    sSerial = cEntry.sSerial;
    sHost = cEntry.sHost;
    sAlias = cEntry.sAlias;
    bActive = cEntry.bActive;
    return true;
}

// For a known sensor only the active flag is updated; its stored host and alias stay. A new one
// takes the first free entry with the blank alias. Returns false when nothing matches and the type
// or serial is empty or the table is full.
bool CSensorDb::AddSensorToDb(const QString& sType, const QString& sSerial, const QString& sHost, bool bActive)
{
    bool bChanged = false;
    {
        QMutexLocker cLock(&m_cMutex);
        // The search comes before the check for empty fields, so a host alone is enough to update
        // a known entry.
        const int iMatch = findLocked(sType, sSerial, sHost);
        if (iMatch >= 0) {
            CEntry& cEntry = m_vEntries[iMatch];
            bChanged = cEntry.bActive != bActive;
            cEntry.bActive = bActive;
        } else {
            // A sensor without type or serial would make an entry that is
            // neither free nor occupied, lost to every later sensor.
            if (sType.isEmpty() || sSerial.isEmpty())
                return false;
            auto it = std::find_if(m_vEntries.begin(), m_vEntries.end(),
                                   [](const CEntry& cEntry) { return cEntry.isFree(); });
            if (it == m_vEntries.end())
                return false;
            *it = {sType, sSerial, sHost, _BLANK_ALIAS_, bActive};
            bChanged = true;
        }
    }
    // Adding a sensor again with the same active flag stays silent.
    if (bChanged)
        emit dataBaseUpdated();
    return true;
}

void CSensorDb::DeactivateAllSensorsInDb()
{
    {
        QMutexLocker cLock(&m_cMutex);
        for (CEntry& cEntry : m_vEntries)
            cEntry.bActive = false;
    }
    emit dataBaseUpdated();
}

// An empty result means either that no entry matches or that the entry has no alias yet.
QString CSensorDb::GetAliasFromDb(const QString& sType, const QString& sSerial, const QString& sHost)
{
    QMutexLocker cLock(&m_cMutex);
    const int iMatch = findLocked(sType, sSerial, sHost);
    if (iMatch < 0 || m_vEntries[iMatch].sAlias == _BLANK_ALIAS_)
        return QString();
    return m_vEntries[iMatch].sAlias;
}
