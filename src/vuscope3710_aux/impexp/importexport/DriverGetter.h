// One exported getter of the driver library, found by the library's name and
// its own. The process binds each getter once, inside the auxiliary library's
// load lock: the library is loaded by the first getter that names it and
// never unloaded, so that no read maps or unmaps an object while another
// thread may fork. A failed load or look-up is not kept: each read that needs
// it fails at it again.
#pragma once

#include <string>

#include "miivi/iviwrapper/IviWrapperInterface.h"
#include "support/status/StatusCode.h"
#include "support/vuapal/ForkGate.h"

namespace impexp {

class DriverGetter {
  public:
    // The getter symbol of library (loaded with bind now, global symbols,
    // when the process has not loaded it yet); either failure throws its
    // status (-52005 with the loader's context).
    DriverGetter(const std::string& library, const std::string& symbol);
    // A getter found before (its address).
    explicit DriverGetter(void* address) noexcept : address_(address) {}

    void* address() const noexcept { return address_; }

    template <typename Function>
    Function as() const noexcept {
        return reinterpret_cast<Function>(address_);
    }

    // Calls the getter (of type Function) outside this library's fork gate:
    // the driver's export passes the driver's gate, which comes before this
    // library's in the fork order.
    template <typename Function, typename... Arguments>
    ViStatus call(Arguments... arguments) const noexcept {
        const nVUAPAL000::OutsideForkGate outside;
        return as<Function>()(arguments...);
    }

  private:
    void* address_ = nullptr;
};

// A getter's result: an error is raised from source and line (constant
// "error"), a warning is recorded in the session's error information.
void checkGetterResult(miivi::IviWrapperInterface& wrapper, ViStatus status, const char* source,
                       uint32_t line);

}  // namespace impexp
