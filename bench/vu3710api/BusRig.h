// A board model without logs or records, a session on it and a reset FIFO
// register bus: the set-up of the benchmarks that talk to the FPGA.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "VuFpga.h"
#include "support/vuapal/ApalStatus.h"
#include "vu3710API/hardware/RegisterBusFpgaResources.h"
#include "vufpgamodel/Board.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vuisl/BitfileTarnShared.h"

namespace vubench {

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

}  // namespace vubench
