/* The platform stand-ins' fork handlers in one place (vu_standin_fork.h). */
#include "vu_standin_fork.h"

#include <pthread.h>
#include <stdatomic.h>

#define MOST_STAND_INS 32

/* A stand-in's steps; null once it has left (its library unloaded). */
typedef struct {
    _Atomic(vu_standin_fork_step) prepare;
    _Atomic(vu_standin_fork_step) parent;
    _Atomic(vu_standin_fork_step) child;
} Steps;

static Steps joined[MOST_STAND_INS];
/* Entries below this count are complete (a joiner claims its slot first). */
static atomic_int joinedCount;
static atomic_int claimed;
static atomic_int handlersOn = 1;
/* The forking thread's decision for the fork under way and the count of
 * stand-ins it prepared (one fork at a time runs the handlers). */
static int holding;
static int prepared;

static void run(_Atomic(vu_standin_fork_step)* step) {
    const vu_standin_fork_step function = atomic_load(step);
    if (function != NULL) function();
}

static void prepareAll(void) {
    holding = atomic_load(&handlersOn);
    prepared = atomic_load(&joinedCount);
    if (!holding) return;
    for (int i = prepared; i-- > 0;) run(&joined[i].prepare);
}

static void parentAll(void) {
    if (!holding) return;
    for (int i = 0; i < prepared; ++i) run(&joined[i].parent);
}

static void childAll(void) {
    if (!holding) return;
    for (int i = 0; i < prepared; ++i) run(&joined[i].child);
}

__attribute__((constructor)) static void registerHandlers(void) {
    pthread_atfork(prepareAll, parentAll, childAll);
}

int vu_standin_fork_join(vu_standin_fork_step prepare, vu_standin_fork_step parent,
                         vu_standin_fork_step child) {
    const int slot = atomic_fetch_add(&claimed, 1);
    if (slot >= MOST_STAND_INS) return -1;
    atomic_store(&joined[slot].prepare, prepare);
    atomic_store(&joined[slot].parent, parent);
    atomic_store(&joined[slot].child, child);
    /* Stand-ins load one at a time (the loader's lock): slots complete in order. */
    atomic_store(&joinedCount, slot + 1);
    return 0;
}

void vu_standin_fork_leave(vu_standin_fork_step prepare) {
    const int count = atomic_load(&joinedCount);
    for (int i = 0; i < count; ++i) {
        if (atomic_load(&joined[i].prepare) != prepare) continue;
        atomic_store(&joined[i].prepare, NULL);
        atomic_store(&joined[i].parent, NULL);
        atomic_store(&joined[i].child, NULL);
    }
}

void vu_standin_fork_set_handlers(int on) {
    atomic_store(&handlersOn, on != 0);
}

int vu_standin_fork_handlers_on(void) {
    return atomic_load(&handlersOn);
}
