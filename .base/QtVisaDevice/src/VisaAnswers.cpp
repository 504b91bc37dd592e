/*
 * Splits instrument answers at their separators without checking their form, so missing parts come
 * out as empty texts or 0.
 */
#include "VisaAnswers.h"

namespace visaanswer {

CIdentity parseIdentity(const QString& sAnswer)
{
    const QStringList pszIdn = sAnswer.split(QLatin1Char(','));
    CIdentity c;
    // value() gives an empty text for a field that the answer lacks.
    c.sCompany = pszIdn.value(0);
    c.sModel = pszIdn.value(1);
    c.sSerialField = pszIdn.value(2);
    c.sFirmware = pszIdn.value(3);
    if (c.sModel.contains(QLatin1String("HEQ"))) {
        c.sFirmware = c.sFirmware.section(QLatin1Char('-'), 0, 0).trimmed();
    } else if (c.sFirmware.contains(QLatin1Char('-'))) {
        // "1.20-3.40 SP1" becomes "3.40 SP1" and then "3.40"; trimming first keeps a leading blank
        // from giving an empty version.
        c.sFirmware = c.sFirmware.section(QLatin1Char('-'), 1, 1).trimmed();
        if (c.sFirmware.contains(QLatin1Char(' ')))
            c.sFirmware = c.sFirmware.section(QLatin1Char(' '), 0, 0);
    }
    return c;
}

QString serialNumber(const QString& sSerialField, bool bDotsRemoved)
{
    const QString sBefore = sSerialField.section(QLatin1Char('/'), 0, 0).trimmed();
    if (bDotsRemoved)
        return QString(sBefore).remove(QLatin1Char('.'));
    const QString sAfter = sSerialField.section(QLatin1Char('/'), 1, 1).trimmed();
    // "1234.5678/100123" gives "100123", while "100123/026" gives "100123" because its first part
    // has no dot.
    return sAfter.isEmpty() || !sBefore.contains(QLatin1Char('.')) ? sBefore : sAfter;
}

int errorCode(const QString& sAnswer)
{
    bool bNumber = false;
    const int iCode = sAnswer.section(QLatin1Char(','), 0, 0).toInt(&bNumber, 10);
    return bNumber ? iCode : 0;
}

QStringList optionList(const QString& sAnswer)
{
    // An empty answer gives a list with one empty item.
    return QString(sAnswer).remove(QLatin1Char(' ')).split(QLatin1Char(','));
}

} // namespace visaanswer
