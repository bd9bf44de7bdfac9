// The rules of the session table: when a record's processes are alive, when a
// scan drops it, and which session kinds conflict.
#pragma once

#include "vuslid/ProcessChecker.h"
#include "vuslid/SessionInfoView.h"

namespace vuslid {

class SessionPolicyInterface {
  public:
    virtual ~SessionPolicyInterface() = default;
    virtual bool isAlive(const SessionInfoView& entry, vuerr::Status& status) = 0;
    virtual bool shouldPurge(const SessionInfoView& entry, vuerr::Status& status) = 0;
    virtual bool kindsConflict(int32_t a, int32_t b) = 0;
};

class SessionPolicy final : public SessionPolicyInterface {
  public:
    explicit SessionPolicy(ProcessCheckerInterface& checker) noexcept : checker_(&checker) {}

    // The owner and then the recording process are alive.
    bool isAlive(const SessionInfoView& entry, vuerr::Status& status) override;
    // Not alive, or recorded by this very process.
    bool shouldPurge(const SessionInfoView& entry, vuerr::Status& status) override;
    // Equal kinds, or either is 2.
    bool kindsConflict(int32_t a, int32_t b) override { return a == b || a == 2 || b == 2; }

  private:
    ProcessCheckerInterface* checker_;
};

}  // namespace vuslid
