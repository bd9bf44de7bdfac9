// Test rig of the board's front-end chips and settling block: the board
// model's bus with the configuration (500) and board FPGA (511) address
// spaces discovered, and the register writes the bus delivered, labelled by
// address space, in order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hsaiKestrel/ChannelSettings.h"
#include "vu3710api/vuifw/FpgaTestRig.h"
#include "vufpgamodel/DiscoveryTable.h"
#include "vuifw/Context.h"
#include "vuifw/SubsystemMap.h"

namespace vutest {

// Settings of a channel with the fields the front-end chips take first.
inline hsaiKestrel::ChannelSettings channelSettings(uint32_t channel, uint32_t impedance,
                                                   int32_t range, uint32_t coupling = 1) {
    hsaiKestrel::ChannelSettings settings;
    settings.channel = channel;
    settings.impedance = impedance;
    settings.verticalRangeSetting = range;
    settings.coupling = coupling;
    return settings;
}

class FrontEndTest : public FpgaBusTest {
  protected:
    struct Spaces {
        std::unique_ptr<vuifw::SubsystemMap> map;
        vuifw::Context* configuration = nullptr;  // 500
        vuifw::Context* boardFpga = nullptr;      // 511
    };

    // The address spaces of the discovery table the board serves now.
    Spaces discover() {
        Spaces spaces;
        nVUAPALS100::tStatus s;
        spaces.map = std::make_unique<vuifw::SubsystemMap>(bus, s);
        vuifw::Context* root = spaces.map->getContext(0, s);
        vuifw::Context* boardSpace = root != nullptr ? root->findSubsystem(2000, 0, s) : nullptr;
        if (boardSpace != nullptr) {
            spaces.configuration = boardSpace->findSubsystem(500, 0, s);
            spaces.boardFpga = boardSpace->findSubsystem(511, 0, s);
        }
        EXPECT_EQ(s.code, 0);
        engine().clearRecords();
        return spaces;
    }

    vufpgamodel::DiscoveryTable& table() { return engine().discovery().table(); }
    uint64_t baseOf(uint64_t type, uint64_t instance) {
        const vufpgamodel::SubsystemEntry* entry = table().find(type, instance);
        EXPECT_NE(entry, nullptr) << type << "/" << instance;
        return entry != nullptr ? entry->base : 0;
    }

    // Register index and value of the writes that reached the space, in order.
    std::vector<std::pair<uint64_t, uint64_t>> writesTo(uint64_t type, uint64_t instance = 0,
                                                        uint64_t size = 0x1000) {
        const uint64_t base = baseOf(type, instance);
        std::vector<std::pair<uint64_t, uint64_t>> result;
        for (const auto& access : engine().accesses()) {
            if (access.isWrite && !access.failed && access.address >= base &&
                access.address < base + size &&
                access.target == vufpgamodel::DiscoveryTable::kBoardTarget) {
                result.emplace_back(access.address - base, access.value);
            }
        }
        return result;
    }
    size_t readsOf(uint64_t type, uint64_t instance, uint64_t reg) {
        const uint64_t address = baseOf(type, instance) + reg;
        size_t count = 0;
        for (const auto& access : engine().accesses()) {
            if (!access.isWrite && access.address == address) ++count;
        }
        return count;
    }

    // Every write that reached the board, as "space[/instance]:register=0xvalue"
    // (the CPLD's select as "select N"), in order.
    std::vector<std::string> writeTrace() {
        struct Space {
            uint64_t type, instance, base;
        };
        std::vector<Space> spaces;
        for (const auto& [type, instance] : kSpaces) {
            if (const auto* entry = table().find(type, instance)) {
                spaces.push_back({type, instance, entry->base});
            }
        }
        std::vector<std::string> trace;
        for (const auto& access : engine().accesses()) {
            if (!access.isWrite || access.failed) continue;
            for (const Space& space : spaces) {
                if (access.address < space.base || access.address >= space.base + 0x1000) continue;
                const uint64_t reg = access.address - space.base;
                char text[80];
                if (space.type == 502 && reg == 11) {
                    std::snprintf(text, sizeof text, "select %llu",
                                  static_cast<unsigned long long>(access.value));
                } else {
                    std::snprintf(text, sizeof text, "%llu%s:%llu=0x%llX",
                                  static_cast<unsigned long long>(space.type),
                                  space.instance != 0 ? "/1" : "",
                                  static_cast<unsigned long long>(reg),
                                  static_cast<unsigned long long>(access.value));
                }
                trace.emplace_back(text);
            }
        }
        return trace;
    }

    // Accesses of the register fail with the FPGA's instruction error.
    void failRegister(uint64_t type, uint64_t instance, uint64_t reg, bool always = true) {
        engine().failAddress(static_cast<uint8_t>(vufpgamodel::DiscoveryTable::kBoardTarget),
                             baseOf(type, instance) + reg, 1, always);
    }

    static constexpr std::pair<uint64_t, uint64_t> kSpaces[] = {
        {502, 0}, {505, 0}, {505, 1}, {506, 0}, {507, 0}, {507, 1},
        {508, 0}, {509, 0}, {511, 0}, {512, 0}};

    Spaces spaces = discover();
};

}  // namespace vutest
