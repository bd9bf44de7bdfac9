#include "support/vuapal/ForkOrderHolding.h"

// A test seam, defined only by a test library preloaded into a test program
// (none otherwise): each library hands it, as it loads, its question "how
// many locks of the fork order does the calling thread hold?", which the
// test asks when one of the library's calls reaches the C library. Weak and
// undefined here, so that the library exports nothing for it.
extern "C" __attribute__((weak, visibility("default"))) void vu_test_seam_fork_order_query(
    int (*locksHeldByCallingThread)());

namespace nVUAPAL000 {

// Constant-initialised: no guard, no allocation, valid from the library's
// first initialiser on.
constinit thread_local int forkOrderLocksHeldByThread
    __attribute__((tls_model("initial-exec"))) = 0;

namespace {

int locksHeldByCallingThread() {
    return forkOrderLocksHeldByThread;
}

[[maybe_unused]] const bool queryHandedOver = [] {
    if (vu_test_seam_fork_order_query != nullptr)
        vu_test_seam_fork_order_query(locksHeldByCallingThread);
    return true;
}();

}  // namespace

}  // namespace nVUAPAL000
