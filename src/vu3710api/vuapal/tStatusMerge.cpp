/*
 * Folds one status record into another through the target's own set-code rule, whose result
 * decides whether the extension words follow. Fields beyond the short record are touched only
 * after the structure size shows that they exist.
 */
#include "vuapal/tStatusMerge.h"

#include <cstring>
#include <iterator>

namespace nVUAPALS100 {
namespace {

// Copies a text field of another record, which need not be terminated.
template <size_t N>
void copyField(char (&target)[N], const char (&source)[N]) noexcept {
    // Stopping at N - 1 leaves room for the NUL when the source fills its whole field.
    const size_t length = strnlen(source, N - 1);
    std::memcpy(target, source, length);
    target[length] = '\0';
}

}  // namespace

bool merge(tStatus& into, const tStatus& from) noexcept {
    const bool fromIsFull = from.structSize >= tStatus::kFullSize;
    bool taken;
    if (fromIsFull) {
        char component[sizeof from.component];
        char file[sizeof from.file];
        copyField(component, from.component);
        copyField(file, from.file);
        taken = into.setCode(from.code, component, file, from.line);
    } else {
        taken = into.setCode(from.code, "", "", 0);
    }
    if (taken && fromIsFull && into.structSize >= tStatus::kFullSize) {
        for (size_t i = 0; i < std::size(into.extension); ++i) {
            into.extension[i] = from.extension[i];
            // The zero word is copied before the loop stops, so it ends the list in the target
            // too; words after it keep their old content.
            if (from.extension[i] == 0) break;
        }
    }
    return taken;
}

}  // namespace nVUAPALS100
