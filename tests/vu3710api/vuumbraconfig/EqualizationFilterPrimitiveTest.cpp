// The equalization filter primitive on the board model's filter (space 513):
// the load sequence, the order of the words, and what a failure leaves.
#include "vuumbraconfig/EqualizationFilterPrimitive.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vuumbraconfig/SamplePathRig.h"

namespace equalization_filter_primitive_test {

namespace {

using Writes = std::vector<std::pair<uint64_t, uint64_t>>;
using vufpgamodel::EqualizationModel;
using vumrecacq_test::raisedBy;
using Coefficients = vuumbraconfig::EqualizationFilterPrimitive::Coefficients;

constexpr uint16_t kSpace = 513;
constexpr int32_t kBusInstructionError = static_cast<int32_t>(0xBFFA8189u);

class EqualizationFilterPrimitiveTest : public vutest::SamplePathTest {
  protected:
    EqualizationFilterPrimitiveTest() {
        if (boardFpga == nullptr) return;
        primitive = std::make_unique<vuumbraconfig::EqualizationFilterPrimitive>(bus, *boardFpga);
        engine().clearRecords();
    }
    Writes filterWrites() { return spaceAccesses(kSpace, true, EqualizationModel::kRegisters); }
    EqualizationModel& filter() { return *models().equalization; }
    // Word i is base + i.
    static Coefficients words(uint32_t base) {
        Coefficients c{};
        for (uint32_t i = 0; i < c.size(); ++i) c[i] = base + i;
        return c;
    }
    static Writes loadOf(uint64_t mask, const Coefficients& c) {
        Writes w{{3, mask}, {4, 1}};
        for (int k = 3; k >= 0; --k) {
            for (int row : {12, 8, 4, 0}) w.emplace_back(2, c[row + k]);
        }
        w.emplace_back(4, 0);
        w.emplace_back(3, 3);
        return w;
    }

    std::unique_ptr<vuumbraconfig::EqualizationFilterPrimitive> primitive;
};

TEST_F(EqualizationFilterPrimitiveTest, LoadsTakeTheWordsInTheFiltersOrderPerChannel) {
    ASSERT_NE(primitive, nullptr);
    // Bits above bit 17 are written as they are.
    const Coefficients first = words(0xFFFC0000u);
    const Coefficients second = words(0x100);
    const int64_t sleptBefore = clock.sleptNanoseconds;
    primitive->loadCoefficients(first, 2);
    primitive->loadCoefficients(second, 1);
    // The object's first load clears the flag first: it cannot know that it is down.
    Writes expected{{4, 0}};
    for (const Writes& load : {loadOf(2, first), loadOf(1, second)})
        expected.insert(expected.end(), load.begin(), load.end());
    EXPECT_EQ(filterWrites(), expected);
    EXPECT_EQ(filterWrites()[3].second, 0xFFFC000Fu);  // index 15 first
    EXPECT_EQ(filterWrites()[18].second, 0xFFFC0000u);  // index 0 last
    EXPECT_EQ(clock.sleptNanoseconds - sleptBefore, 2000000);
    // The block holds each channel's words in the order it received them.
    ASSERT_EQ(filter().coefficients(1).size(), 16u);
    ASSERT_EQ(filter().coefficients(0).size(), 16u);
    EXPECT_EQ(filter().coefficients(1)[0], 0xFFFC000Fu);
    EXPECT_EQ(filter().coefficients(0)[15], 0x100u);
    EXPECT_EQ(filter().channelMask(), 3);
    EXPECT_FALSE(filter().loading());
}

TEST_F(EqualizationFilterPrimitiveTest, AFailedWordSkipsTheRestPausesAndThrows) {
    ASSERT_NE(primitive, nullptr);
    primitive->loadCoefficients(words(0x10), 2);
    engine().clearRecords();
    const int64_t sleptBefore = clock.sleptNanoseconds;
    // The ninth data write fails.
    engine().failAddress(target, spaceBase(kSpace) + 2, 1, false, 8);
    EXPECT_EQ(raisedBy([&] { primitive->loadCoefficients(words(0x20), 2); }).code,
              kBusInstructionError);
    EXPECT_EQ(clock.sleptNanoseconds - sleptBefore, 1000000);
    Writes expected = loadOf(2, words(0x20));
    expected.resize(2 + 8);  // mask, flag and the words before the failed one
    EXPECT_EQ(filterWrites(), expected);
    EXPECT_TRUE(filter().loading());
    // The channel keeps the words of its last complete load.
    ASSERT_EQ(filter().coefficients(1).size(), 16u);
    EXPECT_EQ(filter().coefficients(1)[0], 0x1Fu);
    // The flag stays set in the shadow and the mask at the loading channel.
    EXPECT_EQ(primitive->map().get(umbraRegMaps::tEqualizationFilterRegMap::kCoefficientLoad), 1u);
    EXPECT_EQ(primitive->map().get(umbraRegMaps::tEqualizationFilterRegMap::kChannelMask), 2u);
    EXPECT_TRUE(filter().loading());
}

// A load of another object (another session's, a process that ended) broke
// off with the flag raised: a new object's first load still gives each
// channel exactly its own words.
TEST_F(EqualizationFilterPrimitiveTest, ANewObjectsFirstLoadEndsALoadAnotherObjectBrokeOff) {
    ASSERT_NE(primitive, nullptr);
    engine().failAddress(target, spaceBase(kSpace) + 2, 1, false, 8);  // the ninth word
    EXPECT_EQ(raisedBy([&] { primitive->loadCoefficients(words(0x20), 1); }).code,
              kBusInstructionError);
    ASSERT_TRUE(filter().loading());
    primitive.reset();

    vuumbraconfig::EqualizationFilterPrimitive next(bus, *boardFpga);
    next.loadCoefficients(words(0x300), 1);
    next.loadCoefficients(words(0x400), 2);
    EXPECT_FALSE(filter().loading());
    for (uint8_t channel : {0, 1}) {
        std::vector<uint64_t> expected;
        for (const auto& [reg, value] : loadOf(1u << channel, words(channel == 0 ? 0x300 : 0x400)))
            if (reg == 2) expected.push_back(value);
        EXPECT_EQ(filter().coefficients(channel), expected) << int{channel};
    }
}

TEST_F(EqualizationFilterPrimitiveTest, ClearingTheMaskWritesOnlyAChange) {
    ASSERT_NE(primitive, nullptr);
    primitive->loadCoefficients(words(0), 1);
    engine().clearRecords();
    primitive->clearChannelMask();
    primitive->clearChannelMask();
    EXPECT_EQ(filterWrites(), (Writes{{3, 0}}));
    // A zero mask is the same, without a pause.
    const int64_t sleptBefore = clock.sleptNanoseconds;
    primitive->loadCoefficients(words(0), 0);
    EXPECT_EQ(filterWrites(), (Writes{{3, 0}}));
    EXPECT_EQ(clock.sleptNanoseconds, sleptBefore);
}

// One bus write of a load that fails: its register and how many writes of
// that register pass before it.
struct FailedStep {
    const char* name;
    uint64_t reg;
    uint64_t passing;
};

std::vector<FailedStep> everyStepOfALoad() {
    std::vector<FailedStep> steps{{"mask", 3, 0}, {"flag rise", 4, 0}};
    for (uint64_t word = 0; word < 16; ++word) steps.push_back({"word", 2, word});
    steps.push_back({"flag fall", 4, 1});
    steps.push_back({"both channels' mask", 3, 1});
    return steps;
}

TEST_F(EqualizationFilterPrimitiveTest, AFailureAtAnyStepLeavesTheNextLoadExactlyItsOwnWords) {
    ASSERT_NE(primitive, nullptr);
    engine().setRecording(true);
    const std::vector<FailedStep> steps = everyStepOfALoad();
    for (size_t i = 0; i < steps.size(); ++i) {
        const FailedStep& step = steps[i];
        SCOPED_TRACE(std::string(step.name) + " " + std::to_string(step.passing));
        for (uint8_t channel : {0, 1}) {
            const uint8_t mask = static_cast<uint8_t>(1u << channel);
            primitive->loadCoefficients(words(0x1000), mask);
            engine().failAddress(target, spaceBase(kSpace) + step.reg, 1, false, step.passing);
            EXPECT_EQ(raisedBy([&] { primitive->loadCoefficients(words(0x8000), mask); }).code,
                      kBusInstructionError);
            engine().clearAddressFaults();

            const Coefficients fresh = words(static_cast<uint32_t>(0x100 * (i + 1)));
            const uint64_t loadsBefore = filter().loads(channel);
            primitive->loadCoefficients(fresh, mask);
            std::vector<uint64_t> expected;
            for (const auto& [reg, value] : loadOf(mask, fresh)) {
                if (reg == 2) expected.push_back(value);
            }
            EXPECT_EQ(filter().coefficients(channel), expected) << int{channel};
            EXPECT_GT(filter().loads(channel), loadsBefore) << int{channel};
            EXPECT_FALSE(filter().loading());
            EXPECT_EQ(filter().channelMask(), 3);
        }
    }
}

TEST_F(EqualizationFilterPrimitiveTest, AFailedFallIsTriedAgainAtOnceAndALoadAfterItIsPlain) {
    ASSERT_NE(primitive, nullptr);
    engine().setRecording(true);
    primitive->loadCoefficients(words(0x10), 2);
    engine().clearRecords();
    // The fall after the sixteenth word fails once; its retry takes the words.
    engine().failAddress(target, spaceBase(kSpace) + 4, 1, false, 1);
    EXPECT_EQ(raisedBy([&] { primitive->loadCoefficients(words(0x20), 1); }).code,
              kBusInstructionError);
    EXPECT_FALSE(filter().loading());
    ASSERT_EQ(filter().coefficients(0).size(), 16u);
    EXPECT_EQ(filter().coefficients(0)[0], 0x2Fu);
    Writes expected = loadOf(1, words(0x20));
    expected.resize(2 + 16);  // the failed fall is not recorded as a write
    expected.emplace_back(4, 0);
    EXPECT_EQ(filterWrites(), expected);
    // The fall arrived: the next load is the plain sequence.
    engine().clearRecords();
    primitive->loadCoefficients(words(0x30), 2);
    EXPECT_EQ(filterWrites(), loadOf(2, words(0x30)));
}

}  // namespace

}  // namespace equalization_filter_primitive_test
