// The error information of a session (or of a thread, for calls without a
// session): primary and secondary status and an elaboration text.
#pragma once

#include <string>

#include "ivi_types.h"

namespace ivistandin {

class ErrorInfo {
  public:
    // Records the error. With overwrite false an error already recorded stays
    // (a recorded warning gives way to an error); with overwrite true the new
    // one replaces it. A primary status of 0 with overwrite true clears it.
    void set(bool overwrite, ViStatus primary, ViStatus secondary, const char* elaboration);
    void clear() noexcept;

    ViStatus primary() const noexcept { return primary_; }
    ViStatus secondary() const noexcept { return secondary_; }
    const std::string& elaboration() const noexcept { return elaboration_; }
    bool empty() const noexcept { return primary_ == 0 && secondary_ == 0 && elaboration_.empty(); }

    void setPrimary(ViStatus primary) noexcept { primary_ = primary; }
    void setSecondary(ViStatus secondary) noexcept { secondary_ = secondary; }
    void setElaboration(const char* elaboration);

  private:
    ViStatus primary_ = 0;
    ViStatus secondary_ = 0;
    std::string elaboration_;
};

// The calling thread's error information (used for session 0).
ErrorInfo& threadErrorInfo() noexcept;

// Registers the fork steps of the threads' error information (their list),
// as the engine loads (ForkHandlers.cpp).
bool registerErrorInfoForFork() noexcept;

}  // namespace ivistandin
