/*
 * Stand-in for the platform's route-control library libvurocoapi.so.1: a small
 * model of sessions, routes and their states, known terminals and device
 * resets, with a call log and per-function failure injection for tests (see
 * vurocoapi_testcontrol.h). The functions the device library never calls are
 * exported as stubs that report "not supported".
 */
#define _GNU_SOURCE
#include <pthread.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "rocout/dynlib/RoCoLibFunctions.def"
#include "vuStatus.h"
#include "vurocoapi_testcontrol.h"
#include "vu_standin_fork.h"

/* Gives a symbol default visibility even in a build that hides symbols by default. The vurocoapi_
   definitions further down don't repeat it, because the prototypes generated just below already
   carry it; the vurocoapitest_ functions state it themselves. */
#define EXPORT __attribute__((visibility("default")))

/* The prototypes of the called functions, from the shared function list, so
 * that the definitions below must match it. */
#define DECLARE_TYPED(name, R, P) EXPORT R vurocoapi_##name P;
/* An untyped entry has only a name, so it is declared without parameters. DEFINE_STUB later gives
   each of these its body, and the two signatures have to agree. */
#define DECLARE_UNTYPED(name) EXPORT int32_t vurocoapi_##name(void);
VUROCOAPI_FUNCTIONS(DECLARE_TYPED, DECLARE_UNTYPED)
#undef DECLARE_TYPED
#undef DECLARE_UNTYPED

/* ---- objects ----------------------------------------------------------- */

enum Kind { kSession, kAttributes, kContainer, kKindCount };
/* Indexed by enum Kind, so the letters must stay in the order of its constants: the first session
   is logged as s1, the first container as c1. */
static const char kKindLetter[kKindCount] = {'s', 'a', 'c'};

/* The common head of every handle. It must stay the first member of Session, Attributes and
   Container, because the code casts between Object* and those types. The number is what the log
   shows in place of an address, so that logs compare equal from run to run. */
typedef struct Object {
    int kind;
    int number;
} Object;

/* Holds nothing of its own. Its routes live in gRoutes and point back to it, so destroySession has
   to look for them there. */
typedef struct {
    Object base;
} Session;

/* Starts zeroed by createObject. calculateRoute reads targetState at the moment of its call, so a
   later change doesn't touch routes that already exist. */
typedef struct {
    Object base;
    int32_t targetState;
} Attributes;

/* A snapshot taken when the container is created: names and attributes are private copies, so
   terminals added later don't appear in it. TerminalContainer_destroy frees both arrays and their
   strings. */
typedef struct {
    Object base;
    char** names;
    size_t count;
    /* Reading an attribute that isn't in this list is an error, even one the getters know. */
    char** attributes; /* requested attribute names */
    size_t attributeCount;
} Container;

/* The state runs 1, 2, 3: reserveRoute takes 1 to 2, programRoute 2 to 3, and unprogramRoute and
   unreserveRoute lead back the same way. No stored route has state 0, which stepRoute uses to mean
   removal and vurocoapitest_routeState to mean unknown. */
typedef struct {
    int32_t id;
    Session* session;
    int32_t state;
} Route;

/* One injected failure. The function name has no vurocoapi_ prefix. The first skip matching calls
   pass, then times calls fail; a negative times fails without end, and 0 marks an entry that is
   used up. */
typedef struct {
    char function[64];
    int32_t code;
    int32_t skip;
    int32_t times;
} Failure;

/* The library's state, grown as calls need and never freed: the library
 * stays loaded once loaded, and a call made while the process ends (a session
 * closed by a thread still running) still finds it. */
static pthread_mutex_t gLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
/* The live handles of all kinds, in order of creation. The array holds pointers to separately
   allocated objects, so a handle stays valid when the array itself moves. */
static Object** gObjects;
static size_t gObjectCount, gObjectCapacity;
/* The last number given out for each kind, not the next one: addObject increments before use. */
static int gNextNumber[kKindCount];
/* Routes are stored by value, so a Route* is good only until the array next grows or an entry is
   removed. */
static Route* gRoutes;
static size_t gRouteCount, gRouteCapacity;
/* Shared by calculateRoute and calculateResetTerminal. It starts at 1 because both return 0 when
   they give no id. */
static int32_t gNextRouteId = 1;
static char** gAddedTerminals;
static size_t gAddedCount;
static Failure* gFailures;
static size_t gFailureCount;
/* NUL-terminated once allocated. gLogLength leaves the NUL out, so the next append overwrites it. */
static char* gLog;
static size_t gLogLength, gLogCapacity;
/* The log is kept once a test has taken control (vurocoapitest_reset): a
 * program that never does keeps none, as the real library keeps nothing of
 * its calls. */
static bool gLogging;
/* Run by destroySession with gLock held (null: nothing). */
static _Atomic(void (*)(void)) gDestroyHook;

/* Across a fork the forking thread holds gLock, so that a child never finds
 * it held by a thread it does not have. The lock is recursive and refuses the
 * child's thread (a new thread id) its unlock, which still tells a thread
 * checker that the lock is free: the child unlocks it, then makes it afresh. */
static void holdForFork(void) {
    /* The lock is taken before the fork and let go on both sides after it: in the parent by
       releaseAfterFork, in the child by renewInChild. */
    pthread_mutex_lock(&gLock);
}

static void releaseAfterFork(void) {
    pthread_mutex_unlock(&gLock);
}

static void renewInChild(void) {
    pthread_mutex_unlock(&gLock);
    /* A plain assignment is enough here, since the child starts with the forking thread alone and
       nothing else can be using the lock. */
    gLock = (pthread_mutex_t)PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
}

/* Runs when the library is loaded, so the handlers are in place before a program can call in and
   then fork. */
__attribute__((constructor)) static void joinForkHandlers(void) {
    vu_standin_fork_join(holdForFork, releaseAfterFork, renewInChild);
}

/* Returns array with room for at least needed elements, doubling from 16: with capacity 16 and
   needed 40 it goes to 32, then 64. The caller must store the result, because the block may have
   moved. New elements are not zeroed. Running out of memory ends the process, so callers don't
   check for null. */
static void* grow(void* array, size_t* capacity, size_t needed, size_t elementSize) {
    if (needed <= *capacity) return array;
    size_t next = *capacity ? *capacity * 2 : 16;
    while (next < needed) next *= 2;
    void* grown = realloc(array, next * elementSize);
    if (grown == NULL) abort();
    *capacity = next;
    return grown;
}

/* Null is copied as an empty text, so the result is always a string that the caller must free. */
static char* copyText(const char* text) {
    char* copy = strdup(text != NULL ? text : "");
    if (copy == NULL) abort();
    return copy;
}

/* Registers an object that the caller has allocated; from here on findObject accepts it as a
   handle. Needs gLock held, like the other helpers that touch the shared state. */
static void addObject(Object* object, int kind) {
    object->kind = kind;
    object->number = ++gNextNumber[kind];
    gObjects = grow(gObjects, &gObjectCapacity, gObjectCount + 1, sizeof *gObjects);
    gObjects[gObjectCount++] = object;
}

/* Returns null unless handle is live and of the given kind. The handle is only compared as an
   address and not read through, so a null, foreign or already freed pointer can be passed. */
static Object* findObject(const void* handle, int kind) {
    for (size_t i = 0; i < gObjectCount; ++i) {
        if (gObjects[i] == handle && gObjects[i]->kind == kind) return gObjects[i];
    }
    return NULL;
}

/* Takes the object off the list and keeps the order of the rest. The memory stays with the caller,
   who frees it afterwards. */
static void removeObject(Object* object) {
    for (size_t i = 0; i < gObjectCount; ++i) {
        if (gObjects[i] == object) {
            memmove(gObjects + i, gObjects + i + 1, (gObjectCount - i - 1) * sizeof *gObjects);
            --gObjectCount;
            return;
        }
    }
}

/* Writes a handle's log name into buffer and returns buffer, so that it can stand directly among
   logPrintf's arguments. Null gives "null", a live session for example "s2", and a handle that is
   dead or of another kind the letter with a question mark, "s?". Two handles in one logPrintf call
   need two buffers. */
static const char* handleName(const void* handle, int kind, char* buffer, size_t size) {
    const Object* object = findObject(handle, kind);
    if (handle == NULL)
        snprintf(buffer, size, "null");
    else if (object == NULL)
        snprintf(buffer, size, "%c?", kKindLetter[kind]);
    else
        snprintf(buffer, size, "%c%d", kKindLetter[kind], object->number);
    return buffer;
}

/* ---- log ----------------------------------------------------------------- */

static void logPrintf(const char* format, ...) {
    /* The text is formatted twice, first only to measure it and then into the grown buffer. The
       first pass uses up its argument list, hence the copy. With logging off the measured length
       is 0 and nothing is written. */
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = gLogging ? vsnprintf(NULL, 0, format, copy) : 0;
    va_end(copy);
    if (length > 0) {
        /* The extra byte is for the NUL that vsnprintf writes; it isn't counted in gLogLength. */
        gLog = grow(gLog, &gLogCapacity, gLogLength + (size_t)length + 1, 1);
        vsnprintf(gLog + gLogLength, (size_t)length + 1, format, args);
        gLogLength += (size_t)length;
    }
    va_end(args);
}

/* ---- status ---------------------------------------------------------------- */

/* Appends text to a JSON string body with the characters JSON needs escaped. */
static size_t escapeJson(char* out, const char* text) {
    /* With out null nothing is written and only the length is counted, so reportError can size the
       buffer with one pass and fill it with a second. The count leaves out a NUL: a"b gives 4, and
       a line feed, written as a six-character escape, gives 6. */
    size_t n = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
        if (*p == '"' || *p == '\\') {
            if (out) out[n] = '\\';
            ++n;
            if (out) out[n] = (char)*p;
            ++n;
        } else if (*p < 0x20) {
            /* sprintf also writes a NUL after the six characters. The next piece of text
               overwrites it, and reportError puts at least the closing quote and braces after
               every escaped string. */
            if (out) sprintf(out + n, "\\u%04x", *p);
            n += 6;
        } else {
            if (out) out[n] = (char)*p;
            ++n;
        }
    }
    return n;
}

/* Reports code (first error wins) with the context
 * {"vurocoapi_debug":{"function":..., "debug":..., "name":...}}. */
static void reportError(vuStatus* status, int32_t code, const char* function, const char* debug,
                        const char* name) {
    /* Only a negative code counts as an error already present, so a positive code is replaced. */
    if (status == NULL || status->code < 0) return;
    status->code = code;
    /* The code is set before any text is tried. Without an allocator, or when it fails or gives
       too little room, the caller still gets the code, just no JSON. */
    if (status->allocator == NULL) return;
    static const char kHead[] = "{\"vurocoapi_debug\":{\"function\":\"vurocoapi_";
    const char* nameText = name != NULL ? name : "";
    const size_t length = sizeof kHead - 1 + escapeJson(NULL, function) +
                          strlen("\",\"debug\":\"") + escapeJson(NULL, debug) +
                          strlen("\",\"name\":\"") + escapeJson(NULL, nameText) + strlen("\"}}");
    /* The two bytes beyond the text are the terminating NUL and the sentinel in the last byte. */
    if (length + 2 > INT32_MAX || !status->allocator(status, (int32_t)(length + 2)) ||
        status->json == NULL || status->capacity < length + 2) {
        return;
    }
    char* out = status->json;
    /* Zeroing the whole buffer provides the NUL after the text, because the pieces below are
       copied without one. */
    memset(out, 0, status->capacity);
    size_t n = 0;
    memcpy(out, kHead, sizeof kHead - 1);
    n += sizeof kHead - 1;
    n += escapeJson(out + n, function);
    /* The literal lengths here and below (11, 10 and 3) must match the strings as they are counted
       in length above; change both together. */
    memcpy(out + n, "\",\"debug\":\"", 11);
    n += 11;
    n += escapeJson(out + n, debug);
    memcpy(out + n, "\",\"name\":\"", 10);
    n += 10;
    n += escapeJson(out + n, nameText);
    memcpy(out + n, "\"}}", 3);
    /* The status text's writers keep a sentinel in the last byte. */
    out[status->capacity - 1] = 'J';
}

/* True (and the failure reported) when a failure is injected for function. */
static bool injected(const char* function, vuStatus* status) {
    /* Has a side effect: every call uses up one skip or one failure, so an API function must ask
       exactly once per call. With skip 2 and times 1, the first two calls pass, the third fails
       and the fourth passes. A used-up entry is passed over, which lets a later entry for the same
       function take effect. */
    for (size_t i = 0; i < gFailureCount; ++i) {
        Failure* failure = &gFailures[i];
        if (strcmp(failure->function, function) != 0 || failure->times == 0) continue;
        /* Returns instead of looking further, so a second entry for the same function doesn't
           start counting while this one still skips. */
        if (failure->skip > 0) {
            --failure->skip;
            return false;
        }
        /* A negative times is left as it is, so that entry keeps failing until
           vurocoapitest_reset. */
        if (failure->times > 0) --failure->times;
        reportError(status, failure->code, function, "injected failure", "");
        return true;
    }
    return false;
}

/* Ends the log line that a call began. The code shown is whatever status holds now, including an
   error that the caller passed in from an earlier call. */
static void logEnd(const vuStatus* status) {
    if (status != NULL && status->code < 0)
        logPrintf(" ! %d\n", status->code);
    else
        logPrintf("\n");
}

/* ---- terminals ------------------------------------------------------------ */

static const char* const kFixedTerminals[] = {
    "PXI_Star", "PulseWave0",
    /* events the device exports */
    "ExportedStartTrigger", "ExportedAdvanceTrigger", "ExportedReferenceTrigger",
    "AsyncAnalogReferenceEvent", "StartedEvent", "Done", "EndOfRecord", "ReadyForStart",
    "ReadyForAdvance", "ReadyForReference", "ReadyForReferenceArmEvent",
    "ReadyForStartOrAdvanceEvent", "AcquisitionActiveEvent", "EndOfWaveformEvent", "TimerEvent",
    "ExportedSyncPulse", "Lockstep",
    /* trigger inputs of the device */
    "ImportedReferenceTrigger", "ImportedStartTrigger", "ImportedAdvanceTrigger",
    "ImportedArmTrigger", "ImportedSyncPulse"};
/* Each of these stands for eight terminals, with the digits 0 to 7 appended. defaultTerminalCount
   has the number of entries written out as 3, so a new entry here needs that changed too. */
static const char* const kNumberedTerminals[] = {"PFI", "AUX0/PFI", "PXI_Trig"};

/* Takes the part after the device name and ignores case. For the numbered ones exactly one digit
   from 0 to 7 must follow: "pfi7" matches, "PFI8" and "PFI10" don't. */
static bool isDefaultTerminal(const char* terminal) {
    for (size_t i = 0; i < sizeof kFixedTerminals / sizeof *kFixedTerminals; ++i) {
        if (strcasecmp(terminal, kFixedTerminals[i]) == 0) return true;
    }
    for (size_t i = 0; i < sizeof kNumberedTerminals / sizeof *kNumberedTerminals; ++i) {
        const size_t length = strlen(kNumberedTerminals[i]);
        if (strncasecmp(terminal, kNumberedTerminals[i], length) == 0 && terminal[length] >= '0' &&
            terminal[length] <= '7' && terminal[length + 1] == '\0') {
            return true;
        }
    }
    return false;
}

static size_t defaultTerminalCount(void) {
    return sizeof kFixedTerminals / sizeof *kFixedTerminals + 8 * 3;
}

/* Lists the fixed names first, then the numbered ones in groups of eight. With 24 fixed names,
   index 24 is PFI0 and index 33 is (33 - 24) / 8 = 1 and 9 % 8 = 1, so "/Dev1/AUX0/PFI1" for
   device Dev1. The index must be below defaultTerminalCount(); the caller frees the result. */
static char* defaultTerminal(const char* device, size_t index) {
    char buffer[512];
    const size_t fixed = sizeof kFixedTerminals / sizeof *kFixedTerminals;
    if (index < fixed)
        snprintf(buffer, sizeof buffer, "/%s/%s", device, kFixedTerminals[index]);
    else
        snprintf(buffer, sizeof buffer, "/%s/%s%zu", device,
                 kNumberedTerminals[(index - fixed) / 8], (index - fixed) % 8);
    return copyText(buffer);
}

/* "/" + device + "/" + a default terminal, or a name added by a test. */
static bool isKnownTerminal(const char* name) {
    if (name == NULL) return false;
    for (size_t i = 0; i < gAddedCount; ++i) {
        if (strcasecmp(name, gAddedTerminals[i]) == 0) return true;
    }
    if (name[0] != '/') return false;
    /* The device name ends at the first slash after the leading one, so "/Dev1/AUX0/PFI3" leaves
       "AUX0/PFI3" to look up. The device may be any text that isn't empty: "//PFI0" is refused. */
    const char* slash = strchr(name + 1, '/');
    return slash != NULL && slash > name + 1 && isDefaultTerminal(slash + 1);
}

/* A null name counts as unknown, and the report then carries an empty name. */
static bool checkTerminal(const char* function, const char* name, vuStatus* status) {
    if (isKnownTerminal(name)) return true;
    reportError(status, VUROCOAPI_STANDIN_UNKNOWN_TERMINAL, function, "unknown terminal", name);
    return false;
}

/* Null is refused like any other unknown handle, so callers that allow null, such as
   calculateRoute for its attributes, test for it first. */
static bool checkHandle(const char* function, const void* handle, int kind, vuStatus* status) {
    if (findObject(handle, kind) != NULL) return true;
    reportError(status, VUROCOAPI_STANDIN_INVALID_HANDLE, function, "invalid handle", "");
    return false;
}

/* ---- routes --------------------------------------------------------------- */

static Route* findRoute(const Session* session, uint32_t id) {
    /* A null session matches routes of every session, which vurocoapitest_routeState uses.
       stepRoute has already refused a null session when it gets here. */
    for (size_t i = 0; i < gRouteCount; ++i) {
        if ((uint32_t)gRoutes[i].id == id && (session == NULL || gRoutes[i].session == session))
            return &gRoutes[i];
    }
    return NULL;
}

/* The route must point into gRoutes, as its index is worked out from the address. Later entries
   move down one place, so other Route pointers no longer fit afterwards. */
static void removeRoute(Route* route) {
    const size_t i = (size_t)(route - gRoutes);
    memmove(gRoutes + i, gRoutes + i + 1, (gRouteCount - i - 1) * sizeof *gRoutes);
    --gRouteCount;
}

/* Moves a route of session from state `from` to `to`. */
static void stepRoute(const char* function, void* session, uint32_t id, int32_t from, int32_t to,
                      vuStatus* status) {
    /* A negative from accepts every state, and a to of 0 removes the route, which is how
       destroyRoute works from any state. Otherwise the route must be exactly in from: programRoute
       on a route in state 1 reports "wrong route state" and leaves it at 1. */
    char s[32];
    pthread_mutex_lock(&gLock);
    logPrintf("%s(%s, %u)", function, handleName(session, kSession, s, sizeof s), id);
    if (!injected(function, status) && checkHandle(function, session, kSession, status)) {
        Route* route = findRoute(session, id);
        if (route == NULL)
            reportError(status, VUROCOAPI_STANDIN_INVALID_ROUTE, function, "unknown route", "");
        else if (from >= 0 && route->state != from)
            reportError(status, VUROCOAPI_STANDIN_INVALID_STATE, function, "wrong route state", "");
        else if (to == 0)
            removeRoute(route);
        else
            route->state = to;
    }
    logEnd(status);
    pthread_mutex_unlock(&gLock);
}

/* ---- sessions ------------------------------------------------------------- */

/* A new object of kind (size bytes, zeroed), logged as "function() = x1". */
static void* createObject(const char* function, int kind, size_t size, vuStatus* status) {
    /* Shared by sessions and route attributes. The type behind size must begin with an Object. An
       injected failure returns null and uses up no number, so the next successful call continues
       the numbering without a gap. */
    char name[32];
    Object* object = NULL;
    pthread_mutex_lock(&gLock);
    logPrintf("%s()", function);
    if (!injected(function, status)) {
        object = calloc(1, size);
        if (object == NULL) abort();
        addObject(object, kind);
        /* The name exists only after addObject has numbered and listed the object, so this can't
           be logged earlier. */
        logPrintf(" = %s", handleName(object, kind, name, sizeof name));
    }
    logEnd(status);
    pthread_mutex_unlock(&gLock);
    return object;
}

void* vurocoapi_createSession(vuStatus* status) {
    return createObject("createSession", kSession, sizeof(Session), status);
}

void vurocoapi_destroySession(void* session) {
    char s[32];
    pthread_mutex_lock(&gLock);
    /* The hook runs before the session is looked up or logged, so whatever it does through this
       library shows up ahead of this call's log line. It may call in on the same thread because
       gLock is recursive, while other threads wait until the destroy is finished. */
    void (*hook)(void) = atomic_load(&gDestroyHook);
    if (hook != NULL) hook();
    /* Logged while the session is still listed; after removal it would appear as "s?". A dead or
       null handle is logged too, and then nothing else happens. */
    logPrintf("destroySession(%s)\n", handleName(session, kSession, s, sizeof s));
    Object* object = findObject(session, kSession);
    if (object != NULL) {
        /* Goes from the end down, because removeRoute shifts the later entries: those have already
           been looked at, so none is skipped. */
        for (size_t i = gRouteCount; i-- > 0;) {
            if (gRoutes[i].session == (Session*)object) removeRoute(&gRoutes[i]);
        }
        removeObject(object);
        free(object);
    }
    pthread_mutex_unlock(&gLock);
}

/* Returns the new route's id, or 0 when the call fails. The checks run in order and stop at the
   first that fails, so a bad source is reported and the destination isn't looked at. Null
   attributes are allowed and mean the default start state. */
int32_t vurocoapi_calculateRoute(void* session, const char* source, const char* destination,
                                 void* attributes, vuStatus* status) {
    char s[32], a[32];
    int32_t id = 0;
    pthread_mutex_lock(&gLock);
    logPrintf("calculateRoute(%s, %s, %s, %s)", handleName(session, kSession, s, sizeof s),
              source ? source : "(null)", destination ? destination : "(null)",
              handleName(attributes, kAttributes, a, sizeof a));
    if (!injected("calculateRoute", status) &&
        checkHandle("calculateRoute", session, kSession, status) &&
        (attributes == NULL || checkHandle("calculateRoute", attributes, kAttributes, status)) &&
        checkTerminal("calculateRoute", source, status) &&
        checkTerminal("calculateRoute", destination, status)) {
        const Attributes* options = attributes;
        gRoutes = grow(gRoutes, &gRouteCapacity, gRouteCount + 1, sizeof *gRoutes);
        id = gNextRouteId++;
        /* A route normally starts in state 1 and has to be reserved and programmed. With a target
           state of 2 it starts in 3, so reserveRoute on it reports a wrong state and
           unprogramRoute is the first step back. */
        gRoutes[gRouteCount++] =
            (Route){id, session, options != NULL && options->targetState == 2 ? 3 : 1};
        logPrintf(" = %d", id);
    }
    logEnd(status);
    pthread_mutex_unlock(&gLock);
    return id;
}

void vurocoapi_reserveRoute(void* session, uint32_t id, vuStatus* status) {
    stepRoute("reserveRoute", session, id, 1, 2, status);
}

void vurocoapi_programRoute(void* session, uint32_t id, vuStatus* status) {
    stepRoute("programRoute", session, id, 2, 3, status);
}

void vurocoapi_unprogramRoute(void* session, uint32_t id, vuStatus* status) {
    stepRoute("unprogramRoute", session, id, 3, 2, status);
}

void vurocoapi_unreserveRoute(void* session, uint32_t id, vuStatus* status) {
    stepRoute("unreserveRoute", session, id, 2, 1, status);
}

void vurocoapi_destroyRoute(void* session, uint32_t id, vuStatus* status) {
    stepRoute("destroyRoute", session, id, -1, 0, status);
}

/* Calls of a session with one or two terminal names that change nothing. */
static void terminalCall(const char* function, void* session, const char* first, const char* second,
                         const char* text, vuStatus* status) {
    /* Logs the call up to the closing bracket and makes the checks. The caller holds gLock and
       must finish the line with logEnd, which leaves it room to add a result first. A null second
       is neither logged nor checked; text is only logged. Errors show in status alone, as nothing
       is returned. */
    char s[32];
    logPrintf("%s(%s, %s", function, handleName(session, kSession, s, sizeof s),
              first ? first : "(null)");
    if (second != NULL) logPrintf(", %s", second);
    if (text != NULL) logPrintf(", %s", text);
    logPrintf(")");
    if (!injected(function, status) && checkHandle(function, session, kSession, status) &&
        checkTerminal(function, first, status)) {
        if (second != NULL) checkTerminal(function, second, status);
    }
}

void vurocoapi_destroyImmediateRoute(void* session, const char* source, const char* destination,
                                     vuStatus* status) {
    pthread_mutex_lock(&gLock);
    terminalCall("destroyImmediateRoute", session, source, destination, NULL, status);
    logEnd(status);
    pthread_mutex_unlock(&gLock);
}

void vurocoapi_resetTerminal(void* session, const char* terminal, const char* kind,
                             vuStatus* status) {
    pthread_mutex_lock(&gLock);
    terminalCall("resetTerminal", session, terminal, NULL, kind ? kind : "(null)", status);
    logEnd(status);
    pthread_mutex_unlock(&gLock);
}

uint32_t vurocoapi_calculateResetTerminal(void* session, const char* first, const char* second,
                                          vuStatus* status) {
    uint32_t id = 0;
    pthread_mutex_lock(&gLock);
    terminalCall("calculateResetTerminal", session, first, second, NULL, status);
    /* terminalCall returns nothing, so its outcome is read from status. An error that was already
       there on entry therefore also gives 0. */
    if (status == NULL || status->code >= 0) {
        /* The id comes from the same counter as the ids of calculateRoute, but no entry is added
           to gRoutes: stepRoute doesn't find this id, and vurocoapitest_routeState gives 0 for it. */
        id = (uint32_t)gNextRouteId++;
        logPrintf(" = %u", id);
    }
    logEnd(status);
    pthread_mutex_unlock(&gLock);
    return id;
}

uint32_t vurocoapi_validateTerminalURI(void* session, const char* terminal, vuStatus* status) {
    char s[32];
    uint32_t valid = 0;
    pthread_mutex_lock(&gLock);
    logPrintf("validateTerminalURI(%s, %s)", handleName(session, kSession, s, sizeof s),
              terminal ? terminal : "(null)");
    if (!injected("validateTerminalURI", status) &&
        checkHandle("validateTerminalURI", session, kSession, status)) {
        /* An unknown or null terminal is an answer here, not an error: the result is 0 and status
           stays as it was. */
        valid = isKnownTerminal(terminal) ? 1u : 0u;
        logPrintf(" = %u", valid);
    }
    logEnd(status);
    pthread_mutex_unlock(&gLock);
    return valid;
}

uint32_t vurocoapi_areTerminalURIsEqual(void* session, const char* first, const char* second,
                                        vuStatus* status) {
    uint32_t equal = 0;
    pthread_mutex_lock(&gLock);
    terminalCall("areTerminalURIsEqual", session, first, second, NULL, status);
    if (status == NULL || status->code >= 0) {
        /* Compares the text alone, ignoring case: "/Dev1/PFI0" equals "/dev1/pfi0". Two different
           names are never treated as the same terminal. */
        equal = strcasecmp(first, second) == 0 ? 1u : 0u;
        logPrintf(" = %u", equal);
    }
    logEnd(status);
    pthread_mutex_unlock(&gLock);
    return equal;
}

/* ---- terminal containers --------------------------------------------------- */

static size_t iteratorIndex(const void* iterator) {
    /* An iterator is no real pointer but an index plus one stored in a pointer: 1 is the first
       name, 2 the second. Null becomes the largest size_t, which lies past the end of every
       container. Iterators own no memory and need no cleanup. */
    return iterator == NULL ? (size_t)-1 : (size_t)(uintptr_t)iterator - 1;
}

void* vurocoapi_getTerminalNamesAndAttributesForDevice(void* session, const char* device,
                                                       const char* const* attributeNames,
                                                       vuStatus* status) {
    char s[32];
    Container* container = NULL;
    pthread_mutex_lock(&gLock);
    logPrintf("getTerminalNamesAndAttributesForDevice(%s, %s, [",
              handleName(session, kSession, s, sizeof s), device ? device : "(null)");
    size_t requested = 0;
    /* Counts the requested names up to the closing null while logging them; a null array counts as
       an empty list. */
    for (; attributeNames != NULL && attributeNames[requested] != NULL; ++requested)
        logPrintf(requested ? ", %s" : "%s", attributeNames[requested]);
    logPrintf("])");
    if (!injected("getTerminalNamesAndAttributesForDevice", status) &&
        checkHandle("getTerminalNamesAndAttributesForDevice", session, kSession, status)) {
        container = calloc(1, sizeof *container);
        if (container == NULL) abort();
        const char* name = device != NULL ? device : "";
        /* Sized for the case that every added terminal belongs to this device. The extra element
           on both arrays also keeps calloc from being asked for zero elements, where a null result
           would be legal and would run into the abort below. */
        container->names = calloc(defaultTerminalCount() + gAddedCount + 1, sizeof(char*));
        container->attributes = calloc(requested + 1, sizeof(char*));
        if (container->names == NULL || container->attributes == NULL) abort();
        for (size_t i = 0; i < defaultTerminalCount(); ++i)
            container->names[container->count++] = defaultTerminal(name, i);
        /* The length of the device name with both slashes. For "Dev1" it is 6: four characters are
           compared after the first slash, and added[5] must be a slash. That keeps "/Dev10/PFI0"
           out, where added[5] is '0'. */
        const size_t prefix = strlen(name) + 2;
        for (size_t i = 0; i < gAddedCount; ++i) {
            const char* added = gAddedTerminals[i];
            if (added[0] == '/' && strncasecmp(added + 1, name, prefix - 2) == 0 &&
                added[prefix - 1] == '/')
                container->names[container->count++] = copyText(added);
        }
        for (size_t i = 0; i < requested; ++i)
            container->attributes[container->attributeCount++] = copyText(attributeNames[i]);
        addObject(&container->base, kContainer);
        /* The session's name in s has already been written to the log, so the buffer can be used
           again. */
        logPrintf(" = %s", handleName(container, kContainer, s, sizeof s));
    }
    logEnd(status);
    pthread_mutex_unlock(&gLock);
    return container;
}

void* vurocoapi_TerminalContainer_begin(void* container) {
    pthread_mutex_lock(&gLock);
    logPrintf("TerminalContainer_begin\n");
    pthread_mutex_unlock(&gLock);
    /* Makes no check of the container beyond null. A wrong one is caught by isEnd, which reports
       the end at once, so a loop over it runs zero times. */
    return container != NULL ? (void*)(uintptr_t)1 : NULL;
}

void vurocoapi_TerminalIterator_next(void** iterator) {
    /* Doesn't stop at the end. Going past it is harmless to the iterator itself, since isEnd and
       the getters compare the index with the container's count. */
    if (iterator != NULL && *iterator != NULL) *iterator = (void*)((uintptr_t)*iterator + 1);
}

bool vurocoapi_TerminalIterator_isEnd(void* container, void* iterator) {
    pthread_mutex_lock(&gLock);
    const Container* object = (const Container*)findObject(container, kContainer);
    /* An unknown container counts as being at its end, so loops finish even after it has been
       destroyed. */
    const bool end = object == NULL || iteratorIndex(iterator) >= object->count;
    pthread_mutex_unlock(&gLock);
    return end;
}

void vurocoapi_TerminalContainer_destroy(void* container) {
    char c[32];
    pthread_mutex_lock(&gLock);
    logPrintf("TerminalContainer_destroy(%s)\n", handleName(container, kContainer, c, sizeof c));
    Container* object = (Container*)findObject(container, kContainer);
    if (object != NULL) {
        /* Frees the names that getStringAttribute has handed out, so callers must copy what they
           want to keep before this call. */
        for (size_t i = 0; i < object->count; ++i) free(object->names[i]);
        for (size_t i = 0; i < object->attributeCount; ++i) free(object->attributes[i]);
        free(object->names);
        free(object->attributes);
        removeObject(&object->base);
        free(object);
    }
    pthread_mutex_unlock(&gLock);
}

/* The terminal at iterator, when the attribute was requested; else reports. */
static const char* terminalAt(const char* function, void* container, void* iterator,
                              const char* attribute, vuStatus* status) {
    /* Needs gLock held. The getters that use this write no log line, but they do take part in
       failure injection under their own names. */
    if (injected(function, status) || !checkHandle(function, container, kContainer, status))
        return NULL;
    const Container* object = (const Container*)findObject(container, kContainer);
    const size_t index = iteratorIndex(iterator);
    if (index >= object->count) {
        reportError(status, VUROCOAPI_STANDIN_INVALID_HANDLE, function, "iterator at end", "");
        return NULL;
    }
    /* A null attribute skips the search and is reported as not requested. The match is exact,
       including case. */
    for (size_t i = 0; attribute != NULL && i < object->attributeCount; ++i) {
        if (strcmp(object->attributes[i], attribute) == 0) return object->names[index];
    }
    reportError(status, VUROCOAPI_STANDIN_UNKNOWN_ATTRIBUTE, function, "attribute not requested",
                attribute);
    return NULL;
}

const char* vurocoapi_TerminalIterator_getStringAttribute(void* container, void* iterator,
                                                          const char* attribute, vuStatus* status) {
    /* Returned on every failure, so the result is never null and a caller has to look at status to
       tell a failure from a name. A real result belongs to the container and must not be freed. */
    static const char kEmpty[] = "";
    pthread_mutex_lock(&gLock);
    const char* name =
        terminalAt("TerminalIterator_getStringAttribute", container, iterator, attribute, status);
    const char* result = kEmpty;
    if (name != NULL) {
        /* Having been requested isn't enough: "IsRoutable" gets through terminalAt but is reported
           here, since it has no text value. */
        if (strcmp(attribute, "TerminalName") == 0)
            result = name;
        else
            reportError(status, VUROCOAPI_STANDIN_UNKNOWN_ATTRIBUTE,
                        "TerminalIterator_getStringAttribute", "not a text attribute", attribute);
    }
    pthread_mutex_unlock(&gLock);
    return result;
}

int32_t vurocoapi_TerminalIterator_getBoolAttribute(void* container, void* iterator,
                                                    const char* attribute, vuStatus* status) {
    pthread_mutex_lock(&gLock);
    const char* name =
        terminalAt("TerminalIterator_getBoolAttribute", container, iterator, attribute, status);
    int32_t result = 0;
    if (name != NULL) {
        /* Every terminal in a container counts as routable, so 0 comes back only together with a
           reported error. */
        if (strcmp(attribute, "IsRoutable") == 0)
            result = 1;
        else
            reportError(status, VUROCOAPI_STANDIN_UNKNOWN_ATTRIBUTE,
                        "TerminalIterator_getBoolAttribute", "not a bool attribute", attribute);
    }
    pthread_mutex_unlock(&gLock);
    return result;
}

/* ---- route attributes ------------------------------------------------------- */

void* vurocoapi_RouteAttributes_new(vuStatus* status) {
    return createObject("RouteAttributes_new", kAttributes, sizeof(Attributes), status);
}

void vurocoapi_RouteAttributes_destroy(void* attributes) {
    char a[32];
    pthread_mutex_lock(&gLock);
    logPrintf("RouteAttributes_destroy(%s)\n", handleName(attributes, kAttributes, a, sizeof a));
    /* A null, dead or foreign handle is logged and otherwise ignored. Routes keep no pointer to
       the attributes they were calculated with, so these can be destroyed right after
       calculateRoute. */
    Object* object = findObject(attributes, kAttributes);
    if (object != NULL) {
        removeObject(object);
        free(object);
    }
    pthread_mutex_unlock(&gLock);
}

void vurocoapi_RouteAttributes_setCalculationTargetState(void* attributes, int32_t state,
                                                         vuStatus* status) {
    char a[32];
    pthread_mutex_lock(&gLock);
    logPrintf("RouteAttributes_setCalculationTargetState(%s, %d)",
              handleName(attributes, kAttributes, a, sizeof a), state);
    if (!injected("RouteAttributes_setCalculationTargetState", status) &&
        checkHandle("RouteAttributes_setCalculationTargetState", attributes, kAttributes, status))
        ((Attributes*)attributes)->targetState = state;
    logEnd(status);
    pthread_mutex_unlock(&gLock);
}

/* ---- device resets ---------------------------------------------------------- */

static void deviceReset(const char* function, void* session, const char* device, vuStatus* status) {
    /* Changes no state: routes stay as they are, the device name is only logged, and the order of
       initiate and complete isn't enforced. A test sees the reset through the log. */
    char s[32];
    pthread_mutex_lock(&gLock);
    logPrintf("%s(%s, %s)", function, handleName(session, kSession, s, sizeof s),
              device ? device : "(null)");
    if (!injected(function, status)) checkHandle(function, session, kSession, status);
    logEnd(status);
    pthread_mutex_unlock(&gLock);
}

void vurocoapi_initiateDeviceReset(void* session, const char* device, vuStatus* status) {
    deviceReset("initiateDeviceReset", session, device, status);
}

void vurocoapi_completeDeviceReset(void* session, const char* device, vuStatus* status) {
    deviceReset("completeDeviceReset", session, device, status);
}

/* ---- functions the device library never calls -------------------------------- */

#define DEFINE_STUB(name)                       \
    int32_t vurocoapi_##name(void) {            \
        return VUROCOAPI_STANDIN_NOT_SUPPORTED; \
    }
/* The second walk over the same function list: typed entries expand to nothing because they are
   written out above, and untyped ones become stubs. A function moved to the typed part of the list
   needs a definition in this file. */
#define SKIP_TYPED(name, R, P)
VUROCOAPI_FUNCTIONS(SKIP_TYPED, DEFINE_STUB)
#undef SKIP_TYPED
#undef DEFINE_STUB

/* ---- test control --------------------------------------------------------------- */

static void forgetTestState(void) {
    /* Needs gLock held. Drops the routes of all sessions but leaves sessions, attributes and
       containers alive, since callers may still hold them; a session that lives on no longer finds
       its old routes. The destroy hook stays set too. */
    gRouteCount = 0;
    gNextRouteId = 1;
    for (size_t i = 0; i < gAddedCount; ++i) free(gAddedTerminals[i]);
    free(gAddedTerminals);
    gAddedTerminals = NULL;
    gAddedCount = 0;
    free(gFailures);
    gFailures = NULL;
    gFailureCount = 0;
    /* The buffer is kept for reuse and only emptied, so the log reads as "" at once. */
    gLogLength = 0;
    if (gLog != NULL) gLog[0] = '\0';
    /* The handles of a kind are numbered from 1 again once none is live (a
     * live one keeps its number, and the next ones follow it). */
    for (int kind = 0; kind < kKindCount; ++kind) {
        int live = 0;
        for (size_t i = 0; i < gObjectCount; ++i) live |= gObjects[i]->kind == kind;
        if (!live) gNextNumber[kind] = 0;
    }
}

EXPORT void vurocoapitest_reset(void) {
    pthread_mutex_lock(&gLock);
    forgetTestState();
    /* Nothing turns logging off again. Calls made before the first reset leave no trace in the
       log. */
    gLogging = true;
    pthread_mutex_unlock(&gLock);
}

/* The full name is expected, for example "/Dev1/Custom". It is copied, then accepted by every
   terminal check, and listed by containers of the device it begins with. Duplicates aren't looked
   for, so a name added twice is listed twice. */
EXPORT void vurocoapitest_addTerminal(const char* name) {
    pthread_mutex_lock(&gLock);
    char** grown = realloc(gAddedTerminals, (gAddedCount + 1) * sizeof *gAddedTerminals);
    if (grown == NULL) abort();
    gAddedTerminals = grown;
    gAddedTerminals[gAddedCount++] = copyText(name);
    pthread_mutex_unlock(&gLock);
}

/* Adds a failure for a function named without its prefix, such as "reserveRoute". Entries add up
   and are tried in the order they were added. Only a negative code is shown as an error in the
   log. Functions that take no status, like destroySession, don't consult the list. */
EXPORT void vurocoapitest_failCall(const char* function, int32_t code, int32_t skip,
                                   int32_t times) {
    pthread_mutex_lock(&gLock);
    Failure* grown = realloc(gFailures, (gFailureCount + 1) * sizeof *gFailures);
    if (grown == NULL) abort();
    gFailures = grown;
    Failure* failure = &gFailures[gFailureCount++];
    memset(failure, 0, sizeof *failure);
    /* Cuts a name to 63 characters. Null becomes an empty name, which matches no function. */
    snprintf(failure->function, sizeof failure->function, "%s", function ? function : "");
    failure->code = code;
    failure->skip = skip;
    failure->times = times;
    pthread_mutex_unlock(&gLock);
}

/* Hands out the log buffer itself, not a copy: it must not be freed, and a later logged call may
   change or move it. */
EXPORT const char* vurocoapitest_log(void) {
    return gLog != NULL ? gLog : "";
}

EXPORT void vurocoapitest_clearLog(void) {
    pthread_mutex_lock(&gLock);
    gLogLength = 0;
    if (gLog != NULL) gLog[0] = '\0';
    pthread_mutex_unlock(&gLock);
}

EXPORT int32_t vurocoapitest_liveCount(const char* kind) {
    pthread_mutex_lock(&gLock);
    /* Stays -1 for a null or unknown kind, which tells a misspelt name from a count of 0. */
    int32_t count = -1;
    if (kind != NULL && strcmp(kind, "routes") == 0) {
        count = (int32_t)gRouteCount;
    } else {
        /* In the order of enum Kind, since the index is compared with the objects' kind. */
        static const char* const kNames[kKindCount] = {"sessions", "attributes", "containers"};
        for (int k = 0; k < kKindCount; ++k) {
            if (kind == NULL || strcmp(kind, kNames[k]) != 0) continue;
            count = 0;
            for (size_t i = 0; i < gObjectCount; ++i) count += gObjects[i]->kind == k;
        }
    }
    pthread_mutex_unlock(&gLock);
    return count;
}

EXPORT int32_t vurocoapitest_routeState(int32_t id) {
    pthread_mutex_lock(&gLock);
    /* Looks through the routes of all sessions. An id of 0 or below can't be a route's, and a
       removed route gives 0 like one that never existed. */
    const Route* route = id > 0 ? findRoute(NULL, (uint32_t)id) : NULL;
    const int32_t state = route != NULL ? route->state : 0;
    pthread_mutex_unlock(&gLock);
    return state;
}

/* Replaces the earlier hook; null removes it. The hook stays in place for every later
   destroySession, and vurocoapitest_reset doesn't clear it. The store is atomic, so this doesn't
   have to wait for gLock while a hook is running under it. */
EXPORT void vurocoapitest_setDestroyHook(void (*hook)(void)) {
    atomic_store(&gDestroyHook, hook);
}
