// Common part of the scope FPGA's subsystem wrappers: the register bus and the
// subsystem's context through which its register map is reached. The
// generated register maps have version 0 and oldest compatible version 0.
#pragma once

#include <cstdint>

namespace vuifw {
class FIFORegBus;
class Context;
}  // namespace vuifw

namespace vuDavuvFPGA {

class DavuvSubsystem {
  public:
    static constexpr uint16_t kMapVersion = 0;
    static constexpr uint16_t kMapOldestCompatible = 0;

    DavuvSubsystem(vuifw::FIFORegBus& bus, vuifw::Context& context) noexcept
        : bus_(&bus), context_(&context) {}
    virtual ~DavuvSubsystem() = default;
    DavuvSubsystem(const DavuvSubsystem&) = delete;
    DavuvSubsystem& operator=(const DavuvSubsystem&) = delete;

    vuifw::Context& context() const noexcept { return *context_; }

  protected:
    vuifw::FIFORegBus* bus_;
    vuifw::Context* context_;
};

}  // namespace vuDavuvFPGA
