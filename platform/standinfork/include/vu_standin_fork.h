/*
 * The platform stand-ins' fork handlers in one place. Each stand-in holds
 * every process-wide mutex of its own across a fork, as a well-made platform
 * library does: its prepare step takes the mutex, its parent step releases
 * it, its child step releases or renews it.
 *
 * Where the steps run matters. pthread_atfork runs the prepare steps in the
 * reverse order of registration, so a library loaded by name after the
 * libraries that call it would take its mutex before their fork-held locks:
 * the forking thread would then hold the stand-in's mutex while it waits for
 * a thread inside those locks that needs it. This library is linked by the
 * stand-ins the device library links, so it registers its own handlers
 * before the libraries that call the stand-ins register theirs; a stand-in
 * joins it (vu_standin_fork_join) and its prepare step runs after every
 * fork-held lock of its callers is taken, whenever the stand-in was loaded.
 * A stand-in linked by its callers registers its own steps with
 * pthread_atfork as it loads (its place is right already), each step asking
 * vu_standin_fork_handlers_on in its prepare step.
 *
 * A test can switch the stand-ins' handlers off (vu_standin_fork_set_handlers)
 * to see that its callers alone keep every thread out of the stand-ins at a
 * fork. The per-thread lists of the IVI engine stand-in are not switched:
 * they are the libraries' own holder of per-thread objects.
 */
#ifndef VU_STANDIN_FORK_H
#define VU_STANDIN_FORK_H

#ifdef __cplusplus
extern "C" {
#endif

#define VU_STANDIN_FORK_API __attribute__((visibility("default")))

typedef void (*vu_standin_fork_step)(void);

/* Adds the three steps of one stand-in. The prepare steps run in the
 * reverse order of joining, the parent and child steps in that order (as
 * pthread_atfork orders them); each runs only while the handlers are on
 * (the prepare step decides for the whole fork). A step may be null. At most
 * 32 stand-ins join: 0 when joined, -1 when full. */
VU_STANDIN_FORK_API int vu_standin_fork_join(vu_standin_fork_step prepare, vu_standin_fork_step parent,
                                             vu_standin_fork_step child);

/* Takes out the steps joined with this prepare step: a stand-in that can be
 * unloaded leaves as it is unloaded (its steps would be gone). */
VU_STANDIN_FORK_API void vu_standin_fork_leave(vu_standin_fork_step prepare);

/* Turns every stand-in's fork handlers on (nonzero, the default) or off, from
 * the next fork on. A test hook. */
VU_STANDIN_FORK_API void vu_standin_fork_set_handlers(int on);

/* Nonzero while the handlers are on. */
VU_STANDIN_FORK_API int vu_standin_fork_handlers_on(void);

#ifdef __cplusplus
}
#endif

#endif /* VU_STANDIN_FORK_H */
