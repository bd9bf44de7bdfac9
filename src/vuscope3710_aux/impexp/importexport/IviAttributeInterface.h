// One attribute value as export and import see it, on the session side or on
// the document side.
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

#include "impexp/importexport/AttributeKey.h"
#include "impexp/importexport/IviValueTypes.h"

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
    // The type code of T where this object is an IviAttributeInterface<T>,
    // else -1 (see valueInterface).
    virtual int32_t valueInterfaceCode() const noexcept { return -1; }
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
    int32_t valueInterfaceCode() const noexcept final { return valueTypeCode<T>(); }
};

// instance as the value interface of T, raising std::bad_cast where it is
// another: what dynamic_cast to the reference gives, without its search of
// the class graph on every value read or written.
template <typename T>
IviAttributeInterface<T>& valueInterface(IviAttributeBaseInterface& instance) {
    if (instance.valueInterfaceCode() != valueTypeCode<T>()) throw std::bad_cast();
    return static_cast<IviAttributeInterface<T>&>(instance);
}

template <typename T>
const IviAttributeInterface<T>& valueInterface(const IviAttributeBaseInterface& instance) {
    if (instance.valueInterfaceCode() != valueTypeCode<T>()) throw std::bad_cast();
    return static_cast<const IviAttributeInterface<T>&>(instance);
}

}  // namespace impexp
