#pragma once

#include <QString>

// Whether sText goes into an FTP command as it stands: no CR, LF or NUL,
// which would end the command early and start another one.
bool isFtpCommandText(const QString& sText);

// The error for the first of the texts that a login and a put send which
// cannot go into a command; empty when all can.
QString ftpCommandTextsFault(const QString& sUser, const QString& sPassword, const QString& sFolder,
                             const QString& sFile);
