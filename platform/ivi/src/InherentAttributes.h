// The attributes every session has from its creation: the engine's switches
// (range check, cache, simulate, ...), the error information, the channel
// count and the identification texts.
#pragma once

#include "OptionString.h"
#include "Session.h"

namespace ivistandin {

// Adds them to a new session with the values of the options.
void addInherentAttributes(Session& session, const char* driverPrefix, const SessionOptions& options);

// True for the error information attributes, whose values live in the
// session's error information rather than in the attribute.
inline bool isErrorAttribute(ViAttr id) noexcept {
    return id == IVI_ATTR_PRIMARY_ERROR || id == IVI_ATTR_SECONDARY_ERROR || id == IVI_ATTR_ERROR_ELABORATION;
}

}  // namespace ivistandin
