// The trigger, decimation and probe-compensation blocks driven on the board
// model with arbitrary caller values (levels, waits, delay counts, kinds,
// factors), with occasional bus failures: only -52003 and the injected code
// come out, and what reaches the model matches the shadows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz/FuzzInput.h"
#include "fuzz/vu3710api/BoardBus.h"
#include "support/status/Exception.h"
#include "support/status/Status.h"
#include "vu3710API/hardware/UmbraDavuvDefaultFpgaResources.h"

namespace {

// Must differ from kSoftwareFault, or an injected bus failure could not be told from a refused
// value.
constexpr int64_t kInjected = -52007;
constexpr uint8_t kBoardTarget = static_cast<uint8_t>(vufpgamodel::DiscoveryTable::kBoardTarget);

// A fresh model board with the register bus and the six scope blocks.
struct Rig : vufuzz::BoardBus {
    // The base class is constructed first, so session, bus and board exist when the blocks are
    // built on them. Recording goes off only after that construction.
    Rig() {
        blocks = std::make_unique<vu3710API::UmbraDavuvDefaultFpgaResources>(session, *bus, *board);
        model->bus().setRecording(false);
    }

    std::unique_ptr<vu3710API::UmbraDavuvDefaultFpgaResources> blocks;
};

// Runs one block operation with raw input values and does no range checks of its own: refusing a
// bad value is left to the blocks, which do so by throwing to the caller.
void step(Rig& rig, vufuzz::Input& input) {
    auto& trigger = rig.blocks->getTrigger();
    auto& probe = rig.blocks->getProbeCompensation();
    const uint8_t operation = input.byte();
    switch (operation % 8) {
        case 0:
            trigger.configureTriggerSource0(input.byte(), input.byte() & 1);
            break;
        case 1: {
            const auto channel = static_cast<uint8_t>(input.byte());
            const auto kind = static_cast<uint8_t>(input.byte());
            const uint64_t upper = input.word();
            const uint64_t lower = input.word();
            const uint8_t flags = input.byte();
            trigger.configureAnalogTrigger(channel, kind, upper, lower, flags & 1, flags & 2,
                                           flags & 4, static_cast<uint32_t>(input.bytes(4)),
                                           static_cast<uint32_t>(input.bytes(4)));
            break;
        }
        case 2:
            trigger.writeTimingRegisters(input.word(), input.word());
            break;
        case 3:
            trigger.setDelayCount(input.word());
            // The count must fit in 56 bits: 1 << 56 read back would abort. A setDelayCount that
            // throws skips this check.
            if (trigger.getDelayCount() >> 56 != 0) std::abort();
            break;
        case 4:
            trigger.pulseSoftwareTrigger2();
            break;
        case 5:
            // The 32 input bits are taken as signed, so zero and negative factors occur too.
            rig.blocks->getDecimation().setDecimationFactor(static_cast<int32_t>(input.bytes(4)));
            break;
        case 6:
            probe.setHighCount(static_cast<uint16_t>(input.bytes(2)));
            probe.setLowCount(static_cast<uint16_t>(input.bytes(2)));
            break;
        default:
            probe.setReset(input.byte() & 1);
            probe.setEnabled(input.byte() & 1);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Rig rig;
    vufuzz::Input input(data, size);
    while (!input.empty()) {
        const uint8_t fault = input.byte();
        // One fault byte value in sixteen (0, 16, 32 and so on) arms a failure before the step;
        // the others only use up the byte.
        if (fault % 16 == 0) {
            // Gives types 2001 to 2006. The result of find is dereferenced at once, so the model's
            // discovery table must list all six.
            const uint64_t type = 2001 + input.byte() % 6;
            const uint64_t base = rig.model->bus().discovery().table().find(type, 0)->base;
            // Picks one of the 13 addresses from the block's base, which the coming step may or
            // may not touch.
            rig.model->bus().failAddress(kBoardTarget, base + input.byte() % 13,
                                         static_cast<uint64_t>(kInjected));
        }
        try {
            step(rig, input);
        } catch (const vuerr::ExceptionBase& error) {
            // A failed step is abandoned midway, and the next one continues on the same rig, so
            // the blocks are also tested from half-finished states.
            if (error.code() != vuerr::kSoftwareFault && error.code() != kInjected) std::abort();
        }
    }
    // The trigger's written registers match their shadows.
    auto& trigger = rig.blocks->getTrigger();
    const uint64_t base = rig.model->bus().discovery().table().find(2002, 0)->base;
    for (uint16_t reg = 0; reg <= 9; ++reg) {
        // The index serves both as record number and as address offset, so registers 0 to 9 must
        // sit at consecutive addresses from the base.
        const arm::Record& record = trigger.map().record(reg);
        // Dirty records are skipped, since their shadow holds a value the model need not have
        // received, for example after an injected failure.
        if (!record.dirty && rig.model->bus().window(kBoardTarget).written(base + reg) != record.value) {
            std::abort();
        }
    }
    return 0;
}
