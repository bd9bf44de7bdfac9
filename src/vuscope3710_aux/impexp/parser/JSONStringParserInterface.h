// Turns a configuration text into a JSON document that its schema accepts.
#pragma once

#include <rapidjson/document.h>
#include <boost/shared_ptr.hpp>

namespace impexp {

class JSONStringParserInterface {
  public:
    virtual ~JSONStringParserInterface() = default;
    // The parsed and validated document of the NUL-terminated text.
    virtual boost::shared_ptr<rapidjson::Document> parse(const char* text) = 0;
};

}  // namespace impexp
