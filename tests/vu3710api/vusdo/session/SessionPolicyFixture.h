// Test helper: what the session's attributes are built with, short of the
// hardware: the attribute registry, the state machine with its logging
// delegate and hardware-done double, the policy blocks, and a fetch verifier
// that counts its calls.
#pragma once

#include <cstdint>

#include "amiss/sessionState/SmartSessionStateTransition.h"
#include "atat/attributes/AttributeRegistry.h"
#include "vu3710api/amiss/StateDoubles.h"
#include "vusdo/session/FetchVerifyInterface.h"
#include "vusdo/session/MappedSetterPolicies.h"
#include "vusdo/session/SessionAccessPolicies.h"

namespace session_test {

// The codes the registry and the state machine are built with.
inline constexpr int32_t kNotFound = static_cast<int32_t>(0xBFFA000Cu);
inline constexpr int32_t kNotSettable = static_cast<int32_t>(0xBFFA000Du);
inline constexpr int32_t kWrongType = static_cast<int32_t>(0xBFFA0014u);
inline constexpr int32_t kDuplicate = static_cast<int32_t>(0xBFFA4001u);
inline constexpr int32_t kRunning = static_cast<int32_t>(0xBFFA4009u);

class CountingFetchVerifier : public vusdo::FetchVerifyInterface {
  public:
    const vusdo::FetchParameters& fetchVerify() override {
        ++calls;
        return parameters;
    }
    int calls = 0;
    vusdo::FetchParameters parameters;
};

struct SessionPolicyFixture {
    atat::AttributeRegistry registry{kNotFound, kWrongType, kDuplicate};
    amiss_test::LoggingDelegate delegate;
    amiss_test::FakeHardwareIsDone hardwareIsDone;
    amiss::SmartSessionStateTransition machine{kRunning, hardwareIsDone, delegate};
    CountingFetchVerifier verifier;
    vusdo::SessionAccessPolicies policies{machine, verifier};
    vusdo::MappedSetterPolicies mappedPolicies{kRunning, machine, registry};
};

}  // namespace session_test
