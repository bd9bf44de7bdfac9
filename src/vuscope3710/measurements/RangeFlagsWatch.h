// Tells whether a stretch of arithmetic raised the floating-point flags of a
// result beyond the range (overflow, division by zero, invalid operation),
// leaving the caller's flags as they were: a check of a whole loop's results
// at a constant cost, where a test of each result costs a share of the loop.
#pragma once

#if defined(__x86_64__)
#include <cstdint>
#else
#include <cfenv>
#endif

namespace measMath {

class RangeFlagsWatch {
  public:
    // Saves the caller's flags and clears those three.
    RangeFlagsWatch() noexcept;
    // Whether any of the three was raised since the watch began. The three
    // are then the caller's again; the others stay as the stretch left them.
    bool end() noexcept;

  private:
#if defined(__x86_64__)
    // The doubles' arithmetic is SSE's here, whose flags are those of its
    // control and status register: read and written directly, a few
    // instructions (the C library's functions also save and restore the x87
    // unit's environment, which this arithmetic never touches, at about a
    // hundred). The memory clobbers keep the loads before the watch began and
    // the stores before it ends on their side, and with them the arithmetic
    // between.
    static constexpr std::uint32_t kBeyond = 0x1 | 0x4 | 0x8;  // invalid, division by zero, overflow
    static std::uint32_t read() noexcept {
        std::uint32_t csr;
        asm volatile("stmxcsr %0" : "=m"(csr) : : "memory");
        return csr;
    }
    static void write(std::uint32_t csr) noexcept { asm volatile("ldmxcsr %0" : : "m"(csr) : "memory"); }
    std::uint32_t caller_;
#else
    static constexpr int kBeyond = FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID;
    std::fexcept_t caller_;
#endif
};

#if defined(__x86_64__)
inline RangeFlagsWatch::RangeFlagsWatch() noexcept : caller_(read()) {
    if ((caller_ & kBeyond) != 0) write(caller_ & ~kBeyond);
}

inline bool RangeFlagsWatch::end() noexcept {
    const std::uint32_t now = read();
    const std::uint32_t raised = now & kBeyond;
    if (raised != (caller_ & kBeyond)) write((now & ~kBeyond) | (caller_ & kBeyond));
    return raised != 0;
}
#else
inline RangeFlagsWatch::RangeFlagsWatch() noexcept {
    std::fegetexceptflag(&caller_, kBeyond);
    std::feclearexcept(kBeyond);
}

inline bool RangeFlagsWatch::end() noexcept {
    const bool raised = std::fetestexcept(kBeyond) != 0;
    std::fesetexceptflag(&caller_, kBeyond);
    return raised;
}
#endif

}  // namespace measMath
