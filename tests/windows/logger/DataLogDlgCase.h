#pragma once

#include "CClock.h"
#include "CLogCapture.h"
#include "DataLogFixture.h"
#include "LogReader.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

// Runs the event loop until fDone holds. A log's writing takes as long as the
// machine needs (many times longer in a sanitizer build), so no real time
// bounds the wait; the test's CTest limit ends one that never ends.
template <typename F>
bool waitFor(F fDone)
{
    return QTest::qWaitFor(fDone, std::numeric_limits<int>::max());
}

// What each test of the data logger window starts from: the program clock
// standing still, so that a source's time stamps are the log's times, the
// log's lines caught, and a folder for the log files.
class CDataLogDlgCase
{
protected:
    void begin()
    {
        CClock::reset();
        CClock::setManual(true);
        m_cLog.take();
    }
    void end() { CClock::reset(); }
    QStringList errors() { return m_cLog.takeErrors(); }

    static QByteArray readAll(const QString& sFile)
    {
        QFile cFile(sFile);
        return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
    }


    CLogCapture m_cLog;
    QTemporaryDir m_cDir;
};

// The lines of a growing file, counted from what was added since the last count.
class CLineCount
{
public:
    explicit CLineCount(const QString& sFile) : m_cFile(sFile) {}

    int lines()
    {
        if (m_cFile.isOpen() || m_cFile.open(QIODevice::ReadOnly))
            m_iLines += m_cFile.readAll().count('\n');
        return m_iLines;
    }

private:
    QFile m_cFile;
    int m_iLines = 0;
};
