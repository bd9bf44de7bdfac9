// A status code together with the error-constant text of its contexts, and the
// helper that raises it from a named source line of the calling library.
#pragma once

#include <cstdint>
#include <utility>

#include "support/status/Exception.h"

namespace vuerr {

struct StatusCode {
    int32_t code;
    const char* constant;
};

inline ErrorContext contextOf(const StatusCode& code, const char* source, uint32_t line) noexcept {
    return ErrorContext{source, line, libraryComponentName(), code.constant};
}

// Raises code from line of source; write(vuxlator::json1::OrderedDataWriter&)
// appends the entries for this library's translator.
template <typename Write>
[[noreturn]] void raise(const StatusCode& code, const char* source, uint32_t line, Write&& write) {
    throwError(code.code, contextOf(code, source, line), std::forward<Write>(write));
}

// The same without entries: the context still names this library's translator.
[[noreturn]] inline void raise(const StatusCode& code, const char* source, uint32_t line) {
    raise(code, source, line, [](vuxlator::json1::OrderedDataWriter&) {});
}

}  // namespace vuerr
