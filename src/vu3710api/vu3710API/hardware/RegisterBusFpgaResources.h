// The register bus's FPGA resources of one device, found in the running bitfile
// by name (instance 0).
#pragma once

#include <cstdint>

#include "vu3710API/hardware/RegisterBusFpgaResourcesInterface.h"
#include "vuisl/BitfileInterface.h"

namespace vu3710API {

class RegisterBusFpgaResources : public RegisterBusFpgaResourcesInterface {
  public:
    // Resource names (formatted with the instance) and type codes.
    static constexpr const char* kControlName = "fifo reg bus ctrl %d";
    static constexpr const char* kStatusName = "fifo reg bus status %d";
    static constexpr const char* kDataName = "fifo reg bus data %d";
    static constexpr const char* kInstructionFifoName = "reg.host instruction fifo %d";
    static constexpr int32_t kControlType = 15;
    static constexpr int32_t kStatusType = 6;
    static constexpr int32_t kDataType = 8;
    static constexpr int32_t kInstructionFifoType = 53;

    // Looks the four resources up; a failed look-up throws vuerr::Exception.
    RegisterBusFpgaResources(uint32_t session, vuisl::BitfileInterface& bitfile,
                             int32_t instance = 0);

    vuisl::RegisterFpgaHw<unsigned int>& getControlRegister() override { return control_; }
    vuisl::RegisterFpgaHw<unsigned int>& getStatusRegister() override { return status_; }
    vuisl::RegisterFpgaHw<unsigned long>& getDataRegister() override { return data_; }
    vuisl::FifoFpgaHw<unsigned long>& getInstructionFifo() override { return instructionFifo_; }

  private:
    vuisl::RegisterFpgaHw<unsigned int> control_;
    vuisl::RegisterFpgaHw<unsigned int> status_;
    vuisl::RegisterFpgaHw<unsigned long> data_;
    vuisl::FifoFpgaHw<unsigned long> instructionFifo_;
};

}  // namespace vu3710API
