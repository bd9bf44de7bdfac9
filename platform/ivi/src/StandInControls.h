// What tests control and observe of the stand-in: the log of engine calls,
// the count of calls per function (both kept only while recording is on) and
// the forced result of a function's next call (of any attribute, or of one).
// With recording off and nothing forced, an engine call only reads one flag.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ivi_standin.h"

namespace ivistandin {

// A written value whose text the log makes only when it keeps the call.
struct LoggedValue {
    const void* value = nullptr;
    std::string (*text)(const void*) = nullptr;

    std::string str() const { return text != nullptr ? text(value) : std::string(); }
};

// The arguments of an engine call as the log keeps them.
struct CallInfo {
    ViSession vi = 0;
    ViAttr attributeId = 0;
    ViInt32 optionFlags = 0;
    const char* channelName = nullptr;
    LoggedValue value;
};

class StandInControls {
  public:
    static StandInControls& instance() noexcept {
        // Never destroyed: calls from exit handlers are still counted.
        static StandInControls& controls = *new StandInControls;
        return controls;
    }

    // Logs the call and counts it while recording; true with the result
    // forced for it, if any (the force is used up). A flag and a status
    // rather than an optional, whose parts a caller would read back through
    // a stalled store on every call.
    [[gnu::always_inline]] static bool enter(const char* function, const CallInfo& info, ViStatus& forced) {
        if (!active_.load(std::memory_order_acquire)) return false;
        return instance().enterActive(function, info, forced);
    }
    void setRecording(bool on);
    void forceNextResult(const char* function, ViStatus status);
    void forceNextResult(const char* function, ViAttr attributeId, ViStatus status);
    int callCount(const char* function) const;
    int logSize() const;
    bool logEntry(int index, IviStandInCall& call) const;
    void reset();
    // The lock, for the engine's fork handlers (ForkHandlers.cpp).
    std::mutex& mutexForFork() noexcept { return mutex_; }

  private:
    bool enterActive(const char* function, const CallInfo& info, ViStatus& forced);
    // Whether a call has anything to do here; updated under mutex_.
    void updateActive();
    void record(const char* function, const CallInfo& info);

    mutable std::mutex mutex_;
    // Read without the instance, so that a call finds it in one load.
    static inline constinit std::atomic<bool> active_{false};
    bool recording_ = false;
    std::vector<IviStandInCall> log_;
    std::map<std::string, int, std::less<>> counts_;
    std::map<std::string, ViStatus, std::less<>> forced_;
    std::map<std::pair<std::string, ViAttr>, ViStatus> forcedForAttribute_;
};

}  // namespace ivistandin
