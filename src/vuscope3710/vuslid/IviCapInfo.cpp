// Repeated-capability names read from the IVI engine.
#include "vuslid/IviCapInfo.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace vuscope3710::nVUSIDL100 {

namespace {

// The engine's attribute holding the pending primary error.
constexpr ViAttr kPrimaryErrorAttribute = 1050101;

}  // namespace

tIviCapInfo::tIviCapInfo(ViSession session, const char* repCapName, uint32_t count)
    : session_(session), repCapName_(repCapName ? repCapName : ""), count_(count) {
    vuerr::Status status;
    load(status);
    valid_ = status.code == 0;
    status.release();
}

bool tIviCapInfo::isChannel() const noexcept {
    return strcasecmp(repCapName_, "channel") == 0;
}

void tIviCapInfo::load(vuerr::Status& status) {
    // The engine counts from 1. An index it cannot name is skipped, so the
    // names after it move down; count() still reports the count given.
    for (uint32_t i = 1; i <= count_ && i != 0; ++i) {
        ViConstString name = nullptr;
        const auto index = static_cast<ViInt32>(i);
        if (isChannel())
            Ivi_GetNthChannelString(session_, index, &name);
        else
            Ivi_GetNthRepCapName(session_, repCapName_, index, &name);
        if (name == nullptr || status.isError()) continue;
        auto copy = vuhtl::String::constructFromCString(name, status);
        if (!names_.empty()) nameList_.pushBack(',', status);
        nameList_.appendCString(name, status);
        names_.pushBack(std::move(copy), status);
    }
}

int32_t tIviCapInfo::indexOf(const char* name) const {
    if (!valid_) return -1;
    // The lookup is a probe: a name the engine refuses leaves no error
    // information behind when there was none, so that the caller's report of
    // the rejected list is the one recorded.
    ViInt32 pending = 0;
    Ivi_GetAttributeViInt32(session_, "", kPrimaryErrorAttribute, 0, &pending);
    ViConstString coerced = nullptr;
    const ViStatus result = isChannel() ? Ivi_CoerceChannelName(session_, name, &coerced)
                                        : Ivi_CoerceRepCapName(session_, repCapName_, name, &coerced);
    if (result != VI_SUCCESS && pending == 0) Ivi_ClearErrorInfo(session_);
    if (result != VI_SUCCESS || coerced == nullptr) return -1;
    const size_t length = std::strlen(coerced);
    for (size_t i = 0; i < names_.size(); ++i) {
        const vuhtl::String& held = names_[i];
        if (held.size() != length) continue;
        size_t k = 0;
        while (k < length && std::tolower(static_cast<unsigned char>(held[k])) ==
                                 std::tolower(static_cast<unsigned char>(coerced[k])))
            ++k;
        if (k == length) return static_cast<int32_t>(i);
    }
    return -1;
}

const char* tIviCapInfo::nameOf(uint32_t index) const {
    if (!valid_ || index >= count_ || index >= names_.size()) return "";
    return names_[index].c_str();
}

const char* tIviCapInfo::nameList() const {
    return valid_ ? nameList_.c_str() : "";
}

uint32_t tIviCapInfo::count() const {
    return valid_ ? count_ : vuslid::kInvalidRepCapCount;
}

}  // namespace vuscope3710::nVUSIDL100
