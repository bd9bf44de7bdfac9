/*
 * Builds a fixed table of 64 channels once and answers look-ups in both directions from it. The
 * constructor fills the names, the reverse map and the comma-separated list together, and nothing
 * changes them afterwards, so the pointers handed out stay valid as long as the object.
 */
#include "impexp/importexport/DefaultChannelCapabilityInfo.h"

#include "support/vuapal/NeverDestroyed.h"

namespace impexp {

namespace {

constexpr int32_t kChannelCount = 64;

// Must stay above the reference bound to it below: objects of one source file are initialised in
// order of definition.
const nVUAPAL000::NeverDestroyed<DefaultChannelCapabilityInfo> instance;

}  // namespace

const DefaultChannelCapabilityInfo& gDefaultChannelCapabilityInfo = *instance;

DefaultChannelCapabilityInfo::DefaultChannelCapabilityInfo() {
    for (int32_t i = 0; i < kChannelCount; ++i) {
        names_.push_back(std::to_string(i));
        indexByName_.emplace(names_.back(), i);
        if (i != 0) nameList_ += ',';
        nameList_ += names_.back();
    }
}

int32_t DefaultChannelCapabilityInfo::indexOf(const char* name) const {
    if (name == nullptr) return -1;
    const auto found = indexByName_.find(name);
    return found != indexByName_.end() ? found->second : -1;
}

const char* DefaultChannelCapabilityInfo::nameOf(uint32_t index) const {
    // An index of -1 from indexOf becomes 4294967295 here and so gives null.
    return index < names_.size() ? names_[index].c_str() : nullptr;
}

const char* DefaultChannelCapabilityInfo::nameList() const {
    return nameList_.c_str();
}

uint32_t DefaultChannelCapabilityInfo::count() const {
    return static_cast<uint32_t>(names_.size());
}

}  // namespace impexp
