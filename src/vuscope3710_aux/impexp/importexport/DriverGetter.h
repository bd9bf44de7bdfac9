// One exported getter of the driver library, found by name in the library
// loaded for one read; the library is closed again when this goes away.
#pragma once

#include <string>

#include "miivi/iviwrapper/IviWrapperInterface.h"
#include "support/status/StatusCode.h"
#include "support/vudynlib/AutoLib.h"

namespace impexp {

class DriverGetter {
  public:
    // Loads library (bind now, global symbols) and looks symbol up; either
    // failure throws its status (-52005 with the loader's context).
    DriverGetter(const std::string& library, const std::string& symbol);

    template <typename Function>
    Function as() const noexcept {
        return reinterpret_cast<Function>(address_);
    }

  private:
    vudynlib::AutoLib library_;
    void* address_ = nullptr;
};

// A getter's result: an error is raised from source and line (constant
// "error"), a warning is recorded in the session's error information.
void checkGetterResult(miivi::IviWrapperInterface& wrapper, ViStatus status, const char* source,
                       uint32_t line);

}  // namespace impexp
