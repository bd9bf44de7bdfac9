/*
 * Expands the policy type lists into member initialisers, so that all smart-state policies work on
 * the one transition object.
 */
#include "vusdo/session/SessionAccessPolicies.h"

namespace vusdo {

// Each expansion ends in a comma, which is why the fetch getters have to follow the two lists in
// the constructor.
#define VU_INIT_SMART(T, Suffix, WithSetter) \
    smartGetter##Suffix##_(transition), smartSetter##Suffix##_(kErrorDeviceIsRunning, transition),
#define VU_INIT_NOT_SETTABLE(T, Suffix) notSettable##Suffix##_(kErrorNotSettable),

SessionAccessPolicies::SessionAccessPolicies(amiss::SmartSessionStateTransition& transition,
                                             FetchVerifyInterface& fetchVerifier) noexcept
    : VU_SMART_STATE_POLICY_TYPES(VU_INIT_SMART) VU_NOT_SETTABLE_POLICY_TYPES(VU_INIT_NOT_SETTABLE)
          fetchGetterInt_(fetchVerifier),
      fetchGetterLong_(fetchVerifier) {}

#undef VU_INIT_NOT_SETTABLE
#undef VU_INIT_SMART

}  // namespace vusdo
