// Fixtures of the system-configuration stand-in: the hardware the framework
// finds, the properties of each resource, and the outcome of framework
// creation and of the operations. Only for tests; the real library has none.
#pragma once

#include <cstdint>

#include "vusysapi.h"

// The library exports these as C functions (vusys_standin_<name>), as it
// exports its interface; the functions of vusys::standin below forward to them.
struct VusysStandInCounters {
    uint32_t instantiations;
    uint32_t calls;  // every call into the library, instantiation included
    int32_t liveObjects;  // objects of the library alive (frameworks included)
    int32_t lastInstantiateArgs[3];
};

extern "C" {
#define VUSYS_STANDIN_API __attribute__((visibility("default")))
VUSYS_STANDIN_API void vusys_standin_reset(void) noexcept;
VUSYS_STANDIN_API void vusys_standin_setFrameworkCreation(int32_t code, bool nullObject) noexcept;
VUSYS_STANDIN_API uint32_t vusys_standin_addResource(void) noexcept;
VUSYS_STANDIN_API void vusys_standin_setInt32(uint32_t resource, uint32_t id, int32_t value) noexcept;
VUSYS_STANDIN_API void vusys_standin_setUInt32(uint32_t resource, uint32_t id, uint32_t value) noexcept;
VUSYS_STANDIN_API void vusys_standin_setDouble(uint32_t resource, uint32_t id, double value) noexcept;
VUSYS_STANDIN_API void vusys_standin_setString(uint32_t resource, uint32_t id,
                                               const wchar_t* value) noexcept;
VUSYS_STANDIN_API void vusys_standin_setIdentifier(uint32_t resource, uint32_t id,
                                                   const uint8_t* value) noexcept;
VUSYS_STANDIN_API void vusys_standin_setDate(uint32_t resource, uint32_t id,
                                             const vusys::Date* value) noexcept;
VUSYS_STANDIN_API void vusys_standin_setFailure(uint32_t resource, uint32_t id, int32_t code) noexcept;
VUSYS_STANDIN_API void vusys_standin_setFindResult(int32_t code) noexcept;
VUSYS_STANDIN_API void vusys_standin_setSelfTest(int32_t code, const wchar_t* result) noexcept;
VUSYS_STANDIN_API void vusys_standin_setSelfCalibration(int32_t code, const wchar_t* result) noexcept;
VUSYS_STANDIN_API void vusys_standin_useOneDevice(void) noexcept;
VUSYS_STANDIN_API void vusys_standin_useDuplicateAlias(void) noexcept;
VUSYS_STANDIN_API void vusys_standin_useCaseVariantAlias(void) noexcept;
VUSYS_STANDIN_API void vusys_standin_useFailedCreation(int32_t code) noexcept;
VUSYS_STANDIN_API VusysStandInCounters vusys_standin_counters(void) noexcept;
VUSYS_STANDIN_API void vusys_standin_setCallHook(void (*hook)(void)) noexcept;
VUSYS_STANDIN_API void vusys_standin_setEntryHook(void (*hook)(const char* entry,
                                                               const void* caller)) noexcept;
VUSYS_STANDIN_API void vusys_standin_lastSearchTarget(wchar_t* out, uint32_t size) noexcept;
VUSYS_STANDIN_API void vusys_standin_lastExpertList(wchar_t* out, uint32_t size) noexcept;
}

namespace vusys::standin {

// A process starts with the one-device fixture (useOneDevice), which serves a
// driver's real open on the board-model stand-ins. reset gives an empty
// system whose framework creation succeeds; counters back to zero.
inline void reset() noexcept { vusys_standin_reset(); }

// Framework creation answers code; with code 0 and nullObject, succeeds
// without an object.
inline void setFrameworkCreation(int32_t code, bool nullObject = false) noexcept {
    vusys_standin_setFrameworkCreation(code, nullObject);
}

// Adds a resource and returns its index. A resource passes a search filter
// when one of its text properties 0x101D000.. or 0x101F000.. (+ expert index
// below 0x1000) equals a filter text, ignoring case; a filter without texts
// passes every resource.
inline uint32_t addResource() noexcept { return vusys_standin_addResource(); }
inline void setInt32(uint32_t resource, uint32_t id, int32_t value) noexcept {
    vusys_standin_setInt32(resource, id, value);
}
inline void setUInt32(uint32_t resource, uint32_t id, uint32_t value) noexcept {
    vusys_standin_setUInt32(resource, id, value);
}
inline void setDouble(uint32_t resource, uint32_t id, double value) noexcept {
    vusys_standin_setDouble(resource, id, value);
}
inline void setString(uint32_t resource, uint32_t id, const wchar_t* value) noexcept {
    vusys_standin_setString(resource, id, value);
}
inline void setIdentifier(uint32_t resource, uint32_t id, const uint8_t (&value)[16]) noexcept {
    vusys_standin_setIdentifier(resource, id, value);
}
inline void setDate(uint32_t resource, uint32_t id, const Date& value) noexcept {
    vusys_standin_setDate(resource, id, &value);
}
// Reading the property answers code.
inline void setFailure(uint32_t resource, uint32_t id, int32_t code) noexcept {
    vusys_standin_setFailure(resource, id, code);
}
// findHardware answers code (instead of searching) when it is not 0.
inline void setFindResult(int32_t code) noexcept { vusys_standin_setFindResult(code); }
// The operations interface answers code and result text (null: none).
inline void setSelfTest(int32_t code, const wchar_t* result) noexcept {
    vusys_standin_setSelfTest(code, result);
}
inline void setSelfCalibration(int32_t code, const wchar_t* result) noexcept {
    vusys_standin_setSelfCalibration(code, result);
}

// Named fixtures. The device "PXI1Slot2" (a real vu3710, product code 0x7820,
// on the FPGA resource "RIO0") with a serial "1A2B" and every property the
// driver reads; two resources answering to "PXI1Slot2"; one whose driver
// alias reads "pxi1slot2".
inline void useOneDevice() noexcept { vusys_standin_useOneDevice(); }
inline void useDuplicateAlias() noexcept { vusys_standin_useDuplicateAlias(); }
inline void useCaseVariantAlias() noexcept { vusys_standin_useCaseVariantAlias(); }
inline void useFailedCreation(int32_t code) noexcept { vusys_standin_useFailedCreation(code); }

using Counters = VusysStandInCounters;
inline Counters counters() noexcept { return vusys_standin_counters(); }
// Called by every call into the library (instantiation included) inside the
// library's own lock, before the call does its work; none when null. A test
// parks a thread there, as a thread that is inside the library.
inline void setCallHook(void (*hook)()) noexcept { vusys_standin_setCallHook(hook); }
// Called at the start of every entry of the library (every method of its
// objects, the instantiation, reference counting included) with the entry's
// name and the caller's return address, outside the library's lock; none
// when null.
inline void setEntryHook(void (*hook)(const char* entry, const void* caller)) noexcept {
    vusys_standin_setEntryHook(hook);
}
// Copies the last search target and the last instantiation's expert list.
inline void lastSearchTarget(wchar_t* out, uint32_t size) noexcept {
    vusys_standin_lastSearchTarget(out, size);
}
inline void lastExpertList(wchar_t* out, uint32_t size) noexcept {
    vusys_standin_lastExpertList(out, size);
}

}  // namespace vusys::standin
