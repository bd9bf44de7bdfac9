/*
 * Checks the extra data attached to a raised error and the header record of a configuration
 * document. A helper throws with a given writer, catches the error, parses its status text as JSON
 * and returns the ordered data, so the tests see what a reader of the status would see. The header
 * test needs no error and stands apart.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <limits>
#include <string>

#include "impexp/importexport/ConfigurationHeaderInfo.h"
#include "vuscope3710_aux/AuxTesting.h"

namespace {

// Raises with the given elaborations and hands back the ordered data.
template <typename Write>
rapidjson::Document orderedDataOf(Write&& write) {
    rapidjson::Document document;
    try {
        // The callback writes its entries into the error's status, and they come back below from
        // the JSON text of that status.
        vuerr::throwError(-1, VUERR_CONTEXT(test), write);
    } catch (const vuerr::ExceptionBase& error) {
        document.Parse(error.status().jsonText());
    }
    EXPECT_FALSE(document.HasParseError());
    rapidjson::Document data;
    // A deep copy into the result's own allocator is needed, because the parsed values belong to
    // the local document and end with it.
    data.CopyFrom(document["translator_info"]["ordered_data"], data.GetAllocator());
    return data;
}

TEST(Elaborations, NumbersKeepTheirTypesAndOrder) {
    const auto data = orderedDataOf([](vuxlator::json1::OrderedDataWriter& writer) {
        writer.addInt32Usage("kUsageTypeInvalidValue", 3)
            .addUsageUInt64("kUsageTypeMinValue", 5)
            .addUsageUInt32("kUsageTypeAttributeId", 4000000000u)
            .addUsageUInt64("kUsageTypeMaxValue", std::numeric_limits<uint64_t>::max());
    });
    ASSERT_EQ(data.Size(), 4u);
    EXPECT_EQ(std::string(data[0]["type"].GetString()), "usage");
    EXPECT_EQ(data[0]["value"].GetInt(), 3);
    EXPECT_EQ(std::string(data[0]["value_type"].GetString()), "int32_t");
    EXPECT_EQ(std::string(data[1]["usage"].GetString()), "kUsageTypeMinValue");
    // 64-bit numbers are written as strings whatever their size, even 5, since many JSON readers
    // hold numbers as doubles and lose digits above 2^53. The 32-bit types stay JSON numbers.
    ASSERT_TRUE(data[1]["value"].IsString());
    EXPECT_EQ(std::string(data[1]["value"].GetString()), "5");
    EXPECT_EQ(std::string(data[1]["value_type"].GetString()), "uint64_t");
    EXPECT_EQ(data[2]["value"].GetUint(), 4000000000u);
    EXPECT_EQ(std::string(data[2]["value_type"].GetString()), "uint32_t");
    // The largest value, 2^64 - 1, keeps all twenty digits.
    EXPECT_EQ(std::string(data[3]["value"].GetString()), "18446744073709551615");
}

// Quotes and backslashes must survive the trip through JSON. A comment entry has its text under
// "comment" and carries neither a value nor a value type.
TEST(Elaborations, CommentsAndQuotedTexts) {
    const auto data = orderedDataOf([](vuxlator::json1::OrderedDataWriter& writer) {
        writer.addComment("a \"quoted\" comment").addUsageString("kUsageTypeChannelName", "CH\"0\\");
    });
    ASSERT_EQ(data.Size(), 2u);
    EXPECT_EQ(std::string(data[0]["type"].GetString()), "comment");
    EXPECT_EQ(std::string(data[0]["comment"].GetString()), "a \"quoted\" comment");
    EXPECT_FALSE(data[0].HasMember("value"));
    EXPECT_FALSE(data[0].HasMember("value_type"));
    EXPECT_EQ(std::string(data[1]["value"].GetString()), "CH\"0\\");
    EXPECT_EQ(std::string(data[1]["value_type"].GetString()), "string");
}

TEST(ConfigurationHeaderInfo, CopiesWhatItIsGiven) {
    std::vector<impexp::DeviceInfo> devices{{"PXI1Slot2", 0x3710}};
    const impexp::ConfigurationHeaderInfo header("PXI1Slot2", "", "Simulate=1", devices, 1, 1);
    // The header must own its device list: emptying the caller's vector leaves the header's entry
    // in place.
    devices.clear();
    EXPECT_EQ(header.resourceName, "PXI1Slot2");
    EXPECT_EQ(header.channels, "");
    EXPECT_EQ(header.optionString, "Simulate=1");
    ASSERT_EQ(header.devices.size(), 1u);
    EXPECT_EQ(header.devices[0].alias, header.resourceName);
    EXPECT_EQ(header.devices[0].modelNumber, 0x3710);
    EXPECT_EQ(header.formatVersion, 1);
    EXPECT_EQ(header.oldestCompatibleFormatVersion, 1);
}

}  // namespace
