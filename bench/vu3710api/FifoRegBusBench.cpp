// Cost of one register transaction through the FIFO register bus on the board
// model: single reads, acknowledged single writes and 256-register reads, with
// the FPGA interface library calls each one makes.
#include <benchmark/benchmark.h>

#include <vector>

#include "VuFpga.h"
#include "support/vuapal/ApalStatus.h"
#include "vu3710API/hardware/RegisterBusFpgaResources.h"
#include "vufpgamodel/Board.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vuisl/BitfileTarnShared.h"

namespace {

// A board without logs or records, a session and a reset bus.
struct BusRig {
    BusRig() {
        board.setCallLogging(false);
        board.bus().setRecording(false);
        VuFpgaDll_Open("bench.lvbitx", nullptr, "RIO0", 0x80000000u, &session);
        bitfile = std::make_unique<vuisl::BitfileTarnShared>(session);
        resources = std::make_unique<vu3710API::RegisterBusFpgaResources>(session, *bitfile);
        bus = std::make_unique<vuifw::FIFORegBus>(
            resources->getControlRegister(), resources->getStatusRegister(),
            resources->getDataRegister(), resources->getInstructionFifo(), status, false);
        bus->reset(status);
    }
    ~BusRig() { board.reset(); }

    // Library calls since the start, per iteration.
    void report(benchmark::State& state, uint64_t callsBefore) {
        state.counters["library_calls"] =
            benchmark::Counter(static_cast<double>(board.totalCalls() - callsBefore) /
                               static_cast<double>(state.iterations()));
        state.SetItemsProcessed(state.iterations());
        if (status.isError()) state.SkipWithError("bus error");
    }

    vufpgamodel::ScopedBoard scoped;
    vufpgamodel::Board& board = *scoped;
    uint32_t session = 0;
    nVUAPALS100::tStatus status;
    std::unique_ptr<vuisl::BitfileTarnShared> bitfile;
    std::unique_ptr<vu3710API::RegisterBusFpgaResources> resources;
    std::unique_ptr<vuifw::FIFORegBus> bus;
};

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
