// The failure of an engine operation: the IVI status that the exported
// function returns, whether the engine records it as the session's error
// information, and the elaboration it records with it.
#pragma once

#include <string>

#include "ivi_types.h"

namespace ivistandin {

class EngineError {
  public:
    explicit EngineError(ViStatus status, bool record = true, std::string elaboration = {})
        : status_(status), record_(record), elaboration_(std::move(elaboration)) {}
    ViStatus status() const noexcept { return status_; }
    // False for failures that are not the engine's own (a callback's status,
    // an unknown session): the engine then records nothing.
    bool recorded() const noexcept { return record_; }
    const std::string& elaboration() const noexcept { return elaboration_; }

  private:
    ViStatus status_;
    bool record_;
    std::string elaboration_;
};

// A callback's status: an error ends the operation (the callback recorded
// its own error information); a warning is returned.
inline ViStatus passCallbackStatus(ViStatus status) {
    if (status < 0) throw EngineError(status, false);
    return status;
}

// The first warning of a sequence of steps, kept while the steps run.
class Warning {
  public:
    void add(ViStatus status) noexcept {
        if (status > 0 && first_ == 0) first_ = status;
    }
    ViStatus status() const noexcept { return first_; }

  private:
    ViStatus first_ = 0;
};

}  // namespace ivistandin
