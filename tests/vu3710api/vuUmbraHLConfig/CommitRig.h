// Test rig of the configuration primitives' aggregate and the high-level
// commit on the board model: the board context (2000) discovered, the device
// utility stand-in reset with its device path handed out, and the writes of
// the board named by address space.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hsaiKestrel/ClockSettings.h"
#include "vu3710api/vuumbraconfig/ClockingRig.h"
#include "vu3710api/vuumbraconfig/FrontEndRig.h"
#include "vu3710u.h"
#include "vu3710u_testcontrol.h"

namespace vutest {

class CommitTest : public FrontEndTest {
  protected:
    CommitTest() {
        vu3710utest_reset();
        vu3710utest_setRecording(true);
        char path[64] = {};
        vu3710u_getDevicePath(1, 17, 0, 0, path, sizeof path);
        devicePath = path;
        nVUAPALS100::tStatus s;
        vuifw::Context* root = spaces.map->getContext(0, s);
        boardContext = root != nullptr ? root->findSubsystem(2000, 0, s) : nullptr;
        EXPECT_NE(boardContext, nullptr);
    }
    ~CommitTest() override { vu3710utest_reset(); }

    vufpgamodel::PublicStatusModel& status() { return board->publicStatus(); }
    // Clock settings with a phase-DAC code and settling.
    static hsaiKestrel::ClockSettings clockSettings(uint32_t clockType, uint32_t reference,
                                                    uint32_t external = 0) {
        hsaiKestrel::ClockSettings s = vutest::clockSettings(clockType, reference, external);
        s.phaseDacCode = 0x0ABC;  // the DAC takes 12 bits
        s.phaseDacSettlingTicks = 500;
        return s;
    }
    // The board FPGA register (511) index reg as last written.
    uint64_t boardRegister(uint64_t reg) {
        return engine().window(kTarget).written(baseOf(511, 0) + reg);
    }
    void setBoardRegister(uint64_t reg, uint64_t value) {
        engine().window(kTarget).write(baseOf(511, 0) + reg, value);
    }
    // Public register 0xA004 as the board holds it.
    uint64_t powerControl() { return status().read(0xA004 - vufpgamodel::PublicStatusModel::kFirst); }
    void setPowerControl(uint64_t value) {
        status().write(0xA004 - vufpgamodel::PublicStatusModel::kFirst, value);
    }
    const std::vector<vufpgamodel::SubsystemEntry>& boardSpaces() {
        static const std::vector<vufpgamodel::SubsystemEntry> none;
        for (const auto& target : table().targets) {
            if (target.id == vufpgamodel::DiscoveryTable::kBoardTarget) return target.subsystems;
        }
        return none;
    }
    // The address spaces the board's writes reached since the records were
    // cleared, in order, a run of writes to one space named once: "507/1",
    // "550", "select" for the CPLD's device select.
    std::vector<std::string> spaceTrace() {
        std::vector<std::string> lines;
        for (const auto& access : engine().accesses()) {
            if (!access.isWrite || access.failed || access.target != kTarget) continue;
            const vufpgamodel::SubsystemEntry* space = nullptr;
            for (const auto& entry : boardSpaces()) {
                if (access.address >= entry.base &&
                    access.address < entry.base + vufpgamodel::DiscoveryTable::kSpaceStride &&
                    (space == nullptr || entry.base > space->base)) {
                    space = &entry;
                }
            }
            if (space == nullptr) continue;
            std::string name = std::to_string(space->type);
            if (space->instance != 0) name += "/" + std::to_string(space->instance);
            if (space->type == 502 && access.address - space->base == 11) name = "select";
            if (lines.empty() || lines.back() != name) lines.push_back(name);
        }
        return lines;
    }

    static constexpr uint8_t kTarget =
        static_cast<uint8_t>(vufpgamodel::DiscoveryTable::kBoardTarget);
    std::string devicePath;
    vuifw::Context* boardContext = nullptr;
};

}  // namespace vutest
