// The embedded translator scripts, end to end through a translation session
// and the plain-text formatting.
#include <gtest/gtest.h>

#include <string>

#include "support/status/Exception.h"
#include "support/vumxl/Translate.h"
#include "support/vuxlator/Session.h"
#include "support/vuxlator/TranslatorTesting.h"

namespace {

using vutest::ContextStatus;
using vutest::OwnedStatus;

// The hexadecimal form in the trailing note is the same number: 0x00118C31 is 1150001. The JSON
// texts in the tests write attribute ids in decimal, so this is the id that appears there as
// 1150001.
constexpr uint32_t kNumberOfRecords = 1150001;  // 0x00118C31
// In decimal this is 1150004, the id that the JSON texts give both as an attribute and as the "id"
// of an enumeration type.
constexpr uint32_t kEnforceRealtime = 0x00118C34;

// A status raised by this library with ordered data written by write.
template <typename Write>
void raise(OwnedStatus& error, Write write) {
    // The code and its context are set before the ordered data is begun on the same status, so the
    // entries that write adds belong to this error.
    error.setCodeWithContext(-52005, VUERR_CONTEXT_CODE("vuapalerr_invalidParameter"));
    auto writer = vuxlator::json1::beginOrderedData("mxlator_vu3710API", error);
    write(writer);
}

// Two statuses are in play: error is the one being translated, status reports how the translation
// itself went. The tests pick parts of the text by flags: 1 gives the description of the code, 2
// the ordered data, 4 the debug items, and 3 the first two together.
std::string translate(const vuStatus& error, uint32_t langAde, uint32_t flags) {
    vuhtl::String out;
    OwnedStatus status;
    vumxl::translateStatusToText(error, langAde, flags, out, status);
    // A function that returns a value cannot use ASSERT_EQ, so a failed translation is recorded
    // here and the caller still gets whatever text there is.
    EXPECT_EQ(status.code, 0) << status.json;
    return vutest::text(out);
}

// Callers put "\n" before the part they look for, which ties the match to the start of a line
// after the first.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// GoogleTest builds a new fixture for each test, so the shipped files are installed again before
// each body runs.
class TranslatorScripts : public ::testing::Test {
  protected:
    TranslatorScripts() { share_.installShippedFiles(); }
    vutest::ShareTree share_;
};

TEST_F(TranslatorScripts, AttributeIdentifiersRenderAsShortNames) {
    OwnedStatus error;
    raise(error, [](auto& w) {
        w.addUsageUInt32("kUsageTypeAttributeId", kNumberOfRecords);
        // 0x12345 stands for an attribute without a short name: it must come out as hexadecimal
        // padded to eight digits, 0x00012345.
        w.addUsageUInt32("kUsageTypeAffectedAttribute", 0x12345);
        // A usage key without a term of its own is printed as it is, and its value is kept.
        w.addUsageString("kUsageTypeMadeUpKey", "as is");
        w.addUsageUInt32("kUsageTypeValue", 5);
    });
    const std::string text = translate(error, 0, 3);
    EXPECT_TRUE(text.starts_with("A parameter is invalid")) << text;
    EXPECT_TRUE(contains(text, "\nAttribute Id: Number of Records")) << text;
    EXPECT_TRUE(contains(text, "\nAffected attribute: 0x00012345")) << text;
    EXPECT_TRUE(contains(text, "\nkUsageTypeMadeUpKey: as is")) << text;
    EXPECT_TRUE(contains(text, "\nValue: 5")) << text;
}

TEST_F(TranslatorScripts, TypicalCoercionError) {
    OwnedStatus error;
    // 0xBFFA0010 does not fit a positive int32_t, so the cast turns it into the negative code
    // -1074135024.
    error.setCodeWithContext(static_cast<int32_t>(0xBFFA0010u), VUERR_CONTEXT_CODE("x"));
    auto writer = vuxlator::json1::beginOrderedData("mxlator_vu3710API", error);
    // This one call accounts for two lines of the result, "Property" with the attribute's short
    // name and "Channel Name" with the string.
    writer.addAttributeUsage(kNumberOfRecords, "0");
    writer.addUsageDouble("kUsageTypeInvalidValue", -5.0);
    writer.addUsageDouble("kUsageTypeMinValue", 1.0);
    // The writer is still in scope here, so the translation depends on the status being complete
    // after each add and not only once the writer is gone. The whole text is compared, which also
    // fixes the blank line after the description and the single decimal of the doubles.
    EXPECT_EQ(translate(error, 0, 0x4000000B),
              "The value is not valid for this attribute or parameter.\n\n"
              "Property: Number of Records\nChannel Name: 0\nInvalid Value: -5.0\n"
              "Minimum Value: 1.0");
}

TEST_F(TranslatorScripts, EnumerationsListsAndOtherEntries) {
    // One entry of each kind. A value is named through its enumeration's id, also inside a list:
    // 1, 0 and 7 become Enabled, Disabled and a plain 7, which has no name. Conflicting attributes
    // are named although their type is only "uint32_t", so there the usage key decides.
    const char* context =
        R"({"translator":"mxlator_vu3710API","translator_info":{"is_debug":"0","version":1,)"
        R"("ordered_data":[)"
        R"({"type":"usage","usage":"kUsageTypeValue","value":1,)"
        R"("value_type":{"type":"enum","id":1150004,"value_type":"int32_t"}},)"
        R"({"type":"usage","usage":"kUsageTypeValidValues","value":[1,0,7],)"
        R"("value_type":{"type":"enum","id":1150004,"value_type":"int32_t"}},)"
        R"({"type":"usage","usage":"kUsageTypeConflictingAttr","value":[1150001,1150004],)"
        R"("value_type":"uint32_t"},)"
        R"({"type":"elaboration","usage":"kSidlRepeatedTag"},)"
        R"({"type":"comment","comment":"not rendered"},)"
        R"({"type":"empty"},{"type":"header","usage":"kUsageTypeDevice"}]}})";
    ContextStatus error(-52005, context);
    const std::string text = translate(error, 0, 2);
    // The elaboration follows the previous text with no separator, the comment leaves no trace,
    // and the header is a bare term without a colon.
    EXPECT_EQ(text,
              "Value: Enabled\nValid Values: Enabled, Disabled, 7\n"
              "Conflicting Properties: Number of Records, Enforce Realtime"
              "Repeated DriverSetup tag.\n\nDevice");
    (void)kEnforceRealtime;
}

// Every enumeration that serves as an attribute value type names its values
// in error texts (a sample of attributes and values), and the class version
// attributes carry their own short names.
TEST_F(TranslatorScripts, EveryEnumerationNamesItsValues) {
    // The enumeration's id selects the names, not the value alone: 2 reads "Auto Trigger" under
    // 1250102, "Outside" under 1250504 and "Ground" under 1250003.
    const struct {
        uint32_t attribute;
        int32_t value;
        const char* name;
    } cases[] = {
        {1250012, 1001, "Hysteresis"},  {1250012, 1004, "Software"},
        {1250102, 2, "Auto Trigger"},   {1250018, 0, "Negative"},
        {1250014, 1001, "AC Plus HF Reject"}, {1150012, 1, "Leaving"},
        {1250402, 3, "Either"},         {1250503, 2, "Negative"},
        {1250303, 1, "Positive"},       {1250403, 1, "Less Than"},
        {1250504, 2, "Outside"},        {1150132, 0, "None"},
        {1250201, 1045, "1080p/24 Fps"}, {1250205, 5, "Line Number"},
        {1250204, 2, "Negative"},       {1250101, 1001, "Flex Res"},
        {1150071, 5, "Limit Bin Width"}, {1250003, 2, "Ground"},
        {1150107, 1, "Unbalanced Differential"}, {1150138, 1, "On Demand"},
    };
    for (const auto& c : cases) {
        // Unlike the context in the previous test, this one has neither "is_debug" nor "version",
        // so the scripts must manage without them.
        const std::string context =
            R"({"translator":"mxlator_vu3710API","translator_info":{"ordered_data":[)"
            R"({"type":"usage","usage":"kUsageTypeValue","value":)" +
            std::to_string(c.value) + R"(,"value_type":{"type":"enum","id":)" +
            std::to_string(c.attribute) + R"(,"value_type":"int32_t"}}]}})";
        ContextStatus error(-52005, context.c_str());
        EXPECT_EQ(translate(error, 0, 2), std::string("Value: ") + c.name)
            << c.attribute << " " << c.value;
    }

    const char* versions =
        R"({"translator":"mxlator_vu3710API","translator_info":{"ordered_data":[)"
        R"({"type":"usage","usage":"kUsageTypeConflictingAttr","value":[1050515,1050516],)"
        R"("value_type":"uint32_t"}]}})";
    ContextStatus error(-52005, versions);
    EXPECT_EQ(translate(error, 0, 2),
              "Conflicting Properties: Class Specification Major Version, "
              "Class Specification Minor Version");
}

TEST_F(TranslatorScripts, TermsFollowTheLanguage) {
    OwnedStatus error;
    raise(error, [](auto& w) { w.addUsageString("kUsageTypeChannelName", "0"); });
    // Languages 0 to 3 have their own term; 4, 5 and 9 must fall back to the English one instead
    // of failing.
    const struct {
        uint32_t language;
        const char* term;
    } cases[] = {
        {0, "Channel Name"}, {1, "Nom de la voie"}, {2, "Kanalname"},    {3, "チャンネル名"},
        {4, "Channel Name"}, {5, "Channel Name"},   {9, "Channel Name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(translate(error, c.language, 2), std::string(c.term) + ": 0");
    }
}

TEST_F(TranslatorScripts, JapaneseEnumerationNames) {
    const char* context =
        R"({"translator":"mxlator_vu3710API","translator_info":{"ordered_data":[)"
        R"({"type":"usage","usage":"kUsageTypeAttributeId","value":1150004,"value_type":"uint32_t"},)"
        R"({"type":"usage","usage":"kUsageTypeValue","value":0,)"
        R"("value_type":{"type":"enum","id":1150004,"value_type":"int32_t"}}]}})";
    ContextStatus error(-52005, context);
    // Only the terms and the enumeration's value are translated; the attribute's short name stays
    // English.
    EXPECT_EQ(translate(error, 3, 2), "属性ID: Enforce Realtime\n値: 無効");
}

TEST_F(TranslatorScripts, DebugItems) {
    OwnedStatus error;
    raise(error, [](auto& w) { w.addUsageString("kUsageTypeValue", "v"); });
    const std::string text = translate(error, 0, 4);
    // With flag 4 alone no description comes first. File and line depend on where the status was
    // raised, so only their labels are checked.
    EXPECT_TRUE(text.starts_with("Component: vu3710api\nFile: ")) << text;
    EXPECT_TRUE(contains(text, "\nLine: ")) << text;
    EXPECT_TRUE(contains(text, R"(rest_of_input_json: {)")) << text;
    EXPECT_TRUE(contains(text, R"("error_constant":"vuapalerr_invalidParameter")")) << text;
    // The ordered data must not show up again in the dump of the remaining input.
    EXPECT_FALSE(contains(text, "translator_info")) << text;
}

TEST_F(TranslatorScripts, StaticDescriptionsSearchTheLanguageDirectories) {
    // The two files describe different codes, one keyed in decimal and one in hexadecimal, so each
    // language below has a text for one code and lacks the other.
    share_.write("mierrors/vuDavuv/Korean/k.err",
                 vutest::errorDocument({{"-52005", "Korean text"}}));
    share_.write("mierrors/vuDavuv/French/f.err",
                 vutest::errorDocument({{"0xBFFA4001", "Interne"}}));
    ContextStatus platform(static_cast<int32_t>(0xBFFA9405u),
                           R"({"translator":"mxlator_vu3710API"})");
    // The status carries 0xBFFA9405, yet its description is the one filed under -52005. French has
    // no entry for that code, so the next check expects the English text.
    EXPECT_EQ(translate(platform, 4, 1), "Korean text");
    EXPECT_TRUE(translate(platform, 1, 1).starts_with("A parameter is invalid"));
    ContextStatus driver(static_cast<int32_t>(0xBFFA4001u),
                         R"({"translator":"mxlator_vu3710API"})");
    // This code is found under its own number. Nothing was written for German, language 2, so
    // English is expected there.
    EXPECT_EQ(translate(driver, 1, 1), "Interne");
    EXPECT_TRUE(translate(driver, 2, 1).starts_with("An internal error occurred in the driver, or a "
                                                    "library that the driver calls refused"));
}

TEST(TranslatorScriptsWithoutFiles, UndescribedCodes) {
    vutest::ShareTree share;  // nothing installed
    vuxlator::Session session;
    OwnedStatus status;
    // The text is allocated through the reallocation function passed in, and the holder takes over
    // the returned pointer.
    vuxlator::XlatorText text(session.getStaticDesc(-52005, "mxlator_vu3710API", 0,
                                                    &vuxlator::reallocWithStatus, nullptr, status));
    ASSERT_TRUE(text) << status.json;
    EXPECT_STREQ(text.get(), "Error description not found");
    // A code without a description is not an error: the caller gets the substitute text and a
    // status of 0.
    EXPECT_EQ(status.code, 0);
}

TEST(TranslatorScriptsWithoutFiles, OtherFormatsAreRefused) {
    vuxlator::Session session;
    OwnedStatus status;
    // A format name that is not supported gives no text at all, only a null pointer and the error
    // code in status.
    EXPECT_EQ(session.getDynamicDesc(R"({"translator":"mxlator_vu3710API"})", 0, "json2",
                                     &vuxlator::reallocWithStatus, nullptr, status),
              nullptr);
    EXPECT_EQ(status.code, vuerr::kTranslationFormatUnsupported);
}

}  // namespace
