// The hardware object over the real scope FPGA blocks on the board model.
#include "vu3710API/hardware/UmbraScopeFpgaSubsystems.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vu3710api/vu3710API/hardware/UmbraHardwareTestFixture.h"

namespace vu3710API {
namespace {

using Writes = std::vector<std::pair<uint64_t, uint64_t>>;

// Runs the real scope blocks against the board model while the fixture's other parts stay
// recording fakes. Each test installs the override before calling create(), then compares register
// writes in exact order, so an extra, missing or reordered write fails it.
class UmbraScopeFpgaSubsystemsTest : public vutest::umbra::HardwareRig {
  protected:
    UmbraHardwareParts withScope() {
        UmbraHardwareParts parts = fakes.installed();
        // Only the scope factory is replaced, so calls to the other parts, such as the settling
        // timer, still land in fakes.log.
        parts.makeScope = &makeUmbraScopeFpgaSubsystems;
        return parts;
    }
    // (register index, value) of the writes that reached the block of type.
    Writes writesOf(uint64_t type) {
        // The lookup result is dereferenced directly, so type must be present in the board's
        // discovery table.
        const uint64_t base = board().bus().discovery().table().find(type, 0)->base;
        Writes result;
        for (const auto& access : board().bus().accesses()) {
            // Failed writes and other targets are dropped, and the window ends before base +
            // 0x100. An access at base + 11 is reported as register 11.
            if (access.isWrite && !access.failed &&
                access.target == vufpgamodel::DiscoveryTable::kBoardTarget &&
                access.address >= base && access.address < base + 0x100) {
                result.emplace_back(access.address - base, access.value);
            }
        }
        return result;
    }
};

TEST_F(UmbraScopeFpgaSubsystemsTest, InitializationStartsProbeCompensationAndLoadsBothChannels) {
    UmbraHardwarePartsOverride scope(withScope());
    // Cleared before create(), because the writes under test happen during construction.
    board().bus().clearRecords();
    auto hardware = create();
    EXPECT_EQ(writesOf(2006), (Writes{{0, 0x00014E20}, {0, 0x4E204E20}, {1, 0x02}, {1, 0x00}}));
    EXPECT_EQ(board().filters().loads(0), 1u);
    EXPECT_EQ(board().filters().loads(1), 1u);
}

TEST_F(UmbraScopeFpgaSubsystemsTest, SoftwareTriggerKindsPulseTheirStrobes) {
    UmbraHardwarePartsOverride scope(withScope());
    auto hardware = create();
    struct Case {
        int32_t kind;
        Writes writes;
    };
    // The bits do not follow the order of the kinds: 1 gives 0x4 but 3 gives 0x2. Kinds 4 and -1
    // must write nothing.
    const Case cases[] = {{1, {{11, 0x4}}}, {0, {{11, 0x1}}}, {3, {{11, 0x2}}},
                          {2, {{11, 0x8}}}, {4, {}},         {-1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // One hardware object serves all cases, so earlier strobes would otherwise add to the next
        // comparison.
        board().bus().clearRecords();
        hardware->sendSoftwareTrigger(c.kind);
        EXPECT_EQ(writesOf(2002), c.writes);
    }
}

TEST_F(UmbraScopeFpgaSubsystemsTest, AChangedTriggerCouplingIsLoadedOnceAndTheTriggerFollows) {
    UmbraHardwarePartsOverride scope(withScope());
    auto hardware = create();
    board().bus().clearRecords();
    fakes.log.clear();
    const uint64_t upper = 0x0000800000000000ull;
    const uint64_t lower = 0x0000400000000000ull;
    // Window trigger (1003) on channel 1, entering, auto trigger, HF reject.
    for (int repeat = 0; repeat < 2; ++repeat) {
        // The second, identical pass must cause no further filter load, settling timer or register
        // write.
        hardware->configureAnalogTrigger(1, 1003, upper, lower, 0, 0, 2, 1000, 10, 3);
    }
    EXPECT_EQ(board().filters().applied(1), (vufpgamodel::FiltersModel::Codes{0, 0, 1}));
    EXPECT_EQ(board().filters().loads(1), 2u);  // initialisation, then the change
    EXPECT_EQ(fakes.log.matching("commit.startSettlingTimer"),
              std::vector<std::string>{"commit.startSettlingTimer(16)"});
    // The levels appear shifted right by 46, twice each and 18 bits apart: upper gives 0x2, lower
    // 0x1. In register 6 the arguments 10 and 1000 appear less 2, as 8 and 998.
    EXPECT_EQ(writesOf(2002),
              (Writes{{3, 0x2 | (0x2 << 18) | (uint64_t{1} << 36)},
                      {4, 0x1 | (0x1 << 18)},
                      {5, 0x0201 | (1u << 25)},
                      {6, (uint64_t{8} << 32) | 998}}));
}

TEST_F(UmbraScopeFpgaSubsystemsTest, DatapathAndDecimationThroughTheHardwareObject) {
    UmbraHardwarePartsOverride scope(withScope());
    auto hardware = create();
    board().bus().clearRecords();
    hardware->setDecimationFactor(4);
    // Repeating the same factor must not reach the register again.
    hardware->setDecimationFactor(4);
    hardware->setTriggerDelay(100);
    EXPECT_EQ(writesOf(2001), (Writes{{0, 4}}));
    // The delay of 100 is the 0x64 in the low bits, with bit 56 set beside it.
    EXPECT_EQ(writesOf(2002), (Writes{{9, 0x0100000000000064ull}}));
}

}  // namespace
}  // namespace vu3710API
