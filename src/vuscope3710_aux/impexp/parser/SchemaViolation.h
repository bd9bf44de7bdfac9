// Raises the error of a document that its schema rejects: the failing schema
// rule, the keyword and the document location, each as a URI fragment.
#pragma once

#include <cstdint>
#include <string>

namespace impexp {

[[noreturn]] void raiseSchemaViolation(const char* source, uint32_t line, const std::string& rule,
                                       const std::string& keyword, const std::string& location);

}  // namespace impexp
