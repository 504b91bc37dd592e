// Messages per second from a producing to a draining thread: through the
// script queue (its semaphores bound it to 2048 messages) beside a plain
// mutex-guarded QList of the same records, and print calls per second from a
// script while the GUI side drains.
#include "CMeasScripting.h"
#include "CScriptExtension.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

constexpr int s_iMessages = 100000;

CTermData record(int i)
{
    CTermData cData;
    cData.sMsg = QStringLiteral("value %1").arg(i);
    cData.dTime = i * 1e-3;
    return cData;
}

// Pushes s_iMessages records in a thread of their own while this thread
// takes them; fTake is true when it took one.
template <typename Push, typename Take>
void throughThreads(Push fPush, Take fTake)
{
    QThread* pProducer = QThread::create([&fPush] {
        for (int i = 0; i < s_iMessages; ++i)
            fPush(record(i));
    });
    pProducer->start();
    for (int iTaken = 0; iTaken < s_iMessages;) {
        if (fTake())
            ++iTaken;
    }
    pProducer->wait();
    delete pProducer;
}

void BM_ScriptQueue(benchmark::State& cState)
{
    CScriptExtension cExtension(nullptr, nullptr, nullptr);
    CTermData cData;
    int iCount = 0;
    for (auto _ : cState)
        throughThreads([&](const CTermData& cRecord) { cExtension.addData(cRecord); },
                       [&] { return cExtension.getData(cData, iCount); });
    cState.counters["messages/s"] =
        benchmark::Counter(double(cState.iterations()) * s_iMessages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same records through an unbounded list under one mutex.
void BM_MutexList(benchmark::State& cState)
{
    QMutex cMutex;
    QList<CTermData*> cList;
    CTermData cData;
    for (auto _ : cState)
        throughThreads(
            [&](const CTermData& cRecord) {
                auto* pData = new CTermData(cRecord);
                QMutexLocker cLock(&cMutex);
                cList.append(pData);
            },
            [&] {
                QMutexLocker cLock(&cMutex);
                if (cList.isEmpty())
                    return false;
                CTermData* pData = cList.takeFirst();
                cData = *pData;
                delete pData;
                return true;
            });
    cState.counters["messages/s"] =
        benchmark::Counter(double(cState.iterations()) * s_iMessages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MutexList)->Unit(benchmark::kMillisecond)->UseRealTime();

// One iteration: a script of s_iMessages print calls, drained as it runs.
void BM_ScriptPrint(benchmark::State& cState)
{
    CMeasScripting cThread(nullptr);
    const QString sScript = QStringLiteral("for (var i = 0; i < %1; ++i) lma.print(i);").arg(s_iMessages);
    for (auto _ : cState) {
        cThread.SetupScript(sScript);
        cThread.start();
        CTermData cData;
        int iCount = 0;
        while (cThread.getData(cData, iCount) || !cThread.isFinished()) {
        }
        cThread.wait();
    }
    cState.counters["prints/s"] =
        benchmark::Counter(double(cState.iterations()) * s_iMessages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptPrint)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication cApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
