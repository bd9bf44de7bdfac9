// A block whose registers read back what was last written, with overlays that
// force status bits a test chooses (warm-up done, power good, PLL locked, ...).
#pragma once

#include <cstdint>
#include <map>

#include "vufpgamodel/Block.h"

namespace vufpgamodel {

class RegisterWindow : public iBlock {
  public:
    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

    // Reads of offset show bits for the bits in mask, whatever was written.
    void setStatusBits(uint64_t offset, uint64_t mask, uint64_t bits);
    void clearStatusBits(uint64_t offset);
    // The last value written (0 when never written), without overlays.
    uint64_t written(uint64_t offset) const;
    // Number of writes to offset.
    uint64_t writeCount(uint64_t offset) const;

  private:
    struct Overlay {
        uint64_t mask;
        uint64_t bits;
    };
    std::map<uint64_t, uint64_t> values_;
    std::map<uint64_t, uint64_t> writeCounts_;
    std::map<uint64_t, Overlay> overlays_;
};

}  // namespace vufpgamodel
