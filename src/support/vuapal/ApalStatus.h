// Size-tagged status record of the platform primitives: a code with the
// component, source file and line of the site that set it.
#pragma once

#include <cstdint>

#include "support/status/LibraryIdentity.h"

namespace vuerr {
class Status;
}

namespace nVUAPALS100 {

struct tStatus {
    // Size of the full record; the detail fields are written only into records
    // whose creator knew them (structSize at least this).
    static constexpr uint64_t kFullSize = 216;

    uint64_t structSize = kFullSize;
    int64_t code = 0;
    char component[10] = {};
    char file[101] = {};
    uint64_t line = 0;
    uint64_t extension[10] = {};

    // Same taking rule as vuerr::Status::setCode: a non-zero code replaces 0, an
    // error replaces a warning, nothing else. Component is cut to 9 characters;
    // a file longer than 100 characters keeps its first and last 49 around "..".
    bool setCode(int64_t newCode, const char* componentName, const char* fileName,
                 uint64_t lineNumber) noexcept;

    // Takes other's code with the rule above, together with its component, file
    // and line (empty texts and line 0 when other is shorter than the full
    // record). When the code was taken and both records are full, also copies
    // other's extension words up to and including the first zero word.
    bool merge(const tStatus& other) noexcept;

    bool isError() const noexcept { return code < 0; }

    // Copies platform's code (cut to 32 bits) into error and, for a full-size
    // record, its non-empty "file" with "line" and its "component" into the
    // context. False when error does not take the code or the context cannot
    // be written (the code stays); true for code 0, which writes nothing.
    static bool toErrorStatus(const tStatus& platform, vuerr::Status& error) noexcept;
    // Throws an error code as vuerr::Exception; warnings, success and a call
    // while another exception unwinds return quietly.
    static void throwOnError(const tStatus& platform);
};
static_assert(sizeof(tStatus) == tStatus::kFullSize);

}  // namespace nVUAPALS100

// Sets code on a tStatus with the library's component and the current source line.
#define VUAPAL_SET_CODE(status, newCode)                                   \
    (status).setCode((newCode), ::vuerr::libraryComponentName(), __FILE__, \
                     static_cast<uint64_t>(__LINE__))
