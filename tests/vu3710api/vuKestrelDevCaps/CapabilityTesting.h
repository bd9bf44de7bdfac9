// Test helper: the capability objects of both model kinds and the raised
// status of a capability error, with each message piece as compact JSON
// (a text in quotes, a number bare).
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <utility>

#include "vu3710api/vusdo/builders/ErrorEntries.h"
#include "vuKestrelDevCaps/3710/UmbraDevCapsFactory.h"
#include "vuumbraconfig/ModelKinds.h"

namespace devcaps_test {

using builders_test::captureRaised;

// The codes are written as unsigned hex and cast, because their top bit is set and they do not fit
// a positive int32_t. 0xBFFA8306, for example, becomes -1074101498. Being inline, the constants
// can be included by several test files without duplicate definitions.
inline constexpr int32_t kNotImplemented = static_cast<int32_t>(0xBFFA8301u);
inline constexpr int32_t kInvalidValue = static_cast<int32_t>(0xBFFA8306u);
inline constexpr int32_t kInvalidCoupling = static_cast<int32_t>(0xBFFA8319u);
inline constexpr int32_t kInvalidExportedClock = static_cast<int32_t>(0xBFFA831Au);
inline constexpr int32_t kInvalidReferenceRate = static_cast<int32_t>(0xBFFA831Bu);
inline constexpr int32_t kInvalidReferenceSource = static_cast<int32_t>(0xBFFA831Cu);
inline constexpr int32_t kInvalidExternalRate = static_cast<int32_t>(0xBFFA831Du);
inline constexpr int32_t kInvalidExternalSource = static_cast<int32_t>(0xBFFA831Eu);
inline constexpr int32_t kInvalidBandwidth = static_cast<int32_t>(0xBFFA831Fu);
inline constexpr int32_t kInvalidRange = static_cast<int32_t>(0xBFFA8320u);
inline constexpr int32_t kInvalidImpedance = static_cast<int32_t>(0xBFFA8321u);
inline constexpr int32_t kInvalidChannel = static_cast<int32_t>(0xBFFA8322u);
inline constexpr int32_t kInvalidOffset = static_cast<int32_t>(0xBFFA8323u);
inline constexpr int32_t kInvalidOutputTerminal = static_cast<int32_t>(0xBFFA8324u);
inline constexpr int32_t kInvalidRangeAdjust = static_cast<int32_t>(0xBFFA8325u);
inline constexpr int32_t kInvalidPhaseDacClocking = static_cast<int32_t>(0xBFFA835Bu);
inline constexpr int32_t kDeviceNotSupported = static_cast<int32_t>(0xBFFA9184u);

// Each call goes through the factory, and the returned shared pointer keeps the object alive, so a
// test can use it as a temporary within one expression.
inline boost::shared_ptr<hsaiKestrel::KestrelDevCaps> kind7() {
    return hsaiKestrel::makeKestrelDevCaps(vuumbraconfig::kProductCodeUmbra1GSps);
}

// Use this kind where a limit depends on the model: it refuses a 300 MHz request that kind7
// accepts.
inline boost::shared_ptr<hsaiKestrel::KestrelDevCaps> kind8() {
    return hsaiKestrel::makeKestrelDevCaps(vuumbraconfig::kProductCodeUmbra1GSpsLowBandwidth);
}

// A message piece as compact JSON.
inline std::string text(const std::string& piece) {
    // Nothing is escaped, so a piece containing a quote or backslash would not match real JSON. An
    // empty piece becomes two quote characters, not an empty string.
    return "\"" + piece + "\"";
}

}  // namespace devcaps_test
