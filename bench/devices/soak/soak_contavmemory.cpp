// Resident memory of continuous-average readings at the fastest rate of the
// simulated VISA sensor ("cav.meastime = 0"), read through CDeviceVisa on the
// real clock, as the program measures.
//
//   soak_contavmemory [--seconds N] [--limit-kb K]
//
// Runs N seconds (180 by default) and prints the readings, the resident memory
// after the first minute (or the first third of a shorter run) and at the end.
// Exits non-zero when a reading fails, or when the memory at the end exceeds
// that after the first minute by more than K kB (4096 by default; not checked
// under AddressSanitizer, whose quarantine grows on its own).
#include "CBenchVisaSensor.h"
#include "CClock.h"
#include "ResidentMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>

namespace {

constexpr qint64 s_iSettleMs = 60000;

} // namespace

int main(int argc, char** argv)
{
    qputenv("LUMETRA_VISA_LIBRARY", simVisaLibrary(LUMETRA_SIMVISA_LIBRARY).toLocal8Bit());
    QCoreApplication cApp(argc, argv);
    qint64 iSeconds = 180;
    long lLimitKb = 4096;
    const QStringList cArgs = cApp.arguments();
    for (int i = 1; i < cArgs.size(); i += 2) {
        bool bOk = i + 1 < cArgs.size();
        if (bOk && cArgs[i] == QLatin1String("--seconds"))
            iSeconds = cArgs[i + 1].toLongLong(&bOk);
        else if (bOk && cArgs[i] == QLatin1String("--limit-kb"))
            lLimitKb = cArgs[i + 1].toLong(&bOk);
        else
            bOk = false;
        if (!bOk || iSeconds < 1 || lLimitKb < 0) {
            std::fprintf(stderr, "usage: soak_contavmemory [--seconds N] [--limit-kb K]\n");
            return 2;
        }
    }

    CClock::reset();
    CBenchVisaSensor cSensor;
    CDeviceVisa cDevice;
    if (!cSensor.connect(cDevice)
        || !cSensor.control(QStringLiteral("set %1 cav.meastime = 0").arg(QLatin1String(CBenchVisaSensor::s_pszResource)))) {
        std::fprintf(stderr, "soak: the simulated VISA sensor %s cannot be connected\n", CBenchVisaSensor::s_pszResource);
        return 1;
    }
    CDeviceZrmZ::ContConfig cConfig;
    cConfig.bAvgAuto = false;
    cConfig.lAvgCount = 1;
    if (!cDevice.SetupContav(cConfig, nullptr)) {
        std::fprintf(stderr, "soak: the continuous-average set-up of %s failed\n", CBenchVisaSensor::s_pszResource);
        return 1;
    }

    std::atomic<bool> bStop{false};
    std::atomic<bool> bReconfigure{false};
    CPrecisionTimer cTimer;
    CDeviceZrmZ::ContData cData;
    const qint64 iSettleMs = std::min(s_iSettleMs, iSeconds * 1000 / 3);
    long lSettledKb = -1;
    qint64 iReadings = 0;
    QElapsedTimer cElapsed;
    cElapsed.start();
    while (cElapsed.elapsed() < iSeconds * 1000) {
        const int iResult = cDevice.MeasureContav(cData, &bStop, &bReconfigure, cTimer, nullptr);
        if (iResult != 0) {
            std::fprintf(stderr, "soak: reading %lld failed (%d)\n", iReadings + 1, iResult);
            return 1;
        }
        ++iReadings;
        if (lSettledKb < 0 && cElapsed.elapsed() >= iSettleMs)
            lSettledKb = residentKb();
    }
    const long lEndKb = residentKb();
    cDevice.device_disconnect();
    const long lGrowthKb = lEndKb - lSettledKb;
    std::printf("soak: %lld readings in %lld s (%.0f per second), resident memory %ld kB after %lld s, "
                "%ld kB at the end (%+ld kB)\n",
                iReadings, iSeconds, iReadings / double(iSeconds), lSettledKb, iSettleMs / 1000, lEndKb, lGrowthKb);
    if (s_bCheckRss && lGrowthKb > lLimitKb) {
        std::printf("soak: FAILED, the memory grew by more than %ld kB\n", lLimitKb);
        return 1;
    }
    return 0;
}
