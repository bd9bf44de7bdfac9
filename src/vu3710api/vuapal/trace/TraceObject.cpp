#include "vuapal/trace/TraceObject.h"

#include "support/vuapal/NeverDestroyed.h"

namespace nVUAPAL000 {

namespace {

// Built by the library's static initialisers and never destroyed: a thread
// still running while the process ends, or an exit handler, may trace.
constinit NeverDestroyed<tConsoleTraceDestination> gConsole;
NeverDestroyed<tTrace> gTrace(*gConsole);

}  // namespace

tConsoleTraceDestination& consoleTraceDestination() noexcept {
    return *gConsole;
}

tTrace& libraryTrace() noexcept {
    return *gTrace;
}

}  // namespace nVUAPAL000
