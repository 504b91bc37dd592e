#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <clocale>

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
        QProcess cLocaledef;
        cLocaledef.start("localedef", { "-i", "de_DE", "-f", "ISO-8859-1", m_cDir.filePath(s_pszName) });
        // localedef exits 1 for mere warnings; enter() tests the locale itself.
        if (!cLocaledef.waitForFinished(60000) || cLocaledef.exitStatus() != QProcess::NormalExit)
            m_sError = "localedef did not run: " + cLocaledef.errorString();
        m_sLocaledefOutput = QString::fromLocal8Bit(cLocaledef.readAllStandardError());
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
