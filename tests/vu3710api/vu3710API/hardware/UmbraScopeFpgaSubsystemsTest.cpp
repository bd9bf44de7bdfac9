// The hardware object over the real scope FPGA blocks on the board model.
#include "vu3710API/hardware/UmbraScopeFpgaSubsystems.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "vu3710api/vu3710API/hardware/UmbraHardwareTestFixture.h"

namespace vu3710API {
namespace {

using Writes = std::vector<std::pair<uint64_t, uint64_t>>;

class UmbraScopeFpgaSubsystemsTest : public vutest::umbra::HardwareRig {
  protected:
    UmbraHardwareParts withScope() {
        UmbraHardwareParts parts = fakes.installed();
        parts.makeScope = &makeUmbraScopeFpgaSubsystems;
        return parts;
    }
    // (register index, value) of the writes that reached the block of type.
    Writes writesOf(uint64_t type) {
        const uint64_t base = board().bus().discovery().table().find(type, 0)->base;
        Writes result;
        for (const auto& access : board().bus().accesses()) {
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
    const Case cases[] = {{1, {{11, 0x4}}}, {0, {{11, 0x1}}}, {3, {{11, 0x2}}},
                          {2, {{11, 0x8}}}, {4, {}},         {-1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        board().bus().clearRecords();
        hardware->sendSoftwareTrigger(c.kind);
        EXPECT_EQ(writesOf(2002), c.writes);
    }
}

}  // namespace
}  // namespace vu3710API
