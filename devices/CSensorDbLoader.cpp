/*
 * Finds the binary sensor database, or builds it from a text file, and returns its parsed entries.
 * load takes the first database that exists in the program, user or installed folder; when there
 * is none, or a rebuild is asked for, rebuild encodes the text and tries to store it. Both ways
 * end in parse, which decodes the bytes with the codec's key. Failures to open a file are logged
 * and give an empty list.
 */
#include "CSensorDbLoader.h"

#include "CSafeFile.h"
#include "CSensorDbParser.h"
#include "Tracer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char s_pszDbFileOption[] = "--db-file=";

// Grown as the bytes come: asking QIODevice::read for the whole bound would
// reserve a buffer of that size for a file of a few kilobytes.
QByteArray readAtMost(QFile& cFile)
{
    static constexpr qint64 s_lChunk = 64 * 1024;
    const qint64 lBound = CSensorDbCodec::s_lMaxFileSize;
    QByteArray cBytes;
    // The size is only a hint for the reservation: where it reads 0, as for a pipe, the buffer
    // simply grows with the chunks.
    if (cFile.size() > 0)
        cBytes.reserve(int(qMin(cFile.size(), lBound)));
    while (cBytes.size() < lBound) {
        const QByteArray cChunk = cFile.read(qMin(s_lChunk, lBound - cBytes.size()));
        // An empty chunk means the end of the file or a read error; either way the bytes read so
        // far are returned.
        if (cChunk.isEmpty())
            break;
        cBytes += cChunk;
    }
    return cBytes;
}

} // namespace

CSensorDbLoader::CSensorDbLoader(const QString& sProgramFolder, const QString& sUserFolder,
                                 const QByteArray& cKey, const QString& sInstalledFolder)
    : m_sProgramFile(databasePath(sProgramFolder)),
      m_sUserFile(databasePath(sUserFolder)),
      m_sInstalledFile(databasePath(sInstalledFolder)),
      m_cCodec(cKey)
{
}

QString CSensorDbLoader::databasePath(QString sFolder)
{
    // An empty folder gives an empty path, which load and rebuild skip, so a location can be left
    // out.
    if (sFolder.isEmpty())
        return QString();
    if (sFolder.endsWith('/') || sFolder.endsWith('\\'))
        sFolder.chop(1);
    return sFolder + QDir::separator() + QStringLiteral("sensordb.bin");
}

bool CSensorDbLoader::dbFileArgument(const QStringList& cArguments, QString& sPath)
{
    const QLatin1String sOption(s_pszDbFileOption);
    for (const QString& sArgument : cArguments) {
        // The first match wins. An option with nothing after the equals sign still counts as
        // found, so rebuild then does not turn to its default text file.
        if (sArgument.startsWith(sOption, Qt::CaseInsensitive)) {
            sPath = sArgument.mid(sOption.size());
            return true;
        }
    }
    return false;
}

QList<CZrmZDeviceDb::DbEntry> CSensorDbLoader::load(const QStringList& cArguments, bool bRebuild) const
{
    QString sExisting;
    if (!bRebuild) {
        // The order sets the priority. Only existence is tested here: if the chosen file cannot be
        // opened or parsed, the later ones are not tried.
        for (const QString& sPath : {m_sProgramFile, m_sUserFile, m_sInstalledFile}) {
            if (!sPath.isEmpty() && QFileInfo::exists(sPath)) {
                sExisting = sPath;
                break;
            }
        }
    }
    Tracer::Debug(tr("Loading sensor database %1.").arg(sExisting.isEmpty() ? m_sProgramFile : sExisting));
    return sExisting.isEmpty() ? rebuild(cArguments) : read(sExisting);
}

QList<CZrmZDeviceDb::DbEntry> CSensorDbLoader::rebuild(const QStringList& cArguments) const
{
    QString sTextPath;
    if (dbFileArgument(cArguments, sTextPath))
        Tracer::Info(tr("Using text database file %1").arg(sTextPath));
    else
        sTextPath = QStringLiteral("_sensordb.txt");
    QFile cText(sTextPath);
    if (!cText.open(QIODevice::ReadOnly)) {
        Tracer::Error(tr("Sensor database is not available."));
        Tracer::Info(tr("Cannot open %1: %2").arg(sTextPath, cText.errorString()));
        return {};
    }
    Tracer::Error(tr("Building binary sensor database."));
    const QByteArray cData = m_cCodec.encode(readAtMost(cText));
    cText.close();

    // The installed file is only ever read; a rebuild writes to the program folder or, failing
    // that, the user folder.
    for (const QString& sPath : {m_sProgramFile, m_sUserFile}) {
        if (sPath.isEmpty())
            continue;
        QString sReason;
        if (write(sPath, cData, sReason)) {
            if (sPath != m_sProgramFile)
                Tracer::Info(tr("The sensor database is kept in %1.").arg(sPath));
            // Reading the stored file back takes the same path as a later start that finds it.
            return read(sPath);
        }
        Tracer::Error(tr("Cannot write binary sensor database."));
        Tracer::Info(tr("Cannot write %1: %2").arg(sPath, sReason));
    }
    // Nowhere to keep it: this process still uses what it built.
    return parse(cData, sTextPath);
}

bool CSensorDbLoader::write(const QString& sPath, const QByteArray& cData, QString& sReason)
{
    const QString sFolder = QFileInfo(sPath).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(sFolder)) {
        sReason = tr("the folder %1 cannot be created").arg(sFolder);
        return false;
    }
    // Written whole or not at all: a reader never sees half a file.
    return CSafeFile::saveBytes(sPath, cData, sReason);
}

QList<CZrmZDeviceDb::DbEntry> CSensorDbLoader::read(const QString& sPath) const
{
    Tracer::Debug(tr("Reading sensor database."));
    QFile cFile(sPath);
    if (!cFile.open(QIODevice::ReadOnly)) {
        Tracer::Error(tr("Sensor database is not available."));
        Tracer::Info(tr("Cannot open %1: %2").arg(sPath, cFile.errorString()));
        return {};
    }
    const QByteArray cData = readAtMost(cFile);
    return parse(cData, sPath);
}

QList<CZrmZDeviceDb::DbEntry> CSensorDbLoader::parse(const QByteArray& cData, const QString& sPath) const
{
    if (cData.isEmpty()) {
        Tracer::Error(tr("Sensor database %1 is empty.").arg(sPath));
        return {};
    }
    QList<CZrmZDeviceDb::DbEntry> cEntries;
    QString sError;
    // The decoded bytes are taken in the system's local 8-bit encoding. After a parse error the
    // list is returned as the parser left it.
    if (!CSensorDbParser::parse(QString::fromLocal8Bit(m_cCodec.decode(cData)), cEntries, sError))
        Tracer::Error(tr("Sensor database %1: %2").arg(sPath, sError));
    return cEntries;
}
