// Test rig of the sample path on the board model: the CPLD rig with the board
// FPGA group (511) found, the spaces' register accesses as the bus saw them,
// and faults at a space's registers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vu3710api/vuumbraconfig/CpldRig.h"
#include "vufpgamodel/SamplePathModels.h"

namespace vutest {

class SamplePathTest : public CpldTest {
  protected:
    SamplePathTest() {
        vuifw::Context* root = subsystems.getContext(0, status);
        vuifw::Context* boardSpace =
            root != nullptr ? root->findSubsystem(2000, 0, status) : nullptr;
        boardFpga = boardSpace != nullptr ? boardSpace->findSubsystem(511, 0, status) : nullptr;
        EXPECT_EQ(status.code, 0);
    }

    const vufpgamodel::SamplePathModels& models() { return board->samplePath(); }
    vufpgamodel::AdcModel& adc() { return *models().adc; }

    // Bus base of space (instance 0) of the board target.
    uint64_t spaceBase(uint16_t space) {
        const vufpgamodel::SubsystemEntry* entry = engine().discovery().table().find(space, 0);
        return entry != nullptr ? entry->base : 0;
    }
    // (register, value) of the accesses that reached space's registers, in order.
    std::vector<std::pair<uint64_t, uint64_t>> spaceAccesses(uint16_t space, bool isWrite,
                                                              uint64_t size = 0x1000) {
        std::vector<std::pair<uint64_t, uint64_t>> result;
        const uint64_t base = spaceBase(space);
        for (const auto& access : engine().accesses()) {
            if (access.isWrite == isWrite && !access.failed && access.target == target &&
                access.address >= base && access.address < base + size) {
                result.emplace_back(access.address - base, access.value);
            }
        }
        return result;
    }
    // The next (or every) access of a space's register fails with the
    // instruction error; a silent one times out.
    void failSpaceRegister(uint16_t space, uint64_t reg, bool always = false) {
        engine().failAddress(target, spaceBase(space) + reg, 1, always);
    }
    void silenceSpaceRegister(uint16_t space, uint64_t reg) {
        engine().silenceAddress(target, spaceBase(space) + reg);
    }

    // The ADC model's log as text: "select 4", "w 0x004=0x68", "r 0x052".
    std::vector<std::string> adcLog() {
        std::vector<std::string> lines;
        for (const auto& access : adc().log()) {
            char text[32];
            if (access.kind == vufpgamodel::AdcModel::Access::kSelect) {
                std::snprintf(text, sizeof text, "select %u", unsigned{access.code});
            } else if (access.kind == vufpgamodel::AdcModel::Access::kWrite) {
                std::snprintf(text, sizeof text, "w 0x%03X=0x%02X", unsigned{access.reg},
                              unsigned{access.value});
            } else {
                std::snprintf(text, sizeof text, "r 0x%03X", unsigned{access.reg});
            }
            lines.emplace_back(text);
        }
        return lines;
    }
    // The chip registers written, by ADC address ("0x3052=0x20"; digital
    // register 5 under code 4 as "reg5=0x01"); page and select writes left out.
    std::vector<std::string> adcRegisterWrites() {
        std::vector<std::string> lines;
        for (const auto& access : adc().log()) {
            if (access.kind != vufpgamodel::AdcModel::Access::kWrite) continue;
            char text[32];
            if (access.address >= 0) {
                std::snprintf(text, sizeof text, "0x%04X=0x%02X", unsigned(access.address),
                              unsigned{access.value});
            } else if (access.code == 4 && access.reg == 5) {
                std::snprintf(text, sizeof text, "reg5=0x%02X", unsigned{access.value});
            } else {
                continue;
            }
            lines.emplace_back(text);
        }
        return lines;
    }

    vuifw::Context* boardFpga = nullptr;
};

}  // namespace vutest
