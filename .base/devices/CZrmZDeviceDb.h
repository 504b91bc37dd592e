#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVector>

// The sensor capability database: for every known sensor type its name, its
// generation and its limits and modes, one key per capability.
//
// The database is loaded once per process, by the first lookup, from the
// enciphered file "sensordb.bin" next to the program (see CSensorDbLoader).
// All state is class-wide; an object carries none, and any object answers for
// the whole database from any thread. A sensor type's index is the position
// of its row; index 0 is the simulated sensor. A failed load leaves the
// database empty for the rest of the process, and every lookup then reports
// a missing key.
class CZrmZDeviceDb
{
    Q_DECLARE_TR_FUNCTIONS(CZrmZDeviceDb)

public:
    enum EValueType { TYPE_NONE = -1, TYPE_STRING = 0, TYPE_INT = 1, TYPE_DOUBLE = 2 };

    // One key of the database: a column of the text database.
    struct DbEntry
    {
        QString sName;             // unique within the database
        int iType = TYPE_NONE;     // EValueType; any other value stores empty values
        int iExp = 0;              // decimal exponent applied to TYPE_DOUBLE values
        QVector<QVariant> cValues; // one per sensor type, by sensor index
    };

    CZrmZDeviceDb() = default;
    ~CZrmZDeviceDb() = default;

    // Loads the database unless a lookup already did. Lookups do this themselves.
    static void loadDb();

    // The lookups compare keys exactly; an index outside the key's values
    // (negative ones included) counts as missing.

    // The value as text; empty when missing.
    QString getStringEntry(const QString& sKey, int iIndex) const;
    // The value as a double (0.0 when not numeric); false when it is not
    // numeric. A missing value returns false and leaves dValue alone.
    bool getEntry(const QString& sKey, int iIndex, double& dValue) const;
    // Numbers are true when not zero; texts unless empty, "0" or "false" in
    // any case; empty values false. True for any existing value; a missing
    // one returns false and leaves bValue alone.
    bool getEntry(const QString& sKey, int iIndex, bool& bValue) const;
    // The value as an int (0 when not convertible); false when it is not
    // convertible. A missing value returns false and leaves iValue alone.
    bool getEntry(const QString& sKey, int iIndex, int& iValue) const;
    // The index of the first value of the key whose text equals sValue; -1 when none.
    int findIndex(const QString& sKey, const QString& sValue) const;

private:
    static void readDataBaseFromFile();
    // The loaded database, loading it first if needed.
    static QList<DbEntry> database();
    // The value of sKey at iIndex in cDb, or null.
    static const QVariant* find(const QList<DbEntry>& cDb, const QString& sKey, int iIndex);
    // fConvert(value, tResult) for the value of sKey at iIndex; false when it is missing.
    template <typename TResult, typename TConvert>
    static bool lookup(const QString& sKey, int iIndex, TResult& tResult, TConvert fConvert);

    static QList<DbEntry> s_cDb;
    static QMutex s_Mutex;
    static bool s_bFirstCall;
};
