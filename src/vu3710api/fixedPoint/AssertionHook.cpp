/*
 * Keeps the hook in one atomic pointer, so installing and reporting may happen on different
 * threads.
 */
#include "fixedPoint/AssertionHook.h"

#include <atomic>

namespace FixedPoint {
namespace {

constinit std::atomic<AssertionHook> g_hook{nullptr};

}  // namespace

AssertionHook setAssertionHook(AssertionHook hook) noexcept {
    return g_hook.exchange(hook, std::memory_order_acq_rel);
}

void reportAssertion(int line, const char* condition, const char* message) noexcept {
    // Loaded once, so the pointer tested is the one called.
    if (AssertionHook hook = g_hook.load(std::memory_order_acquire)) {
        hook("FXP", line, condition, message);
    }
}

}  // namespace FixedPoint
