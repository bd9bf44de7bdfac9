// Fake of the device library's functions that the driver's bridge calls
// (vu3710API_*, signatures of vu3710API.h). Linked as objects into a unit-test
// program, its definitions take the place of libvu3710api's. It keeps the
// library's common rules (a status already in error returns at once, unknown
// handles give 0xBFFA1190 for "mxlator_vu3710API"), an (attribute, channel)
// value store, session states, results scripted per function and attribute,
// an acquisition that completes after some status reads, a fetch that writes
// ramps and waveform records, start-timestamp words and a call log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vu3710API.h"

namespace vufake {

inline constexpr int32_t kInvalidSessionHandle = static_cast<int32_t>(0xBFFA1190u);
inline constexpr int32_t kNullArgument = static_cast<int32_t>(0xBFFA000Fu);
inline constexpr int32_t kUnknownAttribute = static_cast<int32_t>(0xBFFA000Cu);
inline constexpr int32_t kWrongValueType = static_cast<int32_t>(0xBFFA0014u);
inline constexpr int32_t kAcquisitionStatusAttribute = 1150504;
// Any attribute (or a function without one) when scripting a result.
inline constexpr int32_t kAnyAttribute = -1;

struct DeviceCall {
    std::string function;
    unsigned long handle = 0;
    std::string channel;
    int32_t attribute = 0;
    std::string value;  // the written value or the options, as text
};

class DeviceLibraryFake {
  public:
    // The process's fake, reset to no session and no script.
    static DeviceLibraryFake& instance();
    void reset();

    // A new open session in state 1; handles count up from 1.
    unsigned long addSession();
    void setSessionState(unsigned long handle, int32_t state);
    int32_t sessionState(unsigned long handle) const;
    bool isOpen(unsigned long handle) const;

    void setBoolean(unsigned long handle, const std::string& channel, int32_t id, bool value);
    void setInt32(unsigned long handle, const std::string& channel, int32_t id, int32_t value);
    void setInt64(unsigned long handle, const std::string& channel, int32_t id, int64_t value);
    void setDouble(unsigned long handle, const std::string& channel, int32_t id, double value);
    // Any bytes, invalid UTF-8 included.
    void setString(unsigned long handle, const std::string& channel, int32_t id,
                   const std::string& value);
    // The stored value as text ("" when none).
    std::string valueText(unsigned long handle, const std::string& channel, int32_t id) const;
    bool hasValue(unsigned long handle, const std::string& channel, int32_t id) const;

    // The next call of function (for attribute, or any) sets code with the
    // JSON context into the caller's status: an error instead of its work, a
    // warning after it. Scripts are used once, in the order given.
    void scriptResult(const std::string& function, int32_t attribute, int32_t code,
                      const std::string& json = "{}");

    // Attribute 1150504 reads 0 until the n-th read from now, which and whose
    // successors read 1.
    void completeAfterReads(unsigned long handle, int reads);
    void setStartTimestamp(unsigned long handle, const int32_t words[4], double deviceTime);

    // Runs hook at the start of each call of function (empty: none), outside
    // the fake's own lock, e.g. to hold the call where the device would wait.
    void setCallHook(const std::string& function, std::function<void()> hook);

    std::vector<DeviceCall> calls() const;
    int callCount(const std::string& function) const;

  private:
    DeviceLibraryFake() = default;
};

}  // namespace vufake
