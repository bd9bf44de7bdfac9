/*
 * Checks how JSON text becomes a document, and which error each stage of JSONStringParser raises.
 * A null pointer is refused first, then text that is not a single JSON value or is nested too
 * deeply, and finally a document that breaks the schema given to the constructor. The helpers
 * build a complete document around a given attributes value, so a test can vary that part while
 * the header stays valid. The last test applies the separate header and attributes schemas to the
 * two halves.
 */
#include "impexp/parser/JSONStringParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "impexp/importexport/DocumentSchemas.h"
#include "vuscope3710_aux/AuxTesting.h"

namespace json_string_parser_test {

namespace {

using Texts = std::vector<std::string>;

constexpr int32_t kNullPointer = static_cast<int32_t>(0xBFFA9053u);
constexpr int32_t kCorrupted = static_cast<int32_t>(0xBFFA87B6u);
constexpr int32_t kInvalidSchema = static_cast<int32_t>(0xBFFA87B7u);

// Holds members without the enclosing braces, so that they can be wrapped alone as a header or be
// followed by an attributes member.
const char* const kHeaderMembers =
    R"("formatVersion": 1, "oldestCompatibleFormatVersion": 1, "timeStamp": "2026-01-02T03:04:05",
       "session": {"resourceName": "DavuvA", "channels": "", "optionString": "Simulate=1"},
       "generatedBy": {"name": "libvuscope3710_aux.so.1.0.0", "version": "1.0.0f1"},
       "devices": [{"alias": "DavuvA", "modelNumber": 14096}])";

// The attributes text is inserted as it stands, which lets tests pass arrays that are too deep or
// break the schema.
std::string documentWith(const std::string& attributes) {
    return std::string("{") + kHeaderMembers + ", \"attributes\": " + attributes + "}";
}

class JSONStringParserTest : public ::testing::Test {
  protected:
    // One parser handles many texts within a test, so a refused text must not influence the next
    // parse.
    impexp::JSONStringParser parser_{impexp::kDocumentSchema};
};

TEST_F(JSONStringParserTest, NullTextIsANullPointer) {
    const auto raised = auxtest::raised([&] { parser_.parse(nullptr); });
    EXPECT_EQ(raised.code, kNullPointer);
    EXPECT_EQ(raised.errorConstant, "vumxl::kErrorNULLPtr");
    EXPECT_EQ(raised.file, "impexp/parser/JSONStringParser");
    EXPECT_EQ(raised.line, 54);
    EXPECT_EQ(raised.entries, Texts{"comment:Invalid JSON File!!!"});
}

TEST_F(JSONStringParserTest, TextsThatAreNotOneJsonValueAreCorrupted) {
    // A million open brackets would exhaust the stack of a parser that recurses per level, so the
    // depth has to be limited before or during parsing.
    const std::string deep(1000000, '[');
    // The root object adds one level to the 64 arrays, giving 65, one above the limit.
    const std::string tooDeep = documentWith(std::string(64, '[') + std::string(64, ']'));
    for (const std::string& text :
         {std::string(""), std::string(" \t\r\n"), std::string("{}{}"), std::string("{\"a\":}"),
          std::string("{\"a\":1,}"), std::string("/*c*/{}"), std::string("{\"a\":NaN}"),
          std::string("\f{}"), documentWith("[]") + "x", deep, tooDeep}) {
        const auto raised = auxtest::raised([&] { parser_.parse(text.c_str()); });
        // The text is cut for the message because one sample is a million characters long.
        EXPECT_EQ(raised.code, kCorrupted) << text.substr(0, 40);
        EXPECT_EQ(raised.errorConstant, "errors::corruptedFormat");
        EXPECT_EQ(raised.line, 78);
        EXPECT_EQ(raised.entries, Texts{"comment:Invalid JSON File!!!"});
    }
}

TEST_F(JSONStringParserTest, NestingUpToTheLimitIsAccepted) {
    // root, attributes array, entry object: 61 more levels make 64.
    const std::string value = std::string(61, '[') + std::string(61, ']');
    const auto document = parser_.parse(
        documentWith(R"([{"id": 1, "channel": "", "value": )" + value + "}]").c_str());
    EXPECT_TRUE((*document)["attributes"][0]["value"].IsArray());
    // Brackets inside strings do not count, and an escaped quote does not end a string. What
    // remains is the outer array, the object and the inner array, hence 3.
    EXPECT_EQ(impexp::jsonNestingDepth(R"(["[[[{", "\"[[", {"a": [1]}])"), 3u);
    // Unmatched closing brackets must not take the depth below zero; otherwise the final opening
    // bracket would still leave it negative and the result would not be 1.
    EXPECT_EQ(impexp::jsonNestingDepth("]]]["), 1u);
}

// The three entries give the place in the schema, the violated keyword and the place in the
// document. A wrong type points at the member itself, as in #/attributes/0/id, while a missing
// member points at the object that lacks it.
TEST_F(JSONStringParserTest, SchemaViolationsNameRuleKeywordAndLocation) {
    const struct {
        std::string text;
        Texts entries;
    } cases[] = {
        {"[]",
         {"impexp_kUsageTypeSchemaRuleViolation=#/string",
          "impexp_kUsageTypeSchemaViolationType=type/string",
          "impexp_kUsageTypeSchemaErrorPath=#/string"}},
        {R"({"formatVersion": 1})",
         {"impexp_kUsageTypeSchemaRuleViolation=#/string",
          "impexp_kUsageTypeSchemaViolationType=required/string",
          "impexp_kUsageTypeSchemaErrorPath=#/string"}},
        {documentWith(R"([{"id": "7", "channel": "", "value": 1}])"),
         {"impexp_kUsageTypeSchemaRuleViolation=#/properties/attributes/items/properties/id/string",
          "impexp_kUsageTypeSchemaViolationType=type/string",
          "impexp_kUsageTypeSchemaErrorPath=#/attributes/0/id/string"}},
        {documentWith(R"([{"id": 7, "value": 1}])"),
         {"impexp_kUsageTypeSchemaRuleViolation=#/properties/attributes/items/string",
          "impexp_kUsageTypeSchemaViolationType=required/string",
          "impexp_kUsageTypeSchemaErrorPath=#/attributes/0/string"}},
    };
    for (const auto& c : cases) {
        const auto raised = auxtest::raised([&] { parser_.parse(c.text.c_str()); });
        EXPECT_EQ(raised.code, kInvalidSchema) << c.text;
        EXPECT_EQ(raised.errorConstant, "errors::invalidSchema");
        EXPECT_EQ(raised.file, "impexp/parser/JSONStringParser");
        EXPECT_EQ(raised.line, 104);
        EXPECT_EQ(raised.entries, c.entries) << c.text;
    }
    std::string noTimeStamp = documentWith("[]");
    // The 35 characters are the quoted name, the colon and space, the quoted time and the comma.
    // Removing the comma too keeps the text valid JSON, so the schema and not the syntax check
    // refuses it.
    noTimeStamp.erase(noTimeStamp.find("\"timeStamp\""), 35);
    const auto raised = auxtest::raised([&] { parser_.parse(noTimeStamp.c_str()); });
    EXPECT_EQ(raised.code, kInvalidSchema);
    ASSERT_EQ(raised.entries.size(), 3u);
    EXPECT_EQ(raised.entries[1], "impexp_kUsageTypeSchemaViolationType=required/string");
}

TEST_F(JSONStringParserTest, ValidDocumentsAndOtherMembersPass) {
    // The value may be of any JSON type, here an object, and members unknown to the schema such as
    // extra are tolerated.
    const auto document = parser_.parse(
        documentWith(R"([{"id": 1, "channel": "0", "value": {"any": [null]}, "extra": 2}])")
            .c_str());
    EXPECT_EQ((*document)["attributes"].Size(), 1u);
    EXPECT_EQ((*document)["attributes"][0]["id"].GetInt(), 1);
    // The text ends at its first NUL.
    const std::string withNul = documentWith("[]") + std::string(1, '\0') + "garbage";
    // Without the NUL in between, trailing text would make the document corrupted.
    EXPECT_NO_THROW(parser_.parse(withNul.c_str()));
}

TEST(DocumentSchemasTest, HeaderAndAttributesSchemasSplitTheDocument) {
    const std::string header = std::string("{") + kHeaderMembers + "}";
    EXPECT_NO_THROW(impexp::JSONStringParser(impexp::kHeaderSchema).parse(header.c_str()));
    // The same header fails the full schema because its attributes member is missing.
    EXPECT_EQ(auxtest::raised([&] {
                  impexp::JSONStringParser(impexp::kDocumentSchema).parse(header.c_str());
              }).code,
              kInvalidSchema);
    // This schema describes the bare array, so the text has no surrounding object; a numeric
    // channel breaks it.
    impexp::JSONStringParser attributes(impexp::kAttributesSchema);
    EXPECT_NO_THROW(attributes.parse(R"([{"id": 2, "channel": "", "value": "x"}])"));
    EXPECT_EQ(
        auxtest::raised([&] { attributes.parse(R"([{"id": 2, "channel": 3, "value": 1}])"); }).code,
        kInvalidSchema);
}

}  // namespace

}  // namespace json_string_parser_test
