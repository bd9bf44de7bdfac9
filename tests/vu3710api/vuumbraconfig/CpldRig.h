// Test rig of the CPLD: the board model's bus with the configuration address
// space (500) found, and the CPLD's register accesses (502) as the bus saw them.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "vu3710api/vuifw/FpgaTestRig.h"
#include "vufpgamodel/DiscoveryTable.h"
#include "vuifw/Context.h"
#include "vuifw/SubsystemMap.h"
#include "vuumbraconfig/CPLDPrimitive.h"

namespace vutest {

class CpldTest : public FpgaBusTest {
  protected:
    CpldTest() {
        vuifw::Context* root = subsystems.getContext(0, status);
        vuifw::Context* boardSpace =
            root != nullptr ? root->findSubsystem(2000, 0, status) : nullptr;
        group = boardSpace != nullptr ? boardSpace->findSubsystem(500, 0, status) : nullptr;
        vuifw::Context* space = group != nullptr ? group->findSubsystem(502, 0, status) : nullptr;
        EXPECT_EQ(status.code, 0);
        if (space == nullptr) return;
        space->getTargetAndBase(&target, &base, status);
        cpld = std::make_unique<vuumbraconfig::CPLDPrimitive>(bus, *group);
        engine().clearRecords();
    }

    // (register, value) of the CPLD accesses that reached the CPLD, in order.
    std::vector<std::pair<uint64_t, uint64_t>> accesses(bool isWrite) {
        std::vector<std::pair<uint64_t, uint64_t>> result;
        for (const auto& access : engine().accesses()) {
            if (access.isWrite == isWrite && !access.failed && access.target == target &&
                access.address >= base &&
                access.address < base + vufpgamodel::CpldModel::kRegisters) {
                result.emplace_back(access.address - base, access.value);
            }
        }
        return result;
    }
    std::vector<std::pair<uint64_t, uint64_t>> writes() { return accesses(true); }
    // Every later access of the CPLD register fails with the instruction error.
    void failRegister(uint64_t reg) { engine().failAddress(target, base + reg, 1, true); }
    vufpgamodel::CpldModel& model() { return board->cpld(); }

    vuifw::SubsystemMap subsystems{bus, status};
    vuifw::Context* group = nullptr;
    uint8_t target = 0;
    uint64_t base = 0;
    std::unique_ptr<vuumbraconfig::CPLDPrimitive> cpld;
};

}  // namespace vutest
