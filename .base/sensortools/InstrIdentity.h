#pragma once

#include <QString>

// What the LAN instrument search makes of an "*IDN?" answer and of an answering
// host's address and name.
namespace InstrIdentity {

struct Idn
{
    QString sVendor;
    QString sModel;
    QString sSerial;
    QString sFirmware;
};

// The fields of an "*IDN?" answer, cut at ",", trimmed. The serial number is the
// part of field 2 before a "/" when it holds no ".", else the part after it (an
// order number with dots, "/" and the serial number).
Idn parseIdn(const QString& sAnswer);

// Addresses in 169.254.x.x and 192.168.x.x are named by their text, without look-up.
bool needsReverseLookup(const QString& sAddress);

// The name of a host in its resource string: the first label of sLookedUp when that
// is a DNS name whose first label holds only letters, digits and hyphens, else the
// address text (a crafted name must not change the resource that is opened).
QString resourceName(const QString& sAddress, const QString& sLookedUp);

// "[0-9]{1,3}" four times, joined by dots, as a whole.
bool isDottedQuad(const QString& sName);

} // namespace InstrIdentity
