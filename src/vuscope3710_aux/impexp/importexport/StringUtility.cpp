/*
 * Passes finished text to a caller's buffer in a two-call pattern: size 0 asks for the space
 * needed, and a call with a buffer of that size gets the text. The size and the pointer are
 * checked before anything is written, and failures are raised, not returned.
 */
#include "impexp/importexport/StringUtility.h"

#include <cstring>

#include "codes/AuxStatusCodes.h"

namespace impexp {

namespace {
constexpr const char* kSource = "impexp/importexport/StringUtility";
}  // namespace

void raiseInvalidParameter(const char* source, uint32_t line, const char* name) {
    vuerr::raise(auxcodes::kInvalidArgumentValue, source, line,
                 [name](vuxlator::json1::OrderedDataWriter& writer) {
                     writer.addUsageString(auxcodes::kUsageParameterName, name);
                 });
}

int32_t copyTextToCallerBuffer(const std::string& text, int32_t size, char* configuration) {
    if (size < 0) raiseInvalidParameter(kSource, 27, "size");
    // 64 bits keep a long text from overflowing the sum. For "abc" needed is 4: size 0 returns 4,
    // size 3 raises, size 4 copies.
    const uint64_t needed = static_cast<uint64_t>(text.size()) + 1;
    // Comes before the null check, so a caller may ask for the size without a buffer.
    if (size == 0) {
        // A document longer than an int32 can say cannot be handed over.
        if (needed > static_cast<uint64_t>(INT32_MAX)) {
            vuerr::raise(auxcodes::kBufferTooSmall, kSource, 33,
                         [&](vuxlator::json1::OrderedDataWriter& writer) {
                             writer.addInt32Usage(auxcodes::kUsageInvalidValue, size)
                                 .addUsageUInt64(auxcodes::kUsageMinValue, needed);
                         });
        }
        return static_cast<int32_t>(needed);
    }
    if (configuration == nullptr) raiseInvalidParameter(kSource, 36, "configuration");
    if (static_cast<uint64_t>(size) < needed) {
        vuerr::raise(auxcodes::kBufferTooSmall, kSource, 40,
                     [&](vuxlator::json1::OrderedDataWriter& writer) {
                         writer.addInt32Usage(auxcodes::kUsageInvalidValue, size)
                             .addUsageUInt64(auxcodes::kUsageMinValue, needed);
                     });
    }
    // needed counts the NUL that c_str() supplies.
    std::memcpy(configuration, text.c_str(), needed);
    return 0;
}

}  // namespace impexp
