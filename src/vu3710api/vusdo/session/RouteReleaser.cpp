#include "vusdo/session/RouteReleaser.h"

#include "support/status/Exception.h"

namespace vusdo {

void RouteReleaser::release(const std::string& route) const {
    try {
        session_->releaseRoute("/" + device_ + "/" + route, "default");
    } catch (const vuerr::Exception&) {
        // The other routes are still released.
    }
}

}  // namespace vusdo
