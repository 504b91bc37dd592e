#pragma once

#include "CMeasScripting.h"

#include <QList>
#include <QString>
#include <QStringList>

// One script thread for a test: runs scripts to their end and hands out what
// they posted.
class CScriptRun
{
public:
    CScriptRun()
        : m_cThread(nullptr)
    {
        m_cThread.setAllInstr(true);
    }

    // Runs the script; false when it has not ended within the limit.
    bool run(const QString& sScript, unsigned long iLimitMs = 20000)
    {
        start(sScript);
        return m_cThread.wait(iLimitMs);
    }
    void start(const QString& sScript)
    {
        m_cThread.SetupScript(sScript);
        m_cThread.start();
    }

    // Every queued message, oldest first.
    QList<CTermData> take()
    {
        QList<CTermData> cMessages;
        CTermData cData;
        int iCount = 0;
        while (m_cThread.getData(cData, iCount))
            cMessages << cData;
        return cMessages;
    }
    // The output lines that the queued messages make: errors behind "error: ".
    QStringList lines()
    {
        QStringList cLines;
        for (const CTermData& cData : take()) {
            if (cData.iType == TERM_TEXT)
                cLines << (cData.bError ? QStringLiteral("error: ") : QString()) + cData.sMsg;
        }
        return cLines;
    }
    // Runs the script and returns its output lines.
    QStringList output(const QString& sScript)
    {
        if (!run(sScript))
            return { QStringLiteral("script did not end") };
        return lines();
    }

    CMeasScripting& thread() { return m_cThread; }

private:
    CMeasScripting m_cThread;
};
