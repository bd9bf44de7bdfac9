// Status codes of reading an attribute configuration document into a session,
// with the error-constant texts their error contexts carry.
#pragma once

#include "support/status/StatusCode.h"

namespace auxcodes {

// The document's channels cannot be paired with the importing session's.
inline constexpr vuerr::StatusCode kIncompatibleSessionChannels{
    static_cast<int32_t>(0xBFFA87B0u), "errors::incompatibleSessionChannels"};

// Usage kinds of the channel-pairing elaborations.
inline constexpr const char* kUsageSessionChannels =
    "impexp_kUsageTypeAttributeConfigurationSessionChannels";
inline constexpr const char* kUsageExpectedSessionChannels =
    "impexp_kUsageTypeExpectedSessionChannels";


inline constexpr vuerr::StatusCode kNullPointer{static_cast<int32_t>(0xBFFA9053u),
                                                "vumxl::kErrorNULLPtr"};
// The text is no single well-formed JSON value, or the versions contradict.
inline constexpr vuerr::StatusCode kCorruptedFormat{static_cast<int32_t>(0xBFFA87B6u),
                                                    "errors::corruptedFormat"};
inline constexpr vuerr::StatusCode kInvalidSchema{static_cast<int32_t>(0xBFFA87B7u),
                                                  "errors::invalidSchema"};
inline constexpr vuerr::StatusCode kLibraryOutOfDate{static_cast<int32_t>(0xBFFA87B3u),
                                                     "errors::libraryOutOfDate"};
inline constexpr vuerr::StatusCode kIncompatibleModelNumber{static_cast<int32_t>(0xBFFA87B4u),
                                                            "errors::incompatibleModelNumber"};
inline constexpr vuerr::StatusCode kInvalidVersionFormat{static_cast<int32_t>(0xBFFA87B2u),
                                                         "errors::invalidVersionFormat"};

inline constexpr const char* kInvalidJsonComment = "Invalid JSON File!!!";
inline constexpr const char* kUsageSchemaRuleViolation = "impexp_kUsageTypeSchemaRuleViolation";
inline constexpr const char* kUsageSchemaViolationType = "impexp_kUsageTypeSchemaViolationType";
inline constexpr const char* kUsageSchemaErrorPath = "impexp_kUsageTypeSchemaErrorPath";
inline constexpr const char* kUsageOldestCompatibleVersion =
    "impexp_kUsageTypeAttributeConfigurationOldestCompatibleVersion";
inline constexpr const char* kUsageExpectedVersion =
    "impexp_kUsageTypeAttributeConfigurationExpectedVersion";
inline constexpr const char* kUsageConfigurationVersion =
    "impexp_kUsageTypeAttributeConfigurationVersion";

}  // namespace auxcodes
