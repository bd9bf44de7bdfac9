// Test rig of the chips behind the CPLD's serial link: the CPLD, the settling
// timers and the board FPGA map over the board model, with the model's chips.
// Every test ends with no word delivered under another chip's select.
#pragma once

#include <memory>

#include "codegen/armgen/umbraRegMaps/KestrelWSFpgaRegMap.h"
#include "vu3710api/vuumbraconfig/FrontEndRig.h"
#include "vufpgamodel/FrontEndChips.h"
#include "vuifw/RegisterAccess.h"
#include "vuumbraconfig/CPLDPrimitive.h"
#include "vuumbraconfig/SettlingTimersPrimitive.h"

namespace vutest {

class ChipTest : public FrontEndTest {
  protected:
    ChipTest() {
        if (spaces.configuration == nullptr || spaces.boardFpga == nullptr) return;
        cpld = std::make_unique<vuumbraconfig::CPLDPrimitive>(bus, *spaces.configuration);
        settling =
            std::make_unique<vuumbraconfig::SettlingTimersPrimitive>(bus, *spaces.boardFpga);
        fpgaAccess = std::make_unique<vuifw::RegisterAccess>(&bus, spaces.boardFpga, true);
        fpgaMap = std::make_unique<umbraRegMaps::tKestrelWSFpgaRegMap>(fpgaAccess.get(), 0, 0,
                                                                       0xFFFFFFFFu);
        engine().clearRecords();
    }
    ~ChipTest() override {
        for (const auto& word : chips().misrouted()) {
            ADD_FAILURE() << "word 0x" << std::hex << word.word << " to space " << std::dec
                          << word.space << "/" << word.instance << " under select "
                          << int{word.selected};
        }
    }

    bool ready() const { return cpld && settling && fpgaMap; }
    vufpgamodel::FrontEndChips& chips() { return board->frontEndChips(); }
    const std::vector<uint32_t>& timers() { return board->settling().timerStarts(); }
    uint8_t selected() { return board->cpld().selectedDevice(); }

    std::unique_ptr<vuumbraconfig::CPLDPrimitive> cpld;
    std::unique_ptr<vuumbraconfig::SettlingTimersPrimitive> settling;
    std::unique_ptr<vuifw::RegisterAccess> fpgaAccess;
    std::unique_ptr<umbraRegMaps::tKestrelWSFpgaRegMap> fpgaMap;
};

}  // namespace vutest
