// The multi-channel window's drain: records per second through meas_hasdata
// with 16 channels in use and four math channels beside the same drain
// without math channels. The records are queued directly; no sensor runs.
#include "BenchMain.h"
#include "CMeasMulti.h"
#include "MultiDlg.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// channels() and worker() return references into the dialog, so they are valid only as long as it
// lives.
struct MultiDlgTestAccess
{
    static QVector<MultiDlg::tSensorChannel>& channels(MultiDlg& d) { return d.m_vecChannels; }
    static CMeasMulti& worker(MultiDlg& d) { return *d.m_pMeas; }
    static void setMath(MultiDlg& d, int m, int iA, int iB, int iOp)
    {
        d.m_iMathA[m] = iA;
        d.m_iMathB[m] = iB;
        d.m_iMathOp[m] = iOp;
    }
    static void drain(MultiDlg& d) { d.meas_hasdata(); }
};

namespace {

typedef MultiDlgTestAccess M;

constexpr int s_iChannels = 16;
constexpr int s_iRounds = 60; // 960 records a drain, below the queue's 1000

// One thread fills the worker's queue and then empties it through the dialog, so the time holds no
// waiting for a producer.
void drainRecords(benchmark::State& cState, bool bMath)
{
    MultiDlg cMulti;
    for (int i = 0; i < s_iChannels; ++i) {
        MultiDlg::tSensorChannel& cChannel = M::channels(cMulti)[i];
        cChannel.sType = QStringLiteral("ZRM-Z00");
        cChannel.sSerial = QString::number(100 + i);
        cChannel.bInUse = true;
        cChannel.bValid = true;
    }
    if (bMath) {
        // Both operands are the same channel index and each math channel has its own operator
        // number: m = 0 sets 1, 1 and 1, m = 3 sets 7, 7 and 4.
        for (int m = 0; m < 4; ++m)
            M::setMath(cMulti, m, 2 * m + 1, 2 * m + 1, m + 1);
    }
    CMeasMulti& cWorker = M::worker(cMulti);
    CMultiChannelRecord cRecord;
    for (auto _ : cState) {
        // Filling the queue is kept out of the time; only the drain below counts.
        cState.PauseTiming();
        for (int k = 0; k < s_iRounds; ++k) {
            for (int i = 0; i < s_iChannels; ++i) {
                cRecord.iChannel = i;
                // The rounds add at most 0.000059, far less than the 0.001 between channels, so no
                // two channels share a value. All records of a round carry the same time.
                cRecord.dAvg = 1e-3 * (i + 1) + 1e-6 * k;
                cRecord.dTime = 0.001 * k;
                cWorker.addData(cRecord);
            }
        }
        cState.ResumeTiming();
        M::drain(cMulti);
    }
    // Credits each drain with the 60 * 16 = 960 records queued for it.
    cState.SetItemsProcessed(cState.iterations() * s_iRounds * s_iChannels);
}

void BM_DrainWithoutMath(benchmark::State& cState)
{
    drainRecords(cState, false);
}
void BM_DrainWithFourMathChannels(benchmark::State& cState)
{
    drainRecords(cState, true);
}

BENCHMARK(BM_DrainWithoutMath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrainWithFourMathChannels)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
