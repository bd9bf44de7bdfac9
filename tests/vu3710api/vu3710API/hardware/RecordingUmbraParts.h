// Recording fakes of the parts the hardware object builds over the register
// bus (high-level verify and commit, acquisition engine, synchronisation
// blocks, scope FPGA subsystems): every call is written to one shared log as
// "part.operation(arguments)", and each fake answers from settings a test
// can change. installed() gives the factories for an UmbraHardwarePartsOverride.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "support/status/Exception.h"
#include "vu3710API/hardware/UmbraHardwareParts.h"

namespace vutest::umbra {

class CallLog {
  public:
    template <typename... Args>
    void add(const std::string& name, const Args&... args) {
        std::ostringstream text;
        text << name << '(';
        const char* separator = "";
        ((text << separator << printable(args), separator = ","), ...);
        (void)separator;  // no arguments
        text << ')';
        entries.push_back(text.str());
    }
    // The entries that start with prefix, in order.
    std::vector<std::string> matching(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& entry : entries) {
            if (entry.compare(0, prefix.size(), prefix) == 0) found.push_back(entry);
        }
        return found;
    }
    size_t count(const std::string& prefix) const { return matching(prefix).size(); }
    void clear() { entries.clear(); }

    std::vector<std::string> entries;

  private:
    template <typename T>
    static auto printable(const T& value) {
        if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t> ||
                      std::is_same_v<T, bool>) {
            return static_cast<int>(value);
        } else {
            return value;
        }
    }
};

// What the fakes answer; a test changes it before or after construction.
struct FakeBoardState {
    // High-level commit.
    bool clockCommitted = true;
    int32_t clockCode = 0;
    int32_t clockType = 0;  // 1: an external sample clock
    double phaseValue = 0.0;
    uint32_t statusWord = 0x80;  // warm-up done
    bool dramReady = true;
    uint8_t overloadMask = 0;
    std::vector<int32_t> settlingCodes{0, 0};
    double temperature = 41.5;
    uint8_t cpldDate[4] = {0x19, 0x07, 0x23, 0x11};
    // Acquisition engine.
    vumrecacq::AcquisitionStatus engineStatus{false, true, 10, false};
    // Statuses returned by the getStatus calls still to come (then engineStatus).
    std::deque<vumrecacq::AcquisitionStatus> statusSequence;
    uint64_t memorySize = uint64_t{1} << 31;
    uint32_t wordsPerRecord = 4;
    // Timestamp words per record; getRecordTimestamps delivers them, in turn
    // taking the next entry of pendingTimestamps (a record still filling).
    std::map<uint64_t, std::vector<uint64_t>> timestamps;
    std::deque<std::vector<uint64_t>> pendingTimestamps;
    uint64_t availableSamples = 77;
    // The first sample of the window settleRecordWindow finds (its count is
    // the count asked), and the first position a transfer delivers.
    uint64_t windowFirst = 0;
    uint64_t firstPosition = 0;
    uint64_t samplesProduced = 0;
    // Scope FPGA.
    uint32_t enabledMask = 3;
    uint8_t selection = 1;
    std::map<std::pair<int, uint32_t>, uint8_t> filterCodes;  // (kind, channel)
    uint64_t delayCount = 0;
    uint64_t datapathStatus = 123456;
    // Every call of this name (e.g. "engine.initiate") fails with failCode.
    std::string failingCall;
    int32_t failCode = -50400;
};

class RecordingParts {
  public:
    RecordingParts();
    // Factories over this object's log and state.
    vu3710API::UmbraHardwareParts installed();

    CallLog log;
    FakeBoardState state;
    int verifyBuilt = 0;
    int commitBuilt = 0;
    int engineBuilt = 0;
    int syncBuilt = 0;
    int scopeBuilt = 0;

    // Raises failCode when name is the failing call.
    void failIf(const std::string& name) const;
};

}  // namespace vutest::umbra
