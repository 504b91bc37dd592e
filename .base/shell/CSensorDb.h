#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

class QSettings;

// The remembered sensors: a fixed table of s_iEntries entries of type, serial
// number, host, alias and the found flag of the latest scan. An entry is
// occupied when type and serial are both set and free when both are empty;
// only occupied entries are matched, shown and stored, only free ones taken.
// Inside the table and in the settings a sensor without alias holds
// _BLANK_ALIAS_; everywhere else that reads as an empty alias.
//
// The scan thread and the GUI thread both use the table: every operation runs
// under the table's own lock and emits its signals, in order, after the lock
// is released, so that receivers may call back.
class CSensorDb : public QObject
{
    Q_OBJECT

public:
    static const QString _BLANK_ALIAS_;
    static constexpr int s_iEntries = 256;

    explicit CSensorDb(QObject* pParent = nullptr);
    ~CSensorDb() override;

    // Replaces the table with the occupied entries of group "SensorDb",
    // packed from index 0 in their stored order, all inactive.
    void readSettings(QSettings* pSettings);
    // Stores all entries in group "SensorDb", free ones as empty texts.
    void writeSettings(QSettings* pSettings);
    void ClearSensorDb();
    // Sets one entry and emits updateAlias; an index outside the table is ignored.
    void _setSensorDbEntry(int iIndex, const QString& sType, const QString& sSerial, const QString& sHost,
                           const QString& sAlias, bool bActive);
    // _setSensorDbEntry, then dataBaseUpdated in any case.
    void SetSensorDbEntry(int iIndex, const QString& sType, const QString& sSerial, const QString& sHost,
                          const QString& sAlias, bool bActive);
    // False, outputs untouched, for an index outside the table.
    bool GetSensorDbEntry(int iIndex, QString& sType, QString& sSerial, QString& sHost, QString& sAlias,
                          bool& bActive);
    // Records a found sensor: a known one (by type and serial, else by a
    // given host) only takes the flag; a new one takes the first free entry
    // with no alias. False when the table is full or the sensor lacks type
    // or serial and is not known.
    bool AddSensorToDb(const QString& sType, const QString& sSerial, const QString& sHost, bool bActive);
    void DeactivateAllSensorsInDb();
    // The alias of the first matching occupied entry; empty for none.
    QString GetAliasFromDb(const QString& sType, const QString& sSerial, const QString& sHost);

signals:
    void dataBaseUpdated();
    void updateAlias(const QString& sType, const QString& sSerial, const QString& sHost, const QString& sAlias);

private:
    struct CEntry
    {
        QString sType;
        QString sSerial;
        QString sHost;
        QString sAlias;
        bool bActive = false;

        bool isOccupied() const { return !sType.isEmpty() && !sSerial.isEmpty(); }
        bool isFree() const { return sType.isEmpty() && sSerial.isEmpty(); }
    };

    // A signal collected under the lock, emitted after it.
    struct CNotice
    {
        bool bAlias; // updateAlias, else dataBaseUpdated
        QString sType;
        QString sSerial;
        QString sHost;
        QString sAlias;
    };
    using Notices = QVector<CNotice>;

    static CNotice aliasNotice(const CEntry& cEntry, const QString& sAlias);
    static CNotice updateNotice();
    void emitNotices(const Notices& vNotices);
    // Callers hold m_cMutex.
    void clearLocked(Notices& vNotices);
    void setEntryLocked(int iIndex, const CEntry& cEntry, Notices& vNotices);
    int findLocked(const QString& sType, const QString& sSerial, const QString& sHost) const;

    QMutex m_cMutex;
    QVector<CEntry> m_vEntries;
};
