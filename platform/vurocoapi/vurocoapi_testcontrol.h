/*
 * Test control of the route-control stand-in libvurocoapi.so.1. The stand-in
 * exports these functions beside the library's own; tests look them up with
 * dlsym in the loaded stand-in (they are not part of the real library).
 *
 * Model of the stand-in:
 * - Sessions, route attributes and terminal containers are heap objects
 *   numbered in creation order (s1, s2, ...; a1, ...; c1, ...); a handle the
 *   stand-in did not hand out, or one already destroyed, fails with
 *   VUROCOAPI_STANDIN_INVALID_HANDLE.
 * - Route ids increase from 1 for the life of the loaded library (reset too
 *   restarts them at 1). A route moves calculated (1) -> reserved (2) ->
 *   programmed (3) and back; a call out of that order fails with
 *   VUROCOAPI_STANDIN_INVALID_STATE. A route calculated with attributes whose
 *   calculation target state is 2 starts programmed. Destroying a session
 *   destroys its routes.
 * - Known terminals: "/" + any device + "/" + one of the default terminal
 *   names (PFI0-7, AUX0/PFI0-7, PXI_Trig0-7, PXI_Star, PulseWave0 and the
 *   device's internal event and trigger terminals), plus the fully qualified
 *   names added with vurocoapitest_addTerminal; names compare ignoring ASCII
 *   case. calculateRoute, resetTerminal and the other calls that take a
 *   terminal fail with VUROCOAPI_STANDIN_UNKNOWN_TERMINAL for any other name.
 * - Once a test has called vurocoapitest_reset (a program that never does
 *   keeps no log), every call of a library function is logged as one line
 *   "name(arguments)", followed by " = result" for results and " ! code"
 *   when it failed.
 * - A failure can be injected per function (name without the "vurocoapi_"
 *   prefix): the call then logs, reports the code with a JSON context and
 *   changes nothing.
 */
#ifndef VUROCOAPI_TESTCONTROL_H
#define VUROCOAPI_TESTCONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VUROCOAPI_STANDIN_UNKNOWN_TERMINAL (-89101)
#define VUROCOAPI_STANDIN_INVALID_HANDLE (-89102)
#define VUROCOAPI_STANDIN_INVALID_ROUTE (-89103)
#define VUROCOAPI_STANDIN_INVALID_STATE (-89104)
#define VUROCOAPI_STANDIN_UNKNOWN_ATTRIBUTE (-89105)
#define VUROCOAPI_STANDIN_NOT_SUPPORTED (-52002)

/* Forgets every route, the log, the injected failures and the added
 * terminals, and restarts the numbering of routes, and of the handles of each
 * kind none of which is alive. Objects still alive keep being valid. From the
 * first reset on, the stand-in logs its calls. */
void vurocoapitest_reset(void);

/* Adds a fully qualified terminal name to the known terminals. */
void vurocoapitest_addTerminal(const char* name);

/* From now on, after `skip` further successful calls of function, the next
 * `times` calls (-1: every call) fail with code. */
void vurocoapitest_failCall(const char* function, int32_t code, int32_t skip, int32_t times);

/* The log, one call per line (each ending in "\n"); valid until the next
 * call into the stand-in. */
const char* vurocoapitest_log(void);
void vurocoapitest_clearLog(void);

/* Objects alive now: kind is "sessions", "routes", "attributes" or
 * "containers"; -1 for another kind. */
int32_t vurocoapitest_liveCount(const char* kind);

/* State of a route: 1 calculated, 2 reserved, 3 programmed, 0 none. */
int32_t vurocoapitest_routeState(int32_t id);

/* Makes hook (null: none) run inside every vurocoapi_destroySession, with the
 * library's lock held. A test parks a thread inside a session's release (the
 * hook returns when the test lets it) to see what a fork meanwhile does. */
void vurocoapitest_setDestroyHook(void (*hook)(void));

#ifdef __cplusplus
}
#endif

#endif /* VUROCOAPI_TESTCONTROL_H */
