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

    // Lexicographic in field order; handle and ids signed, instances unsigned.
    friend bool operator<(const AutoCloseKey& a, const AutoCloseKey& b) noexcept {
        return std::make_tuple(static_cast<int64_t>(a.session), a.owner.processId,
                               a.owner.instance, a.recorder.processId, a.recorder.instance) <
               std::make_tuple(static_cast<int64_t>(b.session), b.owner.processId,
                               b.owner.instance, b.recorder.processId, b.recorder.instance);
    }
};

// The auto-close objects' kinds of name.
enum class AutoCloseObject { kWordMemory, kRequestSemaphore, kReplySemaphore };

// "<base><kind word>_<session>_<recording pid>_<recording instance>": the
// session and the pid as the signed values of their low 32 bits, the instance
// (unique across pid namespaces) whole, unsigned.
vuhtl::String autoCloseObjectName(const char* base, AutoCloseObject kind, const AutoCloseKey& key,
                                  vuerr::Status& status);

}  // namespace vuslid
