#include "vuapal/trace/TraceObject.h"

namespace nVUAPAL000 {

namespace {

// Built by the library's static initialisers, destroyed at unload; the
// destination needs no construction code, so it outlives the trace object.
constinit tConsoleTraceDestination gConsole;
tTrace gTrace(gConsole);

}  // namespace

tConsoleTraceDestination& consoleTraceDestination() noexcept { return gConsole; }

tTrace& libraryTrace() noexcept { return gTrace; }

}  // namespace nVUAPAL000
