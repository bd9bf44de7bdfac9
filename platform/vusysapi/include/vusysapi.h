// Client interface of the system-configuration library libvusysapi.so.1: a
// framework that searches the hardware of a system, search filters,
// enumerators of hardware resources, resources with typed properties, and the
// operations interface (self-test, self-calibration). Objects are reference
// counted (operation 1 adds a reference, operation 2 releases one); results are
// 32-bit codes: negative failure, 0 success, 1 nothing found.
#pragma once

#include <cstdint>

namespace vusys {

using Result = int32_t;

inline constexpr Result kOk = 0;
inline constexpr Result kNothingFound = 1;
inline constexpr Result kNotImplemented = static_cast<int32_t>(0x80004001);
inline constexpr Result kInvalidArgument = static_cast<int32_t>(0x80070057);
inline constexpr Result kNoInterface = static_cast<int32_t>(0x80004002);
// The resource has no such property.
inline constexpr Result kPropertyMissing = static_cast<int32_t>(0x80040371);
// A name stands for more than one resource.
inline constexpr Result kNameNotUnique = static_cast<int32_t>(0x80040375);

// 16-byte interface identifier.
struct InterfaceId {
    uint8_t bytes[16];
};

// Date property: year, month, day, then the time of day.
struct Date {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
};

// Wide texts the library returns start after a 32-bit length word (in
// characters) and end with NUL; the caller frees the block, which begins at
// the length word, with free().

class IUnknownObject {
  public:
    virtual Result queryInterface(const InterfaceId& id, void** out) = 0;  // 0
    virtual uint32_t addRef() = 0;                                         // 1
    virtual uint32_t release() = 0;                                        // 2

  protected:
    ~IUnknownObject() = default;
};

// Operations 3 to 12 of resources and filters, which the driver does not call.
class IReservedSlots : public IUnknownObject {
  public:
    virtual Result reserved3() = 0;
    virtual Result reserved4() = 0;
    virtual Result reserved5() = 0;
    virtual Result reserved6() = 0;
    virtual Result reserved7() = 0;
    virtual Result reserved8() = 0;
    virtual Result reserved9() = 0;
    virtual Result reserved10() = 0;
    virtual Result reserved11() = 0;
    virtual Result reserved12() = 0;

  protected:
    ~IReservedSlots() = default;
};

class IResource : public IReservedSlots {
  public:
    virtual Result reserved13() = 0;
    virtual Result reserved14() = 0;
    virtual Result getInt32Property(uint32_t id, int32_t* out) = 0;        // 15
    virtual Result getIndexedInt32Property(uint32_t id, int32_t* out) = 0; // 16
    virtual Result getUInt32Property(uint32_t id, uint32_t* out) = 0;      // 17
    virtual Result getDoubleProperty(uint32_t id, double* out) = 0;        // 18
    virtual Result getIdentifierProperty(uint32_t id, uint8_t out[16]) = 0;  // 19
    virtual Result getStringProperty(uint32_t id, wchar_t** out) = 0;      // 20
    virtual Result getDateProperty(uint32_t id, Date* out) = 0;            // 21

  protected:
    ~IResource() = default;
};

class IEnumResources : public IUnknownObject {
  public:
    // Hands out up to count resources (one reference each); non-zero when
    // fewer than count were left.
    virtual Result next(uint32_t count, IResource** out, uint32_t* fetched) = 0;  // 3
    virtual Result reset() = 0;                                                    // 4

  protected:
    ~IEnumResources() = default;
};

class IFilter : public IReservedSlots {
  public:
    virtual Result setStringProperty(uint32_t id, const wchar_t* text) = 0;  // 13

  protected:
    ~IFilter() = default;
};

class IFramework : public IUnknownObject {
  public:
    virtual Result reserved3() = 0;
    // Resources of the system addressed by target that pass the filter;
    // kNothingFound when none does.
    virtual Result findHardware(const wchar_t* target, int32_t mode, IFilter* filter,
                                IEnumResources** out) = 0;  // 4
    // Reloads the listed properties of resource from the system.
    virtual Result refreshProperties(IResource* resource, uint32_t count, const uint32_t* ids,
                                     int32_t flags) = 0;  // 5
    // The resource whose identifier text (property 0x1000000) is identifier.
    virtual Result findResourceByIdentifier(const wchar_t* identifier,
                                            IResource** out) = 0;  // 6
    virtual Result reserved7() = 0;
    virtual Result reserved8() = 0;
    virtual Result reserved9() = 0;
    virtual Result createFilter(IFilter** out) = 0;  // 10

  protected:
    ~IFramework() = default;
};

// Queried from the framework with kOperationsInterfaceId.
class IOperations : public IUnknownObject {
  public:
    virtual Result selfTest(const wchar_t* resourceIdentifier, int32_t mode,
                            wchar_t** result) = 0;  // 3
    virtual Result selfCalibrate(const wchar_t* resourceIdentifier,
                                 wchar_t** result) = 0;  // 4

  protected:
    ~IOperations() = default;
};

inline constexpr InterfaceId kOperationsInterfaceId{{0x5c, 0x1e, 0x7a, 0x30, 0x91, 0x4b, 0x4e,
                                                     0x2d, 0x8f, 0x66, 0x0b, 0x3a, 0x72, 0xd4,
                                                     0x19, 0xe8}};

}  // namespace vusys

extern "C" {
// Creates a framework that knows the hardware of the listed experts
// (comma-separated wide text); non-zero on failure.
__attribute__((visibility("default"))) int32_t vusysInstantiateFramework3(
    int32_t a, int32_t b, int32_t c, const wchar_t* expertList, vusys::IFramework** out);
}
