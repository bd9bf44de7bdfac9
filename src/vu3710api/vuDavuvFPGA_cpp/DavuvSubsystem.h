// Common part of the scope FPGA's subsystem wrappers: the register bus and the
// subsystem's context, a register accessor over them (every write
// acknowledged) and the subsystem's generated register map bound to it. The
// generated register maps have version 0 and oldest compatible version 0.
#pragma once

#include <cstdint>

#include "support/vuapal/ApalStatus.h"
#include "vuifw/Context.h"
#include "vuifw/RegisterAccess.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"

namespace vuDavuvFPGA {

class DavuvSubsystem {
  public:
    static constexpr uint16_t kMapVersion = 0;
    static constexpr uint16_t kMapOldestCompatible = 0;

    DavuvSubsystem(vuifw::FIFORegBus& bus, vuifw::Context& context) noexcept
        : bus_(&bus), context_(&context), access_(&bus, &context, true) {}
    virtual ~DavuvSubsystem() = default;
    DavuvSubsystem(const DavuvSubsystem&) = delete;
    DavuvSubsystem& operator=(const DavuvSubsystem&) = delete;

    vuifw::Context& context() const noexcept { return *context_; }

  protected:
    using Status = nVUAPALS100::tStatus;

    // Throws a failed status as vuerr::Exception, even while another
    // exception unwinds.
    static void throwAlways(const Status& status);
    // Throws -52003 "nVUAPALS100_tStatus_kSoftwareFault" with source file.
    [[noreturn]] static void softwareFault(const char* file, uint32_t line);

    vuifw::FIFORegBus* bus_;
    vuifw::Context* context_;
    vuifw::RegisterAccess access_;
};

// A wrapper's map over the wrapper's accessor, window (0, 0, 0xFFFFFFFF):
// every register at its index, shadow at its reset value and dirty.
template <typename Map>
class DavuvMapSubsystem : public DavuvSubsystem {
  public:
    DavuvMapSubsystem(vuifw::FIFORegBus& bus, vuifw::Context& context) noexcept
        : DavuvSubsystem(bus, context), map_(&access_) {}

    Map& map() noexcept { return map_; }

  protected:
    Map map_;
};

}  // namespace vuDavuvFPGA
