// Test rig of the synchronisation primitives: the board model with its
// synchronisation blocks, the FPGA's address spaces discovered from it, and
// the register accesses each block saw.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "vu3710api/vuifw/FpgaTestRig.h"
#include "vufpgamodel/DiscoveryTable.h"
#include "vufpgamodel/SyncBlocks.h"
#include "vuifw/Context.h"
#include "vuifw/SubsystemMap.h"

namespace vutest {

class SyncBlockTest : public FpgaBusTest {
  protected:
    using Table = vufpgamodel::DiscoveryTable;
    using Blocks = vufpgamodel::SyncBlocks;

    // The scope board (with its synchronisation group) changed by edit, its
    // synchronisation blocks replaced by the rig's.
    template <typename Edit>
    void build(Edit&& edit) {
        table = Table::scopeBoard();
        edit(table);
        blocks.attach(engine(), table);
        engine().discovery().setTable(table);
        subsystems = std::make_unique<vuifw::SubsystemMap>(bus, status);
        ASSERT_EQ(status.code, 0);
        engine().clearRecords();
    }
    void build() {
        build([](Table&) {});
    }

    // The address space (type, instance) of the group.
    vuifw::Context& space(uint16_t type, uint8_t instance = 0) {
        vuifw::Context* root = subsystems->getContext(0, status);
        vuifw::Context* group =
            root->findSubsystem(2000, 0, status)->findSubsystem(Blocks::kGroupType, 0, status);
        vuifw::Context* found = group->findSubsystem(type, instance, status);
        EXPECT_EQ(status.code, 0);
        return *found;
    }

    // Accesses of the block (type, instance) at its offsets, in order.
    struct Seen {
        uint64_t offset;
        uint64_t value;
        bool isWrite;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen(uint64_t type, uint64_t instance = 0) {
        const uint64_t base = table.find(type, instance)->base;
        std::vector<Seen> result;
        for (const auto& a : engine().accesses()) {
            if (a.address >= base && a.address < base + Blocks::kWindow) {
                result.push_back({a.address - base, a.value, a.isWrite});
            }
        }
        return result;
    }
    uint64_t addressOf(uint64_t type, uint64_t offset, uint64_t instance = 0) {
        return table.find(type, instance)->base + offset;
    }

    Table table;
    Blocks blocks;
    std::unique_ptr<vuifw::SubsystemMap> subsystems;
};

}  // namespace vutest
