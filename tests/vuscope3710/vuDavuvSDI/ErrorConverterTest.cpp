// Device statuses turned into IVI codes and error information.
#include "vuDavuvSDI/ErrorConverter.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "vuscope3710/DriverSessionTesting.h"

namespace {

// Hex codes with the top bit set are unsigned literals, and putting them into a signed field in
// braces would be a narrowing error. The cast keeps the bits: 0xBFFA9400 becomes -1074097152.
constexpr int32_t code32(uint32_t code) {
    return static_cast<int32_t>(code);
}

class ErrorConverter : public vutest::DriverSessionTest {
  protected:
    void SetUp() override {
        DriverSessionTest::SetUp();
        // This descriptor is the text that the tests later look for in the elaboration.
        ASSERT_EQ(Ivi_SetAttributeViString(vi_, "", 1050304, 0, "PXI1Slot2"), VI_SUCCESS);
    }
    vutest::RecordedError recorded() { return takeError(vi_); }
};

// Covers mapped and unmapped codes. In the first two cases the distance from -52000 carries over:
// -52005 lies 5 beyond it and gives 0xBFFA9405. The third is replaced by a different code, and the
// last three, a warning among them, pass through unchanged.
TEST_F(ErrorConverter, CodesAreMappedOrKept) {
    const struct {
        int32_t in;
        int32_t out;
    } cases[] = {
        {-52000, code32(0xBFFA9400u)},
        {-52005, code32(0xBFFA9405u)},
        {code32(0xBFFA8117u), code32(0xBFFA2003u)},
        {code32(0xBFFA8602u), code32(0xBFFA8602u)},
        {code32(0xBFFF003Cu), code32(0xBFFF003Cu)},
        {0x3FFA4000, 0x3FFA4000},
    };
    for (const auto& c : cases) {
        vutest::ContextStatus status(c.in, "{}");
        // The result is both returned and written back into the status, so the two must agree.
        EXPECT_EQ(vuscopesdi::convertStatus(vi_, status), c.out) << c.in;
        EXPECT_EQ(status.code, c.out);
        const vutest::RecordedError r = recorded();  // recorded, warnings too
        EXPECT_EQ(r.primary, c.out) << c.in;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix check.
        EXPECT_EQ(r.elaboration.rfind("Device: PXI1Slot2\n", 0), 0u) << r.elaboration;
    }
}

TEST_F(ErrorConverter, SuccessTouchesNothing) {
    const int calls = IviStandIn_CallCount("Ivi_SetErrorInfo");
    vutest::ContextStatus status(0, nullptr);
    EXPECT_EQ(vuscopesdi::convertStatus(vi_, status), 0);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_SetErrorInfo"), calls);
}

// A code outside the driver's own ranges becomes 0xBFFA4001, and the original code moves into a
// one-element array with its context. The escaped quotes in the source text must survive the
// nesting, or the result would no longer parse.
TEST_F(ErrorConverter, ForeignErrorIsNested) {
    vutest::ContextStatus status(-200, R"({"source":"other \"lib\""})");
    EXPECT_EQ(vuscopesdi::convertStatus(vi_, status), code32(0xBFFA4001u));
    ASSERT_NE(status.jsonText(), nullptr);
    rapidjson::Document json;
    json.Parse(status.jsonText());
    ASSERT_TRUE(json.IsObject()) << status.jsonText();
    ASSERT_TRUE(json.HasMember("nested_error"));
    const rapidjson::Value& nested = json["nested_error"];
    ASSERT_TRUE(nested.IsArray());
    ASSERT_EQ(nested.Size(), 1u);
    EXPECT_EQ(nested[0]["code"].GetInt(), -200);
    EXPECT_STREQ(nested[0]["source"].GetString(), "other \"lib\"");
}

// Text that is not a JSON object cannot be embedded without breaking the outer document, so just
// the code is nested.
TEST_F(ErrorConverter, ForeignContextThatIsNotJsonStillNests) {
    vutest::ContextStatus status(-201, nullptr);
    status.resetJson("not json");
    EXPECT_EQ(vuscopesdi::convertStatus(vi_, status), code32(0xBFFA4001u));
    rapidjson::Document json;
    json.Parse(status.jsonText());
    ASSERT_TRUE(json.IsObject()) << status.jsonText();
    EXPECT_EQ(json["nested_error"][0]["code"].GetInt(), -201);

    // Blanks and line ends around an object do not disqualify it: its member is kept.
    vutest::ContextStatus spaced(-202, " {\"a\":1}\r\n");
    EXPECT_EQ(vuscopesdi::convertStatus(vi_, spaced), code32(0xBFFA4001u));
    json.Parse(spaced.jsonText());
    ASSERT_TRUE(json.IsObject()) << spaced.jsonText();
    EXPECT_EQ(json["nested_error"][0]["a"].GetInt(), 1);
}

// The code is added to the nested object only if that object has none: -1234 comes from the
// status, while -6 from the text wins over the status code -5. A second nesting into the same
// target is refused.
TEST(NestedError, AddsTheCodeOnceAndNestsOnlyOnce) {
    vutest::ContextStatus target(code32(0xBFFA4001u), R"({"file":"x"})");
    vutest::ContextStatus detail(-1234, nullptr);
    ASSERT_TRUE(vuscopesdi::appendNestedError(target, detail));
    rapidjson::Document json;
    json.Parse(target.jsonText());
    ASSERT_TRUE(json.IsObject()) << target.jsonText();
    EXPECT_STREQ(json["file"].GetString(), "x");
    EXPECT_EQ(json["nested_error"][0]["code"].GetInt(), -1234);
    vutest::ContextStatus withCode(-5, R"({"code":-6})");
    vutest::ContextStatus other(code32(0xBFFA4001u), "{}");
    ASSERT_TRUE(vuscopesdi::appendNestedError(other, withCode));
    json.Parse(other.jsonText());
    EXPECT_EQ(json["nested_error"][0]["code"].GetInt(), -6);  // its own code is kept
    EXPECT_FALSE(vuscopesdi::appendNestedError(other, detail));
}

TEST_F(ErrorConverter, FirstLineNamesTheDevice) {
    vutest::ContextStatus status(code32(0xBFFA8602u), "{}");
    vuscopesdi::convertStatus(vi_, status);
    const std::string elaboration = recorded().elaboration;
    // Without a line break this would take the whole text, which is why the break is checked
    // separately below.
    const std::string firstLine = elaboration.substr(0, elaboration.find('\n'));
    EXPECT_NE(firstLine.find("PXI1Slot2"), std::string::npos) << elaboration;
    EXPECT_NE(elaboration.find('\n'), std::string::npos);
}

// The byte 0xE9 is outside ASCII. The device line is dropped as a whole, not just the one byte,
// and the error itself is still recorded.
TEST_F(ErrorConverter, NonAsciiDescriptorGivesNoDeviceLine) {
    ASSERT_EQ(Ivi_SetAttributeViString(vi_, "", 1050304, 0, "PXI\xe9Slot2"), VI_SUCCESS);
    vutest::ContextStatus status(code32(0xBFFA8602u), "{}");
    vuscopesdi::convertStatus(vi_, status);
    const vutest::RecordedError r = recorded();
    const std::string elaboration = r.elaboration;
    EXPECT_EQ(r.primary, code32(0xBFFA8602u));
    EXPECT_EQ(elaboration.find("Slot2"), std::string::npos) << elaboration;
}

// The return value follows the latest status, but the session keeps the error recorded first.
TEST_F(ErrorConverter, FirstErrorOfACallChainIsKept) {
    vutest::ContextStatus first(code32(0xBFFA8602u), "{}");
    vutest::ContextStatus second(-52000, "{}");
    vuscopesdi::convertStatus(vi_, first);
    EXPECT_EQ(vuscopesdi::convertStatus(vi_, second), code32(0xBFFA9400u));
    EXPECT_EQ(recorded().primary, code32(0xBFFA8602u));
}

}  // namespace

namespace {

TEST_F(ErrorConverter, ForeignErrorWithoutContextIsNested) {
    vuerr::Status status;
    status.code = -200;
    EXPECT_EQ(vuscopesdi::convertStatus(vi_, status), code32(0xBFFA4001u));
    // Nesting attaches text to a status, so this plain one is released by hand.
    status.release();
}

}  // namespace
