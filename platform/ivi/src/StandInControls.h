// What tests control and observe of the stand-in: the log of engine calls,
// the count of calls per function and the forced result of a function's
// next call (of any attribute, or of one).
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ivi_standin.h"

namespace ivistandin {

// The arguments of an engine call as the log keeps them.
struct CallInfo {
    ViSession vi = 0;
    ViAttr attributeId = 0;
    ViInt32 optionFlags = 0;
    const char* channelName = nullptr;
    std::string value;
};

class StandInControls {
  public:
    static StandInControls& instance();

    // Logs the call and counts it; returns the result forced for it, if any
    // (the force is used up).
    std::optional<ViStatus> enter(const char* function, const CallInfo& info);
    void forceNextResult(const char* function, ViStatus status);
    void forceNextResult(const char* function, ViAttr attributeId, ViStatus status);
    int callCount(const char* function) const;
    int logSize() const;
    bool logEntry(int index, IviStandInCall& call) const;
    void reset();

  private:
    mutable std::mutex mutex_;
    std::vector<IviStandInCall> log_;
    std::map<std::string, int, std::less<>> counts_;
    std::map<std::string, ViStatus, std::less<>> forced_;
    std::map<std::pair<std::string, ViAttr>, ViStatus> forcedForAttribute_;
};

}  // namespace ivistandin
