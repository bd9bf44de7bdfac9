// The value types of the attribute framework as X-macro lists, so that every
// template is instantiated once per type from one list.
#pragma once

#include <string>

#include "vusdo/lockStep/vuquorinTypes.h"
#include "vusdo/session/AttributeEnumerations.h"

// The seven base types; they are also the public faces.
#define VU_ATTRIBUTE_BASE_TYPES(X) \
    X(std::string)                 \
    X(bool)                        \
    X(int)                         \
    X(unsigned int)                \
    X(long)                        \
    X(unsigned long)               \
    X(double)

// Scope-driver enumerations that have smart-state policies and whose range
// accepts every value (all of them but the sample mode).
#define VU_ATTRIBUTE_OPEN_SMART_ENUM_TYPES(X) \
    X(vusdo::CalSignal)                       \
    X(vusdo::AcquisitionType)                 \
    X(vusdo::TvTriggerPolarity)               \
    X(vusdo::TvTriggerSignalFormat)           \
    X(vusdo::TvTriggerEvent)                  \
    X(vusdo::GlitchCondition)                 \
    X(vusdo::GlitchPolarity)                  \
    X(vusdo::WidthCondition)                  \
    X(vusdo::WidthPolarity)                   \
    X(vusdo::RuntPolarity)                    \
    X(vusdo::RuntTimeCondition)               \
    X(vusdo::TriggerModifier)                 \
    X(vusdo::TriggerWindowMode)               \
    X(vusdo::TriggerCoupling)                 \
    X(vusdo::TriggerSlope)                    \
    X(vusdo::TriggerType)                     \
    X(vusdo::ChannelTerminalConfiguration)    \
    X(vusdo::VerticalCoupling)                \
    X(vusdo::RisMethod)                       \
    X(vusdo::CableSenseMode)

// Scope-driver enumerations that have smart-state policies.
#define VU_ATTRIBUTE_SMART_ENUM_TYPES(X)  \
    VU_ATTRIBUTE_OPEN_SMART_ENUM_TYPES(X) \
    X(vusdo::SampleMode)

// Read-only and fetch enumerations without smart-state policies.
#define VU_ATTRIBUTE_PLAIN_ENUM_TYPES(X) \
    X(vusdo::AcquisitionStatus)          \
    X(vusdo::FetchRelativeTo)            \
    X(vusdo::FetchDataType)              \
    X(vusdo::FetchRecordMode)

#define VU_ATTRIBUTE_SYNC_ENUM_TYPES(X) \
    X(vuquorin_TriggerType)             \
    X(vuquorin_Edge)

// Types whose attributes are bound to the session state (30).
#define VU_ATTRIBUTE_SMART_STATE_TYPES(X) \
    VU_ATTRIBUTE_BASE_TYPES(X)            \
    VU_ATTRIBUTE_SMART_ENUM_TYPES(X)      \
    VU_ATTRIBUTE_SYNC_ENUM_TYPES(X)

// Every attribute value type (34).
#define VU_ATTRIBUTE_VALUE_TYPES(X)   \
    VU_ATTRIBUTE_SMART_STATE_TYPES(X) \
    VU_ATTRIBUTE_PLAIN_ENUM_TYPES(X)

// Types of the range that accepts every value (28): all but unsigned long,
// the acquisition status, the three fetch enumerations and the sample mode.
#define VU_ACTUALLY_NULL_RANGE_TYPES(X)   \
    X(std::string)                        \
    X(bool)                               \
    X(int)                                \
    X(unsigned int)                       \
    X(long)                               \
    X(double)                             \
    VU_ATTRIBUTE_OPEN_SMART_ENUM_TYPES(X) \
    VU_ATTRIBUTE_SYNC_ENUM_TYPES(X)

// Types of the write refusal policy (10).
#define VU_NOT_SETTABLE_TYPES(X) \
    VU_ATTRIBUTE_BASE_TYPES(X)   \
    X(vusdo::SampleMode)         \
    X(vusdo::AcquisitionStatus)  \
    X(vuquorin_TriggerType)

// Types of the computed getter (5).
#define VU_FUNCTOR_GETTER_TYPES(X) \
    X(std::string)                 \
    X(bool)                        \
    X(long)                        \
    X(double)                      \
    X(vusdo::AcquisitionStatus)
