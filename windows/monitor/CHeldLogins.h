#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class CClientStream;

// Connections whose password waits, unchecked, for the end of their
// address's lock-out, in the order they sent it. Their input is not read; one
// that closes is deleted and forgotten, also while its password is checked.
// At most s_iMax are held: a newer one pushes the oldest out. The bound stays
// below the failures that lock an address out, also with one more failure of
// a connection left behind, so that the wrong passwords of one release do not
// lock the address out again. GUI thread only.
class CHeldLogins
{
public:
    static constexpr int s_iMax = 8;

    struct Login {
        QPointer<CClientStream> pSocket;
        QString sAddress;
        QString sPassword;
    };

    CHeldLogins() = default;
    CHeldLogins(const CHeldLogins&) = delete;
    CHeldLogins& operator=(const CHeldLogins&) = delete;

    // Holds cLogin; the login it pushed out, whose socket the caller closes,
    // or one without a socket.
    Login hold(Login cLogin);
    // The oldest login whose address fnLockedOut no longer finds locked out,
    // taken from the list, or one without a socket. Its socket is still
    // deleted once it closes.
    Login takeReleased(const std::function<bool(const QString&)>& fnLockedOut);
    // The socket of a login taken with takeReleased, no longer deleted once
    // it closes; null when it has closed.
    static CClientStream* untie(const Login& cLogin);
    // Every login, their sockets open and no longer deleted once they close.
    QList<Login> takeAll();
    bool isEmpty() const;
    int size() const;
    // A login from sAddress is held.
    bool holds(const QString& sAddress) const;

private:
    void forgetClosed();

    QList<Login> m_lstLogins;
};
