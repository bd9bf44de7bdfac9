#include "rocout/RouteListHandle.h"

namespace rocout {

RouteListHandle::RouteListHandle(RoCoSessionInterface& session, const std::string& device,
                                 std::vector<std::string>& texts)
    : session_(&session), list_(session.openRouteList(device, texts)) {}

RouteListHandle::~RouteListHandle() {
    try {
        session_->closeRouteList(list_);
    } catch (...) {
        // A list that cannot be closed is left to the route-control session.
    }
}

}  // namespace rocout
