/*
 * Keeps an ordered list of waiting logins whose sockets may close at any time. While a login is
 * held, its socket's disconnected() is tied to deleteLater(), and the QPointer turns null once the
 * socket is deleted. Closed entries are swept out when the list is next changed, so the const
 * queries skip them themselves.
 */
#include "CHeldLogins.h"

#include "CClientStream.h"

#include <algorithm>

namespace {

bool isOpen(const CHeldLogins::Login& cLogin)
{
    return cLogin.pSocket && cLogin.pSocket->socketDescriptor() >= 0;
}

} // namespace

CHeldLogins::Login CHeldLogins::hold(Login cLogin)
{
    forgetClosed();
    CClientStream* pSocket = cLogin.pSocket;
    if (!isOpen(cLogin)) {
        if (pSocket)
            pSocket->deleteLater();
        return {};
    }
    QObject::connect(pSocket, &CClientStream::disconnected, pSocket, &QObject::deleteLater);
    m_lstLogins.append(std::move(cLogin));
    if (m_lstLogins.size() <= s_iMax)
        return {};
    // The ninth login makes the list one too long, and the first is taken out and untied, which
    // leaves its socket to the caller.
    Login cOldest = m_lstLogins.takeFirst();
    untie(cOldest);
    return cOldest;
}

CHeldLogins::Login CHeldLogins::takeReleased(const std::function<bool(const QString&)>& fnLockedOut)
{
    forgetClosed();
    for (int i = 0; i < m_lstLogins.size(); ++i) {
        // A login still locked out keeps its place, and younger ones from other addresses may pass
        // it.
        if (fnLockedOut(m_lstLogins.at(i).sAddress))
            continue;
        return m_lstLogins.takeAt(i);
    }
    return {};
}

CClientStream* CHeldLogins::untie(const Login& cLogin)
{
    if (!isOpen(cLogin))
        return nullptr;
    // Removes just this one connection; other receivers of disconnected() stay connected.
    QObject::disconnect(cLogin.pSocket, &CClientStream::disconnected, cLogin.pSocket, &QObject::deleteLater);
    return cLogin.pSocket;
}

QList<CHeldLogins::Login> CHeldLogins::takeAll()
{
    forgetClosed();
    QList<Login> lstLogins;
    lstLogins.swap(m_lstLogins);
    for (const Login& cLogin : lstLogins)
        untie(cLogin);
    return lstLogins;
}

bool CHeldLogins::isEmpty() const
{
    return size() == 0;
}

int CHeldLogins::size() const
{
    int iOpen = 0;
    for (const Login& cLogin : m_lstLogins)
        iOpen += isOpen(cLogin) ? 1 : 0;
    return iOpen;
}

bool CHeldLogins::holds(const QString& sAddress) const
{
    return std::any_of(m_lstLogins.begin(), m_lstLogins.end(),
                       [&](const Login& cLogin) { return cLogin.sAddress == sAddress && isOpen(cLogin); });
}

void CHeldLogins::forgetClosed()
{
    m_lstLogins.erase(std::remove_if(m_lstLogins.begin(), m_lstLogins.end(),
                                     [](const Login& cLogin) { return !isOpen(cLogin); }),
                      m_lstLogins.end());
}
