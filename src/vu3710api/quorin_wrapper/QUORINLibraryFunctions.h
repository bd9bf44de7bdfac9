// The eight functions of the synchronisation library as the client binds
// them, in binding order. Each takes the caller's status last.
#pragma once

#include <cstdint>

#include "quorinch/LockstepFunctionTables.h"
#include "vuStatus.h"

namespace quorin_wrapper {

struct QUORINLibraryFunctions {
    void (*registerSession)(uint32_t session, uint32_t versionA, uint32_t versionB,
                            quorinch::LockstepSessionFunctions* functions,
                            quorinch::LockstepSessionExtraFunctions* extraFunctions, uint64_t word,
                            vuStatus* status);
    uint32_t (*registerSessionGetKey)(uint32_t versionA, uint32_t versionB,
                                      quorinch::LockstepSessionFunctions* functions,
                                      quorinch::LockstepSessionExtraFunctions* extraFunctions,
                                      uint64_t word, vuStatus* status);
    void (*unregisterSession)(uint32_t key, vuStatus* status);
    uint32_t (*getRefTimestamp)(uint32_t key, uint32_t record, uint64_t* numerator,
                                uint64_t* denominator, vuStatus* status);
    void (*registerRemoteSession)(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint64_t e,
                                  uint64_t f, vuStatus* status);
    void (*unregisterRemoteSession)(uint32_t a, vuStatus* status);
    void (*getServerSessionFromRemoteClientSession)(uint32_t a, uint64_t b, vuStatus* status);
    void (*getRemoteClientSessionFromServerSession)(uint32_t a, uint64_t b, vuStatus* status);
};

// The library's file name, found through the dynamic loader's search path.
inline constexpr const char* kQuorinLibrary = "libvuquorin.so";

// The names of the eight functions, in binding order.
inline constexpr const char* kQuorinFunctionNames[] = {
    "vuquorin_registerSession",
    "vuquorin_registerSessionGetKey",
    "vuquorin_unregisterSession",
    "vuquorin_getRefTimestamp",
    "vuquorin_registerRemoteSession",
    "vuquorin_unregisterRemoteSession",
    "vuquorin_getServerSessionFromRemoteClientSession",
    "vuquorin_getRemoteClientSessionFromServerSession",
};
static_assert(sizeof(QUORINLibraryFunctions) == sizeof(kQuorinFunctionNames));

}  // namespace quorin_wrapper
