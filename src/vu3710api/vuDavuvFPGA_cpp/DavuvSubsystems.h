// The six subsystems of the scope FPGA with their FPGA type ids; their
// register operations belong to the FPGA configuration code.
#pragma once

#include "vuDavuvFPGA_cpp/DavuvSubsystem.h"

namespace vuDavuvFPGA {

class DatapathControlSubsystem : public DavuvSubsystem {
  public:
    static constexpr uint16_t kTypeId = 2004;
    using DavuvSubsystem::DavuvSubsystem;
};

class DecimationSubsystem : public DavuvSubsystem {
  public:
    static constexpr uint16_t kTypeId = 2001;
    using DavuvSubsystem::DavuvSubsystem;
};

class FetchChannelSelectSubsystem : public DavuvSubsystem {
  public:
    static constexpr uint16_t kTypeId = 2003;
    using DavuvSubsystem::DavuvSubsystem;
};

class FiltersSubsystem : public DavuvSubsystem {
  public:
    static constexpr uint16_t kTypeId = 2005;
    using DavuvSubsystem::DavuvSubsystem;
};

class TriggerSubsystem : public DavuvSubsystem {
  public:
    static constexpr uint16_t kTypeId = 2002;
    using DavuvSubsystem::DavuvSubsystem;
};

class ProbeCompensationSubsystem : public DavuvSubsystem {
  public:
    static constexpr uint16_t kTypeId = 2006;
    using DavuvSubsystem::DavuvSubsystem;
};

}  // namespace vuDavuvFPGA
