// Typed access to a session's attributes by identifier and channel name, as
// the exported attribute functions need it: writes set the desired value,
// reads give the current (options 0), desired (1) or default (2) value. Every
// access holds the session mutex.
#pragma once

#include <cstdint>

#include "atat/attributes/AttributeStatusCodes.h"
#include "atat/session/Session.h"
#include "codes/DeviceStatusCodes.h"
#include "iattr/DefaultInfoInterface.h"
#include "iattr/PublicAPIAttributeInterface.h"
#include "vusdo/session/DavuvSession.h"

namespace vusdo {

inline constexpr int32_t kAttributeWrongType = vucodes::kAttributeWrongType.code;
inline constexpr int32_t kInvalidParameter = vucodes::kInvalidParameter.code;

// The view errors of a read: wrong type with the found attribute's identity,
// or an options value other than 0, 1 and 2.
[[noreturn]] void raiseReadViewError(const iattr::AttributeBaseInterface& attribute, uint32_t line);
[[noreturn]] void raiseInvalidOptions(uint32_t line);

template <typename T>
void setAttributeValue(DavuvSession& session, int32_t identifier, const char* channelName,
                       const T& value) {
    atat::SessionLock lock(session);
    session.registry().getPublicAPIAttribute<T>(identifier, channelName).setValue(value);
}

template <typename T>
void getAttributeValue(DavuvSession& session, int32_t identifier, const char* channelName,
                       int32_t options, T& out) {
    atat::SessionLock lock(session);
    const atat::AttributeRegistry& registry = session.registry();
    iattr::AttributeBaseInterface* attribute = nullptr;
    if (options == 0 || options == 1) {
        auto* face = registry.findFace<iattr::PublicAPIAttributeInterface<T>>(
            identifier, channelName, attribute);
        if (face == nullptr) raiseReadViewError(*attribute, __LINE__);
        out = options == 0 ? face->getValue() : face->getDesiredValue();
    } else if (options == 2) {
        auto* face =
            registry.findFace<iattr::DefaultInfoInterface<T>>(identifier, channelName, attribute);
        if (face == nullptr) raiseReadViewError(*attribute, __LINE__);
        out = face->getDefault();
    } else {
        registry.find(identifier, channelName);
        raiseInvalidOptions(__LINE__);
    }
}

}  // namespace vusdo
