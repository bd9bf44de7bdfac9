// The four FPGA resources that carry the register bus: the control, status and
// data handshake registers and the host instruction FIFO.
#pragma once

#include "vuisl/FifoFpgaHw.h"
#include "vuisl/RegisterFpgaHw.h"

namespace vu3710API {

class RegisterBusFpgaResourcesInterface {
  public:
    virtual ~RegisterBusFpgaResourcesInterface() = default;
    virtual vuisl::RegisterFpgaHw<unsigned int>& getControlRegister() = 0;
    virtual vuisl::RegisterFpgaHw<unsigned int>& getStatusRegister() = 0;
    virtual vuisl::RegisterFpgaHw<unsigned long>& getDataRegister() = 0;
    virtual vuisl::FifoFpgaHw<unsigned long>& getInstructionFifo() = 0;
};

}  // namespace vu3710API
