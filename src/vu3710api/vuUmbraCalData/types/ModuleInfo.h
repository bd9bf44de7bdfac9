// Factory calibration: the module's identification words, text and time.
#pragma once

#include <boost/serialization/string.hpp>

#include <cstdint>
#include <string>

#include "vuUmbraCalData/types/SerializableVutypesAbsoluteTime.h"

namespace vuUmbraCalData {

class ModuleInfo {
  public:
    ModuleInfo() = default;
    virtual ~ModuleInfo() = default;
    ModuleInfo(const ModuleInfo&) = default;
    ModuleInfo& operator=(const ModuleInfo&) = default;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar& moduleWord0& moduleWord1& moduleWord2& moduleText& moduleTime;
    }

    // The defaults stand until an archive is read. 65535 is 0x0000FFFF in these 32-bit words, not
    // all ones, so a comparison with 0xFFFFFFFF does not recognise an unread module. The text is
    // then empty and the time is 1970.
    uint32_t moduleWord0 = 65535;
    uint32_t moduleWord1 = 65535;
    uint32_t moduleWord2 = 65535;
    std::string moduleText;
    SerializableVutypesAbsoluteTime moduleTime;
};

}  // namespace vuUmbraCalData
