// The acquisition engine's reference point of a session's fetch relative-to
// code, shared by the real and the simulated module's fetch.
#pragma once

#include <cstdint>

#include "vumrecacq/FetchManagerInterface.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vu3710API {

inline uint8_t fetchSelectorOf(int32_t relativeTo) noexcept {
    switch (static_cast<vusdo::FetchRelativeTo>(relativeTo)) {
        case vusdo::FetchRelativeTo::Start:
            return vumrecacq::kRelativeToStartOfRecord;
        case vusdo::FetchRelativeTo::Trigger:
            return vumrecacq::kRelativeToReferenceTrigger;
        case vusdo::FetchRelativeTo::Now:
            return vumrecacq::kRelativeToMostRecentSample;
        case vusdo::FetchRelativeTo::ReadPointer:
            return vumrecacq::kRelativeToReadPosition;
        default:
            return vumrecacq::kRelativeToFirstPretriggerSample;
    }
}

}  // namespace vu3710API
