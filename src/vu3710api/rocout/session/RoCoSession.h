// The route-control session of a real device: takes the route-control
// library's function table when it is built, and offers the library's
// operations as RoCoSessionInterface. The library is loaded by name and its
// table resolved by the process's first such session, inside the device
// library's load lock, and never unloaded (no close unmaps an object while
// another thread may fork); a failed load or resolution is tried again by
// the next session, and so fails every one while it lasts. Library sessions are
// created when first needed: one for routes and terminals, and one per
// device reset. A missing library or function is reported by the first
// operation that needs it (-52005 with the loader's context), never by the
// constructor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rocout/dynlib/RoCoLib.h"
#include "rocout/session/RoCoSessionInterface.h"
#include "support/status/Status.h"

namespace rocout {

class RoCoSession : public RoCoSessionInterface {
  public:
    static constexpr const char* kLibraryName = "libvurocoapi.so.1";
    // RTLD_NOW | RTLD_GLOBAL.
    static constexpr int kLoadFlags = 258;

    // The library bound for sessions built from now on; null restores
    // kLibraryName. The text must outlive its use. A changed path is bound
    // afresh by the next session; the library bound before stays loaded.
    static void setLibraryForTesting(const char* path) noexcept;
    static const char* libraryName() noexcept;

    RoCoSession() noexcept;
    RoCoSession(const RoCoSession&) = delete;
    RoCoSession& operator=(const RoCoSession&) = delete;
    // Destroys the route session and then the reset session (when the library
    // offers destroySession); the library stays loaded.
    ~RoCoSession() override;

    // The outcome of loading the library and resolving its functions.
    const vuerr::Status& loadStatus() const noexcept { return loadStatus_; }

    int32_t calculateRoute(const std::string& source, const std::string& destination,
                           Handle attributes) override;
    void reserveRoute(uint32_t routeId) override;
    void programRoute(uint32_t routeId) override;
    void unprogramRoute(uint32_t routeId) override;
    void unreserveRoute(uint32_t routeId) override;
    void destroyRoute(uint32_t routeId) override;
    void resetTerminal(const std::string& terminal, const std::string& kind) override;
    uint32_t calculateResetTerminal(const std::string& first, const std::string& second) override;
    void destroyImmediateRoute(const std::string& first, const std::string& second) override;
    void initiateDeviceReset(const std::string& device) override;
    void completeDeviceReset(const std::string& device) override;
    Handle getTerminalNamesAndAttributesForDevice(
        const std::string& device, const std::vector<std::string>& attributeNames) override;
    // The terminal-iteration and route-attribute operations create no library
    // session, but like the others they throw the load status when the
    // library or its functions could not be loaded.
    Handle beginTerminals(Handle container) override;
    void nextTerminal(Handle* iterator) override;
    bool isEndOfTerminals(Handle container, Handle iterator) override;
    void destroyTerminalContainer(Handle container) override;
    std::string getTerminalStringAttribute(Handle container, Handle iterator,
                                           const std::string& name) override;
    int32_t getTerminalBoolAttribute(Handle container, Handle iterator,
                                     const std::string& name) override;
    Handle newRouteAttributes() override;
    void destroyRouteAttributes(Handle attributes) override;
    void setCalculationTargetState(Handle attributes, int32_t state) override;
    uint32_t validateTerminalURI(const std::string& terminal) override;
    uint32_t areTerminalURIsEqual(const std::string& first, const std::string& second) override;

  private:
    // Throws a copy of the load status when it holds an error.
    void throwIfNotLoaded() const;
    // A new library session (errors thrown unless an exception is unwinding).
    Handle createLibrarySession();
    // The route session, created on first use.
    Handle routeSession();

    Handle routeSession_ = nullptr;
    Handle resetSession_ = nullptr;
    vuerr::Status loadStatus_;
    vurocoapi::dynlib::RoCoLib table_;
    const vurocoapi::dynlib::RoCoLib* functions_;
};

}  // namespace rocout
