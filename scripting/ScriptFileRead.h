#pragma once

#include <QByteArray>
#include <QString>

enum class ReadResult { Read, TooLarge, NotAFile, Failed };

// Reads the regular file sName, at most iLimit bytes, as they stand. The
// file is opened without waiting, so that a pipe or a device is refused
// instead of blocking the GUI thread, and read with a bound of one byte
// beyond the limit, so that a file that grows while read is refused too.
ReadResult readBounded(const QString& sName, qint64 iLimit, QByteArray& baBytes, QString& sError);
