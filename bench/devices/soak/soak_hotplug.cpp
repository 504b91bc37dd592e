// Hot-plug soak of the sensor stack on the simulated peers. Each cycle runs a
// continuous-average measurement through CDeviceVisa in a thread, takes the
// sensor away at a random moment (a legacy sensor is unplugged from the simulated
// USB bus, a VISA sensor turns "present = no"), expects the reading to fail with
// the driver's disconnection error, brings the sensor back, connects again and
// takes one reading.
//
//   soak_hotplug [--cycles N] [--peer usb|visa|both] [--seed S]
//
// Prints the seed, then per peer the cycles, the failures by kind, the time per
// cycle and the resident memory at the start, after cycle 100 and at the end.
// Exits non-zero when any cycle failed in another way than a reported
// disconnection followed by a good reading, or when the memory at the end is
// more than 5 % above that after cycle 100 (not checked under AddressSanitizer).
#include "CClock.h"
#include "CDeviceVisa.h"
#include "LumetraSimVisa.h"
#include "ResidentMemory.h"
#include "SimVisaLibrary.h"
#include "SimSensors.h"
#include "Tracer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLibrary>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace {

const char* const s_pszVisaResource = "USB0::0x1D7E::0x0138::100937::INSTR";
const char* const s_pszBusName = "soak";
// A reading that neither ends nor fails within this long after the sensor went is a hang.
constexpr auto s_cHangLimit = std::chrono::seconds(10);
constexpr int s_iMaxUnplugDelayUs = 20000;
constexpr int s_iRssCycle = 100;
// Resident memory at the end may exceed that after cycle 100 by this share at most.
constexpr double s_dRssGrowth = 0.05;
// The ending of a reading that lost its sensor that counts as reported: the
// text of a kind behind its "failure, " or "time-out, ".
const QString s_sExpectedKind = QStringLiteral("the sensor's loss reported");

bool visaControl(const QString& sRequest)
{
    static QLibrary s_cSim(simVisaLibrary(LUMETRA_SIMVISA_LIBRARY));
    static const auto s_pfControl = reinterpret_cast<LumetraSimVisaControlFn>(s_cSim.resolve(s_pszSimVisaControl));
    char szReply[256] = {};
    return s_pfControl && s_pfControl(sRequest.toLatin1().constData(), szReply, sizeof szReply) >= 0;
}

CDeviceZrmZ::ContConfig shortConfig()
{
    CDeviceZrmZ::ContConfig cConfig;
    cConfig.dAperture = 2e-5;
    cConfig.bAvgAuto = false;
    cConfig.lAvgCount = 1;
    return cConfig;
}

// The errors the log took since the last call, joined.
class CErrorLog
{
public:
    CErrorLog()
    {
        m_cTracer.SetTrcFlags(Tracer::LevelError);
        m_cTracer.GetTraceData();
    }
    QString take()
    {
        QStringList cTexts;
        for (const Tracer::TraceEntry& cEntry : m_cTracer.GetTraceData())
            if (cEntry.iLevel & Tracer::LevelError)
                cTexts << cEntry.sText;
        return cTexts.join(QStringLiteral(" | "));
    }

private:
    Tracer m_cTracer;
};

// How a peer takes its sensor away and brings it back, and how its
// disconnection error reads in the log.
struct CPeer
{
    const char* pszName;
    QString sType;
    QString sSerial;
    std::function<bool()> fBringBack;
    std::function<bool()> fTakeAway;
    // Log texts that name the sensor's loss.
    QStringList cDisconnectionTexts;
};

struct CTally
{
    int iCycles = 0;
    std::map<QString, int> cKinds;
    long lRssStartKb = 0;
    long lRssAtCycleKb = 0;
    long lRssEndKb = 0;
    double dSeconds = 0.0;
    bool memoryGrew() const
    {
        return s_bCheckRss && iCycles > s_iRssCycle && lRssEndKb > lRssAtCycleKb * (1.0 + s_dRssGrowth);
    }
    int bad() const
    {
        int iBad = memoryGrew() ? 1 : 0;
        for (const auto& cKind : cKinds)
            if (cKind.first.section(QLatin1String(", "), 1) != s_sExpectedKind)
                iBad += cKind.second;
        return iBad;
    }
};

bool connectDevice(CDeviceVisa& cDevice)
{
    bool bInUse = false;
    return cDevice.device_connect(bInUse) && cDevice.SetupContav(shortConfig(), nullptr);
}

// One cycle on a connected device; the kind of its outcome.
QString cycle(CDeviceVisa& cDevice, const CPeer& cPeer, CErrorLog& cLog, std::mt19937& cRandom)
{
    std::mutex cMutex;
    std::condition_variable cEnded;
    bool bEnded = false;
    int iResult = 0;
    int iReadings = 0;
    std::atomic<bool> bStop{false};
    std::atomic<bool> bReconfigure{false};
    std::thread cMeasure([&] {
        CPrecisionTimer cTimer;
        CDeviceZrmZ::ContData cData;
        int iCode = 0;
        int iCount = 0;
        while ((iCode = cDevice.MeasureContav(cData, &bStop, &bReconfigure, cTimer, nullptr)) == 0)
            ++iCount;
        std::lock_guard<std::mutex> cLock(cMutex);
        iResult = iCode;
        iReadings = iCount;
        bEnded = true;
        cEnded.notify_all();
    });
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<int>(0, s_iMaxUnplugDelayUs)(cRandom)));
    const bool bGone = cPeer.fTakeAway();
    bool bHang = false;
    {
        std::unique_lock<std::mutex> cLock(cMutex);
        bHang = !cEnded.wait_for(cLock, s_cHangLimit, [&] { return bEnded; });
    }
    if (bHang) {
        // The thread is still inside the reading: ask it to stop and give it
        // the same time again before the program gives up on it.
        bStop = true;
        std::unique_lock<std::mutex> cLock(cMutex);
        if (!cEnded.wait_for(cLock, s_cHangLimit, [&] { return bEnded; })) {
            std::fprintf(stderr, "soak: %s: the reading hangs after the sensor went\n", cPeer.pszName);
            std::fflush(stderr);
            std::_Exit(3);
        }
    }
    cMeasure.join();
    // The failing reading and the disconnect that follows it: the log of both
    // has to name the loss of the sensor.
    const bool bDisconnected = cDevice.device_disconnect();
    const QString sErrors = cLog.take();

    QString sKind;
    const auto named = [&sErrors](const QStringList& cTexts) {
        return std::any_of(cTexts.cbegin(), cTexts.cend(), [&sErrors](const QString& s) { return sErrors.contains(s); });
    };
    if (!bGone)
        sKind = QStringLiteral("sensor not taken away");
    else if (bHang)
        sKind = QStringLiteral("hang");
    else if (iResult != 1 && iResult != 2)
        sKind = QStringLiteral("reading ended with %1").arg(iResult);
    else if (named(cPeer.cDisconnectionTexts))
        sKind = QStringLiteral("%1, %2").arg(iResult == 1 ? "failure" : "time-out", s_sExpectedKind);
    else
        sKind = QStringLiteral("unexplained %1 (disconnect %2): %3")
                    .arg(iResult == 1 ? "failure" : "time-out", bDisconnected ? "succeeded" : "failed",
                         sErrors.left(300));
    if (sKind.startsWith(QLatin1String("unexplained")) || sKind == QLatin1String("hang"))
        std::printf("  %s: %s (after %d readings)\n", cPeer.pszName, qPrintable(sKind), iReadings);

    if (!cPeer.fBringBack())
        return QStringLiteral("sensor not brought back");
    if (!connectDevice(cDevice))
        return QStringLiteral("reconnect failed: ") + cLog.take().left(200);
    CPrecisionTimer cTimer;
    CDeviceZrmZ::ContData cData;
    if (cDevice.MeasureContav(cData, &bStop, &bReconfigure, cTimer, nullptr) != 0)
        return QStringLiteral("reading after reconnect failed: ") + cLog.take().left(200);
    cLog.take();
    return sKind;
}

CTally soak(const CPeer& cPeer, int iCycles, std::mt19937& cRandom)
{
    CTally cTally;
    CErrorLog cLog;
    CDeviceVisa cDevice;
    cDevice.SetSensorType(cPeer.sType);
    cDevice.SetSensorSerial(cPeer.sSerial);
    if (!cPeer.fBringBack() || !connectDevice(cDevice)) {
        cTally.cKinds[QStringLiteral("first connect failed: ") + cLog.take().left(200)] = 1;
        return cTally;
    }
    cTally.lRssStartKb = residentKb();
    QElapsedTimer cTimer;
    cTimer.start();
    for (int i = 1; i <= iCycles; ++i) {
        ++cTally.cKinds[cycle(cDevice, cPeer, cLog, cRandom)];
        cTally.iCycles = i;
        if (i == s_iRssCycle)
            cTally.lRssAtCycleKb = residentKb();
    }
    cTally.dSeconds = double(cTimer.nsecsElapsed()) * 1e-9;
    cTally.lRssEndKb = residentKb();
    cDevice.device_disconnect();
    cPeer.fTakeAway();
    return cTally;
}

void report(const CPeer& cPeer, const CTally& cTally)
{
    std::printf("%s: %d cycles, %.1f ms per cycle, resident memory %ld kB at the start, %ld kB after cycle %d, "
                "%ld kB at the end\n",
                cPeer.pszName, cTally.iCycles, cTally.iCycles ? 1000.0 * cTally.dSeconds / cTally.iCycles : 0.0,
                cTally.lRssStartKb, cTally.lRssAtCycleKb, s_iRssCycle, cTally.lRssEndKb);
    for (const auto& cKind : cTally.cKinds)
        std::printf("  %6d  %s\n", cKind.second, qPrintable(cKind.first));
    if (cTally.memoryGrew())
        std::printf("  resident memory grew by more than %.0f %% after cycle %d\n", 100.0 * s_dRssGrowth, s_iRssCycle);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("LUMETRA_VISA_LIBRARY", simVisaLibrary(LUMETRA_SIMVISA_LIBRARY).toLocal8Bit());
    QCoreApplication cApp(argc, argv);
    // The simulated bus answers on real time, so the driver's waits do too.
    CClock::reset();

    int iCycles = 1000;
    QString sPeer = QStringLiteral("both");
    quint32 uSeed = std::random_device{}();
    const QStringList cArgs = cApp.arguments();
    for (int i = 1; i + 1 < cArgs.size(); i += 2) {
        bool bOk = true;
        if (cArgs[i] == QLatin1String("--cycles"))
            iCycles = cArgs[i + 1].toInt(&bOk);
        else if (cArgs[i] == QLatin1String("--peer"))
            sPeer = cArgs[i + 1];
        else if (cArgs[i] == QLatin1String("--seed"))
            uSeed = cArgs[i + 1].toUInt(&bOk);
        else
            bOk = false;
        if (!bOk || iCycles < 1) {
            std::fprintf(stderr, "soak: unknown argument or bad value: %s %s\n", qPrintable(cArgs[i]),
                         qPrintable(cArgs[i + 1]));
            return 2;
        }
    }
    if ((cArgs.size() % 2) == 0 || !QStringList({"usb", "visa", "both"}).contains(sPeer)) {
        std::fprintf(stderr, "usage: soak_hotplug [--cycles N] [--peer usb|visa|both] [--seed S]\n");
        return 2;
    }
    std::printf("soak: seed %u, %d cycles per peer\n", uSeed, iCycles);
    std::mt19937 cRandom(uSeed);

    CSimSensors cBus;
    const std::string sPlug = std::string("plug ") + s_pszBusName
        + " serial=210001 type=ZRM-Z21 product=0x0003 dialogue=driver";
    const CPeer cUsb{"usb", QStringLiteral("ZRM-Z21"), QStringLiteral("210001"),
                     [&sPlug] {
                         bool bOk = false;
                         CSimSensors::control(sPlug, &bOk);
                         return bOk;
                     },
                     [] {
                         bool bOk = false;
                         CSimSensors::control(std::string("unplug ") + s_pszBusName, &bOk);
                         return bOk;
                     },
                     // The library's texts for a call on the handle of a sensor that went
                     // and for a call that the sensor's going ended.
                     {QStringLiteral("Driver has not been initialized."),
                      QStringLiteral("Device has been disconnected.")}};
    const QString sVisa = QLatin1String(s_pszVisaResource);
    const CPeer cVisa{"visa", QStringLiteral("ZRM18S"), QStringLiteral("100937"),
                      [&sVisa] { return visaControl(QStringLiteral("set %1 present = yes").arg(sVisa)); },
                      [&sVisa] { return visaControl(QStringLiteral("set %1 present = no").arg(sVisa)); },
                      {QStringLiteral("VI_ERROR_CONN_LOST")}};
    if (!visaControl(QStringLiteral("define\n[%1]\nmodel = sensor\nidn = VALDMARK,ZRM18S,1424.0005K02/100937,"
                                    "16.01.00\ncav.meastime = 0\n")
                         .arg(sVisa))) {
        std::fprintf(stderr, "soak: the simulated VISA sensor cannot be defined\n");
        return 1;
    }

    int iBad = 0;
    for (const CPeer* pPeer : {&cUsb, &cVisa}) {
        if (sPeer != QLatin1String("both") && sPeer != QLatin1String(pPeer->pszName))
            continue;
        const CTally cTally = soak(*pPeer, iCycles, cRandom);
        report(*pPeer, cTally);
        iBad += cTally.bad() + (cTally.iCycles < iCycles ? 1 : 0);
    }
    std::printf("soak: %s\n", iBad ? "FAILED" : "passed");
    return iBad ? 1 : 0;
}
