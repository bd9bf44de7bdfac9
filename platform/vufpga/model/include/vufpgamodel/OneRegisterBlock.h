// A scope FPGA block of one register that the host writes and the model acts
// on. Reads and writes also pass to the bus's plain register window at the
// block's address (a block made without a window answers reads itself).
#pragma once

#include <cstdint>

#include "vufpgamodel/Block.h"

namespace vufpgamodel {

class RegisterWindow;

class OneRegisterBlock : public iBlock {
  public:
    static constexpr uint64_t kRegisters = 1;

    OneRegisterBlock() = default;
    // The block at base of window (which must outlive it).
    OneRegisterBlock(RegisterWindow* window, uint64_t base) : window_(window), base_(base) {}

    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

  protected:
    // The register as the host last wrote it (0 before its first write).
    uint64_t value() const { return value_; }
    bool written() const { return written_; }

  private:
    RegisterWindow* window_ = nullptr;
    uint64_t base_ = 0;
    uint64_t value_ = 0;
    bool written_ = false;
};

}  // namespace vufpgamodel
