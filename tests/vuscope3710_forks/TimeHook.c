/* A library the fork tests' program links before the C library: its time()
 * stands in for the C library's for every library of the process, and runs
 * the test's hook first (with the caller's return address), so that a test
 * parks a thread inside a call that asks for the time. */
#include <stdatomic.h>
#include <time.h>

static _Atomic(void (*)(const void*)) hook;

__attribute__((visibility("default"))) void vu_time_hook_set(void (*function)(const void* caller)) {
    atomic_store(&hook, function);
}

__attribute__((visibility("default"))) time_t time(time_t* out) {
    void (*function)(const void*) = atomic_load(&hook);
    if (function != NULL) function(__builtin_return_address(0));
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (out != NULL) *out = now.tv_sec;
    return now.tv_sec;
}
