// The plain records and function tables through which the synchronisation
// library reaches a session's Lockstep objects: every object travels as
// {table of plain functions, context pointer}, and every function takes the
// context first and the caller's status last. Only these types, plain
// functions and statuses cross the library boundary.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vuStatus.h"

namespace quorinch {

// Receives one text of length bytes (NUL-terminated) with the status of the
// call that delivers it.
using TextCallback = void (*)(void* context, const char* text, size_t length, vuStatus* status);
// Receives a list of NUL-terminated texts with their lengths and a fresh
// status of its own; its answer is not looked at.
using ListCallback = int32_t (*)(void* context, const char* const* items, size_t count,
                                 const size_t* lengths, vuStatus* status);

struct LockstepAttributeControllerFunctions {
    bool (*hasAttribute)(void* context, const char* channel, int32_t id, vuStatus* status);
    void (*setAttributeBool)(void* context, const char* channel, int32_t id, bool value,
                             vuStatus* status);
    void (*setAttributeDouble)(void* context, const char* channel, int32_t id, double value,
                               vuStatus* status);
    void (*setAttributeInt32)(void* context, const char* channel, int32_t id, int32_t value,
                              vuStatus* status);
    void (*setAttributeUInt32)(void* context, const char* channel, int32_t id, uint32_t value,
                               vuStatus* status);
    void (*setAttributeUInt64)(void* context, const char* channel, int32_t id, uint64_t value,
                               vuStatus* status);
    void (*setAttributeString)(void* context, const char* channel, int32_t id, const char* value,
                               vuStatus* status);
    void (*setAttributeStringList)(void* context, const char* channel, int32_t id,
                                   const char* const* items, size_t count, vuStatus* status);
    bool (*getAttributeBool)(void* context, const char* channel, int32_t id, vuStatus* status);
    double (*getAttributeDouble)(void* context, const char* channel, int32_t id, vuStatus* status);
    int32_t (*getAttributeInt32)(void* context, const char* channel, int32_t id, vuStatus* status);
    uint32_t (*getAttributeUInt32)(void* context, const char* channel, int32_t id,
                                   vuStatus* status);
    uint64_t (*getAttributeUInt64)(void* context, const char* channel, int32_t id,
                                   vuStatus* status);
    void (*getAttributeString)(void* context, const char* channel, int32_t id, void* userContext,
                               TextCallback callback, vuStatus* status);
    void (*getAttributeStringList)(void* context, const char* channel, int32_t id,
                                   void* userContext, ListCallback callback, vuStatus* status);
};

struct LockstepControllerFunctions {
    void (*initiate)(void* context, vuStatus* status);
    void (*commit)(void* context, vuStatus* status);
    bool (*isDone)(void* context, vuStatus* status);
};

struct LockstepDriverClientFunctions {
    void (*startTdcMeasurement)(void* context, uint32_t word, vuStatus* status);
    void (*disableTdc)(void* context, uint32_t word, vuStatus* status);
    void (*sendSyncPulse)(void* context, uint32_t word, vuStatus* status);
    void (*reservedRequest)(void* context, uint32_t word, vuStatus* status);
    double (*readTdcMeasurement)(void* context, uint64_t a, uint64_t b, uint64_t c,
                                 vuStatus* status);
};

struct LockstepAdjustmentFunctions {
    void (*adjustLockstepCoarse)(void* context, uint32_t word, int32_t amount, vuStatus* status);
    void (*reservedAdjustment)(void* context, double a, double b, vuStatus* status);
    void (*adjustSampleClockTimebase)(void* context, double value, double unused, vuStatus* status);
    void (*adjustSampleClockTimebaseCoarse)(void* context, double value, vuStatus* status);
};

struct LockstepTimestampAdjusterFunctions {
    bool (*getTimestampAdjustment)(void* context, uint32_t record, uint64_t* numerator,
                                   uint64_t* denominator, vuStatus* status);
};

struct LockstepSessionHookFunctions {
    void (*invoke)(void* context, vuStatus* status);
};

struct LockstepGroupHookFunctions {
    uint32_t (*invoke)(void* context, void* primaryContext,
                       const LockstepAttributeControllerFunctions* primaryFunctions, uint32_t count,
                       void* const* contexts,
                       const LockstepAttributeControllerFunctions* const* functions, uint32_t a,
                       uint32_t b, uint64_t c, uint32_t d, uint64_t e, vuStatus* status);
};

// The IVI session lock as the library calls it: the instrument session number
// (0: no session); handled tells whether the lock request was dealt with.
using LockFunction = void (*)(uintptr_t session, bool* handled, vuStatus* status);
using UnlockFunction = void (*)(uintptr_t session, vuStatus* status);

struct ClientLockPair {
    LockFunction lock;
    UnlockFunction unlock;
};

// One object handed to the library: its function table and its context, both
// 0 when the object was not supplied.
struct CallbackEntry {
    const void* functions;
    void* context;
};

// The first record: attribute controller, controller, driver client, the
// client-lock pair with the session number as its context, adjustment.
struct LockstepSessionFunctions {
    CallbackEntry attributeController;
    CallbackEntry controller;
    CallbackEntry driverClient;
    CallbackEntry clientLock;
    CallbackEntry adjustment;
};
static_assert(sizeof(LockstepSessionFunctions) == 80);
static_assert(offsetof(LockstepSessionFunctions, clientLock) == 48);

// The second record: session hook, timestamp adjuster, group hook.
struct LockstepSessionExtraFunctions {
    CallbackEntry sessionHook;
    CallbackEntry timestampAdjuster;
    CallbackEntry groupHook;
};
static_assert(sizeof(LockstepSessionExtraFunctions) == 48);

}  // namespace quorinch
