// Throughput of Blowfish ECB and SHA-256 over one buffer, beside OpenSSL's
// Blowfish and SHA-256, QCryptographicHash's SHA-256 and memcpy of a buffer of
// the same size in the same run, in MB/s (the "MB" rate counter).
#include "Crypto.h"

// Blowfish has only OpenSSL's low-level interface, which is marked deprecated.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#include <openssl/evp.h>

#include <QCryptographicHash>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Byte i is (i * 131 + 7) mod 256, so the buffer starts 7, 138, 13. As 131 is odd, 256 successive
// bytes take each value once before the pattern repeats. The fixed formula gives every benchmark
// of one size the same input.
std::vector<unsigned char> filledBuffer(size_t iSize)
{
    std::vector<unsigned char> cData(iSize);
    for (size_t i = 0; i < iSize; ++i)
        cData[i] = static_cast<unsigned char>(i * 131 + 7);
    return cData;
}

void reportRate(benchmark::State& cState, size_t iSize)
{
    // kIsRate divides the total by the measured time. A MB is 1e6 bytes here, so one pass over the
    // 1 MiB buffer counts as 1.048576.
    cState.counters["MB"] =
        benchmark::Counter(double(cState.iterations()) * double(iSize) / 1e6, benchmark::Counter::kIsRate);
}

void BM_Memcpy(benchmark::State& cState)
{
    const size_t iSize = size_t(cState.range(0));
    const std::vector<unsigned char> cSource = filledBuffer(iSize);
    std::vector<unsigned char> cTarget(iSize);
    for (auto _ : cState) {
        std::memcpy(cTarget.data(), cSource.data(), iSize);
        // Publishing the pointer and then clobbering memory makes the compiler treat the copied
        // bytes as read; without the pair it could drop the repeated copies.
        benchmark::DoNotOptimize(cTarget.data());
        benchmark::ClobberMemory();
    }
    reportRate(cState, iSize);
}

void BM_BlowfishEcb(benchmark::State& cState, bool bEncrypt)
{
    const size_t iSize = size_t(cState.range(0));
    std::vector<unsigned char> cData = filledBuffer(iSize);
    const unsigned int iLength = static_cast<unsigned int>(iSize);
    // Built before the loop, so that its construction stays out of the timing.
    Crypto cCrypto;
    for (auto _ : cState) {
        if (bEncrypt)
            cCrypto.encrypt(cData.data(), iLength);
        else
            cCrypto.decrypt(cData.data(), iLength);
        benchmark::ClobberMemory();
    }
    reportRate(cState, iSize);
}

void BM_Sha256(benchmark::State& cState)
{
    const size_t iSize = size_t(cState.range(0));
    const std::vector<unsigned char> cData = filledBuffer(iSize);
    unsigned char aDigest[32];
    for (auto _ : cState) {
        // The context is started and finished in each iteration, so a pass is one complete digest,
        // comparable with the one-shot calls of the other two SHA-256 benchmarks.
        Crypto::sha256_context cCtx;
        Crypto::sha256_starts(&cCtx);
        Crypto::sha256_update(&cCtx, cData.data(), static_cast<unsigned int>(iSize));
        Crypto::sha256_finish(&cCtx, aDigest);
        benchmark::DoNotOptimize(aDigest);
    }
    reportRate(cState, iSize);
}

void BM_OpenSslBlowfishEcb(benchmark::State& cState, bool bEncrypt)
{
    const size_t iSize = size_t(cState.range(0));
    std::vector<unsigned char> cData = filledBuffer(iSize);
    static const unsigned char s_aKey[] = "a key of twenty-six bytes.";
    BF_KEY cKey;
    // sizeof counts the literal's terminating zero, hence the - 1, which leaves 26 key bytes. The
    // key schedule is set up once, outside the timed loop.
    BF_set_key(&cKey, int(sizeof s_aKey - 1), s_aKey);
    const int iMode = bEncrypt ? BF_ENCRYPT : BF_DECRYPT;
    for (auto _ : cState) {
        // Each call handles one 8-byte block in place, so 4096 bytes take 512 calls and the next
        // iteration works on this one's output. The bound would leave out a tail shorter than a
        // block; the registered sizes have none.
        for (size_t i = 0; i + BF_BLOCK <= iSize; i += BF_BLOCK)
            BF_ecb_encrypt(cData.data() + i, cData.data() + i, &cKey, iMode);
        benchmark::ClobberMemory();
    }
    reportRate(cState, iSize);
}

void BM_OpenSslSha256(benchmark::State& cState)
{
    const size_t iSize = size_t(cState.range(0));
    const std::vector<unsigned char> cData = filledBuffer(iSize);
    unsigned char aDigest[EVP_MAX_MD_SIZE];
    unsigned int iDigest = 0;
    for (auto _ : cState) {
        // EVP_Digest returns 0 on failure; the early return then skips the rate.
        if (!EVP_Digest(cData.data(), iSize, aDigest, &iDigest, EVP_sha256(), nullptr)) {
            cState.SkipWithError("EVP_Digest failed");
            return;
        }
        benchmark::DoNotOptimize(aDigest);
    }
    reportRate(cState, iSize);
}

void BM_QtSha256(benchmark::State& cState)
{
    const size_t iSize = size_t(cState.range(0));
    const std::vector<unsigned char> cData = filledBuffer(iSize);
    // fromRawData wraps the vector's bytes without copying them, so cData must outlive cBytes and
    // stay unchanged.
    const QByteArray cBytes = QByteArray::fromRawData(reinterpret_cast<const char*>(cData.data()), int(iSize));
    for (auto _ : cState) {
        const QByteArray cDigest = QCryptographicHash::hash(cBytes, QCryptographicHash::Sha256);
        benchmark::DoNotOptimize(cDigest.constData());
    }
    reportRate(cState, iSize);
}

// 4 KiB (a cache block), 64 KiB and 1 MiB (the size of a sensor database and more).
#define BUFFER_SIZES Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)

BENCHMARK(BM_Memcpy)->BUFFER_SIZES;
// The captured flag picks the direction, and the word before it becomes part of the benchmark's
// reported name.
BENCHMARK_CAPTURE(BM_BlowfishEcb, encrypt, true)->BUFFER_SIZES;
BENCHMARK_CAPTURE(BM_BlowfishEcb, decrypt, false)->BUFFER_SIZES;
BENCHMARK_CAPTURE(BM_OpenSslBlowfishEcb, encrypt, true)->BUFFER_SIZES;
BENCHMARK_CAPTURE(BM_OpenSslBlowfishEcb, decrypt, false)->BUFFER_SIZES;
BENCHMARK(BM_Sha256)->BUFFER_SIZES;
BENCHMARK(BM_OpenSslSha256)->BUFFER_SIZES;
BENCHMARK(BM_QtSha256)->BUFFER_SIZES;

} // namespace

BENCHMARK_MAIN();
