// Two hooks a creator of the synchronisation client may register; nothing in
// this library implements them. The group hook receives attribute controllers
// that live only for the duration of its call.
#pragma once

#include <cstdint>

#include "quorinch/LockstepAttributeController.h"

namespace quorinch {

class LockstepSessionHook {
  public:
    virtual ~LockstepSessionHook() = default;
    virtual void invoke(vuerr::Status* status) = 0;
};

class LockstepGroupHook {
  public:
    virtual ~LockstepGroupHook() = default;
    virtual uint32_t invoke(LockstepAttributeController* primary, uint32_t count,
                            LockstepAttributeController* const* others, uint32_t a, uint32_t b,
                            uint64_t c, uint32_t d, uint64_t e, vuerr::Status* status) = 0;
};

}  // namespace quorinch
