/*
 * Matches one line and converts its digits; *pSize is written only on success, so a number too
 * large for 64 bits leaves it untouched.
 */
#include "FtpSizeReply.h"

#include <QRegularExpression>

bool ftpSizeOfReply(const QString& sLine, qint64* pSize)
{
    static const QRegularExpression s_cSize(QStringLiteral("^213 +(-?\\d+)( +bytes)? *$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch cMatch = s_cSize.match(sLine);
    bool bNumber = false;
    const qint64 lSize = cMatch.hasMatch() ? cMatch.captured(1).toLongLong(&bNumber) : 0;
    if (bNumber)
        *pSize = lSize;
    return bNumber;
}
