// How the device capabilities and their utilities reject a value: a
// vuerr::Exception whose status carries a code of the device's table, the
// raise site's error context and the message pieces (texts and numbers) for
// this library's translator, in the order the message reads.
#pragma once

#include <cstdint>
#include <string>

#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"

namespace hsaiKestrel {

// Where an error is raised: the source (folder and file without extension)
// and the line the error context names.
struct CapabilityRaiseSite {
    const char* source;
    uint32_t line;
};

// Appends message pieces as plain ordered-data values.
class CapabilityMessage {
  public:
    explicit CapabilityMessage(vuerr::StatusContextWriter& writer) noexcept : writer(writer) {}

    CapabilityMessage& text(const char* piece) noexcept;
    CapabilityMessage& text(const std::string& piece) noexcept { return text(piece.c_str()); }
    // Written with "%.20g"; a NaN or infinity becomes null.
    CapabilityMessage& number(double value) noexcept;
    CapabilityMessage& integer(int32_t value) noexcept;
    CapabilityMessage& unsignedInteger(uint32_t value) noexcept;

  private:
    vuerr::StatusContextWriter& writer;
};

// Raises error at site; compose(CapabilityMessage&) writes the pieces.
template <typename Compose>
[[noreturn]] void raiseCapabilityError(const vucodes::StatusCode& error,
                                       const CapabilityRaiseSite& site, Compose&& compose) {
    const vuerr::ErrorContext context{site.source, site.line, vuerr::libraryComponentName(),
                                      error.constant};
    vuerr::throwError(error.code, context, [&](vuerr::StatusContextWriter& writer) {
        CapabilityMessage message(writer);
        compose(message);
    });
}

// Raises error at site with one message piece (an empty text is one empty
// string).
[[noreturn]] void raiseCapabilityError(const vucodes::StatusCode& error,
                                       const CapabilityRaiseSite& site, const char* text);

}  // namespace hsaiKestrel
