// Code mapping between platform codes and the driver's range.
#include "support/vumxl/CodeMapping.h"

namespace vumxl {

namespace {

constexpr uint32_t kSpecialFrom = 0xBFFA8117u;
constexpr uint32_t kSpecialTo = 0xBFFA2003u;
constexpr int64_t kRangeLow = 52000;
constexpr int64_t kRangeHigh = 52256;
constexpr uint32_t kRangeBase = 0x3FFA9400u;
constexpr uint32_t kErrorBit = 0x80000000u;

}  // namespace

int32_t mapErrorCode(int32_t code) noexcept {
    if (static_cast<uint32_t>(code) == kSpecialFrom) return static_cast<int32_t>(kSpecialTo);
    // In 64 bits, so that the magnitude of INT32_MIN does not overflow.
    const int64_t magnitude = code < 0 ? -static_cast<int64_t>(code) : code;
    // Both ends are inclusive, and codes outside the range pass through unchanged.
    if (magnitude < kRangeLow || magnitude > kRangeHigh) return code;
    uint32_t mapped = kRangeBase + static_cast<uint32_t>(magnitude - kRangeLow);
    // The sign moves into the top bit: -52002 has magnitude 52002, maps to 0x3FFA9402 and becomes
    // 0xBFFA9402, while +52002 stays 0x3FFA9402.
    if (code < 0) mapped |= kErrorBit;
    return static_cast<int32_t>(mapped);
}

int32_t unmapErrorCode(int32_t code) noexcept {
    const uint32_t bits = static_cast<uint32_t>(code);
    // Dropping the error bit lets one range test serve errors and warnings alike. 0xBFFA9402 gives
    // offset 2, hence 52002, and the bit makes it -52002.
    const uint32_t low = bits & ~kErrorBit;
    // kSpecialTo without its top bit lies below the base, so it is returned as it is.
    if (low < kRangeBase || low > kRangeBase + (kRangeHigh - kRangeLow)) return code;
    const int32_t magnitude = static_cast<int32_t>(kRangeLow + (low - kRangeBase));
    return (bits & kErrorBit) != 0 ? -magnitude : magnitude;
}

void mapStatusCode(vuStatus& status) noexcept {
    status.code = mapErrorCode(status.code);
}

}  // namespace vumxl
