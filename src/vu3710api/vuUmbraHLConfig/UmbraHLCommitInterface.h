// The high-level commit's whole interface: what the hardware object and the
// timebase adjustment call (vu3710API::HighLevelCommit) and the operations
// that only the board's own tools use.
#pragma once

#include <cstdint>
#include <vector>

#include "hsaiKestrel/AdcCoreOffsets.h"
#include "hsaiKestrel/InterleavingOffsetCorrectionConfiguration.h"
#include "vu3710API/hardware/HighLevelCommit.h"

namespace vuUmbraHLConfig {

// The transceiver status register (0x8008) split into its flags.
struct FpgaStatusFlags {
    bool bit0 = false;  // QPLL locked
    bool bit1 = false;
    bool bit2 = false;
    bool bit4 = false;
    bool bit5 = false;
    bool bit6 = false;
    bool bit7 = false;
    bool bit16 = false;
    bool bit24 = false;
    bool bit25 = false;
    bool bit26 = false;
    bool bit27 = false;
    bool bit28 = false;
    bool bit31 = false;
};

class UmbraHLCommitInterface : public vu3710API::HighLevelCommit {
  public:
    virtual void prepareClockSync() = 0;
    virtual void writePhaseDacB(uint16_t code, int32_t settlingTicks) = 0;
    virtual void writeVarnAcDacCode(uint8_t channel, uint16_t code) = 0;
    virtual void writeOffsetDacCode(uint8_t channel, uint16_t code) = 0;
    virtual void writeCalDacCode(uint16_t code) = 0;
    virtual void writeAdcCoreOffsets(const hsaiKestrel::AdcCoreOffsets& offsets,
                                     uint8_t channel) = 0;
    virtual void writeDigitalCorrection(int32_t channel, uint8_t value) = 0;
    // Waits up to timeLimitMs; false when the memory never became ready.
    virtual bool waitForDramReady(uint32_t timeLimitMs) = 0;
    virtual void setInterleavingOffsetCorrection(
        uint8_t channel, const hsaiKestrel::InterleavingOffsetCorrectionConfiguration& config) = 0;
    virtual void applyVarnChannelSettings(const hsaiKestrel::ChannelSettings& settings,
                                          uint8_t forced) = 0;
    virtual void applyLevelTranslatorSettings(const hsaiKestrel::ChannelSettings& settings) = 0;
    virtual void applyCpldChannelSettings(const hsaiKestrel::ChannelSettings& settings,
                                          bool alternatePath) = 0;
    virtual void strobeAdcRegister68() = 0;
    virtual void writeDefaultAnalogState() = 0;
    virtual void clearEqualizationFilterMask() = 0;
    virtual void writeEqualizationFilter(int32_t channel,
                                         const std::vector<double>& coefficients) = 0;
    virtual FpgaStatusFlags readFpgaStatusRegister() = 0;
    // One code per channel: 1 to 9, and 1 (DC) or 2 (AC).
    virtual std::vector<int32_t> readCommittedVerticalRanges() = 0;
    virtual std::vector<int32_t> readCommittedCouplings() = 0;
    virtual double readPower(uint32_t kind) = 0;
    // Throws 0xBFFA830B when the board reports a clock fault.
    virtual void readClockingStatus() = 0;
    virtual void readIocState(uint8_t channel, uint8_t& enable, uint8_t& valid) = 0;
};

}  // namespace vuUmbraHLConfig
