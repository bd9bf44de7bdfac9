// The offset and calibration DACs on the board model's AD5541s behind the
// CPLD: when a code reaches the chip and when it starts a settling timer.
#include <gtest/gtest.h>

#include <memory>

#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vuumbraconfig/ChipRig.h"
#include "vuumbraconfig/CalDACPrimitive.h"
#include "vuumbraconfig/OffsetDACPrimitive.h"

namespace dac_primitives_test {

namespace {

using Trace = std::vector<std::string>;
using vumrecacq_test::raisedBy;

constexpr int32_t kBusInstructionError = static_cast<int32_t>(0xBFFA8189u);

class DacPrimitivesTest : public vutest::ChipTest {
  protected:
    // Dereferences pointers held by the rig, so each test asserts ready() before calling it. The
    // DACs share the rig's CPLD and settling objects, which puts selects, codes and timers in one
    // trace.
    std::unique_ptr<vuumbraconfig::OffsetDACPrimitive> offsetDac(uint8_t channel) {
        return std::make_unique<vuumbraconfig::OffsetDACPrimitive>(
            bus, *spaces.configuration, channel, *cpld, *settling);
    }
    std::unique_ptr<vuumbraconfig::CalDACPrimitive> calDac() {
        return std::make_unique<vuumbraconfig::CalDACPrimitive>(bus, *spaces.configuration,
                                                                *cpld, *settling);
    }
};

TEST_F(DacPrimitivesTest, TheFirstCodeSettlesEvenAtMidScale) {
    ASSERT_TRUE(ready());
    auto dac = offsetDac(0);
    dac->writeCode(0x8000);
    // The code goes out while the DAC is selected, and the timer starts only after the select has
    // moved on to 10. 0x30D40 is 200000 ticks.
    EXPECT_EQ(writeTrace(), (Trace{"select 5", "505:0=0x8000", "select 10", "512:6=0x30D40"}));
    EXPECT_EQ(chips().offsetDac(0).code(), 0x8000);
}

TEST_F(DacPrimitivesTest, AnUnchangedCodeWritesNothingButSelectsAndDeselects) {
    ASSERT_TRUE(ready());
    auto dac = offsetDac(1);
    dac->writeCodeWithSettling(0x1234, true);
    dac->writeCodeWithSettling(0x1234, false);
    // The second call repeats the code with the other flag value: its two selects remain, but
    // neither a word nor a timer is written. 0x186A0 is 100000 ticks, half of what writeCode
    // starts.
    EXPECT_EQ(writeTrace(), (Trace{"select 6", "505/1:0=0x1234", "select 10", "512:6=0x186A0",
                                   "select 6", "select 10"}));
}

TEST_F(DacPrimitivesTest, EachNewCodeWritesAndSettles) {
    ASSERT_TRUE(ready());
    auto dac = offsetDac(0);
    dac->writeCodeWithSettling(0x0100, true);
    dac->writeCodeWithSettling(0x0200, true);
    EXPECT_EQ(chips().offsetDac(0).words(), (std::vector<uint32_t>{0x100, 0x200}));
    EXPECT_EQ(timers(), (std::vector<uint32_t>{100000, 100000}));
}

TEST_F(DacPrimitivesTest, AForcedRewriteOfTheSameCodeDoesNotSettleAgain) {
    ASSERT_TRUE(ready());
    auto dac = offsetDac(0);
    dac->writeCode(0x4000);
    // Makes the next write reach the bus although the code is the same. Two words but one timer
    // show that settling follows a change of code, not a bus write.
    dac->map().markAllDirty();
    dac->writeCode(0x4000);
    EXPECT_EQ(chips().offsetDac(0).words().size(), 2u);
    EXPECT_EQ(timers(), (std::vector<uint32_t>{200000}));
}

TEST_F(DacPrimitivesTest, AFailedWriteKeepsTheDacSelectedAndIsRetried) {
    ASSERT_TRUE(ready());
    auto dac = offsetDac(1);
    // Fails a single write of the second offset DAC's code, so the retry below gets through.
    failRegister(505, 1, 0, false);
    EXPECT_EQ(raisedBy([&] { dac->writeCode(0x7000); }).code, kBusInstructionError);
    // The exception leaves before the select of 10 and before the timer, so the DAC's own select,
    // 6, stays in place.
    EXPECT_EQ(selected(), 6u);
    EXPECT_TRUE(timers().empty());
    dac->writeCode(0x7000);
    EXPECT_EQ(chips().offsetDac(1).code(), 0x7000);
    // The failed code was not taken as the current one: the same value is written again and starts
    // its timer.
    EXPECT_EQ(timers(), (std::vector<uint32_t>{200000}));
}

TEST_F(DacPrimitivesTest, TheCalibrationDacSettlesForItsConfiguredCount) {
    ASSERT_TRUE(ready());
    auto dac = calDac();
    dac->setSettlingTicks(1000);
    dac->writeCode(5);
    // 0x3E8 is the 1000 ticks set above.
    EXPECT_EQ(writeTrace(), (Trace{"select 7", "506:0=0x5", "select 10", "512:6=0x3E8"}));
    dac->writeCode(5);
    dac->writeCode(-1);
    // The code is sent as a full 32-bit word, so -1 goes out as 0xFFFFFFFF, and the chip keeps the
    // low 16 bits, 0xFFFF.
    EXPECT_EQ(writesTo(506).back().second, 0xFFFFFFFFu);
    EXPECT_EQ(chips().calibrationDac().code(), 0xFFFF);
    // Three calls but two timers: the repeated 5 starts none.
    EXPECT_EQ(timers(), (std::vector<uint32_t>{1000, 1000}));
}

TEST_F(DacPrimitivesTest, TheCalibrationDacStartsWithFiveHundredThousandTicks) {
    ASSERT_TRUE(ready());
    auto dac = calDac();
    dac->writeCode(0x5555);
    EXPECT_EQ(timers(), (std::vector<uint32_t>{500000}));
}

}  // namespace

}  // namespace dac_primitives_test
