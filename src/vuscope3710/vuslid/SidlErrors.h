// Status codes of the driver's text grammars (option strings, DriverSetup,
// channel and index lists) with their error constants, and the one routine that
// raises them with the driver's translator and an optional usage or
// elaboration entry.
#pragma once

#include <cstdint>

#include "support/status/Status.h"

namespace vuslid {

// A status code with the error constant recorded beside it.
struct SidlCode {
    int32_t code;
    const char* constant;
};

inline constexpr SidlCode kBadOptionValue{static_cast<int32_t>(0xBFFA004C),
                                          "ivierrors::ERR_BAD_OPTION_VALUE"};
inline constexpr SidlCode kBadChannelName{static_cast<int32_t>(0xBFFA0054),
                                          "ivierrors::ERR_BAD_CHANNEL_NAME"};
inline constexpr SidlCode kUnknownChannelName{static_cast<int32_t>(0xBFFA0020),
                                              "ivierrors::ERR_UNKNOWN_CHANNEL_NAME"};
inline constexpr SidlCode kDuplicateChannelString{static_cast<int32_t>(0xBFFA003E),
                                                  "ivierrors::ERR_DUPLICATE_CHANNEL_STRING"};
inline constexpr SidlCode kOutOfMemory{static_cast<int32_t>(0xBFFA0056),
                                       "ivierrors::ERR_OUT_OF_MEMORY"};
inline constexpr SidlCode kDeviceEntryNotFound{static_cast<int32_t>(0xBFFA917F),
                                               "vumxl::kErrorDeviceEntryNotFound"};
inline constexpr SidlCode kValueNotSupported{static_cast<int32_t>(0xBFFA0013),
                                             "ivierrors::ERR_VALUE_NOT_SUPPORTED"};
// A text with a character the locale cannot convert to a wide character.
inline constexpr SidlCode kUnconvertibleCharacter{
    static_cast<int32_t>(0xBFFA914D), "vumxl::kErrorCorvexCantUseStringDueToUnknownChar"};
inline constexpr SidlCode kSoftwareFault{-52003, "vuapalerr_softwareFaultAPALInternalUseOnly"};
inline constexpr SidlCode kMemoryFull{-52000, "vuapalerr_memoryFull"};
// An index list that names no index: the code alone, without context.
inline constexpr int32_t kNoIndexInList = static_cast<int32_t>(0xBFFA003D);
// A resource name or alias that stands for no device, or for more than one.
inline constexpr int32_t kDeviceNotFound = static_cast<int32_t>(0xBFFA0060);
// A device that a session which may not be closed holds.
inline constexpr int32_t kResourceReserved = static_cast<int32_t>(0xBFFA402E);
// The driver's state folder, or a folder or file in it, that this process may
// not or must not use (its elaboration names it, its owner and mode, and what
// to change).
inline constexpr SidlCode kStateFolderRefused{static_cast<int32_t>(0xBFFA40C0),
                                              "vuslid::kErrorStateFolderRefused"};
// An allocation that failed where the driver reports through the engine's
// error information (session creation, message and text buffers).
inline constexpr int32_t kAllocationFailed = static_cast<int32_t>(0xBFFF003C);
// An open that asks another process's session to close, and whose wait for
// it ran out: the sentence (an elaboration) says which wait.
inline constexpr SidlCode kAutoCloseWaitTimedOut{vuerr::kWaitTimedOut, "vuapalerr_waitTimedOut"};
inline constexpr const char* kAutoCloseNotAnswered =
    "The process that holds the session did not answer the request to close it within 1 s (a "
    "stopped or hung program): it keeps its session.";
inline constexpr const char* kAutoCloseCallTooLong =
    "The call in progress on the session in the process that holds it did not return within "
    "the time an open waits for it (10 s): that process keeps its session.";
inline constexpr const char* kAutoCloseCloseTooLong =
    "The close of the session in the process that holds it did not end within the time an open "
    "waits for it (10 s).";
inline constexpr const char* kAutoCloseWordLockHeld =
    "The lock of the shared word through which an open asks another process to close its "
    "session stayed held longer than that process has to answer (1 s): a process is stopped or "
    "hung inside it, and the session's holder keeps its session.";
inline constexpr const char* kAutoCloseTreeLockHeld =
    "The lock of the records of sessions that other processes may close stayed held longer "
    "than 1 s: a process is stopped or hung inside it, and the session's holder keeps its "
    "session.";
// A code passed on from a platform library.
inline constexpr const char* kPassedOnConstant = "error";
inline constexpr SidlCode passedOn(int32_t code) { return {code, kPassedOnConstant}; }

// What a raise adds to the translator's ordered data besides the code.
struct SidlEntry {
    enum Kind { kNone, kUsage, kElaboration, kComment } kind = kNone;
    const char* key = nullptr;
    const char* text = nullptr;  // usage value

    static SidlEntry usage(const char* key, const char* text) { return {kUsage, key, text}; }
    static SidlEntry elaboration(const char* key) { return {kElaboration, key, nullptr}; }
    static SidlEntry comment(const char* text) { return {kComment, nullptr, text}; }
};

// A status owned by one scope: its context text is freed at the end.
struct LocalStatus : vuerr::Status {
    LocalStatus() = default;
    LocalStatus(const LocalStatus&) = delete;
    LocalStatus& operator=(const LocalStatus&) = delete;
    ~LocalStatus() { release(); }
};

// Sets code in status with the raise site's error context (component of this
// library). Every code but -52000 also names the library's translator, and the
// entry, when given, is appended to its ordered data. Returns false when the
// status already held an error (nothing changes then).
bool raiseSidl(vuerr::Status& status, const SidlCode& code, const char* file, uint32_t line,
               const SidlEntry& entry = {}) noexcept;

// Clears the status back to success with an empty context.
void resetStatus(vuerr::Status& status) noexcept;

}  // namespace vuslid

#define VUSLID_RAISE(status, code, ...) \
    ::vuslid::raiseSidl((status), (code), __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
