// The cable-sense output of a device that has one. A device without it
// answers every cable-sense write with 0xBFFA0011 (not supported).
#pragma once

#include <cstdint>

namespace vusdo {

class CableSenseInterface {
  public:
    virtual ~CableSenseInterface() = default;
    virtual void setCableSenseMode(uint32_t channel, uint16_t mode) = 0;
};

}  // namespace vusdo
