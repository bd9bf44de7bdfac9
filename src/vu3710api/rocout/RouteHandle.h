// One route in the route-control session and its life state:
// 0 none -> 1 calculated -> 2 reserved -> 3 programmed, and back down through
// unprogram and unreserve; destroy returns to none from any state. A state
// changes only once the session call returned; a call that throws leaves it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rocout/RouteAttributes.h"
#include "rocout/session/RoCoSessionInterface.h"

namespace rocout {

class RouteHandle {
  public:
    enum State : int32_t { kNone = 0, kCalculated = 1, kReserved = 2, kProgrammed = 3 };
    // The kinds of create: how far a new route is taken.
    enum Kind : int32_t { kCalculate = 1, kReserve = 2, kProgram = 3 };
    // The calculation target state of the attributes a programmed route is
    // calculated with.
    static constexpr int32_t kTargetStateCommitted = 2;

    explicit RouteHandle(RoCoSessionInterface& session) noexcept : session_(&session) {}
    RouteHandle(const RouteHandle&) = delete;
    RouteHandle& operator=(const RouteHandle&) = delete;
    // Destroys the route (when there is one) and the attributes; never throws.
    ~RouteHandle();

    void calculate(const std::string& source, const std::string& destination,
                   RoCoSessionInterface::Handle attributes);
    void reserve();
    void program();
    void unprogram();
    void unreserve();
    void destroy();
    // Kind 3 calculates with attributes targeting the programmed state (the
    // route is then counted as programmed); kind 2 calculates and reserves;
    // kind 1 calculates; another kind only stores the names.
    void create(const std::string& source, const std::string& destination, int32_t kind);

    bool isProgrammed() const noexcept { return state_ > kReserved; }
    State state() const noexcept { return state_; }
    int32_t routeId() const noexcept { return routeId_; }
    std::string getDestination() const { return destination_; }
    // The attributes handle, obtained (with target state 2) on first use.
    RoCoSessionInterface::Handle getAttributes();

  private:
    RoCoSessionInterface* session_;
    State state_ = kNone;
    int32_t routeId_ = 0;
    std::string source_;
    std::string destination_;
    std::unique_ptr<RouteAttributes> attributes_;
};

}  // namespace rocout
