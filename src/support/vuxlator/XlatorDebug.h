// Raise-site helpers of the translator components: set a code with the context
// of the raise site and add a component debug object ("vuxlator_debug" and the
// like) at the root of the status context.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "support/status/Exception.h"
#include "support/status/Status.h"

namespace vuxlator {

// One member of a debug object: a string when text is set, else an integer.
struct DebugMember {
    DebugMember(const char* memberName, const char* memberText) noexcept
        : name(memberName), text(memberText ? memberText : "") {}
    DebugMember(const char* memberName, int32_t memberNumber) noexcept
        : name(memberName), number(memberNumber) {}

    const char* name;
    const char* text = nullptr;
    int32_t number = 0;
};

using DebugMembers = std::initializer_list<DebugMember>;

// Appends "objectName": {members} at the root of the status context.
void appendDebugObject(vuerr::Status& status, const char* objectName,
                       DebugMembers members) noexcept;

// setCodeWithContext; when taken, appends the debug object. Returns whether taken.
bool raiseDebug(vuerr::Status& status, int32_t code, const vuerr::ErrorContext& context,
                DebugMembers members, const char* objectName = "vuxlator_debug") noexcept;

// Like raiseDebug, with "internal_error" for errno written before the debug object.
bool raiseErrnoDebug(vuerr::Status& status, int32_t code, const vuerr::ErrorContext& context,
                     const vuerr::ErrnoInfo& errnoInfo, DebugMembers members,
                     const char* objectName = "vuxlator_debug") noexcept;

}  // namespace vuxlator
