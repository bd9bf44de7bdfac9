// How every rule of the dependency graph rejects a setting: a vuerr::Exception
// whose status holds the code, the rule's error context and, for this
// library's translator, the rule's elaborations in the order it writes them.
#pragma once

#include <cstdint>
#include <utility>

#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"
#include "vusdo/builders/ElaborationList.h"

namespace vusdo {

// The invalid-value code and its symbolic text (from the table of codes).
inline constexpr int32_t kErrorInvalidValue = vucodes::kInvalidValue.code;
inline constexpr const char* kErrorInvalidValueConstant = vucodes::kInvalidValue.constant;

// The error context of a raise site named by its source header (without
// extension) and line.
inline vuerr::ErrorContext coercionContext(const char* source, uint32_t line,
                                           const char* errorConstant) noexcept {
    return vuerr::ErrorContext{source, line, vuerr::libraryComponentName(), errorConstant};
}

// Raises code with context; elaborate(ElaborationList&) appends the entries.
template <typename Elaborate>
[[noreturn]] void raiseCoercionError(int32_t code, const vuerr::ErrorContext& context,
                                     Elaborate&& elaborate) {
    vuerr::throwError(code, context, [&](vuxlator::json1::OrderedDataWriter& writer) {
        vuerr::ElaborationList list(writer);
        std::forward<Elaborate>(elaborate)(list);
    });
}

// Raises code of the table of codes from line of source.
template <typename Elaborate>
[[noreturn]] void raiseCoercionError(const vucodes::StatusCode& code, const char* source,
                                     uint32_t line, Elaborate&& elaborate) {
    raiseCoercionError(code.code, vucodes::contextOf(code, source, line),
                       std::forward<Elaborate>(elaborate));
}

// Raises the invalid-value error from line of source.
template <typename Elaborate>
[[noreturn]] void raiseInvalidValue(const char* source, uint32_t line, Elaborate&& elaborate) {
    raiseCoercionError(vucodes::kInvalidValue, source, line, std::forward<Elaborate>(elaborate));
}

}  // namespace vusdo
