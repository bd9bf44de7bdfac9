/*
 * Raises the refusal shared by the before-set and after-set hooks of the read-only policy, and
 * instantiates that policy per listed type. The throw does not depend on the value type, so it
 * stands outside the template.
 */
#include "atat/attributes/NotSettable.h"

#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"

namespace atat {

void raiseNotSettable(int32_t code, uint32_t line,
                      const iattr::AttributeInfoBaseInterface& attribute) {
    vuerr::throwError(code,
                      vuerr::ErrorContext{"atat/attributes/NotSettable", line,
                                          vuerr::libraryComponentName(),
                                          vucodes::kConfiguredCodeConstant},
                      [&attribute](vuxlator::json1::OrderedDataWriter& writer) {
                          // A null channel name is reported as "".
                          const char* channelName = attribute.getChannelName();
                          // The identifier is passed on as unsigned: -1 becomes 4294967295.
                          writer.addAttributeUsage(static_cast<uint32_t>(attribute.getId()),
                                                   channelName != nullptr ? channelName : "");
                      });
}

#define VU_DEFINE_NOT_SETTABLE(T) template class NotSettable<T>;
VU_NOT_SETTABLE_TYPES(VU_DEFINE_NOT_SETTABLE)
#undef VU_DEFINE_NOT_SETTABLE

}  // namespace atat
