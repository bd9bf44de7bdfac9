// Test doubles for the session state machine: a delegate that logs its steps
// and can fail chosen ones, and a settable hardware-done answer.
#pragma once

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "amiss/sessionState/HardwareIsDoneInterface.h"
#include "amiss/sessionState/SessionStateTransitionInterface.h"

namespace amiss_test {

struct StepFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class LoggingDelegate : public amiss::SessionStateTransitionInterface {
  public:
    void verify() override { step("verify"); }
    void invalidate() override { step("invalidate"); }
    void commit() override { step("commit"); }
    void uncommit() override { step("uncommit"); }
    void initiate() override { step("initiate"); }
    void abort() override { step("abort"); }

    std::vector<std::string> log;
    std::set<std::string> failing;

  private:
    void step(const std::string& name) {
        log.push_back(name);
        if (failing.count(name) != 0) throw StepFailure(name);
    }
};

class FakeHardwareIsDone : public amiss::HardwareIsDoneInterface {
  public:
    bool isHardwareDone() override { return done; }
    bool done = true;
};

}  // namespace amiss_test
