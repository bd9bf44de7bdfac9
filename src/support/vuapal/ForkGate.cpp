#include "support/vuapal/ForkGate.h"

namespace nVUAPAL000 {

constinit thread_local int forkGatePasses __attribute__((tls_model("initial-exec"))) = 0;
constinit thread_local bool forkGateHeldForFork __attribute__((tls_model("initial-exec"))) = false;

constinit ForkGate libraryForkGate;

}  // namespace nVUAPAL000
