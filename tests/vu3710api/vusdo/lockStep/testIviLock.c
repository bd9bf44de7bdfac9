/*
 * A test-only IVI engine for the session-lock loader: the two lock entry
 * points with call counters and a settable result for the next call. Built
 * once complete and once without Ivi_UnlockSession (TEST_IVI_WITHOUT_UNLOCK).
 */
#include <stdatomic.h>
#include <stdint.h>

#define TEST_IVI_EXPORT __attribute__((visibility("default")))

static atomic_int lockCalls;
static atomic_int unlockCalls;
static atomic_int nextResult;
static atomic_uintptr_t lastSession;

static int32_t takeResult(void) {
    return atomic_exchange(&nextResult, 0);
}

TEST_IVI_EXPORT int32_t Ivi_LockSession(uintptr_t session, void* reserved) {
    (void)reserved;
    atomic_fetch_add(&lockCalls, 1);
    atomic_store(&lastSession, session);
    return takeResult();
}

#ifndef TEST_IVI_WITHOUT_UNLOCK
TEST_IVI_EXPORT int32_t Ivi_UnlockSession(uintptr_t session, void* reserved) {
    (void)reserved;
    atomic_fetch_add(&unlockCalls, 1);
    atomic_store(&lastSession, session);
    return takeResult();
}
#endif

TEST_IVI_EXPORT void testivi_setNextResult(int32_t code) {
    atomic_store(&nextResult, code);
}

TEST_IVI_EXPORT int testivi_lockCalls(void) {
    return atomic_load(&lockCalls);
}

TEST_IVI_EXPORT int testivi_unlockCalls(void) {
    return atomic_load(&unlockCalls);
}

TEST_IVI_EXPORT uintptr_t testivi_lastSession(void) {
    return atomic_load(&lastSession);
}
