// Parses a configuration text as strict JSON and validates it against a JSON
// schema, compiled anew for every text.
#pragma once

#include <string>

#include "impexp/parser/JSONStringParserInterface.h"

namespace impexp {

// Containers nested deeper than this make a text corrupted; the document's
// own nesting is three.
inline constexpr size_t kMaximumNestingDepth = 64;

class JSONStringParser : public JSONStringParserInterface {
  public:
    explicit JSONStringParser(const std::string& schemaText) : schemaText(schemaText) {}

    // Raises 0xBFFA9053 for a null text, 0xBFFA87B6 for a text that is not one
    // well-formed JSON value (or nests too deep), 0xBFFA87B7 with the failing
    // schema rule, keyword and document location when the schema rejects it.
    boost::shared_ptr<rapidjson::Document> parse(const char* text) override;

  private:
    const std::string schemaText;
};

// The deepest nesting of arrays and objects in the JSON text, counting
// brackets outside strings.
size_t jsonNestingDepth(const char* text);

}  // namespace impexp
