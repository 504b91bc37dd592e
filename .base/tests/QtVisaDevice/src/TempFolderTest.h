#pragma once

#include "CClock.h"

#include <QObject>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QtTest>

// Base of the test classes here: each test function gets a fresh temporary
// folder, and the program clock is back to real time after it.
class TempFolderTest : public QObject
{
    Q_OBJECT

protected:
    QString path(const QString& sRelative) const { return m_pDir->filePath(sRelative); }
    QString root() const { return m_pDir->path(); }

private slots:
    void init()
    {
        m_pDir.reset(new QTemporaryDir);
        QVERIFY(m_pDir->isValid());
    }
    void cleanup()
    {
        CClock::reset();
        m_pDir.reset();
    }

private:
    QScopedPointer<QTemporaryDir> m_pDir;
};
