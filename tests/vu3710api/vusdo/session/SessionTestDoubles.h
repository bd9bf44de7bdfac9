// Test helpers of the session tests: an expert that records what the state
// delegate asks of it, and a device-defaults record whose values are unlike
// any constant of the attribute table (a row that takes the wrong field or a
// constant instead shows).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vusdo/session/DeviceDefaults.h"
#include "vusdo/session/SessionExpertInterface.h"

namespace session_test {

// Records its calls; the fetch parameters it resolves are set by the test,
// and onCommit (when set) does what a commit tree would.
class TestExpert : public vusdo::SessionExpertInterface {
  public:
    void verify() override { calls.push_back("verify"); }
    void commit() override {
        calls.push_back("commit");
        if (onCommit) onCommit();
    }
    void invalidateCommit() override { calls.push_back("invalidateCommit"); }
    const vusdo::FetchParameters& resolveFetchParameters() override {
        calls.push_back("resolveFetchParameters");
        return parameters;
    }

    std::vector<std::string> calls;
    vusdo::FetchParameters parameters;
    std::function<void()> onCommit;
};

inline vusdo::DeviceDefaults distinctDeviceDefaults() {
    vusdo::DeviceDefaults defaults;
    defaults.unused.set(1);
    defaults.inputImpedance.set(1000000.0);
    defaults.maxVerticalRange.set(5.5);
    defaults.binarySampleWidth.set(16);
    defaults.resolution.set(14);
    defaults.sampleClockTimebaseRate.set(1.0e9);
    defaults.maxRealTimeSampleRate.set(2.0e9);
    defaults.maxRisRate.set(3.0e9);
    defaults.interleavingOffsetCorrection.set(true);
    defaults.referenceClockSource.set(3);
    return defaults;
}

}  // namespace session_test
