#pragma once

#include "SimVisaApi.h"

#include <QObject>
#include <QtTest>

// Base of the tests that run against a fixed set of simulated instruments:
// every test function starts with only those instruments and a fresh
// resource-manager session, which closes everything it opened at the end.
class SimVisaFixture : public QObject
{
    Q_OBJECT

public:
    // pszDefine: a "define" request with the instruments.
    explicit SimVisaFixture(const char* pszDefine)
        : m_pszDefine(pszDefine)
    {
    }

protected:
    ViSession openSession(const char* pszResource, ViStatus* pStatus = nullptr)
    {
        ViSession iSession = VI_NULL;
        const ViStatus iStatus = m_cApi.open(m_iRm, pszResource, VI_NO_LOCK, 0, &iSession);
        if (pStatus)
            *pStatus = iStatus;
        return iSession;
    }

    SimVisaApi m_cApi;
    ViSession m_iRm = VI_NULL;

protected slots:
    void initTestCase()
    {
        QVERIFY(m_cApi.isLoaded());
        QVERIFY(m_cApi.hasControl());
    }

    void init()
    {
        QCOMPARE(m_cApi.reply("clear"), QString());
        QCOMPARE(m_cApi.reply(m_pszDefine), QString());
        QCOMPARE(m_cApi.openDefaultRM(&m_iRm), VI_SUCCESS);
    }

    void cleanup()
    {
        m_cApi.close(m_iRm);
        m_iRm = VI_NULL;
    }

private:
    const char* m_pszDefine;
};
