/*
 * Throws the two errors with which a typed attribute read fails, each with the caller's line
 * number in its context; they sit outside the header's templates, which need only the
 * declarations.
 */
#include "vusdo/api/TypedAttributeAccess.h"

#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"
#include "vusdo/session/SessionErrors.h"

namespace vusdo {

void raiseReadViewError(const iattr::AttributeBaseInterface& attribute, uint32_t line) {
    const char* channelName = attribute.getChannelName();
    vuerr::throwError(vucodes::kAttributeWrongType.code,
                      sessionErrors::context(line, vucodes::kAttributeWrongType.constant),
                      [&](vuxlator::json1::OrderedDataWriter& writer) {
                          // The attribute may have no channel name; the writer is then given an
                          // empty string instead of null.
                          writer.addAttributeUsage(static_cast<uint32_t>(attribute.getId()),
                                                   channelName != nullptr ? channelName : "");
                      });
}

void raiseInvalidOptions(uint32_t line) {
    vuerr::throwError(vucodes::kInvalidParameter.code,
                      sessionErrors::context(line, vucodes::kInvalidParameter.constant));
}

}  // namespace vusdo
