// Discovery tables from arbitrary bytes, served by the board model and read by
// the subsystem map: the build must end in a status, and a built map must be a
// tree whose every child lies inside the map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "VuFpga.h"
#include "fuzz/FuzzInput.h"
#include "support/vuapal/ApalStatus.h"
#include "vu3710API/hardware/RegisterBusFpgaResources.h"
#include "vu3710api/vuapal/FakeClock.h"
#include "vufpgamodel/Board.h"
#include "vuifw/SubsystemMap.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vuisl/BitfileTarnShared.h"

namespace {

using vufuzz::Input;

// Header fields whose flag bit is clear keep the values the table was constructed with, so an
// input can spoil one field and leave the others as they were. The target list is cleared first
// and holds only what the input supplies.
vufpgamodel::DiscoveryTable tableFrom(Input& in) {
    vufpgamodel::DiscoveryTable table;
    table.targets.clear();
    const uint8_t flags = in.byte();
    if (flags & 1) table.signature = in.word();
    if (flags & 2) table.versionWord = in.word();
    if (flags & 4) table.targetCount = in.word();
    // A flag that is never given exercises the access time-out.
    table.flagBusyPolls = (flags & 8) ? -1 : in.byte() % 4;
    const size_t targets = in.byte() % 8;
    for (size_t t = 0; t < targets; ++t) {
        vufpgamodel::TargetEntry target;
        target.id = in.byte();
        // The announced count is drawn apart from the entries pushed below, so it may be larger or
        // smaller than the real list.
        if (in.byte() & 1) target.descriptorCount = in.word();
        const size_t subsystems = in.byte() % 32;
        for (size_t s = 0; s < subsystems && !in.empty(); ++s) {
            vufpgamodel::SubsystemEntry entry;
            entry.type = in.byte() | uint64_t{in.byte()} << 8;
            entry.version = in.byte();
            entry.oldestCompatible = in.byte();
            entry.instance = in.byte();
            // Any value from 0 to 255 is taken, whatever number of entries follows, so an entry
            // can claim children the table doesn't have.
            entry.childCount = in.byte();
            entry.base = in.byte();
            target.subsystems.push_back(entry);
        }
        table.targets.push_back(target);
    }
    return table;
}

// Requires each child to have a higher index than its parent. For the entry at index 3, a child at
// index 3 or 2 aborts, which rules out an entry that contains itself and any cycle.
void checkTree(vuifw::SubsystemMap& map) {
    nVUAPALS100::tStatus status;
    for (uint64_t i = 0; i < map.size(); ++i) {
        vuifw::Context* context = map.getContext(static_cast<uint32_t>(i), status);
        if (context == nullptr || context->childCount() > vuifw::Context::kMaxChildren)
            std::abort();
        for (size_t c = 0; c < context->childCount(); ++c) {
            if (map.indexOf(context->child(c), status) <= i) std::abort();
        }
    }
    // One status gathers the errors of all lookups above, so it is tested once, after the walk.
    if (status.isError()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vutest::FakeClock clock;
    clock.yieldStep = 100000000;  // 100 ms: a withheld access flag costs 50 polls
    nVUAPAL000::tScopedClock scopedClock(clock);
    vufpgamodel::ScopedBoard board;
    board->setCallLogging(false);
    board->bus().setRecording(false);
    Input in(data, size);
    // The table has to be in place before the map is constructed, as that is when the map is built
    // from it.
    board->bus().discovery().setTable(tableFrom(in));

    uint32_t session = 0;
    VuFpgaDll_Open("fuzz.lvbitx", nullptr, "RIO0", 0, &session);
    vuisl::BitfileTarnShared bitfile(session);
    vu3710API::RegisterBusFpgaResources resources(session, bitfile);
    nVUAPALS100::tStatus status;
    vuifw::FIFORegBus bus(resources.getControlRegister(), resources.getStatusRegister(),
                          resources.getDataRegister(), resources.getInstructionFifo(), status,
                          false);
    bus.reset(status);
    vuifw::SubsystemMap map(bus, status);
    // Error and empty map must go together: a failed build may not leave entries behind, and a
    // build that reports success must hold at least one.
    if (status.isError() != (map.size() == 0)) std::abort();
    if (!status.isError()) checkTree(map);
    return 0;
}
