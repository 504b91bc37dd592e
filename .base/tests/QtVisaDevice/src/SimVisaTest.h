#pragma once

#include "CClock.h"
#include "SimVisaApi.h"
#include "TraceCapture.h"
#include "VisaDevice.h"

#include <QObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

// Base of the tests that run VisaDevice against the simulated VISA library,
// which the binding loads through LUMETRA_VISA_LIBRARY. Every test function
// starts with no simulated instrument, no injected library fault, real time
// and the program's own command line for the port check.
class SimVisaTest : public QObject
{
    Q_OBJECT

protected:
    // Adds instruments written in the description format ("[resource]" and
    // "key = value" lines).
    void define(const QString& sDescription)
    {
        QString sReply;
        QVERIFY2(m_cSim.control(QStringLiteral("define\n") + sDescription, &sReply), qPrintable(sReply));
    }
    void control(const QString& sRequest)
    {
        QString sReply;
        QVERIFY2(m_cSim.control(sRequest, &sReply), qPrintable(sReply));
    }
    // One value of the library's state ("sessions", "rm_sessions", "find_lists").
    int libraryState(const QString& sKey)
    {
        for (const QString& sLine : m_cSim.reply(QStringLiteral("state")).split('\n')) {
            if (sLine.startsWith(sKey + '='))
                return sLine.mid(sKey.size() + 1).toInt();
        }
        return -1;
    }
    // The attribute line of the instrument's one open session ("tmo=5000 ...").
    QString sessionLine(const QString& sResource)
    {
        for (const QString& sLine : m_cSim.reply(QStringLiteral("state ") + sResource).split('\n')) {
            if (sLine.startsWith(QLatin1String("session ")))
                return sLine;
        }
        return QString();
    }
    // The instrument's mass-memory entries: "<path>,DIR" or "<path>,BIN,<size>".
    QStringList mmemTree(const QString& sResource)
    {
        QStringList pszTree;
        for (const QString& sLine : m_cSim.reply(QStringLiteral("state ") + sResource).split('\n')) {
            if (sLine.startsWith(QLatin1String("mmem=")))
                pszTree.append(sLine.mid(5));
        }
        return pszTree;
    }
    // The bytes of every write the instrument received.
    QList<QByteArray> writes(const QString& sResource)
    {
        QList<QByteArray> cBytes;
        for (const auto& cWrite : m_cSim.transcript(sResource))
            cBytes.append(cWrite.second);
        return cBytes;
    }
    // The commands the instrument received that start with sPrefix, without line ends.
    QStringList sentCommands(const QString& sResource, const QString& sPrefix = QString())
    {
        QStringList pszSent;
        for (const QByteArray& cBytes : writes(sResource)) {
            const QString sCommand = QString::fromLatin1(cBytes).trimmed();
            if (sCommand.startsWith(sPrefix))
                pszSent.append(sCommand);
        }
        return pszSent;
    }
    // The values of a progress signal, in the order they came.
    static QList<int> progress(const QSignalSpy& cSpy)
    {
        QList<int> cValues;
        for (const QList<QVariant>& cArguments : cSpy)
            cValues.append(cArguments.first().toInt());
        return cValues;
    }
    // A loopback port on which nothing listens.
    static quint16 closedPort()
    {
        QTcpServer cServer;
        cServer.listen(QHostAddress::LocalHost);
        return cServer.serverPort();
    }

    SimVisaApi m_cSim;
    TraceCapture m_cTrace;

protected slots:
    void init()
    {
        QVERIFY(m_cSim.hasControl());
        control(QStringLiteral("clear"));
        VisaDevice::setCommandLine(QCoreApplication::arguments());
        VisaDevice::setPortMapperPort(111);
        m_cTrace.clear();
    }
    void cleanup()
    {
        CClock::reset();
    }
};
