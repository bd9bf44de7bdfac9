// The engine functions the stand-in only exports: generated from the engine
// function table. A stub logs its call and answers
// IVI_ERROR_FUNCTION_NOT_SUPPORTED (0 when its result is not a status).
#include "EngineCall.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace {

template <typename Result>
Result notSupported(const char* function) noexcept {
    const ViStatus status =
        ivistandin::engineCall(function, {}, [] { return IVI_ERROR_FUNCTION_NOT_SUPPORTED; });
    if constexpr (std::is_same_v<Result, ViStatus>) {
        return status;
    } else {
        return Result{};
    }
}

}  // namespace

extern "C" {

#define IVI_STANDIN_ENGINE_(result, name, parameters)
#define IVI_STANDIN_STUB_(result, name, parameters) \
    result name parameters { return notSupported<result>(#name); }
#define IVI_STANDIN_DEFINE_(kind, result, name, parameters) IVI_STANDIN_##kind##_(result, name, parameters)
IVI_ENGINE_FUNCTIONS(IVI_STANDIN_DEFINE_)

}  // extern "C"
