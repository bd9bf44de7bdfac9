// The FPGA's subsystems as a tree of contexts, in flat pre-order; context 0 is
// the root.
#pragma once

#include <cstdint>

#include "support/vuapal/ApalStatus.h"
#include "vuifw/Context.h"

namespace vuifw {

class SubsystemMapInterface {
  public:
    using Status = nVUAPALS100::tStatus;

    virtual ~SubsystemMapInterface() = default;
    // Null and -52005 for an index beyond the contexts.
    virtual Context* getContext(uint32_t index, Status& status) = 0;
    // 0 and -52005 for null or a context of another map.
    virtual uint64_t indexOf(const ContextInterface* context, Status& status) = 0;
};

}  // namespace vuifw
