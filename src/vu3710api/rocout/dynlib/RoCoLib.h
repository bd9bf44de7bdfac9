// The function table of the route-control library: one pointer per exported
// function (null until resolved), resolved by name from the loaded library.
// The route-control session calls the resolved pointers directly.
#pragma once

#include <cstdint>

#include "support/status/Status.h"
#include "vuStatus.h"

#include "rocout/dynlib/RoCoLibFunctions.def"

namespace vurocoapi::dynlib {

// The entries in table order.
// clang-format off
enum class Function : int32_t {
#define VU_ROCO_ENUM_TYPED(name, R, P) name,
#define VU_ROCO_ENUM_UNTYPED(name) name,
    VUROCOAPI_FUNCTIONS(VU_ROCO_ENUM_TYPED, VU_ROCO_ENUM_UNTYPED)
#undef VU_ROCO_ENUM_TYPED
#undef VU_ROCO_ENUM_UNTYPED
    count
};
// clang-format on
inline constexpr int32_t kFunctionCount = static_cast<int32_t>(Function::count);

class RoCoLibInterface {
  public:
    virtual ~RoCoLibInterface() = default;
    // True when the entry was resolved.
    virtual bool isResolved(Function function) const noexcept = 0;
};

class RoCoLib : public RoCoLibInterface {
  public:
    // The symbol name of an entry ("vurocoapi_" + name).
    static const char* symbolName(Function function) noexcept;

    // Looks up every entry in table order, each into a fresh status merged
    // into status, so all lookups run and the first failure's code stays.
    void resolve(void* library, vuerr::Status& status) noexcept;

    bool isResolved(Function function) const noexcept override;

#define VU_ROCO_MEMBER_TYPED(name, R, P) R(*name##Entry) P = nullptr;
#define VU_ROCO_MEMBER_UNTYPED(name) void (*name##Entry)() = nullptr;
    VUROCOAPI_FUNCTIONS(VU_ROCO_MEMBER_TYPED, VU_ROCO_MEMBER_UNTYPED)
#undef VU_ROCO_MEMBER_TYPED
#undef VU_ROCO_MEMBER_UNTYPED
};

}  // namespace vurocoapi::dynlib
