// Where the acquisition engine's two FPGA FIFOs come from: looked up by name
// in the open bitfile and opened on the FPGA session. The platform's version
// is the default; tests hand in their own.
#pragma once

#include <cstdint>
#include <memory>

#include "vuisl/Fifo.h"

namespace hsaiMrecacq {

class EngineResources {
  public:
    // Resource types of the bitfile: 64-bit and 8-bit target-to-host FIFOs.
    static constexpr int32_t kStatusFifoType = 44;
    static constexpr int32_t kFetchFifoType = 38;

    // Throws when the bitfile has no such resource.
    virtual uint32_t findFifo(uint32_t session, const char* name, int32_t type) = 0;
    virtual std::unique_ptr<vuisl::Fifo<unsigned long>> openStatusFifo(uint32_t session,
                                                                       uint32_t number) = 0;
    virtual std::unique_ptr<vuisl::Fifo<unsigned char>> openFetchFifo(uint32_t session,
                                                                      uint32_t number) = 0;
    virtual ~EngineResources() = default;
};

// The FPGA interface library's bitfile lookup and FIFOs.
EngineResources& platformEngineResources();

}  // namespace hsaiMrecacq
