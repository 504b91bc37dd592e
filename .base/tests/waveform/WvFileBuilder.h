#pragma once

#include "BufferedIO.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <initializer_list>
#include <memory>

// Builds waveform files tag by tag for the readers' tests.
class WvFileBuilder
{
public:
    WvFileBuilder& tag(const QByteArray& cName, const QByteArray& cContent)
    {
        m_cBytes += "{" + cName + ":" + cContent + "}";
        return *this;
    }
    WvFileBuilder& raw(const QByteArray& cBytes)
    {
        m_cBytes += cBytes;
        return *this;
    }
    // A WAVEFORM tag of the I/Q words given, counted as the writers count it.
    WvFileBuilder& waveform(std::initializer_list<quint16> cWords, const QByteArray& cBeforeMark = QByteArray())
    {
        QByteArray cData;
        for (const quint16 iWord : cWords) {
            char aWord[2];
            qToLittleEndian(iWord, aWord);
            cData.append(aWord, 2);
        }
        return waveformBytes(cData, cBeforeMark);
    }
    WvFileBuilder& waveformBytes(const QByteArray& cData, const QByteArray& cBeforeMark = QByteArray())
    {
        m_cBytes += "{WAVEFORM-" + QByteArray::number(cData.size() + 1) + ":" + cBeforeMark + "#" + cData + "}";
        return *this;
    }
    // n samples of the words 0x1000, 0x2000.
    WvFileBuilder& samples(int iCount)
    {
        QByteArray cData;
        for (int i = 0; i < iCount; ++i)
            cData += QByteArray::fromHex("00100020");
        return waveformBytes(cData);
    }
    QByteArray bytes() const { return m_cBytes; }

    // Writes the file into a fresh temporary folder and gives its path.
    QString write(const QString& sName = QStringLiteral("test.wv"))
    {
        m_pDir.reset(new QTemporaryDir);
        const QString sPath = m_pDir->filePath(sName);
        QFile cFile(sPath);
        if (cFile.open(QIODevice::WriteOnly))
            cFile.write(m_cBytes);
        return sPath;
    }

private:
    QByteArray m_cBytes;
    std::unique_ptr<QTemporaryDir> m_pDir;
};

// Everything a stream holds from its start.
inline QByteArray streamContents(BufferedIO& cStream)
{
    QByteArray cBytes;
    if (!cStream.restartAtBeginning())
        return QByteArray("<not positionable>");
    char cByte;
    while (cBytes.size() < (64 << 20) && cStream.streamLength() > cBytes.size() && cStream.read(cByte))
        cBytes.append(cByte);
    return cBytes;
}
