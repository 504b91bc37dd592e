#pragma once

#include "CClock.h"
#include "CLogCapture.h"
#include "DataLogFixture.h"
#include "LogReader.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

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
