#pragma once

#include <QString>
#include <QTimer>

// The lines the server logs about peers, which peers can cause at will
// (requests, refusals, admissions, logins, their input, their leaving): all
// peers together are given s_iLines lines in a window of s_iWindowMs of the
// program clock, which opens with its first line. The lines beyond are
// counted, and once the window is over the count is logged as one warning;
// the next line opens a new window. GUI thread only.
class CPeerLogBudget
{
public:
    static constexpr int s_iLines = 20;
    static constexpr int s_iWindowMs = 60000;
    // How often the end of a window is looked for on the program clock.
    static constexpr int s_iPollMs = 1000;

    explicit CPeerLogBudget(QObject* pOwner);
    CPeerLogBudget(const CPeerLogBudget&) = delete;
    CPeerLogBudget& operator=(const CPeerLogBudget&) = delete;

    // sText at iLevel (a Tracer level bit), or counted when the budget is
    // spent; nothing when the message log does not show the level.
    void log(int iLevel, const QString& sText);
    // Ends the window when its time is over, logging the count of the lines
    // it did not log.
    void flush();
    // A window is open.
    bool isPending() const { return m_bOpen; }

private:
    bool m_bOpen = false;
    int m_iLogged = 0;
    int m_iDropped = 0;
    quint64 m_uEndNs = 0;
    QTimer m_cTimer;
};
