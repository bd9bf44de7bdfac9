// Repeated-capability names: this small engine holds no channel tables yet.
#include "ivi.h"

extern "C" {

// Reports an invalid session whatever the arguments are. The result pointer is optional, and is
// set to null when given so that the caller is not left with a stale name.
__attribute__((visibility("default"))) ViStatus Ivi_GetNthChannelString(ViSession, ViInt32, ViConstString* name) {
    if (name) *name = nullptr;
    return IVI_ERROR_INVALID_SESSION_HANDLE;
}
__attribute__((visibility("default"))) ViStatus Ivi_GetNthRepCapName(ViSession, ViConstString, ViInt32, ViConstString* name) {
    if (name) *name = nullptr;
    return IVI_ERROR_INVALID_SESSION_HANDLE;
}
// The input name is not read, so a null one gives the same status as any other.
__attribute__((visibility("default"))) ViStatus Ivi_CoerceChannelName(ViSession, ViConstString, ViConstString* coerced) {
    if (coerced) *coerced = nullptr;
    return IVI_ERROR_INVALID_SESSION_HANDLE;
}
__attribute__((visibility("default"))) ViStatus Ivi_CoerceRepCapName(ViSession, ViConstString, ViConstString, ViConstString* coerced) {
    if (coerced) *coerced = nullptr;
    return IVI_ERROR_INVALID_SESSION_HANDLE;
}
}
