// External calibration: the measured analog frequency response per
// configuration (a value and a list of complex points).
#pragma once

#include <boost/serialization/vector.hpp>

#include <vector>

#include "vuUmbraCalData/types/KeyedCalibrationMap.h"

namespace vuUmbraCalData {

class SerializableComplexFloat {
  public:
    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        // Real comes before imaginary in the blob; both are floats, so a swapped order would still
        // read and would silently exchange the parts.
        ar& real& imag;
    }

    float real = 0.0f;
    float imag = 0.0f;
};

class AnalogResponseData {
  public:
    AnalogResponseData() = default;
    virtual ~AnalogResponseData() = default;
    // Declaring the copy operations and the destructor leaves the class without implicit moves, so
    // moving a record copies its points vector.
    AnalogResponseData(const AnalogResponseData&) = default;
    AnalogResponseData& operator=(const AnalogResponseData&) = default;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        // The vector is stored with its own length, so the number of points comes from the blob
        // and may be zero or differ between keys.
        ar& value& points;
    }

    float value = 0.0f;
    std::vector<SerializableComplexFloat> points;
};

template <typename Key>
class AnalogResponse : public KeyedCalibrationMap<Key, AnalogResponseData> {
  public:
    using AnalogResponseData = vuUmbraCalData::AnalogResponseData;
    using SerializableComplexFloat = vuUmbraCalData::SerializableComplexFloat;
    static constexpr const char* kSourceFile = "vuUmbraCalData/types/AnalogResponse";
};

}  // namespace vuUmbraCalData
