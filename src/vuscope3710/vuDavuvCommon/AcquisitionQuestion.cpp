#include "vuDavuvCommon/AcquisitionQuestion.h"

#include "vuDavuvCommon/AttributeCallbacks.h"
#include "vuDavuvCommon/DeviceFetchChannels.h"
#include "vuDavuvCommon/DriverStatusCodes.h"

namespace vuscopecommon {

namespace {

// One session-wide int64 attribute of the device session behind vi: the
// read's status, or the lookup's warning where the read gave none.
ViStatus readDeviceInt64(ViSession vi, ViAttr id, int64_t& value) {
    AttributeHandlerInterface* device = nullptr;
    const ViStatus found = getAttributeHandler(vi, &device);
    if (found < 0) return found;
    const ViStatus read = device->getAttributeViInt64("", id, &value);
    if (read < 0) return read;
    return read != 0 ? read : found;
}

}  // namespace

ViStatus askAcquisitionHeld(ViSession vi, AcquisitionHeld& answer) {
    int64_t value = 0;
    const ViStatus read = readDeviceInt64(vi, kDeviceAcquisitionHeldAttribute, value);
    if (read < 0) return read;
    answer = static_cast<AcquisitionHeld>(value & 3);
    return read;
}

ViStatus refusedAsNotHeld(ViSession vi) {
    int64_t size = 0;
    const ViStatus refusal = readDeviceInt64(vi, kDeviceFetchWindowSizeAttribute, size);
    if (refusal < 0) return refusal;
    Ivi_SetErrorInfo(vi, VI_FALSE, kInternalError, 0,
                     "The device answered a window size where it holds no acquisition.");
    return kInternalError;
}

}  // namespace vuscopecommon
