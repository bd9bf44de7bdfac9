/*
 * Fills a platform status record and merges one record into another. Both go through setCode,
 * which alone decides whether a new code is taken; the detail fields follow only when it is, and
 * only in full-size records.
 */
#include "support/vuapal/ApalStatus.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace nVUAPALS100 {

namespace {

void copyCut(char* destination, const char* text, size_t maxLength) {
    // A null text counts as empty; the "" below keeps memcpy from being given a null source, which
    // is not allowed even for length 0.
    const size_t length = text != nullptr ? strnlen(text, maxLength) : 0;
    std::memcpy(destination, text != nullptr ? text : "", length);
    destination[length] = '\0';
}

void copyFile(char (&destination)[101], const char* text) {
    constexpr size_t kMax = sizeof(destination) - 1;
    // 49 + 2 + 49 fills the 100 characters exactly. For a length of 150, characters 0 to 48 and
    // 101 to 149 are kept, and the terminator lands at index 100.
    constexpr size_t kKept = 49;
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length <= kMax) {
        copyCut(destination, text, kMax);
        return;
    }
    std::memcpy(destination, text, kKept);
    std::memcpy(destination + kKept, "..", 2);
    std::memcpy(destination + kKept + 2, text + length - kKept, kKept);
    destination[2 * kKept + 2] = '\0';
}

// Copies a text field of another record, which need not be terminated.
template <size_t N>
void copyField(char (&target)[N], const char (&source)[N]) noexcept {
    const size_t length = strnlen(source, N - 1);
    std::memcpy(target, source, length);
    target[length] = '\0';
}

}  // namespace

bool tStatus::setCode(int64_t newCode, const char* componentName, const char* fileName,
                      uint64_t lineNumber) noexcept {
    // With 5 stored, -3 is taken but 7 is not; with -3 stored, -7 is not, so the first error
    // stays.
    const bool taken = newCode != 0 && (code == 0 || (code > 0 && newCode < 0));
    if (!taken) return false;
    code = newCode;
    if (structSize >= kFullSize) {
        copyCut(component, componentName, sizeof(component) - 1);
        copyFile(file, fileName);
        line = lineNumber;
        // A zero word ends the extension, so clearing the first one empties it.
        extension[0] = 0;
    }
    return true;
}

bool tStatus::merge(const tStatus& from) noexcept {
    const bool fromIsFull = from.structSize >= tStatus::kFullSize;
    bool taken;
    if (fromIsFull) {
        // Terminated copies are needed because setCode measures the file name with strlen.
        char component[sizeof from.component];
        char file[sizeof from.file];
        copyField(component, from.component);
        copyField(file, from.file);
        taken = setCode(from.code, component, file, from.line);
    } else {
        taken = setCode(from.code, "", "", 0);
    }
    // Must come after setCode, which has just cleared the first extension word.
    if (taken && fromIsFull && structSize >= tStatus::kFullSize) {
        for (size_t i = 0; i < std::size(extension); ++i) {
            extension[i] = from.extension[i];
            if (from.extension[i] == 0) break;
        }
    }
    return taken;
}

}  // namespace nVUAPALS100
