// Test rig for the scope FPGA subsystem wrappers on the board model: the
// model's default board, its six scope subsystems built by the default FPGA
// resources, and the register accesses each block saw, by register index.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "vu3710API/hardware/UmbraDavuvDefaultFpgaResources.h"
#include "vu3710api/vuifw/FpgaTestRig.h"
#include "vuifw/SubsystemMap.h"

namespace vutest {

// (register index, value) of one access.
using RegisterAccessRecord = std::pair<uint64_t, uint64_t>;
using RegisterAccessRecords = std::vector<RegisterAccessRecord>;

class ScopeSubsystemTest : public FpgaBusTest {
  protected:
    ScopeSubsystemTest() {
        boardContext = map.getContext(0, status)->findSubsystem(2000, 0, status);
        EXPECT_EQ(status.code, 0);
        resources = std::make_unique<vu3710API::UmbraDavuvDefaultFpgaResources>(session, bus,
                                                                                *boardContext);
        engine().clearRecords();
    }

    uint64_t baseOf(uint64_t type) {
        return engine().discovery().table().find(type, 0)->base;
    }
    // The accesses of the block of type that reached it, in order.
    RegisterAccessRecords accessesOf(uint64_t type, bool writes) {
        const uint64_t base = baseOf(type);
        RegisterAccessRecords result;
        for (const auto& access : engine().accesses()) {
            if (access.isWrite != writes || access.failed ||
                access.target != vufpgamodel::DiscoveryTable::kBoardTarget || access.address < base ||
                access.address >= base + 0x100) {
                continue;
            }
            result.emplace_back(access.address - base, access.value);
        }
        return result;
    }
    RegisterAccessRecords writesOf(uint64_t type) { return accessesOf(type, true); }
    RegisterAccessRecords readsOf(uint64_t type) { return accessesOf(type, false); }
    // The window holding the plain-memory blocks (all but the filters).
    vufpgamodel::RegisterWindow& window() {
        return engine().window(static_cast<uint8_t>(vufpgamodel::DiscoveryTable::kBoardTarget));
    }
    // Every access of the register at index of the block fails with code.
    void failRegister(uint64_t type, uint64_t index, int64_t code) {
        engine().failAddress(static_cast<uint8_t>(vufpgamodel::DiscoveryTable::kBoardTarget),
                             baseOf(type) + index, static_cast<uint64_t>(code), true);
    }

    // Runs call while another exception unwinds; true when call threw.
    template <typename Call>
    static bool throwsWhileUnwinding(Call&& call) {
        struct Guard {
            Call& call;
            bool& threw;
            ~Guard() {
                try {
                    call();
                } catch (...) {
                    threw = true;
                }
            }
        };
        bool threw = false;
        try {
            Guard guard{call, threw};
            throw std::runtime_error("unwinding");
        } catch (const std::runtime_error&) {
        }
        return threw;
    }

    vuifw::SubsystemMap map{bus, status};
    vuifw::Context* boardContext = nullptr;
    std::unique_ptr<vu3710API::UmbraDavuvDefaultFpgaResources> resources;
};

}  // namespace vutest
