/*
 * Checks that translators append their entries to one ordered_data array inside a status's JSON.
 * Each call of beginOrderedData looks at the text already in the status, creates what is absent
 * and returns a writer placed at the end of the array, so separate calls continue the same list.
 * If the text belongs to another translator or has an unexpected shape, the writer tests false and
 * the text stays as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/status/Status.h"

namespace vuerr {
namespace ordered_data_test {

namespace {

// Frees the status's text at the end of the scope, also when an ASSERT leaves the test early.
struct OwnedStatus : Status {
    ~OwnedStatus() { release(); }
};

TEST(OrderedData, SameTranslatorAppendsIntoOneArray) {
    OwnedStatus status;
    status.setCode(-1);
    vuxlator::json1::beginOrderedData("mxlator_vu3710API", status).addElaboration("kFirst");
    // The second call finds the array that the first one left and adds behind its entry. The empty
    // channel name adds no entry of its own, so the attribute usage yields one object here.
    vuxlator::json1::beginOrderedData("mxlator_vu3710API", status)
        .addComment("note")
        .addAttributeUsage(1150263, "");
    EXPECT_STREQ(status.json,
                 R"({"translator":"mxlator_vu3710API","translator_info":{"is_debug":"0",)"
                 R"("version":1,"ordered_data":[{"type":"elaboration","usage":"kFirst"},)"
                 R"({"type":"comment","comment":"note"},{"type":"usage",)"
                 R"("usage":"kUsageTypeAttributeIdentifier","value":1150263,)"
                 R"("value_type":"uint32_t"}]}})");

    const std::string before = status.json;
    // The text already names a different translator. The writer is false, and additions made
    // through it are ignored, so callers may chain them without a check.
    auto other = vuxlator::json1::beginOrderedData("mxlator_vuDavuv", status);
    EXPECT_FALSE(other);
    other.addElaboration("kIgnored");
    EXPECT_EQ(status.json, before);
}

TEST(OrderedData, CompletesAnExistingTranslatorInfo) {
    struct Case {
        const char* text;
        const char* expected;  // null: no writer
    };
    // An absent translator_info is created whole, and an existing one gets the new members in
    // front of its own, as "x" shows. An existing array is extended. A translator_info that is no
    // object, a translator that is no string and a root that is no object give no writer.
    const Case cases[] = {
        {R"({"translator":"t"})",
         R"({"translator":"t","translator_info":{"is_debug":"0","version":1,)"
         R"("ordered_data":[{"type":"empty"}]}})"},
        {R"({"translator":"t","translator_info":{"x":1}})",
         R"({"translator":"t","translator_info":{"is_debug":"0","version":1,)"
         R"("ordered_data":[{"type":"empty"}],"x":1}})"},
        {R"({"translator":"t","translator_info":{"ordered_data":[1]}})",
         R"({"translator":"t","translator_info":{"ordered_data":[1,{"type":"empty"}]}})"},
        {R"({"translator":"t","translator_info":"s"})", nullptr},
        {R"({"translator":1})", nullptr},
        {"[1]", nullptr},
    };
    for (const Case& c : cases) {
        OwnedStatus status;
        status.resetJson(c.text);
        auto writer = vuxlator::json1::beginOrderedData("t", status);
        if (!c.expected) {
            EXPECT_FALSE(writer) << c.text;
            EXPECT_STREQ(status.json, c.text);
            continue;
        }
        // The null key makes this an array element. Where it lands in the text shows where the
        // writer was placed.
        writer.addObject(nullptr).addStringMember("type", "empty").closeObject();
        ASSERT_TRUE(writer) << c.text;
        EXPECT_STREQ(status.json, c.expected);
    }
}

TEST(OrderedData, UsageWriters) {
    OwnedStatus status;
    auto writer = vuxlator::json1::beginOrderedData("t", status);
    const std::string prefix = status.json;
    writer.addUsageUInt32("kUsageTypeAttributeIdentifier", 1150263)
        .addAttributeUsage(7, "Channel \"1\"")
        .addAttributeUsage(8, nullptr)
        .addStringUsage("kUsageTypeValue", "v");
    ASSERT_TRUE(writer);
    const std::string json = status.json;
    // The prefix ends in "]}}", and entries go in ahead of those three closers, so the new text
    // starts three characters before the old end. Attribute 7 gives two entries, the second with
    // its quotes escaped, while the null name of 8 gives one.
    EXPECT_EQ(json.substr(prefix.size() - 3),
              R"({"type":"usage","usage":"kUsageTypeAttributeIdentifier","value":1150263,)"
              R"("value_type":"uint32_t"},)"
              R"({"type":"usage","usage":"kUsageTypeAttributeIdentifier","value":7,)"
              R"("value_type":"uint32_t"},)"
              R"({"type":"usage","usage":"kUsageTypeChannelName","value":"Channel \"1\"",)"
              R"("value_type":"string"},)"
              R"({"type":"usage","usage":"kUsageTypeAttributeIdentifier","value":8,)"
              R"("value_type":"uint32_t"},)"
              R"({"type":"usage","usage":"kUsageTypeValue","value":"v","value_type":"string"}]}})");
}

}  // namespace

}  // namespace ordered_data_test
}  // namespace vuerr
