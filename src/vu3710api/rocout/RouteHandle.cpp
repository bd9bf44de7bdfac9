/*
 * Drives one route through the session's calls and records how far it got. Each step makes its
 * session call first and writes state_ afterwards, and the id stored by calculate is what the
 * later steps and destroy pass on. create chains the steps for the wanted kind.
 */
#include "rocout/RouteHandle.h"

namespace rocout {

RouteHandle::~RouteHandle() {
    try {
        destroy();
    } catch (...) {
        // A route that cannot be destroyed is left to the library session.
    }
    // The attributes swallow their own release failures.
}

void RouteHandle::calculate(const std::string& source, const std::string& destination,
                            RoCoSessionInterface::Handle attributes) {
    const int32_t id = session_->calculateRoute(source, destination, attributes);
    routeId_ = id;
    state_ = kCalculated;
    source_ = source;
    destination_ = destination;
}

void RouteHandle::reserve() {
    session_->reserveRoute(static_cast<uint32_t>(routeId_));
    state_ = kReserved;
}

void RouteHandle::program() {
    session_->programRoute(static_cast<uint32_t>(routeId_));
    state_ = kProgrammed;
}

void RouteHandle::unprogram() {
    session_->unprogramRoute(static_cast<uint32_t>(routeId_));
    state_ = kReserved;
}

void RouteHandle::unreserve() {
    session_->unreserveRoute(static_cast<uint32_t>(routeId_));
    state_ = kCalculated;
}

void RouteHandle::destroy() {
    // With no route held the session is not called, so a second destroy does nothing; if
    // destroyRoute throws, state and id stay as they were.
    if (state_ != kNone) session_->destroyRoute(static_cast<uint32_t>(routeId_));
    state_ = kNone;
    routeId_ = 0;
}

RoCoSessionInterface::Handle RouteHandle::getAttributes() {
    if (!attributes_) {
        // Kept in a local until the target state is set: if that call throws, the new object is
        // released and the next call starts afresh.
        auto attributes = std::make_unique<RouteAttributes>(*session_);
        attributes->setCalculationTargetState(kTargetStateCommitted);
        attributes_ = std::move(attributes);
    }
    return attributes_->handle();
}

void RouteHandle::create(const std::string& source, const std::string& destination, int32_t kind) {
    switch (kind) {
        case kProgram:
            calculate(source, destination, getAttributes());
            state_ = kProgrammed;
            break;
        case kReserve:
            calculate(source, destination, nullptr);
            // If this throws, the route stays calculated and destroy still releases it.
            reserve();
            break;
        case kCalculate:
            calculate(source, destination, nullptr);
            break;
        default:
            break;
    }
    source_ = source;
    destination_ = destination;
}

}  // namespace rocout
