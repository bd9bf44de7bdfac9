// The bitfile of an open FPGA session: refuses session handles with bit 13 set,
// reads the bitfile signature and finds registers and FIFOs by name.
#pragma once

#include <array>
#include <cstdint>

#include "vuisl/BitfileInterface.h"

namespace vuisl {

class BitfileTarnShared : public BitfileInterface {
  public:
    // Handles with this bit set are not FPGA sessions.
    static constexpr uint32_t kInvalidHandleBit = 0x2000;
    static constexpr int32_t kInvalidHandleCode = -52;
    // Resource type codes that name FIFOs.
    static constexpr int32_t kFirstFifoType = 36;
    static constexpr int32_t kLastFifoType = 71;

    // Throws vuerr::Exception for a refused handle or an unreadable signature.
    explicit BitfileTarnShared(uint32_t session);

    uint32_t findResource(const char* name, int32_t type) override;

    const std::array<uint32_t, 4>& signature() const noexcept { return signature_; }

  private:
    std::array<uint32_t, 4> signature_{};
    uint32_t session_;
};

}  // namespace vuisl
