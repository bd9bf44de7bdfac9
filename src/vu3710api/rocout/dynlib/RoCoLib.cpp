/*
 * Expands the one list VUROCOAPI_FUNCTIONS three times: into the table of symbol names, into the
 * lookups that fill the entry pointers, and into the switch that tests them. The enumerators and
 * members in the header come from the same list, so a Function value serves both as the position
 * of its name and as the case label for its pointer.
 */
#include "rocout/dynlib/RoCoLib.h"

#include <cstring>

#include "support/vudynlib/vudynlib.h"

namespace vurocoapi::dynlib {

namespace {

#define VU_ROCO_NAME_TYPED(name, R, P) "vurocoapi_" #name,
#define VU_ROCO_NAME_UNTYPED(name) "vurocoapi_" #name,
constexpr const char* kSymbolNames[] = {
    VUROCOAPI_FUNCTIONS(VU_ROCO_NAME_TYPED, VU_ROCO_NAME_UNTYPED)};
#undef VU_ROCO_NAME_TYPED
#undef VU_ROCO_NAME_UNTYPED
// Keeps every Function value below count a valid index into the names.
static_assert(sizeof kSymbolNames / sizeof *kSymbolNames == kFunctionCount);

// Looks up one entry into a fresh status and merges that into status.
template <typename Pointer>
void resolveEntry(void* library, Function function, Pointer& entry, vuerr::Status& status) {
    vuerr::Status lookup;
    void* address = vudynlib_symbol(library, RoCoLib::symbolName(function), lookup);
    // Copies the address bit for bit, since standard C++ does not guarantee a cast from an object
    // pointer to a function pointer. It needs function pointers as wide as void*.
    std::memcpy(&entry, &address, sizeof entry);
    status.mergeCopy(lookup);
    lookup.release();
}

}  // namespace

const char* RoCoLib::symbolName(Function function) noexcept {
    const auto index = static_cast<int32_t>(function);
    // Function::count equals kFunctionCount, so it fails the range test like any other value
    // outside the table.
    return index >= 0 && index < kFunctionCount ? kSymbolNames[index] : "";
}

void RoCoLib::resolve(void* library, vuerr::Status& status) noexcept {
#define VU_ROCO_RESOLVE_TYPED(name, R, P) \
    resolveEntry(library, Function::name, name##Entry, status);
#define VU_ROCO_RESOLVE_UNTYPED(name) resolveEntry(library, Function::name, name##Entry, status);
    VUROCOAPI_FUNCTIONS(VU_ROCO_RESOLVE_TYPED, VU_ROCO_RESOLVE_UNTYPED)
#undef VU_ROCO_RESOLVE_TYPED
#undef VU_ROCO_RESOLVE_UNTYPED
}

bool RoCoLib::isResolved(Function function) const noexcept {
    switch (function) {
#define VU_ROCO_PRESENT_TYPED(name, R, P) \
    case Function::name:                  \
        return name##Entry != nullptr;
#define VU_ROCO_PRESENT_UNTYPED(name) VU_ROCO_PRESENT_TYPED(name, , )
        VUROCOAPI_FUNCTIONS(VU_ROCO_PRESENT_TYPED, VU_ROCO_PRESENT_UNTYPED)
#undef VU_ROCO_PRESENT_TYPED
#undef VU_ROCO_PRESENT_UNTYPED
        case Function::count:
            break;
    }
    return false;
}

}  // namespace vurocoapi::dynlib
