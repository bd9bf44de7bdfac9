// The checked conversion to an operation's parameter type: every arithmetic
// and enumeration pair either keeps the value or refuses it with 0xBFFA0010;
// nothing is cut, saturated or rounded away on the way.
#include "vusdo/builders/CheckedConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "support/status/Exception.h"

namespace {

// Runs checkedConvert over two sets of value and target type pairs, one that must be refused and
// one that must come back equal. The refusals are rows of Refused whose stored conversions are
// called in a loop, so a pair that wrongly passes is reported and the loop goes on. The three
// enumerations supply a wide, a narrow and an unfixed underlying type.
enum class Wide : int32_t { Small = 7, Large = 300, Negative = -1 };
enum class Narrow : uint8_t { Seven = 7 };
enum Plain { kPlainTwo = 2 };

// std::function hides the target type, so conversions to uint8_t, float and bool fit one array.
// The converted result is dropped because the throw is what counts.
struct Refused {
    const char* what;
    std::function<void()> convert;
    const char* maximum;  // "kUsageTypeMaxValue" as the error's JSON writes it
};

TEST(CheckedConversionTest, AValueTheTargetCannotHoldIsRefused) {
    using vusdo::checkedConvert;
    const double huge = 1e300;
    // The expected maximum belongs to the target's underlying type, not to its largest enumerator:
    // Narrow reports 255 although Seven is 7. For integers going into floating point it is the end
    // of the gapless range, 2^53 for double and 2^24 for float, so 16777217 fails by one.
    const Refused cases[] = {
        {"enumeration into a narrower integer", [] { checkedConvert<uint8_t>(Wide::Large); }, "\"255\""},
        {"negative enumeration into unsigned", [] { checkedConvert<uint32_t>(Wide::Negative); }, "\"4294967295\""},
        {"integer into a narrower enumeration", [] { checkedConvert<Narrow>(300); }, "\"255\""},
        {"enumeration into a narrower enumeration", [] { checkedConvert<Narrow>(Wide::Large); }, "\"255\""},
        {"double beyond float", [huge] { checkedConvert<float>(huge); }, "\"340.28234663852886e36\""},
        {"negative double beyond float", [huge] { checkedConvert<float>(-huge); }, "\"340.28234663852886e36\""},
        {"integer 2 into bool", [] { checkedConvert<bool>(2); }, "\"1\""},
        {"integer -1 into bool", [] { checkedConvert<bool>(int64_t{-1}); }, "\"1\""},
        {"unsigned 256 into bool", [] { checkedConvert<bool>(256u); }, "\"1\""},
        {"enumeration 2 into bool", [] { checkedConvert<bool>(kPlainTwo); }, "\"1\""},
        {"64-bit integer a double holds only rounded",
         [] { checkedConvert<double>((int64_t{1} << 53) + 1); }, "\"9.007199254740992e15\""},
        {"32-bit integer a float holds only rounded", [] { checkedConvert<float>(16777217); }, "\"16.777216e6\""},
        {"integer into a narrower integer", [] { checkedConvert<uint16_t>(0x10005); }, "\"65535\""},
        {"largest unsigned into signed", [] { checkedConvert<int64_t>(UINT64_MAX); }, "\"9223372036854775807\""},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.convert();
            ADD_FAILURE() << "the value passed";
        } catch (const vuerr::ExceptionBase& error) {
            EXPECT_EQ(error.code(), static_cast<int32_t>(0xBFFA0010u));
            // Building a std::string from a null pointer is undefined, hence the test first.
            const std::string json = error.status().jsonText() ? error.status().jsonText() : "";
            EXPECT_NE(json.find("kUsageTypeInvalidValue"), std::string::npos) << json;
            // The searched text runs from the key straight into its value, so the number must
            // belong to the maximum entry and not to another one.
            EXPECT_NE(json.find(std::string("kUsageTypeMaxValue\",\"value\":") + c.maximum),
                      std::string::npos)
                << json;
        }
    }
}

TEST(CheckedConversionTest, AValueTheTargetHoldsPassesUnchanged) {
    using vusdo::checkedConvert;
    EXPECT_EQ(checkedConvert<uint8_t>(Wide::Small), 7);
    EXPECT_EQ(checkedConvert<Narrow>(7), Narrow::Seven);
    EXPECT_EQ(checkedConvert<Narrow>(Wide::Small), Narrow::Seven);
    EXPECT_EQ(checkedConvert<Wide>(uint8_t{7}), Wide::Small);
    EXPECT_EQ(checkedConvert<int32_t>(kPlainTwo), 2);
    EXPECT_TRUE(checkedConvert<bool>(1));
    EXPECT_FALSE(checkedConvert<bool>(uint64_t{0}));
    EXPECT_EQ(checkedConvert<int32_t>(true), 1);
    EXPECT_EQ(checkedConvert<double>(false), 0.0);
    EXPECT_EQ(checkedConvert<float>(1.5), 1.5f);
    EXPECT_EQ(checkedConvert<float>(static_cast<double>(std::numeric_limits<float>::max())),
              std::numeric_limits<float>::max());
    // Infinity passes as infinity, although the finite 1e300 is refused.
    EXPECT_EQ(checkedConvert<float>(std::numeric_limits<double>::infinity()),
              std::numeric_limits<float>::infinity());
    // NaN compares unequal to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(checkedConvert<float>(std::nan(""))));
    EXPECT_EQ(checkedConvert<double>(1.5f), 1.5);
    EXPECT_EQ(checkedConvert<double>(int64_t{1} << 53), 9007199254740992.0);
    // 2^63 lies far above 2^53 but is a power of two, so a double holds it exactly: exactness
    // decides, not size.
    EXPECT_EQ(checkedConvert<double>(uint64_t{1} << 63), 9223372036854775808.0);
    EXPECT_EQ(checkedConvert<float>(16777216), 16777216.0f);
    EXPECT_EQ(checkedConvert<uint16_t>(65535), 65535);
    EXPECT_EQ(checkedConvert<int8_t>(int64_t{-128}), -128);
}

}  // namespace
