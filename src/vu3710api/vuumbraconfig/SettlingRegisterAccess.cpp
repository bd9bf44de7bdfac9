/*
 * Has the address space turn a register address into a bus request, then passes it to the bus,
 * which reports failure through the caller's status.
 */
#include "vuumbraconfig/SettlingRegisterAccess.h"

#include "vuifw/ContextInterface.h"
#include "vuifw/fifoRegBus/InstructionTarget.h"

namespace vuumbraconfig {

uint64_t SettlingRegisterAccess::read(uint32_t address, Status& status) const {
    const vuifw::ReadRequest request = addressSpace_->getReadRequest(address);
    // Gives a defined result of 0 if the bus stores nothing.
    uint64_t value = 0;
    bus_->read(&request, &value, status, kReadTimeoutMs);
    return value;
}

void SettlingRegisterAccess::write(uint32_t address, uint64_t value, Status& status) const {
    const vuifw::WriteRequest request = addressSpace_->getWriteRequest(address, value);
    bus_->write(&request, true, status, writeTimeoutMs_);
}

}  // namespace vuumbraconfig
