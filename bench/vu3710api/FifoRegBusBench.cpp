// Cost of one register transaction through the FIFO register bus on the board
// model: single reads, acknowledged single writes and 256-register reads, with
// the FPGA interface library calls each one makes.
#include <benchmark/benchmark.h>

#include <vector>

#include "BusRig.h"

namespace {

using vubench::BusRig;

void BM_SingleRegisterRead(benchmark::State& state) {
    BusRig rig;
    const vuifw::ReadRequest request{1, 0x10};
    uint64_t value = 0;
    const uint64_t before = rig.board.totalCalls();
    for (auto _ : state) {
        rig.bus->read(&request, &value, rig.status, 1000);
        benchmark::DoNotOptimize(value);
    }
    rig.report(state, before);
}
BENCHMARK(BM_SingleRegisterRead);

void BM_SingleAcknowledgedWrite(benchmark::State& state) {
    BusRig rig;
    const vuifw::WriteRequest request{1, 0x10, 0x1234};
    const uint64_t before = rig.board.totalCalls();
    for (auto _ : state) rig.bus->write(&request, true, rig.status, 1000);
    rig.report(state, before);
}
BENCHMARK(BM_SingleAcknowledgedWrite);

void BM_Read256Registers(benchmark::State& state) {
    BusRig rig;
    std::vector<vuifw::ReadRequest> requests;
    for (uint64_t i = 0; i < 256; ++i) requests.push_back({1, i});
    std::vector<uint64_t> values(requests.size());
    const uint64_t before = rig.board.totalCalls();
    for (auto _ : state) {
        rig.bus->readMultiple(requests.data(), requests.size(), values.data(), rig.status, 1000);
        benchmark::DoNotOptimize(values.data());
    }
    rig.report(state, before);
}
BENCHMARK(BM_Read256Registers);

}  // namespace
