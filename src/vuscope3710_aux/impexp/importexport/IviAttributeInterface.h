// One attribute value as export and import see it, on the session side or on
// the document side.
#pragma once

#include <cstdint>
#include <string>

#include "impexp/importexport/AttributeKey.h"

namespace impexp {

class IviAttributeBaseInterface {
  public:
    virtual ~IviAttributeBaseInterface() = default;
    virtual AttributeKey getKey() const = 0;
    virtual std::string getName() const = 0;
    virtual int32_t getType() const = 0;
    virtual bool wasSetByUser() const = 0;
    // Gives a session's instance back to its engine default, not set by the
    // user; nothing for an instance of a document.
    virtual void forgetUserSetting() {}
};

template <typename T>
class IviAttributeInterface : public IviAttributeBaseInterface {
  public:
    virtual T getValue() const = 0;
    virtual void setValue(const T& value) = 0;
    // Puts value back: only into the engine's cache where the device already
    // holds it, and marked as set by the user or not. An instance of a
    // document just takes it.
    virtual void restoreValue(const T& value, bool deviceHoldsIt, bool setByUser) {
        static_cast<void>(deviceHoldsIt);
        static_cast<void>(setByUser);
        setValue(value);
    }
};

}  // namespace impexp
