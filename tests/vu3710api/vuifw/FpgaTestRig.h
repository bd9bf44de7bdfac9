// Test rig for FPGA access on the board model: a fresh board, recording, with an open
// session, the register-bus resources found in its bitfile, a fake clock whose
// yields let 1 ms pass, and the register bus over them (reset once).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "VuFpga.h"
#include "support/vuapal/ApalStatus.h"
#include "vu3710API/hardware/RegisterBusFpgaResources.h"
#include "vu3710api/vuapal/FakeClock.h"
#include "vufpgamodel/Board.h"
#include "vufpgamodel/Recording.h"
#include "vuifw/Context.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vuisl/BitfileTarnShared.h"

namespace vutest {

// "type(child, ...)" for a context and its subtree; an instance other than 0
// follows its type as "/instance".
inline std::string contextTree(vuifw::Context& context) {
    const uint64_t identity = context.getIdentity();
    std::string text = std::to_string(identity & 0xFFFF);
    const uint64_t instance = (identity >> 16) & 0xFF;
    if (instance != 0) {
        text += '/';
        text += std::to_string(instance);
    }
    if (context.childCount() == 0) return text;
    text += "(";
    for (size_t i = 0; i < context.childCount(); ++i) {
        if (i > 0) text += ",";
        text += contextTree(*context.child(i));
    }
    return text + ")";
}

inline uint32_t openSession() {
    uint32_t session = 0;
    EXPECT_EQ(VuFpgaDll_Open("board.lvbitx", nullptr, "RIO0", 0x80000000u, &session), 0);
    return session;
}

class FpgaBusTest : public testing::Test {
  protected:
    static constexpr int64_t kYieldStep = 1000000;  // 1 ms

    FpgaBusTest() {
        clock.yieldStep = kYieldStep;
        bus.reset(status);
        EXPECT_EQ(status.code, 0);
        board->clearCalls();
        board->bus().clearRecords();
    }

    vufpgamodel::BusEngine& engine() { return board->bus(); }
    // Function names of the logged library calls, in order.
    std::vector<std::string> loggedFunctions() const {
        std::vector<std::string> names;
        for (const auto& call : board->calls()) names.push_back(call.function);
        return names;
    }

    // The tests read the bus records and the library calls.
    vufpgamodel::Recording::Scope recording;
    vufpgamodel::ScopedBoard board;
    FakeClock clock;
    nVUAPAL000::tScopedClock scopedClock{clock};
    uint32_t session = openSession();
    vuisl::BitfileTarnShared bitfile{session};
    vu3710API::RegisterBusFpgaResources resources{session, bitfile};
    nVUAPALS100::tStatus status;
    vuifw::FIFORegBus bus{resources.getControlRegister(),
                          resources.getStatusRegister(),
                          resources.getDataRegister(),
                          resources.getInstructionFifo(),
                          status,
                          false};
};

}  // namespace vutest
