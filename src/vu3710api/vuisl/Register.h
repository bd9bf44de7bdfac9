// One register of the FPGA, read and written through a platform status.
#pragma once

#include "support/vuapal/ApalStatus.h"

namespace vuisl {

template <typename T>
class Register {
  public:
    virtual ~Register() = default;
    // 0 without touching the hardware when status already holds an error.
    virtual T read(nVUAPALS100::tStatus& status) = 0;
    // Does nothing when status already holds an error.
    virtual void write(T value, nVUAPALS100::tStatus& status) = 0;
};

}  // namespace vuisl
