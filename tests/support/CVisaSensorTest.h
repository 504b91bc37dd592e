#pragma once

#include "CClock.h"
#include "CDeviceVisa.h"
#include "CLogCapture.h"
#include "SimVisaApi.h"

#include <QObject>
#include <QtTest>

// A device object whose protected state a test may read.
class CVisaTestDevice : public CDeviceVisa
{
public:
    using CDeviceVisa::m_bIqCapable;
    using CDeviceVisa::m_cVisa;
    using CDeviceVisa::m_iMeasMode;
    using CDeviceVisa::m_sCurrentMethod;
    using CDeviceVisa::m_sSensorInfo;
};

// A device object with its sensor selected. Its measurements may take the
// longest time-out: at the tests' scaled clock the default of 2 s lasts 2 ms,
// which a busy machine's scheduler alone can use up. A test of the time-out
// sets a shorter one.
class CSelectedDevice : public CDeviceVisa
{
public:
    CSelectedDevice(const QString& sType, const QString& sSerial)
    {
        SetSensorType(sType);
        SetSensorSerial(sSerial);
        SetDefaultMeasTimeout(120.0);
    }
};

// Base of the tests that run CDeviceVisa against sensors of the simulated VISA
// library, which VisaDevice binds through LUMETRA_VISA_LIBRARY. Every test
// function starts with the sensors below only, no port check and waits that
// pass a thousand times faster. Every sensor defined in them keeps all its writes:
// a measurement at full speed writes more than the newest ones kept by default,
// and how many more depends on the machine's load.
class CVisaSensorTest : public QObject
{
    Q_OBJECT

protected:
    static constexpr const char* s_pszUsb = "USB0::0x1D7E::0x0138::100937::INSTR";
    static constexpr const char* s_pszLan = "TCPIP0::127.0.0.5::inst0::INSTR";
    static constexpr const char* s_pszFqx = "USB0::0x1D7E::0x0196::100200::INSTR";

    void control(const QString& sRequest)
    {
        QString sReply;
        QVERIFY2(m_cSim.control(sRequest, &sReply), qPrintable(sReply));
    }
    // One key of a simulated sensor.
    void set(const char* pszResource, const QString& sAssignment)
    {
        control(QStringLiteral("set %1 %2").arg(QLatin1String(pszResource), sAssignment));
    }
    // The commands the sensor received since the last call, without line ends.
    QStringList commands(const char* pszResource)
    {
        QStringList pszCommands;
        for (const auto& cWrite : m_cSim.transcript(QLatin1String(pszResource)))
            pszCommands << QString::fromLatin1(cWrite.second).remove(QLatin1Char('\n'));
        control(QStringLiteral("transcript %1 clear").arg(QLatin1String(pszResource)));
        return pszCommands;
    }
    // The I/O time-out of the sensor's one open session, in ms.
    int sessionTimeout(const char* pszResource)
    {
        for (const QString& sLine : m_cSim.reply(QStringLiteral("state ") + QLatin1String(pszResource)).split('\n')) {
            const int iAt = sLine.indexOf(QLatin1String(" tmo="));
            if (sLine.startsWith(QLatin1String("session ")) && iAt > 0)
                return sLine.mid(iAt + 5).section(QLatin1Char(' '), 0, 0).toInt();
        }
        return -1;
    }
    // Selects the sensor and connects to it; the transcript starts empty.
    static bool connectTo(CDeviceVisa& cDevice, const QString& sType, const QString& sSerial,
                          const QString& sHost = QString())
    {
        cDevice.SetSensorType(sType);
        cDevice.SetSensorSerial(sSerial);
        cDevice.setHostName(sHost);
        bool bInUse = true;
        return cDevice.device_connect(bInUse) && !bInUse;
    }

    SimVisaApi m_cSim;
    CLogCapture m_cLog;

protected slots:
    void init()
    {
        QVERIFY(m_cSim.hasControl());
        control(QStringLiteral("library record = all"));
        control(QStringLiteral(
            "define\n"
            "[USB0::0x1D7E::0x0138::100937::INSTR]\n"
            "model = sensor\n"
            "idn = VALDMARK,ZRM18S,1424.0005K02/100937,16.01.00\n"
            "info = Type:ZRM18S\\nSW Build:16.01.00\\nMinPower:-67.0\n"
            "frequency.min = 50e6\n"
            "frequency.max = 8e9\n"
            "[TCPIP0::127.0.0.5::inst0::INSTR]\n"
            "model = sensor\n"
            "idn = VALDMARK,ZRM18SN,1424.0006K02/101010,16.01.00\n"
            "[USB0::0x1D7E::0x0196::100200::INSTR]\n"
            "model = fqx\n"
            "idn = VALDMARK,FQX6,1425.0001K02/100200,1.2.0\n"
            "opt = FQX6-K1\n"));
        VisaDevice::setCommandLine({ QStringLiteral("--no-portcheck") });
        CClock::setScale(0.001);
        m_cLog.take();
    }
    void cleanup()
    {
        control(QStringLiteral("clear"));
        CClock::reset();
    }
};
