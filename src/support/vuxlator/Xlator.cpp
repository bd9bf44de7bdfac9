// Allocation of translator results.
#include "support/vuxlator/Xlator.h"

#include <cstdlib>

#include "support/vuxlator/XlatorDebug.h"

namespace vuxlator {

// Allocates, resizes and frees the texts that translators return, with XlatorText as the owner
// that frees through the same function.
void* reallocWithStatus(void* oldBuffer, size_t size, void* /*allocContext*/,
                        vuStatus* status) noexcept {
    // Freeing comes before the status check, so a text can be released with a null status, as
    // XlatorText does, or after an error.
    if (size == 0) {
        std::free(oldBuffer);
        return nullptr;
    }
    if (status == nullptr || status->code < 0) return nullptr;
    void* buffer = std::realloc(oldBuffer, size);
    // A failed realloc leaves the old buffer allocated, so it still belongs to the caller.
    if (buffer == nullptr) {
        raiseDebug(vuerr::Status::from(*status), vuerr::kMemoryFull,
                   VUERR_CONTEXT_CODE("vuapalerr_memoryFull"), {{"debug", "realloc failed"}});
    }
    return buffer;
}

void XlatorText::reset(char* text) noexcept {
    if (text_ != nullptr) reallocWithStatus(text_, 0, nullptr, nullptr);
    text_ = text;
}

}  // namespace vuxlator
