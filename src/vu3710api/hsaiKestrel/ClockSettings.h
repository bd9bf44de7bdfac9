// The clock configuration the high-level verify computes from a requested
// clocking and the high-level commit writes to the board.
#pragma once

#include <cstdint>

namespace hsaiCommon {

class ClockSettings {
  public:
    ClockSettings() = default;
    virtual ~ClockSettings() = default;
    ClockSettings(const ClockSettings&) = default;
    ClockSettings& operator=(const ClockSettings&) = default;
};

}  // namespace hsaiCommon

namespace hsaiKestrel {

// Where the onboard sample clock takes its reference from.
enum class ReferenceClockSource : int32_t { kNone = 0, kClkIn = 1, kPxiClk = 2, kAux0ClkIn = 3 };
// Which sample clock the board runs on.
enum class ClockType : int32_t { kOnboard = 0, kExternal = 1 };

class ClockSettings : public hsaiCommon::ClockSettings {
  public:
    uint32_t clockType = 0;  // 0 onboard sample clock, 1 external sample clock
    uint32_t referenceClockSource = 0;
    double referenceClockRate = 0.0;
    uint32_t externalSampleClockSource = 0;
    double externalSampleClockRate = 0.0;
    double dataClockRate = 0.0;
    double sampleClockRate = 0.0;
    uint32_t phaseDacCode = 0;
    uint32_t clockConfigValue = 0;
    uint32_t phaseDacSettlingTicks = 0;
    uint32_t clockDividerSelect = 0;
    // Sample clock to data clock ratio; the clock chip also takes it as its
    // SYSREF digital delay count.
    uint16_t dataClockDivider = 0;
};

}  // namespace hsaiKestrel
