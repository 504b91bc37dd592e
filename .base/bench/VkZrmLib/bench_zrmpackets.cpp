// Decoding speed of the sensor packet protocol, beside a plain copy of the same bytes.
// A full-speed USB link delivers well under 100000 packets per second; the decoder
// is to stay above one million.

#include "mutex.h"
#include "simbus/simpackets.h"
#include "usbdescriptor.h"
#include "zrmdevice.h"
#include "zrmdevlistbase.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <numeric>

using namespace zrmlib;

namespace {

// One measurement cycle of a busy sensor: values, words, a 100-point trace, an
// auxiliary trace, a text answer, a binary block, states and still-alive signs.
std::vector<Packet> mixedStream()
{
    std::vector<Packet> cStream{sim::floats('E', 0, 1, -12.5f), sim::floats('L', 3, 4, 1e9f), sim::words('N', 5, 1, 42),
                                sim::words('M', 2, 2, 0x5A5A), sim::state(3)};
    std::vector<float> adTrace(100);
    std::iota(adTrace.begin(), adTrace.end(), -50.0f);
    for (const Packet& cPacket : sim::floatArray(adTrace))
        cStream.push_back(cPacket);
    cStream.push_back(sim::state(0));
    for (const Packet& cPacket : sim::auxArray(std::vector<sim::AuxPoint>(10, sim::AuxPoint{1, 2, 3})))
        cStream.push_back(cPacket);
    cStream.push_back(sim::state(2));
    for (const Packet& cPacket : sim::text(12, 1, "ZRM-Z11,100123,FW 2.04.17,2024-06-01"))
        cStream.push_back(cPacket);
    cStream.push_back(sim::receipt(12, 1));
    for (const Packet& cPacket : sim::binary(std::vector<uint8_t>(30, 0xA5)))
        cStream.push_back(cPacket);
    cStream.push_back(sim::receipt(9, 1));
    cStream.push_back(sim::alive(1));
    return cStream;
}

void BM_DecodeMixedPackets(benchmark::State& cState)
{
    const std::vector<Packet> cStream = mixedStream();
    ZrmDevListBase cOwner;
    RefCntPtr<ZrmDevice> pDevice(new ZrmDevice(cOwner, 0, std::make_unique<UsbDescriptor>()));
    for (auto _ : cState) {
        for (const Packet& cPacket : cStream) {
            // The locks a read completion takes on the monitor thread.
            Synchronize cList(cOwner.listMutex());
            Synchronize cDevice(pDevice->mutex());
            pDevice->dispatch(cPacket);
        }
        benchmark::DoNotOptimize(pDevice->QueueSize());
        pDevice->ClearAllQueues(); // the client takes what was decoded
    }
    cState.SetItemsProcessed(int64_t(cState.iterations()) * int64_t(cStream.size()));
}
BENCHMARK(BM_DecodeMixedPackets);

void BM_CopyPackets(benchmark::State& cState)
{
    const std::vector<Packet> cStream = mixedStream();
    std::vector<Packet> cCopy(cStream.size());
    for (auto _ : cState) {
        for (size_t i = 0; i < cStream.size(); ++i)
            memcpy(cCopy[i].m_aBytes, cStream[i].m_aBytes, Packet::SIZE);
        benchmark::DoNotOptimize(cCopy.data());
        benchmark::ClobberMemory();
    }
    cState.SetItemsProcessed(int64_t(cState.iterations()) * int64_t(cStream.size()));
}
BENCHMARK(BM_CopyPackets);

} // namespace

BENCHMARK_MAIN();
