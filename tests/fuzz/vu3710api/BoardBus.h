// The register bus of a fresh model board for the fuzz targets: an open
// session, the bus over the bitfile's resources (reset once), a fake clock
// whose yields let 1 ms pass, and the discovered board context (2000).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "VuFpga.h"
#include "vu3710API/hardware/RegisterBusFpgaResources.h"
#include "vu3710api/vuapal/FakeClock.h"
#include "vufpgamodel/Board.h"
#include "vuifw/Context.h"
#include "vuifw/SubsystemMap.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vuisl/BitfileTarnShared.h"

namespace vufuzz {

struct BoardBus {
    BoardBus() {
        clock.yieldStep = 1000000;
        VuFpgaDll_Open("board.lvbitx", nullptr, "RIO0", 0x80000000u, &session);
        bitfile = std::make_unique<vuisl::BitfileTarnShared>(session);
        fpga = std::make_unique<vu3710API::RegisterBusFpgaResources>(session, *bitfile);
        bus = std::make_unique<vuifw::FIFORegBus>(
            fpga->getControlRegister(), fpga->getStatusRegister(), fpga->getDataRegister(),
            fpga->getInstructionFifo(), status, false);
        bus->reset(status);
        map = std::make_unique<vuifw::SubsystemMap>(*bus, status);
        board = map->getContext(0, status)->findSubsystem(2000, 0, status);
        if (board == nullptr) std::abort();
    }

    vufpgamodel::ScopedBoard model;
    vutest::FakeClock clock;
    nVUAPAL000::tScopedClock scopedClock{clock};
    nVUAPALS100::tStatus status;
    uint32_t session = 0;
    std::unique_ptr<vuisl::BitfileTarnShared> bitfile;
    std::unique_ptr<vu3710API::RegisterBusFpgaResources> fpga;
    std::unique_ptr<vuifw::FIFORegBus> bus;
    std::unique_ptr<vuifw::SubsystemMap> map;
    vuifw::Context* board = nullptr;
};

}  // namespace vufuzz
