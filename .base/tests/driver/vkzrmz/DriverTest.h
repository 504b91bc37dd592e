#pragma once

#include "CClock.h"
#include "DriverFixture.h"

#include <QObject>
#include <QtTest>

#include <memory>
#include <string>

// Base of the tests that run the driver against sensors of the simulated bus:
// one fixture for the whole test case, whose sensors cleanup() unplugs after
// every test function. Receipts still come in real time; the driver's own
// waits pass at the clock scale given.
class CDriverTest : public QObject
{
    Q_OBJECT

public:
    explicit CDriverTest(double dClockScale = 0.1) : m_dClockScale(dClockScale) {}

protected slots:
    void initTestCase()
    {
        CClock::setScale(m_dClockScale);
        m_pFixture = std::make_unique<CDriverFixture>();
    }
    void cleanup() { m_pFixture->cleanup(); }
    void cleanupTestCase() { m_pFixture.reset(); }

protected:
    CSimSensors& sensors() { return m_pFixture->sensors(); }

    // Plugs a sensor that answers as sSettings say (none: as it comes); its name.
    std::string plug(const std::string& sSettings = std::string())
    {
        const std::string sName = m_pFixture->plug();
        if (!sSettings.empty())
            sensors().set(sName, sSettings);
        return sName;
    }

    // Plugs such a sensor and opens it as session 1 in m_sName, before the
    // session learns what the sensor offers; without its receipts so far.
    void openSensor(const std::string& sSettings = std::string())
    {
        m_sName = plug(sSettings);
        quint32 iSession = 0;
        QCOMPARE(m_pFixture->open(m_sName, &iSession), 0);
        QCOMPARE(iSession, 1u);
        sensors().clear(m_sName);
    }

    std::unique_ptr<CDriverFixture> m_pFixture;
    std::string m_sName;

private:
    const double m_dClockScale;
};
