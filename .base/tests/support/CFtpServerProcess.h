#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A real FTP server for a test (tests/support/ftpserver.py on Debian's
// pyftpdlib): one user on a root folder, on a loopback address and a free
// port. The test's environment names the script in LUMETRA_FTP_SERVER.
class CFtpServerProcess
{
public:
    ~CFtpServerProcess() { stop(); }

    // An empty text once the server listens, else what went wrong.
    QString start(const QString& sHost, const QString& sRoot, const QString& sUser, const QString& sPassword)
    {
        const QString sScript = qEnvironmentVariable("LUMETRA_FTP_SERVER");
        if (sScript.isEmpty())
            return QStringLiteral("LUMETRA_FTP_SERVER names no server script");
        // Debian's python3-pyftpdlib belongs to the system's interpreter.
        m_cProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_cProcess.start(QStringLiteral("/usr/bin/python3"),
                         { sScript, "--host", sHost, "--root", sRoot, "--user", sUser, "--password", sPassword });
        if (!m_cProcess.waitForStarted(-1))
            return QStringLiteral("cannot start %1: %2").arg(sScript, m_cProcess.errorString());
        while (!m_cProcess.canReadLine()) {
            if (!m_cProcess.waitForReadyRead(-1))
                return QStringLiteral("%1 printed no port").arg(sScript);
        }
        bool bOk = false;
        m_iPort = quint16(m_cProcess.readLine().trimmed().toUInt(&bOk));
        return bOk && m_iPort != 0 ? QString() : QStringLiteral("%1 printed no port").arg(sScript);
    }
    quint16 port() const { return m_iPort; }
    // Closing its input ends the server.
    void stop()
    {
        if (m_cProcess.state() == QProcess::NotRunning)
            return;
        m_cProcess.closeWriteChannel();
        if (!m_cProcess.waitForFinished(5000)) {
            m_cProcess.kill();
            m_cProcess.waitForFinished(5000);
        }
    }

private:
    QProcess m_cProcess;
    quint16 m_iPort = 0;
};
