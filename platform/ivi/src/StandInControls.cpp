/*
 * Answers engine calls while recording is on or a result is forced, and lets tests set and read
 * that state. A call comes in through enterActive, which records it first and then looks for a
 * forced result, the one for the attribute before the one for the function. The methods that tests
 * call here take mutex_, and those that change recording or forces end in updateActive, so that
 * the flag read without the lock keeps up.
 */
#include "StandInControls.h"

#include "StringBuffer.h"

namespace ivistandin {

bool StandInControls::enterActive(const char* function, const CallInfo& info, ViStatus& forced) {
    std::lock_guard guard(mutex_);
    if (recording_) record(function, info);
    if (!forcedForAttribute_.empty()) {
        // This search has to build a std::string for its pair key, hence the test for an empty map
        // before it.
        const auto found = forcedForAttribute_.find({function, info.attributeId});
        if (found != forcedForAttribute_.end()) {
            forced = found->second;
            forcedForAttribute_.erase(found);
            updateActive();
            return true;
        }
    }
    if (forced_.empty()) return false;
    const auto found = forced_.find(function);
    if (found == forced_.end()) return false;
    forced = found->second;
    forced_.erase(found);
    updateActive();
    return true;
}

// Needs mutex_ held by the caller. Counting goes on when the log is full: after capacity + 2 calls
// of one function, callCount gives capacity + 2 and logSize the capacity.
void StandInControls::record(const char* function, const CallInfo& info) {
    const auto counted = counts_.find(function);
    if (counted != counts_.end()) {
        ++counted->second;
    } else {
        counts_.emplace(function, 1);
    }
    if (log_.size() < IVI_STANDIN_CALL_LOG_CAPACITY) {
        IviStandInCall call{};
        copyBounded(function, call.function, sizeof call.function);
        call.vi = info.vi;
        call.attributeId = info.attributeId;
        call.optionFlags = info.optionFlags;
        copyBounded(info.channelName != nullptr ? info.channelName : "", call.channelName, sizeof call.channelName);
        copyBounded(info.value.str(), call.value, sizeof call.value);
        log_.push_back(call);
    }
}

void StandInControls::setRecording(bool on) {
    std::lock_guard guard(mutex_);
    recording_ = on;
    updateActive();
}

void StandInControls::updateActive() {
    active_.store(recording_ || !forced_.empty() || !forcedForAttribute_.empty(), std::memory_order_release);
}

void StandInControls::forceNextResult(const char* function, ViStatus status) {
    std::lock_guard guard(mutex_);
    // Forces do not queue: a second one before the call replaces the first.
    forced_[function] = status;
    updateActive();
}

void StandInControls::forceNextResult(const char* function, ViAttr attributeId, ViStatus status) {
    std::lock_guard guard(mutex_);
    forcedForAttribute_[{function, attributeId}] = status;
    updateActive();
}

int StandInControls::callCount(const char* function) const {
    std::lock_guard guard(mutex_);
    const auto found = counts_.find(function);
    return found == counts_.end() ? 0 : found->second;
}

int StandInControls::logSize() const {
    std::lock_guard guard(mutex_);
    return static_cast<int>(log_.size());
}

bool StandInControls::logEntry(int index, IviStandInCall& call) const {
    std::lock_guard guard(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= log_.size()) return false;
    call = log_[static_cast<std::size_t>(index)];
    return true;
}

void StandInControls::reset() {
    std::lock_guard guard(mutex_);
    // clear() would keep the log's memory; the swap frees it.
    std::vector<IviStandInCall>().swap(log_);
    counts_.clear();
    forced_.clear();
    forcedForAttribute_.clear();
    recording_ = false;
    updateActive();
}

}  // namespace ivistandin
