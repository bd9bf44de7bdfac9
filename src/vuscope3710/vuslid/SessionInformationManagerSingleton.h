// The process's one session-table manager, built at its first use with the
// shared memory "vuDavuvSessionInformation", the auto-close machinery and a
// first purge; a failure to build it is remembered and reported by every
// later call.
#pragma once

#include "vuslid/SessionInformationManager.h"

namespace vuslid {

inline constexpr const char kSessionInformationName[] = "vuDavuvSessionInformation";

class SessionInformationManagerSingleton {
  public:
    // The manager, or null with the error in status.
    static SessionInformationManager* getInstance(vuerr::Status& status);
};

}  // namespace vuslid
