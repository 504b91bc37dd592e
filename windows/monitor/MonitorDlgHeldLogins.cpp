// The limit monitor's server: the logins held during a lock-out, and their
// release when it is over.
#include "MonitorDlg.h"

#include "CClientStream.h"
#include "Tracer.h"

#include <QFutureWatcher>

// The wrong passwords of one release, and the displacement of a connection
// left behind, do not lock the address out again: nothing else of the
// address counts until its held logins have been checked.
static_assert(CHeldLogins::s_iMax + 1 < MonitorDlg::s_iFailuresPerAddress, "held logins reach a lock-out");

namespace {

// Sends the bytes, then closes; the socket goes once it is closed.
void sendOff(CClientStream* pSocket, const QByteArray& cFarewell)
{
    if (!pSocket)
        return;
    QObject::connect(pSocket, &CClientStream::disconnected, pSocket, &QObject::deleteLater);
    if (pSocket->socketDescriptor() < 0) {
        pSocket->deleteLater();
        return;
    }
    pSocket->write(cFarewell);
    pSocket->disconnectFromHost();
}

} // namespace

bool MonitorDlg::loginsHeld() const
{
    return m_pHeldCheck || !m_cHeldLogins.isEmpty();
}

bool MonitorDlg::holdsLoginsOf(const QString& sAddress) const
{
    return (m_pHeldCheck && m_cReleased.sAddress == sAddress) || m_cHeldLogins.holds(sAddress);
}

void MonitorDlg::holdClient(const QString& sPassword)
{
    const QString sAddress = m_sClientAddress;
    CClientStream* pSocket = forgetClient();
    disconnect(pSocket, nullptr, this, nullptr);
    const CHeldLogins::Login cOldest = m_cHeldLogins.hold({pSocket, sAddress, sPassword});
    if (cOldest.pSocket) {
        m_cPeerLog.log(Tracer::LevelWarning,
                       tr("Client at %1 waited to log in; connection closed for a newer one.").arg(cOldest.sAddress));
        sendOff(cOldest.pSocket, wireBytes(tr("\nToo many clients wait to log in. Connection closed by server.\n")));
    }
    if (!m_cClientTimer.isActive())
        m_cClientTimer.start();
}

void MonitorDlg::releaseHeldLogin()
{
    if (m_pHeldCheck)
        return;
    m_cReleased = m_cHeldLogins.takeReleased([this](const QString& sAddress) { return isLockedOut(sAddress); });
    if (m_cReleased.pSocket)
        m_pHeldCheck = startPasswordCheck(m_cReleased.sPassword, &MonitorDlg::heldLoginChecked);
}

void MonitorDlg::heldLoginChecked(QFutureWatcher<bool>* pCheck)
{
    pCheck->deleteLater();
    if (pCheck != m_pHeldCheck)
        return;
    m_pHeldCheck = nullptr;
    const CHeldLogins::Login cLogin = m_cReleased;
    m_cReleased = {};
    if (CClientStream* pSocket = CHeldLogins::untie(cLogin)) {
        if (pCheck->result()) {
            // The first right password in the order they came takes the slot.
            if (m_pClient)
                displaceClient(cLogin.sAddress);
            takeClient(pSocket, cLogin.sAddress);
            clientLoggedIn();
            // What it sent while it waited.
            handleDataRead();
            checkInputEnd();
            return;
        }
        // A wrong one has had its try: the connection is closed.
        m_cPeerLog.log(Tracer::LevelWarning, tr("Client authentication: Invalid password"));
        countFailure(cLogin.sAddress);
        sendOff(pSocket, QByteArray());
    }
    releaseHeldLogin();
    if (!m_pClient && !loginsHeld())
        setServerMessage(tr("disconnected"));
}

void MonitorDlg::closeHeldLogins(const QString& sFarewell)
{
    abandonCheck(m_pHeldCheck);
    const QByteArray cFarewell = wireBytes(sFarewell);
    sendOff(CHeldLogins::untie(m_cReleased), cFarewell);
    m_cReleased = {};
    for (const CHeldLogins::Login& cLogin : m_cHeldLogins.takeAll())
        sendOff(cLogin.pSocket, cFarewell);
}
