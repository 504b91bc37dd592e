// The program's transforms beside an FFTW plan of the same size; the closing
// table gives ns per point and the multiple of FFTW's time.
#include "CFFT.h"
#include "CFFTSimple.h"
#include "CRatioReporter.h"
#include "FftwReference.h"

#include <cstring>

namespace {

// The size becomes the benchmark's argument string, and CRatioReporter pairs a subject with its
// baseline only where these strings are equal. Apply the same list to each benchmark, or rows go
// missing from the table.
void sizes(benchmark::internal::Benchmark *pBench)
{
    for (int n : {1024, 8192, 65536})
        pBench->Arg(n);
}

void BM_FFTW(benchmark::State &cState)
{
    const int n = static_cast<int>(cState.range(0));
    fftw_complex *pIn = fftw_alloc_complex(static_cast<size_t>(n));
    fftw_complex *pOut = fftw_alloc_complex(static_cast<size_t>(n));
    // Planning with FFTW_MEASURE runs trial transforms that overwrite both arrays, so the signal
    // may only be copied in afterwards.
    fftw_plan cPlan = fftw_plan_dft_1d(n, pIn, pOut, FFTW_FORWARD, FFTW_MEASURE);
    const QVector<complex> cSignal = randomSignal(n, 1);
    // A byte copy works only while complex holds two doubles, real part first, as fftw_complex
    // does.
    std::memcpy(pIn, cSignal.constData(), sizeof(fftw_complex) * n);
    for (auto _ : cState) {
        fftw_execute(cPlan);
        benchmark::DoNotOptimize(pOut);
        benchmark::ClobberMemory();
    }
    setItems(cState, n);
    fftw_destroy_plan(cPlan);
    fftw_free(pOut);
    fftw_free(pIn);
}

// The transform is a template argument, so it is fixed at compile time. Input and output are
// separate buffers, which leaves the signal intact for the next pass.
template <bool (*Transform)(complex const *, complex *, unsigned int)>
void BM_CFFT(benchmark::State &cState)
{
    const int n = static_cast<int>(cState.range(0));
    const QVector<complex> cSignal = randomSignal(n, 1);
    QVector<complex> cOut(n);
    for (auto _ : cState) {
        Transform(cSignal.constData(), cOut.data(), static_cast<unsigned int>(n));
        benchmark::DoNotOptimize(cOut.data());
        benchmark::ClobberMemory();
    }
    setItems(cState, n);
}

bool forward(complex const *pIn, complex *pOut, unsigned int n)
{
    return CFFT::Forward(pIn, pOut, n);
}

bool forwardShifted(complex const *pIn, complex *pOut, unsigned int n)
{
    return CFFT::ForwardShifted(pIn, pOut, n);
}

// In place: each pass starts from a fresh copy of the signal, which costs
// well under a tenth of the transform.
void BM_CFFTSimple(benchmark::State &cState)
{
    const int n = static_cast<int>(cState.range(0));
    const QVector<complex> cSignal = randomSignal(n, 1);
    QVector<complex> cData(n);
    for (auto _ : cState) {
        std::memcpy(static_cast<void *>(cData.data()), cSignal.constData(), sizeof(complex) * n);
        // The array is passed as interleaved doubles, while the length still counts complex
        // points: n = 1024 means 2048 doubles.
        CFFTSimple::FFT(reinterpret_cast<double *>(cData.data()), static_cast<unsigned long>(n), 1);
        benchmark::DoNotOptimize(cData.data());
        benchmark::ClobberMemory();
    }
    setItems(cState, n);
}

} // namespace

BENCHMARK(BM_FFTW)->Apply(sizes);
// The explicit name replaces the one derived from the template, because main() pairs benchmarks by
// exactly this text.
BENCHMARK_TEMPLATE(BM_CFFT, forward)->Name("BM_CFFT_Forward")->Apply(sizes);
BENCHMARK_TEMPLATE(BM_CFFT, forwardShifted)->Name("BM_CFFT_ForwardShifted")->Apply(sizes);
BENCHMARK(BM_CFFTSimple)->Apply(sizes);

int main(int argc, char **argv)
{
    // Each pair names the subject first and its baseline second. A misspelt name raises no error;
    // its rows are simply absent.
    return runWithRatios(argc, argv,
                         {{"BM_CFFT_Forward", "BM_FFTW"},
                          {"BM_CFFT_ForwardShifted", "BM_FFTW"},
                          {"BM_CFFTSimple", "BM_FFTW"}});
}
