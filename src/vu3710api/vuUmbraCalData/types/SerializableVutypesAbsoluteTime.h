// A calibration time stamp: the system's 128-bit absolute time (whole seconds
// since 1904 and a binary fraction of a second), stored seconds first.
#pragma once

#include <cstdint>

namespace vuUmbraCalData {

class SerializableVutypesAbsoluteTime {
  public:
    // 1970-01-01 00:00:00.
    static constexpr int64_t kUnixEpochSeconds = 2082844800;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar& seconds& fraction;
    }

    uint64_t fraction = 0;  // units of 2^-64 s
    int64_t seconds = kUnixEpochSeconds;
};

}  // namespace vuUmbraCalData
