#include "vuDavuvCommon/AcquisitionQuestion.h"

#include "vuDavuvCommon/AttributeCallbacks.h"
#include "vuDavuvCommon/DeviceFetchChannels.h"
#include "vuDavuvCommon/DriverStatusCodes.h"

namespace vuscopecommon {

ViStatus askAcquisitionHeld(ViSession vi, AcquisitionHeld& answer) {
    AttributeHandlerInterface* device = nullptr;
    const ViStatus found = getAttributeHandler(vi, &device);
    if (found < 0) return found;
    int64_t value = 0;
    const ViStatus read = device->getAttributeViInt64("", kDeviceAcquisitionHeldAttribute, &value);
    if (read < 0) return read;
    answer = static_cast<AcquisitionHeld>(value & 3);
    return read != 0 ? read : found;
}

ViStatus refusedAsNotHeld(ViSession vi) {
    AttributeHandlerInterface* device = nullptr;
    const ViStatus found = getAttributeHandler(vi, &device);
    if (found < 0) return found;
    int64_t size = 0;
    const ViStatus refusal = device->getAttributeViInt64("", kDeviceFetchWindowSizeAttribute, &size);
    if (refusal < 0) return refusal;
    Ivi_SetErrorInfo(vi, VI_FALSE, kInternalError, 0,
                     "The device answered a window size where it holds no acquisition.");
    return kInternalError;
}

}  // namespace vuscopecommon
