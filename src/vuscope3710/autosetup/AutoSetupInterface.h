// What the driver object knows of its auto-setup object: it creates one over
// the process's two run-time function tables (which the object does not own),
// runs it at every auto-setup and deletes it at its own end.
#pragma once

#include "ivi.h"

namespace ivi_wrapper {
class IVILibrary;
}
namespace vuscope_wrapper {
class VUDavuvLibrary;
}

namespace vuscopeautosetup {

class AutoSetupInterface {
  public:
    virtual ~AutoSetupInterface() = default;
    // Runs the auto setup over the session through the two tables: an IVI
    // status (negative error, positive warning, 0 success).
    virtual ViStatus run() = 0;
};

// Makes the auto-setup object of a session (null when memory runs out).
using AutoSetupCreator = AutoSetupInterface* (*)(int vi, int channelCount,
                                                 vuscope_wrapper::VUDavuvLibrary* scope,
                                                 ivi_wrapper::IVILibrary* ivi);

}  // namespace vuscopeautosetup
