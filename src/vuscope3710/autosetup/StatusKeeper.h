// How the auto-setup's operations combine the statuses of their steps: the
// first error ends the operation and is its result; otherwise the first
// warning is kept and returned at the end; else 0.
#pragma once

#include "ivi.h"

namespace vuscopeautosetup {

class StatusKeeper {
  public:
    // Adds a step's status; true when it is an error (the operation ends).
    bool failed(ViStatus status) noexcept {
        if (status < 0) {
            error_ = status;
            return true;
        }
        if (status > 0 && warning_ == 0) warning_ = status;
        return false;
    }
    bool hasWarning() const noexcept { return warning_ != 0; }
    ViStatus result() const noexcept { return error_ < 0 ? error_ : warning_; }

  private:
    ViStatus error_ = 0;
    ViStatus warning_ = 0;
};

}  // namespace vuscopeautosetup
