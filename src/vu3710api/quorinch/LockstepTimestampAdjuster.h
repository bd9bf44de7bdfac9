// What the synchronisation library asks for a record's trigger time: the
// offset as an exact fraction numerator / denominator.
#pragma once

#include <cstdint>

#include "support/status/Status.h"

namespace quorinch {

class LockstepTimestampAdjuster {
  public:
    virtual ~LockstepTimestampAdjuster() = default;

    // False only when the pair is not available yet and no error occurred.
    virtual bool getTimestampAdjustment(uint32_t record, uint64_t* numerator, uint64_t* denominator,
                                        vuerr::Status* status) = 0;
};

}  // namespace quorinch
