// Build step: checks the text sensor database and writes its enciphered form.
//   lumetra_sensordb_build <text database> <sensordb.bin>

#include "CSensorDbCodec.h"
#include "CSensorDbParser.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

static int fail(const QString& sMessage)
{
    std::fprintf(stderr, "lumetra_sensordb_build: %s\n", qPrintable(sMessage));
    return 1;
}

int main(int argc, char** argv)
{
    QCoreApplication cApp(argc, argv);
    const QStringList cArgs = QCoreApplication::arguments();
    // The program's own name counts as the first argument.
    if (cArgs.size() != 3)
        return fail(QStringLiteral("usage: lumetra_sensordb_build <text database> <output file>"));

    QFile cText(cArgs.at(1));
    if (!cText.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(cArgs.at(1), cText.errorString()));
    // Checked before reading, so an oversized file is never loaded into memory.
    if (cText.size() > CSensorDbCodec::s_lMaxFileSize)
        return fail(QStringLiteral("%1 is larger than %2 bytes").arg(cArgs.at(1)).arg(CSensorDbCodec::s_lMaxFileSize));
    const QByteArray cBytes = cText.readAll();

    QList<CZrmZDeviceDb::DbEntry> cEntries;
    QString sError;
    // The parse serves only as a check: the entries are dropped, and what gets enciphered below is
    // the text exactly as read, comments and layout included.
    if (!CSensorDbParser::parse(QString::fromLocal8Bit(cBytes), cEntries, sError))
        return fail(QStringLiteral("%1: %2").arg(cArgs.at(1), sError));
    if (cEntries.isEmpty())
        return fail(QStringLiteral("%1 holds no list block").arg(cArgs.at(1)));

    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // run leaves an earlier output as it was.
    QSaveFile cOut(cArgs.at(2));
    const QByteArray cData = CSensorDbCodec(CSensorDbCodec::defaultKey()).encode(cBytes);
    // The order matters: a short write stops the chain before commit(), so a truncated database
    // never takes the target's place.
    if (!cOut.open(QIODevice::WriteOnly) || cOut.write(cData) != cData.size() || !cOut.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(cArgs.at(2), cOut.errorString()));
    return 0;
}
