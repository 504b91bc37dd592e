#pragma once

#include "SimVisaTest.h"

#include <QFile>
#include <QTemporaryDir>

// Base of the tests that drive a simulated signal generator: one opened
// session, local files in a temporary folder, the progress a device reported.
class GeneratorTest : public SimVisaTest
{
    Q_OBJECT

protected:
    // Defines the generator sResource with the identification sIdn and the
    // further keys, opens it and empties its transcript.
    void openGenerator(VisaDevice& cDevice, const QString& sResource, const QString& sIdn,
                       const QString& sKeys = QString())
    {
        define(QStringLiteral("[%1]\nmodel = generator\nidn = %2\nmmem.dirs = /var/user/wave\n%3")
                   .arg(sResource, sIdn, sKeys));
        QVERIFY(cDevice.open(sResource, false));
        control(QStringLiteral("transcript %1 clear").arg(sResource));
        m_cTrace.clear();
    }
    QString localFile(const QString& sName, const QByteArray& cData)
    {
        const QString sPath = m_cDir.filePath(sName);
        QFile cFile(sPath);
        if (!cFile.open(QIODevice::WriteOnly) || cFile.write(cData) != cData.size())
            return QString();
        return sPath;
    }
    // The values without repeats in a row, as a progress bar shows them.
    static QList<int> steps(const QSignalSpy& cSpy)
    {
        QList<int> cValues;
        for (int iValue : progress(cSpy)) {
            if (cValues.isEmpty() || cValues.last() != iValue)
                cValues.append(iValue);
        }
        return cValues;
    }
    // The value of one attribute of the line of the instrument's one session ("tmo").
    QString sessionValue(const QString& sResource, const QString& sKey)
    {
        for (const QString& sField : sessionLine(sResource).split(' ')) {
            if (sField.startsWith(sKey + '='))
                return sField.mid(sKey.size() + 1);
        }
        return QString();
    }
    // A mass-memory entry of the instrument's state: "BIN,<size>", "DIR", or empty when there is none.
    QString mmemEntry(const QString& sResource, const QString& sPath)
    {
        for (const QString& sLine : m_cSim.reply(QStringLiteral("state ") + sResource).split('\n')) {
            if (sLine.startsWith(QStringLiteral("mmem=") + sPath + ','))
                return sLine.mid(sPath.size() + 6);
        }
        return QString();
    }
    // The writes as text, blocks included.
    QStringList commands(const QString& sResource)
    {
        QStringList pszCommands;
        for (const QByteArray& cWrite : writes(sResource))
            pszCommands.append(QString::fromLatin1(cWrite));
        return pszCommands;
    }

    QTemporaryDir m_cDir;
};
