#pragma once

#include <QString>

// Takes the size in an FTP server's reply line to SIZE, "213 N" or "213 N
// bytes" (the last line of a reply in several lines), into *pSize; false when
// the line tells no size. A negative N is taken as it stands, to be told as a
// wrong size.
bool ftpSizeOfReply(const QString& sLine, qint64* pSize);
