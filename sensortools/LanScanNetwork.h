#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Where the LAN instrument search binds, sends and looks names up.
//
// By default it binds the non-loopback IPv4 addresses of the host name and of the
// interfaces that are up, running and broadcast-capable, on local port 9757, sends
// to 255.255.255.255 port 111 and looks names up in the DNS. Tests replace each of
// these. When the environment variable LUMETRA_LAN_SCAN_TARGET is set, its address
// replaces any target that is not loopback and only loopback addresses are bound, so
// that nothing run under it sends off the machine.
namespace LanScanNetwork {

using ReverseLookup = std::function<QString(const QString& sAddress)>;

// Each address once, in the order found.
QList<QHostAddress> localAddresses(const QString& sLocalHostName);
quint16 localPort();
QHostAddress targetAddress();
quint16 targetPort();
// The host names found for the addresses, one after the other on a thread of
// their own, while the caller blocks until all have answered or the program
// clock reaches uEndNs. A name is empty or the address text when there is
// none, and null for a look-up that did not answer by then: that one ends on
// its own with its answer dropped, and no further one starts. The seam is
// called on that thread.
QStringList reverseLookups(const QStringList& cAddresses, quint64 uEndNs);

void setLocalAddresses(const QList<QHostAddress>& cAddresses);
void setLocalPort(quint16 iPort);
void setTarget(const QHostAddress& cAddress, quint16 iPort);
void setReverseLookup(const ReverseLookup& fnLookup);
void reset();

} // namespace LanScanNetwork
