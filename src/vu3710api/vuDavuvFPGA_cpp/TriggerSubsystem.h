// The trigger block (2002): three source configurations, the analog trigger
// with its two level comparators, auto-trigger waits, holdoffs, delay, the
// auto-triggered status, four software-trigger strobes and two sync bits.
// Every register is written only when its value changed or is still unsent.
#pragma once

#include <cstdint>

#include "codegen/armgen/vuDavuvFPGA_cpp_regmap/TriggerSubsystem.h"
#include "vuDavuvFPGA_cpp/DavuvSubsystem.h"

namespace vuDavuvFPGA {

class TriggerSubsystem : public DavuvMapSubsystem<TriggerSubsystem_regmap::tTriggerSubsystem> {
  public:
    static constexpr uint16_t kTypeId = 2002;
    using DavuvMapSubsystem::DavuvMapSubsystem;

    // Analog trigger kinds.
    enum AnalogKind : uint8_t { kNone = 0, kLevel = 1, kWindow = 2, kSoftware = 3, kDigital = 4 };

    // Configuration, timing and delay failures throw even while another
    // exception unwinds. Kind 2 (digital) also sets the invert bits; other
    // kinds keep them.
    void configureTriggerSource0(uint8_t kind, bool invert) { configureSource(0, kind, invert); }
    void configureTriggerSource1(uint8_t kind, bool invert) { configureSource(1, kind, invert); }
    void configureTriggerSource2(uint8_t kind, bool invert) { configureSource(2, kind, invert); }
    // A level contributes its bits 46-63; waits are stored minus 2 (modulo
    // 2^32) and only with autoTrigger.
    void configureAnalogTrigger(uint8_t channel, uint8_t kind, uint64_t upperLevel,
                                uint64_t lowerLevel, bool invert, bool highResolution,
                                bool autoTrigger, uint32_t longWait, uint32_t shortWait);
    void writeTimingRegisters(uint64_t startToReference, uint64_t referenceToReference);
    // Bits 0-55 of count, with the enable bit set for a non-zero count.
    void setDelayCount(uint64_t count);

    // Readers, pulses and sync bits stay quiet while another exception
    // unwinds; the readers then answer from the shadow.
    uint64_t getDelayCount();
    bool readStatusBit();
    void pulseSoftwareTrigger0() { pulse(0); }
    void pulseSoftwareTrigger1() { pulse(1); }
    void pulseSoftwareTrigger2() { pulse(2); }
    void pulseSoftwareTrigger3() { pulse(3); }
    void setSyncControlBit0(bool value);
    void setSyncControlBit1(bool value);

  private:
    void configureSource(int source, uint8_t kind, bool invert);
    void setComparator(int comparator, uint64_t lower, uint64_t upper, bool direction,
                       Status& status);
    void pulse(int strobe);
    void setQuietly(const arm::FieldRef& field, uint64_t value);
    uint64_t readQuietly(const arm::FieldRef& field);
};

}  // namespace vuDavuvFPGA
