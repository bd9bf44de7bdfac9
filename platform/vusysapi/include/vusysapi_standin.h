// Fixtures of the system-configuration stand-in: the hardware the framework
// finds, the properties of each resource, and the outcome of framework
// creation and of the operations. Only for tests; the real library has none.
#pragma once

#include <cstdint>

#include "vusysapi.h"

namespace vusys::standin {

#define VUSYS_STANDIN_API __attribute__((visibility("default")))

// A process starts with the one-device fixture (useOneDevice), which serves a
// driver's real open on the board-model stand-ins. reset gives an empty
// system whose framework creation succeeds; counters back to zero.
VUSYS_STANDIN_API void reset() noexcept;

// Framework creation answers code; with code 0 and nullObject, succeeds
// without an object.
VUSYS_STANDIN_API void setFrameworkCreation(int32_t code, bool nullObject = false) noexcept;

// Adds a resource and returns its index. A resource passes a search filter
// when one of its text properties 0x101D000.. or 0x101F000.. (+ expert index
// below 0x1000) equals a filter text, ignoring case; a filter without texts
// passes every resource.
VUSYS_STANDIN_API uint32_t addResource() noexcept;
VUSYS_STANDIN_API void setInt32(uint32_t resource, uint32_t id, int32_t value) noexcept;
VUSYS_STANDIN_API void setUInt32(uint32_t resource, uint32_t id, uint32_t value) noexcept;
VUSYS_STANDIN_API void setDouble(uint32_t resource, uint32_t id, double value) noexcept;
VUSYS_STANDIN_API void setString(uint32_t resource, uint32_t id, const wchar_t* value) noexcept;
VUSYS_STANDIN_API void setIdentifier(uint32_t resource, uint32_t id, const uint8_t (&value)[16]) noexcept;
VUSYS_STANDIN_API void setDate(uint32_t resource, uint32_t id, const Date& value) noexcept;
// Reading the property answers code.
VUSYS_STANDIN_API void setFailure(uint32_t resource, uint32_t id, int32_t code) noexcept;
// findHardware answers code (instead of searching) when it is not 0.
VUSYS_STANDIN_API void setFindResult(int32_t code) noexcept;
// The operations interface answers code and result text (null: none).
VUSYS_STANDIN_API void setSelfTest(int32_t code, const wchar_t* result) noexcept;
VUSYS_STANDIN_API void setSelfCalibration(int32_t code, const wchar_t* result) noexcept;

// Named fixtures. The device "PXI1Slot2" (a real vu3710, product code 0x7820,
// on the FPGA resource "RIO0") with a serial "1A2B" and every property the
// driver reads; two resources answering to "PXI1Slot2"; one whose driver
// alias reads "pxi1slot2".
VUSYS_STANDIN_API void useOneDevice() noexcept;
VUSYS_STANDIN_API void useDuplicateAlias() noexcept;
VUSYS_STANDIN_API void useCaseVariantAlias() noexcept;
VUSYS_STANDIN_API void useFailedCreation(int32_t code) noexcept;

struct Counters {
    uint32_t instantiations;
    uint32_t calls;  // every call into the library, instantiation included
    int32_t liveObjects;  // objects of the library alive (frameworks included)
    int32_t lastInstantiateArgs[3];
};
VUSYS_STANDIN_API Counters counters() noexcept;
// Copies the last search target and the last instantiation's expert list.
VUSYS_STANDIN_API void lastSearchTarget(wchar_t* out, uint32_t size) noexcept;
VUSYS_STANDIN_API void lastExpertList(wchar_t* out, uint32_t size) noexcept;

}  // namespace vusys::standin
