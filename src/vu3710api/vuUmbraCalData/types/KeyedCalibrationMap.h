// The shape shared by the per-configuration calibration records: one ordered
// map from a configuration key to a calibrated value. Each record derives its
// own class from it, so that the archive gives every record its own preamble.
#pragma once

#include <boost/serialization/map.hpp>
#include <boost/serialization/utility.hpp>

#include <map>

#include "hsaiCommon/GainOffset.h"

namespace vuUmbraCalData {

template <typename Key, typename Value>
class KeyedCalibrationMap {
  public:
    KeyedCalibrationMap() = default;
    virtual ~KeyedCalibrationMap() = default;
    KeyedCalibrationMap(const KeyedCalibrationMap&) = default;
    KeyedCalibrationMap& operator=(const KeyedCalibrationMap&) = default;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar& entries;
    }

    // The value stored under key, or null.
    const Value* find(const Key& key) const {
        const auto found = entries.find(key);
        return found == entries.end() ? nullptr : &found->second;
    }

    std::map<Key, Value> entries;
};

// A gain/offset pair read as two doubles; Owner makes the pair of each record
// a class of its own.
template <typename Owner>
class SerializableGainOffset : public hsaiCommon::GainOffset {
  public:
    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar& gain& offset;
    }
};

// A per-configuration map of gain/offset pairs whose pair class belongs to
// Record alone.
template <typename Record, typename Key>
class GainOffsetCalibrationMap : public KeyedCalibrationMap<Key, SerializableGainOffset<Record>> {
  public:
    using GainOffset = SerializableGainOffset<Record>;
};

}  // namespace vuUmbraCalData
