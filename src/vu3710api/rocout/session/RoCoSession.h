// The route-control session of a real device: loads the route-control
// library by name when it is built, resolves its function table, and offers
// the library's operations as RoCoSessionInterface. Library sessions are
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
#include "support/vudynlib/AutoLib.h"

namespace rocout {

class RoCoSession : public RoCoSessionInterface {
  public:
    static constexpr const char* kLibraryName = "libvurocoapi.so.1";
    // RTLD_NOW | RTLD_GLOBAL.
    static constexpr int kLoadFlags = 258;

    // The library loaded by sessions built from now on; null restores
    // kLibraryName. The text must outlive its use.
    static void setLibraryForTesting(const char* path) noexcept;
    static const char* libraryName() noexcept;

    RoCoSession() noexcept;
    RoCoSession(const RoCoSession&) = delete;
    RoCoSession& operator=(const RoCoSession&) = delete;
    // Destroys the route session and then the reset session (when the library
    // offers destroySession), unloads the library.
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
    vudynlib::AutoLibWithInterface<vurocoapi::dynlib::RoCoLib> library_;
    const vurocoapi::dynlib::RoCoLib* functions_;
};

}  // namespace rocout
