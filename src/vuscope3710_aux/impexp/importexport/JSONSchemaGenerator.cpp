/*
 * Builds one schema document by adding entity schemas to a header schema parsed at construction.
 * Each addEntitySchema call parses its text, puts the tree under the root's "properties" and, if
 * asked, lists the name under "required". generate writes out the current state without changing
 * it, so further entities can follow.
 */
#include "impexp/importexport/JSONSchemaGenerator.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "codes/AuxStatusCodes.h"
#include "impexp/importexport/DocumentSchemas.h"

namespace impexp {

namespace {

constexpr const char* kSource = "impexp/importexport/JSONSchemaGenerator";

// The schemas are the library's own constants: a text that does not parse is
// a fault of the library.
void parseSchema(rapidjson::Document& into, const char* text) {
    into.Parse(text);
    // Valid JSON that is not an object is refused too, since the member calls made later on the
    // root need an object.
    if (into.HasParseError() || !into.IsObject()) {
        vuerr::raise(auxcodes::kSoftwareFault, kSource, __LINE__,
                     [](vuxlator::json1::OrderedDataWriter& writer) {
                         writer.addComment("Invalid schema text.");
                     });
    }
}

}  // namespace

JSONSchemaGenerator::JSONSchemaGenerator() : document(new rapidjson::Document) {
    parseSchema(*document, kHeaderSchema);
}

void JSONSchemaGenerator::addEntitySchema(const std::string& entityName, const std::string& schema,
                                          bool required) {
    auto& allocator = document->GetAllocator();
    rapidjson::Document parsed(&allocator);
    parseSchema(parsed, schema.c_str());
    // A deep copy made with the document's own allocator, so the tree that AddMember takes over
    // does not depend on parsed, which ends with this call.
    rapidjson::Value value(parsed, allocator);
    rapidjson::Value& root = *document;
    // operator[] needs an existing member, so "properties", and "required" below, are created on
    // first use.
    if (!root.HasMember("properties")) {
        root.AddMember("properties", rapidjson::Value(rapidjson::kObjectType), allocator);
    }
    // AddMember does not look for an equal name, so entityName must be new here. The name's text
    // is copied through the allocator and need not outlive the call.
    root["properties"].AddMember(rapidjson::Value(entityName.c_str(), allocator), value, allocator);
    if (required) {
        if (!root.HasMember("required")) {
            root.AddMember("required", rapidjson::Value(rapidjson::kArrayType), allocator);
        }
        root["required"].PushBack(rapidjson::Value(entityName.c_str(), allocator), allocator);
    }
}

std::string JSONSchemaGenerator::generate() {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document->Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace impexp
