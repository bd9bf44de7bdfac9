/*
 * Issues one bus transaction per call, with the byte offset turned into a word address: offset
 * 0x1440 becomes word 0x510.
 */
#include "vuumbraconfig/ByteOffsetRegisterAccessor.h"

#include "vuifw/ContextInterface.h"
#include "vuifw/fifoRegBus/InstructionTarget.h"

namespace vuumbraconfig {

uint64_t ByteOffsetRegisterAccessor::read(uint32_t byteOffset, Status& status) const {
    const vuifw::ReadRequest request = addressSpace_->getReadRequest(byteOffset >> 2);
    // Stays 0 if the bus stores nothing; status tells that case from a register that holds 0.
    uint64_t value = 0;
    bus_->read(&request, &value, status, kTimeoutMs);
    return value;
}

void ByteOffsetRegisterAccessor::write(uint32_t byteOffset, uint64_t value, Status& status) const {
    const vuifw::WriteRequest request =
        addressSpace_->getWriteRequest(byteOffset >> 2, value & 0xFFFFFFFFu);
    bus_->write(&request, true, status, kTimeoutMs);
}

}  // namespace vuumbraconfig
