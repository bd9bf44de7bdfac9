// The key of a session watched for auto-close, the close function that ends a
// session, and the names of the shared objects through which any process asks
// the session's own process to close it.
#pragma once

#include <cstdint>
#include <tuple>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"
#include "vuslid/ProcessChecker.h"

namespace vuslid {

// Ends the session with that handle; its result is not used.
using CloseFunction = int32_t (*)(uint32_t session);

struct AutoCloseKey {
    uint64_t session = 0;
    ProcessIdentity owner;
    ProcessIdentity recorder;

    // Lexicographic in field order; handle and ids signed, start times unsigned.
    friend bool operator<(const AutoCloseKey& a, const AutoCloseKey& b) noexcept {
        return std::make_tuple(static_cast<int64_t>(a.session), a.owner.processId,
                               a.owner.startTime, a.recorder.processId, a.recorder.startTime) <
               std::make_tuple(static_cast<int64_t>(b.session), b.owner.processId,
                               b.owner.startTime, b.recorder.processId, b.recorder.startTime);
    }
};

// The auto-close objects' kinds of name.
enum class AutoCloseObject { kWordMemory, kRequestSemaphore, kReplySemaphore };

// "<base><kind word>_<session>_<recording pid>_<recording start time>", each
// number as the signed value of its low 32 bits.
vuhtl::String autoCloseObjectName(const char* base, AutoCloseObject kind, const AutoCloseKey& key,
                                  vuerr::Status& status);

}  // namespace vuslid
