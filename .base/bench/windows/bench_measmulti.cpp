// The multi-channel worker on simulated VISA sensors without measurement
// time: records per second and process CPU time per record with eight sensors
// beside one, drained by a consumer thread; one enqueue and dequeue of the
// result queue beside a mutex-guarded list.
#include "BenchSimVisa.h"
#include "CMeasMulti.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

QString serialOf(int i)
{
    return QString::number(100901 + i);
}

// Stops at the first sensor the library rejects and returns false; the sensors defined before it
// are not taken back.
bool defineSensors(int iCount)
{
    for (int i = 0; i < iCount; ++i) {
        // The marker %1 stands in the resource name and in the identification string, and the
        // single arg() call fills both, so the two cannot disagree. For i = 2 both read 100903,
        // the serial that BM_MultiRun gives to its third device.
        const QByteArray cDefinition =
            QStringLiteral("define\n[USB0::0x1D7E::0x0138::%1::INSTR]\nmodel = sensor\n"
                           "idn = VALDMARK,ZRM18S,1424.0005K02/%1,16.01.00\ncav.meastime = 0\n")
                .arg(serialOf(i))
                .toLatin1();
        if (!simVisaControl(cDefinition))
            return false;
    }
    return true;
}

// The clock adds up the CPU time of all threads in the process, so only the difference of two
// calls means anything, and it covers the worker and the consumer as well as the calling thread.
double processCpuSeconds()
{
    timespec cTime{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cTime);
    return double(cTime.tv_sec) + double(cTime.tv_nsec) * 1e-9;
}

// One iteration: one second of a run; the argument is the number of sensors.
void BM_MultiRun(benchmark::State& cState)
{
    const int iSensors = int(cState.range(0));
    if (!defineSensors(iSensors)) {
        cState.SkipWithError("cannot define the simulated sensors");
        return;
    }
    // cOwned keeps the devices alive for all iterations, while the worker, which gets the raw
    // pointers, is built anew in each one and destroyed first. The pointers in cDevices stay valid
    // when cOwned grows, because only the unique_ptr objects move.
    std::vector<std::unique_ptr<CDeviceVisa>> cOwned;
    QVector<CDeviceVisa*> cDevices;
    QVector<CDeviceZrmZ::ContConfig> cConfig;
    for (int i = 0; i < iSensors; ++i) {
        cOwned.emplace_back(new CDeviceVisa);
        cOwned.back()->SetSensorType(QStringLiteral("ZRM18S"));
        cOwned.back()->SetSensorSerial(serialOf(i));
        cDevices << cOwned.back().get();
        CDeviceZrmZ::ContConfig cEntry;
        cEntry.bEnabled = true;
        cConfig << cEntry;
    }
    qint64 iRecords = 0;
    double dCpu = 0.0;
    double dSeconds = 0.0;
    for (auto _ : cState) {
        CMeasMulti cWorker(nullptr, cDevices);
        cWorker.SetupMulti(cConfig, CFqxSettings(), false);
        // Set before the consumer starts, because the worker is not running yet and isRunning()
        // alone would end the consumer's loop at once.
        std::atomic<bool> bDrain{true};
        std::atomic<qint64> iTaken{0};
        std::thread cConsumer([&] {
            CMeasMulti::MultiMeasData cData;
            double dTime = 0.0;
            int iCount = 0;
            while (bDrain.load() || cWorker.isRunning()) {
                if (cWorker.getData(cData, dTime, iCount))
                    ++iTaken;
                else
                    QThread::usleep(200);
            }
        });
        const double dCpuStart = processCpuSeconds();
        QElapsedTimer cWall;
        cWall.start();
        cWorker.resetStop();
        cWorker.start();
        // A worker that ends by itself cuts the second short.
        while (cWall.elapsed() < 1000 && !cWorker.isFinished())
            QThread::msleep(5);
        cWorker.stop();
        cWorker.wait();
        // Cleared only after wait() has returned, so the consumer keeps taking records while the
        // worker shuts down. iTaken is read after join(), when nobody changes it any more.
        bDrain = false;
        cConsumer.join();
        // The measured time includes stopping and joining, as does the CPU time: a run that took
        // 1005 ms adds 1.005 s.
        dSeconds += cWall.elapsed() / 1000.0;
        dCpu += processCpuSeconds() - dCpuStart;
        iRecords += iTaken.load();
    }
    if (iRecords == 0) {
        cState.SkipWithError("the worker delivered no record");
        return;
    }
    cState.counters["records/s"] = double(iRecords) / qMax(dSeconds, 1e-9);
    cState.counters["CPU us/record"] = dCpu * 1e6 / double(iRecords);
}
BENCHMARK(BM_MultiRun)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QueueRoundTrip(benchmark::State& cState)
{
    // The semaphores describe an empty queue: all slots free, none used. One thread adds and takes
    // in turn, so at most one record is queued and neither side has to wait for the other.
    QSemaphore cFree(CMultiResultQueue<CMultiChannelRecord>::s_iSlots);
    QSemaphore cUsed(0);
    CMultiResultQueue<CMultiChannelRecord> cQueue(cFree, cUsed);
    CMultiChannelRecord cIn;
    CMultiChannelRecord cOut;
    int iCount = 0;
    for (auto _ : cState) {
        cQueue.add(cIn);
        benchmark::DoNotOptimize(cQueue.take(cOut, iCount));
    }
}
BENCHMARK(BM_QueueRoundTrip)->Unit(benchmark::kNanosecond);

void BM_MutexListRoundTrip(benchmark::State& cState)
{
    QMutex cMutex;
    QList<CMultiChannelRecord> cList;
    CMultiChannelRecord cIn;
    CMultiChannelRecord cOut;
    for (auto _ : cState) {
        {
            QMutexLocker cLock(&cMutex);
            cList.append(cIn);
        }
        QMutexLocker cLock(&cMutex);
        cOut = cList.takeFirst();
        benchmark::DoNotOptimize(cOut);
    }
}
BENCHMARK(BM_MutexListRoundTrip)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char** argv)
{
    return runOnSimVisa<QCoreApplication>(argc, argv);
}
