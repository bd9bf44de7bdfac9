// Raising the grammar errors of the driver library.
#include "vuslid/SidlErrors.h"

#include "support/status/LibraryIdentity.h"

namespace vuslid {

// Records an error with its raise site, then appends translator data and at most one entry. The
// first error wins: a status already in error is left unchanged and false comes back.
bool raiseSidl(vuerr::Status& status, const SidlCode& code, const char* file, uint32_t line,
               const SidlEntry& entry) noexcept {
    if (status.isError()) return false;
    const vuerr::ErrorContext context{file, line, vuerr::libraryComponentName(), code.constant};
    if (!status.setCodeWithContext(code.code, context)) return false;
    // Compared by number, so a -52000 raised under another constant also ends here, without
    // ordered data.
    if (code.code == kMemoryFull.code) return true;
    auto writer = vuxlator::json1::beginOrderedData(vuerr::libraryTranslatorName(), status);
    // The code and context are already set, so this still counts as raised.
    if (!writer) return true;
    if (entry.kind == SidlEntry::kUsage)
        writer.addUsageString(entry.key, entry.text ? entry.text : "");
    else if (entry.kind == SidlEntry::kElaboration)
        writer.addElaboration(entry.key);
    else if (entry.kind == SidlEntry::kComment)
        writer.addComment(entry.text ? entry.text : "");
    return true;
}

void resetStatus(vuerr::Status& status) noexcept {
    status.code = 0;
    status.resetJson("{}");
}

}  // namespace vuslid
