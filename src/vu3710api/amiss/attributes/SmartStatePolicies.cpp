// The smart-state getters and setters, one of each per bound value type.
#include "amiss/attributes/SmartStateGetter.h"
#include "amiss/attributes/SmartStateSetter.h"
#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"

namespace amiss {

// The identifier is captured by value and written unsigned, so -1 would appear as 4294967295.
void raiseAttributeWhileRunning(int32_t code, int32_t identifier) {
    vuerr::throwError(code, VUERR_CONTEXT_CODE(vucodes::kDeviceIsRunning.constant),
                      [identifier](vuxlator::json1::OrderedDataWriter& writer) {
                          writer.addUsageUInt32("kUsageTypeAttributeIdentifier",
                                                static_cast<uint32_t>(identifier));
                      });
}

// The headers declare these instantiations extern, so a listed type gets its code only here;
// leaving one out would show up as unresolved symbols at link time.
#define VU_DEFINE_SMART_STATE_POLICIES(T) \
    template class SmartStateGetter<T>;   \
    template class SmartStateSetter<T>;
VU_ATTRIBUTE_SMART_STATE_TYPES(VU_DEFINE_SMART_STATE_POLICIES)
#undef VU_DEFINE_SMART_STATE_POLICIES

}  // namespace amiss
