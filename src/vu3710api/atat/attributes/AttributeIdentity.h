// Completes an error that passes through an attribute with the attribute's
// identity (identifier, and the channel name when there is one).
#pragma once

#include <cstdint>

#include "iattr/AttributeInfoBaseInterface.h"
#include "support/status/Exception.h"

namespace atat {

// Appends "kUsageTypeAttributeIdentifier" and, for a non-empty channel name,
// "kUsageTypeChannelName" to the error's ordered data. Nothing is appended
// when the error belongs to another translator or its text cannot grow.
void appendAttributeIdentity(vuerr::ExceptionBase& error, int32_t identifier,
                             const char* channelName) noexcept;

void appendAttributeIdentity(vuerr::ExceptionBase& error,
                             const iattr::AttributeInfoBaseInterface& attribute) noexcept;

}  // namespace atat
