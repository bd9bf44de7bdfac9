// Room for later additions to a calibration record: numbered words.
#pragma once

#include <boost/serialization/map.hpp>
#include <boost/serialization/utility.hpp>

#include <cstdint>
#include <map>

namespace vuUmbraCalData {

class ReservedField {
  public:
    ReservedField() = default;
    virtual ~ReservedField() = default;
    ReservedField(const ReservedField&) = default;
    ReservedField& operator=(const ReservedField&) = default;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar& entries;
    }

    std::map<uint16_t, uint32_t> entries;
};

}  // namespace vuUmbraCalData
