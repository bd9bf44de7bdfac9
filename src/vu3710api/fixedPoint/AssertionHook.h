// Optional process-wide hook that the fixed-point arithmetic calls when one of
// its consistency checks fails; without a hook the checks do nothing.
#pragma once

namespace FixedPoint {

using AssertionHook = void (*)(const char* file, int line, const char* condition,
                               const char* message);

// Installs hook (null removes it) and returns the previous one.
AssertionHook setAssertionHook(AssertionHook hook) noexcept;

// Calls the hook, if any, with source "FXP".
void reportAssertion(int line, const char* condition, const char* message) noexcept;

}  // namespace FixedPoint
