// Vertical builders of one channel: range, offset and bandwidth chosen from
// the channel's allowed settings with the probe attenuation, and the probe
// attenuation check, each over a table of desired values and the exact
// errors they raise.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dsi/builders/BandwidthBuilder.h"
#include "dsi/builders/VerticalOffsetBuilder.h"
#include "dsi/builders/VerticalRangeBuilder.h"
#include "vu3710api/vusdo/builders/RuleTesting.h"
#include "vusdo/builders/BuilderFactories.h"
#include "vusdo/builders/GreaterThanZeroBuilder.h"

namespace {

using namespace builders_test;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;

// Serves both as an input and as the "error expected" mark in the tables. NaN compares unequal to
// itself, so the tests must look for the mark with std::isnan, not with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

constexpr int32_t kVerticalRange = 1250001;
constexpr int32_t kVerticalOffset = 1250002;
constexpr int32_t kProbeAttenuation = 1250004;
constexpr int32_t kMaxInputFrequency = 1250006;

// The literals exceed the int32_t maximum, so they are written unsigned and cast to negative
// codes. The long constant texts in the tables spell the same values: 0x80000000 + 0x3FFA0000 +
// 0x4000 + 116 is 0xBFFA4074, and 117 gives 0xBFFA4075.
constexpr int32_t kInvalidAttributeValue = static_cast<int32_t>(0xBFFA9126u);
constexpr int32_t kRangeTooLarge = static_cast<int32_t>(0xBFFA4074u);
constexpr int32_t kOffsetOutOfRange = static_cast<int32_t>(0xBFFA4075u);

// The expected error of a case: code, error constant, header, line and the
// usages after the attribute's identity (channel "0").
struct ExpectedError {
    int32_t code = 0;
    const char* constant = nullptr;
    const char* header = nullptr;
    int line = 0;
    std::vector<std::string> usages;
};

// Compares a raised error field by field. The entries must match in number and order: identifier,
// channel "0", then the usages of the case. The file is matched by its ending, so a leading
// directory does not matter.
void expectError(const RaisedError& error, uint32_t identifier, const ExpectedError& expected) {
    EXPECT_EQ(error.code, expected.code);
    EXPECT_EQ(error.errorConstant, expected.constant);
    EXPECT_THAT(error.file, EndsWith(expected.header));
    EXPECT_EQ(error.line, expected.line);
    EXPECT_EQ(error.component, "vu3710api");
    EXPECT_EQ(error.translator, "mxlator_vu3710API");
    std::vector<std::string> entries{identifierUsage(identifier), channelUsage("0")};
    entries.insert(entries.end(), expected.usages.begin(), expected.usages.end());
    EXPECT_THAT(error.entries, ElementsAreArray(entries));
}

// The shared checks' errors: the caller's code 0xBFFA9126, constant "error".
ExpectedError checkError(int line, std::vector<std::string> usages) {
    // The position tells which check refused the value: 23 for zero or nearly zero, 35 for NaN and
    // minus infinity, 48 for a finite negative value. It is compared exactly, so moving those
    // checks within their source breaks these cases even when the behaviour stays the same.
    return {kInvalidAttributeValue, "error", "dsi/builders/BuilderUtils", line, std::move(usages)};
}

std::string invalid(const std::string& text) {
    return doubleUsage("kUsageTypeInvalidValue", text);
}

// The desired range divided by the probe attenuation is the range needed at the input. The
// smallest allowed setting that covers it is written, and that setting times the attenuation
// becomes the coerced value: 4 with probe 10 needs 0.4, picks 0.5 and coerces to 5.
TEST(VerticalRangeBuilder, RoundsUpToAnAllowedRangeAtTheInput) {
    struct Case {
        double probe;
        double desired;
        double setting;  // NaN when an error is expected
        double coerced;
        ExpectedError error;
    };
    // The cases with 1e-13 need a tolerance: compared strictly, 0.5 * (1 + 1e-13) would move up to
    // 1 and 5 * (1 + 1e-13) would be refused. Desired 60 with probe 10 needs 6, above the largest
    // setting; the error then reports 60 as desired but the maximum 5 as it is at the input, not
    // multiplied by the probe. Plus infinity ends in the same error, while minus infinity is
    // stopped by the finite check.
    const std::vector<Case> cases = {
        {10, 4, 0.5, 5, {}},
        {10, 50, 5, 50, {}},
        {10, 2.5, 0.25, 2.5, {}},
        {10, 0.1, 0.25, 2.5, {}},
        {1, 5 * (1 + 1e-13), 5, 5, {}},
        {1, 0.5 * (1 + 1e-13), 0.5, 0.5, {}},
        {10,
         60,
         kNaN,
         0,
         {kRangeTooLarge,
          "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 116L)",
          "dsi/builders/VerticalRangeBuilder",
          58,
          {invalid("60.0"), doubleUsage("kUsageTypeMaxValue", "5.0")}}},
        {10,
         kInfinity,
         kNaN,
         0,
         {kRangeTooLarge,
          "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 116L)",
          "dsi/builders/VerticalRangeBuilder",
          58,
          {invalid("Infinity"), doubleUsage("kUsageTypeMaxValue", "5.0")}}},
        {10, 0, kNaN, 0, checkError(23, {invalid("0.0")})},
        {10, -1, kNaN, 0, checkError(48, {invalid("-1.0"), int32Usage("kUsageTypeMinValue", 0)})},
        {10, kNaN, kNaN, 0, checkError(35, {invalid("NaN")})},
        {10, -kInfinity, kNaN, 0, checkError(35, {invalid("-Infinity")})},
        // Positive but zero at the input within the tolerance: refused like 0
        // instead of passing with no setting committed.
        {1, std::ldexp(1.0, -41), kNaN, 0, checkError(23, {invalid("454.7473508864641e-15")})},
        {100, 1e-11, kNaN, 0, checkError(23, {invalid("10.0e-12")})},
    };
    // Registry, nodes and builder are created anew for each case, so no setting or coerced value
    // carries over to the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.desired << " V with probe " << c.probe);
        midt_test::SessionRegistry registry;
        TestAttribute<double> range(registry, kVerticalRange, 10.0, "0");
        TestNode<std::vector<double>> allowed{"Allowed vertical ranges", {0.25, 0.5, 1, 2.5, 5}};
        TestNode<double> probe{"Probe Attenuation Inode", c.probe};
        // -7 is not an allowed setting, so finding it after an error shows that the node was left
        // alone.
        TestNode<double> setting{"VerticalRangeSetting", -7.0};
        midt::Dependency root{"Verify Root Node"};
        dsi::VerticalRangeBuilder builder(root, range, allowed, probe, setting);
        ASSERT_EQ(builder.getName(), "VerticalRangeBuilder");
        range.setByUser(c.desired);

        if (!std::isnan(c.setting)) {
            root.resolve();
            // The setting must be exactly one of the allowed values. The coerced value is a
            // product, so it is compared with a tolerance of a few units in the last place.
            EXPECT_EQ(setting.value(), c.setting);
            EXPECT_DOUBLE_EQ(range.coerced(), c.coerced);
            continue;
        }
        // setByUser ran outside the capture: an unacceptable value is accepted there and refused
        // when the root resolves.
        expectError(captureRaised([&] { root.resolve(); }), kVerticalRange, c.error);
        EXPECT_EQ(setting.value(), -7.0) << "nothing is written on an error";
    }
}

// The limit is the maximum offset times the probe attenuation, here 1 * 10 = 10 V in both
// directions, and the setting written is the desired offset divided by the attenuation, so 3 V
// becomes 0.3.
TEST(VerticalOffsetBuilder, KeepsTheOffsetWithinTheScaledMaximum) {
    struct Case {
        double desired;
        double setting;  // NaN when an error is expected
        ExpectedError error;
    };
    const char* constant = "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 117L)";
    const char* header = "dsi/builders/VerticalOffsetBuilder";
    // Both limits are inclusive, and an excess of 1e-9 is already refused. The two sides are told
    // apart by position, 45 above and 53 below; the lower side also reports its limit, -10, under
    // the maximum usage. Plus infinity counts as too large, while NaN is caught by the shared
    // check.
    const std::vector<Case> cases = {
        {3, 0.3, {}},
        {10, 1, {}},
        {-10, -1, {}},
        {0, 0, {}},
        {10 + 1e-9,
         kNaN,
         {kOffsetOutOfRange,
          constant,
          header,
          45,
          {invalid("10.000000001"), doubleUsage("kUsageTypeMaxValue", "10.0")}}},
        {-10 - 1e-9,
         kNaN,
         {kOffsetOutOfRange,
          constant,
          header,
          53,
          {invalid("-10.000000001"), doubleUsage("kUsageTypeMaxValue", "-10.0")}}},
        {kInfinity,
         kNaN,
         {kOffsetOutOfRange,
          constant,
          header,
          45,
          {invalid("Infinity"), doubleUsage("kUsageTypeMaxValue", "10.0")}}},
        {kNaN, kNaN, checkError(35, {invalid("NaN")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.desired << " V");
        midt_test::SessionRegistry registry;
        TestAttribute<double> offset(registry, kVerticalOffset, 0.0, "0");
        TestNode<double> maximum{"Maximum Offset Inode", 1.0};
        TestNode<double> probe{"Probe Attenuation Inode", 10.0};
        TestNode<double> setting{"VerticalOffsetSetting", -7.0};
        midt::Dependency root{"Verify Root Node"};
        dsi::VerticalOffsetBuilder builder(root, offset, maximum, probe, setting);
        // The reported name is shorter than the class name, and the test holds it to that text.
        ASSERT_EQ(builder.getName(), "OffsetBuilder");
        offset.setByUser(c.desired);

        if (!std::isnan(c.setting)) {
            root.resolve();
            // The setting is a quotient, so it is compared with a small tolerance, unlike the
            // range setting, which comes from a list.
            EXPECT_DOUBLE_EQ(setting.value(), c.setting);
            continue;
        }
        expectError(captureRaised([&] { root.resolve(); }), kVerticalOffset, c.error);
        EXPECT_EQ(setting.value(), -7.0);
    }
}

// Zero selects the default bandwidth, -1 the largest allowed one, and another accepted value the
// smallest allowed bandwidth that is not below it: 100e6 gives 150e6 and 160e6 gives 400e6.
TEST(BandwidthBuilder, SelectsTheDefaultTheLargestOrTheNextAllowedBandwidth) {
    struct Case {
        double desired;
        double coerced;  // NaN when an error is expected
    };
    // 1e-13 counts as zero: it gives the default 150e6, where rounding up would give 20e6. -1 is
    // accepted as a special value, but -2 is refused.
    const Case cases[] = {
        {0, 150e6},     {1e-13, 150e6}, {-1, 400e6},    {160e6, 400e6},
        {100e6, 150e6}, {20e6, 20e6},   {150e6, 150e6}, {400e6, 400e6},
        {500e6, kNaN},  {kNaN, kNaN},   {-2, kNaN},     {kInfinity, kNaN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.desired << " Hz");
        midt_test::SessionRegistry registry;
        // This builder is given no setting node; its result is read from the attribute's coerced
        // value.
        TestAttribute<double> frequency(registry, kMaxInputFrequency, 0.0, "0");
        TestNode<std::vector<double>> allowed{"Allowed Bandwidths", {20e6, 150e6, 400e6}};
        TestNode<double> defaultBandwidth{"Default Bandwidth", 150e6};
        midt::Dependency root{"Verify Root Node"};
        dsi::BandwidthBuilder builder(root, frequency, allowed, defaultBandwidth);
        ASSERT_EQ(builder.getName(), "BandwidthBuilder");
        frequency.setByUser(c.desired);

        if (!std::isnan(c.coerced)) {
            root.resolve();
            EXPECT_EQ(frequency.coerced(), c.coerced);
            continue;
        }
        const RaisedError error = captureRaised([&] { root.resolve(); });
        // The text expected in the error is picked by the desired value. NaN cannot be found with
        // ==, so it is handled first; a new error case needs its own text here, or an empty one is
        // expected.
        std::string value = std::isnan(c.desired) ? "NaN" : "";
        if (c.desired == 500e6) value = "500.0e6";
        if (c.desired == -2) value = "-2.0";
        if (c.desired == kInfinity) value = "Infinity";
        // The four refused values share one error. It names 0 as the minimum although -1 is
        // accepted, and the largest allowed bandwidth as the maximum.
        expectError(error, kMaxInputFrequency,
                    {kInvalidAttributeValue,
                     "vumxl::kErrorInvalidAttributeValue",
                     "dsi/builders/BandwidthBuilder",
                     61,
                     {invalid(value), doubleUsage("kUsageTypeMinValue", "0.0"),
                      doubleUsage("kUsageTypeMaxValue", "400.0e6")}});
    }
}

// An accepted attenuation reaches the output node unchanged; a refused one raises an error and
// leaves the node as it was.
TEST(CheckGreaterThanZero, PassesOnlyFinitePositiveAttenuations) {
    struct Case {
        double desired;
        const char* text;  // the reported value; null when accepted
    };
    // 2^-44, about 5.7e-14, is positive but refused like zero, while 1e-11 passes, so the smallest
    // accepted value lies between them. Infinity is refused too, although it is greater than zero.
    const Case cases[] = {
        {10, nullptr},
        {1e-11, nullptr},
        {std::ldexp(1.0, -44), "56.843418860808015e-15"},
        {0, "0.0"},
        {-1, "-1.0"},
        {kNaN, "NaN"},
        {kInfinity, "Infinity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.desired);
        midt_test::SessionRegistry registry;
        TestAttribute<double> attenuation(registry, kProbeAttenuation, 1.0, "0");
        TestNode<double> output{"Probe Attenuation Inode", -7.0};
        midt::Dependency root{"Verify Root Node"};
        // The check is a free function, so an adapter ties it to the root, the attribute and the
        // output node. Resolving the root then runs it in the same way as the builder classes
        // above.
        auto builder =
            vusdo::makeBuilderAdapter(root, &vusdo::checkGreaterThanZero, attenuation, output);
        attenuation.setByUser(c.desired);

        if (c.text == nullptr) {
            root.resolve();
            EXPECT_EQ(output.value(), c.desired);
            continue;
        }
        // The bound is reported as the integer 0, while the refused value is reported as a double.
        expectError(captureRaised([&] { root.resolve(); }), kProbeAttenuation,
                    {kInvalidValue,
                     kInvalidValueConstant,
                     "vusdo/builders/GreaterThanZeroBuilder",
                     25,
                     {invalid(c.text), int32Usage("kUsageTypeValMustBeGreaterThan", 0)}});
        EXPECT_EQ(output.value(), -7.0);
    }
}

}  // namespace
