#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <clocale>
#include <cstring>
#include <unistd.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// A numeric locale that writes a decimal comma, built with localedef into a
// temporary folder. enter() makes it the process's numeric locale, leave()
// restores the one before; error() tells why it could not be had.
class CCommaLocale
{
public:
    CCommaLocale()
    {
        if (!m_cDir.isValid()) {
            m_sError = "no temporary folder";
            return;
        }
        // Spawned directly rather than through QProcess, whose helper thread can
        // outlive the test and show up as a leak in sanitizer builds.
        const QByteArray cTarget = QFile::encodeName(m_cDir.filePath(s_pszName));
        const QByteArray cLog = QFile::encodeName(m_cDir.filePath("localedef.log"));
        char* aArgs[] = { const_cast<char*>("localedef"), const_cast<char*>("-i"), const_cast<char*>("de_DE"),
                          const_cast<char*>("-f"), const_cast<char*>("ISO-8859-1"),
                          const_cast<char*>(cTarget.constData()), nullptr };
        posix_spawn_file_actions_t cActions;
        posix_spawn_file_actions_init(&cActions);
        posix_spawn_file_actions_addopen(&cActions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&cActions, 2, cLog.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t iPid = 0;
        int iStatus = 0;
        const int iErr = posix_spawnp(&iPid, "localedef", &cActions, nullptr, aArgs, environ);
        posix_spawn_file_actions_destroy(&cActions);
        // localedef exits 1 for mere warnings; enter() tests the locale itself.
        if (iErr != 0)
            m_sError = QString("localedef did not run: %1").arg(strerror(iErr));
        else if (waitpid(iPid, &iStatus, 0) != iPid || !WIFEXITED(iStatus))
            m_sError = "localedef did not finish normally";
        QFile cLogFile(m_cDir.filePath("localedef.log"));
        if (cLogFile.open(QIODevice::ReadOnly))
            m_sLocaledefOutput = QString::fromLocal8Bit(cLogFile.readAll());
    }

    ~CCommaLocale() { leave(); }

    bool enter()
    {
        if (!m_sError.isEmpty())
            return false;
        m_bHadLocpath = qEnvironmentVariableIsSet("LOCPATH");
        m_cOldLocpath = qgetenv("LOCPATH");
        qputenv("LOCPATH", QFile::encodeName(m_cDir.path()));
        m_cOldNumeric = std::setlocale(LC_NUMERIC, nullptr);
        if (!std::setlocale(LC_NUMERIC, s_pszName) || std::localeconv()->decimal_point[0] != ',') {
            m_sError = "the locale made by localedef has no decimal comma: " + m_sLocaledefOutput;
            leave();
            return false;
        }
        return true;
    }

    void leave()
    {
        if (m_cOldNumeric.isEmpty())
            return;
        std::setlocale(LC_NUMERIC, m_cOldNumeric.constData());
        m_cOldNumeric.clear();
        if (m_bHadLocpath)
            qputenv("LOCPATH", m_cOldLocpath);
        else
            qunsetenv("LOCPATH");
    }

    QString error() const { return m_sError; }

private:
    static constexpr const char* s_pszName = "de_DE.ISO-8859-1";

    QTemporaryDir m_cDir;
    QString m_sError;
    QString m_sLocaledefOutput;
    QByteArray m_cOldLocpath;
    QByteArray m_cOldNumeric;
    bool m_bHadLocpath = false;
};
