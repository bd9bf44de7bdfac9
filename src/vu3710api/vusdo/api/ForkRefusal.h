// The device library's refusal of an export called from a fork handler while
// the library is held for the fork (ForkGate::callerHoldsForFork: from the
// library's prepare handler until its parent or child handler ran). Every
// export decides it at its entry, before the gate and any lock: the calling
// thread holds every lock of the library's fork order for the fork, the
// error stores' among them.
#pragma once

#include <cstdint>
#include <cstring>

#include "codes/DeviceStatusCodes.h"
#include "support/vuapal/ForkGate.h"
#include "vuStatus.h"

namespace vusdo {

// Whether the export's caller holds the library's gate for a fork.
inline bool calledFromForkHandler() noexcept {
    return nVUAPAL000::ForkGate::callerHoldsForFork();
}

// The refused call's result: the code goes into the caller's status alone,
// its context emptied in place (nothing is allocated, no error store
// written); an error already in the status is returned unchanged, as the
// call frames do.
inline int32_t refusedInFork(vuStatus* status) noexcept {
    const int32_t code = vucodes::kCalledFromForkHandler.code;
    if (status == nullptr) return code;
    if (status->code < 0) return status->code;
    status->code = code;
    if (status->json != nullptr && status->capacity >= sizeof "{}")
        std::memcpy(status->json, "{}", sizeof "{}");
    return code;
}

}  // namespace vusdo
