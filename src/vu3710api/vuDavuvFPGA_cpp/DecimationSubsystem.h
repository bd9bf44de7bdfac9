// The decimation block (2001): the datapath's decimation factor.
#pragma once

#include <cstdint>

#include "codegen/armgen/vuDavuvFPGA_cpp_regmap/DecimationSubsystem.h"
#include "vuDavuvFPGA_cpp/DavuvSubsystem.h"

namespace vuDavuvFPGA {

class DecimationSubsystem
    : public DavuvMapSubsystem<DecimationSubsystem_regmap::tDecimationSubsystem> {
  public:
    static constexpr uint16_t kTypeId = 2001;
    using DavuvMapSubsystem::DavuvMapSubsystem;

    // The low 16 bits of factor; written only when changed or still unsent.
    void setDecimationFactor(int32_t factor);
};

}  // namespace vuDavuvFPGA
