// Raise-site helpers of the translator components.
#include "support/vuxlator/XlatorDebug.h"

namespace vuxlator {

// Raises status codes together with a named debug object of string and integer members. Both raise
// functions first offer the code to the status and write nothing when it is not taken, so the
// existing context stays as it was. The object itself is written by appendDebugObject, which can
// also be called alone.
void appendDebugObject(vuerr::Status& status, const char* objectName,
                       DebugMembers members) noexcept {
    auto writer = vuerr::StatusContextWriter::openForStatus(status);
    writer.addObject(objectName);
    for (const DebugMember& member : members) {
        // The string constructor of DebugMember turns null into "", so null text marks an integer:
        // a null translator name is written as an empty string, not as the number 0.
        if (member.text != nullptr)
            writer.addStringMember(member.name, member.text);
        else
            writer.addIntMember(member.name, member.number);
    }
    writer.closeObject();
}

bool raiseDebug(vuerr::Status& status, int32_t code, const vuerr::ErrorContext& context,
                DebugMembers members, const char* objectName) noexcept {
    if (!status.setCodeWithContext(code, context)) return false;
    appendDebugObject(status, objectName, members);
    return true;
}

bool raiseErrnoDebug(vuerr::Status& status, int32_t code, const vuerr::ErrorContext& context,
                     const vuerr::ErrnoInfo& errnoInfo, DebugMembers members,
                     const char* objectName) noexcept {
    if (!status.setCodeWithContext(code, context)) return false;
    auto writer = vuerr::StatusContextWriter::openForStatus(status);
    vuerr::addErrnoContext(writer, errnoInfo);
    appendDebugObject(status, objectName, members);
    return true;
}

}  // namespace vuxlator
