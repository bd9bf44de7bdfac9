/*
 * Checks how the attributes array of a configuration document becomes typed entries in a container
 * and is then handed on to be applied. A test's JSON is wrapped in a complete document, parsed
 * against the document schema and passed to the attribute parser, which asks the session's type
 * source how to read each value. Channels are mapped and terminal texts retargeted on the way. The
 * copier at the end records when it is called and how full the container is, so a test can tell a
 * finished import from one that stopped early. The container is then read back to compare values
 * and names.
 */
#include "impexp/parser/AttributeJSONParser.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "impexp/importexport/DocumentSchemas.h"
#include "impexp/importexport/FullyQualifiedAttributeValueRetargeter.h"
#include "impexp/importexport/ImportExportErrors.h"
#include "impexp/importexport/JSONAttributeContainer.h"
#include "impexp/importexport/JSONAttributeFacadeFactory.h"
#include "impexp/parser/JSONDocumentParser.h"
#include "impexp/parser/JSONStringParser.h"
#include "vuscope3710_aux/AuxTesting.h"

namespace {

using impexp::AttributeKey;
using Texts = std::vector<std::string>;

constexpr int32_t kInvalidSchema = static_cast<int32_t>(0xBFFA87B7u);

// Attribute ids of the session, by their value type.
constexpr int32_t kInt32 = 1150001;
constexpr int32_t kInt64 = 1150002;
constexpr int32_t kReal64 = 1150004;
constexpr int32_t kString = 1150005;
constexpr int32_t kSession = 1150011;
constexpr int32_t kBoolean = 1150013;
constexpr int32_t kAddr = 1150010;
// Its last two digits are not its type: SessionTypes answers 5, the text type, for this id.
constexpr int32_t kTerminal = 1150098;
constexpr int32_t kPerChannel = 1150020;  // int32 on DavuvB/0 only

// The session's attribute types: the id's last two digits, or as the
// exportable attribute information raises for keys it does not have.
class SessionTypes : public impexp::AttributeTypeGetterInterface {
  public:
    // Example: 1150013 gives 13 and 1150004 gives 4. The per-channel id is handled first because
    // the general check refuses a non-empty channel. Raising here is what ends an import for a key
    // that the session lacks.
    int32_t getType(const AttributeKey& key) override {
        if (key.id == kPerChannel) {
            if (key.channel == "DavuvB/0") return 1;
            impexp::raiseWithAttributeIdAndChannel(impexp::kExportableChannelUnknown, key.id,
                                                   key.channel.c_str());
        }
        if (key.id < 1150000 || key.id > 1150099 || !key.channel.empty()) {
            impexp::raiseWithAttributeId(impexp::kExportableAttributeUnknown, key.id);
        }
        return key.id == kTerminal ? 5 : key.id % 100;
    }
};

// Applies nothing to a session. It keeps the container's size at the moment of the call, which
// proves that the entries were stored before the copier ran.
class RecordingCopier : public impexp::ImportableAttributeCopierInterface {
  public:
    void copyFromContainer(impexp::AttributeFacadeFactoryInterface&,
                           impexp::JSONAttributeContainerInterface& container) override {
        ++calls;
        sizeAtCall = container.size();
    }
    int calls = 0;
    size_t sizeAtCall = 0;
};

class AttributeJSONParserTest : public ::testing::Test {
  protected:
    // The attributes text is inserted as raw JSON, so a test can supply wrong types. The session's
    // instruments are passed by their begin iterator alone and are paired by position, so that
    // list must be at least as long as the document's.
    void read(const std::string& attributes, std::map<std::string, std::string> channels = {},
              const Texts& documentInstruments = {}, const Texts& sessionInstruments = {}) {
        const std::string text =
            R"({"formatVersion": 1, "oldestCompatibleFormatVersion": 1, "timeStamp": "t",
                "session": {"channels": "", "optionString": ""},
                "generatedBy": {"name": "n", "version": "1.0.0f1"}, "devices": [],
                "attributes": )" +
            attributes + "}";
        const auto document = impexp::JSONStringParser(impexp::kDocumentSchema).parse(text.c_str());
        parser_.parseAttributes(document, std::move(channels), retargeters_,
                                documentInstruments.cbegin(), documentInstruments.cend(),
                                sessionInstruments.cbegin());
    }

    // T selects the type the value is read as, so a test names the C++ type behind the attribute,
    // such as unsigned short for a boolean.
    template <typename T>
    T valueOf(const AttributeKey& key) const {
        T value{};
        container_.getValue(key, value);
        return value;
    }

    SessionTypes types_;
    RecordingCopier copier_;
    // The order of these members matters: the container refers to entries_, the facade factory to
    // the container, and the parser takes the addresses of those before it. Clearing entries_
    // empties the container between two reads.
    impexp::AttributeEntryList entries_;
    impexp::JSONAttributeContainer container_{entries_};
    impexp::JSONAttributeFacadeFactory facades_{container_};
    impexp::AttributeValueRetargeterMap retargeters_;
    impexp::AttributeJSONParser parser_{&types_, nullptr, &copier_, &facades_, &container_};
};

// The copier runs even when there is nothing to copy, with an empty container.
TEST_F(AttributeJSONParserTest, EmptyArrayStillCallsTheCopier) {
    read("[]");
    EXPECT_EQ(copier_.calls, 1);
    EXPECT_EQ(copier_.sizeAtCall, 0u);
}

// The session decides the type, not the JSON: the integer 5 is stored as the double 5.0, and
// 4000000000, too large for a signed 32-bit integer, is kept as unsigned. Null is accepted for the
// address type 10.
TEST_F(AttributeJSONParserTest, ValuesTakeTheSessionsTypes) {
    read(R"([{"id": 1150001, "name": "A", "channel": "", "value": -7},
             {"id": 1150002, "name": "B", "channel": "", "value": 5000000000},
             {"id": 1150004, "name": "C", "channel": "", "value": 5},
             {"id": 1150005, "name": "D", "channel": "", "value": "text"},
             {"id": 1150011, "name": "E", "channel": "", "value": 4000000000},
             {"id": 1150013, "name": "F", "channel": "", "value": true},
             {"id": 1150010, "name": "G", "channel": "", "value": null},
             {"id": 1150003, "name": "H", "channel": "", "value": 1}])");
    EXPECT_EQ(copier_.calls, 1);
    // Eight entries go in and seven are stored: 1150003 resolves to type 3, which is skipped
    // without an error.
    EXPECT_EQ(copier_.sizeAtCall, 7u);
    EXPECT_EQ(valueOf<int>({kInt32, ""}), -7);
    EXPECT_EQ(valueOf<long>({kInt64, ""}), 5000000000L);
    EXPECT_EQ(valueOf<double>({kReal64, ""}), 5.0);
    EXPECT_EQ(valueOf<std::string>({kString, ""}), "text");
    EXPECT_EQ(valueOf<unsigned int>({kSession, ""}), 4000000000u);
    EXPECT_EQ(valueOf<unsigned short>({kBoolean, ""}), 1u);
    EXPECT_EQ(container_.getAttributeName({kBoolean, ""}), "F");
    EXPECT_EQ(container_.getAttributeType({kAddr, ""}), 10);
    EXPECT_FALSE(container_.hasAttribute({1150003, ""}));
}

TEST_F(AttributeJSONParserTest, OnlyTheLiteralTrueSetsABoolean) {
    // Both entries have the same key, and the later value is the one read back, so this result
    // shows that the number 1 does not count as true.
    read(R"([{"id": 1150013, "channel": "", "value": false},
             {"id": 1150013, "channel": "", "value": 1}])");
    EXPECT_EQ(valueOf<unsigned short>({kBoolean, ""}), 0u);
    for (const char* value : {"1", "\"true\"", "[true]", "null"}) {
        // Without this, the entries of earlier rounds would stay in the container and a value
        // could come from one of them.
        entries_.clear();
        read(std::string(R"([{"id": 1150013, "channel": "", "value": )") + value + "}]");
        EXPECT_EQ(valueOf<unsigned short>({kBoolean, ""}), 0u) << value;
    }
}

// A name is optional information: when it is absent or is a number, the entry is still imported,
// with an empty name.
TEST_F(AttributeJSONParserTest, MissingOrNonTextNamesReadEmpty) {
    read(R"([{"id": 1150001, "channel": "", "value": 1},
             {"id": 1150004, "name": 3, "channel": "", "value": 1.5}])");
    EXPECT_EQ(container_.getAttributeName({kInt32, ""}), "");
    EXPECT_EQ(container_.getAttributeName({kReal64, ""}), "");
}

// SessionTypes knows the per-channel id on DavuvB/0 only, so this import would raise if the
// document's DavuvA/0 were looked up unmapped. The empty channel needs no entry in the map.
TEST_F(AttributeJSONParserTest, ChannelsAreMappedOntoTheSession) {
    read(R"([{"id": 1150020, "channel": "DavuvA/0", "value": 3},
             {"id": 1150001, "channel": "", "value": 4}])",
         {{"DavuvA/0", "DavuvB/0"}, {"davuva/1", "DavuvB/1"}});
    EXPECT_EQ(valueOf<int>({kPerChannel, "DavuvB/0"}), 3);
    EXPECT_EQ(valueOf<int>({kInt32, ""}), 4);
}

TEST_F(AttributeJSONParserTest, KeysTheSessionLacksEndTheImportBeforeAnythingIsApplied) {
    auto raised = auxtest::raised([&] {
        // The first entry is valid and comes first, so the untouched copier shows that a later bad
        // key prevents even the good ones from being applied. Id 7 lies outside the range the
        // session knows.
        read(R"([{"id": 1150001, "channel": "", "value": 1},
                 {"id": 7, "channel": "", "value": 1}])");
    });
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA000Cu));
    raised = auxtest::raised([&] {
        // DavuvA/1 has no entry in the map, so the lookup does not arrive at DavuvB/0, and the
        // code for an unknown channel is raised instead of the one for an unknown attribute.
        read(R"([{"id": 1150020, "channel": "DavuvA/1", "value": 1}])", {{"DavuvA/0", "DavuvB/0"}});
    });
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA0020u));
    EXPECT_EQ(copier_.calls, 0);
}

TEST_F(AttributeJSONParserTest, ValuesOfAnotherTypeAreRefused) {
    // Besides plain type mismatches, the cases cover numbers that do not fit: 3000000000 exceeds
    // the 32-bit maximum of 2147483647, 1e30 and 18446744073709551615 exceed the signed 64-bit
    // range, and -1 has no unsigned form. The last two put the id itself out of range, so the
    // report names "id" instead of "value".
    const struct {
        const char* entry;
        const char* member;
    } cases[] = {
        {R"({"id": 1150001, "channel": "", "value": "7"})", "value"},
        {R"({"id": 1150001, "channel": "", "value": 1.5})", "value"},
        {R"({"id": 1150001, "channel": "", "value": 3000000000})", "value"},
        {R"({"id": 1150001, "channel": "", "value": []})", "value"},
        {R"({"id": 1150002, "channel": "", "value": 1e30})", "value"},
        {R"({"id": 1150002, "channel": "", "value": 18446744073709551615})", "value"},
        {R"({"id": 1150004, "channel": "", "value": "5"})", "value"},
        {R"({"id": 1150005, "channel": "", "value": 5})", "value"},
        {R"({"id": 1150011, "channel": "", "value": -1})", "value"},
        {R"({"id": 1150011, "channel": "", "value": {}})", "value"},
        {R"({"id": 3000000000, "channel": "", "value": 1})", "id"},
        {R"({"id": -3000000000, "channel": "", "value": 1})", "id"},
    };
    for (const auto& c : cases) {
        const auto raised = auxtest::raised([&] {
            // A valid entry is placed in front so that the refused one has index 1, which the
            // error path "#/attributes/1/" must show.
            read(std::string(R"([{"id": 1150001, "channel": "", "value": 1}, )") + c.entry + "]");
        });
        EXPECT_EQ(raised.code, kInvalidSchema) << c.entry;
        EXPECT_EQ(raised.errorConstant, "errors::invalidSchema");
        // A value that does not fit is reported in the same form as a schema violation: the rule's
        // path, the violation "type" and the place in the document.
        EXPECT_EQ(raised.entries,
                  (Texts{std::string("impexp_kUsageTypeSchemaRuleViolation=#/properties/attributes/"
                                     "items/properties/") +
                             c.member + "/string",
                         "impexp_kUsageTypeSchemaViolationType=type/string",
                         std::string("impexp_kUsageTypeSchemaErrorPath=#/attributes/1/") +
                             c.member + "/string"}))
            << c.entry;
    }
    EXPECT_EQ(copier_.calls, 0);
}

TEST_F(AttributeJSONParserTest, TextValuesAreRetargetedOnlyWithDocumentInstruments) {
    // Only the terminal id gets a retargeter; the string attribute carries the same text and
    // serves as the control.
    retargeters_.setRetargeter(
        kTerminal, std::make_shared<impexp::FullyQualifiedAttributeValueRetargeter>(false));
    const std::string entries = R"([{"id": 1150098, "channel": "", "value": " /DavuvA/TrigOut "},
                                    {"id": 1150005, "channel": "", "value": " /DavuvA/TrigOut "}])";
    read(entries, {}, {"DavuvA"}, {"DavuvB"});
    // Retargeting replaces the instrument and also drops the surrounding blanks, whereas the
    // string attribute keeps its text unchanged.
    EXPECT_EQ(valueOf<std::string>({kTerminal, ""}), "/DavuvB/TrigOut");
    EXPECT_EQ(valueOf<std::string>({kString, ""}), " /DavuvA/TrigOut ");
    entries_.clear();
    // The retargeter is still registered, but with no document instruments the text passes through
    // as it was, blanks included.
    read(entries);
    EXPECT_EQ(valueOf<std::string>({kTerminal, ""}), " /DavuvA/TrigOut ");
}

// The whole path from the header on: the document's device DavuvA and the session's DavuvB share
// model number 14096, and the aliases matched in this way become the instrument lists for
// retargeting. No list is passed by hand here.
TEST_F(AttributeJSONParserTest, HeaderCheckPairsTheDocumentAliasWithTheSessions) {
    const impexp::ConfigurationHeaderInfo header(
        "DavuvB", "", "", std::vector<impexp::DeviceInfo>{{"DavuvB", 14096}}, 1, 1);
    impexp::JSONDocumentParser documentParser(&header);
    documentParser.setValueRetargeter(
        kTerminal, std::make_shared<impexp::FullyQualifiedAttributeValueRetargeter>(false));
    const char* text =
        R"({"formatVersion": 1, "oldestCompatibleFormatVersion": 1, "timeStamp": "t",
            "session": {"channels": "", "optionString": ""},
            "generatedBy": {"name": "n", "version": "1.0.0f1"},
            "devices": [{"alias": "DavuvA", "modelNumber": 14096}],
            "attributes": [{"id": 1150098, "channel": "", "value": "/DavuvA/TrigOut"}]})";
    // parseHeader runs the attribute parser it is given, so this one call must also reach the
    // copier.
    documentParser.parseHeader(impexp::JSONStringParser(impexp::kDocumentSchema).parse(text),
                               {boost::make_shared<impexp::AttributeJSONParser>(
                                   &types_, nullptr, &copier_, &facades_, &container_)});
    EXPECT_EQ(copier_.calls, 1);
    EXPECT_EQ(valueOf<std::string>({kTerminal, ""}), "/DavuvB/TrigOut");
}

// Both entries are stored, but a lookup by key finds the first. It still has its own name and yet
// holds the value 2, so the second value was written into the first entry.
TEST_F(AttributeJSONParserTest, RepeatedEntriesWriteTheFirst) {
    read(R"([{"id": 1150001, "name": "first", "channel": "", "value": 1},
             {"id": 1150001, "name": "second", "channel": "", "value": 2}])");
    ASSERT_EQ(container_.size(), 2u);
    EXPECT_EQ(valueOf<int>({kInt32, ""}), 2);
    EXPECT_EQ(container_.getAttributeName({kInt32, ""}), "first");
}

}  // namespace
