// The session's shared access-policy objects: one smart-state getter and
// setter per value type, the write refusals of the read-only attributes and
// the two fetch getters. The policies hold no per-attribute data, so every
// attribute of a type points to the same object; the attribute kinds and the
// attribute-set builders take them through the accessors.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "amiss/attributes/SmartStateGetter.h"
#include "amiss/attributes/SmartStateSetter.h"
#include "amiss/sessionState/SmartSessionStateTransition.h"
#include "atat/attributes/NotSettable.h"
#include "codes/DeviceStatusCodes.h"
#include "vusdo/session/FetchGetter.h"
#include "vusdo/session/FetchVerifyInterface.h"

// The smart-state value types with their accessor suffix; the third column
// tells whether a setter accessor is offered (unsigned 64-bit values and the
// sample mode are never written by the user).
#define VU_SMART_STATE_POLICY_TYPES(X)                                      \
    X(double, Double, 1)                                                    \
    X(int, Int, 1)                                                          \
    X(unsigned int, UInt, 1)                                                \
    X(long, Long, 1)                                                        \
    X(unsigned long, ULong, 0)                                              \
    X(bool, Bool, 1)                                                        \
    X(std::string, String, 1)                                               \
    X(vusdo::CalSignal, CalSignal, 1)                                       \
    X(vusdo::SampleMode, SampleMode, 0)                                     \
    X(vusdo::AcquisitionType, AcquisitionType, 1)                           \
    X(vusdo::TvTriggerPolarity, TvTriggerPolarity, 1)                       \
    X(vusdo::TvTriggerSignalFormat, TvTriggerSignalFormat, 1)               \
    X(vusdo::TvTriggerEvent, TvTriggerEvent, 1)                             \
    X(vusdo::GlitchCondition, GlitchCondition, 1)                           \
    X(vusdo::GlitchPolarity, GlitchPolarity, 1)                             \
    X(vusdo::WidthCondition, WidthCondition, 1)                             \
    X(vusdo::WidthPolarity, WidthPolarity, 1)                               \
    X(vusdo::RuntPolarity, RuntPolarity, 1)                                 \
    X(vusdo::RuntTimeCondition, RuntTimeCondition, 1)                       \
    X(vusdo::TriggerModifier, TriggerModifier, 1)                           \
    X(vusdo::TriggerWindowMode, TriggerWindowMode, 1)                       \
    X(vusdo::TriggerCoupling, TriggerCoupling, 1)                           \
    X(vusdo::TriggerSlope, TriggerSlope, 1)                                 \
    X(vusdo::TriggerType, TriggerType, 1)                                   \
    X(vusdo::ChannelTerminalConfiguration, ChannelTerminalConfiguration, 1) \
    X(vusdo::VerticalCoupling, VerticalCoupling, 1)                         \
    X(vusdo::RisMethod, RisMethod, 1)                                       \
    X(vusdo::CableSenseMode, CableSenseMode, 1)                             \
    X(vuquorin_TriggerType, QuorinTriggerType, 1)                           \
    X(vuquorin_Edge, QuorinEdge, 1)

// The value types of the read-only attributes' write refusal.
#define VU_NOT_SETTABLE_POLICY_TYPES(X) \
    X(bool, Bool)                       \
    X(double, Double)                   \
    X(int, Int)                         \
    X(unsigned int, UInt)               \
    X(long, Long)                       \
    X(unsigned long, ULong)             \
    X(std::string, String)              \
    X(vusdo::SampleMode, SampleMode)    \
    X(vuquorin_TriggerType, QuorinTriggerType)

namespace vusdo {

// Owns one policy object per listed value type and kind, and hands out references to them. The
// type lists above are expanded several times: into the named accessors, the private lookup
// overloads, the data members and, in the source file, the constructor's initialisers. A new value
// type is therefore added in the list alone and the expansions stay in step. Generic code asks by
// type through the templates, other code by the suffixed name, and both reach the same object.
class SessionAccessPolicies {
  public:
    // Status of the smart-state setters' refusal while an acquisition runs,
    // and of the read-only attributes' write refusal.
    static constexpr int32_t kErrorDeviceIsRunning = vucodes::kDeviceIsRunning.code;
    // Given to each not-settable policy at construction, so read-only attributes of different
    // value types refuse with the same status.
    static constexpr int32_t kErrorNotSettable = vucodes::kAttributeNotSettable.code;

    // Neither argument is owned; both must outlive the block.
    SessionAccessPolicies(amiss::SmartSessionStateTransition& transition,
                          FetchVerifyInterface& fetchVerifier) noexcept;
    // Attributes point to the members of this block, so it has to stay where it was built.
    // Deleting the copy operations also leaves it without move operations.
    SessionAccessPolicies(const SessionAccessPolicies&) = delete;
    SessionAccessPolicies& operator=(const SessionAccessPolicies&) = delete;

    // The policies of a value type, for the attribute kinds.
    template <typename T>
    amiss::SmartStateGetter<T>& smartGetter() noexcept {
        // The empty tag carries nothing but the type, so overload resolution picks the getter at
        // compile time. Tags of different types do not convert into one another: a request for
        // float fails to compile instead of falling back to the double policy.
        return getterOf(std::type_identity<T>{});
    }
    template <typename T>
    amiss::SmartStateSetter<T>& smartSetter() noexcept {
        // Works for the types marked 0 in the list too, because the lookup overloads ignore that
        // column; it withholds the named setter accessor only.
        return setterOf(std::type_identity<T>{});
    }
    template <typename T>
    atat::NotSettable<T>& notSettable() noexcept {
        // Compiles for the types of the not-settable list, which is shorter than the smart-state
        // list: bool is found, TriggerSlope is not.
        return notSettableOf(std::type_identity<T>{});
    }
    template <typename T>
    FetchGetter<T>& fetchGetter() noexcept {
        // Overloads exist for int and long; another value type is rejected at compile time.
        return fetchGetterOf(std::type_identity<T>{});
    }

    // Named accessors: smartGetterDouble, smartSetterDouble, notSettableDouble, ...
#define VU_SETTER_ACCESSOR_1(T, Suffix)                          \
    amiss::SmartStateSetter<T>& smartSetter##Suffix() noexcept { \
        return smartSetter##Suffix##_;                           \
    }
// Expands to nothing but has to exist: VU_SMART_ACCESSORS pastes the third column onto the name,
// so each value used in that column needs its own macro.
#define VU_SETTER_ACCESSOR_0(T, Suffix)
// The row (double, Double, 1) yields smartGetterDouble() and smartSetterDouble(), while (unsigned
// long, ULong, 0) yields smartGetterULong() alone.
#define VU_SMART_ACCESSORS(T, Suffix, WithSetter)                \
    amiss::SmartStateGetter<T>& smartGetter##Suffix() noexcept { \
        return smartGetter##Suffix##_;                           \
    }                                                            \
    VU_SETTER_ACCESSOR_##WithSetter(T, Suffix)
    // The helper macros are undefined right after use so that they do not reach the including
    // files. The two list macros stay defined, since the constructor's source file expands them
    // again.
    VU_SMART_STATE_POLICY_TYPES(VU_SMART_ACCESSORS)
#undef VU_SMART_ACCESSORS
#undef VU_SETTER_ACCESSOR_0
#undef VU_SETTER_ACCESSOR_1

#define VU_NOT_SETTABLE_ACCESSOR(T, Suffix)                \
    atat::NotSettable<T>& notSettable##Suffix() noexcept { \
        return notSettable##Suffix##_;                     \
    }
    VU_NOT_SETTABLE_POLICY_TYPES(VU_NOT_SETTABLE_ACCESSOR)
#undef VU_NOT_SETTABLE_ACCESSOR

    FetchGetter<int>& fetchGetterInt() noexcept {
        return fetchGetterInt_;
    }
    FetchGetter<long>& fetchGetterLong() noexcept {
        return fetchGetterLong_;
    }

  private:
// These overloads may stand below the templates that call them, because member function bodies are
// compiled as if the class were complete. The listed types must be distinct: two rows with the
// same type under different suffixes would define the same overload twice.
#define VU_SMART_LOOKUP(T, Suffix, WithSetter)                             \
    amiss::SmartStateGetter<T>& getterOf(std::type_identity<T>) noexcept { \
        return smartGetter##Suffix##_;                                     \
    }                                                                      \
    amiss::SmartStateSetter<T>& setterOf(std::type_identity<T>) noexcept { \
        return smartSetter##Suffix##_;                                     \
    }
    VU_SMART_STATE_POLICY_TYPES(VU_SMART_LOOKUP)
#undef VU_SMART_LOOKUP

#define VU_NOT_SETTABLE_LOOKUP(T, Suffix)                                 \
    atat::NotSettable<T>& notSettableOf(std::type_identity<T>) noexcept { \
        return notSettable##Suffix##_;                                    \
    }
    VU_NOT_SETTABLE_POLICY_TYPES(VU_NOT_SETTABLE_LOOKUP)
#undef VU_NOT_SETTABLE_LOOKUP

    FetchGetter<int>& fetchGetterOf(std::type_identity<int>) noexcept {
        return fetchGetterInt_;
    }
    FetchGetter<long>& fetchGetterOf(std::type_identity<long>) noexcept {
        return fetchGetterLong_;
    }

// Getter before setter in each row, as in the constructor's initialisers; members are built in
// declaration order whatever order the initialiser list has, so keep the two alike. The setter
// member exists for rows marked 0 as well, since the lookup returns it.
#define VU_SMART_MEMBERS(T, Suffix, WithSetter)        \
    amiss::SmartStateGetter<T> smartGetter##Suffix##_; \
    amiss::SmartStateSetter<T> smartSetter##Suffix##_;
    VU_SMART_STATE_POLICY_TYPES(VU_SMART_MEMBERS)
#undef VU_SMART_MEMBERS

#define VU_NOT_SETTABLE_MEMBER(T, Suffix) atat::NotSettable<T> notSettable##Suffix##_;
    VU_NOT_SETTABLE_POLICY_TYPES(VU_NOT_SETTABLE_MEMBER)
#undef VU_NOT_SETTABLE_MEMBER

    FetchGetter<int> fetchGetterInt_;
    // The fetch getters come last, as in the initialiser list, and are built on the fetch verifier
    // instead of the state transition.
    FetchGetter<long> fetchGetterLong_;
};

}  // namespace vusdo
