// The address space of one FPGA subsystem: turns register offsets into bus
// requests, checks a register map's version against the subsystem's and finds
// the subsystem's direct children. Operations that take a status do nothing
// (and return null or 0) when it already holds an error.
#pragma once

#include <cstdint>

#include "support/vuapal/ApalStatus.h"
#include "support/vuhtl/Vector.h"
#include "vuifw/fifoRegBus/Requests.h"

namespace vuifw {

class ContextInterface;

using ContextList = vuhtl::Vector<ContextInterface*>;

class ContextInterface {
  public:
    using Status = nVUAPALS100::tStatus;

    virtual ~ContextInterface() = default;
    virtual ReadRequest getReadRequest(uint64_t offset) = 0;
    virtual WriteRequest getWriteRequest(uint64_t offset, uint64_t value) = 0;
    // Type id in bits 0-15, instance in 16-23, version in 32-47 and oldest
    // compatible version in 48-63.
    virtual uint64_t getIdentity() = 0;
    // Fills the outputs that are not null.
    virtual void getTargetAndBase(uint8_t* target, uint64_t* base, Status& status) = 0;
    // strict: incompatibility is an error (outputs optional); otherwise both
    // outputs are required and receive the findings silently.
    virtual void checkVersion(uint16_t ourVersion, uint16_t ourOldestCompatible, bool strict,
                              bool* tooOld, bool* tooNew, Status& status) = 0;
    virtual ContextInterface* findSubsystem(uint16_t type, uint8_t instance, Status& status) = 0;
    // Empty the list, then append the matching direct children in child order.
    virtual void findSubsystems(uint16_t type, ContextList& list, Status& status) = 0;
    virtual void getSubsystems(ContextList& list, Status& status) = 0;
};

}  // namespace vuifw
