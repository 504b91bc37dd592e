#pragma once

#include <QByteArray>
#include <QString>

// Writes baBytes into sFile, which must not exist yet (not even as a link),
// readable by the user alone; a part written is removed again. False with
// the reason in sError when the file exists or the write failed.
bool writeNewFile(const QString& sFile, const QByteArray& baBytes, QString& sError);
