#include "rocout/RouteAttributes.h"

namespace rocout {

RouteAttributes::RouteAttributes(RoCoSessionInterface& session)
    : session_(&session), handle_(session.newRouteAttributes()), owned_(true) {}

RouteAttributes::~RouteAttributes() {
    if (!owned_) return;
    try {
        session_->destroyRouteAttributes(handle_);
    } catch (...) {
        // Nothing more can be done for an attributes object that will not go.
    }
}

void RouteAttributes::setCalculationTargetState(int32_t state) {
    session_->setCalculationTargetState(handle_, state);
}

}  // namespace rocout
