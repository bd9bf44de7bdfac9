// The probe-compensation block (2006): the two counts of the pulse wave, an
// enable bit and a reset bit. Failures are thrown only when no other
// exception unwinds.
#pragma once

#include <cstdint>

#include "codegen/armgen/vuDavuvFPGA_cpp_regmap/ProbeCompensationSubsystem.h"
#include "vuDavuvFPGA_cpp/DavuvSubsystem.h"

namespace vuDavuvFPGA {

class ProbeCompensationSubsystem
    : public DavuvMapSubsystem<ProbeCompensationSubsystem_regmap::tProbeCompensationSubsystem> {
  public:
    static constexpr uint16_t kTypeId = 2006;
    using DavuvMapSubsystem::DavuvMapSubsystem;

    // A count of 0 fails with -52003 and touches nothing. Each setter writes
    // its register only when the value changed or is still unsent.
    void setHighCount(uint16_t count);
    void setLowCount(uint16_t count);
    void setEnabled(bool enabled);
    void setReset(bool reset);

  private:
    void setField(const arm::FieldRef& field, uint64_t value);
};

}  // namespace vuDavuvFPGA
