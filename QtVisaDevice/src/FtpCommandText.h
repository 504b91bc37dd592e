#pragma once

#include <QString>

// Whether sText goes into an FTP command as it stands: no CR, LF or NUL,
// which would end the command early and start another one.
bool isFtpCommandText(const QString& sText);

// sText with each sSecret in it shown as "***", for what is logged of a
// server's replies.
QString ftpTextWithout(QString sText, const QString& sSecret);

// The error for the first of the texts that a login and a put send which
// cannot go into a command; empty when all can.
QString ftpCommandTextsFault(const QString& sUser, const QString& sPassword, const QString& sFolder,
                             const QString& sFile);
