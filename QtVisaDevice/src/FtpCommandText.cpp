/*
 * Guards the texts of FTP commands: one test looks for command-breaking characters, and the check
 * before a login and put runs it over four texts in turn.
 */
#include "FtpCommandText.h"

#include <QCoreApplication>

bool isFtpCommandText(const QString& sText)
{
    return !sText.contains(QLatin1Char('\r')) && !sText.contains(QLatin1Char('\n')) && !sText.contains(QChar(0));
}

QString ftpTextWithout(QString sText, const QString& sSecret)
{
    // Replacing an empty text would put the stars between all characters, so an empty secret
    // changes nothing.
    if (!sSecret.isEmpty())
        sText.replace(sSecret, QStringLiteral("***"));
    return sText;
}

QString ftpCommandTextsFault(const QString& sUser, const QString& sPassword, const QString& sFolder,
                             const QString& sFile)
{
    // The members are references, so no text is copied; the row order decides which fault is told
    // first.
    const struct {
        const QString& sValue;
        const char* pszError;
    } cTexts[] = {
        { sUser, QT_TRANSLATE_NOOP("FtpCommandText", "The FTP user name holds a line break or NUL.") },
        { sPassword, QT_TRANSLATE_NOOP("FtpCommandText", "The FTP password holds a line break or NUL.") },
        { sFolder, QT_TRANSLATE_NOOP("FtpCommandText", "The remote folder holds a line break or NUL.") },
        { sFile, QT_TRANSLATE_NOOP("FtpCommandText", "The remote file name holds a line break or NUL.") },
    };
    for (const auto& cText : cTexts) {
        if (!isFtpCommandText(cText.sValue))
            return QCoreApplication::translate("FtpCommandText", cText.pszError);
    }
    return QString();
}
