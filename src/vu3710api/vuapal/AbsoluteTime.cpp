/*
 * Converts the active clock's real time to a 1904-based timestamp in the caller's record.
 */
#include "vuapal/AbsoluteTime.h"

#include "vuapal/Clock.h"

namespace nVUAPAL000 {

tAbsoluteTime& currentAbsoluteTime(tAbsoluteTime& out) noexcept {
    const timespec now = activeClock().realTime();
    out = absoluteTimeFromUnix(now.tv_sec, now.tv_nsec);
    return out;
}

}  // namespace nVUAPAL000
