// How the device capabilities and their utilities reject a value: a
// vuerr::Exception whose status carries the code, the raise site's error
// context and the message pieces (texts and numbers) for this library's
// translator, in the order the message reads.
#pragma once

#include <cstdint>
#include <string>

#include "support/status/Exception.h"

namespace hsaiKestrel {

// One status code with the symbolic name its error context carries.
struct CapabilityErrorCode {
    int32_t code;
    const char* constant;
};

namespace capabilityErrors {

inline constexpr CapabilityErrorCode kMethodNotImplemented{
    static_cast<int32_t>(0xBFFA8301u), "hsaiConfigErrors::kErrorMethodNotImplemented"};
inline constexpr CapabilityErrorCode kInvalidValue{static_cast<int32_t>(0xBFFA8306u),
                                                   "hsaiConfigErrors::kErrorInvalidValue"};
inline constexpr CapabilityErrorCode kInvalidCouplingType{
    static_cast<int32_t>(0xBFFA8319u), "hsaiDevCapsErrors::kErrorInvalidCouplingType"};
inline constexpr CapabilityErrorCode kInvalidExportedClock{
    static_cast<int32_t>(0xBFFA831Au), "hsaiDevCapsErrors::kErrorInvalidExportedClock"};
inline constexpr CapabilityErrorCode kInvalidReferenceClockRate{
    static_cast<int32_t>(0xBFFA831Bu), "hsaiDevCapsErrors::kErrorInvalidReferenceClockRate"};
inline constexpr CapabilityErrorCode kInvalidReferenceClockSource{
    static_cast<int32_t>(0xBFFA831Cu), "hsaiDevCapsErrors::kErrorInvalidReferenceClockSource"};
inline constexpr CapabilityErrorCode kInvalidExternalSampleClockRate{
    static_cast<int32_t>(0xBFFA831Du), "hsaiDevCapsErrors::kErrorInvalidExternalSampleClockRate"};
inline constexpr CapabilityErrorCode kInvalidExternalSampleClockSource{
    static_cast<int32_t>(0xBFFA831Eu), "hsaiDevCapsErrors::kErrorInvalidExternalSampleClockSource"};
inline constexpr CapabilityErrorCode kInvalidBandwidthType{
    static_cast<int32_t>(0xBFFA831Fu), "hsaiDevCapsErrors::kErrorInvalidBandwidthType"};
inline constexpr CapabilityErrorCode kInvalidVerticalRange{
    static_cast<int32_t>(0xBFFA8320u), "hsaiDevCapsErrors::kErrorInvalidVerticalRange"};
inline constexpr CapabilityErrorCode kInvalidImpedance{static_cast<int32_t>(0xBFFA8321u),
                                                       "hsaiDevCapsErrors::kErrorInvalidImpedance"};
inline constexpr CapabilityErrorCode kInvalidChannel{static_cast<int32_t>(0xBFFA8322u),
                                                     "hsaiDevCapsErrors::kErrorInvalidChannel"};
inline constexpr CapabilityErrorCode kInvalidVerticalOffset{
    static_cast<int32_t>(0xBFFA8323u), "hsaiDevCapsErrors::kErrorInvalidVerticalOffset"};
inline constexpr CapabilityErrorCode kInvalidOutputTerminal{
    static_cast<int32_t>(0xBFFA8324u), "hsaiDevCapsErrors::kErrorInvalidOutputTerminal"};
inline constexpr CapabilityErrorCode kInvalidRangeAdjust{
    static_cast<int32_t>(0xBFFA8325u), "hsaiDevCapsErrors::kErrorInvalidRangeAdjust"};
inline constexpr CapabilityErrorCode kInvalidClockConfigForPhaseDac{
    static_cast<int32_t>(0xBFFA835Bu), "hsaiConfigErrors::kErrorInvalidClockConfigForPhaseDac"};
inline constexpr CapabilityErrorCode kSupportForDeviceNotInstalled{
    static_cast<int32_t>(0xBFFA9184u), "vumxl::kErrorSupportForDeviceNotInstalled"};

}  // namespace capabilityErrors

// Where an error is raised: the source (folder and file without extension)
// and the line the error context names.
struct CapabilityRaiseSite {
    const char* source;
    uint32_t line;
};

// Appends message pieces as plain ordered-data values.
class CapabilityMessage {
  public:
    explicit CapabilityMessage(vuerr::StatusContextWriter& writer) noexcept : writer(writer) {}

    CapabilityMessage& text(const char* piece) noexcept;
    CapabilityMessage& text(const std::string& piece) noexcept { return text(piece.c_str()); }
    // Written with "%.20g"; a NaN or infinity becomes null.
    CapabilityMessage& number(double value) noexcept;
    CapabilityMessage& integer(int32_t value) noexcept;
    CapabilityMessage& unsignedInteger(uint32_t value) noexcept;

  private:
    vuerr::StatusContextWriter& writer;
};

// Raises error at site; compose(CapabilityMessage&) writes the pieces.
template <typename Compose>
[[noreturn]] void raiseCapabilityError(const CapabilityErrorCode& error,
                                       const CapabilityRaiseSite& site, Compose&& compose) {
    const vuerr::ErrorContext context{site.source, site.line, vuerr::libraryComponentName(),
                                      error.constant};
    vuerr::throwError(error.code, context, [&](vuerr::StatusContextWriter& writer) {
        CapabilityMessage message(writer);
        compose(message);
    });
}

// Raises error at site with one message piece (an empty text is one empty
// string).
[[noreturn]] void raiseCapabilityError(const CapabilityErrorCode& error,
                                       const CapabilityRaiseSite& site, const char* text);

}  // namespace hsaiKestrel
