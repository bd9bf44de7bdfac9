#include "vusdo/session/SessionErrors.h"

namespace vusdo::sessionErrors {

const char* constantOf(int32_t code) noexcept {
    switch (code) {
        case kWarningOverload: return "(0x3FFA0000L + 0x9000)";
        case kErrorStatusBit4or5: return "(((-2147483647L-1) + 0x3FFA0000L) + 0x90E7)";
        case kWarningStatusBit3: return "(0x3FFA0000L + 0x9002)";
        case kErrorStatusBit3: return "(((-2147483647L-1) + 0x3FFA0000L) + 0x90E1)";
        case kWarningClockingFault: return "(0x3FFA0000L + 0x830B)";
        case kErrorClockingFault: return "(((-2147483647L-1) + 0x3FFA0000L) + 0x830B)";
        case kErrorStatusBit8: return "(((-2147483647L-1) + 0x3FFA0000L) + 0x830D)";
        case kWarningStatusBit2: return "(0x3FFA0000L + 0x830C)";
        case kErrorStatusBit2: return "(((-2147483647L-1) + 0x3FFA0000L) + 0x830C)";
        default: return "error";
    }
}

void raise(int32_t code, uint32_t line, const char* constant) {
    vuerr::throwError(code, context(line, constant), [](vuxlator::json1::OrderedDataWriter&) {});
}

}  // namespace vusdo::sessionErrors
