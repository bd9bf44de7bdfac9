// The errno value of a failed system call and its "internal_error" context object.
#include <cerrno>
#include <cstring>

#include "support/status/Status.h"

namespace vuerr {

ErrnoInfo::ErrnoInfo() noexcept : value(errno), buffer{}, message(nullptr) {
    // GNU strerror_r either fills the buffer or returns a static text.
    const char* text = strerror_r(value, buffer, sizeof buffer);
    message = buffer[0] != '\0' ? buffer : text;
}

StatusContextWriter& addErrnoContext(StatusContextWriter& writer, const ErrnoInfo& info) noexcept {
    writer.addObject("internal_error")
        .addStringMember("api", "errno")
        .addIntMember("code", info.value);
    if (info.message) writer.addStringMember("string", info.message);
    return writer.closeObject();
}

}  // namespace vuerr
