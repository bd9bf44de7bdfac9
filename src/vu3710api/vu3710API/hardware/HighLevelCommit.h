// What the hardware object and the timebase adjustment ask of the high-level
// commit: the writes of channel, clock, settling and correction settings to
// the board, the clock-phase and pulse operations, and the board's status,
// sensor and clock-state reads.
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

    // useGivenSettings false parks the channel (DC, 1 Mohm, offset code
    // 0x8000) with its own chip codes and corrections.
    virtual void applyChannelSettings(bool useGivenSettings,
                                      const hsaiKestrel::ChannelSettings& settings) = 0;
    virtual void commitClockSettings(const hsaiKestrel::ClockSettings& settings) = 0;
    // The clock configuration last committed to the board (reference clock
    // source, clock type) and whether a commit completed; returns committed.
    virtual bool readClockCommitState(int32_t& referenceClockSource, int32_t& clockType,
                                      bool& committed) = 0;
    // One JESD link check; false when the link is in sync (an error throws).
    virtual bool checkJesdSync() = 0;
    virtual double readFpgaPhaseValue() = 0;
    virtual void writeFpgaPhaseValue(double value) = 0;
    virtual void configureCalDacSettling(int32_t calDacSettlingTicks,
                                         const vuUmbraHLConfig::SettlingDefaults& settling) = 0;
    // Phase-DAC channel A; mirror: the code is also kept in the FPGA.
    virtual void writePhaseDacA(uint16_t code, int32_t settlingTicks, bool mirror) = 0;
    // False when the onboard memory is not ready.
    virtual bool isDramReady() = 0;
    virtual void setDigitalCorrectionCoefficients(uint8_t channel, double gain, double offset) = 0;
    // remember: the enable becomes the channel's remembered state.
    virtual void writeInterleavingOffsetCorrection(uint8_t channel, uint8_t enable,
                                                   bool remember) = 0;
    virtual void startSettlingTimer(int32_t ticks) = 0;
    virtual void settleThenReadIoc(int32_t timeLimitMs) = 0;
    // (0, 0) exports nothing, (2, 1) or (2, 2) exports the reference clock.
    virtual void configureExportClock(int32_t exportedClock, uint32_t destination) = 0;
    // The device status word (bits 0 to 8).
    virtual uint16_t readDeviceStatus() = 0;
    // One overload bit per channel.
    virtual uint8_t readChannelOverload() = 0;
    virtual void resetOverload() = 0;
    // count dynamic-delay steps of the clock outputs.
    virtual void issueClockPulses(uint16_t count) = 0;
    virtual void setAdcRegister68Bit2() = 0;
    virtual void clearAdcRegister68Bit2() = 0;
    // One code per channel: 1 = 50 ohm, 2 = 1 Mohm.
    virtual std::vector<int32_t> readCommittedImpedances() = 0;
    // kind 0: the board temperature.
    virtual double readTemperature(uint32_t kind) = 0;
    virtual void readCpldRevisionDate(uint8_t& year, uint8_t& month, uint8_t& day,
                                      uint8_t& hour) = 0;
};

}  // namespace vu3710API
