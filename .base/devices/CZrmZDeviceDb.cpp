/*
 * Answers capability lookups by key and sensor index from a table that is loaded on first use.
 * Each lookup takes its own copy of the table from database(), the one place that locks, and
 * searches it without the lock. The typed getters share lookup() and differ only in the converter
 * they hand it, while findIndex goes the other way, from a value to its index.
 */
#include "CZrmZDeviceDb.h"

#include "CSensorDbCodec.h"
#include "CSensorDbLoader.h"
#include "QArguments.h"

#include <QMutexLocker>
#include <QStandardPaths>

QList<CZrmZDeviceDb::DbEntry> CZrmZDeviceDb::s_cDb;
// Guards s_cDb and s_bFirstCall. It is not recursive and is held during the load, so nothing that
// runs inside the load may call a lookup: it would wait for itself.
QMutex CZrmZDeviceDb::s_Mutex;
bool CZrmZDeviceDb::s_bFirstCall = true;

void CZrmZDeviceDb::readDataBaseFromFile()
{
    s_cDb.clear();
    // Without an application object the program folder and the command line are unknown.
    const bool bApplication = QCoreApplication::instance() != nullptr;
    const QString sProgramFolder = bApplication ? QCoreApplication::applicationDirPath() : QString();
    const QStringList cArguments = bApplication ? QCoreApplication::arguments() : QStringList();
    const QString sDataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty data folder must stay empty; with the suffix appended it would become an absolute
    // path at the root of the file system. The program folder below is guarded for the same
    // reason.
    const QString sUserFolder = sDataFolder.isEmpty() ? QString() : sDataFolder + QStringLiteral("/Valdmark/Lumetra");
    // Installed, the program's data folder lies at a fixed place beside its own.
    const QString sInstalledFolder =
        sProgramFolder.isEmpty() ? QString() : sProgramFolder + QStringLiteral("/" LUMETRA_DATADIR_FROM_PROGRAM);
    const CSensorDbLoader cLoader(sProgramFolder, sUserFolder, CSensorDbCodec::keyFromSettings(), sInstalledFolder);
    s_cDb = cLoader.load(cArguments, QArguments::contains(QStringLiteral("--update-db")));
}

void CZrmZDeviceDb::loadDb()
{
    database();
}

QList<CZrmZDeviceDb::DbEntry> CZrmZDeviceDb::database()
{
    QMutexLocker cLock(&s_Mutex);
    if (s_bFirstCall) {
        readDataBaseFromFile();
        s_bFirstCall = false;
    }
    // The copy is made while the lock is still held. QList shares its data implicitly, so this
    // costs a reference count and not a copy of the table.
    return s_cDb;
}

// The pointer leads into cDb and is valid only as long as that list lives unchanged.
const QVariant* CZrmZDeviceDb::find(const QList<DbEntry>& cDb, const QString& sKey, int iIndex)
{
    for (const DbEntry& cEntry : cDb) {
        // The first entry with the key decides: an index outside its values gives null and no
        // later entry is tried.
        if (cEntry.sName == sKey)
            return (iIndex >= 0 && iIndex < cEntry.cValues.size()) ? &cEntry.cValues.at(iIndex) : nullptr;
    }
    return nullptr;
}

template <typename TResult, typename TConvert>
bool CZrmZDeviceDb::lookup(const QString& sKey, int iIndex, TResult& tResult, TConvert fConvert)
{
    // Held in a variable so that pValue stays valid until fConvert has run; a temporary passed
    // straight to find() would be gone by then.
    const QList<DbEntry> cDb = database();
    const QVariant* pValue = find(cDb, sKey, iIndex);
    // A missing value never reaches fConvert, which is why tResult then keeps what the caller had
    // in it.
    return pValue && fConvert(*pValue, tResult);
}

QString CZrmZDeviceDb::getStringEntry(const QString& sKey, int iIndex) const
{
    QString sValue;
    // The result can be ignored, since sValue stays empty when the value is missing.
    lookup(sKey, iIndex, sValue, [](const QVariant& cValue, QString& sResult) {
        sResult = cValue.toString();
        return true;
    });
    return sValue;
}

bool CZrmZDeviceDb::getEntry(const QString& sKey, int iIndex, double& dValue) const
{
    return lookup(sKey, iIndex, dValue, [](const QVariant& cValue, double& dResult) {
        bool bOk = false;
        dResult = cValue.toDouble(&bOk);
        return bOk;
    });
}

bool CZrmZDeviceDb::getEntry(const QString& sKey, int iIndex, int& iValue) const
{
    return lookup(sKey, iIndex, iValue, [](const QVariant& cValue, int& iResult) {
        bool bOk = false;
        iResult = cValue.toInt(&bOk);
        return bOk;
    });
}

bool CZrmZDeviceDb::getEntry(const QString& sKey, int iIndex, bool& bValue) const
{
    return lookup(sKey, iIndex, bValue, [](const QVariant& cValue, bool& bResult) {
        switch (cValue.userType()) {
        case QMetaType::Int:
            bResult = cValue.toInt() != 0;
            break;
        case QMetaType::Double:
            bResult = cValue.toDouble() != 0.0;
            break;
        // The text is not read as a number: "0" and "FALSE" give false, but "0.0" and "no" give
        // true.
        case QMetaType::QString: {
            const QString sText = cValue.toString();
            bResult = !sText.isEmpty() && sText != QLatin1String("0")
                      && sText.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
            break;
        }
        default:
            bResult = false;
            break;
        }
        return true;
    });
}

int CZrmZDeviceDb::findIndex(const QString& sKey, const QString& sValue) const
{
    const QList<DbEntry> cDb = database();
    for (const DbEntry& cEntry : cDb) {
        if (cEntry.sName != sKey)
            continue;
        for (int i = 0; i < cEntry.cValues.size(); ++i) {
            // Compares the text form, case-sensitively: a stored integer 12 matches "12" but not
            // "12.0".
            if (cEntry.cValues.at(i).toString() == sValue)
                return i;
        }
        // As in find(), the first entry with the key ends the search.
        return -1;
    }
    return -1;
}
