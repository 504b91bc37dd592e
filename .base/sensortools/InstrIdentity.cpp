/*
 * Turns text from the network into identity fields and host names by pure string handling, without
 * any network access. parseIdn() stands alone, while resourceName() relies on isDottedQuad() to
 * recognise a look-up that returned only an address.
 */
#include "InstrIdentity.h"

#include <QRegularExpression>
#include <QStringList>

namespace InstrIdentity {

Idn parseIdn(const QString& sAnswer)
{
    // value() yields an empty string for an absent field, so a short answer gives empty members.
    const QStringList pszFields = sAnswer.split(QLatin1Char(','));
    Idn cIdn;
    cIdn.sVendor = pszFields.value(0).trimmed();
    cIdn.sModel = pszFields.value(1).trimmed();
    const QString sSerialField = pszFields.value(2);
    const int iSlash = sSerialField.indexOf(QLatin1Char('/'));
    const QString sFirst = sSerialField.left(iSlash).trimmed();
    const QString sSecond = iSlash < 0 ? QString() : sSerialField.mid(iSlash + 1).trimmed();
    // "1400.01/100123" gives "100123", and "100123/02" gives "100123". Without a slash, left(-1)
    // returns the whole field.
    cIdn.sSerial = sFirst.contains(QLatin1Char('.')) ? sSecond : sFirst;
    cIdn.sFirmware = pszFields.value(3).trimmed();
    return cIdn;
}

bool needsReverseLookup(const QString& sAddress)
{
    const QStringList pszParts = sAddress.split(QLatin1Char('.'));
    const QString sPrefix = pszParts.value(0) + QLatin1Char('.') + pszParts.value(1);
    return sPrefix != QLatin1String("169.254") && sPrefix != QLatin1String("192.168");
}

bool isDottedQuad(const QString& sName)
{
    static const QRegularExpression s_cQuad(
        QStringLiteral("\\A[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\z"));
    return s_cQuad.match(sName).hasMatch();
}

QString resourceName(const QString& sAddress, const QString& sLookedUp)
{
    if (sLookedUp.isEmpty() || isDottedQuad(sLookedUp))
        return sAddress;
    static const QRegularExpression s_cLabel(QStringLiteral("\\A[A-Za-z0-9-]+\\z"));
    const QString sLabel = sLookedUp.section(QLatin1Char('.'), 0, 0);
    return s_cLabel.match(sLabel).hasMatch() ? sLabel : sAddress;
}

} // namespace InstrIdentity
