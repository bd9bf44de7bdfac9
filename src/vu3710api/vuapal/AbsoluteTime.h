// The system's timestamp: whole seconds since 1904-01-01 00:00:00 UTC and a
// binary fraction of a second.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nVUAPAL000 {

struct tAbsoluteTime {
    uint64_t fraction;  // units of 2^-64 s
    int64_t seconds;    // since 1904-01-01 00:00:00 UTC
};
static_assert(sizeof(tAbsoluteTime) == 16);
static_assert(offsetof(tAbsoluteTime, fraction) == 0 && offsetof(tAbsoluteTime, seconds) == 8);

// Seconds from 1904-01-01 to 1970-01-01.
inline constexpr int64_t kUnixEpochSeconds = 2082844800;
// 2^64 / 10^9, truncated: one nanosecond in units of 2^-64 s.
inline constexpr uint64_t kFractionPerNanosecond = 18446744073ULL;

// Converts a Unix time (nanoseconds below 10^9). Only the low 32 bits of the
// Unix seconds, taken as unsigned, count.
constexpr tAbsoluteTime absoluteTimeFromUnix(int64_t unixSeconds, int64_t nanoseconds) noexcept {
    return tAbsoluteTime{
        static_cast<uint64_t>(nanoseconds) * kFractionPerNanosecond,
        static_cast<int64_t>(static_cast<uint32_t>(unixSeconds)) + kUnixEpochSeconds};
}

// The active clock's real time as an absolute time, written to out.
tAbsoluteTime& currentAbsoluteTime(tAbsoluteTime& out) noexcept;

}  // namespace nVUAPAL000
