/*
 * Assembles three JSON schemas from shared text fragments that the compiler joins as adjacent
 * string literals. The header and attribute fragments each exist once, so the partial schemas and
 * the whole-document schema can't drift apart.
 */
#include "impexp/importexport/DocumentSchemas.h"

namespace impexp {

// Holds bare properties without the enclosing braces or a trailing comma, so that a user can close
// the object or append more. The resourceName and alias members are typed but not required, so a
// document without them still passes.
#define VU_HEADER_PROPERTIES                                                                    \
    R"("formatVersion":{"type":"integer"},"oldestCompatibleFormatVersion":{"type":"integer"},)" \
    R"("timeStamp":{"type":"string"},)"                                                         \
    R"("session":{"type":"object","properties":{"resourceName":{"type":"string"},)"             \
    R"("channels":{"type":"string"},"optionString":{"type":"string"}},)"                        \
    R"("required":["channels","optionString"]},)"                                               \
    R"("generatedBy":{"type":"object","properties":{"name":{"type":"string"},)"                 \
    R"("version":{"type":"string"}},"required":["name","version"]},)"                           \
    R"("devices":{"type":"array","items":{"type":"object","properties":{)"                      \
    R"("alias":{"type":"string"},"modelNumber":{"type":"integer"}},"required":["modelNumber"]}})"

#define VU_HEADER_REQUIRED                                                                    \
    R"("formatVersion","oldestCompatibleFormatVersion","timeStamp","session","generatedBy",)" \
    R"("devices")"

// The empty schema for "value" accepts any JSON type; only its presence is required here.
#define VU_ATTRIBUTES_SCHEMA                                                             \
    R"({"type":"array","items":{"type":"object","properties":{"id":{"type":"integer"},)" \
    R"("channel":{"type":"string"},"value":{}},"required":["id","channel","value"]}})"

// Unlisted members are allowed by JSON Schema unless forbidden, so a whole document with
// "attributes" also satisfies this one.
const char* const kHeaderSchema = R"({"type":"object","properties":{)" VU_HEADER_PROPERTIES
                                  R"(},"required":[)" VU_HEADER_REQUIRED R"(]})";

const char* const kAttributesSchema = VU_ATTRIBUTES_SCHEMA;

const char* const kDocumentSchema = R"({"type":"object","properties":{)" VU_HEADER_PROPERTIES
                                    R"(,"attributes":)" VU_ATTRIBUTES_SCHEMA
                                    R"(},"required":[)" VU_HEADER_REQUIRED R"(,"attributes"]})";

}  // namespace impexp
