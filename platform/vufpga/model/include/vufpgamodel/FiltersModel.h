// The scope FPGA's filters block: registers 0 to 2 hold the bandwidth-limit,
// channel filter mode and trigger coupling codes of the channel selected by
// register 3; a write of register 4 with bit 0 set (the load strobe) applies
// the selected channel's three codes. Register 4 reads 0.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "vufpgamodel/Block.h"

namespace vufpgamodel {

class FiltersModel : public iBlock {
  public:
    static constexpr uint64_t kRegisters = 5;
    static constexpr uint64_t kSelect = 3;
    static constexpr uint64_t kLoad = 4;

    struct Codes {
        uint64_t bandwidthLimit = 0;
        uint64_t channelFilterMode = 0;
        uint64_t triggerCoupling = 0;
        bool operator==(const Codes&) const = default;
    };

    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

    // The codes the channel's last load applied (all 0 before the first).
    Codes applied(uint64_t channel) const;
    // Number of loads of the channel.
    uint64_t loads(uint64_t channel) const;
    uint64_t selected() const { return select_; }

  private:
    using Pending = std::array<uint64_t, 3>;

    uint64_t select_ = 0;
    std::map<uint64_t, Pending> pending_;
    std::map<uint64_t, Codes> applied_;
    std::map<uint64_t, uint64_t> loads_;
};

}  // namespace vufpgamodel
