// Test rig of the clocking primitive on the board model: the CPLD rig with the
// public register map and the clocking primitive over the configuration
// group, and the writes of the CPLD, the public registers and the clock chip
// as one log in bus order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hsaiKestrel/ClockSettings.h"
#include "vu3710api/vuumbraconfig/CpldRig.h"
#include "vuifw/RegisterAccess.h"
#include "vuumbraconfig/ClockingPrimitive.h"

namespace vutest {

// Clock settings of a source configuration, the data clock divided by 8.
inline hsaiKestrel::ClockSettings clockSettings(uint32_t clockType, uint32_t reference,
                                                uint32_t external = 0) {
    hsaiKestrel::ClockSettings s;
    s.clockType = clockType;
    s.referenceClockSource = reference;
    s.externalSampleClockSource = external;
    s.dataClockDivider = 8;
    return s;
}

class ClockingTest : public CpldTest {
  protected:
    ClockingTest() {
        if (cpld == nullptr) return;
        vuifw::Context* chipSpace = group->findSubsystem(503, 0, status);
        if (chipSpace == nullptr) return;
        uint8_t chipTarget = 0;
        chipSpace->getTargetAndBase(&chipTarget, &chipBase, status);
        access = std::make_unique<vuifw::RegisterAccess>(&bus, group->findSubsystem(502, 0, status),
                                                         true);
        publicRegs = std::make_unique<umbraRegMaps::tRsPublicRegs>(access.get());
        primitive = std::make_unique<vuumbraconfig::ClockingPrimitive>(bus, *group, cpld.get(),
                                                                       publicRegs.get());
        engine().clearRecords();
    }

    // A fresh CPLD primitive, public map and clocking primitive (fresh
    // shadows), with the bus records cleared.
    void rebuild() {
        primitive.reset();
        cpld = std::make_unique<vuumbraconfig::CPLDPrimitive>(bus, *group);
        publicRegs = std::make_unique<umbraRegMaps::tRsPublicRegs>(access.get());
        primitive = std::make_unique<vuumbraconfig::ClockingPrimitive>(bus, *group, cpld.get(),
                                                                       publicRegs.get());
        engine().clearRecords();
    }

    static hsaiKestrel::ClockSettings settings(uint32_t clockType, uint32_t reference,
                                               uint32_t external = 0) {
        return clockSettings(clockType, reference, external);
    }

    // The writes that reached the board, in order: "sel 1" (CPLD device
    // select), "cpld 6=0x01", "pub 8200=0x0000000F", "10E=0xF8" (clock chip).
    std::vector<std::string> log(bool reads = false) {
        std::vector<std::string> lines;
        for (const auto& a : engine().accesses()) {
            if (a.failed || a.target != target || (!a.isWrite && !reads)) continue;
            char text[48];
            const char* r = a.isWrite ? "" : "r ";
            if (a.address >= chipBase && a.address < chipBase + 0x200) {
                std::snprintf(text, sizeof text, "%s%03X=0x%02X", r, unsigned(a.address - chipBase),
                              unsigned(a.value));
            } else if (a.address == base + vufpgamodel::CpldModel::kSpiSelect) {
                std::snprintf(text, sizeof text, "%ssel %u", r, unsigned(a.value));
            } else if (a.address < base + vufpgamodel::CpldModel::kRegisters) {
                std::snprintf(text, sizeof text, "%scpld %u=0x%02X", r, unsigned(a.address - base),
                              unsigned(a.value));
            } else if (a.isWrite) {
                std::snprintf(text, sizeof text, "pub %04X=0x%08X", unsigned(a.address - base),
                              unsigned(a.value));
            } else {
                std::snprintf(text, sizeof text, "r pub %04X", unsigned(a.address - base));
            }
            lines.emplace_back(text);
        }
        return lines;
    }
    // Clock-chip writes only ("10E=0xF8").
    std::vector<std::string> chipWrites() {
        std::vector<std::string> lines;
        for (const std::string& line : log()) {
            if (line.find(' ') == std::string::npos) lines.push_back(line);
        }
        return lines;
    }
    void failChipRegister(uint64_t reg, bool always = false) {
        engine().failAddress(target, chipBase + reg, 1, always);
    }
    void failPublicRegister(uint64_t reg, bool always = false) {
        engine().failAddress(target, base + reg, 1, always);
    }

    uint64_t chipBase = 0;
    std::unique_ptr<vuifw::RegisterAccess> access;
    std::unique_ptr<umbraRegMaps::tRsPublicRegs> publicRegs;
    std::unique_ptr<vuumbraconfig::ClockingPrimitive> primitive;
};

}  // namespace vutest
