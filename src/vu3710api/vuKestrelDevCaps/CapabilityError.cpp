/*
 * Appends the pieces of an error message to a status context and raises errors that carry a single
 * text. Each append hands the writer's cursor to a jsonz function and stores the cursor it gets
 * back, which keeps the pieces in call order.
 */
#include "vuKestrelDevCaps/CapabilityError.h"

#include "codes/DeviceStatusCodes.h"
#include "support/status/jsonz.h"

namespace hsaiKestrel {

CapabilityMessage& CapabilityMessage::text(const char* piece) noexcept {
    // A writer that tests false turns the append into a no-op, and the chain of calls still
    // continues.
    if (writer)
        writer.setCursor(jsonz_addString(writer.cursor(), nullptr, piece, writer.growHandler()));
    return *this;
}

CapabilityMessage& CapabilityMessage::number(double value) noexcept {
    if (writer)
        writer.setCursor(jsonz_addDouble(writer.cursor(), nullptr, writer.growHandler(), value));
    return *this;
}

CapabilityMessage& CapabilityMessage::integer(int32_t value) noexcept {
    if (writer)
        writer.setCursor(jsonz_addInt(writer.cursor(), nullptr, value, writer.growHandler()));
    return *this;
}

CapabilityMessage& CapabilityMessage::unsignedInteger(uint32_t value) noexcept {
    if (writer) {
        writer.setCursor(
            jsonz_addUnsignedInt(writer.cursor(), nullptr, value, writer.growHandler()));
    }
    return *this;
}

void raiseCapabilityError(const vucodes::StatusCode& error, const CapabilityRaiseSite& site,
                          const char* text) {
    // A capturing lambda does not convert to const char*, so this call selects the template
    // overload and does not recurse.
    raiseCapabilityError(error, site, [text](CapabilityMessage& message) { message.text(text); });
}

}  // namespace hsaiKestrel
