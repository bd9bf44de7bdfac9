// The set-up of the fuzz targets that drive FPGA blocks: a fresh board model
// (its call log off) with a session, the register bus over its resources
// (reset once), the discovered address spaces and a fake clock whose yields
// let 1 ms pass. Every rig starts on the default board, whose discovery table
// is always the same: the table is read by the process's first rig only, and
// its subsystem map serves every later one.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "VuFpga.h"
#include "support/vuapal/ApalStatus.h"
#include "vu3710API/hardware/RegisterBusFpgaResources.h"
#include "vu3710api/vuapal/FakeClock.h"
#include "vufpgamodel/Board.h"
#include "vuifw/SubsystemMap.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vuisl/BitfileTarnShared.h"

namespace vufuzz {

inline constexpr uint8_t kBoardTarget =
    static_cast<uint8_t>(vufpgamodel::DiscoveryTable::kBoardTarget);

struct ModelBusRig {
    static constexpr int64_t kMillisecond = 1000000;

    ModelBusRig() {
        model->setCallLogging(false);
        clock.yieldStep = kMillisecond;
        VuFpgaDll_Open("board.lvbitx", nullptr, "RIO0", 0x80000000u, &session);
        bitfile = std::make_unique<vuisl::BitfileTarnShared>(session);
        fpga = std::make_unique<vu3710API::RegisterBusFpgaResources>(session, *bitfile);
        bus = std::make_unique<vuifw::FIFORegBus>(
            fpga->getControlRegister(), fpga->getStatusRegister(), fpga->getDataRegister(),
            fpga->getInstructionFifo(), status, false);
        bus->reset(status);
        map = &defaultBoardMap(*bus, status);
    }

    // The default board's subsystem map, read through bus on first use.
    static vuifw::SubsystemMap& defaultBoardMap(vuifw::FIFORegBus& bus,
                                                nVUAPALS100::tStatus& status) {
        static vuifw::SubsystemMap discovered(bus, status);
        return discovered;
    }

    // The board's context (2000), or the child of it of type; aborts when absent.
    vuifw::Context& boardContext(uint16_t type = 2000) {
        vuifw::Context* board = map->getContext(0, status)->findSubsystem(2000, 0, status);
        if (board != nullptr && type != 2000) board = board->findSubsystem(type, 0, status);
        if (board == nullptr) std::abort();
        return *board;
    }
    // Base address of the board model's space (type, instance 0).
    uint64_t baseOf(uint64_t type) { return model->bus().discovery().table().find(type, 0)->base; }

    vufpgamodel::ScopedBoard model;
    vutest::FakeClock clock;
    nVUAPAL000::tScopedClock scopedClock{clock};
    nVUAPALS100::tStatus status;
    uint32_t session = 0;
    std::unique_ptr<vuisl::BitfileTarnShared> bitfile;
    std::unique_ptr<vu3710API::RegisterBusFpgaResources> fpga;
    std::unique_ptr<vuifw::FIFORegBus> bus;
    vuifw::SubsystemMap* map = nullptr;
};

}  // namespace vufuzz
