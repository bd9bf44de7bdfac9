/*
 * Turns a register access into one bus request: the address space builds the request from the
 * relative address, and the bus carries it out.
 */
#include "vuifw/RegisterAccess.h"

#include "vuifw/ContextInterface.h"
#include "vuifw/fifoRegBus/InstructionTarget.h"

namespace vuifw {

uint64_t RegisterAccess::read(uint32_t address, Status& status) const {
    const ReadRequest request = addressSpace_->getReadRequest(address);
    uint64_t value = 0;
    bus_->read(&request, &value, status, kRequestTimeoutMs);
    return value;
}

void RegisterAccess::write(uint32_t address, uint64_t value, Status& status) const {
    const WriteRequest request = addressSpace_->getWriteRequest(address, value);
    // Acknowledgement is fixed when the accessor is constructed, not chosen per write.
    bus_->write(&request, acknowledgedWrites_, status, kRequestTimeoutMs);
}

}  // namespace vuifw
