// The board status bits of the FPGA public registers: DRAM ready, DC power
// good, FPGA PLL lock, per-channel input overload, the device status word,
// and the three control strobes. It borrows the public register map and the
// CPLD (to deselect the serial link) of the primitives that own them.
#pragma once

#include <cstdint>
#include <vector>

#include "codegen/armgen/umbraRegMaps/RsPublicRegs.h"

namespace vuumbraconfig {

class CPLDPrimitive;

class StatusPrimitive {
  public:
    static constexpr uint32_t kWarmUpLimitMs = 3000;

    // Both outlive the primitive; no hardware is touched.
    StatusPrimitive(CPLDPrimitive* cpld, umbraRegMaps::tRsPublicRegs* publicRegs) noexcept
        : cpld_(cpld), publicRegs_(publicRegs) {}
    virtual ~StatusPrimitive() = default;
    StatusPrimitive(const StatusPrimitive&) = delete;
    StatusPrimitive& operator=(const StatusPrimitive&) = delete;

    bool isDramReady();
    // The FPGA status word; after a failure while another exception
    // propagates, its shadow.
    uint32_t readFpgaStatus();
    // Bit i: channel i overloaded on its path (impedance 1: 50 ohm, else
    // 1 Mohm), for the channels of mask (bits 0 and 1).
    uint8_t readChannelOverload(const std::vector<int32_t>& impedances, uint8_t mask);
    // The nine-bit device status word; waits up to 3000 ms for warm-up.
    uint16_t readDeviceStatus(const std::vector<int32_t>& impedances, uint8_t mask);
    // Busy polls with yields; false when the bit was not set by the limit.
    bool waitForDcPowerGood(uint32_t limitMs);
    bool waitForFpgaPllLock(uint32_t limitMs);
    // One pulse of control strobe 0 (after a deselect), 1 or 2.
    void strobeControlBit0();
    void strobeControlBit1();
    void strobeControlBit2();

  private:
    using Status = nVUAPALS100::tStatus;

    // The register from the hardware, or its shadow once status failed.
    uint64_t readRegister(const arm::FieldRef& reg, Status& status);
    // Polls bit of reg until set or limitMs passed, then reads once more.
    bool waitForBit(const arm::FieldRef& reg, unsigned bit, uint32_t limitMs, Status& status);
    void strobe(const arm::FieldRef& bit);
    void deselect();

    CPLDPrimitive* cpld_;
    umbraRegMaps::tRsPublicRegs* publicRegs_;
};

}  // namespace vuumbraconfig
