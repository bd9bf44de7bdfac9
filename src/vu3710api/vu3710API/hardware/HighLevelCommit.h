// What the hardware object asks of the high-level commit: the writes of
// channel, clock, settling and correction settings to the board, and the
// board's status, sensor and clock-state reads.
#pragma once

#include <cstdint>
#include <vector>

#include "hsaiKestrel/ChannelSettings.h"
#include "hsaiKestrel/ClockSettings.h"
#include "vuUmbraHLConfig/SettlingDefaults.h"

namespace vu3710API {

class HighLevelCommit {
  public:
    virtual ~HighLevelCommit() = default;

    virtual void applyChannelSettings(bool apply, const hsaiKestrel::ChannelSettings& settings) = 0;
    virtual void commitClockSettings(const hsaiKestrel::ClockSettings& settings) = 0;
    // The clock configuration last committed to the board; valid is false
    // when none is recorded.
    virtual void readFpgaMapRegisters(uint32_t& code, uint32_t& secondCode, bool& valid) = 0;
    virtual double readFpgaPhaseValue() = 0;
    virtual void configureCalDacSettling(uint32_t startTicks,
                                         const vuUmbraHLConfig::SettlingDefaults& settling) = 0;
    // False when the onboard memory did not initialise.
    virtual bool readStatus() = 0;
    virtual void setDigitalCorrectionCoefficients(uint32_t channel, double gain, double offset) = 0;
    virtual void writeInterleavingOffsetCorrection(uint32_t channel, bool enabled,
                                                   uint32_t remember) = 0;
    virtual void startSettlingTimer(uint32_t ticks) = 0;
    virtual void settleThenReadIoc(uint32_t timeLimitMs) = 0;
    // (0, 0) exports nothing, (2, 1) exports the reference clock.
    virtual void configureExportClock(int32_t clock, int32_t destination) = 0;
    // The device status word (bits 0 to 8).
    virtual uint32_t refreshDigitalCorrectionFromSettling() = 0;
    // One overload bit per channel.
    virtual uint8_t readSettlingValues() = 0;
    virtual void resetOverload() = 0;
    virtual void setAdcRegister68Bit2() = 0;
    virtual void clearAdcRegister68Bit2() = 0;
    // One code per channel.
    virtual std::vector<int32_t> getSettlingValuesA() = 0;
    virtual double readTemperature(int32_t sensor) = 0;
    virtual void readCpldRevisionDate(uint8_t& b0, uint8_t& b1, uint8_t& b2, uint8_t& b3) = 0;
};

}  // namespace vu3710API
