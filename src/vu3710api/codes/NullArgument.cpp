/*
 * Builds the text that identifies a null argument and raises kInvalidParameter with it. Both entry
 * points end in raiseNamed, which adds the name to the error's elaboration, and none of them
 * returns.
 */
#include "codes/NullArgument.h"

#include <string>

#include "codes/DeviceStatusCodes.h"
#include "vusdo/builders/ElaborationList.h"

namespace vucodes {

namespace {

[[noreturn]] void raiseNamed(const char* name, const char* source, uint32_t line) {
    raise(kInvalidParameter, source, line, [name](vuxlator::json1::OrderedDataWriter& writer) {
        vuerr::ElaborationList(writer).addUsageString("kUsageTypeParameterName", name);
    });
}

}  // namespace

void raiseNullArgument(const char* argument, const char* source, uint32_t line) {
    raiseNamed(argument, source, line);
}

void raiseNullEntry(const char* argument, uint64_t index, const char* source, uint32_t line) {
    // Index 3 of "buffers" gives "buffers[3]".
    const std::string name = std::string(argument) + "[" + std::to_string(index) + "]";
    raiseNamed(name.c_str(), source, line);
}

}  // namespace vucodes
