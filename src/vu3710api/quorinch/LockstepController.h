// What the synchronisation library asks of a session's acquisition: commit,
// initiate, and whether the acquisition is done.
#pragma once

#include "support/status/Status.h"

namespace quorinch {

class LockstepController {
  public:
    virtual ~LockstepController() = default;

    virtual void initiate(vuerr::Status* status) = 0;
    virtual void commit(vuerr::Status* status) = 0;
    virtual bool isDone(vuerr::Status* status) = 0;
};

}  // namespace quorinch
