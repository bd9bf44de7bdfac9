// The level translators on the board model's shift registers behind the
// CPLD: the byte of each impedance and range, value errors before any
// select, and writes only of changed bytes.
#include "vuumbraconfig/LevelTranslatorPrimitive.h"

#include <gtest/gtest.h>

#include <memory>

#include "hsaiKestrel/ChannelSettings.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vuumbraconfig/ChipRig.h"

namespace {

using Trace = std::vector<std::string>;
using vumrecacq_test::raisedBy;

// Applies channel settings to the level translators and checks the byte that arrives in the
// modelled shift register, together with the CPLD selects around it. Both channels write the same
// register of space 509, so the select, 3 for channel 0 and 4 for channel 1, decides which chip
// receives the byte. A successful call ends with select 10, and a failed write leaves the chip
// selected.
constexpr int32_t kInvalidVerticalRange = static_cast<int32_t>(0xBFFA8320u);
constexpr int32_t kInvalidImpedance = static_cast<int32_t>(0xBFFA8321u);

class LevelTranslatorPrimitiveTest : public vutest::ChipTest {
  protected:
    std::unique_ptr<vuumbraconfig::LevelTranslatorPrimitive> translator(uint8_t channel) {
        return std::make_unique<vuumbraconfig::LevelTranslatorPrimitive>(
            bus, *spaces.configuration, channel, *cpld);
    }
};

TEST_F(LevelTranslatorPrimitiveTest, EachImpedanceAndRangeGivesItsByte) {
    ASSERT_TRUE(ready());
    auto lt = translator(0);
    struct Case {
        uint32_t impedance;
        int32_t range;
        int32_t expected;  // the byte, or the code thrown
    };
    // Impedance 1 takes ranges 1 to 5, impedance 2 ranges 1 to 9. For impedance 2 the byte repeats
    // every three ranges: 1 and 4 give 1, 5 and 8 give 33, 9 gives 49. In the last row both values
    // are invalid, and the impedance is reported first.
    const Case cases[] = {
        {1, 1, 2},   {1, 2, 34},  {1, 3, 50}, {1, 4, 58},  {1, 5, 62},
        {1, 6, kInvalidVerticalRange},        {2, 1, 1},   {2, 5, 33},
        {2, 9, 49},  {2, 4, 1},   {2, 8, 33}, {2, 0, kInvalidVerticalRange},
        {2, 10, kInvalidVerticalRange},       {3, 1, kInvalidImpedance},
        {0, 0, kInvalidImpedance},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.impedance << "/" << c.range);
        engine().clearRecords();
        const auto raised = raisedBy([&] { lt->applyChannelSettings(vutest::channelSettings(0, c.impedance, c.range)); });
        // Error codes are negative and bytes positive, so the sign tells which kind of result the
        // case expects.
        if (c.expected < 0) {
            EXPECT_EQ(raised.code, c.expected);
            EXPECT_TRUE(writeTrace().empty());  // not even a select
        } else {
            EXPECT_EQ(raised.code, 0);
            EXPECT_EQ(chips().levelTranslator(0).byte(), c.expected);
            EXPECT_EQ(selected(), 10u);
        }
    }
}

TEST_F(LevelTranslatorPrimitiveTest, TheSameSettingsTwiceWriteOnce) {
    ASSERT_TRUE(ready());
    auto lt = translator(1);
    lt->applyChannelSettings(vutest::channelSettings(1, 2, 7));
    lt->applyChannelSettings(vutest::channelSettings(1, 2, 7));
    // The second call still selects and deselects the chip, but sends no byte between the two.
    EXPECT_EQ(writeTrace(),
              (Trace{"select 4", "509:0=0x1", "select 10", "select 4", "select 10"}));
    EXPECT_EQ(chips().levelTranslator(1).byte(), 1);
    // The other chip saw nothing, although its bytes travel through the same register.
    EXPECT_TRUE(chips().levelTranslator(0).words().empty());
}

TEST_F(LevelTranslatorPrimitiveTest, TheDefaultStateIsTheFiftyOhmLowestStage) {
    ASSERT_TRUE(ready());
    auto lt = translator(1);
    // Impedance 1 with range 5 already gives 62, the default byte, so the default write below has
    // nothing to send.
    lt->applyChannelSettings(vutest::channelSettings(1, 1, 5));
    engine().clearRecords();
    lt->writeDefaultState();
    EXPECT_EQ(writeTrace(), (Trace{"select 4", "select 10"}));
    // This translator has not sent anything yet, so its default byte does go out.
    auto other = translator(0);
    other->writeDefaultState();
    EXPECT_EQ(chips().levelTranslator(0).byte(), 62);
}

TEST_F(LevelTranslatorPrimitiveTest, AFailedWriteKeepsTheTranslatorSelected) {
    ASSERT_TRUE(ready());
    auto lt = translator(0);
    // The last argument makes the fault strike once, which lets the retry succeed.
    failRegister(509, 0, 0, false);
    EXPECT_EQ(raisedBy([&] { lt->writeDefaultState(); }).code,
              static_cast<int32_t>(0xBFFA8189u));
    EXPECT_EQ(selected(), 3u);
    lt->writeDefaultState();
    // The failed byte was not taken as sent; otherwise the retry would have skipped it and the
    // chip would not hold 62.
    EXPECT_EQ(chips().levelTranslator(0).byte(), 62);
}

}  // namespace
