// Relates device time to system time: at every initiate it records the
// device's time (tick period x tick count) together with the real-time clock,
// so device timestamps can be placed on the computer's clock.
#pragma once

#include <cstdint>

#include "vuapal/AbsoluteTime.h"

namespace atat {
class AttributeRegistry;
}  // namespace atat

namespace vusdo {

class TimeCoordinator {
  public:
    // The device time tick period (double) and the datapath's tick count
    // (int64), both session-wide attributes of the registry.
    static constexpr int32_t kTickPeriodAttribute = 1150512;
    static constexpr int32_t kTickCountAttribute = 1150511;

    struct TimePair {
        double deviceTime;  // seconds
        nVUAPAL000::tAbsoluteTime systemTime;
    };

    // The registry is not owned and must outlive the coordinator.
    explicit TimeCoordinator(atat::AttributeRegistry& registry) noexcept;

    // Reads both attributes (a missing or mistyped one fails with the
    // registry's code before anything changes), then takes the clock.
    void coordinate();
    // The last pair; before the first coordination 0xBFFA9178.
    TimePair read() const;

  private:
    atat::AttributeRegistry* registry_;
    double deviceTime_ = 0.0;
    nVUAPAL000::tAbsoluteTime systemTime_{0, 0};
    bool valid_ = false;
};

}  // namespace vusdo
