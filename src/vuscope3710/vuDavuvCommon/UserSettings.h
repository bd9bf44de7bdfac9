// The values of the attribute instances the user set in a driver session,
// found by the walk of the reset of the user's settings (tUserSettingsWalk):
// every attribute of the driver's attribute map the user may write, each of
// its instances the user set, engine options such as the cache included.
// Taken before the device session is replaced (a self-calibration), they are
// written into the new one.
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "ivi.h"
#include "vuDavuvCommon/APIAttributeMap.h"

namespace vuscopecommon {

class tUserSettings {
  public:
    // Takes the values in walk order. A read refused is returned (recorded
    // by the engine) and nothing is kept; no memory: 0xBFFF003C.
    ViStatus take(ViSession vi, APIAttributeMap& map);
    // Writes every value taken, in walk order, as set by the user; every one
    // is tried. notPutBack receives the number that could not be written;
    // the first failure's status is returned.
    ViStatus putBack(ViSession vi, size_t& notPutBack) const;
    size_t size() const noexcept { return settings_.size(); }

  private:
    using Value = std::variant<ViInt32, ViInt64, ViReal64, ViBoolean, ViSession, ViAddr, std::string>;
    struct Setting {
        ViAttr id;
        std::string channel;  // "" for an attribute without channels
        Value value;
    };

    ViStatus takeInstance(ViSession vi, ViAttr id, ViInt32 type, const char* channel);

    std::vector<Setting> settings_;
};

}  // namespace vuscopecommon
