#include "impexp/parser/JSONStringParser.h"

#include <rapidjson/schema.h>
#include <rapidjson/stringbuffer.h>

#include "codes/DocumentStatusCodes.h"
#include "impexp/parser/SchemaViolation.h"

namespace impexp {

namespace {

constexpr const char* kSource = "impexp/parser/JSONStringParser";

[[noreturn]] void raiseWithComment(const vuerr::StatusCode& code, uint32_t line) {
    vuerr::raise(code, kSource, line, [](vuxlator::json1::OrderedDataWriter& writer) {
        writer.addComment(auxcodes::kInvalidJsonComment);
    });
}

template <typename Pointer>
std::string uriFragment(const Pointer& pointer) {
    rapidjson::StringBuffer buffer;
    pointer.StringifyUriFragment(buffer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The schema code keeps function-local statics (its keywords' and types'
// names, the schema of no constraint), each made at its first use: a schema
// using each kind of keyword, built and applied to a document it refuses as
// the library loads, makes them then rather than at a first import that a
// fork could find making one.
constexpr const char* kEveryKindOfKeyword = R"({
  "definitions": {"text": {"type": "string", "minLength": 1, "maxLength": 9, "pattern": "^a",
                           "enum": ["a"], "format": "x"}},
  "type": ["object", "array", "string", "number", "integer", "boolean", "null"],
  "properties": {"x": {"$ref": "#/definitions/text"},
                 "n": {"type": "number", "minimum": 0, "maximum": 1, "exclusiveMinimum": true,
                       "exclusiveMaximum": true, "multipleOf": 0.5},
                 "a": {"type": "array", "items": {"not": {"type": "null"}}, "minItems": 1,
                       "maxItems": 2, "uniqueItems": true, "additionalItems": false},
                 "o": {"allOf": [{}], "anyOf": [{}], "oneOf": [{}], "dependencies": {"p": ["q"]},
                       "patternProperties": {"^z": {}}, "minProperties": 1,
                       "maxProperties": 2}},
  "required": ["x"],
  "additionalProperties": false
})";

[[maybe_unused]] const bool schemaStaticsMadeAtLoad = [] {
    rapidjson::Document schemaJson;
    schemaJson.Parse(kEveryKindOfKeyword);
    const rapidjson::SchemaDocument schema(schemaJson);
    rapidjson::Document document;
    document.Parse(R"({"x": 1, "n": 2, "a": [null, null, null], "o": {}, "y": 0})");
    rapidjson::SchemaValidator validator(schema);
    if (!document.Accept(validator)) {
        (void)uriFragment(validator.GetInvalidSchemaPointer());
        (void)validator.GetInvalidSchemaKeyword();
        (void)uriFragment(validator.GetInvalidDocumentPointer());
    }
    return true;
}();

}  // namespace

size_t jsonNestingDepth(const char* text) {
    size_t depth = 0;
    size_t deepest = 0;
    bool inString = false;
    for (const char* c = text; *c != '\0'; ++c) {
        if (inString) {
            if (*c == '\\' && c[1] != '\0') {
                ++c;
            } else if (*c == '"') {
                inString = false;
            }
        } else if (*c == '"') {
            inString = true;
        } else if (*c == '[' || *c == '{') {
            if (++depth > deepest) deepest = depth;
        } else if ((*c == ']' || *c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

boost::shared_ptr<rapidjson::Document> JSONStringParser::parse(const char* text) {
    if (text == nullptr) raiseWithComment(auxcodes::kNullPointer, 54);

    rapidjson::Document schemaJson;
    schemaJson.Parse(schemaText.c_str());
    const rapidjson::SchemaDocument schema(schemaJson);

    // The parse and the validation recurse per nesting level: a text nested
    // deeper than any document is refused before either runs.
    auto document = boost::shared_ptr<rapidjson::Document>(new rapidjson::Document);
    if (jsonNestingDepth(text) > kMaximumNestingDepth)
        raiseWithComment(auxcodes::kCorruptedFormat, 78);
    document->Parse(text);
    if (document->HasParseError()) raiseWithComment(auxcodes::kCorruptedFormat, 78);

    rapidjson::SchemaValidator validator(schema);
    if (!document->Accept(validator)) {
        const std::string rule = uriFragment(validator.GetInvalidSchemaPointer());
        const std::string keyword = validator.GetInvalidSchemaKeyword();
        const std::string location = uriFragment(validator.GetInvalidDocumentPointer());
        raiseSchemaViolation(kSource, 104, rule, keyword, location);
    }
    return document;
}

}  // namespace impexp
