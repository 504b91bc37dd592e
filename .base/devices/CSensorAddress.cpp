/*
 * Checks the parts of a sensor's address and joins them into a VISA resource string. The
 * predicates accept or reject one part each, the error functions turn a rejection into a
 * translated reason, and resource() tests first and inserts afterwards, so that no part reaches
 * the string unchecked. Nothing is remembered between calls except the regular expressions, which
 * are built on first use.
 */
#include "CSensorAddress.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

bool isIpv6Literal(const QString& sText)
{
    QHostAddress cAddress;
    return sText.contains(QLatin1Char(':')) && cAddress.setAddress(sText)
        && cAddress.protocol() == QAbstractSocket::IPv6Protocol;
}

// An IPv6 address without brackets.
QString bareIpv6(const QString& sHost)
{
    if (sHost.startsWith(QLatin1Char('[')) && sHost.endsWith(QLatin1Char(']')))
        return sHost.mid(1, sHost.size() - 2);
    return sHost;
}

} // namespace

bool CSensorAddress::isHostName(const QString& sHost)
{
    if (isIpv6Literal(bareIpv6(sHost)))
        return true;
    static const QRegularExpression s_cLabel(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?")));
    if (sHost.isEmpty() || sHost.size() > 253)
        return false;
    for (const QString& sLabel : sHost.split(QLatin1Char('.'))) {
        if (!s_cLabel.match(sLabel).hasMatch())
            return false;
    }
    return true;
}

bool CSensorAddress::isSerialNumber(const QString& sSerial)
{
    // Anchored at both ends, so one foreign character, even a final line break, fails the whole
    // text.
    static const QRegularExpression s_cSerial(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]+")));
    return s_cSerial.match(sSerial).hasMatch();
}

bool CSensorAddress::isUsbId(const QString& sUsbId)
{
    static const QRegularExpression s_cUsbId(
        QRegularExpression::anchoredPattern(QStringLiteral("(0[xX])?[0-9A-Fa-f]{1,4}")));
    return s_cUsbId.match(sUsbId).hasMatch();
}

QString CSensorAddress::serialError(const QString& sSerial)
{
    if (isSerialNumber(sSerial))
        return QString();
    return tr("Invalid serial number '%1': a serial number holds letters and digits only.").arg(sSerial);
}

QString CSensorAddress::usbError(const QString& sUsbId, const QString& sSerial)
{
    if (!isUsbId(sUsbId))
        return tr("Invalid USB id '%1': a USB id is hexadecimal.").arg(sUsbId);
    return serialError(sSerial);
}

QString CSensorAddress::resource(const QString& sHost, const QString& sUsbId, const QString& sSerial,
                                 QString* psError)
{
    QString sError;
    QString sResource;
    // A host name takes precedence: the USB id and serial number are then neither used nor
    // checked.
    if (!sHost.isEmpty()) {
        if (!isHostName(sHost))
            sError = tr("Invalid host name '%1': a host name is a DNS name or an IPv4 or IPv6 address.").arg(sHost);
        else if (isIpv6Literal(bareIpv6(sHost)))
            sResource = QStringLiteral("TCPIP0::[%1]::INSTR").arg(bareIpv6(sHost));
        else
            sResource = QStringLiteral("TCPIP0::%1::INSTR").arg(sHost);
    } else {
        sError = usbError(sUsbId, sSerial);
        if (sError.isEmpty())
            sResource = QStringLiteral("USB0::0x1D7E::%1::%2::INSTR").arg(sUsbId.toUpper(), sSerial);
    }
    // Written on success too, where it clears an older message.
    if (psError)
        *psError = sError;
    return sResource;
}
