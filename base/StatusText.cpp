/*
 * Formats a status code as fixed-width hexadecimal.
 */
#include "StatusText.h"

QString statusText(qint32 iStatus)
{
    // Cast to unsigned, -1 gives 0xFFFFFFFF.
    return QStringLiteral("0x") + QString::number(quint32(iStatus), 16).rightJustified(8, QLatin1Char('0')).toUpper();
}
