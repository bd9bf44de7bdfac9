// The attribute table of the device attribute set with the helpers that turn
// its rows into group members: each row's kind names the member's class and
// the arguments it is built with. The kinds are instantiated once per value
// type with the kinds themselves, so a row costs one constructor call.
#pragma once

#include "vusdo/session/DeviceAttributes.def"

// The member class of a row of each kind.
#define VU_DEVICE_ATTRIBUTE_CLASS_Standard(T) ::vusdo::StandardAttribute<T>
#define VU_DEVICE_ATTRIBUTE_CLASS_ReadOnly(T) ::vusdo::ReadOnlyAttribute<T>
#define VU_DEVICE_ATTRIBUTE_CLASS_Fetch(T) ::vusdo::FetchAttribute<T>
#define VU_DEVICE_ATTRIBUTE_CLASS_FetchVerify(T) ::vusdo::FetchVerifyAttribute<T>
#define VU_DEVICE_ATTRIBUTE_CLASS_Mapped(T) ::vusdo::MappedAttribute
#define VU_DEVICE_ATTRIBUTE_CLASS_OnTheFly(T) ::vusdo::ReadOnTheFlyAttribute<T>
#define VU_DEVICE_ATTRIBUTE_CLASS_Plain(T) ::vusdo::PlainAttribute<T>

// The constructor arguments of a row of each kind, inside a group
// constructor: the group's `context` (and, for the one read-on-the-fly row,
// the group's `onTheFlyGetter`).
#define VU_DEVICE_ATTRIBUTE_ARGS_Standard(T, id, value) context, id, static_cast<T>(value)
#define VU_DEVICE_ATTRIBUTE_ARGS_ReadOnly(T, id, value) context, id, static_cast<T>(value)
#define VU_DEVICE_ATTRIBUTE_ARGS_Fetch(T, id, value) context, id, static_cast<T>(value)
#define VU_DEVICE_ATTRIBUTE_ARGS_FetchVerify(T, id, value) context, id, static_cast<T>(value)
#define VU_DEVICE_ATTRIBUTE_ARGS_Mapped(T, id, value) context, id, static_cast<T>(value)
#define VU_DEVICE_ATTRIBUTE_ARGS_OnTheFly(T, id, value) \
    context, id, static_cast<T>(value), onTheFlyGetter
#define VU_DEVICE_ATTRIBUTE_ARGS_Plain(T, id, value) *context.registry, id, static_cast<T>(value)

// A row as a member declaration, and as a member initializer.
#define VU_DEVICE_ATTRIBUTE_MEMBER(member, id, constant, T, kind, samples, value) \
    VU_DEVICE_ATTRIBUTE_CLASS_##kind(T) member;
#define VU_DEVICE_ATTRIBUTE_INIT(member, id, constant, T, kind, samples, value) \
    , member(VU_DEVICE_ATTRIBUTE_ARGS_##kind(T, id, value))
