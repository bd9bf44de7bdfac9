// The reset of the user's settings of a driver session in two steps: the
// walk looks at every attribute of the driver's attribute map, tells a
// visitor each instance the user set of an attribute the user may write
// (engine options such as the cache included) and notes the attributes the
// reset gives back to their defaults; the reset then resets those. Nothing
// is written between the steps, so that a caller can take the values of the
// instances named before the reset changes them.
#pragma once

#include <vector>

#include "ivi.h"
#include "vuDavuvCommon/APIAttribute.h"
#include "vuDavuvCommon/APIAttributeMap.h"

namespace vuscopecommon {

class tUserSettingsWalk {
  public:
    // Walks map in its order (taken before the walk: a visitor's read may
    // sort it); force also resets the attributes the user did not set that
    // have a default. The first failure is returned (out of memory recorded
    // in vi's error information) and nothing is left to reset.
    ViStatus walk(ViSession vi, APIAttributeMap& map, bool force, iUserSettingVisitor* visitor);
    // Resets the attributes the last walk noted, in walk order, and forgets
    // them; the first failure ends it.
    ViStatus reset();
    bool walked() const noexcept { return walked_; }

  private:
    std::vector<iAPIAttribute*> toReset_;
    bool walked_ = false;
};

}  // namespace vuscopecommon
