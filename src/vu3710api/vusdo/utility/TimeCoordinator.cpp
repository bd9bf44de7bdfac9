/*
 * Pairs the device's tick-derived time with a reading of the system clock and keeps the latest
 * pair. coordinate() has to succeed once before read() returns anything.
 */
#include "vusdo/utility/TimeCoordinator.h"

#include "atat/attributes/AttributeRegistry.h"
#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"

namespace vusdo {

TimeCoordinator::TimeCoordinator(atat::AttributeRegistry& registry) noexcept
    : registry_(&registry) {}

void TimeCoordinator::coordinate() {
    const double period =
        registry_->getPublicAPIAttribute<double>(kTickPeriodAttribute, "").getValue();
    const long ticks = registry_->getPublicAPIAttribute<long>(kTickCountAttribute, "").getValue();
    // Both attribute reads may throw, so they come before any member changes and a failure keeps
    // the previous pair intact.
    nVUAPAL000::tAbsoluteTime now;
    nVUAPAL000::currentAbsoluteTime(now);
    valid_ = true;
    systemTime_ = now;
    // A period of 1e-8 s and 250000000 ticks give 2.5 s.
    deviceTime_ = period * static_cast<double>(ticks);
}

TimeCoordinator::TimePair TimeCoordinator::read() const {
    if (!valid_) {
        vuerr::throwError(vucodes::kSoftwareFault.code,
                          VUERR_CONTEXT_CODE(vucodes::kSoftwareFault.constant),
                          [](vuxlator::json1::OrderedDataWriter& writer) {
                              writer.addComment("System and device time have not been coordinated");
                          });
    }
    return {deviceTime_, systemTime_};
}

}  // namespace vusdo
